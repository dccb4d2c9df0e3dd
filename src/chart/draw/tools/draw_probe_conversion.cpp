// The draw probe's drawing-file commands, on a fixture chart of 1000 x 600
// pixels whose elements are minutes (fenshi), day bars (kline) or
// one-second ticks (tick) from --start (default: a fixed day):
//   draw convert --kind K --file F.xml [--bars N] [--start T] [--pane P]
// prints, per object of the file, its folded model points and its pixel
// points, or "hidden";
//   draw roundtrip F.xml --kind K --out G.xml [--bars N] [--start T]
// reads, converts and writes the file again.
#include "chart/draw/tools/draw_probe_conversion.h"

#include "chart/draw/draw_files.h"
#include "chart/draw/element_axis_draw_host.h"
#include "chart/draw/pixel_conversion.h"
#include "chart/draw/shape_renderer.h"
#include "data/kline_store.h"
#include "platform/locale_numbers.h"

#include <cstdio>
#include <optional>

namespace {

// Callers pass the characters of a temporary string, which lasts only until this call returns, so
// the pointer must not be kept.
int ConversionUsage(const char* why)
{
    std::fprintf(stderr, "trader-window-probe draw: %s\n", why);
    std::fprintf(stderr,
                 "usage: trader-window-probe draw convert --kind kline|fenshi|tick --file F.xml [--bars N] [--start T] [--pane P]\n"
                 "       trader-window-probe draw roundtrip F.xml --kind kline|fenshi|tick --out G.xml [--bars N] [--start T]\n");
    return 2;
}

// Empty when the text is no whole number. Ranges are left to the caller, since each option has its
// own.
std::optional<long long> WholeNumber(const QString& text) { return platform::ParseInt64(text.toStdString()); }

}  // namespace

// Both commands share one path: read the file, convert the items against the fixture chart, then
// either print them or write them out. The conversion changes the items in place, so roundtrip
// writes the converted ones and not those just read.
int RunDrawProbeConversion(const QString& command, QStringList args)
{
    const bool roundtrip = command == QLatin1String("roundtrip");
    QString file, out;
    int kind = -1, pane = 0, bars = 600;
    long long start = 0;
    // Takes the file off the list, so the loop below meets nothing but pairs of option and value.
    if (roundtrip && !args.isEmpty() && !args.front().startsWith(QLatin1String("--")))
        file = args.takeFirst();
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (i + 1 >= args.size())
            return ConversionUsage(qPrintable(QStringLiteral("%1 needs a value").arg(a)));
        const QString v = args[++i];
        // Parsed for every option, even those with a text value; only the numeric ones look at the
        // result, and they refuse an empty one.
        const std::optional<long long> n = WholeNumber(v);
        if (a == QLatin1String("--kind")) {
            kind = v == QLatin1String("kline") ? kChartKLine
                 : v == QLatin1String("fenshi") ? kChartTimeSharing
                 : v == QLatin1String("tick") ? kChartTick
                                               : -1;
            if (kind < 0)
                return ConversionUsage("--kind is kline, fenshi or tick");
        } else if (a == QLatin1String("--file") && !roundtrip) {
            file = v;
        } else if (a == QLatin1String("--out") && roundtrip) {
            // --out belongs to roundtrip and --file to convert. Given to the other command, each
            // falls through to the unknown argument message.
            out = v;
        } else if (a == QLatin1String("--bars")) {
            if (!n || *n < 1 || *n > 1000000)
                return ConversionUsage("--bars is 1 to 1000000");
            bars = int(*n);
        } else if (a == QLatin1String("--start")) {
            // The upper bound is the largest unsigned 32-bit number. 0 is refused because start
            // keeps 0 for "not given".
            if (!n || *n < 1 || *n > 0xFFFFFFFFLL)
                return ConversionUsage("--start is a time in seconds");
            start = *n;
        } else if (a == QLatin1String("--pane")) {
            if (!n || *n < 0 || *n > 4)
                return ConversionUsage("--pane is 0 to 4");
            pane = int(*n);
        } else {
            return ConversionUsage(qPrintable(QStringLiteral("unknown argument %1").arg(a)));
        }
    }
    if (kind < 0 || file.isEmpty() || (roundtrip && out.isEmpty()))
        return ConversionUsage("--kind, the file and (roundtrip) --out are required");

    const ElementAxisDrawHost host = ElementAxisDrawHost::Fixture(ChartKind(kind), bars, start);
    // Filled for the K-line chart alone; the other kinds hand the converter an empty store.
    CKLineData store;
    if (kind == kChartKLine && !host.FillBarStore(store))
        return ConversionUsage("the fixture bars were refused");
    std::vector<DrawLineItem> items = ReadDrawLineFile(file, ChartKind(kind), CShapeRenderer::ChartBackground());
    CShapeRenderer renderer{ChartKind(kind)};
    renderer.SetOwner(&host, pane);
    std::vector<uint8_t> shown;
    // Fills in the pixel points and one flag per object in shown. The renderer must have its owner
    // and pane before this call.
    UpdatePixelCoords(CDrawPixelConverter(ChartKind(kind), &host, pane, &store), items, renderer, &shown);

    if (roundtrip) {
        if (!WriteDrawLineFile(out, items)) {
            std::fprintf(stderr, "trader-window-probe draw: cannot write %s\n", qPrintable(out));
            return 1;
        }
        return 0;
    }
    std::printf("objects %zu\n", items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        const DrawLineItem& o = items[i];
        // The sign is always printed, so time and offset read as one term: 1000 and 0.5 give
        // 1000+0.500000.
        std::printf("%zu type %d begin %u%+f@%f end %u%+f@%f ", i, o.tool, o.beginTime, o.beginOffset,
                    double(o.beginPrice), o.endTime, o.endOffset, double(o.endPrice));
        // An object without a flag counts as hidden, which also keeps the index inside shown.
        if (i < shown.size() && shown[i])
            std::printf("pixels %d,%d %d,%d\n", o.beginX, o.beginY, o.endX, o.endY);
        else
            std::printf("hidden\n");
    }
    return 0;
}
