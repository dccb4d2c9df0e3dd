// CKLineWnd: what each layer paints and in which order, the bars of the
// product and of the overlays in the seven chart styles, the bar marks, the
// reference lines, the selection squares and the loading animation. The
// painters read the model only; what a refresh moves is invalidated by the
// collectors (CollectChangeRects).
#include "chart/kline/kline_wnd.h"

#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "chart/kline/chart_colour_roles.h"
#include "chart/kline/kline_line_drawer.h"
#include "chart/kline/kline_view_links.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "platform/paint/dc_shapes.h"
#include "platform/paint/images.h"
#include "ui/virtual/virtual_screen.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>

using kline_paint::SkinColour;

namespace {

bool KlpFinite(float v) { return std::isfinite(v); }

// One NaN or infinity among the four prices rules out the whole bar, since every row computed from
// it would be meaningless.
bool KlpBarDrawable(const KLineItem& bar)
{
    return KlpFinite(bar.open) && KlpFinite(bar.high) && KlpFinite(bar.low) && KlpFinite(bar.close);
}

// The bar-mark pictures, keyed at load.
const QImage& KlpBarMarkImage(int setting)
{
    // Loaded on the first call and kept. Setting 1 gives the first picture, any other value the
    // second; DrawBarMarks has already returned for 0.
    static const QImage up = paint::LoadBitmapResource(269, paint::kKeyMagenta);
    static const QImage down = paint::LoadBitmapResource(268, paint::kKeyMagenta);
    return setting == 1 ? up : down;
}

}  // namespace

void CKLineWnd::OnDraw(int layer, paint::Dc* dc)
{
    if (!dc || !dc->IsValid())
        return;
    // Layer 0 holds the chart itself, layer 1 the high and low labels with drawings and order
    // lines, layer 2 the parts that follow the price and the pointer, and -1 the feedback of
    // selections and drags. Within a layer, later calls paint over earlier ones, so the order of
    // the calls is the stacking order.
    switch (layer) {
    case 0:
        DrawBackground(dc);
        DrawTimeAxis(dc);
        DrawPricePane(dc);
        for (int pane = 1; pane < kPaneCount; ++pane) {
            // Called for hidden panes as well; only the formula is held back by visibility and by
            // the presence of product bars.
            DrawValueAxis(dc, pane);
            if (m_panes[size_t(pane)].visible && HasProductBars())
                DrawIndicator(dc, m_subIndicators[size_t(pane - 1)], pane, 0);
        }
        DrawOverlaySelection(dc);
        DrawIndicatorSelection(dc);
        // A partial repaint is good for one paint. The mark is reset only after DrawPricePane has
        // read it, and since DrawBars wants a value above 0, -2 means every bar is drawn next
        // time.
        for (KLinePane& pane : m_panes)
            if (pane.visible)
                pane.repaintFrom = -2;
        break;
    case 1:
        DrawHighLowLabels(dc);
        for (int pane = 0; pane < kPaneCount; ++pane)
            if (m_panes[size_t(pane)].visible)
                DrawManager(pane)->Draw(dc);
        if (m_panes[0].visible && m_pOrderLines)
            m_pOrderLines->Draw(dc);
        break;
    case 2:
        if (m_bHasProduct)
            DrawPriceLines(dc);
        DrawValueAxis(dc, 0);
        if (m_panes[0].visible && m_pOrderLines)
            m_pOrderLines->DrawPriceTags(dc);
        DrawLastPriceLabel(dc);
        DrawBidAskLabels(dc);
        DrawMainTitle(dc);
        for (int pane = 1; pane < kPaneCount; ++pane)
            DrawPaneTitle(dc, pane);
        DrawCursorLabels(dc);
        DrawCrossCursor(dc);
        DrawInfoBox(dc);
        DrawLoading(dc);
        break;
    case -1:
        for (int pane = 0; pane < kPaneCount; ++pane)
            if (m_panes[size_t(pane)].visible)
                DrawManager(pane)->DrawSelection(dc);
        if (m_panes[0].visible && m_pOrderLines)
            m_pOrderLines->DrawDragFeedback(dc);
        break;
    default:
        break;
    }
}

bool CKLineWnd::HasPricePaneBars() const { return m_bHasProduct && m_panes[0].visible && HasBars() && m_buffer.bars; }

int CKLineWnd::PriceRow(float price, int overlay) const
{
    // Price to axis value to y to pixel row, with the scale of the given overlay, or of the
    // product for -1. HitOverlayBars goes through the same conversions and narrowings to float, so
    // bars are hit where they are drawn; change both together.
    return kline_geometry::RoundFloatInclusive(float(PriceToY(float(ValueToAxis(price, 0, overlay)), 0)));
}

void CKLineWnd::DrawPricePane(paint::Dc* dc)
{
    // Reference lines go first so that the bars cover them. Formulas are drawn only without
    // overlays, overlays are laid over the product's bars in list order, and the marks come last,
    // on top.
    DrawReferenceLines(dc);
    DrawBars(dc, m_buffer, -1);
    if (m_overlays.empty()) {
        if (HasProductBars())
            for (size_t i = 0; i < m_mainIndicators.size(); ++i)
                DrawIndicator(dc, *m_mainIndicators[i], 0, int(i));
    } else {
        for (size_t k = 0; k < m_overlays.size(); ++k)
            DrawBars(dc, m_overlays[k]->buffer, int(k));
    }
    DrawBarMarks(dc);
}

void CKLineWnd::DrawBars(paint::Dc* dc, const KLineBuffer& buffer, int overlay)
{
    // A count of -1 stands for bars that have not arrived yet, as in DrawLoading, and must not
    // reach the arithmetic below as a length.
    if (!HasPricePaneBars() || buffer.count == -1 || !buffer.bars)
        return;
    CConfig* config = GetConfig();
    CColorManager* colours = GetColorManager();
    const int mode = GetUserUsageHabit()->m_nUpDownColorMode;
    COLORREF rise = colours->GetUpColor(mode);
    COLORREF fall = colours->GetDownColor(mode);
    COLORREF flat = config->OptionColor(24);
    COLORREF line = SkinColour(0xFFFFFF, 0x1A1A1A);
    if (overlay >= 0) {
        // Overlay k is drawn in the colour of position k + 1 of the options.
        const COLORREF own = overlay + 1 < CConfig::kOptionFontFirst ? config->OptionColor(overlay + 1) : 0;
        // All directions share one colour, so in an overlay only a hollow or filled body still
        // tells rising from falling.
        rise = fall = flat = line = own;
    }
    const paint::Pen risePen{paint::PenStyle::Solid, 1, rise};
    const paint::Pen fallPen{paint::PenStyle::Solid, 1, fall};
    const paint::Pen flatPen{paint::PenStyle::Solid, 1, flat};
    // With both options off, a rising body is a frame and a falling one is filled. Each option
    // turns round one of the two independently.
    const bool fillRising = config->DisplayOption(296) != 0;
    const bool hollowFalling = config->DisplayOption(295) != 0;

    // The product's visible window drives the loop for overlays too, because the x positions
    // belong to the product's bars. The end is exclusive.
    const int first = m_buffer.windowStart;
    const int end = first + m_buffer.count;
    const int repaintFrom = m_panes[0].repaintFrom;
    int start = first;
    // Slot 0 belongs to the product (overlay -1), slot 1 to overlay 0 and so on; the list grows on
    // demand and is not shrunk here.
    const size_t carrySlot = size_t(overlay + 1);
    if (m_towerCarry.size() <= carrySlot)
        m_towerCarry.resize(carrySlot + 1);
    kline_paint::TowerState carry;
    bool towerFirst = true;
    // A partial pass only while the dirty region lies right of the first bar
    // it repaints; a wider repaint (the layer rebuilt, another invalidation
    // joined in) draws every bar.
    const QPainter* painter = dc->painter();
    // Rounded down so that a fractional clip edge counts as the pixel column it touches. With no
    // clip set the left edge is taken as 0.
    const int clipLeft = painter->hasClipping() ? int(std::floor(painter->clipBoundingRect().left())) : 0;
    // repaintFrom is an offset from the first visible bar. With first 100, 50 bars and repaintFrom
    // 48, the pass starts at bar 148; the minimum with end keeps a larger offset from running past
    // the window.
    if (repaintFrom > 0 && clipLeft >= BarToX(std::min(end, first + repaintFrom))) {
        start = std::min(end, first + repaintFrom);
        if (m_nChartStyle == kTower) {
            // Tower blocks depend on the bars before them, so a pass that skips those bars must
            // resume from the saved state and not treat its first bar as the start of the tower.
            carry = m_towerCarry[carrySlot];
            towerFirst = false;
        }
    }
    // A line style's partial pass starts one bar early: the segment into the
    // first repainted bar has pixels inside the repainted columns.
    const bool polyline = m_nChartStyle >= kOpenLine && m_nChartStyle <= kLowLine;
    // The test against first keeps the step back from leaving the visible window.
    if (polyline && start > first)
        --start;
    int j = buffer.windowStart;
    const int jEnd = buffer.windowStart + buffer.count;
    const int w = m_nBarWidth;
    m_polyline.clear();
    const paint::Pen oldPen = dc->GetPen();
    // Candles' bodies and wicks are fills and straight one-pixel lines:
    // written straight into the host's layer when the paint goes there
    // opaque, a few painter calls a bar saved.
    VirtualLayerInfo layer;
    // The layer description and its clip are declared outside the call so that they live as long
    // as the fills object built from them.
    QRegion layerClip;
    LayerFills fills = m_nChartStyle == kCandles ? HostLayerFills(dc, layer, layerClip) : LayerFills(dc, nullptr, nullptr);
    std::optional<QPoint> penAt;  // where the candles' last wick leaves the pen

    for (int i = start; i < end; ++i) {
        const KLineItem* bar = &m_buffer.bars[i];
        if (overlay >= 0) {
            // Both lists run forward in time, so j never goes back and the two are matched in one
            // walk. With product bars at 10:00, 10:01 and 10:02 and overlay bars at 10:00 and
            // 10:02, j waits on 10:02 while 10:01 is passed over, then matches the next bar.
            while (j < jEnd && CompareBarTime(buffer.bars[j].time, m_buffer.bars[i].time) < 0)
                ++j;
            // The overlay has no bars left, so no later product bar can match either.
            if (j >= jEnd)
                break;
            if (CompareBarTime(buffer.bars[j].time, m_buffer.bars[i].time) > 0)
                continue;
            bar = &buffer.bars[j];
        }
        // In the line styles a skipped bar leaves no point, and the line runs straight from the
        // bar before it to the bar after it.
        if (!KlpBarDrawable(*bar))
            continue;
        const int x = BarToX(i);
        const int centre = x + w / 2;
        // A close beyond the high or low stretches the range, so the wick reaches the close in any
        // case.
        const float top = std::max(bar->high, bar->close);
        const float bottom = std::min(bar->low, bar->close);
        switch (m_nChartStyle) {
        case kCandles: {
            const int yOpen = PriceRow(bar->open, overlay);
            const int yClose = PriceRow(bar->close, overlay);
            const int yTop = PriceRow(top, overlay);
            const int yBottom = PriceRow(bottom, overlay);
            // The bottom edge is exclusive, so the + 1 keeps the lower price's own row. Open at
            // row 120 and close at row 100 give rows 100 to 120, 21 in all, and prices that share
            // a row still leave a body one pixel high.
            const paint::Rect body(x, std::min(yOpen, yClose), x + w, std::max(yOpen, yClose) + 1);
            dc->SelectNullBrush();
            if (bar->close > bar->open) {
                if (fillRising)
                    fills.Fill(body, rise);
                else
                    fills.Frame(body, rise);
                // The wick is drawn in two parts, above and below the body, so that it does not
                // cross a hollow one. For a rising bar the close is the upper edge; the falling
                // branch swaps open and close.
                fills.Line(QPoint(centre, yTop), QPoint(centre, yClose), rise);
                fills.Line(QPoint(centre, yOpen), QPoint(centre, yBottom), rise);
            } else if (bar->close < bar->open) {
                if (hollowFalling)
                    fills.Frame(body, fall);
                else
                    fills.Fill(body, fall);
                fills.Line(QPoint(centre, yTop), QPoint(centre, yOpen), fall);
                fills.Line(QPoint(centre, yClose), QPoint(centre, yBottom), fall);
            } else {
                // Open equals close: a dash across the slot replaces the body.
                fills.Line(QPoint(x, yClose), QPoint(x + w, yClose), flat);
                fills.Line(QPoint(centre, yTop), QPoint(centre, yClose), flat);
                fills.Line(QPoint(centre, yOpen), QPoint(centre, yBottom), flat);
            }
            penAt = QPoint(centre, yBottom);
            break;
        }
        case kOhlcBars: {
            const int yOpen = PriceRow(bar->open, overlay);
            const int yClose = PriceRow(bar->close, overlay);
            // Colour follows close against open, as for candles. The open is a tick to the left of
            // the centre and the close a tick to the right.
            dc->SelectPen(bar->close > bar->open ? risePen : bar->close < bar->open ? fallPen : flatPen);
            dc->MoveTo(centre, PriceRow(top, overlay));
            dc->LineTo(centre, PriceRow(bottom, overlay));
            dc->MoveTo(x, yOpen);
            dc->LineTo(centre, yOpen);
            dc->MoveTo(centre, yClose);
            dc->LineTo(x + w - 1, yClose);
            break;
        }
        case kTower: {
            // Saved before this bar is stepped, so the state covers the bars up to end - 3. That
            // is what a partial pass beginning at end - 2 needs: with 50 visible bars, one with
            // repaintFrom 48.
            if (i == end - 2)
                m_towerCarry[carrySlot] = carry;
            kline_paint::TowerBlock blocks[2];
            // Updates carry and fills in up to two blocks, the size of the array; n tells how many
            // are to be painted.
            const int n = kline_paint::TowerStep(carry, towerFirst, bar->open, bar->close, blocks);
            towerFirst = false;
            for (int b = 0; b < n; ++b) {
                const paint::Rect r =
                    kline_paint::TowerBlockRect(x, w, PriceRow(float(blocks[b].from), overlay),
                                                PriceRow(float(blocks[b].to), overlay), blocks[b].trimTo);
                dc->FillSolidRect(r, blocks[b].rise ? rise : fall);
            }
            break;
        }
        case kOpenLine:
            // The line styles only collect points here; the whole line is drawn at once after the
            // loop.
            m_polyline.emplace_back(centre, PriceRow(bar->open, overlay));
            break;
        case kCloseLine:
            m_polyline.emplace_back(centre, PriceRow(bar->close, overlay));
            break;
        case kHighLine:
            m_polyline.emplace_back(centre, PriceRow(top, overlay));
            break;
        case kLowLine:
            m_polyline.emplace_back(centre, PriceRow(bottom, overlay));
            break;
        default:
            break;
        }
    }
    if (penAt)
        dc->MoveTo(penAt->x(), penAt->y());
    // A line needs two points, so a single visible bar shows nothing in these styles.
    if (polyline && m_polyline.size() >= 2) {
        dc->SelectPen(paint::Pen{paint::PenStyle::Solid, 1, line});
        paint::Polyline(*dc, m_polyline.data(), int(m_polyline.size()));
    }
    dc->SelectPen(oldPen);
}

void CKLineWnd::DrawBarMarks(paint::Dc* dc)
{
    const int setting = kline_paint::BarMarkSetting();
    if (!HasPricePaneBars() || setting == 0)
        return;
    std::vector<uint32_t> marked;
    // No marks for this code, or a failed lookup, leaves the pane as it is.
    if (!GetData()->KLineData().GetMarkTimes(m_nCodeId, marked) || marked.empty())
        return;
    // The binary search below requires ascending times, so the list is sorted here and does not
    // rely on the order in which the store returns it.
    std::sort(marked.begin(), marked.end());
    const QImage& image = KlpBarMarkImage(setting);
    // The pictures hang below the plot, with their top at its bottom edge. They keep their 16 by
    // 13 pixels at any zoom and start at the bar's left edge, so marks on neighbouring narrow bars
    // overlap.
    const int y = GetPlotBottom(0);
    for (int i = m_buffer.windowStart; i < m_buffer.windowStart + m_buffer.count; ++i)
        if (std::binary_search(marked.begin(), marked.end(), m_buffer.bars[i].time))
            dc->DrawImage(paint::Rect(BarToX(i), y, BarToX(i) + 16, y + 13), image, QRect(0, 0, 16, 13));
}

void CKLineWnd::DrawReferenceLines(paint::Dc* dc)
{
    if (!HasPricePaneBars() || m_referencePrices.empty())
        return;
    float low = 0.0f;
    float high = 0.0f;
    bool any = false;
    for (int i = m_buffer.windowStart; i < m_buffer.windowStart + m_buffer.count; ++i) {
        const KLineItem& bar = m_buffer.bars[i];
        if (!KlpFinite(bar.low) || !KlpFinite(bar.high))
            continue;
        // The any flag lets the first usable bar set both limits. Starting from the zeros instead
        // would hold low at 0 for ordinary positive prices and let through lines far below the
        // bars.
        low = any ? std::min(low, bar.low) : bar.low;
        high = any ? std::max(high, bar.high) : bar.high;
        any = true;
    }
    if (!any)
        return;
    const QFont font = kline_paint::ConfigFont(kline_paint::kAxisFontSlot);
    const QFont oldFont = dc->SelectFont(font);
    const paint::Pen oldPen = dc->SelectPen(paint::Pen{paint::PenStyle::Solid, 1, 0x474747});
    const COLORREF oldText = dc->GetTextColor();
    const int oldMode = dc->SetBkMode(paint::TRANSPARENT);
    const int plotRight = GetPlotRight();
    const int plotTop = GetPlotTop(0);
    const int plotBottom = GetPlotBottom(0);
    for (float price : m_referencePrices) {
        // A price outside the range of the visible bars is left out, not moved to the edge. With
        // bars between 98 and 104, a line at 104 is drawn and one at 97.5 is not.
        if (!KlpFinite(price) || price < low || price > high)
            continue;
        const int y = PriceRow(price, -1);
        dc->MoveTo(GetLeftMargin(), y);
        dc->LineTo(plotRight - 1, y);
        const QString text = FormatPrice(price, m_nDigits, false);
        const QSize size = m_textExtents.Extent(font, text);
        // The label stands on its line, 7 pixels in from the right edge of the plot: with
        // plotRight 800 and text 40 wide it spans 753 to 793. Near the top there may be no room
        // above the line, so the box is then clamped into the plot.
        paint::Rect box(plotRight - 7 - size.width(), y - size.height(), plotRight - 7, y);
        kline_paint::ClampBoxInto(box, plotTop, plotBottom);
        const COLORREF fill = GetConfig()->OptionColor(8);
        dc->SelectBrush(fill);
        dc->Rectangle(box);
        // The fill is a user's choice, so the text colour is picked to be readable on it.
        dc->SetTextColor(kline_paint::ReadableTextOn(fill, kline_paint::AxisTextColour()));
        dc->DrawText(text, box, paint::DT_LEFT | paint::DT_VCENTER | paint::DT_SINGLELINE);
    }
    // Mode, text colour, pen and font go back to what they were, since the same device context is
    // passed on to the bars next.
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldText);
    dc->SelectPen(oldPen);
    dc->SelectFont(oldFont);
}

void CKLineWnd::DrawOverlaySelection(paint::Dc* dc)
{
    if (!m_pPickedOverlay || !HasPricePaneBars() || m_pPickedOverlay->buffer.count == -1 ||
        !m_pPickedOverlay->buffer.bars)
        return;
    // PriceRow needs the overlay's index to find its scale, while the pick is a pointer, so the
    // list is searched. Nothing is drawn if no entry matches.
    int overlay = -1;
    for (size_t k = 0; k < m_overlays.size(); ++k)
        if (m_overlays[k].get() == m_pPickedOverlay)
            overlay = int(k);
    if (overlay < 0)
        return;
    const KLineBuffer& o = m_pPickedOverlay->buffer;
    const COLORREF colour = SkinColour(0xFFFFFF, 0x000000);
    // The count divided by ten and rounded up, which gives at most ten squares: 95 bars make a
    // step of 10, and 12 bars a step of 2 and six squares. With no bars the step is 0, but then
    // the loop does not run.
    const int step = (m_buffer.count + 9) / 10;
    const int first = m_buffer.windowStart;
    int j = o.windowStart;
    const int jEnd = o.windowStart + o.count;
    for (int i = first; i < first + m_buffer.count; i += step) {
        while (j < jEnd && CompareBarTime(o.bars[j].time, m_buffer.bars[i].time) < 0)
            ++j;
        if (j >= jEnd)
            break;
        // A sampled bar that the overlay lacks gets no square; its neighbours are not tried
        // instead.
        if (CompareBarTime(o.bars[j].time, m_buffer.bars[i].time) != 0 || !KlpFinite(o.bars[j].close))
            continue;
        const int centre = BarToX(i) + m_nBarWidth / 2;
        const int y = PriceRow(o.bars[j].close, overlay);
        // Four pixels each way: the far edges are exclusive, so the square covers centre - 2 to
        // centre + 1.
        dc->FillSolidRect(paint::Rect(centre - 2, y - 2, centre + 2, y + 2), colour);
    }
}

void CKLineWnd::DrawIndicatorSelection(paint::Dc* dc)
{
    // The pick must name an existing, visible pane, because the pane number is used below as an
    // index and for the scale.
    if (!m_pPickedIndicator || m_nPickedPane < 0 || m_nPickedPane >= kPaneCount ||
        !m_panes[size_t(m_nPickedPane)].visible || !HasProductBars())
        return;
    const COLORREF colour = ChartRoleColour(ChartColourRole::SelectionMark);
    const int step = (m_buffer.count + 9) / 10;
    const int first = m_buffer.windowStart;
    const int end = first + m_buffer.count;
    const ChartIndicator& indicator = *m_pPickedIndicator;
    for (int l = 0; l < indicator.LineCount(); ++l) {
        const IndicatorLine& line = indicator.lines->lines[l];
        if (!IsValueLine(line) || !line.value.values)
            continue;
        // Both ends are inclusive and lie within the window, the line's own range and its storage.
        // A window of bars 100 to 149 with firstBar 110, lastBar 149 and capacity 140 gives 110 to
        // 139.
        const int from = std::max({first, line.value.firstBar, 0});
        const int to = std::min({end - 1, line.value.lastBar, line.capacity - 1});
        for (int k = from; k <= to; ++k) {
            // Counted from the first visible bar, so all lines of the formula carry their squares
            // at the same bars. With an empty window the range is empty too, and the remainder is
            // not taken with a step of 0.
            if ((k - first) % step != 0)
                continue;
            const double v = line.value.values[k];
            if (!std::isfinite(v))
                continue;
            const double yv = PriceToY(float(ValueToAxis(float(v), m_nPickedPane != 0, -1)), m_nPickedPane);
            // The scale can turn a finite value into a non-finite row, and converting that to an
            // integer would be undefined, hence the second test.
            if (!std::isfinite(yv))
                continue;
            const int y = kline_geometry::RoundFloatInclusive(float(yv));
            const int centre = BarToX(k) + m_nBarWidth / 2;
            dc->FillSolidRect(paint::Rect(centre - 2, y - 2, centre + 2, y + 2), colour);
        }
    }
}

void CKLineWnd::DrawLoading(paint::Dc* dc)
{
    // Only while this chart waits for its bars: an inactive one asks none.
    if (!m_bActive || !m_bHasProduct || m_buffer.count != -1 || !m_pHost)
        return;
    const QSize size = m_loading.GetImageSize();
    if (size.isEmpty())
        return;
    const QRect local((m_nWidth - size.width()) / 2, (m_nHeight - size.height()) / 2, size.width(), size.height());
    // This paint works in the window's own coordinates, so the target is local just for
    // DrawTarget. It has to be switched to host coordinates straight afterwards, before the
    // player's timer next uses it.
    m_loading.SetTargetRect(m_pHost, local);
    m_loading.DrawTarget(m_pHost, dc);
    // The player's own timer repaints the frame in host coordinates.
    m_loading.SetTargetRect(m_pHost, local.translated(m_pHost->GetVirtualWndOffset(this)));
}

void CKLineWnd::SetStripState(int value)
{
    if (value == m_nStripState)
        return;
    m_nStripState = value;
    Redraw();
}

void CKLineWnd::OnTradeDataChanged()
{
    // The order lines are rebuilt for the current code before the repaint, so the new picture
    // already shows them.
    if (m_pOrderLines)
        m_pOrderLines->Rebuild(m_nCodeId);
    Redraw();
}

void CKLineWnd::ApplySkinToSplitters()
{
    // Only a complete set of five panes is touched. The drag colour is dark on the white skin and
    // white otherwise; hidden panes and those without a splitter are passed over.
    if (m_panes.size() != 5)
        return;
    const COLORREF colour = GetConfig()->IsWhiteSkin() ? 0x1A1A1A : 0xFFFFFF;
    for (KLinePane& pane : m_panes)
        if (pane.visible && pane.splitter)
            pane.splitter->m_crDrag = colour;
}

void CKLineWnd::CollectChangeRects()
{
    // The index into m_changeRects is the layer number and has to match OnDraw: high and low
    // labels are painted on layer 1, price labels and titles on layer 2.
    CollectHighLowRects(m_changeRects[1]);
    CollectPriceLabelRects(m_changeRects[2]);
    CollectMainTitleRects(m_changeRects[2]);
    for (int pane = 1; pane < kPaneCount; ++pane)
        CollectTitleRects(m_changeRects[2], pane);
}
