// CKLineOrderLines: the geometry of the price pane the lines use, the lines
// and their labels (layer 1), the price tags (layer 2) and the drag ghost
// and handles (the overlay pass).
#include "chart/kline/order_lines.h"

#include "chart/kline/kline_geometry.h"
#include "chart/kline/kline_paint_style.h"
#include "chart/kline/kline_wnd.h"
#include "chart/kline/order_lines_resources.h"

#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/gui/shared_draw/public_draw.h"
#include "app/lang/lang_public.h"
#include "data/price_format.h"
#include "platform/paint/dc.h"
#include "platform/paint/dc_shapes.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kCentred = paint::DT_CENTER | paint::DT_VCENTER | paint::DT_SINGLELINE;
// A label ends at the line's start x and reaches this far to its left, with kLabelHalfHeight above
// and below the line: a line starting at x 300 on row 150 has its label at 200..300 by 140..160.
// LabelX and ClampToLabelSegment hold the same width as plain numbers (101 and 100), so they have
// to change with it.
constexpr int kLabelWidth = 100;
constexpr int kLabelHalfHeight = 10;
constexpr int kIconWidth = 19;
constexpr COLORREF kDarkLotsText = RGB(50, 50, 50);
constexpr COLORREF kLightLotsText = RGB(205, 205, 205);

paint::Pen LinePen(uint16_t type, COLORREF colour)
{
    // The position line is solid and cannot be dragged up or down; the other types can be, and are
    // dashed.
    if (type == kOrderLinePosition)
        return paint::Pen{paint::PenStyle::Solid, 1, colour};
    return paint::Pen{paint::PenStyle::Dash, 1, colour, 7, 4};
}

// The shared font of kind 17 (a fixed face and size), taken once.
const QFont& LabelFont()
{
    static const QFont font = [] {
        const QFont fallback;
        const QFont* shared = GetPublicDraw()->GetFont(&fallback, 17);
        // A null from the shared table falls back to the default font. Whichever is taken at the
        // first call stays until the program ends.
        return shared ? *shared : fallback;
    }();
    return font;
}

// Measured once, like the font itself. GhostRect needs it to know how far the ticket text rises
// above the line.
int LabelFontHeight()
{
    static const int height = QFontMetrics(LabelFont()).height();
    return height;
}

// Index into the picture pairs that exist per skin: 1 for the white skin, 0 otherwise.
size_t SkinIndex() { return GetConfig()->IsWhiteSkin() ? 1 : 0; }

// The drawing state a label paint changes, put back at the end.
class DcState {
public:
    // Has to be constructed before the first change to the dc, as it saves what it finds there.
    // The destructor then restores the state on early returns too, such as the one after a ghost
    // is drawn.
    explicit DcState(paint::Dc* dc)
        : m_dc(dc), m_font(dc->GetFont()), m_pen(dc->GetPen()), m_text(dc->GetTextColor()), m_mode(dc->GetBkMode()),
          m_rop(dc->GetROP2())
    {
    }
    ~DcState()
    {
        m_dc->SetROP2(m_rop);
        m_dc->SetBkMode(m_mode);
        m_dc->SetTextColor(m_text);
        m_dc->SelectPen(m_pen);
        m_dc->SelectFont(m_font);
    }
    DcState(const DcState&) = delete;
    DcState& operator=(const DcState&) = delete;

private:
    paint::Dc* m_dc;
    QFont m_font;
    paint::Pen m_pen;
    COLORREF m_text;
    int m_mode;
    int m_rop;
};

}  // namespace

// ---- geometry ----

paint::Rect CKLineOrderLines::PlotRect() const
{
    if (!m_pOwner)
        return {};
    // Rows are relative to the owner's window, so the pane's own top is added to both edges. With
    // the pane at 20 and a height of 300, the bottom is 20 + 300 - 9 = 311.
    const int top = m_pOwner->GetPaneTop(0);
    return paint::Rect(m_pOwner->GetLeftMargin(), top + kline_geometry::kMainPlotTop, m_pOwner->GetPlotRight(),
                       top + m_pOwner->m_panes[0].height - 9);
}

// Row of a price in the main pane. The price is first turned into an axis value and that value
// into a row. INT32_MIN stands for "no row": it lies above any plot, so InLineBand and InTagBand
// reject it and callers need no separate test.
int CKLineOrderLines::PriceY(double price) const
{
    if (!m_pOwner || !std::isfinite(price))
        return INT32_MIN;
    const double y = m_pOwner->PriceToY(float(m_pOwner->ValueToAxis(float(price), 0, -1)), 0);
    // The limit keeps the conversion to int in range, since a price far off the visible scale can
    // give a huge row.
    if (!std::isfinite(y) || std::fabs(y) > 1e8)
        return INT32_MIN;
    return kline_geometry::RoundFloatInclusive(float(y));
}

// Both edges are excluded, so a line is never drawn or hit on the plot's border rows. GhostLine
// clamps to the same range.
bool CKLineOrderLines::InLineBand(int y) const
{
    const paint::Rect plot = PlotRect();
    return y > plot.top && y < plot.bottom;
}

// Unlike InLineBand this accepts the bottom row: with the plot at 30..291, a price on row 291 has
// a tag but no line.
bool CKLineOrderLines::InTagBand(int y) const
{
    const paint::Rect plot = PlotRect();
    return y > plot.top && y <= plot.bottom;
}

// Returns the x where the line starts and its label ends. The label lies to the left of it, so
// slot 0 at left + 101 leaves the label one pixel inside the plot.
int CKLineOrderLines::LabelX(const OrderLineInfo& line) const
{
    const paint::Rect plot = PlotRect();
    // A moved label keeps its x: the ratio came from that x.
    if (line.labelMoved)
        return int(std::lround(double(line.labelRatio) * plot.Width()));
    switch (line.labelSlot) {
    case 1:
        return plot.left + plot.Width() / 2;
    case 2:
        return plot.right - 110;
    default:
        return plot.left + 101;
    }
}

int CKLineOrderLines::AverageLabelX(const AverageLineInfo& average) const
{
    // A temporary line carrying just the slot lets average lines share the slot positions. It
    // relies on labelMoved being off in a fresh OrderLineInfo, as a set flag would make LabelX
    // ignore the slot.
    OrderLineInfo slot;
    slot.labelSlot = average.labelSlot;
    return LabelX(slot);
}

paint::Rect CKLineOrderLines::IconRect(const paint::Rect& label)
{
    return paint::Rect(label.left + 1, label.top + 1, label.left + kIconWidth, label.bottom - 1);
}

// The handles are squares of 6 pixels centred on the line's row. They are derived from lineStart
// and lineEnd, so those must hold current coordinates before a handle is drawn or tested.
paint::Rect CKLineOrderLines::HandleA(const OrderLineInfo& line)
{
    return paint::Rect(line.lineStart.x() + 12, line.lineStart.y() - 3, line.lineStart.x() + 18, line.lineStart.y() + 3);
}

paint::Rect CKLineOrderLines::HandleB(const OrderLineInfo& line)
{
    return paint::Rect(line.lineEnd.x() - 24, line.lineEnd.y() - 3, line.lineEnd.x() - 18, line.lineEnd.y() + 3);
}

QString CKLineOrderLines::CellText(const OrderLineInfo& line) const
{
    switch (line.type) {
    case kOrderLinePositionStopLoss:
    case kOrderLineOrderStopLoss:
        return LoadTextRes(kTextStopLoss);
    case kOrderLinePositionTakeProfit:
    case kOrderLineOrderTakeProfit:
        return LoadTextRes(kTextTakeProfit);
    default:
        return LoadTextRes(line.direction == 1 ? kTextBuy : kTextSell);
    }
}

// ---- layer 1 ----

void CKLineOrderLines::Draw(paint::Dc* dc)
{
    if (!dc || !m_pOwner)
        return;
    LoadResources();  // once per program; the main view may have done it
    // Kept as a member because DrawLine and DrawAverageLine end their lines at its right edge. It
    // has to be set before either of them runs.
    m_plotRect = PlotRect();
    dc->SaveClip();
    dc->IntersectClipRect(m_plotRect);
    for (const auto& line : m_lines)
        DrawLine(dc, *line, kLineColour, false);
    // DrawAverageLine returns early for a line it does not show, and hidden averages are not
    // visited at all. Clearing the rectangles first keeps HitTestAverageIcon from finding a label
    // left by an earlier paint.
    for (AverageLineInfo& average : m_averages)
        average.labelRect = paint::Rect();
    if (m_bShowAverageLines) {
        // Entry 0 is painted last and so lies on top where the two labels overlap.
        // HitTestAverageIcon also tries entry 0 first, which makes a click go to the label that is
        // seen.
        DrawAverageLine(dc, m_averages[1]);
        DrawAverageLine(dc, m_averages[0]);
    }
    dc->RestoreClip();
}

void CKLineOrderLines::DrawLabelCells(paint::Dc* dc, const paint::Rect& label, const QString& first,
                                      COLORREF firstFill, const QString& second, bool ghost) const
{
    // Both cells are sized by their text, so the font must be selected before the call. With texts
    // 24 and 30 pixels wide, the coloured cell spans 19..49 from the label's left edge and the
    // lots follow at 49..82.
    const QSize firstSize = dc->GetTextExtent(first);
    const paint::Rect cell(label.left + kIconWidth, label.top, label.left + kIconWidth + firstSize.width() + 6,
                           label.bottom);
    if (!ghost)
        dc->FillSolidRect(cell, firstFill);
    dc->SetTextColor(RGB(255, 255, 255));
    dc->DrawText(first, cell, kCentred);
    const QSize secondSize = dc->GetTextExtent(second);
    const paint::Rect lots(cell.right, label.top, cell.right + secondSize.width() + 3, label.bottom);
    dc->SetTextColor(!ghost && GetConfig()->IsWhiteSkin() ? kDarkLotsText : kLightLotsText);
    dc->DrawText(second, lots, kCentred);
}

// Draws one line with its ticket and label and writes the coordinates back into it, which the icon
// hit test and the menus rely on. A ghost takes its row from lineStart, which GhostLine has
// already shifted; a normal line takes it from its price.
void CKLineOrderLines::DrawLine(paint::Dc* dc, OrderLineInfo& line, COLORREF colour, bool ghost)
{
    const DcState state(dc);
    const order_lines_resources::Resources& pictures = order_lines_resources::Get();
    dc->SelectFont(LabelFont());
    dc->SetBkMode(paint::TRANSPARENT);
    const int y = ghost ? line.lineStart.y() : PriceY(line.price);
    if (!ghost && !InLineBand(y)) {
        // An empty rectangle takes the line out of HitTestIcon while its price is outside the
        // plot.
        line.labelRect = paint::Rect();
        return;
    }
    const int x = LabelX(line);
    if (!ghost) {
        line.lineStart.setY(y);
        line.lineEnd.setY(y);
    }
    // The x is set anew for a ghost too, which cancels the sideways part of the drag: a ghost
    // moves up and down only.
    line.lineStart.setX(x);
    line.lineEnd.setX(m_plotRect.right);
    if (ghost)
        dc->SetROP2(paint::R2_NOTXORPEN);
    dc->SelectPen(LinePen(line.type, colour));
    dc->MoveTo(line.lineStart.x(), line.lineStart.y());
    dc->LineTo(line.lineEnd.x(), line.lineEnd.y());
    // The XOR mode is meant for the ghost's line alone; texts and pictures after it need plain
    // copying.
    dc->SetROP2(paint::R2_COPYPEN);

    const QString ticket = QStringLiteral("#%1").arg(line.ticket);  // unsigned: "#%u"
    const QSize ticketSize = dc->GetTextExtent(ticket);
    const paint::Rect ticketRect(x, y - ticketSize.height(), x + ticketSize.width(), y);
    // The label is stored before the ghost branch because the ghost's picture is placed by it too.
    line.labelRect = paint::Rect(x - kLabelWidth, y - kLabelHalfHeight, x, y + kLabelHalfHeight);
    if (ghost) {
        // Drawn from state over the composed picture: the label half
        // transparent (an XOR copy turned it black on the white skin), the
        // ticket in red.
        QPainter* painter = dc->painter();
        painter->save();
        painter->setOpacity(0.7);
        painter->drawImage(line.labelRect.TopLeft(), GhostLabelOf(line));
        painter->restore();
        dc->SetTextColor(RGB(255, 0, 0));
        dc->DrawText(ticket, ticketRect, kCentred);
        return;
    }
    dc->SetTextColor(colour);
    dc->DrawText(ticket, ticketRect, kCentred);
    pictures.frame[SkinIndex()].DrawPng(dc, line.labelRect, 0);
    // Type and ticket are compared together, as a ticket alone does not identify a line; FindLine
    // takes the same pair.
    const bool hovered = m_bHoverIcon && m_nHoverIconType == line.type && m_nHoverIconTicket == line.ticket;
    pictures.set.DrawPng(dc, IconRect(line.labelRect), hovered ? 1 : 0);
    DrawLabelCells(dc, line.labelRect, CellText(line), line.direction == 1 ? kBuyColour : kSellColour,
                   FormatPriceOrDash(false, line.lots, 2), false);
}

// A ghost's label: the frame of a moving line and the cells, made once per
// picked line and skin.
const QImage& CKLineOrderLines::GhostLabelOf(const OrderLineInfo& line)
{
    const bool white = GetConfig()->IsWhiteSkin();
    GhostPictures& g = m_ghostPictures;
    // The key is ticket, type and skin. A drag repaints the ghost at each pointer move, and the
    // kept picture saves composing it again each time.
    if (!g.label.isNull() && g.ticketNo == line.ticket && g.type == line.type && g.white == white)
        return g.label;
    g.ticketNo = line.ticket;
    g.type = line.type;
    g.white = white;
    g.label = QImage(kLabelWidth, 2 * kLabelHalfHeight, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it must be cleared before a frame with transparent
    // parts is drawn over it.
    g.label.fill(Qt::transparent);
    paint::Dc memory(&g.label);
    memory.SelectFont(LabelFont());
    memory.SetBkMode(paint::TRANSPARENT);
    // The picture has its own origin, so the label starts at 0,0 here; DrawLine puts it at the
    // ghost's place.
    const paint::Rect local(0, 0, kLabelWidth, 2 * kLabelHalfHeight);
    order_lines_resources::Get().frameMove[white ? 1 : 0].DrawPng(&memory, local, 0);
    DrawLabelCells(&memory, local, CellText(line), line.direction == 1 ? kBuyColour : kSellColour,
                   FormatPriceOrDash(false, line.lots, 2), false);
    return g.label;
}

void CKLineOrderLines::DrawAverageLine(paint::Dc* dc, AverageLineInfo& average)
{
    // Fewer than 0.001 lots counts as no position on that side, which avoids comparing a floating
    // sum with zero. A slot outside 0..2 hides the line.
    if (average.lots < 0.001 || average.labelSlot < 0 || average.labelSlot > 2)
        return;
    const int y = PriceY(average.price);
    if (!InLineBand(y))
        return;
    const DcState state(dc);
    dc->SelectFont(LabelFont());
    dc->SetBkMode(paint::TRANSPARENT);
    const int x = AverageLabelX(average);
    average.lineStart = QPoint(x, y);
    average.lineEnd = QPoint(m_plotRect.right, y);
    dc->SelectPen(paint::Pen{paint::PenStyle::Dash, 1, kAverageColour, 7, 4});
    dc->MoveTo(x, y);
    dc->LineTo(m_plotRect.right, y);
    // Ten pixels wider than an order's label, since the second cell shows the average price
    // instead of the lots. The label therefore covers the first pixels of its line.
    average.labelRect = paint::Rect(x - kLabelWidth, y - kLabelHalfHeight, x + 10, y + kLabelHalfHeight);
    const order_lines_resources::Resources& pictures = order_lines_resources::Get();
    pictures.frame[SkinIndex()].DrawPng(dc, average.labelRect, 0);
    pictures.set.DrawPng(dc, IconRect(average.labelRect), 0);
    DrawLabelCells(dc, average.labelRect, LoadTextRes(average.side == 1 ? kTextBuy : kTextSell),
                   average.side == 1 ? kBuyColour : kSellColour, FormatPriceOrDash(false, average.price, m_nDigits),
                   false);
}

// ---- layer 2 ----

bool CKLineOrderLines::PlaceTag(const OrderLineInfo& line, const QFontMetrics& metrics, paint::Rect& tag,
                                QString& text) const
{
    const int y = PriceY(line.price);
    // This test comes first so that tag and text are left untouched when there is no tag to place.
    if (!InTagBand(y))
        return false;
    text = FormatPrice(float(line.price), m_pOwner->m_nDigits, false);
    const int h = metrics.height() + 3;
    const int w = metrics.horizontalAdvance(text);
    // With axisRight the tag's left edge is fixed and the text grows to the right. Otherwise its
    // right edge is fixed, and the text width is subtracted to find the left one.
    const bool axisRight = GetConfig()->DisplayOption(290) != 0;
    const bool option286 = GetConfig()->DisplayOption(286) != 0;
    int left = 0;
    if (axisRight)
        left = option286 ? m_pOwner->GetAxisLeft() + 7 : m_pOwner->GetLeftMargin();
    else
        left = option286 ? m_pOwner->GetPlotRight() - w : m_pOwner->GetAxisRight() - 7 - w;
    const paint::Rect plot = PlotRect();
    // Subtracting h / 2 and adding h back keeps the full height when h is odd: for 17, row 150
    // gives 142..159.
    tag = paint::Rect(left, y - h / 2, left + w, y - h / 2 + h);
    // A tag near an edge is pushed inside as a whole, keeping its size. On plot 30..291, a tag at
    // 24..40 moves to 30..46, so it is no longer centred on its price.
    if (tag.top < plot.top)
        tag.Offset(0, plot.top - tag.top);
    else if (tag.bottom > plot.bottom)
        tag.Offset(0, plot.bottom - tag.bottom);
    tag.right += 5;
    return true;
}

void CKLineOrderLines::CollectPriceTagRects(std::vector<paint::Rect>& rects) const
{
    if (!m_pOwner)
        return;
    // Must be the font DrawPriceTags uses. Both go through PlaceTag, so the rectangles reported
    // here match the tags that are painted.
    const QFontMetrics metrics(kline_paint::ConfigFont(1));
    paint::Rect tag;
    QString text;
    for (const auto& line : m_lines)
        if (PlaceTag(*line, metrics, tag, text))
            rects.push_back(tag);
}

void CKLineOrderLines::DrawPriceTags(paint::Dc* dc)
{
    if (!dc || !m_pOwner || m_lines.empty())
        return;
    const DcState state(dc);
    const QFont font = kline_paint::ConfigFont(1);
    dc->SelectFont(font);
    dc->SetBkMode(paint::TRANSPARENT);
    dc->SelectPen(paint::Pen{paint::PenStyle::Solid, 1, kLineColour});
    dc->SetTextColor(GetColorManager()->GetColor(54));
    const QFontMetrics metrics(font);
    paint::Rect tag;
    QString text;
    for (const auto& line : m_lines) {
        if (!PlaceTag(*line, metrics, tag, text))
            continue;
        paint::RoundRect(*dc, tag, 2, 2, kLineColour);
        paint::Rect textRect = tag;
        // Takes off the 5 pixels PlaceTag added on the right, so the text is centred in the width
        // measured for it.
        textRect.right -= 5;
        dc->DrawText(text, textRect, kCentred);
    }
}

// ---- the overlay pass ----

OrderLineInfo CKLineOrderLines::GhostLine() const
{
    // Works on a copy of the picked line, shifted by the distance between the press and the
    // pointer. The real line keeps its place during the drag.
    OrderLineInfo ghost = m_dragLine;
    ghost.ghost = 1;
    const QPoint shift = m_currentPoint - m_pressPoint;
    ghost.lineStart += shift;
    ghost.lineEnd += shift;
    const paint::Rect plot = PlotRect();
    const int low = plot.top + 1;
    const int high = plot.bottom - 1;
    // std::clamp needs its lower bound not above the upper one, hence the max for a plot of almost
    // no height. On plot 30..291, a ghost dragged to row 320 stops at 290.
    const int y = std::clamp(ghost.lineStart.y(), low, std::max(low, high));
    // The end moves by the same correction as the start. It must come before lineStart is changed,
    // as it uses the unclamped row.
    ghost.lineEnd.setY(ghost.lineEnd.y() + y - ghost.lineStart.y());
    ghost.lineStart.setY(y);
    return ghost;
}

paint::Rect CKLineOrderLines::GhostRect(const OrderLineInfo& ghost) const
{
    const int x = LabelX(ghost);
    const int y = ghost.lineStart.y();
    // The area above the line must hold the taller of the label's half and the ticket text, plus a
    // pixel. With a font height of 13 that is 14 rows; too small a value would leave traces of the
    // ghost behind.
    const int above = std::max(kLabelHalfHeight, LabelFontHeight()) + 1;
    return paint::Rect(x - kLabelWidth, y - above, PlotRect().right + 1, y + kLabelHalfHeight + 1);
}

// One rectangle around both squares, including the line between them, so that a single
// invalidation covers the pair.
paint::Rect CKLineOrderLines::HandlesRect(const OrderLineInfo& line) const
{
    const paint::Rect a = HandleA(line);
    const paint::Rect b = HandleB(line);
    return paint::Rect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                       std::max(a.bottom, b.bottom));
}

void CKLineOrderLines::DrawHandles(paint::Dc* dc, const OrderLineInfo& line) const
{
    const paint::Pen old = dc->SelectPen(paint::Pen{paint::PenStyle::Solid, 1, kLineColour});
    dc->SelectNullBrush();
    const paint::Rect plot = PlotRect();
    for (const paint::Rect& square : {HandleA(line), HandleB(line)}) {
        // The overlay is not clipped here, so the squares are cut to the plot by hand. For a line
        // one row below the top edge, the square loses its upper two rows.
        const paint::Rect shown = square.Intersected(plot);
        if (!shown.IsEmpty())
            dc->Rectangle(shown);
    }
    dc->SelectPen(old);
}

void CKLineOrderLines::DrawDragFeedback(paint::Dc* dc)
{
    // A label being moved sideways has no ghost and no handles: MoveLabelTo repaints the real
    // label in layer 1 instead.
    if (!dc || !m_pOwner || m_bLabelMove)
        return;
    m_plotRect = PlotRect();
    if (m_bGhostShown && m_bDragging) {
        // A local copy, because DrawLine writes coordinates and the label rectangle into the line
        // it gets.
        OrderLineInfo ghost = GhostLine();
        dc->SaveClip();
        dc->IntersectClipRect(m_plotRect);
        DrawLine(dc, ghost, kGhostColour, true);
        dc->RestoreClip();
    }
    if (m_bArmed && m_bHandlesShown)
        DrawHandles(dc, m_dragLine);
}
