// CFenShiWnd: the panes' title strips on layer 2. The price pane shows the
// chart title, the date or day count and each price formula with its line
// values, as the price-title layout places them (the layout the picking
// hit-tests). A sub-pane shows its formula's name as a button that opens
// the parameters and, per line, a check box that shows or hides the line;
// its buttons are laid out here and hit by the pointer.
#include "chart/intraday/time_sharing_wnd.h"

#include "app/config/config.h"
#include "chart/intraday/price_title_layout.h"
#include "chart/intraday/sub_pane_title_strip.h"
#include "chart/kline/chart_colour_roles.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "platform/paint/dc.h"
#include "ui/virtual/virtual_screen.h"

namespace {

constexpr uint32_t kTitleTextFormat = paint::DT_LEFT | paint::DT_VCENTER | paint::DT_SINGLELINE;
constexpr int kTitleRows = PriceTitleLayout::kRows;

paint::Rect ButtonRect(const PaneTitleButton& b) { return paint::Rect(b.left, b.top, b.right, b.bottom); }

}  // namespace

void CFenShiWnd::PaintPriceTitle(paint::Dc* dc)
{
    if (!m_bActive || !m_stack[0].visible)
        return;
    const PriceTitleLayout layout = LayoutPriceTitle(*this);
    const QFont oldFont = dc->SelectFont(TitleFont());
    const int oldMode = dc->SetBkMode(paint::TRANSPARENT);
    const COLORREF oldText = dc->GetTextColor();
    const COLORREF title = ChartRoleColour(ChartColourRole::TitleText);
    const int right = m_nWidth - PlotLeft();
    for (const PriceTitleItem& item : layout.items) {
        COLORREF colour = title;
        if (item.kind == PriceTitleItem::kLineValue) {
            const ChartIndicator& main = *m_mainIndicators[size_t(item.indicator)];
            colour = COLORREF(main.lines->lines[item.line].colour) & 0xFFFFFF;
        }
        const paint::Rect r(item.left, item.top, right, item.top + kTitleRows);
        if (!ClipReaches(r))
            continue;
        dc->SetTextColor(colour);
        intraday_paint::DrawKeptLine(dc, &m_keptLines, item.text, r, kTitleTextFormat);
    }
    dc->SetTextColor(oldText);
    dc->SetBkMode(oldMode);
    dc->SelectFont(oldFont);
}

SubPaneTitleTexts CFenShiWnd::SubPaneTitleTextsOf(const ChartIndicator* indicator) const
{
    SubPaneTitleTexts texts;
    texts.bar = PriceTitleMinute(*this);
    texts.digits = m_nDigits;
    const bool volume = indicator->name == QLatin1String("VOL");
    if (texts.bar >= 0 && indicator->LineCount() == 0 && (volume || indicator->name == QLatin1String("AMOUNT"))) {
        const UptrendItem& minute = *m_shownPoints[size_t(texts.bar)];
        texts.volumeText = volume ? QStringLiteral("VOL:") + FormatVolume(minute.volume)
                                  : QStringLiteral("AMOUNT:") + FormatAmount(minute.volume * minute.avgPrice);
    }
    return texts;
}

void CFenShiWnd::PaintSubPaneTitle(paint::Dc* dc, const ChartIndicator* indicator, int pane)
{
    if (!indicator || !m_bActive || pane < 1 || pane >= kPaneCount || !m_stack[pane].visible)
        return;
    SubPaneTitleGeometry g;
    g.left = PlotLeft();
    g.right = m_nWidth - PlotLeft();
    PaintSubPaneTitleStrip(dc, TitleFont(), m_textExtents, *indicator, m_stack[pane].buttons, g,
                           GetPaneOrigin(pane), SubPaneTitleTextsOf(indicator), &m_keptLines);
}

void CFenShiWnd::LayoutSubPaneTitle(const ChartIndicator* indicator, int pane, bool keepFlags)
{
    // Laid out only on a host that paints (the texts are measured by font).
    if (!m_bActive || pane < 1 || pane >= kPaneCount || !m_stack[pane].visible || !indicator || !m_pHost ||
        !m_pHost->HasLayers())
        return;
    std::vector<PaneTitleButton>& buttons = m_stack[pane].buttons;
    if (!GetData()->KLineData().FindFormular(indicator->name)) {
        buttons.clear();
        return;
    }
    SubPaneTitleGeometry g;
    g.left = PlotLeft();
    g.top = GetPaneOrigin(pane) - 2;
    g.right = m_nWidth - PlotLeft();
    LayoutSubPaneTitleButtons(buttons, *indicator,
                              m_textExtents.Extent(TitleFont(), PriceTitleFormulaText(indicator->name)).width(),
                              !m_shownPoints.empty(), g, keepFlags);
}

void CFenShiWnd::LayoutSubPaneTitles(bool keepFlags)
{
    for (int pane = 1; pane < kPaneCount; ++pane)
        LayoutSubPaneTitle(&m_subIndicators[pane - 1], pane, keepFlags);
}

void CFenShiWnd::InvalidatePriceTitle(std::vector<paint::Rect>& rects)
{
    if (!m_bActive || !m_stack[0].visible)
        return;
    const int o = GetPaneOrigin(0);
    rects.emplace_back(PlotLeft(), o, LayoutPriceTitle(*this).right, o + kTitleRows);
}

void CFenShiWnd::InvalidateSubPaneTitle(std::vector<paint::Rect>& rects, const ChartIndicator* indicator,
                                        int pane) const
{
    if (!m_bActive || !indicator || pane < 1 || pane >= kPaneCount || !m_stack[pane].visible)
        return;
    const std::vector<PaneTitleButton>& buttons = m_stack[pane].buttons;
    if (buttons.empty())
        return;
    // Past the texts' reach a button shows only its frame, which repaints
    // when the hover moves: a new minute's values repaint up to the farther
    // of the old texts' reach and the new (both states collect their rects).
    SubPaneTitleGeometry g;
    g.left = PlotLeft();
    g.right = m_nWidth - PlotLeft();
    const int reach = SubPaneTitleReach(TitleFont(), m_textExtents, *indicator, buttons, g, GetPaneOrigin(pane),
                                        SubPaneTitleTextsOf(indicator), m_keptLines);
    // The buttons stand side by side on one row: their parts up to the
    // reach make one rectangle; a framed button adds its whole rectangle.
    paint::Rect strip = ButtonRect(buttons.front());
    for (const PaneTitleButton& b : buttons) {
        strip.left = std::min(strip.left, b.left);
        strip.top = std::min(strip.top, b.top);
        strip.bottom = std::max(strip.bottom, b.bottom);
        strip.right = std::max(strip.right, std::min(b.right, std::max(b.left, reach)));
        if (b.hover)
            rects.push_back(ButtonRect(b));
    }
    rects.push_back(strip);
}
