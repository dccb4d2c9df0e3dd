#pragma once
// A K-line chart linked to a recording view, with formula lines written by
// hand so that curves, sticks and dots lie at known rows.
#include "kline_formula_list_fixture.h"
#include "kline_view_link_fake.h"

#include <algorithm>

namespace kline_chart_test {

class KLineMouseTest : public KLineFormulaListTest {
protected:
    CKLineWnd& LinkedChart()
    {
        CKLineWnd& chart = AddChart();
        ChartViewLinks links;
        links.view = &m_view;
        chart.SetViewLinks(links);
        return chart;
    }
    // One more line on every held bar up to the last visible one, at `value`.
    static IndicatorLine& AddLine(const CKLineWnd& chart, ChartIndicator& indicator, int style, int kind,
                                  double value, const QString& text = QStringLiteral("L"))
    {
        IndicatorLines& lines = *indicator.lines;
        lines.lineCount = std::max(lines.lineCount, 0);
        IndicatorLine& line = lines.lines[lines.lineCount++];
        const int n = chart.m_buffer.windowStart + chart.m_buffer.count;
        line.buffer = std::make_unique<double[]>(size_t(n) + 1);
        line.capacity = n + 1;
        std::fill_n(line.buffer.get(), n, value);
        line.value.values = line.buffer.get();
        line.value.firstBar = 0;
        line.value.lastBar = n - 1;
        line.value.kind = kind;
        line.value.text = text;
        line.value.points.clear();
        line.drawWord = style;
        return line;
    }
    static int Centre(const CKLineWnd& c, int bar) { return c.BarToX(bar) + c.m_nBarWidth / 2; }
    // A bar a little inside the visible ones.
    static int Bar(const CKLineWnd& c, int fromFirst) { return c.m_buffer.windowStart + fromFirst; }
    // The pointer moves there first, as it does before every press.
    static void Click(CKLineWnd& c, QPoint at)
    {
        c.OnMouseMove(at.x(), at.y());
        c.OnLButtonDown(at.x(), at.y());
        c.OnLButtonUp(at.x(), at.y());
    }

    RecordingViewLink m_view;
};

}  // namespace kline_chart_test
