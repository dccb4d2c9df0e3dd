// The intraday gallery: the small tick list of a kind-1 and a kind-4
// product (newest at the top, then oldest at the top), the full tick list
// filtered with the check box on and paged back once, the side panel and
// the quick-trade and tick-list page pages, in both skins and the three languages, from the fixture ticks.
#include "chart/intraday/tools/tick_list_gallery.h"

#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/lang/lang_public.h"
#include "chart/intraday/fen_bi_wnd.h"
#include "chart/intraday/full_fen_bi_wnd.h"
#include "chart/intraday/tools/side_panel_fixture.h"
#include "chart/intraday/tools/tick_chart_gallery.h"
#include "chart/intraday/tools/tick_list_fixture.h"
#include "chart/intraday/tools/time_sharing_gallery.h"
#include "chart/kline/tools/gallery_looks.h"
#include "data/server_clock.h"
#include "platform/app_paths.h"
#include "ui/controls/skin_edit_menu.h"
#include "ui/tools/gallery_out_dir.h"
#include "ui/virtual/virtual_screen.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Sizes in pixels; a small page holds two lists and a gap, 2 * 300 + 10 = 610 wide.
constexpr int kSmallWidth = 300;
constexpr int kSmallHeight = 500;
constexpr int kFullWidth = 1200;
constexpr int kFullHeight = 600;

// Places the two small lists side by side: the first spans x 0 to 300, the second 310 to 610. The
// gap of 10 is repeated in smallWidth of TickListPages, so change both together.
void AddSmallLists(CVirtualScreen& host, std::vector<std::unique_ptr<CVirtualWnd>>& panes)
{
    int x = 0;
    for (int32_t code : {tick_list_fixture::kKindOne, tick_list_fixture::kKindFour}) {
        auto list = std::make_unique<CFenBiWnd>();
        host.AddVirtualWnd(list.get(), nullptr, true, paint::Rect(x, 0, x + kSmallWidth, kSmallHeight));
        list->SetActive(true);
        list->SetProduct(code);
        // Moving the unique_ptr leaves the window at its address, so the pointer already given to
        // the host stays good.
        panes.push_back(std::move(list));
        x += kSmallWidth + 10;
    }
}

// The returned reference is good only while panes keeps the window.
CFullFenBiWnd& AddFullList(CVirtualScreen& host, std::vector<std::unique_ptr<CVirtualWnd>>& panes, int32_t code)
{
    auto list = std::make_unique<CFullFenBiWnd>();
    // Taken before the move into panes, after which list is null.
    CFullFenBiWnd& full = *list;
    host.AddVirtualWnd(list.get(), nullptr, true, paint::Rect(0, 0, kFullWidth, kFullHeight));
    panes.push_back(std::move(list));
    full.SetActive(true);
    full.SetProduct(code);
    return full;
}

// Builds only descriptions: each setUp runs later, once per look. Option 3 is therefore set inside
// the lambdas, where it also overrides what the page before left behind.
std::vector<IntradayGalleryPage> TickListPages()
{
    std::vector<IntradayGalleryPage> pages;
    const int smallWidth = 2 * kSmallWidth + 10;
    pages.push_back({QStringLiteral("ticklist-small"), smallWidth, kSmallHeight, [](CVirtualScreen& host, auto& panes) {
                         GetConfig()->m_options[3] = 0;
                         AddSmallLists(host, panes);
                     }});
    pages.push_back(
        {QStringLiteral("ticklist-small-oldest-top"), smallWidth, kSmallHeight, [](CVirtualScreen& host, auto& panes) {
             GetConfig()->m_options[3] = 1;
             AddSmallLists(host, panes);
         }});
    pages.push_back({QStringLiteral("ticklist-full"), kFullWidth, kFullHeight, [](CVirtualScreen& host, auto& panes) {
                         GetConfig()->m_options[3] = 0;
                         CFullFenBiWnd& full = AddFullList(host, panes, tick_list_fixture::kKindOne);
                         // setChecked emits no clicked signal, so the handler is called directly.
                         full.m_pFilterCheck->setChecked(true);
                         full.OnFilterCheck();
                         full.m_pMinEdit->setText(QStringLiteral("5K"));
                         full.m_pMaxEdit->setText(QStringLiteral("2M"));
                         // Both bounds must be in the edits before this call, and paging comes
                         // last so that it moves through the filtered list.
                         full.ApplyFilter();
                         full.OlderPage();
                     }});
    pages.push_back(
        {QStringLiteral("ticklist-full-kind4"), kFullWidth, kFullHeight, [](CVirtualScreen& host, auto& panes) {
             GetConfig()->m_options[3] = 0;
             AddFullList(host, panes, tick_list_fixture::kKindFour);
         }});
    return pages;
}

}  // namespace

// Fills the stores with fixture data once, then paints every page again for each look. Products
// come before their ticks and quotes, and the shared state is put back at the end.
int RunTickListGallery(const QString& out)
{
    // Reads the installation beside the program; writes nothing of a user's.
    QTemporaryDir data;
    // path() has no trailing slash, so one is added. The folder is deleted when data goes out of
    // scope, hence the reset before the return.
    platform::SetDataDirForTesting(data.path() + QLatin1Char('/'));
    // One hour after the fixture's start, so the server time set here doesn't depend on when the
    // gallery runs.
    SetMarketServerTime(tick_list_fixture::kStart + 3600);
    side_panel_fixture::InstallProducts();
    // Both products get the same 1500 ticks, and each quote repeats the last tick's time and price
    // so that list and quote agree.
    const auto ticks = tick_list_fixture::Walk(1500);
    for (int32_t code : {tick_list_fixture::kKindOne, tick_list_fixture::kKindFour}) {
        tick_list_fixture::Receive(code, ticks);
        tick_list_fixture::PutQuote(code, ticks.back().time, ticks.back().price);
    }
    PutSidePanelQuotes(ticks.back().price);
    std::vector<IntradayGalleryPage> pages = TickListPages();
    for (IntradayGalleryPage& page : SidePanelGalleryPages())
        pages.push_back(std::move(page));
    for (IntradayGalleryPage& page : QuickTradeGalleryPages())
        pages.push_back(std::move(page));
    GalleryCount count;
    ForEachGalleryLook(out, [&](const QString& dir, int skin, int) {
        for (const IntradayGalleryPage& page : pages) {
            SetChartColoursOfSkin(skin);  // a page may change them
            GetUserUsageHabit()->m_nTheme = 0;  // the quick-trade pages set their own
            GetUserUsageHabit()->m_nUpDownColorMode = 0;
            std::vector<std::unique_ptr<CVirtualWnd>> panes;  // outlive the host
            {
                // The inner block destroys the host while the panes it points to still exist.
                CVirtualScreen host;
                host.resize(page.width, page.height);
                host.CreateLayer(0);
                page.setUp(host, panes);
                // Must be set before show(): the widget then counts as visible and is laid out
                // without a window appearing.
                host.setAttribute(Qt::WA_DontShowOnScreen);
                host.show();
                // Lets pending layout and paint events run before the picture is taken.
                QCoreApplication::processEvents();
                count.Save(host, QDir(dir).filePath(page.name + QStringLiteral(".png")));
            }
        }
        // The last page may have left other colours, and the tick-list pages don't go through the
        // loop's reset.
        SetChartColoursOfSkin(skin);
        SaveTickListViewPages(dir, count);
    });
    GetConfig()->m_options[3] = 0;
    // Drops the fixture data; RunTimeSharingGallery installs its own afterwards.
    DestroyData();
    platform::SetDataDirForTesting({});
    return count.Report(out);
}

// Runs all three galleries even when one fails and returns the first non-zero code: results 0, 1,
// 2 give 1. A missing output folder gives 2 before anything is painted.
int RunIntradayGalleries()
{
    const QString out = GalleryOutDir("trader-gallery --only intraday --out DIR");
    if (out.isEmpty())
        return 2;
    const int ticks = RunTickListGallery(out);
    const int charts = RunTimeSharingGallery(out);
    const int tickCharts = RunTickChartGallery(out);
    return ticks != 0 ? ticks : charts != 0 ? charts : tickCharts;
}
