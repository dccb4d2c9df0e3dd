// CKLineWnd: the value axes with their grid, ticks and labels, the high and
// low labels, the last, ask and bid lines and their boxes, and the
// collectors of what a refresh moves.
#include "chart/kline/kline_wnd.h"

#include "app/config/config.h"
#include "chart/kline/chart_colour_roles.h"
#include "chart/kline/kline_view_links.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "formula/records/formular_content.h"
#include "platform/paint/dc_shapes.h"
#include "ui/controls/indicator_table.h"

#include <algorithm>
#include <cmath>

using kline_paint::SkinColour;

namespace {

// Bounds the fixed array in DrawValueAxis. Levels past the 64th are dropped rather than written
// beyond its end.
constexpr int kAxisMaxLevels = 64;
constexpr COLORREF kAxisPriceLineDark = 0xEC8541;
constexpr COLORREF kAxisPriceLineLight = 0xEE8541;

// The first shown bar with the highest high and the first with the lowest
// low (finite values only); false when there is none.
bool AxisHighLowBars(const KLineBuffer& buffer, int& hi, int& lo)
{
    // An index of -1 means no finite value found yet. When the function returns false one of the
    // two may still be set, so neither should be used without checking the result.
    hi = lo = -1;
    for (int i = buffer.windowStart; i < buffer.windowStart + buffer.count; ++i) {
        const KLineItem& bar = buffer.bars[i];
        // The strict comparison keeps the earliest bar on a tie, and the indices count from the
        // start of the buffer, not of the window. With windowStart 100 and highs 10, 12, 12, hi
        // ends as 101.
        if (std::isfinite(bar.high) && (hi < 0 || bar.high > buffer.bars[hi].high))
            hi = i;
        if (std::isfinite(bar.low) && (lo < 0 || bar.low < buffer.bars[lo].low))
            lo = i;
    }
    return hi >= 0 && lo >= 0;
}

}  // namespace

// Pane 0 is the price pane, and pane n above it takes its indicator from m_subIndicators[n - 1].
// The method first gathers level values from one source, then turns each into a grid line, a tick
// and, where there is room, a label.
void CKLineWnd::DrawValueAxis(paint::Dc* dc, int n)
{
    if (!m_bHasProduct || n < 0 || n >= kPaneCount || !m_panes[size_t(n)].visible || !HasBars())
        return;
    const KLinePane& pane = m_panes[size_t(n)];
    const int digits = GetValueDigits(n, 1);
    double levels[kAxisMaxLevels];
    int count = 0;
    const IndicatorInfo* info = n == 0 ? nullptr : FindIndicatorInfo(m_subIndicators[size_t(n - 1)].name);
    const CFormularContent* formula = nullptr;
    // The formula is looked up only when the indicator's own record gives no levels, so those
    // levels take precedence over the formula's.
    if (n != 0 && !(info && info->levelCount > 0))
        formula = GetData()->KLineData().FindFormular(m_subIndicators[size_t(n - 1)].name);
    if (n == 0) {
        for (int f = 0; f < pane.gridCount && count < kAxisMaxLevels; ++f)
            levels[count++] = pane.gridFirst + f * pane.gridStep;
    } else if (info && info->levelCount > 0 && info->levels) {
        for (int f = 0; f < info->levelCount && count < kAxisMaxLevels; ++f)
            levels[count++] = info->levels[f];
    } else if (formula && formula->fixed.lineLevels[0] >= -1e20f) {
        // The first entry below -1e20 ends the list. The index is tested before the entry is read,
        // so a full list stops at 7, well inside the levels array.
        for (int f = 0; f < 7 && formula->fixed.lineLevels[f] >= -1e20f; ++f)
            levels[count++] = formula->fixed.lineLevels[f];
    } else if (pane.gridCount >= 2) {
        // Both ends of the range get a line, hence the division by gridCount - 1, which the branch
        // condition keeps above zero. A range of 0 to 100 with gridCount 5 gives a step of 25 and
        // the levels 0, 25, 50, 75 and 100.
        const double step = (pane.maxValue - pane.minValue) / (pane.gridCount - 1);
        for (int f = 0; f < pane.gridCount && count < kAxisMaxLevels; ++f)
            levels[count++] = pane.minValue + f * step;
    } else if (pane.gridCount == 1) {
        levels[count++] = pane.minValue;
    }

    // From here to the restoring calls at the end the loop leaves only by continue. An early
    // return would leave the changed font, pen, text colour and background mode on the dc.
    const QFont font = kline_paint::ConfigFont(kline_paint::kAxisFontSlot);
    const QFont oldFont = dc->SelectFont(font);
    const int oldMode = dc->SetBkMode(paint::TRANSPARENT);
    const COLORREF oldText = dc->SetTextColor(SkinColour(0xFFFFFF, 0x000000));
    const paint::Pen oldPen = dc->SelectPen(paint::Pen{paint::PenStyle::Dot, 1, kline_paint::GridColour()});
    const bool axisRight = GetConfig()->DisplayOption(290) != 0;
    const int axisLeft = GetAxisLeft();
    const int axisRightEdge = GetAxisRight();
    // The price pane's tags are painted over the axis later: a level label
    // they would cover in part is left out.
    std::vector<paint::Rect> tags;
    if (n == 0)
        CollectPriceTagBoxes(tags);
    // A label that would run into the one written before it (a short pane,
    // close levels) is left out too.
    std::vector<paint::Rect> written;
    QString text;
    for (int f = 0; f < count; ++f) {
        // The cut value, not the raw level, sets both the row and the text, so the line stands
        // where the written number says it does.
        double v = kline_paint::CutToDigits(levels[f], digits);
        if (!std::isfinite(v))
            continue;
        if (v > pane.maxValue)
            v = pane.maxValue;
        // The price pane drops a level below its range, while the other panes move it onto the
        // bottom value. A level above the range is moved to the top in every pane: 120 in a range
        // of 0 to 100 is drawn and written as 100.
        if (v < pane.minValue) {
            if (n == 0)
                continue;
            v = pane.minValue;
        }
        const double yv = PriceToY(float(v), n);
        if (!std::isfinite(yv))
            continue;
        const int y = kline_geometry::RoundFloatInclusive(float(yv));
        // The line and tick come before the overlap test, so a level whose label is left out still
        // shows both.
        DrawLineBehindBars(n == 0 ? 2 : 0, GetLeftMargin(), GetPlotRight(), y, kline_paint::GridColour(), 0, dc);
        if (axisRight) {
            dc->MoveTo(axisLeft, y);
            dc->LineTo(axisLeft + 4, y);
        } else {
            dc->MoveTo(axisRightEdge - 4, y);
            dc->LineTo(axisRightEdge, y);
        }
        if (n == 0)
            text = kline_paint::PriceAxisText(v, digits, m_nCoordinateType == 1);
        else if (info)
            FormatPriceText(text, info->decimalsA, float(v), digits);
        else
            text = FormatPrice(float(v), digits, true);
        const int cy = m_textExtents.Extent(font, text).height();
        const int top = y - cy / 2;
        // The box spans the whole axis width, not just the text, so any tag on the same rows
        // within the axis counts as an overlap.
        const paint::Rect label(axisLeft, top, axisRightEdge, top + cy);
        const auto covers = [&](const paint::Rect& r) {
            // Strict comparisons let boxes touch: a label on rows 100 to 113 does not block one
            // that starts at 113.
            return r.left < label.right && r.right > label.left && r.top < label.bottom && r.bottom > label.top;
        };
        if (std::any_of(tags.begin(), tags.end(), covers) || std::any_of(written.begin(), written.end(), covers))
            continue;
        // Only labels that get written are recorded, so one left out does not block the next.
        written.push_back(label);
        if (axisRight)
            dc->DrawText(text, paint::Rect(axisLeft + 7, top, axisRightEdge, top + cy),
                         paint::DT_LEFT | paint::DT_VCENTER | paint::DT_SINGLELINE | paint::DT_NOCLIP);
        else
            dc->DrawText(text, paint::Rect(axisLeft, top, axisRightEdge - 7, top + cy),
                         paint::DT_RIGHT | paint::DT_VCENTER | paint::DT_SINGLELINE | paint::DT_NOCLIP);
    }
    dc->SelectPen(oldPen);
    dc->SetTextColor(oldText);
    dc->SetBkMode(oldMode);
    dc->SelectFont(oldFont);
}

// Appends either nothing or exactly two boxes, the high first and the low second.
// DrawHighLowLabels relies on that order and count.
void CKLineWnd::CollectHighLowRects(std::vector<paint::Rect>& rects)
{
    if (!HasPricePaneBars())
        return;
    int hi = -1;
    int lo = -1;
    if (!AxisHighLowBars(m_buffer, hi, lo))
        return;
    const QFont font = ChartTextFont();
    const int plotRight = GetPlotRight();
    const auto place = [&](int bar, float value, bool above) {
        const int width = m_textExtents.Extent(font, FormatPrice(value, m_nDigits, false)).width();
        const int y = PriceRow(value, -1);
        const int x = BarToX(bar);
        // The box is 9 pixels high and has one edge on the price row, so the text stays clear of
        // the bar's tip.
        paint::Rect r = above ? paint::Rect(x, y - 9, x + width, y) : paint::Rect(x, y, x + width, y + 9);
        // A label near the right edge slides left by its overshoot. With x 590, width 40 and
        // plotRight 600, the box moves from 590..630 to 560..600.
        if (r.right > plotRight)
            r.Offset(plotRight - r.right, 0);
        rects.push_back(r);
    };
    // On a reversed axis the high lies at the bottom of the bar, so the two labels swap sides to
    // stay outside it.
    place(hi, m_buffer.bars[hi].high, !m_bReverseAxis);
    place(lo, m_buffer.bars[lo].low, m_bReverseAxis != 0);
}

void CKLineWnd::DrawHighLowLabels(paint::Dc* dc)
{
    std::vector<paint::Rect> rects;
    rects.reserve(2);
    CollectHighLowRects(rects);
    if (rects.size() != 2)
        return;
    int hi = -1;
    int lo = -1;
    // The result needs no check here: two boxes exist only if the same scan of the same buffer has
    // just succeeded.
    AxisHighLowBars(m_buffer, hi, lo);
    const QFont oldFont = dc->SelectFont(ChartTextFont());
    const COLORREF oldText = dc->SetTextColor(SkinColour(0xFFFFFF, 0x000000));
    const int oldMode = dc->SetBkMode(paint::TRANSPARENT);
    const uint32_t format = paint::DT_RIGHT | paint::DT_VCENTER | paint::DT_SINGLELINE | paint::DT_NOCLIP;
    dc->DrawText(FormatPrice(m_buffer.bars[hi].high, m_nDigits, false), rects[0], format);
    dc->DrawText(FormatPrice(m_buffer.bars[lo].low, m_nDigits, false), rects[1], format);
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldText);
    dc->SelectFont(oldFont);
}

// The price is written even when the result is false, so callers must test the result before using
// it.
bool CKLineWnd::QuotePrice(size_t offset, float& price) const
{
    price = m_quote.F(offset);
    if (IsMissingValue(price) || !std::isfinite(price))
        return false;
    // A price that rounds to zero at four decimals counts as absent: 0.00004 becomes 0 and fails,
    // 0.00006 becomes 0.0001 and passes. The absolute value lets negative prices through.
    return std::fabs(std::round(double(price) * 1e4) / 1e4) > 1e-5;
}

// The common gate for the price lines, their boxes and both collectors, which keeps drawing and
// refreshing in step. The last price is read only after the other tests pass, so it is meaningful
// only on true.
bool CKLineWnd::PriceLinesShown(float& last) const
{
    return m_panes[0].visible && HasBars() && m_buffer.bars && m_buffer.reachesNewest && m_bQuoteValid &&
           QuotePrice(quote_record::kLast, last);
}

kline_paint::AxisSide CKLineWnd::AxisSideNow() const
{
    kline_paint::AxisSide side;
    side.axisRight = GetConfig()->DisplayOption(290) != 0;
    side.option286 = GetConfig()->DisplayOption(286) != 0;
    side.leftMargin = GetLeftMargin();
    side.plotRight = GetPlotRight();
    side.axisLeft = GetAxisLeft();
    // Despite the similar names, axisRight is a flag for the side the axis is on, while axisRight_
    // is the x position of its right edge.
    side.axisRight_ = GetAxisRight();
    return side;
}

void CKLineWnd::DrawPriceLines(paint::Dc* dc)
{
    float last = 0.0f;
    if (!PriceLinesShown(last))
        return;
    const COLORREF colour = SkinColour(kAxisPriceLineDark, kAxisPriceLineLight);
    const int left = GetLeftMargin();
    const int right = GetPlotRight();
    // The last price line is drawn without a test of its row, unlike the ask and bid lines below,
    // which must fall strictly inside the plot band.
    DrawLineBehindBars(2, left, right, PriceRow(last, -1), colour, 2, dc);
    const int top = GetPaneTop(0) + kline_geometry::kMainPlotTop;
    const int bottom = GetPaneBottom(0) - 9;
    float price = 0.0f;
    for (const auto& [on, offset] : {std::pair{m_bAskLine, quote_record::kSell}, std::pair{m_bBidLine, quote_record::kBuy}}) {
        // Each line depends on its own quote alone, whereas the ask and bid boxes appear only when
        // both quotes are usable.
        if (!on || !QuotePrice(offset, price))
            continue;
        const int y = PriceRow(price, -1);
        if (y > top && y < bottom)
            DrawLineBehindBars(2, left, right, y, colour, 2, dc);
    }
}

// Used for drawing as well as by both collectors, so the box that is painted, avoided by axis
// labels and refreshed is the same one.
void CKLineWnd::PlaceLastPriceBox(float last, const QFont& font, paint::Rect& box, QString& text)
{
    text = FormatPrice(last, m_nDigits, false);
    const QSize size = m_textExtents.Extent(font, text);
    const kline_paint::AxisSide side = AxisSideNow();
    const int y = PriceRow(last, -1);
    const int left = kline_paint::LastPriceBoxLeft(side, size.width());
    const int top = kline_paint::LastPriceBoxTop(side, y, size.height());
    box = paint::Rect(left, top, left + size.width(), top + size.height());
    kline_paint::ClampBoxInto(box, GetPaneTop(0) + kline_geometry::kMainPlotTop, GetPaneBottom(0) - 9);
    // The padding is added last, so the left edge still follows from the bare text width and only
    // the right side grows.
    box.right += 5;
}

// The box and text are filled in whatever the result. False means the box lies wholly outside the
// plot band; unlike the last price box it is not clamped back in.
bool CKLineWnd::PlaceBidAskBox(float price, bool above, const QFont& font, paint::Rect& box, QString& text)
{
    text = FormatPrice(price, m_nDigits, false);
    const QSize size = m_textExtents.Extent(font, text);
    const kline_paint::AxisSide side = AxisSideNow();
    const int left = kline_paint::BidAskBoxLeft(side, size.width());
    const int top = kline_paint::BidAskBoxTop(side, PriceRow(price, -1), size.height(), above);
    box = paint::Rect(left, top, left + size.width() + 5, top + size.height());
    return box.bottom > GetPaneTop(0) + kline_geometry::kMainPlotTop && box.top < GetPaneBottom(0) - 9;
}

// The caller must select the font used to measure the box beforehand, as this method sets only the
// pen, text colour and background mode.
void CKLineWnd::DrawLabelBox(paint::Dc* dc, const paint::Rect& box, const QString& text)
{
    const paint::Pen oldPen = dc->SelectPen(paint::Pen{paint::PenStyle::Solid, 1, ChartRoleColour(ChartColourRole::TagFrame)});
    const COLORREF fill = GetConfig()->OptionColor(8);
    paint::RoundRect(*dc, box, 2, 2, fill);
    // The fill is configurable, so the text colour is worked out from it instead of being fixed.
    const COLORREF oldText = dc->SetTextColor(kline_paint::ReadableTextOn(fill, 0xFFFFFF));
    const int oldMode = dc->SetBkMode(paint::TRANSPARENT);
    dc->DrawText(text, box, paint::DT_CENTER | paint::DT_VCENTER | paint::DT_SINGLELINE);
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldText);
    dc->SelectPen(oldPen);
}

void CKLineWnd::DrawLastPriceLabel(paint::Dc* dc)
{
    float last = 0.0f;
    if (!PriceLinesShown(last))
        return;
    const QFont font = kline_paint::ConfigFont(kline_paint::kAxisFontSlot);
    const QFont oldFont = dc->SelectFont(font);
    paint::Rect box;
    QString text;
    PlaceLastPriceBox(last, font, box, text);
    DrawLabelBox(dc, box, text);
    dc->SelectFont(oldFont);
}

void CKLineWnd::DrawBidAskLabels(paint::Dc* dc)
{
    float last = 0.0f;
    float ask = 0.0f;
    float bid = 0.0f;
    if (!PriceLinesShown(last) || !QuotePrice(quote_record::kSell, ask) || !QuotePrice(quote_record::kBuy, bid))
        return;
    const QFont font = kline_paint::ConfigFont(kline_paint::kAxisFontSlot);
    const QFont oldFont = dc->SelectFont(font);
    paint::Rect box;
    QString text;
    // Normally the ask box goes above its row and the bid box below. A reversed axis swaps them,
    // as higher prices then lie lower on the screen.
    if (m_bAskLine && PlaceBidAskBox(ask, !m_bReverseAxis, font, box, text))
        DrawLabelBox(dc, box, text);
    if (m_bBidLine && PlaceBidAskBox(bid, m_bReverseAxis != 0, font, box, text))
        DrawLabelBox(dc, box, text);
    dc->SelectFont(oldFont);
}

// The conditions must match those of DrawLastPriceLabel and DrawBidAskLabels. If they differ, axis
// labels vanish beside tags that are not drawn, or get covered by ones that are.
void CKLineWnd::CollectPriceTagBoxes(std::vector<paint::Rect>& boxes)
{
    float last = 0.0f;
    if (PriceLinesShown(last)) {
        const QFont font = kline_paint::ConfigFont(kline_paint::kAxisFontSlot);
        paint::Rect box;
        QString text;
        PlaceLastPriceBox(last, font, box, text);
        boxes.push_back(box);
        float ask = 0.0f;
        float bid = 0.0f;
        if (QuotePrice(quote_record::kSell, ask) && QuotePrice(quote_record::kBuy, bid)) {
            if (m_bAskLine && PlaceBidAskBox(ask, !m_bReverseAxis, font, box, text))
                boxes.push_back(box);
            if (m_bBidLine && PlaceBidAskBox(bid, m_bReverseAxis != 0, font, box, text))
                boxes.push_back(box);
        }
    }
    // The order line tags are added even when the price lines are not shown, since they do not
    // depend on the quote.
    if (m_pOrderLines)
        m_pOrderLines->CollectPriceTagRects(boxes);
}

// Gives the areas taken by the price lines and boxes: a strip one pixel high across the plot for
// each line, and the full rectangle for each box.
void CKLineWnd::CollectPriceLabelRects(std::vector<paint::Rect>& rects)
{
    float last = 0.0f;
    if (!PriceLinesShown(last))
        return;
    const int left = GetLeftMargin();
    const auto row = [&](float price) {
        const int y = PriceRow(price, -1);
        rects.emplace_back(left, y, GetPlotRight(), y + 1);
    };
    row(last);
    float ask = 0.0f;
    float bid = 0.0f;
    const bool hasAsk = QuotePrice(quote_record::kSell, ask);
    const bool hasBid = QuotePrice(quote_record::kBuy, bid);
    if (m_bAskLine && hasAsk)
        row(ask);
    if (m_bBidLine && hasBid)
        row(bid);
    const QFont font = kline_paint::ConfigFont(kline_paint::kAxisFontSlot);
    paint::Rect box;
    QString text;
    PlaceLastPriceBox(last, font, box, text);
    rects.push_back(box);
    if (hasAsk && hasBid) {
        if (m_bAskLine) {
            // The result is ignored, so a box outside the plot band is collected too. The list may
            // therefore cover more than is drawn, but not less.
            PlaceBidAskBox(ask, !m_bReverseAxis, font, box, text);
            rects.push_back(box);
        }
        if (m_bBidLine) {
            PlaceBidAskBox(bid, m_bReverseAxis != 0, font, box, text);
            rects.push_back(box);
        }
    }
}

// Returns true only when the extra width changed, and stores the new value. The width can shrink
// again as well as grow.
bool CKLineWnd::FitAxisWidth()
{
    // The widest label the axis, the cursor's value box and the last, ask and
    // bid boxes write for the shown ranges, in the axis font.
    const QFont font = kline_paint::ConfigFont(kline_paint::kAxisFontSlot);
    int widest = 0;
    const auto fit = [&](const QString& text) { widest = std::max(widest, m_textExtents.Extent(font, text).width()); };
    const auto shown = [](double v) { return std::isfinite(v) && !IsMissingValue(float(v)); };
    if (m_bHasProduct && HasBars()) {
        for (int n = 0; n < kPaneCount; ++n) {
            const KLinePane& pane = m_panes[size_t(n)];
            if (!pane.visible)
                continue;
            const IndicatorInfo* info = n == 0 ? nullptr : FindIndicatorInfo(m_subIndicators[size_t(n - 1)].name);
            QString text;
            // Only the two ends of the range are measured, standing in for the levels between
            // them.
            for (const double v : {pane.minValue, pane.maxValue}) {
                if (!shown(v))
                    continue;
                if (n == 0)
                    fit(kline_paint::PriceAxisText(v, GetValueDigits(0, 1), m_nCoordinateType == 1));
                if (info) {
                    FormatPriceText(text, info->decimalsA, float(v), GetValueDigits(n, 1));
                    fit(text);
                    // The same value is measured a second time with the price digits, because the
                    // two precisions can give texts of different widths.
                    FormatPriceText(text, info->decimalsA, float(v), m_nDigits);
                    fit(text);
                }
                fit(FormatPrice(float(v), n == 0 ? m_nDigits : GetValueDigits(n, 1), true));
                fit(FormatPrice(float(v), m_nDigits, true));
            }
        }
        float price = 0.0f;
        // All three quotes are measured whether or not their lines are switched on or the newest
        // bar is in view, so toggling a line or scrolling away does not by itself change this part
        // of the width.
        for (const size_t offset : {quote_record::kLast, quote_record::kSell, quote_record::kBuy})
            if (m_bQuoteValid && QuotePrice(offset, price))
                fit(FormatPrice(price, m_nDigits, false));
    }
    // The axis' 60 pixels hold a label 7 pixels in with 5 of padding.
    constexpr int kLabelRoom = 12;
    // With the 60 pixels named above, a label 55 wide needs 55 + 12 - 60 = 7 extra, and one of 48
    // or less needs none.
    const int extra = std::max(0, widest + kLabelRoom - kline_geometry::kAxisHitWidth);
    if (extra == m_nAxisExtra)
        return false;
    m_nAxisExtra = extra;
    return true;
}
