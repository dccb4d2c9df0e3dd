// Arrows and texts: drawn into a small black image and copied onto the pane
// by exclusive or, so what shows is the ink combined with the pixels under
// it, and painting the same mark twice at one place restores the pane.
#include "app/color/color_manager.h"
#include "chart/draw/shape_renderer.h"
#include "platform/colorref_qcolor.h"
#include "platform/paint/dc.h"
#include "ui/controls/log_font.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace {

constexpr int kArrowImageSize = 16;
using ArrowPolygon = std::array<QPoint, 7>;

// Each arrow is one polygon inside its 16 x 16 image; the object's point is
// the image's top-left corner.
const ArrowPolygon* ArrowPolygonOf(int code)
{
    static const ArrowPolygon up = {{{4, 6}, {8, 2}, {12, 6}, {10, 6}, {10, 14}, {6, 14}, {6, 6}}};
    static const ArrowPolygon down = {{{4, 10}, {6, 10}, {6, 2}, {10, 2}, {10, 10}, {12, 10}, {8, 14}}};
    static const ArrowPolygon upRight = {{{7, 2}, {14, 2}, {14, 9}, {12, 7}, {5, 14}, {2, 11}, {9, 4}}};
    static const ArrowPolygon upLeft = {{{2, 9}, {2, 2}, {9, 2}, {7, 4}, {14, 11}, {11, 14}, {4, 7}}};
    static const ArrowPolygon downRight = {{{13, 7}, {13, 14}, {6, 14}, {8, 12}, {1, 5}, {4, 2}, {11, 9}}};
    static const ArrowPolygon downLeft = {{{9, 14}, {2, 14}, {2, 7}, {4, 9}, {11, 2}, {14, 5}, {7, 12}}};
    switch (code) {
    case ToolUpArrow:
        return &up;
    case ToolDownArrow:
        return &down;
    case ToolUpRightArrow:
        return &upRight;
    case ToolUpLeftArrow:
        return &upLeft;
    case ToolDownRightArrow:
        return &downRight;
    case ToolDownLeftArrow:
        return &downLeft;
    default:
        return nullptr;
    }
}

// The text as one line: a line break is written as a blank, as the
// single-line text rule of the paint layer does.
QString SingleLineOf(const QString& text)
{
    QString line = text;
    for (QChar& c : line) {
        const char16_t u = c.unicode();
        if (u == u'\r' || u == u'\n' || u == u'\v' || u == u'\f' || u == 0x2028 || u == 0x2029)
            c = u' ';
    }
    return line;
}

void RowArrowMark(CShapeRenderer& r, paint::Dc& dc, QPoint p1, QPoint, const DrawShape& s)
{
    r.DrawArrow(dc, s.type, p1, s.colour);
}

void RowTextObject(CShapeRenderer& r, paint::Dc& dc, QPoint p1, QPoint, const DrawShape& s)
{
    r.DrawTextObject(dc, p1, s.text, &s.font, s.colour);
}

}  // namespace

void CShapeRenderer::AddMarkPainterRows(PainterTable& table)
{
    for (int code : {ToolUpArrow, ToolDownArrow, ToolUpRightArrow, ToolUpLeftArrow, ToolDownRightArrow,
                     ToolDownLeftArrow})
        table[size_t(code)] = &RowArrowMark;
    table[ToolText] = &RowTextObject;
}

COLORREF CShapeRenderer::ChartBackground()
{
    return GetColorManager()->GetColor(CLR_DIALOG_BACK);
}

void CShapeRenderer::DrawArrow(paint::Dc& dc, int code, QPoint point, COLORREF colour)
{
    const ArrowPolygon* polygon = ArrowPolygonOf(code);
    if (!polygon || !m_rcPlot.Contains(point))
        return;
    const InvertImageKey key{code, colour & 0xFFFFFFu, {}, {}, {}};
    if (const QImage* kept = m_markImages.FindImage(key)) {
        dc.BitBltInvert(point.x(), point.y(), kArrowImageSize, kArrowImageSize, *kept, 0, 0);
        return;
    }
    QImage made(kArrowImageSize, kArrowImageSize, QImage::Format_RGB32);
    if (made.isNull())
        return;  // no memory for the image: nothing is painted
    made.fill(Qt::black);
    {
        paint::Dc mem(&made);
        mem.SelectPen({paint::PenStyle::Solid, 1, colour});
        mem.SelectBrush(colour);
        mem.Polygon(polygon->data(), int(polygon->size()));
    }
    const QImage image = m_markImages.KeepImage(key, std::move(made));
    dc.BitBltInvert(point.x(), point.y(), kArrowImageSize, kArrowImageSize, image, 0, 0);
}

QFont CShapeRenderer::TextObjectFont(const LogFontRecord* font) const
{
    LogFontRecord record = font ? *font : DefaultDrawTextFont();
    // 0 is the font's default size; a negative height is the character
    // height. Neither may exceed the pane (and no record may make the
    // font code take the magnitude of INT_MIN).
    const int32_t limit = std::max(12, m_rcPlot.Height());
    record.lfHeight = std::clamp(record.lfHeight, -limit, limit);
    // Handing back the same font lets its key be found without comparing.
    if (!m_textFontValid || std::memcmp(&record, &m_textFontRecord, sizeof record) != 0) {
        m_textFont = FontFromLogFont(record);
        m_textFontRecord = record;
        m_textFontValid = true;
    }
    return m_textFont;
}

int CShapeRenderer::FontKeyOf(const QFont& font) const
{
    // Spelling the key out costs more than the rest of a label's paint;
    // the level painters ask for the same font again and again.
    // A copy of a kept font (the label font, on every level) is equal
    // without comparing its fields.
    for (const KeyedFont& kept : m_keyedFonts)
        if (kept.valid && font.isCopyOf(kept.font))
            return kept.key;
    for (KeyedFont& kept : m_keyedFonts)
        if (kept.valid && font == kept.font && font.styleStrategy() == kept.font.styleStrategy()) {
            kept.font = font;  // the next copy of it is found above
            return kept.key;
        }
    KeyedFont& slot = m_keyedFonts[m_nextKeyedFont];
    m_nextKeyedFont = (m_nextKeyedFont + 1) % m_keyedFonts.size();
    const QString spelled = font.key();
    auto found = m_fontNumbers.constFind(spelled);
    if (found == m_fontNumbers.constEnd()) {
        if (m_fontNumbers.size() >= 256)
            m_fontNumbers.clear();
        found = m_fontNumbers.insert(spelled, ++m_nextFontNumber);
    }
    slot = KeyedFont{font, found.value(), true};
    return slot.key;
}

QSize CShapeRenderer::TextExtent(const QString& text, const QFont& font) const
{
    return TextExtentIn(text, font, FontKeyOf(font));
}

QSize CShapeRenderer::TextExtentIn(const QString& text, const QFont& font, int fontKey) const
{
    if (text.isEmpty())
        return QSize(0, 0);
    if (const QSize* kept = m_markImages.FindExtent(text, fontKey))
        return *kept;
    const QFontMetrics metrics(font);
    const QSize extent(metrics.horizontalAdvance(SingleLineOf(text)), metrics.height());
    m_markImages.KeepExtent(text, fontKey, extent);
    return extent;
}

void CShapeRenderer::DrawTextObject(paint::Dc& dc, QPoint pos, const QString& text, const LogFontRecord* font,
                                    COLORREF colour)
{
    if (text.isEmpty())
        return;
    DrawTextInFont(dc, pos, text, TextObjectFont(font), colour);
}

void CShapeRenderer::DrawTextInFont(paint::Dc& dc, QPoint pos, const QString& text, const QFont& font,
                                    COLORREF colour)
{
    const int fontKey = FontKeyOf(font);
    const QSize extent = TextExtentIn(text, font, fontKey);
    if (extent.isEmpty())
        return;
    const COLORREF ink =
        (m_rules->textPainterCombinesBackground ? XorColor(colour, ChartBackground()) : colour) & 0xFFFFFFu;
    // Only the part of the text rectangle inside the plot rectangle is
    // copied, so the image never outgrows the pane however long the text.
    const int64_t x = pos.x(), y = pos.y();
    const int64_t left = std::max<int64_t>(x, m_rcPlot.left);
    const int64_t top = std::max<int64_t>(y, m_rcPlot.top);
    const int64_t right = std::min<int64_t>(x + extent.width(), m_rcPlot.right);
    const int64_t bottom = std::min<int64_t>(y + extent.height(), m_rcPlot.bottom);
    if (left >= right || top >= bottom)
        return;  // outside, or at the right or bottom border: nothing shows
    const QRect part(int(left - x), int(top - y), int(right - left), int(bottom - top));
    const InvertImageKey key{-1, ink, text, fontKey, part};
    if (const QImage* kept = m_markImages.FindImage(key)) {
        dc.BitBltInvert(int(left), int(top), part.width(), part.height(), *kept, 0, 0);
        return;
    }
    QImage made(part.size(), QImage::Format_RGB32);
    if (made.isNull())
        return;
    made.fill(Qt::black);
    {
        QPainter painter(&made);
        painter.setFont(font);
        painter.setPen(platform::ToQColor(ink));
        const QFontMetrics metrics(font);
        painter.drawText(QPointF(-part.x(), -part.y() + metrics.ascent()), SingleLineOf(text));
    }
    const QImage image = m_markImages.KeepImage(key, std::move(made));
    dc.BitBltInvert(int(left), int(top), part.width(), part.height(), image, 0, 0);
}
