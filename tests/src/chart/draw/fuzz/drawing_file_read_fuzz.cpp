// The drawing-file reader on any bytes, then the conversion of what it read
// on a fixture chart of each kind. What the reader makes of a file, written
// and read again, writes the same text.
#include "app/xml/xml_document.h"
#include "chart/draw/draw_files.h"
#include "chart/draw/element_axis_draw_host.h"
#include "chart/draw/pixel_conversion.h"
#include "chart/draw/shape_renderer.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

struct FuzzCharts {
    FuzzCharts()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        if (!QGuiApplication::instance())
            app = std::make_unique<QGuiApplication>(argc, argv);
        for (ChartKind k : {kChartKLine, kChartTimeSharing, kChartTick})
            hosts[k] = ElementAxisDrawHost::Fixture(k, 300);
        hosts[kChartKLine].FillBarStore(store);
        for (ChartKind k : {kChartKLine, kChartTimeSharing, kChartTick})
            renderers.push_back(std::make_unique<CShapeRenderer>(k));
    }
    int argc = 1;
    char name[16] = "drawing_fuzz";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QGuiApplication> app;
    ElementAxisDrawHost hosts[3];
    CKLineData store;
    // Made once: a renderer loads fonts, which Qt keeps for the process.
    std::vector<std::unique_ptr<CShapeRenderer>> renderers;
};

FuzzCharts& Charts()
{
    static FuzzCharts charts;
    return charts;
}

}  // namespace

// The application, the fixture charts and the renderers before the first
// input, so what Qt keeps for the process is no leak of an input.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Charts();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzCharts& charts = Charts();
    if (size > size_t(CXmlDocument::kMaxLength))
        return 0;
    const QString text = DecodeXmlUtf8(reinterpret_cast<const char*>(data), size);
    const ChartKind kind = ChartKind(size ? data[0] % 3 : 0);
    std::vector<DrawLineItem> items = ParseDrawLines(text, kind, 0x1A1A1A);
    const QString written = FormatDrawLines(items);
    const std::vector<DrawLineItem> again = ParseDrawLines(written, kind, 0x1A1A1A);
    const bool readable = written.size() <= CXmlDocument::kMaxLength;
    if (readable && (again.size() != items.size() || FormatDrawLines(again) != written))
        std::abort();

    CShapeRenderer& renderer = *charts.renderers[size_t(kind)];
    for (int pane : {0, 3}) {
        renderer.SetOwner(&charts.hosts[kind], pane);
        const CDrawPixelConverter conv(kind, &charts.hosts[kind], pane, &charts.store);
        std::vector<uint8_t> shown;
        UpdatePixelCoords(conv, items, renderer, &shown);
        RescaleCycles(conv, items, renderer, shown);
        for (const DrawLineItem& item : items)
            conv.TypedTime(item.beginTime);
    }
    return 0;
}
