/*
 * Lays out the title strip of the price pane from left to right and builds the texts it shows.
 * LayoutPriceTitle walks a running x through the title, the date and each main formula's name and
 * values, measuring every text in the chart's title font. The minute whose values appear comes
 * from the cross cursor or, failing that, from the last shown point. HitFormula later searches the
 * same items, so it needs a layout made from the chart's current state.
 */
#include "chart/intraday/price_title_layout.h"

#include "app/config/config.h"
#include "app/lang/lang_public.h"
#include "chart/intraday/time_sharing_wnd.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "formula/records/formular_content.h"
#include "ui/controls/indicator_table.h"
#include "ui/controls/log_font.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QStringList>

#include <cmath>

namespace {

QString PriceTitleDateText(const CFenShiWnd& chart)
{
    // Any count other than one is put into the text itself; only a single day is shown as a date.
    if (chart.m_nDaysLoaded != 1)
        return FormatLangText(LoadTextRes(6078), {chart.m_nDaysLoaded});
    // The day is in seconds since 1970 and is read as UTC, so the machine's time zone can't move
    // it to a neighbouring date. A day of 0 skips the conversion and shows as "0-00-00".
    const uint32_t day = chart.m_days.days[0].day;
    int y = 0;
    int m = 0;
    int d = 0;
    if (day != 0) {
        const QDate date = QDateTime::fromSecsSinceEpoch(qint64(day), Qt::UTC).date();
        y = date.year();
        m = date.month();
        d = date.day();
    }
    QString text = QString::asprintf("%d-%02d-%02d", y, m, d);
    // The previous close counts as zero when it is below a hundredth of the last shown digit: with
    // 2 digits the limit is 0.0001. A plain comparison with 0 would miss tiny float remainders.
    if (std::fabs(chart.m_fPrevClose) < std::pow(10.0, -(chart.GetPaneDigits(0) + 2)))
        text += QLatin1Char(' ') + LoadTextRes(50230);
    return text;
}

}  // namespace

// A stick line drawn from its own pair of values has no title entry.
bool HasPriceTitleEntry(const IndicatorLine& line) { return !(line.drawWord == 0 && line.value.kind == kLineSticks); }

QString PriceTitleFormulaText(const QString& name)
{
    // An unknown formula, or one without parameters, keeps its bare name without empty brackets.
    const CFormularContent* f = GetData()->KLineData().FindFormular(name);
    if (!f || f->ParamCount() <= 0)
        return name;
    QStringList values;
    for (int n = 0; n < f->ParamCount(); ++n)
        values << QString::asprintf("%.0f", double(f->fixed.paramDefault[n]));
    return name + QLatin1Char('(') + values.join(QLatin1Char(',')) + QLatin1Char(')');
}

QString PriceTitleValueText(const ChartIndicator& indicator, int line, int minute, int digits)
{
    const IndicatorLine& l = indicator.lines->lines[line];
    const ARRAY_BE& v = l.value;
    // The valid bars run from the first up to but not including the end bar, and the capacity
    // check keeps the index inside the value array. If the first bar is 25, minute 24 shows the
    // name alone and minute 25 a value.
    if (!v.values || minute < LineFirstBar(l) || minute >= LineEndBar(l) || minute >= l.capacity)
        return v.text;
    const float value = float(v.values[minute]);
    QString out;
    // An indicator found in the table is formatted by its decimalsB mode; any other falls back to
    // a price with the given digits.
    if (const IndicatorInfo* info = FindIndicatorInfo(indicator.name))
        FormatPriceText(out, info->decimalsB, value, digits);
    else
        out = FormatPrice(value, digits, true);
    return v.text + QLatin1Char(':') + out;
}

paint::Rect PriceTitleItem::Box() const { return paint::Rect(left, top, left + width, top + PriceTitleLayout::kRows); }

int PriceTitleLayout::HitFormula(int x, int y) const
{
    for (const PriceTitleItem& item : items)
        if (item.kind == PriceTitleItem::kFormulaName && item.Box().Contains(x, y))
            return item.indicator;
    return -1;
}

QFont PriceTitleFont() { return FontFromLogFont(GetConfig()->m_fonts[0]); }

int PriceTitleMinute(const CFenShiWnd& chart)
{
    // With no points this is -1, which the early return passes on as "no minute".
    const int last = int(chart.m_shownPoints.size()) - 1;
    if (last < 0 || !chart.m_bCrossCursor)
        return last;
    return PriceTitleMinuteAt(chart, chart.m_nCursorX);
}

int PriceTitleMinuteAt(const CFenShiWnd& chart, int x)
{
    const int last = int(chart.m_shownPoints.size()) - 1;
    const int m = chart.XToMinute(x);
    // A position on either side of the points gives the last one, not the nearest: with 240
    // points, both -5 and 300 become 239.
    return last < 0 ? -1 : m < 0 || m > last ? last : m;
}

PriceTitleLayout LayoutPriceTitle(const CFenShiWnd& chart)
{
    PriceTitleLayout layout;
    if (!chart.m_stack[0].visible)
        return layout;
    const QFont& font = chart.TitleFont();
    int x = chart.PlotLeft();
    // Places a text at the running x and then moves x past it by its width and the gap: a text 60
    // wide at 50 puts the next at 120. The calls must therefore run in display order.
    auto add = [&](PriceTitleItem::Kind kind, const QString& text, int top, int indicator, int line) {
        PriceTitleItem item;
        item.kind = kind;
        item.text = text;
        item.left = x;
        item.top = top;
        item.width = chart.TextExtent(font, text).width();
        item.indicator = indicator;
        item.line = line;
        x += item.width + PriceTitleLayout::kGap;
        layout.items.push_back(std::move(item));
    };
    add(PriceTitleItem::kTitle, LoadTextRes(6024), 0, -1, -1);
    if (chart.m_nDaysLoaded != -1)
        add(PriceTitleItem::kDate, PriceTitleDateText(chart), 0, -1, -1);
    const int top = chart.GetPaneOrigin(0);
    const int minute = PriceTitleMinute(chart);
    const int digits = chart.GetPaneDigits(0);
    for (size_t i = 0; i < chart.m_mainIndicators.size(); ++i) {
        const ChartIndicator& main = *chart.m_mainIndicators[i];
        add(PriceTitleItem::kFormulaName, PriceTitleFormulaText(main.name), top, int(i), -1);
        // Without a minute the names are still laid out, so they can still be drawn and hit.
        if (minute < 0)
            continue;
        for (int l = 0; l < main.LineCount(); ++l)
            if (HasPriceTitleEntry(main.lines->lines[l]))
                add(PriceTitleItem::kLineValue, PriceTitleValueText(main, l, minute, digits), top, int(i), l);
    }
    // This x already includes the gap after the last text.
    layout.right = x;
    return layout;
}
