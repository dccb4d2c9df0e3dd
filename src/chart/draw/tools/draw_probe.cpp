// trader-window-probe draw: the drawing tools' renderer on a settable pane,
// headless.
//   draw shot --kind kline|fenshi|tick [--pane N] [--size WxH]
//             [--skin 0|1] [--shape CODE:X1,Y1,X2,Y2[:RRGGBB[:TEXT]]]...
//             [--print-plot] --out FILE.png
// paints the pane's shapes over the skin's chart background; --print-plot
// prints the plot rectangle as "plot L T R B". RRGGBB is the colour the
// renderer is given: arrows and texts show it combined with the background
// by exclusive or (K-line texts show it as given), level labels show it.
//   draw hit (the options of shot) --at X,Y
// prints "hit CODE" for the first shape under the point, or "miss", and then
// "handle 0" or "handle 1" when the point lies on a handle of that shape;
// --out is optional and also paints the hit shape's handles.
// astro and shot --astro: draw_probe_gallery.h.
// place, list, text, edit, delete and delete-all on a chart view against a
// dealer: draw_probe_chart.h.
// A malformed argument exits 2.
#include "app/color/color_manager.h"
#include "chart/draw/settable_draw_host.h"
#include "chart/draw/shape_hit_test.h"
#include "chart/draw/shape_renderer.h"
#include "chart/draw/tools/draw_probe.h"
#include "chart/draw/tools/draw_probe_chart.h"
#include "chart/draw/tools/draw_probe_conversion.h"
#include "chart/draw/tools/draw_probe_gallery.h"
#include "platform/colorref_qcolor.h"
#include "platform/paint/dc.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

int Usage(const char* why)
{
    std::fprintf(stderr, "trader-window-probe draw: %s\n", why);
    std::fprintf(stderr, "usage: %s", kDrawProbeUsage);
    return 2;
}

bool ParseInt(const QString& text, int& out)
{
    const std::string s = text.toStdString();
    const char* end = s.data() + s.size();
    const auto [ptr, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && ptr == end && !s.empty();
}

// CODE:X1,Y1,X2,Y2[:RRGGBB[:TEXT]]; the text may hold further colons.
bool ParseShape(const QString& arg, DrawShape& shape)
{
    const QStringList parts = arg.split(QLatin1Char(':'));
    if (parts.size() < 2)
        return false;
    if (!ParseInt(parts[0], shape.type))
        return false;
    const QStringList xy = parts[1].split(QLatin1Char(','));
    if (xy.size() != 4 || !ParseInt(xy[0], shape.x1) || !ParseInt(xy[1], shape.y1) || !ParseInt(xy[2], shape.x2)
        || !ParseInt(xy[3], shape.y2))
        return false;
    shape.colour = 0xFF00FF;
    if (parts.size() >= 3 && !ParseProbeColour(parts[2], shape.colour))
        return false;
    if (parts.size() >= 4) {
        shape.text = parts.mid(3).join(QLatin1Char(':'));
        shape.hasText = shape.text.isEmpty() ? 0 : 1;
        shape.font = DefaultDrawTextFont();
    }
    return true;
}

// The pane layout of the probe's chart: the price pane takes three fifths,
// the four others share the rest.
void LayOut(SettableDrawHost& host, ChartKind kind, int width, int height)
{
    host.width = width;
    host.leftMargin = kind == kChartKLine ? 61 : 66;
    host.firstX = host.leftMargin;
    const int main = height * 3 / 5;
    const int sub = (height - main) / 4;
    int top = 0;
    for (int i = 0; i < 5; ++i) {
        host.panes[size_t(i)].top = top;
        host.panes[size_t(i)].height = i == 0 ? main : sub;
        top += host.panes[size_t(i)].height;
    }
    const size_t n = size_t(std::max(0, int((width - host.leftMargin) / host.pitch)));
    host.times.assign(n, 0);
    // A wavy rise inside the price pane's range, for the regression tools.
    for (size_t i = 0; i < n; ++i) {
        const float price = 96.0f + 8.0f * float(i) / float(n) + 2.5f * float(std::sin(double(i) / 6.0));
        host.prices.push_back(price);
        host.highs.push_back(price + 0.6f + float(i % 3) * 0.3f);
        host.lows.push_back(price - 0.6f - float(i % 4) * 0.3f);
    }
}

}  // namespace

const char kDrawProbeUsage[] =
    "trader-window-probe draw shot --kind kline|fenshi|tick [--pane N] [--size WxH] [--skin 0|1]\n"
    "                           [--shape CODE:X1,Y1,X2,Y2[:RRGGBB[:TEXT]]]... [--astro YYYY-MM-DD] [--print-plot]\n"
    "                           --out FILE.png\n"
    "       trader-window-probe draw hit (the options of shot) --at X,Y [--out FILE.png]\n"
    "       trader-window-probe draw convert|roundtrip ... (drawing files; run it bare for its options)\n"
    "       trader-window-probe draw astro --start YYYY-MM-DD\n"
    "       trader-window-probe draw --dealer DIR --user NAME place|list|text|edit|delete|delete-all CODE\n"
    "                           --kind K ... (a chart view; run it without --kind for its options)\n";

int RunDrawProbe(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (IsDrawProbeChartCommand(args)) {
        // A whole chart view: widgets.
        QApplication app(argc, argv);
        return RunDrawProbeChartCommand(args);
    }
    QGuiApplication app(argc, argv);
    args = app.arguments().mid(1);
    const QString command = args.isEmpty() ? QString() : args.takeFirst();
    if (command == QLatin1String("convert") || command == QLatin1String("roundtrip"))
        return RunDrawProbeConversion(command, args);
    if (command == QLatin1String("astro"))
        return RunDrawProbeAstroTexts(args);
    if (!TakeAstroShotOption(args))
        return Usage("--astro is YYYY-MM-DD");
    const bool hit = command == QLatin1String("hit");
    if (!hit && command != QLatin1String("shot"))
        return Usage("the command is shot, hit, convert, roundtrip, astro or (with --dealer) a chart command");

    int kind = -1, pane = 0, width = 1000, height = 600, skin = 0;
    bool printPlot = false, hasAt = false;
    int atX = 0, atY = 0;
    QString out;
    std::vector<DrawShape> shapes;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--print-plot")) {
            printPlot = true;
            continue;
        }
        if (!hasValue)
            return Usage(qPrintable(QStringLiteral("%1 needs a value").arg(a)));
        const QString v = args[++i];
        if (a == QLatin1String("--kind")) {
            kind = v == QLatin1String("kline") ? kChartKLine
                 : v == QLatin1String("fenshi") ? kChartTimeSharing
                 : v == QLatin1String("tick") ? kChartTick
                                               : -1;
            if (kind < 0)
                return Usage("--kind is kline, fenshi or tick");
        } else if (a == QLatin1String("--pane")) {
            if (!ParseInt(v, pane) || pane < 0 || pane > 4)
                return Usage("--pane is 0 to 4");
        } else if (a == QLatin1String("--size")) {
            const QStringList wh = v.split(QLatin1Char('x'));
            if (wh.size() != 2 || !ParseInt(wh[0], width) || !ParseInt(wh[1], height) || width < 1 || height < 1
                || width > 10000 || height > 10000)
                return Usage("--size is WxH, 1 to 10000 each");
        } else if (a == QLatin1String("--skin")) {
            if (!ParseInt(v, skin) || (skin != 0 && skin != 1))
                return Usage("--skin is 0 or 1");
        } else if (a == QLatin1String("--shape")) {
            DrawShape s;
            if (!ParseShape(v, s))
                return Usage(qPrintable(QStringLiteral("malformed --shape %1").arg(v)));
            shapes.push_back(s);
        } else if (a == QLatin1String("--at") && hit) {
            const QStringList xy = v.split(QLatin1Char(','));
            if (xy.size() != 2 || !ParseInt(xy[0], atX) || !ParseInt(xy[1], atY))
                return Usage("--at is X,Y");
            hasAt = true;
        } else if (a == QLatin1String("--out")) {
            out = v;
        } else {
            return Usage(qPrintable(QStringLiteral("unknown argument %1").arg(a)));
        }
    }
    if (kind < 0)
        return Usage("--kind is required");
    if (hit && !hasAt)
        return Usage("--at is required");
    if (!hit && out.isEmpty() && !printPlot)
        return Usage("--out is required");

    SettableDrawHost host;
    LayOut(host, ChartKind(kind), width, height);
    CShapeRenderer renderer{ChartKind(kind)};
    renderer.SetOwner(&host, pane);
    renderer.UpdatePlotRect();
    const paint::Rect plot = renderer.PlotRect();
    if (printPlot)
        std::printf("plot %d %d %d %d\n", plot.left, plot.top, plot.right, plot.bottom);
    if (out.isEmpty() && !hit)
        return 0;

    for (const DrawShape& s : shapes)
        renderer.AddShape({s.x1, s.y1}, {s.x2, s.y2}, s.type, s.colour, s.hasText, &s);
    QImage layer(width, height, QImage::Format_RGB32);
    // The renderer combines arrows, texts and labels with the skin's chart
    // background.
    GetColorManager()->m_nSkin = skin;
    const COLORREF back = GetColorManager()->GetColor(CLR_DIALOG_BACK, skin);
    layer.fill(platform::ToQColor(back));
    {
        paint::Dc dc(&layer);
        renderer.DrawAll(&dc);
        if (hit) {
            if (renderer.HitTest(atX, atY)) {
                std::printf("hit %d\n", renderer.m_hitShape.type);
                // The handles are where the manager would paint them.
                renderer.DrawHandles(&dc, renderer.m_hitShape);
                int which = 0;
                if (renderer.HitHandle(which, renderer.m_hitShape, atX, atY))
                    std::printf("handle %d\n", which);
            } else {
                std::printf("miss\n");
            }
        }
    }
    if (out.isEmpty())
        return 0;
    if (!layer.save(out)) {
        std::fprintf(stderr, "trader-window-probe draw: cannot write %s\n", qPrintable(out));
        return 1;
    }
    return 0;
}
