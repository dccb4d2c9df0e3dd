// The intraday gallery: the tick chart of a walk of ticks with MACD and
// VOL below the prices: following the newest tick with the last-price line
// and tags, scrolled back (neither), zoomed to 128 pixels per tick, the
// four placements of the price axis and the price strip, the cross cursor
// with its labels and data box (on the price pane and on a sub-pane near
// the left edge, where the box moves right), and a rubber band; in both
// skins and the three languages.
#include "chart/intraday/tools/tick_chart_gallery.h"

#include "chart/intraday/tick_wnd.h"
#include "chart/intraday/tools/tick_list_fixture.h"
#include "chart/intraday/tools/time_sharing_fixture.h"
#include "chart/intraday/tools/time_sharing_gallery.h"
#include "chart/kline/tools/gallery_looks.h"
#include "data/price_format.h"
#include "data/server_clock.h"
#include "platform/app_paths.h"
#include "ui/controls/indicator_table.h"
#include "ui/virtual/virtual_screen.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

// Named, so its pages stay apart from the time-sharing gallery's in a batch.
namespace tick_chart_gallery {

using namespace tick_list_fixture;

constexpr int kWidth = 1332;
constexpr int kHeight = 700;
constexpr int kCursorHeight = 450;
constexpr int kTicks = 4000;

using Charts = std::vector<std::unique_ptr<CTickWnd>>;

struct Look {
    double pixelsPerTick = 4.0;
    int rightSpace = CTickWnd::kDefaultRightSpace;
    int scrolls = 0;
    bool axisRight = true;
    bool strip = true;
};

CTickWnd& AddChart(CVirtualScreen& host, Charts& charts, const paint::Rect& rect, const Look& look)
{
    GetConfig()->SetDisplayOption(290, look.axisRight ? 1 : 0);
    GetConfig()->SetDisplayOption(286, look.strip ? 1 : 0);
    CTickWnd::ResetGlobalSnapshot();  // the default panes: MACD under the prices
    charts.push_back(std::make_unique<CTickWnd>());
    CTickWnd& chart = *charts.back();
    host.AddVirtualWnd(&chart, nullptr, true, rect);
    chart.m_subIndicators[1].name = QStringLiteral("VOL");
    chart.SetPaneVisible(2, true);
    chart.m_dPixelsPerTick = look.pixelsPerTick;
    chart.m_nRightSpace = look.rightSpace;
    chart.SetActive(true);
    chart.SetProduct(kKindOne, true);
    for (int i = 0; i < look.scrolls; ++i)
        chart.ScrollLeft();
    return chart;
}

// The pointer there with the cross cursor on, as the host reports it.
void CrossCursorAt(CTickWnd& chart, int x, int y)
{
    chart.OnChartCommand(CTickWnd::kCommandCrossCursor);
    chart.OnMouseEnter();
    chart.OnMouseMove(x, y);
}

struct Page {
    QString name;
    int height = kHeight;
    std::function<void(CVirtualScreen&, Charts&)> setUp;
};

std::vector<Page> Pages()
{
    const auto whole = [](Look look) {
        return [look](CVirtualScreen& host, Charts& charts) {
            AddChart(host, charts, paint::Rect(0, 0, kWidth, kHeight), look);
        };
    };
    std::vector<Page> pages;
    pages.push_back({QStringLiteral("tick-following"), kHeight, whole({})});
    Look scrolled;
    scrolled.scrolls = 3;
    pages.push_back({QStringLiteral("tick-scrolled"), kHeight, whole(scrolled)});
    Look zoom;
    zoom.pixelsPerTick = 128.0;
    zoom.rightSpace = 0;  // nine slots: every one a tick
    pages.push_back({QStringLiteral("tick-zoom-128"), kHeight, whole(zoom)});
    for (const bool right : {false, true})
        for (const bool strip : {true, false}) {
            Look placed;
            placed.axisRight = right;
            placed.strip = strip;
            pages.push_back({QStringLiteral("tick-axis-%1-strip-%2")
                                 .arg(right ? QStringLiteral("right") : QStringLiteral("left"),
                                      strip ? QStringLiteral("on") : QStringLiteral("off")),
                             kHeight, whole(placed)});
        }
    pages.push_back({QStringLiteral("tick-cursor"), 2 * kCursorHeight, [](CVirtualScreen& host, Charts& charts) {
                         CTickWnd& top = AddChart(host, charts, paint::Rect(0, 0, kWidth, kCursorHeight), {});
                         CrossCursorAt(top, 800, 120);
                         CTickWnd& bottom =
                             AddChart(host, charts, paint::Rect(0, kCursorHeight, kWidth, 2 * kCursorHeight), {});
                         CrossCursorAt(bottom, 30, bottom.GetPlotTop(1) + 20);
                     }});
    pages.push_back({QStringLiteral("tick-rubber-band"), kHeight, [](CVirtualScreen& host, Charts& charts) {
                         CTickWnd& chart = AddChart(host, charts, paint::Rect(0, 0, kWidth, kHeight), {});
                         chart.OnMouseMove(700, 300);
                         chart.OnLButtonDown(700, 300);
                         chart.OnMouseMove(400, 120);
                     }});
    return pages;
}

int Run(const QString& out)
{
    QTemporaryDir data;
    platform::SetDataDirForTesting(data.path() + QLatin1Char('/'));
    SetMarketValueTexts({&FormatPrice, &FormatVolume, &FormatAmount});  // as the terminal registers them
    time_sharing_fixture::InstallFormulas();
    tick_list_fixture::InstallProducts();
    const std::vector<Tick> ticks = Walk(kTicks);
    SetMarketServerTime(ticks.back().time + 1);
    Receive(kKindOne, ticks);
    PutQuote(kKindOne, ticks.back().time, ticks.back().price, 0.05f);
    const int axisRight = GetConfig()->DisplayOption(290);
    const int strip = GetConfig()->DisplayOption(286);
    GalleryCount count;
    ForEachGalleryLook(out, [&](const QString& dir, int skin, int) {
        SetChartColoursOfSkin(skin);
        for (const Page& page : Pages()) {
            Charts charts;  // outlive the host
            {
                CVirtualScreen host;
                host.resize(kWidth, page.height);
                for (int layer = 0; layer < 3; ++layer)
                    host.CreateLayer(layer);
                page.setUp(host, charts);
                host.setAttribute(Qt::WA_DontShowOnScreen);
                host.show();
                QCoreApplication::processEvents();
                count.Save(host, QDir(dir).filePath(page.name + QStringLiteral(".png")));
            }
        }
    });
    GetConfig()->SetDisplayOption(290, axisRight);
    GetConfig()->SetDisplayOption(286, strip);
    GetConfig()->m_colors = DefaultChartColors();
    CTickWnd::ResetGlobalSnapshot();
    DestroyData();
    platform::SetDataDirForTesting({});
    return count.Report(out);
}

}  // namespace tick_chart_gallery

int RunTickChartGallery(const QString& out) { return tick_chart_gallery::Run(out); }
