#pragma once
// A chart pane with an element axis and no chart: the settable pane plus
// element times, a visible window of them, a coordinate type and the keys
// the K-line store counts bars with. Tests, the draw probe, the fuzz target
// and the benchmarks convert drawing files on it; FillBarStore gives a bar
// store the same bars, so the K-line arithmetic runs on the real store.

#include "chart/draw/settable_draw_host.h"
#include "data/kline_store.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

class ElementAxisDrawHost : public SettableDrawHost {
public:
    int first = 0;             // first visible element
    int visible = -1;          // visible count; -1: from first to the end
    int coordinateType = 0;
    float firstOpen = 0.0f;
    int32_t codeId = 7001;
    int period = 5;
    int multiple = 0;

    int Visible() const
    {
        const int rest = std::max(0, int(times.size()) - first);
        return visible < 0 ? rest : std::min(visible, rest);
    }
    // Element i lies (i - first) pitches right of firstX, as on the charts.
    int BarToX(int index) const override { return firstX + int(std::floor((index - first) * pitch)); }
    int XToBar(int x) const override { return pitch > 0 ? first + int(std::floor((x - firstX) / pitch)) : first; }
    int GetDataCount() const override { return int(times.size()); }
    int GetFirstVisible() const override { return first; }
    int GetVisibleCount() const override { return Visible(); }
    uint32_t GetElementTime(int index) const override
    {
        return index >= 0 && size_t(index) < times.size() ? uint32_t(times[size_t(index)]) : 0;
    }
    float YToAxis(double y, int pane) const override { return SettableDrawHost::YToPrice(y, pane); }
    // The K-line price pane's coordinate types, as the chart maps them.
    double ValueToAxis(float value, int raw, int) const override
    {
        if (raw || coordinateType == 0)
            return value;
        if (coordinateType == 1)
            return firstOpen != 0.0f ? (double(value) / firstOpen - 1.0) * 100.0 : 0.0;
        return value > 0.0f ? std::log10(double(value)) : 0.0;
    }
    float YToPrice(double y, int pane) const override
    {
        const double v = YToAxis(y, pane);
        if (pane != 0 || coordinateType == 0)
            return float(v);
        return coordinateType == 1 ? float((v / 100.0 + 1.0) * firstOpen) : float(std::pow(10.0, v));
    }
    int GetCoordinateType() const override { return coordinateType; }
    float GetFirstVisibleOpen() const override { return firstOpen; }
    int32_t GetCodeId() const override { return codeId; }
    int GetPeriodCode() const override { return period; }
    int GetCustomMultiple() const override { return multiple; }

    // `count` elements from `start`, `step` seconds apart.
    void SetTimes(int64_t start, int64_t step, int count)
    {
        times.clear();
        for (int i = 0; i < count; ++i)
            times.push_back(start + step * i);
    }

    // A 1000 x 600 chart of `elements` elements from `start` (minutes, day
    // bars or one-second ticks; 0: the kind's default day): the price pane
    // takes three fifths, the four others share the rest; the K-line and
    // tick charts show the newest elements that fit.
    static constexpr int64_t kFixtureDay = 1700006400;
    static ElementAxisDrawHost Fixture(ChartKind kind, int elements, int64_t start = 0)
    {
        ElementAxisDrawHost host;
        host.width = 1000;
        host.leftMargin = host.firstX = kind == kChartKLine ? 61 : 66;
        int top = 0;
        for (int i = 0; i < 5; ++i) {
            host.panes[size_t(i)].top = top;
            host.panes[size_t(i)].height = i == 0 ? 360 : 60;
            top += host.panes[size_t(i)].height;
        }
        elements = std::max(0, elements);
        const int64_t step = kind == kChartKLine ? 86400 : kind == kChartTimeSharing ? 60 : 1;
        host.SetTimes(start ? start : kFixtureDay + (kind == kChartKLine ? 0 : 9 * 3600), step, elements);
        for (int i = 0; i < elements; ++i)
            host.prices.push_back(100.0f + 8.0f * float(std::sin(i / 9.0)));
        host.firstOpen = host.prices.empty() ? 0.0f : host.prices.front();
        const int plot = host.width - 2 * host.leftMargin;
        if (kind == kChartTimeSharing) {
            host.pitch = elements > 0 ? double(plot) / elements : 0.0;
            return host;
        }
        host.pitch = kind == kChartKLine ? 7.0 : 4.0;
        host.barWidth = 5;
        const int fit = int(plot / host.pitch);
        host.first = std::max(0, elements - fit);
        return host;
    }

    // The host's times as bars of its product and period in `store`.
    bool FillBarStore(CKLineData& store) const
    {
        constexpr size_t kHead = 16, kRecord = 28;
        std::vector<uint8_t> block(kHead + kRecord * times.size());
        auto put32 = [&](size_t at, uint32_t v) { std::memcpy(block.data() + at, &v, 4); };
        auto putF = [&](size_t at, float v) { std::memcpy(block.data() + at, &v, 4); };
        put32(0, uint32_t(codeId));
        put32(4, uint32_t(period));
        put32(8, 0);
        put32(12, uint32_t(times.size()));
        for (size_t i = 0; i < times.size(); ++i) {
            const size_t r = kHead + kRecord * i;
            put32(r, uint32_t(times[i]));
            const float p = i < prices.size() ? prices[i] : 100.0f;
            putF(r + 4, p);
            putF(r + 8, p + 1.0f);
            putF(r + 12, p - 1.0f);
            putF(r + 16, p);
        }
        return store.OnRecvKLine(codeId, period, block.data(), block.size());
    }
};
