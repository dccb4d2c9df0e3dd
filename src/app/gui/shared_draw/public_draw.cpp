#include "app/gui/shared_draw/public_draw.h"

#include "app/config/config.h"
#include "app/lang/lang_public.h"
#include "platform/paint/fonts.h"
#include "platform/paint/images.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <new>

namespace {

const QString kSong = QStringLiteral("宋体");
const QString kArial = QStringLiteral("Arial");
const QString kSansSerif = QStringLiteral("Microsoft Sans Serif");

bool IsEnglish() { return g_nLangIndex == 2; }

struct FontRow {
    int kind;
    const QString* face;
    int height;
    int weight;
    bool underline;
};

struct BitmapRow {
    int kind;
    int resource;
};

// Kinds that hold a loaded bitmap (all 24-bit pictures).
const BitmapRow kBitmaps[] = {
    {0, 329},    {1, 51010}, {2, 51007}, {3, 51000}, {4, 51003}, {5, 51001}, {6, 51002}, {7, 51009},
    {8, 51004},  {9, 51012}, {10, 51011}, {11, 51015}, {12, 51014}, {73, 51016}, {84, 492}, {86, 491},
    {90, 485},   {93, 489},  {94, 490},  {95, 488},  {96, 487},  {97, 486},  {98, 498},
    {61, 51017}, {62, 51018},  // a tile's title icons: tradable, closed
};

bool IsEmptyMember(int kind)
{
    return (kind >= 13 && kind <= 15) || kind == 18 || (kind >= 20 && kind <= 22) || kind == 29 ||
           (kind >= 47 && kind <= 72 && kind != 61 && kind != 62) || (kind >= 74 && kind <= 83) || kind == 85 || (kind >= 87 && kind <= 89);
}

const COLORREF kColors[CPublicDraw::kColorKinds] = {
    0x494949, 0x000000, 0xFBFDF3, 0x62BCD7, 0xFFFFFF, 0x62BCD7, 0x000000, 0xFFFFFF, 0xCC824E, 0xAEAEAE,
    0xE39935, 0xD2D2D2, 0x000000 /*12*/, 0x000000 /*13*/, 0xFFFFFF, 0x92A6A6, 0x814827, 0xCC824E, 0xFFFFFF,
    0xDF4400, 0xFFFBF9, 0xFFF0E6, 0xDE9A69, 0xF8E0CF, 0xFFF8F4, 0x5543FF, 0x38BC6A, 0xDDDDDD, 0x4D3ED5,
    0x359F5D, 0xAAAAAA, 0x684100, 0x684100, 0x000000, 0xAFF7FF, 0x000000, 0x000000, 0xFFF0E6, 0x7D7D7D,
};

CPublicDraw::GridSkinHandler& GridSkinHandlerSlot()
{
    static CPublicDraw::GridSkinHandler handler;
    return handler;
}

std::unique_ptr<CPublicDraw>& Instance()
{
    static std::unique_ptr<CPublicDraw> instance;
    return instance;
}

}  // namespace

CPublicDraw::CPublicDraw()
{
    const bool english = IsEnglish();
    const FontRow rows[] = {
        {0, &kArial, 17, 700, false},      {4, &kArial, 14, 900, false},      {5, &kArial, 32, 700, false},
        {6, &kSong, 13, 400, false},       {7, &kSong, 12, 700, true},        {8, &kSansSerif, 16, 700, false},
        {9, &kArial, 15, 700, false},      {15, &kSong, 12, 400, false},      {16, &kSong, 12, 400, false},
        {17, &kSong, 12, 700, false},      {18, &kSong, 14, 400, false},      {19, &kSong, 14, 700, false},
        {20, &kArial, 17, 400, false},     {21, &kArial, 17, 700, false},     {22, &kSansSerif, 15, 700, false},
        {23, &kSansSerif, 29, 700, false},
    };
    for (const FontRow& r : rows)
        m_fonts[r.kind] = paint::MakeFont(*r.face, r.height, r.weight, r.underline);
    m_fonts[3] = english ? paint::MakeFont(kSansSerif, 16, 700) : paint::MakeFont(kSong, 14, 700);
    m_font1 = {paint::MakeFont(kSong, 12, 600), paint::MakeFont(kSansSerif, 14, 600)};
    m_font2 = {paint::MakeFont(kSong, 12, 400), paint::MakeFont(kSansSerif, 14, 400)};
    m_font10 = m_font2;

    for (const BitmapRow& b : kBitmaps) {
        m_bitmaps[b.kind] = paint::LoadBitmapResource(b.resource);
        m_member[b.kind] = true;
    }
    m_bitmaps[92] = QImage();  // served from kind 86's picture
    m_member[92] = true;
    for (int kind = 0; kind < kBitmapKinds; ++kind) {
        if (IsEmptyMember(kind))
            m_member[kind] = true;
    }

    const QImage strip = paint::LoadBitmapResource(266, paint::kKeyMagenta);
    for (int x = 0; x + 16 <= strip.width() && strip.height() >= 16; x += 16)
        m_imageList.push_back(strip.copy(x, 0, 16, 16));
    m_nStyle = 1;
}

CPublicDraw::~CPublicDraw() = default;

const QFont* CPublicDraw::GetFont(const QFont* def, int kind) const
{
    switch (kind) {
    case 1: return IsEnglish() ? &m_font1.english : &m_font1.chinese;
    case 2: return IsEnglish() ? &m_font2.english : &m_font2.chinese;
    case 10: return IsEnglish() ? &m_font10.english : &m_font10.chinese;
    case 11: case 12: case 13: case 14: return def;
    default: break;
    }
    if (kind < 0 || kind >= kFontKinds)
        return def;
    return &m_fonts[kind];
}

COLORREF CPublicDraw::GetColor(int kind) const
{
    if (kind == 12 || kind == 13) {
        const int entry = kind == 12 ? 35 : 37;
        if (CConfig* config = GetConfig())
            return config->m_colors[entry];
        return kind == 12 ? 0x38BC6C : 0x5543FF;  // the default schemes' values
    }
    if (kind < 0 || kind >= kColorKinds)
        return 0;
    return kColors[kind];
}

const QImage* CPublicDraw::GetBitmap(const QImage* def, int kind) const
{
    if (kind < 0 || kind >= kBitmapKinds || !m_member[kind])
        return def;
    if (kind == 92)
        return &m_bitmaps[86];
    return &m_bitmaps[kind];
}

void CPublicDraw::ApplyGridSkin(CGridCtrl* grid)
{
    if (grid && GridSkinHandlerSlot())
        GridSkinHandlerSlot()(grid, *this);
}

void CPublicDraw::SetGridSkinHandler(GridSkinHandler handler) { GridSkinHandlerSlot() = std::move(handler); }

CPublicDraw* GetPublicDraw()
{
    std::unique_ptr<CPublicDraw>& instance = Instance();
    if (!instance)
        instance.reset(new (std::nothrow) CPublicDraw());
    return instance.get();
}

void DestroyPublicDraw() { Instance().reset(); }

uint32_t LabelTextFormat(const LabelInfo& label)
{
    uint32_t format = paint::DT_VCENTER | paint::DT_END_ELLIPSIS;
    if (label.align == 0)
        format |= paint::DT_RIGHT;
    else if (label.align == 2)
        format |= paint::DT_CENTER;
    format |= label.multiLine ? paint::DT_WORDBREAK : paint::DT_SINGLELINE;
    return format;
}

void DrawLabelText(LabelInfo label, COLORREF color, paint::Dc* dc)
{
    if (!dc)
        return;
    static const int kFontOfSize[] = {16, 17, 18, 19, 20, 21};
    const int fontKind = (label.size >= 0 && label.size <= 5) ? kFontOfSize[label.size] : 18;
    CPublicDraw* draw = GetPublicDraw();
    const QFont* font = draw ? draw->GetFont(nullptr, fontKind) : nullptr;
    dc->SetBkMode(paint::TRANSPARENT);
    dc->SetTextColor(color);
    const QFont previous = font ? dc->SelectFont(*font) : dc->GetFont();
    dc->DrawText(label.text, label.rect, LabelTextFormat(label));
    dc->SelectFont(previous);
}

void DrawSolidLine(paint::Dc* dc, COLORREF color, QPoint from, QPoint to)
{
    if (!dc)
        return;
    const paint::Pen previous = dc->SelectPen(paint::Pen{paint::PenStyle::Solid, 1, color});
    dc->MoveTo(from.x(), from.y());
    dc->LineTo(to.x(), to.y());
    dc->SelectPen(previous);
}

bool LoadImageFile(const QString& path, std::unique_ptr<QImage>& out)
{
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        out.reset();
        return false;
    }
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    out = std::make_unique<QImage>(reader.read());
    return true;
}

bool LoadPngResource(int id, std::unique_ptr<QImage>& out)
{
    if (!paint::HasPngResource(id))
        return false;
    QImage image = paint::LoadPngResource(id);
    if (image.isNull())
        return false;
    out = std::make_unique<QImage>(std::move(image));
    return true;
}

void DrawImage(paint::Dc* dc, const QImage* image, int x, int y)
{
    if (dc && image && !image->isNull())
        dc->DrawImage(x, y, *image);
}

void DrawImagePart(paint::Dc* dc, const QImage* image, int left, int top, int right, int bottom)
{
    if (!dc || !dc->painter() || !image || image->isNull())
        return;
    QPainter* p = dc->painter();
    p->save();
    p->setRenderHint(QPainter::SmoothPixmapTransform, true);
    p->drawImage(paint::Rect(left, top, right, bottom).ToQRect(), *image, image->rect());
    p->restore();
}

void DrawWrappedText(paint::Dc* dc, const QString& text, const paint::Rect& rect)
{
    constexpr int kLine = 20;
    constexpr uint32_t kBreakFormat = paint::DT_WORDBREAK | paint::DT_NOPREFIX | paint::DT_EXTERNALLEADING |
                                      paint::DT_EDITCONTROL;
    // The same without word breaks, with an end ellipsis.
    constexpr uint32_t kLastFormat = (kBreakFormat & ~paint::DT_WORDBREAK) | paint::DT_END_ELLIPSIS;
    if (!dc)
        return;
    const int lines = (rect.bottom - rect.top) / kLine;
    if (lines < 1)
        return;
    int pos = 0;
    const int length = static_cast<int>(text.size());
    for (int line = 1; line <= lines && pos < length; ++line) {
        paint::Rect lineRect(rect.left, rect.top + kLine * (line - 1), rect.right, rect.top + kLine * line);
        const QString rest = text.mid(pos);
        if (line < lines) {
            int drawn = 0;
            dc->DrawText(rest, lineRect, kBreakFormat, &drawn);
            if (drawn <= 0)
                break;  // nothing fits a line: the rest would never advance
            pos += drawn;
        } else {
            dc->DrawText(rest, lineRect, kLastFormat);
        }
    }
}
