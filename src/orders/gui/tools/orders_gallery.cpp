// The orders gallery: the order window's pages offscreen, from the
// fixture's gold product and quotes: the market page and the expanded
// pending page in both skins, the modify, failure and time-out pages, and
// the market page in English, the success pages of a market order and of a
// pending order; the one-click, close and stop-loss / take-profit windows'
// pages in both skins; every page also in each skin and language under
// DIR/<skin>/<language>/.
#include "orders/gui/tools/orders_gallery.h"
#include "orders/gui/one_click_window.h"
#include "orders/gui/close_dialog.h"
#include "orders/gui/tools/order_dialog_driver.h"
#include "orders/gui/tools/order_dialog_fixture.h"
#include "orders/gui/tools/stops_dialog_fixture.h"

#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/gui/wave_player.h"
#include "app/lang/lang_public.h"
#include "libs/protocol/result_codes.h"
#include "platform/app_paths.h"
#include "trade/hub/trading_module.h"
#include "ui/controls/skin_dialog.h"
#include "ui/tools/gallery_out_dir.h"
#include "ui/tools/gallery_picture_saver.h"
#include "ui/tools/gallery_skin_language.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <functional>

namespace {

using namespace order_dialog_fixture;

// Renders the order, close, stop-loss / take-profit and one-click windows offscreen and writes
// each page as a PNG. RunOrdersGallery walks skins and languages; Apply puts the pair into
// process-wide settings, so it runs before any window of that pass is built. Each render function
// installs the fixture's store, builds a fresh window over recording services, lets the page's own
// function bring it to its state, and hands it to GrabAndHide. Result pages are reached by calling
// the windows' result handlers directly, with no dealer behind them.
void Apply(int skin, int lang)
{
    // The skin is held by both the colour manager and the configuration, and the two are set
    // together so that they agree whichever one a window reads.
    GetColorManager()->m_nSkin = skin;
    GetConfig()->m_nSkin = skin;
    GetUserUsageHabit()->m_nTheme = 0;
    GetLangPublic()->SetLanguage(lang);
    TradingModule().languageIndex = lang;
    // The trading module numbers languages in its own way: 2 (English) becomes 1, 1 becomes 3, and
    // anything else, such as 0 (simplified Chinese), becomes 2.
    TradingModule().languageCode = lang == 2 ? 1 : (lang == 1 ? 3 : 2);
}

// A page: its picture's name and what brings the window to it.
template <typename Window>
struct WindowPage {
    const char* name;
    // Called on a window that is already shown. An empty std::function would throw when called, so
    // a page that needs no steps carries a lambda with an empty body.
    std::function<void(Window&)> setUp;
};
using Page = WindowPage<CDlgOdd>;

// The window as it is painted once the events are through, then hidden.
QImage GrabAndHide(QWidget& window)
{
    // Events queued by the page's steps are handled first; without this the picture could miss
    // updates they still have to make.
    QCoreApplication::processEvents();
    QImage image = window.grab().toImage();
    window.hide();
    return image;
}

// Everything is built anew for each picture, so nothing one page did to its window carries over to
// the next. The services hold plain pointers to the subscription and the sender, which are
// therefore declared before the dialog and destroyed after it.
QImage Render(const Page& page)
{
    InstallStore();
    RecordingOrderQuoteSubscription subscription;
    RecordingTradeRequestSender sender;
    OrderDialogServices services;
    services.subscription = &subscription;
    services.sender = &sender;
    services.isGuest = [] { return false; };
    CDlgOdd dlg(services);
    // Has to be set before show(): the dialog then counts as visible and is laid out, but nothing
    // appears on the screen.
    dlg.setAttribute(Qt::WA_DontShowOnScreen);
    dlg.show();
    LoadGold(dlg, 1);
    page.setUp(dlg);
    return GrabAndHide(dlg);
}

// The table is built once and its functions run again for each skin and language, so they must
// work on the window passed in and keep no state of their own.
const std::vector<Page>& Pages()
{
    static const std::vector<Page> pages = {
        {"order-market", [](CDlgOdd&) {}},
        {"order-pending-expanded",
         [](CDlgOdd& d) {
             d.SetPage(OrderPage::Pending);
             d.OnToggleStops();
             // Writing the check state directly is not a click, so the box's message is handed to
             // the window by hand on the next line.
             d.StopBox(false)->m_nCheck = 1;
             d.OnWindowMessage({CDlgOdd::kMsgStopLossBox, 0, 0, nullptr});
             d.OnWindowMessage({CDlgOdd::kMsgBuyLimit, 0, 0, nullptr});
         }},
        {"order-modify",
         [](CDlgOdd& d) {
             // The order number lies above 2147483647, so the page shows a number that needs the
             // whole unsigned range.
             d.SetModify(true, 3000000123u);
             d.OnWindowMessage({CDlgOdd::kMsgSellLimit, 0, 0, nullptr});
         }},
        {"order-failure", [](CDlgOdd& d) { d.ShowResult(19, false); }},
        {"order-timeout", [](CDlgOdd& d) { d.ShowResult(kResultTimeout, false); }},
        {"order-success-market",
         [](CDlgOdd& d) {
             TradeRequest request;
             request.kind = kRequestMarketOrder;
             // The cycle is started by hand with a request of the matching kind, so the result
             // handler below has a request to answer although nobody pressed Enter.
             d.Cycle().Start(request);
             QMR7_CHICANG_INDENT row;
             row.idText = QStringLiteral("31337");
             row.code = "XAUUSD";
             row.direction = 1;
             row.lots = 0.5;
             // The row is a buy, and a buy opens at the ask.
             row.openPrice = kAsk;
             row.stoploss = 2000;
             row.takeprofit = 2100;
             d.OnMarketOrderResult(&row, 0);
         }},
        {"order-success-pending",
         [](CDlgOdd& d) {
             TradeRequest request;
             request.kind = kRequestPendingOrder;
             d.Cycle().Start(request);
             QMR7_DATA_ORDER order;
             order.id = 4711;
             order.symbol = QStringLiteral("XAUUSD");
             order.dir = 2;
             order.type = 2;
             order.volume = 1;
             order.price = 2050.5;
             order.usedip = 1;
             order.winpoint = 300;
             order.orderTime = 1700000000;
             d.OnPendingOrderResult(&order, 0, 0);
         }},
    };
    return pages;
}

// The one-click window's pages, from an order of the fixture's gold.
using OneClickPage = WindowPage<CDlgFlashTradeShow>;

// RenderOneClick has already sent the order when these functions run. The first page leaves it
// waiting; the others answer it with a fill, with a refusal code or with the time-out code, the
// last two without a row.
const std::vector<OneClickPage>& OneClickPages()
{
    static const std::vector<OneClickPage> pages = {
        {"oneclick-waiting", [](CDlgFlashTradeShow&) {}},
        {"oneclick-fill",
         [](CDlgFlashTradeShow& w) {
             const QMR7_CHICANG_INDENT row = GoldFillRow();
             w.OnTradeResult(&row, 0);
         }},
        {"oneclick-refusal", [](CDlgFlashTradeShow& w) { w.OnTradeResult(nullptr, 19); }},
        {"oneclick-timeout", [](CDlgFlashTradeShow& w) { w.OnTradeResult(nullptr, kResultTimeout); }},
    };
    return pages;
}

// ---- the close window on a gold buy position of one lot

using ClosePage = WindowPage<CDlgPingCang>;

// The window is given a price, then the position, and is shown before the price moves, so the
// picture has a live quote and not just the opening one. The page's function runs last, on a
// window that already has its lots typed.
QImage RenderClose(const ClosePage& page)
{
    InstallStore();
    RecordingOrderQuoteSubscription subscription;
    RecordingTradeRequestSender sender;
    OrderDialogServices services;
    services.subscription = &subscription;
    services.sender = &sender;
    CDlgPingCang dlg(services);
    dlg.setAttribute(Qt::WA_DontShowOnScreen);
    // No trade delay, so the pages that submit a close are not held back by one.
    dlg.Cycle().SetTradeDelaySource([] { return 0; });
    const QMR7_CHICANG_INDENT row = GoldBuyPosition();
    dlg.OnMarketData(Quote(kBid, kAsk));
    dlg.SetPosition(&row, 0, 1, 0);
    dlg.show();
    // Bid and ask both rise by 0.4, which moves the price and leaves the spread as it was.
    dlg.OnMarketData(Quote(kBid + 0.4, kAsk + 0.4));
    // Half of the one-lot position, so the pages show a partial close.
    dlg.LotsEdit()->setText(QStringLiteral("0.50"));
    page.setUp(dlg);
    return GrabAndHide(dlg);
}

const std::vector<ClosePage>& ClosePages()
{
    static const std::vector<ClosePage> pages = {
        {"close-input", [](CDlgPingCang&) {}},
        {"close-success",
         [](CDlgPingCang& d) {
             d.SubmitMarketClose();
             QMR7_DATA_DEAL deal;
             deal.posid = 3001;
             deal.price = kAsk + 0.4;
             deal.time = 1700000000;
             // The deal is handed over before the acknowledgement, and under the same position
             // number, so its price and time are in place when OnCloseResult runs.
             d.SetClosedDeal(deal);
             _st_Data2_Pos closed;
             closed.posid = 3001;
             d.OnCloseResult(&closed, 0);
         }},
        {"close-failure",
         [](CDlgPingCang& d) {
             d.SubmitMarketClose();
             d.OnCloseResult(nullptr, 4);
         }},
        {"close-batch",
         [](CDlgPingCang& d) {
             // The positions go into the store before the batch page is opened on them.
             AddGoldBatchPositions();
             d.OpenBatchClose("XAUUSD", 1);
             d.OnMarketData(Quote(kBid + 0.4, kAsk + 0.4));
             // The first and last buy ticked, the first with half its lots typed.
             CGridCtrl* list = d.BatchList();
             // Row 0 is the header, so the data rows run from 1 to the row count minus one. This
             // needs at least two positions: with one, both indexes would be 1 and the same box
             // would be clicked twice.
             for (int r : {1, list->GetRowCount() - 1})
                 order_dialog_driver::ClickCell(list, r, CDlgPingCang::kColTick);
             list->ValidateAndModifyCellContents(1, CDlgPingCang::kColLots, QStringLiteral("1.00"));
         }},
        {"close-timeout",
         [](CDlgPingCang& d) {
             d.SubmitMarketClose();
             // The clock jumps two minutes ahead after the request has started, so the timer call
             // below finds the wait used up without any real waiting. Set before the submit, it
             // would move the start along with it.
             d.Cycle().SetClock([] { return TradeRequestCycle::Clock::now() + std::chrono::minutes(2); });
             d.Cycle().OnTimer(d.Cycle().options().timeoutTimerId);
         }},
    };
    return pages;
}

// The attribute is set before ShowAndSend, which both shows the window and sends the order. A
// delay unit of 3600000 ms is a whole hour, so no picture is taken after it has run out.
QImage RenderOneClick(const OneClickPage& page)
{
    InstallStore();
    RecordingTradeRequestSender sender;
    OrderDialogServices services;
    services.sender = &sender;
    services.timings.tradeDelayUnitMs = 3600000;  // the order keeps waiting
    CDlgFlashTradeShow w(services);
    w.setAttribute(Qt::WA_DontShowOnScreen);
    const QMR7_DATA_ORDER order = GoldOneClickOrder();
    w.ShowAndSend(&order);
    page.setUp(w);
    return GrabAndHide(w);
}

// The stop-loss / take-profit window on a gold buy with a stop-loss, its
// take-profit box checked; the result pages answer a submitted change.
struct StopsPage {
    const char* name;
    std::function<void(CDlgSettingStopLoseWin&)> answer;  // null: the input page
};

// The input page is grabbed as it stands after the box is checked. For a result page the change is
// submitted first, because the page's function answers the request that this submit starts.
QImage RenderStops(const StopsPage& page)
{
    InstallStore();
    RecordingTradeRequestSender sender;
    StopsDialogServices services;
    services.sender = &sender;
    // Messages are swallowed, so none can open a box and hold up the run.
    services.showMessage = [](const QString&, const QString&) {};
    CDlgSettingStopLoseWin dlg(services);
    dlg.setAttribute(Qt::WA_DontShowOnScreen);
    stops_dialog_fixture::Open(dlg, stops_dialog_fixture::AddGoldPosition(1, 2020));
    // Here false picks the take-profit box and true the stop-loss box, the reverse of StopBox in
    // the order dialog, where false is the stop-loss.
    dlg.Box(false)->m_nCheck = 1;
    dlg.OnWindowMessage({CDlgSettingStopLoseWin::kMsgTakeProfitBox, 0, 0, nullptr});
    if (page.answer) {
        dlg.SubmitStopLossTakeProfit();
        page.answer(dlg);
    }
    return GrabAndHide(dlg);
}

const std::vector<StopsPage>& StopsPages()
{
    static const std::vector<StopsPage> pages = {
        {"stops-input", nullptr},
        {"stops-success",
         [](CDlgSettingStopLoseWin& d) {
             // The answer starts as a copy of the position that was sent, so the success page
             // shows the submitted levels; just the time of the change is added.
             _st_Data2_Pos record = d.Cycle().sendCopy().position;
             record.stopsChangeTime = 1700000000;
             d.OnStopLossTakeProfitResult(&record, 0);
         }},
        {"stops-failure", [](CDlgSettingStopLoseWin& d) { d.OnStopLossTakeProfitResult(nullptr, protocol::kResultBadStops); }},
        {"stops-timeout",
         [](CDlgSettingStopLoseWin& d) {
             d.Cycle().SetClock([] { return TradeRequestCycle::Clock::now() + std::chrono::minutes(2); });
             d.Cycle().OnTimer(StopsDialogCycleOptions().timeoutTimerId);
         }},
    };
    return pages;
}

// A window's pages into DIR/<skin>/<language>/, and on the simplified
// Chinese pass by skin into DIR.
template <typename PageList, typename Render>
void SaveWindowPages(GalleryPictureSaver& save, const QString& out, const QString& dir, int skin, int lang,
                     const PageList& pages, Render render)
{
    for (const auto& page : pages) {
        // Rendered once and saved up to twice, so the picture by skin in DIR is the same image as
        // the one in the language folder.
        const QImage image = render(page);
        const QString name = QString::fromLatin1(page.name);
        save(image, QDir(dir).filePath(name + QStringLiteral(".png")));
        if (lang == 0)
            save(image,
                 QDir(out).filePath(name + QLatin1Char('-') + QLatin1String(kGallerySkinNames[skin]) + QStringLiteral(".png")));
    }
}

}  // namespace

// Returns 2 when no output folder is given, 1 when at least one picture could not be saved and 0
// otherwise. A failed picture is counted and does not stop the rest.
int RunOrdersGallery()
{
    const QString out = GalleryOutDir("trader-gallery --only orders --out DIR");
    if (out.isEmpty())
        return 2;
    QTemporaryDir data;
    // The data folder is moved to a temporary one before resources are loaded and windows built,
    // so the run works away from the user's own data. The folder is removed when this function
    // returns.
    platform::SetDataDirForTesting(data.path() + QLatin1Char('/'));
    LoadTradeDialogResources();
    SetWavePlayerHookForTesting([](const QString&) {});  // the result pages play no sound here

    GalleryPictureSaver save;
    QDir().mkpath(out);
    for (int skin : GallerySkins()) {
        for (int lang : GalleryLanguages()) {
            Apply(skin, lang);
            const QString dir = GallerySkinLanguageDir(out, skin, lang);
            QDir().mkpath(dir);
            for (const Page& page : Pages()) {
                const QImage image = Render(page);
                save(image, QDir(dir).filePath(QString::fromLatin1(page.name) + QStringLiteral(".png")));
                // The named pictures: market and pending in both skins, the
                // rest on the dark skin, and the market page in English.
                const QString name = QString::fromLatin1(page.name);
                // For example, order-market in simplified Chinese goes to DIR once per skin with
                // the skin's name added, while order-failure goes there once, from skin 0, under
                // its plain name.
                const bool twoSkins = name == QLatin1String("order-market") ||
                                      name == QLatin1String("order-pending-expanded");
                if (lang == 0 && twoSkins)
                    save(image, QDir(out).filePath(name + QLatin1Char('-') + QLatin1String(kGallerySkinNames[skin]) +
                                                   QStringLiteral(".png")));
                else if (lang == 0 && skin == 0)
                    save(image, QDir(out).filePath(name + QStringLiteral(".png")));
                if (lang == 2 && skin == 0 && name == QLatin1String("order-market"))
                    save(image, QDir(out).filePath(QStringLiteral("order-market-en.png")));
            }
            SaveWindowPages(save, out, dir, skin, lang, ClosePages(), RenderClose);
            SaveWindowPages(save, out, dir, skin, lang, StopsPages(), RenderStops);
        }
    }
    // The one-click pages have a pass of their own, and Apply is called again because the first
    // pass leaves its last skin and language set.
    for (int skin : GallerySkins()) {
        for (int lang : GalleryLanguages()) {
            Apply(skin, lang);
            const QString dir = GallerySkinLanguageDir(out, skin, lang);
            SaveWindowPages(save, out, dir, skin, lang, OneClickPages(), RenderOneClick);
        }
    }
    std::printf("trader-gallery orders: %d pictures written, %d failed\n", save.written, save.failed);
    return save.failed ? 1 : 0;
}
