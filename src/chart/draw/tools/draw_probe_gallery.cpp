/*
 * Renders PNG pictures of each listed drawing tool on three chart kinds, plus one of the
 * astronomical table, and prints that table's texts. RunToolGallery sets the skin and the table
 * switch in process-wide state, then calls PaintGalleryPicture for each tool and chart kind. That
 * function lays out a stand-alone host over a fixed walk, turns placements into shapes, paints the
 * chart and draws the shapes over it. Skin and table state must be set before a picture is
 * painted, because colours and the table are read from there. The astro command and option share
 * one date parser, which counts from local midnight.
 */
#include "chart/draw/tools/draw_probe_gallery.h"

#include "app/color/color_manager.h"
#include "chart/draw/astro_cycle_table.h"
#include "chart/draw/draw_model.h"
#include "chart/draw/settable_draw_host.h"
#include "chart/draw/shape_renderer.h"
#include "chart/kline/kline_paint_style.h"
#include "platform/colorref_qcolor.h"
#include "platform/paint/dc.h"
#include "platform/paint/dc_shapes.h"
#include "ui/tools/gallery_skin_language.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kGalleryPictureWidth = 960;
constexpr int kGalleryPictureHeight = 420;
constexpr int kGalleryCaptionHeight = 18;  // the pane's title strip: the caption
constexpr int kGalleryElements = 120;
// COLORREF keeps red in the low byte: 0x00C0FF is red 255, green 192, blue 0.
constexpr COLORREF kGalleryObjectColour = 0x00C0FF;  // amber on both skins

struct GalleryChartKind {
    ChartKind kind;
    const char* name;
};
constexpr GalleryChartKind kGalleryKinds[] = {
    {kChartKLine, "kline"},
    {kChartTimeSharing, "fenshi"},
    {kChartTick, "tick"},
};

// One element of the walk: open, close, high and low.
struct GalleryElement {
    float open, close, high, low;
};

// A fixed walk: the same pictures on every run.
std::vector<GalleryElement> GalleryWalk()
{
    std::vector<GalleryElement> walk;
    // The fixed seed and the wrap of uint32_t arithmetic make the sequence repeatable. Each
    // element takes four draws in the order open, close, high, low, so a draw added or moved
    // changes all the pictures.
    uint32_t state = 20240301u;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        // The top 24 bits fit a float exactly; divided by 2^24 they give 0 up to but not including
        // 1, so the result can be -0.5 but not 0.5.
        return float(state >> 8) / float(1u << 24) - 0.5f;  // -0.5 .. 0.5
    };
    float close = 100.0f;
    for (int i = 0; i < kGalleryElements; ++i) {
        GalleryElement e{};
        e.open = close + next() * 0.6f;
        // The body spans at most about 1.2 either way, and the added 0.05 makes the walk drift
        // upwards. The wicks below add 0 to 0.8 beyond the body, so high and low enclose open and
        // close.
        e.close = e.open + next() * 2.4f + 0.05f;
        e.high = std::max(e.open, e.close) + (next() + 0.5f) * 0.8f;
        e.low = std::min(e.open, e.close) - (next() + 0.5f) * 0.8f;
        walk.push_back(e);
        close = e.close;
    }
    return walk;
}

// The chart of a picture: one price pane with a caption strip over the
// walk's 120 elements, the last one near the plot's right border.
void LayOutGalleryChart(SettableDrawHost& host, ChartKind kind, const std::vector<GalleryElement>& walk)
{
    host.width = kGalleryPictureWidth;
    host.leftMargin = kind == kChartKLine ? 61 : 66;
    host.firstX = host.leftMargin + 4;
    host.panes[0] = {0, kGalleryPictureHeight, kGalleryCaptionHeight};
    for (int i = 1; i < 5; ++i)
        host.panes[size_t(i)] = {kGalleryPictureHeight, 0, 0};
    // A temporary renderer works out the plot rectangle from the host. Width, margin and panes are
    // therefore set before it, and the pitch, which needs the plot's right edge, after it.
    CShapeRenderer probe(kind);
    probe.SetOwner(&host, 0);
    const paint::Rect plot = probe.ComputePlotRect();
    const double room = plot.right - host.firstX - 16;
    // The K-line pitch is cut to whole pixels so that candles are evenly spaced; the other charts
    // keep the fraction. A room of 850 pixels gives 7 for candles, with bars 5 wide, and about
    // 7.08 for a price line.
    host.pitch = kind == kChartKLine ? double(int(room / kGalleryElements)) : room / kGalleryElements;
    host.barWidth = std::max(1, int(host.pitch) - 2);
    // The walk must not be empty, since front() has no element to return then.
    float lo = walk.front().low, hi = walk.front().high;
    host.times.clear();
    host.prices.clear();
    host.highs.clear();
    host.lows.clear();
    for (const GalleryElement& e : walk) {
        lo = std::min(lo, e.low);
        hi = std::max(hi, e.high);
        // The four lists grow together, so one index means the same element in each. The times are
        // all 0: the walk has no dates.
        host.times.push_back(0);
        host.prices.push_back(e.close);
        host.highs.push_back(e.high);
        host.lows.push_back(e.low);
    }
    // A margin of 15% of the range goes on both sides: a walk from 90 to 110 gets a scale from 87
    // to 113.
    const float margin = (hi - lo) * 0.15f;
    host.panes[0].priceTop = hi + margin;
    host.panes[0].priceBottom = lo - margin;
}

// What lies under the shapes: the skin's chart ground, the plot's frame,
// the walk (candles on the K-line chart, a price line on the others) and
// the caption.
void PaintGalleryChart(paint::Dc& dc, const SettableDrawHost& host, ChartKind kind, const paint::Rect& plot,
                       const std::vector<GalleryElement>& walk, const QString& caption)
{
    dc.FillSolidRect(paint::Rect(0, 0, kGalleryPictureWidth, kGalleryPictureHeight), CShapeRenderer::ChartBackground());
    dc.FrameRect(paint::Rect(plot.left, plot.top, plot.right + 1, plot.bottom + 1), kline_paint::FrameColour());
    const auto yOf = [&host](float price) { return int(host.PriceToY(price, 0)); };
    if (kind == kChartKLine) {
        for (size_t i = 0; i < walk.size(); ++i) {
            const GalleryElement& e = walk[i];
            const int x = host.BarToX(int(i));
            // An element that closes where it opened counts as rising and is painted red
            // (0x4646FF); a falling one is green.
            const COLORREF colour = e.close >= e.open ? 0x4646FF : 0x3CC83C;
            // The wick is one column wide in the middle of the bar: with barWidth 5 it stands at x
            // + 2. The extra row at the bottom keeps it visible when high and low share a row.
            dc.FillSolidRect(paint::Rect(x + host.barWidth / 2, yOf(e.high), x + host.barWidth / 2 + 1, yOf(e.low) + 1),
                             colour);
            // Rows grow downwards, so the higher price gives the top. The body is at least one row
            // high, or an element with equal open and close would vanish.
            const int top = yOf(std::max(e.open, e.close)), bottom = yOf(std::min(e.open, e.close));
            dc.FillSolidRect(paint::Rect(x, top, x + host.barWidth, std::max(bottom, top + 1)), colour);
        }
    } else {
        std::vector<QPoint> line;
        for (size_t i = 0; i < walk.size(); ++i)
            line.emplace_back(host.BarToX(int(i)), yOf(walk[i].close));
        const paint::Pen old = dc.SelectPen({paint::PenStyle::Solid, 1, kline_paint::AxisTextColour()});
        paint::Polyline(dc, line.data(), int(line.size()));
        dc.SelectPen(old);
    }
    dc.SetBkMode(paint::TRANSPARENT);
    dc.SetTextColor(kline_paint::AxisTextColour());
    dc.DrawText(caption, paint::Rect(plot.left + 4, 0, plot.right, kGalleryCaptionHeight),
                paint::DT_LEFT | paint::DT_VCENTER | paint::DT_SINGLELINE);
}

// The points of a tool in the plot, as fractions of its width and height,
// chosen so that every part of the shape shows.
struct GalleryPlacement {
    int code;
    // Tools with the same point twice are placed by one point. A fraction scales the plot's size:
    // with left 61 and width 800, x1 = 0.2 becomes column 221.
    float x1, y1, x2, y2;
};
constexpr GalleryPlacement kGalleryPlacements[] = {
    {ToolSegment, 0.2f, 0.7f, 0.6f, 0.3f},
    {ToolHorizontal, 0.4f, 0.45f, 0.4f, 0.45f},
    {ToolVertical, 0.5f, 0.5f, 0.5f, 0.5f},
    {ToolUp45, 0.3f, 0.85f, 0.3f, 0.85f},
    {ToolParallel, 0.2f, 0.6f, 0.5f, 0.4f},
    {ToolSpeedLines, 0.15f, 0.85f, 0.45f, 0.35f},
    {ToolGannFan, 0.15f, 0.85f, 0.45f, 0.35f},
    {ToolGoldenSection, 0.35f, 0.6f, 0.6f, 0.4f},
    {ToolPercentage, 0.3f, 0.85f, 0.6f, 0.15f},
    {ToolRegressionBand, 0.1f, 0.5f, 0.7f, 0.5f},
    {ToolRegressionChannel, 0.1f, 0.5f, 0.6f, 0.5f},
    {ToolCycleLines, 0.1f, 0.5f, 0.18f, 0.5f},
    {ToolFibCycle, 0.05f, 0.5f, 0.05f, 0.5f},
    {ToolUpArrow, 0.5f, 0.5f, 0.5f, 0.5f},
    {ToolDownArrow, 0.5f, 0.5f, 0.5f, 0.5f},
    {ToolRectangle, 0.3f, 0.3f, 0.6f, 0.65f},
    {ToolText, 0.4f, 0.4f, 0.4f, 0.4f},
    {ToolStraightLine, 0.3f, 0.6f, 0.5f, 0.4f},
    {ToolDown45, 0.3f, 0.15f, 0.3f, 0.15f},
    {ToolSineCurve, 0.2f, 0.5f, 0.3f, 0.25f},
    {ToolArc, 0.3f, 0.35f, 0.5f, 0.7f},
    {ToolComplexPercentage, 0.3f, 0.9f, 0.6f, 0.1f},
    {ToolUpRightArrow, 0.5f, 0.5f, 0.5f, 0.5f},
    {ToolUpLeftArrow, 0.5f, 0.5f, 0.5f, 0.5f},
    {ToolDownRightArrow, 0.5f, 0.5f, 0.5f, 0.5f},
    {ToolDownLeftArrow, 0.5f, 0.5f, 0.5f, 0.5f},
};

bool IsGalleryArrow(int code)
{
    // The range test covers the four diagonal arrows and depends on their codes being consecutive,
    // from ToolUpRightArrow to ToolDownLeftArrow.
    return code == ToolUpArrow || code == ToolDownArrow || (code >= ToolUpRightArrow && code <= ToolDownLeftArrow);
}

// One shape as the manager hands it over: arrows and texts in the colour
// that shows the object colour on the chart ground (the K-line text
// painter combines it with the ground itself).
DrawShape GalleryShape(const GalleryPlacement& p, ChartKind kind, const paint::Rect& plot)
{
    DrawShape s;
    s.type = p.code;
    s.x1 = plot.left + int(p.x1 * plot.Width());
    s.y1 = plot.top + int(p.y1 * plot.Height());
    s.x2 = plot.left + int(p.x2 * plot.Width());
    s.y2 = plot.top + int(p.y2 * plot.Height());
    // This depends on the current skin's ground, so the skin must be set first. By exclusive or, a
    // ground of 0xFFFFFF turns 0x00C0FF into 0xFF3F00, and combining that with the ground again
    // gives 0x00C0FF back.
    const COLORREF shown = XorColor(kGalleryObjectColour, CShapeRenderer::ChartBackground());
    s.colour = kGalleryObjectColour;
    if (IsGalleryArrow(p.code) || (p.code == ToolText && kind != kChartKLine))
        s.colour = shown;
    if (p.code == ToolText) {
        s.hasText = 1;
        s.text = QStringLiteral("Text 文字 123");
        s.font = DefaultDrawTextFont();
    }
    return s;
}

void SetGallerySkin(int skin)
{
    // Writes the skin straight into the shared colour manager, so it affects whatever asks for
    // colours afterwards; RunToolGallery keeps the earlier value for this reason.
    GetColorManager()->m_nSkin = skin;
}

bool SaveGalleryPicture(const QImage& image, const QString& path, int& written)
{
    // QImage picks the file format from the path's suffix. The counter grows on success alone, so
    // the final count is of files really written.
    if (!image.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    ++written;
    return true;
}

int64_t LocalMidnightOf(const QDate& date)
{
    // Midnight is taken in the machine's time zone, so the same date gives different seconds in
    // different zones.
    return QDateTime(date, QTime(0, 0)).toSecsSinceEpoch();
}

// The picture of one chart kind with the given shapes.
QImage PaintGalleryPicture(ChartKind kind, const std::vector<GalleryPlacement>& placements, const QString& caption)
{
    // Built on the first call and shared by later ones, so all pictures show the same walk. Host
    // and renderer are new on each call, so no shape carries over to the next picture.
    static const std::vector<GalleryElement> walk = GalleryWalk();
    SettableDrawHost host;
    LayOutGalleryChart(host, kind, walk);
    CShapeRenderer renderer(kind);
    renderer.SetOwner(&host, 0);
    // The plot rectangle is refreshed from the laid-out host before it is read, because the
    // shapes' fractions are turned into pixels with it.
    renderer.UpdatePlotRect();
    const paint::Rect plot = renderer.PlotRect();
    for (const GalleryPlacement& p : placements) {
        const DrawShape s = GalleryShape(p, kind, plot);
        renderer.AddShape({s.x1, s.y1}, {s.x2, s.y2}, s.type, s.colour, s.hasText, &s);
    }
    // QImage leaves its pixels uninitialised here. PaintGalleryChart starts by filling the whole
    // picture and must run before DrawAll, or it would cover the shapes.
    QImage picture(kGalleryPictureWidth, kGalleryPictureHeight, QImage::Format_RGB32);
    paint::Dc dc(&picture);
    PaintGalleryChart(dc, host, kind, plot, walk, caption);
    renderer.DrawAll(&dc);
    return picture;
}

// Every tool on each chart kind and the astronomical table, into
// OUT/<skin>/ for each skin asked for.
int RunToolGallery(const QString& out, const std::vector<int>& skins)
{
    // Skin and draw state are copied here because the loop changes both; they are put back after
    // the last skin.
    const int skinBefore = GetColorManager()->m_nSkin;
    const ChartDrawState stateBefore = GetChartDrawState();
    int written = 0;
    bool ok = true;
    for (int skin : skins) {
        // Each skin serves as an index into the name table, so it must be a valid one.
        const QString dir = QDir(out).filePath(QString::fromLatin1(kGallerySkinNames[skin]));
        if (!QDir().mkpath(dir)) {
            std::fprintf(stderr, "trader-gallery: cannot make %s\n", qPrintable(dir));
            return 1;
        }
        SetGallerySkin(skin);
        // The table is switched off again for each skin, since the previous skin's astro picture
        // left it on.
        GetChartDrawState().astroMarksShown = false;
        for (const GalleryChartKind& k : kGalleryKinds) {
            for (const GalleryPlacement& p : kGalleryPlacements) {
                const DrawToolInfo* info = FindDrawTool(p.code);
                const QString caption = QStringLiteral("%1 (%2) - %3, skin %4")
                                            .arg(QString::fromUtf8(info ? info->menuEn : "?"))
                                            .arg(p.code)
                                            .arg(QString::fromLatin1(k.name))
                                            .arg(skin);
                const QString path = QDir(dir).filePath(QStringLiteral("tool-%1-%2.png").arg(p.code).arg(k.name));
                // The &= operator does not short-circuit, so a failed save leaves the remaining
                // pictures to be made and just turns the exit code to 1. A skin yields 26 tools on
                // 3 charts plus the table, 79 files.
                ok &= SaveGalleryPicture(PaintGalleryPicture(k.kind, {p}, caption), path, written);
            }
        }
        // The K-line price pane with the table counted from a fixed date.
        GetChartDrawState().astroMarksShown = true;
        GetChartDrawState().astroReferenceTime = LocalMidnightOf(QDate(2024, 3, 1));
        const QString caption = QStringLiteral("Astronomical cycles from 2024-03-01 - kline, skin %1").arg(skin);
        ok &= SaveGalleryPicture(PaintGalleryPicture(kChartKLine, {}, caption),
                                 QDir(dir).filePath(QStringLiteral("astro.png")), written);
    }
    GetChartDrawState() = stateBefore;
    SetGallerySkin(skinBefore);
    std::printf("%d pictures in %s\n", written, qPrintable(out));
    return ok ? 0 : 1;
}

bool ParseGalleryDate(const QString& text, int64_t& seconds)
{
    // The text must be a real calendar date: 2024-02-30 is rejected. On failure the caller's
    // seconds stay as they were.
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return false;
    seconds = LocalMidnightOf(date);
    return true;
}

int RunAstroTexts(const QStringList& args)
{
    int64_t start = 0;
    // The size is tested first, which keeps the accesses to args[0] and args[1] within the list.
    if (args.size() != 2 || args[0] != QLatin1String("--start") || !ParseGalleryDate(args[1], start)) {
        std::fprintf(stderr, "usage: trader-window-probe draw astro --start YYYY-MM-DD\n");
        return 2;
    }
    // The current time goes in next to the start date, so the texts may differ from one run to
    // another.
    const AstroCycleTexts texts = MakeAstroCycleTexts(start, QDateTime::currentSecsSinceEpoch());
    std::printf("%s\n", qPrintable(texts.title));
    std::printf("%s\n", qPrintable(QStringList(texts.headings.begin(), texts.headings.end()).join(QLatin1Char(' '))));
    for (const auto& row : texts.rows)
        std::printf("%s\n", qPrintable(QStringList(row.begin(), row.end()).join(QLatin1Char(' '))));
    return 0;
}

}  // namespace

int RunDrawGallery()
{
    const QString out = GalleryOutDir("trader-gallery --only draw --out DIR [--skin 0|1]");
    // An empty directory ends the run with 2 before anything is drawn.
    if (out.isEmpty())
        return 2;
    return RunToolGallery(out, GallerySkins());
}

int RunDrawProbeAstroTexts(const QStringList& args)
{
    return RunAstroTexts(args);
}

bool TakeAstroShotOption(QStringList& args)
{
    // A missing option is no error: the list stays as it is and the result is true. The date is
    // checked before anything changes, so a failure leaves both the list and the draw state alone.
    const int at = int(args.indexOf(QStringLiteral("--astro")));
    if (at < 0)
        return true;
    int64_t start = 0;
    if (at + 1 >= args.size() || !ParseGalleryDate(args[at + 1], start))
        return false;
    // Option and date go together, so later parsing does not meet them: "a --astro 2024-03-01 b"
    // becomes "a b".
    args.remove(at, 2);
    GetChartDrawState().astroMarksShown = true;
    GetChartDrawState().astroReferenceTime = start;
    return true;
}
