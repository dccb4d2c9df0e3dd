// CFenShiWnd: the panes' title strips on layer 2. The price pane shows the
// chart title, the date or day count and each price formula with its line
// values, as the price-title layout places them (the layout the picking
// hit-tests). A sub-pane shows its formula's name as a button that opens
// the parameters and, per line, a check box that shows or hides the line;
// its buttons are laid out here and hit by the pointer.
#include "chart/intraday/time_sharing_wnd.h"

#include "app/config/config.h"
#include "chart/intraday/price_title_layout.h"
#include "chart/kline/chart_colour_roles.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "platform/paint/dc.h"
#include "libs/controls/image_obj.h"
#include "ui/virtual/virtual_screen.h"

namespace {

constexpr uint32_t kTitleTextFormat = paint::DT_LEFT | paint::DT_VCENTER | paint::DT_SINGLELINE;
constexpr int kTitleGap = PriceTitleLayout::kGap;
constexpr int kTitleRows = PriceTitleLayout::kRows;
constexpr int kValueButtonStep = 100;
constexpr int kCheckBoxSize = 10;

// The title pictures by option [354]: the white folder's when it is 1.
int TitlePictureSkin() { return GetConfig()->DisplayOption(354) == 1 ? 1 : 0; }

// The layer's context for measuring, given back on every path.
class LayerDcGuard {
public:
    LayerDcGuard(CVirtualScreen* host, CVirtualWnd* pane)
        : m_host(host), m_dc(host ? host->GetLayerDC(2, pane) : nullptr)
    {
    }
    ~LayerDcGuard()
    {
        if (m_dc)
            m_host->ReleaseLayerDC(2, m_dc);
    }
    LayerDcGuard(const LayerDcGuard&) = delete;
    LayerDcGuard& operator=(const LayerDcGuard&) = delete;
    explicit operator bool() const { return m_dc != nullptr; }

private:
    CVirtualScreen* m_host;
    paint::Dc* m_dc;
};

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
    const int right = m_nWidth - intraday_minutes::kPlotLeft;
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
        dc->DrawText(item.text, r, kTitleTextFormat);
    }
    dc->SetTextColor(oldText);
    dc->SetBkMode(oldMode);
    dc->SelectFont(oldFont);
}

void CFenShiWnd::PaintSubPaneTitle(paint::Dc* dc, const ChartIndicator* indicator, int pane)
{
    if (!indicator || !m_bActive || pane < 1 || pane >= kPaneCount || !m_stack[pane].visible)
        return;
    const QFont& font = TitleFont();
    const QFont oldFont = dc->SelectFont(font);
    const int oldMode = dc->SetBkMode(paint::TRANSPARENT);
    const COLORREF oldText = dc->GetTextColor();
    const int skin = TitlePictureSkin();
    const CImageObj& frame = ChartTitleFramePicture(skin);
    const CImageObj& check = ChartTitleCheckPicture(skin);
    const std::vector<PaneTitleButton>& buttons = m_stack[pane].buttons;
    const auto placed = [&buttons](size_t k) { return k < buttons.size() && buttons[k].placed; };
    const int o = GetPaneOrigin(pane);
    const int right = m_nWidth - intraday_minutes::kPlotLeft;

    const QString name = PriceTitleFormulaText(indicator->name);
    dc->SetTextColor(ChartRoleColour(ChartColourRole::TitleText));
    if (placed(0)) {
        const paint::Rect r = ButtonRect(buttons[0]);
        if (buttons[0].hover)
            frame.DrawPng(dc, r, 0);
        dc->DrawText(name, r, kTitleTextFormat);
    } else {
        dc->DrawText(name, paint::Rect(intraday_minutes::kPlotLeft, o, right, o + kTitleRows), kTitleTextFormat);
    }
    int x = intraday_minutes::kPlotLeft + m_textExtents.Extent(font, name).width() + kTitleGap;

    const int c = PriceTitleMinute(*this);
    if (c >= 0) {
        size_t k = 1;
        for (int l = 0; l < indicator->LineCount(); ++l) {
            const IndicatorLine& line = indicator->lines->lines[l];
            if (!HasPriceTitleEntry(line))
                continue;
            QString text = PriceTitleValueText(*indicator, l, c, m_nDigits);
            dc->SetTextColor(COLORREF(line.colour) & 0xFFFFFF);
            if (placed(k)) {
                const PaneTitleButton& b = buttons[k];
                if (b.hover)
                    frame.DrawPng(dc, ButtonRect(b), 0);
                const int left = b.left + 3;
                const int top = b.top + (b.bottom - b.top - kCheckBoxSize) / 2 + 1;
                check.DrawPng(dc, paint::Rect(left, top, left + kCheckBoxSize, top + kCheckBoxSize), b.pressed ? 1 : 0);
                if (!b.pressed)
                    text = line.value.text + QStringLiteral(":---");
                dc->DrawText(text, paint::Rect(left + kCheckBoxSize + 1, b.top, b.right, b.bottom), kTitleTextFormat);
            } else {
                dc->DrawText(text, paint::Rect(x, o, right, o + kTitleRows), kTitleTextFormat);
            }
            x += m_textExtents.Extent(font, text).width() + kTitleGap;
            ++k;
        }
        const bool volume = indicator->name == QLatin1String("VOL");
        if (indicator->LineCount() == 0 && (volume || indicator->name == QLatin1String("AMOUNT"))) {
            const UptrendItem& minute = *m_shownPoints[size_t(c)];
            const QString text = volume ? QStringLiteral("VOL:") + FormatVolume(minute.volume)
                                        : QStringLiteral("AMOUNT:") + FormatAmount(minute.volume * minute.avgPrice);
            dc->SetTextColor(GetConfig()->m_colors[12]);
            dc->DrawText(text, paint::Rect(x, o, right, o + kTitleRows), kTitleTextFormat);
        }
    }
    dc->SetTextColor(oldText);
    dc->SetBkMode(oldMode);
    dc->SelectFont(oldFont);
}

void CFenShiWnd::LayoutSubPaneTitle(const ChartIndicator* indicator, int pane, bool keepFlags)
{
    const LayerDcGuard measuring(m_pHost, this);
    if (!m_bActive || pane < 1 || pane >= kPaneCount || !m_stack[pane].visible || !indicator || !measuring)
        return;
    std::vector<PaneTitleButton>& buttons = m_stack[pane].buttons;
    const std::vector<PaneTitleButton> old = std::move(buttons);
    buttons.clear();
    if (!GetData()->KLineData().FindFormular(indicator->name))
        return;
    const int top = GetPaneOrigin(pane) - 2;
    const int nameRight =
        intraday_minutes::kPlotLeft + m_textExtents.Extent(TitleFont(), PriceTitleFormulaText(indicator->name)).width() +
        kTitleGap;
    PaneTitleButton name;
    name.left = intraday_minutes::kPlotLeft;
    name.top = top;
    name.right = nameRight;
    name.bottom = top + kTitleRows;
    name.parameter = name.placed = name.pressed = 1;
    buttons.push_back(name);
    if (!m_shownPoints.empty()) {
        int x = nameRight;
        for (int l = 0; l < indicator->LineCount(); ++l) {
            if (!HasPriceTitleEntry(indicator->lines->lines[l]))
                continue;
            PaneTitleButton b;
            b.left = x;
            b.top = top;
            b.right = m_nWidth - intraday_minutes::kPlotLeft;
            b.bottom = top + kTitleRows;
            b.placed = b.pressed = 1;
            buttons.push_back(b);
            x += kValueButtonStep;
        }
    }
    if (keepFlags && old.size() == buttons.size())
        for (size_t i = 0; i < buttons.size(); ++i) {
            buttons[i].hover = old[i].hover;
            buttons[i].parameter = old[i].parameter;
            buttons[i].placed = old[i].placed;
            buttons[i].pressed = old[i].pressed;
        }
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
    rects.emplace_back(intraday_minutes::kPlotLeft, o, LayoutPriceTitle(*this).right, o + kTitleRows);
}

void CFenShiWnd::InvalidateSubPaneTitle(std::vector<paint::Rect>& rects, const ChartIndicator* indicator,
                                        int pane) const
{
    if (!m_bActive || !indicator || pane < 1 || pane >= kPaneCount || !m_stack[pane].visible)
        return;
    for (const PaneTitleButton& b : m_stack[pane].buttons)
        rects.push_back(ButtonRect(b));
}
