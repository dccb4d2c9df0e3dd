// The price axes' width of both intraday charts from the labels they must
// hold in the axis font, so a long price never loses a digit at the edges.
#include "chart/intraday/intraday_chart_pane_base.h"

#include "chart/intraday/intraday_minutes.h"
#include "chart/intraday/tick_wnd.h"
#include "chart/intraday/time_sharing_paint_rules.h"
#include "chart/intraday/time_sharing_wnd.h"
#include "data/price_format.h"
#include "formula/records/formular_content.h"
#include "ui/controls/indicator_table.h"

#include <algorithm>
#include <cmath>

namespace {

// Labels stand 3 pixels off the plot; the tags and the cursor label carry 5
// pixels of padding on their right.
constexpr int kLabelRoom = 8;

bool Shown(double v) { return std::isfinite(v) && !IsMissingValue(float(v)); }

}  // namespace

int IntradayChartPaneBase::AxisWidthFor(int widestText)
{
    return std::max(intraday_minutes::kAxisWidth, widestText + kLabelRoom);
}

int IntradayChartPaneBase::WidestAxisText(const std::function<int(const QString&)>& width) const
{
    int widest = 0;
    const auto fit = [&](const QString& text) { widest = std::max(widest, width(text)); };
    for (int pane = 0; pane < kPaneCount; ++pane) {
        const ChartPane& p = m_stack[pane];
        if (!p.visible)
            continue;
        const IndicatorInfo* info = pane == 0 ? nullptr : FindIndicatorInfo(m_subIndicators[pane - 1].name);
        for (const double v : {p.minValue, p.maxValue}) {
            if (!Shown(v))
                continue;
            QString text;
            if (info) {
                FormatPriceText(text, info->decimalsA, float(v), m_nDigits);
                fit(text);
                FormatPriceText(text, info->decimalsB, float(v), m_nDigits);
                fit(text);
            }
            fit(FormatPrice(float(v), m_nDigits, true));
        }
    }
    if (m_bQuoteValid)
        for (const size_t offset : {quote_record::kLast, quote_record::kSell, quote_record::kBuy})
            if (const float v = m_quote.F(offset); Shown(v))
                fit(FormatPrice(v, m_nDigits, false));
    return widest;
}

bool CFenShiWnd::FitAxisWidth()
{
    const QFont& font = AxisFont();
    const auto width = [&](const QString& text) { return m_textExtents.Extent(font, text).width(); };
    int widest = 0;
    if (m_bActive && m_nDaysLoaded > 0) {
        widest = WidestAxisText(width);
        // The grid's prices on the left, its percentages on the right:
        // measured again only when the grid changes (a tick seldom moves it).
        const int d = GetPaneDigits(0);
        const GridLabelsKey key{m_stack[0].visible != 0, d, m_fPrevClose, m_stack[0].minValue, m_stack[0].maxValue, font};
        if (!(key == m_gridLabels.key) || m_gridLabels.widest < 0) {
            m_gridLabels.key = key;
            m_gridLabels.widest = 0;
            if (key.visible && time_sharing_paint::HasPriceGrid(m_fPrevClose, d))
                for (const time_sharing_paint::PriceGridRow& row :
                     time_sharing_paint::PlanPriceGrid(m_fPrevClose, key.minValue, key.maxValue, d))
                    m_gridLabels.widest = std::max({m_gridLabels.widest, width(row.left), width(row.right)});
        }
        widest = std::max(widest, m_gridLabels.widest);
        // A past day's last-price tag shows its last minute.
        if (!m_shownPoints.empty() && Shown(m_shownPoints.back()->price))
            widest = std::max(widest, width(FormatPrice(m_shownPoints.back()->price, m_nDigits, false)));
    }
    const int axis = AxisWidthFor(widest);
    if (axis == m_nAxisWidth)
        return false;
    m_nAxisWidth = axis;
    return true;
}

bool CTickWnd::FitAxisWidth()
{
    const QFont& font = AxisFont();
    const int axis =
        AxisWidthFor(HasTicks() ? WidestAxisText([&](const QString& text) { return m_textExtents.Extent(font, text).width(); })
                                : 0);
    if (axis == m_nAxisWidth)
        return false;
    m_nAxisWidth = axis;
    return true;
}
