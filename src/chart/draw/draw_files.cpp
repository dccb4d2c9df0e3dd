#include "chart/draw/draw_files.h"

#include "app/config/config.h"
#include "app/gui/refused_user_file.h"
#include "app/log/log_writer.h"
#include "app/xml/xml_document.h"
#include "chart/draw/draw_model.h"
#include "chart/draw/pixel_conversion.h"
#include "chart/draw/shape_renderer.h"
#include "platform/app_paths.h"
#include "platform/locale_numbers.h"

#include <QDir>
#include <QFileInfo>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

const QString kDrawLineTag = QStringLiteral("DrawLine");
constexpr int kFontIntFields = 13;
constexpr int kFaceNameMax = 31;

// The leading decimal integer of a time attribute, read as 64 bits
// (saturated) and kept modulo 2^32: a time written as a negative "%d"
// comes back as the same 32 bits.
uint32_t LeadingTime(const QString& value)
{
    const QByteArray bytes = value.toLatin1();
    const char* p = bytes.constData();
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    uint64_t magnitude = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        magnitude = magnitude > (uint64_t(INT64_MAX) - 9) / 10 ? uint64_t(INT64_MAX) : magnitude * 10 + uint64_t(*p - '0');
    const int64_t v = negative ? -int64_t(magnitude) : int64_t(magnitude);
    return uint32_t(uint64_t(v));
}

// A leading decimal number; 0 for none or for what is not finite.
double LeadingFinite(const QString& value)
{
    const double v = platform::LeadingDouble(value);
    return std::isfinite(v) ? v : 0.0;
}

float LeadingPrice(const QString& value)
{
    const double v = LeadingFinite(value);
    return float(std::clamp(v, double(-FLT_MAX), double(FLT_MAX)));
}

int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

// "RRGGBB" to a COLORREF; false unless the value starts with three hex pairs.
bool ParseColour(const QString& value, COLORREF& colour)
{
    if (value.size() < 6)
        return false;
    int d[6];
    for (int i = 0; i < 6; ++i)
        if ((d[i] = HexDigit(value[i])) < 0)
            return false;
    const uint32_t r = uint32_t(d[0] * 16 + d[1]), g = uint32_t(d[2] * 16 + d[3]), b = uint32_t(d[4] * 16 + d[5]);
    colour = COLORREF(r | (g << 8) | (b << 16));
    return true;
}

// The font's integer fields in their order; what a field holds is set
// through these so the reader and the writer share one order.
int32_t FontField(const LogFontRecord& f, int i)
{
    switch (i) {
    case 0: return f.lfHeight;
    case 1: return f.lfWidth;
    case 2: return f.lfEscapement;
    case 3: return f.lfOrientation;
    case 4: return f.lfWeight;
    case 5: return f.lfItalic;
    case 6: return f.lfUnderline;
    case 7: return f.lfStrikeOut;
    case 8: return f.lfCharSet;
    case 9: return f.lfOutPrecision;
    case 10: return f.lfClipPrecision;
    case 11: return f.lfQuality;
    default: return f.lfPitchAndFamily;
    }
}

void SetFontField(LogFontRecord& f, int i, int32_t v)
{
    switch (i) {
    case 0: f.lfHeight = v; break;
    case 1: f.lfWidth = v; break;
    case 2: f.lfEscapement = v; break;
    case 3: f.lfOrientation = v; break;
    case 4: f.lfWeight = v; break;
    case 5: f.lfItalic = uint8_t(v); break;
    case 6: f.lfUnderline = uint8_t(v); break;
    case 7: f.lfStrikeOut = uint8_t(v); break;
    case 8: f.lfCharSet = uint8_t(v); break;
    case 9: f.lfOutPrecision = uint8_t(v); break;
    case 10: f.lfClipPrecision = uint8_t(v); break;
    case 11: f.lfQuality = uint8_t(v); break;
    default: f.lfPitchAndFamily = uint8_t(v); break;
    }
}

QString FaceNameOf(const LogFontRecord& f)
{
    int n = 0;
    while (n < 32 && f.lfFaceName[n] != 0)
        ++n;
    return QString::fromUtf16(f.lfFaceName, n);
}

QString FormatFont(const LogFontRecord& f)
{
    std::string s;
    for (int i = 0; i < kFontIntFields; ++i)
        s += platform::FormatC("%d,", i < 5 ? int(FontField(f, i)) : int(uint8_t(FontField(f, i))));
    return QString::fromLatin1(s.data(), int(s.size())) + FaceNameOf(f);
}

// Reads as many of the thirteen integers as the value starts with, each
// followed by a comma; the fields not read keep what `font` holds. The
// face name is the rest after the thirteenth comma.
void ReadFont(const QString& value, LogFontRecord& font)
{
    const QByteArray bytes = value.toUtf8();
    const char* p = bytes.constData();
    int field = 0;
    for (; field < kFontIntFields; ++field) {
        const char* q = p;
        while (*q == ' ' || (*q >= '\t' && *q <= '\r'))
            ++q;
        if (*q == '+' || *q == '-')
            ++q;
        if (*q < '0' || *q > '9')
            break;
        while (*q >= '0' && *q <= '9')
            ++q;
        SetFontField(font, field, platform::LeadingInt(std::string_view(p, size_t(q - p))));
        p = q;
        if (*p != ',') {
            ++field;
            break;
        }
        ++p;
    }
    // The face name: the rest after the thirteenth comma of the value.
    int commas = 0;
    int at = -1;
    for (int i = 0; i < value.size(); ++i)
        if (value[i] == u',' && ++commas == kFontIntFields) {
            at = i + 1;
            break;
        }
    if (at < 0)
        return;
    const QString face = value.mid(at, kFaceNameMax);
    std::fill(std::begin(font.lfFaceName), std::end(font.lfFaceName), char16_t(0));
    for (int i = 0; i < face.size(); ++i)
        font.lfFaceName[i] = face[i].unicode();
}

}  // namespace

QString DrawLineFolderName(ChartKind kind)
{
    switch (kind) {
    case kChartTimeSharing: return QStringLiteral("FenShi_DrawLineData");
    case kChartKLine: return QStringLiteral("DrawLineData");
    default: return QStringLiteral("TickDrawLineData");
    }
}

QString DrawLineFilePathIn(const QString& userDir, ChartKind kind, int32_t codeId, int period, int pane)
{
    if (userDir.isEmpty())
        return QString();
    QString dir = userDir;
    if (!dir.endsWith(u'/'))
        dir += u'/';
    dir += DrawLineFolderName(kind) + u'/';
    QString name = QString::number(codeId);
    if (kind == kChartKLine)
        name += u'_' + QString::number(period);
    if (pane != 0)
        name += u'_' + QString::number(pane);
    return dir + name + QStringLiteral(".xml");
}

QString DrawLineFilePath(ChartKind kind, int32_t codeId, int period, int pane, bool createUserDir)
{
    const CConfig* config = GetConfig();
    const QString userDir = createUserDir ? config->EnsureUserDir() : config->UserDir();
    const QString path = DrawLineFilePathIn(userDir, kind, codeId, period, pane);
    if (path.isEmpty() || !QFileInfo(userDir).isDir())
        return path;
    const QString folder = QFileInfo(path).path();
    if (!QFileInfo(folder).isDir() && !platform::MakeOwnerOnlyDir(folder))
        WriteLog(1, "drawing folder %s cannot be made", qPrintable(folder));
    return path;
}

QString FormatDrawLines(const std::vector<DrawLineItem>& items)
{
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
    auto latin = [](const std::string& s) { return QString::fromLatin1(s.data(), int(s.size())); };
    // Each element is made in a document of its own and appended: setting
    // an attribute splices the whole document, which over a long list of
    // objects would cost the square of its length.
    for (const DrawLineItem& item : items) {
        CXmlDocument one;
        if (!one.AddElem(kDrawLineTag))
            break;
        const int e = one.GetCurrentPos();
        const COLORREF c = item.colour2;
        // A NUL cannot be written into an attribute: the text stops there.
        QString objectText = item.text;
        if (const qsizetype nul = objectText.indexOf(QChar(0)); nul >= 0)
            objectText.truncate(nul);
        one.SetAttrib(e, QStringLiteral("type"), latin(platform::FormatC("%d", item.tool)));
        one.SetAttrib(e, QStringLiteral("text"), objectText);
        one.SetAttrib(e, QStringLiteral("font"), FormatFont(item.font));
        one.SetAttrib(e, QStringLiteral("color"),
                      latin(platform::FormatC("%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF)));
        one.SetAttrib(e, QStringLiteral("begin_time"), latin(platform::FormatC("%d", int32_t(item.beginTime))));
        one.SetAttrib(e, QStringLiteral("begin_offset"), latin(platform::FormatC("%f", item.beginOffset)));
        one.SetAttrib(e, QStringLiteral("begin_price"), latin(platform::FormatC("%f", double(item.beginPrice))));
        one.SetAttrib(e, QStringLiteral("end_time"), latin(platform::FormatC("%d", int32_t(item.endTime))));
        one.SetAttrib(e, QStringLiteral("end_offset"), latin(platform::FormatC("%f", item.endOffset)));
        one.SetAttrib(e, QStringLiteral("end_price"), latin(platform::FormatC("%f", double(item.endPrice))));
        text += one.GetDoc();
    }
    return text;
}

std::vector<DrawLineItem> ParseDrawLines(const QString& text, ChartKind kind, COLORREF background)
{
    std::vector<DrawLineItem> items;
    CXmlDocument doc;
    doc.SetDoc(text);  // several top-level elements are the normal case
    DrawLineItem work;  // fields a value does not give carry over
    while (doc.FindElem(kDrawLineTag)) {
        work.tool = platform::LeadingInt(doc.GetAttrib(QStringLiteral("type")));
        work.text = doc.GetAttrib(QStringLiteral("text"));
        ReadFont(doc.GetAttrib(QStringLiteral("font")), work.font);
        COLORREF colour = 0;
        if (ParseColour(doc.GetAttrib(QStringLiteral("color")), colour))
            work.colour2 = colour;
        // Only texts of the time-sharing and tick charts show another
        // colour than the base one, also when the colour carried over.
        work.colour1 = work.tool == ToolText && kind != kChartKLine ? XorColor(work.colour2, background) : work.colour2;
        work.beginTime = LeadingTime(doc.GetAttrib(QStringLiteral("begin_time")));
        work.beginOffset = LeadingFinite(doc.GetAttrib(QStringLiteral("begin_offset")));
        work.beginPrice = LeadingPrice(doc.GetAttrib(QStringLiteral("begin_price")));
        work.endTime = LeadingTime(doc.GetAttrib(QStringLiteral("end_time")));
        work.endOffset = LeadingFinite(doc.GetAttrib(QStringLiteral("end_offset")));
        work.endPrice = LeadingPrice(doc.GetAttrib(QStringLiteral("end_price")));
        items.push_back(work);
    }
    return items;
}

bool WriteDrawLineFile(const QString& path, const std::vector<DrawLineItem>& items)
{
    if (path.isEmpty())
        return false;
    if (IsUserFileHeld(path)) {
        WriteLog(1, "drawing file %s not written: a refused file is in its place", qPrintable(path));
        return false;
    }
    CXmlDocument doc;
    doc.SetDoc(FormatDrawLines(items));
    QString result;
    if (WriteXmlTextFile(doc, &result, path))
        return true;
    WriteLog(1, "drawing file %s not written: %s", qPrintable(path), qPrintable(result));
    return false;
}

std::vector<DrawLineItem> ReadDrawLineFile(const QString& path, ChartKind kind, COLORREF background)
{
    if (path.isEmpty())
        return {};
    CXmlDocument doc;
    if (!ReadUserXmlFile(doc, path))
        return {};
    std::vector<DrawLineItem> items = ParseDrawLines(doc.GetDoc(), kind, background);
    if (items.empty())
        KeepUserXmlFileWithoutElements(doc, path);
    return items;
}

void LoadPaneDrawLines(ChartKind kind, const IChartDrawHost& host, int pane, std::vector<DrawLineItem>& items,
                       CShapeRenderer& renderer, std::vector<uint8_t>* shown, CKLineData* store)
{
    const QString path = DrawLineFilePath(kind, host.GetCodeId(), host.GetPeriodCode(), pane, false);
    items = ReadDrawLineFile(path, kind, CShapeRenderer::ChartBackground());
    if (shown)
        shown->assign(items.size(), 0);
    // A chart without elements yet converts nothing: the shapes of the list
    // just replaced must not stay on the pane (painted and hit) meanwhile.
    if (!UpdatePixelCoords(CDrawPixelConverter(kind, &host, pane, store), items, renderer, shown))
        renderer.ClearShapes();
}

bool SavePaneDrawLines(ChartKind kind, const IChartDrawHost& host, int pane, const std::vector<DrawLineItem>& items)
{
    return WriteDrawLineFile(DrawLineFilePath(kind, host.GetCodeId(), host.GetPeriodCode(), pane, true), items);
}
