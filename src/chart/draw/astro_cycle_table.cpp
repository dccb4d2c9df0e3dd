// The astronomical cycle table: its texts, and its painter on the K-line
// renderer of the price pane.
#include "chart/draw/astro_cycle_table.h"

#include "chart/draw/line_pen_scope.h"
#include "chart/draw/shape_renderer.h"
#include "chart/kline/kline_wnd.h"
#include "platform/paint/dc.h"
#include "ui/virtual/virtual_screen.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QHash>
#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <limits>
#include <memory>
#include <vector>

namespace {

constexpr int64_t kAstroSecondsPerDay = 86400;

// The last date of a table counted from start, in days.
int AstroTableLastDay()
{
    int most = 0;
    for (const AstroCycleColumn& column : kAstroCycleColumns) {
        int days = 0;
        for (int step : column.daySteps)
            days += step;
        most = std::max(most, days);
    }
    return most;
}

// Whether every date of a table counted from start can be had.
template <class DateText>
bool AstroTableRepresentable(int64_t start, DateText&& dateText)
{
    int64_t last = 0;
    if (__builtin_add_overflow(start, int64_t(AstroTableLastDay()) * kAstroSecondsPerDay, &last))
        return false;
    return !dateText(start).isEmpty() && !dateText(last).isEmpty();
}

// The region the chart repaints on layer 1 meets the frame. A renderer on a
// chart without a screen (a picture painted whole) always paints it.
bool AstroFrameRepainted(const IChartDrawHost* owner, const paint::Rect& frame)
{
    const auto* chart = dynamic_cast<const CKLineWnd*>(owner);
    if (!chart || !chart->m_pHost)
        return true;
    return chart->m_pHost->IsWindowDirty(1, const_cast<CKLineWnd*>(chart), &frame);
}

// The table counts from the start, or from now when the start is 0 or has
// no dates.
template <class DateText>
int64_t ResolveAstroStart(int64_t start, int64_t now, bool& fromNow, DateText&& dateText)
{
    fromNow = start == 0 || !AstroTableRepresentable(start, dateText);
    return fromNow ? now : start;
}

// The texts of a table counted from start, each date written by dateText.
template <class DateText>
void MakeAstroCycleTextsBy(AstroCycleTexts& texts, int64_t start, int64_t now, bool& fromNow, DateText&& dateText)
{
    start = ResolveAstroStart(start, now, fromNow, dateText);
    texts.title = dateText(start);
    for (size_t c = 0; c < kAstroCycleColumns.size(); ++c) {
        const AstroCycleColumn& column = kAstroCycleColumns[c];
        if (texts.headings[c].isEmpty())
            texts.headings[c] = QString::fromLatin1(column.heading);
        int64_t t = start;
        for (size_t r = 0; r < column.daySteps.size(); ++r) {
            t += column.daySteps[r] * kAstroSecondsPerDay;
            texts.rows[r][c] = dateText(t);
        }
    }
}

// The texts of the last table painted. Each date asks the zone rules of
// the local time: a repaint of an unchanged table asks nothing. The time
// zone setting is part of the key, so a changed zone counts anew.
const AstroCycleTexts& AstroTextsFor(int64_t start, int64_t now)
{
    struct Kept {
        bool valid = false;
        bool fromNow = false;
        int64_t start = 0;
        int64_t now = 0;
        QByteArray zone;
        AstroCycleTexts texts;
        // Dates by time: a table counted from the next day repeats the
        // times of the tables before it, and each new date asks the zone.
        QHash<int64_t, QString> dates;
    };
    static Kept kept;
    // Read in place: a copy of the setting was an allocation per paint.
    const char* zoneSetting = std::getenv("TZ");
    const QByteArrayView zone(zoneSetting ? zoneSetting : "");
    const bool zoneChanged = kept.zone != zone;
    if (kept.valid && kept.start == start && !zoneChanged && (!kept.fromNow || kept.now == now))
        return kept.texts;
    if (zoneChanged || kept.dates.size() >= 4096)
        kept.dates.clear();
    if (zoneChanged)
        tzset();  // local times below follow the changed zone
    const auto keptDate = [&](int64_t t) {
        auto it = kept.dates.find(t);
        if (it == kept.dates.end())
            it = kept.dates.insert(t, AstroDateText(t));
        return *it;
    };
    MakeAstroCycleTextsBy(kept.texts, start, now, kept.fromNow, keptDate);
    kept.valid = true;
    kept.start = start;
    kept.now = now;
    if (zoneChanged)
        kept.zone = zone.toByteArray();
    return kept.texts;
}

// One cell's text on a transparent ground, with room around the cell for
// glyphs that reach past it. Texts are kept per string: a table counted
// from the next day repeats the dates of the tables before it at other
// cells, so a cursor moving bar to bar lays out a few new dates per table
// instead of 41.
constexpr int kAstroCellPadX = 24;
constexpr int kAstroCellPadY = 8;

// The text's inked pixels and where they go from the cell's top-left corner.
struct AstroCell {
    QPoint offset;
    QImage ink;
};

// The characters a date is written with, each drawn alone: a date no table
// had yet is composed from them instead of laid out, once the composition
// has shown the laid-out pixels for the first texts of the font and colour.
constexpr char kAstroDateChars[] = "0123456789-";
constexpr int kAstroGlyphPenX = 8;
constexpr int kAstroComposeChecks = 32;

struct AstroGlyph {
    int advance = 0;
    QImage ink;  // the character drawn alone at pen x kAstroGlyphPenX, a cell's height with its padding
};

struct AstroCellsKept {
    COLORREF colour = 0;
    QFont font;
    QHash<QString, AstroCell> cells[2];  // [0] date cells, [1] the title's width
    std::vector<AstroGlyph> glyphs;      // by kAstroDateChars; empty until first composed
    int composeChecks = 0;               // composed texts found equal to their layout
    bool composeOff = false;             // one differed: every text is laid out
};

void ResetAstroComposition(AstroCellsKept& kept)
{
    kept.glyphs.clear();
    kept.composeChecks = 0;
    kept.composeOff = false;
}

// The kept cells of the colour and font, asked once per table: comparing
// the font for each of 41 cells cost more than finding the cell.
AstroCellsKept& AstroCellsFor(COLORREF colour, const QFont& font)
{
    static AstroCellsKept kept;
    if (kept.colour != colour || !font.isCopyOf(kept.font)) {
        if (kept.colour != colour || kept.font != font || kept.font.styleStrategy() != font.styleStrategy()) {
            kept.cells[0].clear();
            kept.cells[1].clear();
            ResetAstroComposition(kept);
            kept.colour = colour;
        }
        kept.font = font;  // the next copy of it is found without comparing
    }
    return kept;
}

// One premultiplied pixel over another, as the painter blends it.
inline uint32_t AstroOver(uint32_t src, uint32_t dst)
{
    const uint32_t alpha = src >> 24;
    if (alpha == 255 || dst == 0)
        return src;
    const uint32_t a = 255 - alpha;
    uint32_t t = (dst & 0x00FF00FFu) * a;
    t = ((t + ((t >> 8) & 0x00FF00FFu) + 0x00800080u) >> 8) & 0x00FF00FFu;
    uint32_t u = ((dst >> 8) & 0x00FF00FFu) * a;
    u = (u + ((u >> 8) & 0x00FF00FFu) + 0x00800080u) & 0xFF00FF00u;
    return src + (t | u);
}

// The bounds of the picture's pixels with any alpha; empty when none.
QRect AstroInkBounds(const QImage& image)
{
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    // A bare row is passed over by one pass that the compiler widens; only
    // inked rows are searched for their ends.
    const uchar* const bits = image.constBits();
    const qsizetype stride = image.bytesPerLine();
    for (int y = 0, h = image.height(), w = image.width(); y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(bits + y * stride);
        QRgb any = 0;
        for (int x = 0; x < w; ++x)
            any |= line[x];
        if ((any >> 24) == 0)
            continue;
        int first = 0;
        while (qAlpha(line[first]) == 0)
            ++first;
        int last = w - 1;
        while (qAlpha(line[last]) == 0)
            --last;
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y;
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Draws the glyphs of each kept date character, once per font and colour.
void MakeAstroGlyphs(AstroCellsKept& kept)
{
    const QFontMetrics fm(kept.font);
    for (const char* c = kAstroDateChars; *c; ++c) {
        AstroGlyph glyph;
        const QString one = QString(QLatin1Char(*c));
        glyph.advance = fm.horizontalAdvance(one);
        glyph.ink = QImage(kAstroGlyphPenX + 3 * glyph.advance + 8, kAstroRowHeight + 2 * kAstroCellPadY,
                           QImage::Format_ARGB32_Premultiplied);
        glyph.ink.fill(Qt::transparent);
        {
            paint::Dc dc(&glyph.ink);
            dc.SetBkMode(paint::TRANSPARENT);
            dc.SetTextColor(kept.colour);
            dc.SelectFont(kept.font);
            dc.DrawText(one,
                        paint::Rect(kAstroGlyphPenX, kAstroCellPadY, glyph.ink.width(), kAstroCellPadY + kAstroRowHeight),
                        paint::DT_LEFT | paint::DT_VCENTER | paint::DT_SINGLELINE | paint::DT_NOCLIP);
        }
        kept.glyphs.push_back(std::move(glyph));
    }
}

// The text centred in the cell as the painter draws it, from the kept
// glyphs: pen positions by whole advances, each glyph over the ones before,
// clipped to the cell. False, nothing drawn, when the text has another
// character or composing is off.
bool ComposeAstroText(AstroCellsKept& kept, QImage& image, const QString& text, const paint::Rect& cell,
                      QRect& inked)
{
    inked = QRect();
    if (kept.composeOff || text.isEmpty())
        return false;
    int indices[32];
    if (text.size() > qsizetype(std::size(indices)))
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        const char* at = u < 128 ? std::strchr(kAstroDateChars, char(u)) : nullptr;
        if (!at || u == 0)
            return false;
        indices[i] = int(at - kAstroDateChars);
    }
    if (kept.glyphs.empty())
        MakeAstroGlyphs(kept);
    int total = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        total += kept.glyphs[size_t(indices[i])].advance;
    std::memset(image.bits(), 0, size_t(image.sizeInBytes()));
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    int pen = (cell.left + cell.right - total) / 2;
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const AstroGlyph& glyph = kept.glyphs[size_t(indices[i])];
        const int shift = pen - kAstroGlyphPenX;
        const int x0 = std::max(cell.left, shift), x1 = std::min(cell.right, shift + glyph.ink.width());
        const int y1 = std::min(cell.bottom, glyph.ink.height());
        for (int y = cell.top; y < y1; ++y) {
            const auto* src = reinterpret_cast<const uint32_t*>(glyph.ink.constScanLine(y));
            auto* dst = reinterpret_cast<uint32_t*>(bits + y * stride);
            bool any = false;
            for (int x = x0; x < x1; ++x)
                if (const uint32_t p = src[x - shift]) {
                    dst[x] = AstroOver(p, dst[x]);
                    left = std::min(left, x);
                    right = std::max(right, x);
                    any = true;
                }
            if (any) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        pen += glyph.advance;
    }
    if (right >= 0)
        inked = QRect(QPoint(left, top), QPoint(right, bottom));
    return true;
}

const AstroCell& AstroCellImage(AstroCellsKept& kept, const QString& text, int width)
{
    const COLORREF colour = kept.colour;
    const QFont& font = kept.font;
    QHash<QString, AstroCell>& cells = kept.cells[width == kAstroCellWidth ? 0 : 1];
    if (const auto it = cells.constFind(text); it != cells.constEnd())
        return *it;
    if (cells.size() >= 4096)  // a long scrub across years
        cells.clear();
    // One scratch picture per width, cleared for each text, with its painter
    // kept open: a new picture, or a painter begun anew, for each text cost
    // more than the text's layout.
    struct Scratch {
        QImage image;
        std::unique_ptr<paint::Dc> dc;
    };
    static Scratch scratch[2];
    Scratch& pad = scratch[width == kAstroCellWidth ? 0 : 1];
    if (pad.image.width() != width + 2 * kAstroCellPadX) {
        pad.dc.reset();
        pad.image = QImage(width + 2 * kAstroCellPadX, kAstroRowHeight + 2 * kAstroCellPadY,
                           QImage::Format_ARGB32_Premultiplied);
        pad.dc = std::make_unique<paint::Dc>(&pad.image);
        pad.dc->SetBkMode(paint::TRANSPARENT);
    }
    QImage& image = pad.image;
    const paint::Rect cellRect(kAstroCellPadX, kAstroCellPadY, kAstroCellPadX + width, kAstroCellPadY + kAstroRowHeight);
    const auto layOut = [&] {
        // In place: the painter draws into these same bits.
        std::memset(image.bits(), 0, size_t(image.sizeInBytes()));
        pad.dc->SetTextColor(colour);
        pad.dc->SelectFont(font);
        pad.dc->DrawText(text, cellRect, paint::DT_CENTER | paint::DT_VCENTER | paint::DT_SINGLELINE);
    };
    // Only the inked pixels are copied on each paint; a composed text knows
    // where it wrote.
    QRect inked;
    if (!ComposeAstroText(kept, image, text, cellRect, inked)) {
        layOut();
        inked = AstroInkBounds(image);
    } else if (kept.composeChecks < kAstroComposeChecks) {
        const QImage composed = image.copy();
        const QRect written = inked;
        layOut();
        inked = AstroInkBounds(image);
        if (composed == image && written == inked)
            ++kept.composeChecks;
        else
            kept.composeOff = true;
    }
    AstroCell cell;
    cell.offset = inked.topLeft() - QPoint(kAstroCellPadX, kAstroCellPadY);
    cell.ink = inked.isEmpty() ? QImage() : image.copy(inked);
    return *cells.insert(text, std::move(cell));
}


// A kept cell's ink over the table picture, without a painter: a painter's
// set-up for each of 41 small copies cost more than the copies. Where the
// picture under a row of ink is bare (the usual case: cells do not meet
// each other or the frame) the row is copied as it is; a premultiplied
// pixel over a bare one is itself.
QRect BlendAstroCell(QImage& table, const AstroCell& cell, int left, int top)
{
    if (cell.ink.isNull())
        return QRect();
    const QRect to = QRect(QPoint(left, top) + cell.offset, cell.ink.size()) & table.rect();
    const int width = to.width();
    // Row addresses from one base each: scanLine() asks for a private copy
    // on every row.
    uchar* const tableBits = table.bits();
    const qsizetype tableStride = table.bytesPerLine();
    const uchar* const inkBits = cell.ink.constBits();
    const qsizetype inkStride = cell.ink.bytesPerLine();
    for (int y = to.top(); y <= to.bottom(); ++y) {
        auto* dst = reinterpret_cast<uint32_t*>(tableBits + y * tableStride) + to.left();
        const auto* src = reinterpret_cast<const uint32_t*>(inkBits + (y - top - cell.offset.y()) * inkStride) +
                          (to.left() - left - cell.offset.x());
        uint32_t under = 0;
        for (int x = 0; x < width; ++x)
            under |= dst[x];
        if (under == 0) {
            std::memcpy(dst, src, size_t(width) * sizeof(uint32_t));
            continue;
        }
        for (int x = 0; x < width; ++x)
            if (src[x] != 0)
                dst[x] = AstroOver(src[x], dst[x]);
    }
    return to;
}

// The table's frame on a transparent ground, kept per colour.
const QImage& AstroFrameImage(COLORREF colour)
{
    static QImage kept;
    static COLORREF keptColour = 0;
    if (kept.isNull() || keptColour != colour) {
        QImage image(kAstroTableWidth, kAstroTableHeight, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            paint::Dc dc(&image);
            LinePenScope pen(dc, paint::PenStyle::Solid, colour);
            dc.SelectNullBrush();
            dc.Rectangle(paint::Rect(0, 0, kAstroTableWidth, kAstroTableHeight));
        }
        kept = std::move(image);
        keptColour = colour;
    }
    return kept;
}

// The frame and the texts of a table as a picture with a transparent
// ground, made in `table`: a picture of an earlier table in the same colour
// gets the frame back only where its texts were (`inked`), not whole.
void PaintAstroTable(QImage& table, std::vector<QRect>& inked, const AstroCycleTexts& texts, COLORREF colour,
                     const QFont& font)
{
    const QImage& frame = AstroFrameImage(colour);
    if (table.size() != frame.size() || table.format() != frame.format() || inked.empty()) {
        table = frame.copy();
    } else {
        uchar* const to = table.bits();
        const uchar* const from = frame.constBits();
        const qsizetype toStride = table.bytesPerLine(), fromStride = frame.bytesPerLine();
        for (const QRect& r : inked)
            for (int y = r.top(); y <= r.bottom(); ++y)
                std::memcpy(to + y * toStride + r.left() * 4, from + y * fromStride + r.left() * 4,
                            size_t(r.width()) * 4);
    }
    inked.clear();
    AstroCellsKept& cells = AstroCellsFor(colour, font);
    const auto cell = [&](const QString& text, int left, int top, int width) {
        const QRect r = BlendAstroCell(table, AstroCellImage(cells, text, width), left, top);
        if (!r.isEmpty())
            inked.push_back(r);
    };
    cell(texts.title, 0, 0, kAstroTableWidth);
    for (int c = 0; c < 4; ++c) {
        const int left = kAstroCellWidth * c;
        int top = kAstroRowHeight;
        cell(texts.headings[size_t(c)], left, top, kAstroCellWidth);
        for (const auto& row : texts.rows) {
            top += kAstroRowHeight;
            cell(row[size_t(c)], left, top, kAstroCellWidth);
        }
    }
}

// The table as a picture with a transparent ground, copied over the chart:
// laying out its 41 texts costs several times the whole drawing layer's
// paint, and a repaint of an unchanged table lays out none. The label font
// draws whole pixels, so the copy shows exactly the colour.
const QImage& AstroTableImage(int64_t start, int64_t now, COLORREF colour, const QFont& font)
{
    struct Kept {
        AstroCycleTexts shown;
        COLORREF colour = 0;
        QFont font;
        QImage image;
        std::vector<QRect> inked;  // where the image's texts are
    };
    static Kept kept;
    const AstroCycleTexts& texts = AstroTextsFor(start, now);
    if (!kept.image.isNull() && kept.colour == colour && kept.font == font &&
        kept.font.styleStrategy() == font.styleStrategy() && kept.shown.title == texts.title &&
        kept.shown.rows == texts.rows)
        return kept.image;
    if (kept.colour != colour)
        kept.inked.clear();  // the frame of another colour: made whole again
    PaintAstroTable(kept.image, kept.inked, texts, colour, font);
    kept.shown = texts;
    kept.colour = colour;
    kept.font = font;
    return kept.image;
}

}  // namespace

QString AstroDateText(int64_t seconds)
{
    // The C library's local time reads the zone rules once (tzset), where a
    // local QDateTime asks them again for every date.
    if (seconds < std::numeric_limits<time_t>::min() || seconds > std::numeric_limits<time_t>::max())
        return QString();
    const time_t t = static_cast<time_t>(seconds);
    struct tm local {};
    if (!localtime_r(&t, &local))
        return QString();
    const long long year = static_cast<long long>(local.tm_year) + 1900;
    return QString::asprintf("%lld-%02d-%02d", year, local.tm_mon + 1, local.tm_mday).right(8);
}

AstroCycleTexts MakeAstroCycleTexts(int64_t start, int64_t now)
{
    AstroCycleTexts texts;
    bool fromNow = false;
    MakeAstroCycleTextsBy(texts, start, now, fromNow, &AstroDateText);
    return texts;
}

void CShapeRenderer::DrawAstroCycles(paint::Dc* dc, int64_t startTime, COLORREF colour)
{
    if (!dc || !dc->IsValid())
        return;
    const paint::Rect plot = m_pOwner ? ComputePlotRect() : m_rcPlot;
    const paint::Rect frame(plot.left, plot.top, plot.left + kAstroTableWidth, plot.top + kAstroTableHeight);
    if (!AstroFrameRepainted(m_pOwner, frame))
        return;
    const QImage& table = AstroTableImage(startTime, QDateTime::currentSecsSinceEpoch(), colour, m_labelFont);
    dc->DrawImage(frame.left, frame.top, table);
}
