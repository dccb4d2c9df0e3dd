/*
 * Builds chart pages whose indicator lines hold values written here, with no formula computed.
 * CurveGalleryPages returns pairs of a page name and a set-up function, and the gallery runs each
 * function on a chart whose bars are already loaded, then lays out the panes and computes their
 * ranges. The set-up functions share one path: put formula names in the store, empty an indicator,
 * then append lines to it through GalleryLine. Value arrays and drawing points alike use the bar's
 * index in the chart's buffer, not its place in the visible window.
 */
#include "chart/kline/tools/chart_gallery_curves.h"

#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "chart/kline/kline_wnd.h"
#include "data/market_stores.h"
#include "formula/records/formular_content.h"
#include "formula/store/bar_store_formulas.h"

#include <algorithm>
#include <cmath>

namespace {

// Formulas the pages name, known to the store by name only: their lines
// are written here.
void GalleryFormulas()
{
    formula::RegisterBarStoreFormulas();
    for (const char* name : {"MA", "VOL", "KD", "STYLES", "KINDS"}) {
        // Several pages run this against the same store, so a name already there is left alone.
        if (GetData()->KLineData().FindFormular(QString::fromLatin1(name)))
            continue;
        auto f = std::make_unique<CFormularContent>();
        f->name = QString::fromLatin1(name);
        GetData()->KLineData().AddFormular(std::move(f));
    }
}

// A line over every held bar, valued by `value(bar)`.
IndicatorLine& GalleryLine(const CKLineWnd& chart, ChartIndicator& indicator, const char* name, int style, int kind,
                           COLORREF colour, const std::function<double(int)>& value)
{
    IndicatorLines& lines = *indicator.lines;
    // A negative count is treated as empty; used as it stands, it would index before the first
    // line.
    lines.lineCount = std::max(lines.lineCount, 0);
    IndicatorLine& line = lines.lines[lines.lineCount++];
    // One past the newest bar, counted from the start of the buffer, so bars left of the visible
    // window get values too.
    const int n = chart.m_buffer.windowStart + chart.m_buffer.count;
    line.buffer = std::make_unique<double[]>(size_t(n) + 1);
    line.capacity = n + 1;
    for (int k = 0; k < n; ++k)
        line.buffer[size_t(k)] = value(k);
    ARRAY_BE& v = line.value;
    // The line owns the array and the value record only borrows it, so the pointer lasts as long
    // as line.buffer does.
    v.values = line.buffer.get();
    v.firstBar = 0;
    v.lastBar = n - 1;
    v.kind = kind;
    v.text = QString::fromLatin1(name);
    line.drawWord = style;
    line.drawWord2 = 1;
    line.colour = int32_t(colour);
    // Every call sets the range back to 0..100, so a caller that wants another range must change
    // it after its last line.
    lines.hasRange = 1;
    lines.minValue = 0.0;
    lines.maxValue = 100.0;
    return line;
}

// The moving average of the closes over `n` bars.
std::function<double(int)> GalleryAverage(const CKLineWnd& chart, int n)
{
    return [&chart, n](int k) {
        double sum = 0.0;
        int used = 0;
        // Early bars average what exists: with n = 5, bar 2 takes bars 0 to 2 and divides by 3,
        // while bar 7 takes bars 3 to 7.
        for (int i = std::max(0, k - n + 1); i <= k; ++i, ++used)
            sum += chart.m_buffer.bars[i].close;
        return used ? sum / used : 0.0;
    };
}

void GalleryMain(CKLineWnd& chart)
{
    GalleryFormulas();
    chart.m_mainIndicators.clear();
    chart.m_mainIndicators.push_back(std::make_unique<ChartIndicator>());
    ChartIndicator& ma = *chart.m_mainIndicators.back();
    ma.name = QStringLiteral("MA");
    ma.lines->lineCount = 0;
    const CColorManager* colours = GetColorManager();
    GalleryLine(chart, ma, "MA5", 0, kLineCurve, colours->GetIndicatorLineColor(0), GalleryAverage(chart, 5));
    GalleryLine(chart, ma, "MA10", 0, kLineCurve, colours->GetIndicatorLineColor(1), GalleryAverage(chart, 10));
    GalleryLine(chart, ma, "MA20", 0, kLineCurve, colours->GetIndicatorLineColor(2), GalleryAverage(chart, 20));
    // The closes start near 1920, far outside the 0..100 that GalleryLine has just set.
    ma.lines->hasRange = 0;
}

// A wave between 10 and 90 with a period of `period` bars.
std::function<double(int)> GalleryWave(double period, double phase)
{
    // The phase is in radians: with a period of 23 bars, 0.8 moves the wave about 3 bars earlier.
    return [period, phase](int k) { return 50.0 + 40.0 * std::sin(k * 6.2831853 / period + phase); };
}

}  // namespace

std::vector<std::pair<QString, std::function<void(CKLineWnd&)>>> CurveGalleryPages()
{
    std::vector<std::pair<QString, std::function<void(CKLineWnd&)>>> pages;
    // The strips: MA10 unchecked and hot in the price pane, D unchecked.
    pages.emplace_back(QStringLiteral("kline-titles"), [](CKLineWnd& c) {
        GalleryMain(c);
        ChartIndicator& kd = c.m_subIndicators[1];
        kd.lines->lineCount = 0;
        GalleryLine(c, kd, "K", 0, kLineCurve, GetColorManager()->GetIndicatorLineColor(0), GalleryWave(23, 0));
        GalleryLine(c, kd, "D", 0, kLineCurve, GetColorManager()->GetIndicatorLineColor(1), GalleryWave(23, 0.8));
        c.m_subIndicators[0].lines->lineCount = 0;  // VOL: the volume bars and their title value
        c.LayoutPanes();
        // The title items must be laid out before they are changed below, because at() throws on a
        // missing item.
        c.LayoutTitles(false);
        // Item 2 is MA10, the second line, so the line items start at 1.
        c.m_mainTitleItems.at(0).at(2).toggle = 0;
        c.m_mainTitleItems.at(0).at(2).hot = 1;
        c.m_panes[2].titleItems.at(2).toggle = 0;
        c.m_panes[2].titleItems.at(0).hot = 1;
    });
    // Styles 1, 3, 4, 6 (and 2, 5 drawing nothing) and the drawing kinds.
    pages.emplace_back(QStringLiteral("kline-curve-kinds"), [](CKLineWnd& c) {
        GalleryFormulas();
        const int first = c.m_buffer.windowStart;
        const int n = c.m_buffer.count;
        ChartIndicator& styles = c.m_subIndicators[0];
        styles.name = QStringLiteral("STYLES");
        styles.lines->lineCount = 0;
        GalleryLine(c, styles, "STICKS", 1, kLineCurve, 0x00A5FF, GalleryWave(31, 0));
        GalleryLine(c, styles, "DOTS", 3, kLineCurve, 0xFFFF00, GalleryWave(17, 1));
        GalleryLine(c, styles, "LINESTICK", 4, kLineCurve, 0xFF00FF, [](int k) { return k % 9 == 0 ? 95.0 : 0.0; });
        GalleryLine(c, styles, "COLORSTICK", 6, kLineCurve, 0x808080, GalleryWave(13, 2));
        GalleryLine(c, styles, "NOTHING", 2, kLineCurve, 0x008080, GalleryWave(7, 0));  // readable on both skins
        // Set after the last GalleryLine call, which would put the minimum back to 0.
        styles.lines->minValue = -40.0;
        ChartIndicator& kinds = c.m_subIndicators[1];
        kinds.name = QStringLiteral("KINDS");
        kinds.lines->lineCount = 0;
        GalleryLine(c, kinds, "PLAIN", 0, kLineCurve, 0x00FF00, GalleryWave(29, 0));
        IndicatorLine& seg = GalleryLine(c, kinds, "11", 0, kLineSegments, 0x0000FF, GalleryWave(29, 0));
        // A point is a bar index and a value; adding the window start keeps it among the visible
        // bars.
        seg.value.points = {{first + n / 3, 30.0}, {first + n / 2, 45.0}};
        IndicatorLine& poly = GalleryLine(c, kinds, "P", 0, kLinePolyline, 0xFFFF00, GalleryWave(29, 0));
        for (int k = first + 4; k < first + n; k += 12)
            poly.value.points.push_back({k, 15.0 + (k % 24 == 0 ? 60.0 : 10.0)});
        IndicatorLine& sticks = GalleryLine(c, kinds, "S", 0, kLineSticks, 0xFF8800, GalleryWave(29, 0));
        sticks.value.stickWidths = new float[size_t(first + n) + 1];
        // new[] leaves the floats unset, so the loop runs through first + n to fill the spare last
        // element as well.
        for (int k = 0; k <= first + n; ++k)
            sticks.value.stickWidths[k] = float(c.m_nBarWidth);
        for (int k = first + 2; k < first + n; k += 7)
            sticks.value.points.push_back({k, 50.0});
        IndicatorLine& icons = GalleryLine(c, kinds, "5", 0, kLineIcon, 0, GalleryWave(29, 0));
        for (int k = first + 9; k < first + n; k += 23)
            icons.value.points.push_back({k, 85.0});
        IndicatorLine& text = GalleryLine(c, kinds, "B", 0, kLineText, 0x00FFFF, GalleryWave(29, 0));
        for (int k = first + 15; k < first + n; k += 23)
            text.value.points.push_back({k, 20.0});
        IndicatorLine& parts = GalleryLine(c, kinds, "PARTS", 0, kLineParts, 0xFFFFFF, GalleryWave(29, 0));
        parts.value.partColours = new int[size_t(first + n) + 1];
        for (int k = 0; k <= first + n; ++k)
            parts.value.partColours[k] = k % 2 ? 0x3232D7 : 0x31B443;
        // Each part is a pair of points 5 bars apart, first + 1 to first + 6, then first + 7 to
        // first + 12; the bound keeps the second point inside the window.
        for (int k = first + 1; k + 6 < first + n; k += 6) {
            parts.value.points.push_back({k, 70.0});
            parts.value.points.push_back({k + 5, k % 12 == 1 ? 95.0 : 55.0});
        }
    });
    // The price pane's averages blended into the layer.
    pages.emplace_back(QStringLiteral("kline-antialias"), [](CKLineWnd& c) {
        GalleryMain(c);
        // The option lives in the shared configuration, not in the chart; the gallery sets it back
        // to 0 before each page.
        GetConfig()->SetDisplayOption(292, 1);
    });
    // The same averages with option 292 left at 0, for comparison with the page above.
    pages.emplace_back(QStringLiteral("kline-antialias-off"), [](CKLineWnd& c) { GalleryMain(c); });
    return pages;
}
