// The order window offscreen with the fixture's gold product.
//  - BM_OrderDialogRepaint: the expanded pending page (stop-loss checked)
//    rendered whole into an image. Budget 2 ms.
//  - BM_OrderDialogQuote: one quote of the chosen product through the
//    ticket, and the repaint it causes. Budget 1 ms.
//  - BM_OpenOrderDialog: opening for a product with the product list filled
//    (2,000 products), painted offscreen. Budget 5 ms.
//  - BM_FirstProductListFill: the first fill of a 2,000-product list.
//    Budget 50 ms.
//  - BM_StopsDialogQuote: one quote of the position's product in the
//    stop-loss / take-profit window (reference, hints, red text) and the
//    repaint it causes. Budget 1 ms.
//  - BM_OneClickRepaint: the one-click window's fill page rendered whole
//    into an image. Budget 1 ms.
//  - BM_CloseDialogQuote: one quote of the close window's position's
//    product: its estimated profit and repaint. Budget 1 ms.
//  - BM_BatchListRefill: the close window's batch page opened on a product
//    with 1,000 buy positions (its product list filled from a store of
//    2,000 products and more), all ticked through the header, the sums
//    recomputed and the window painted offscreen. Budget 20 ms.
#include "orders/gui/close_dialog.h"
#include "orders/gui/one_click_window.h"
#include "orders/gui/tools/order_dialog_fixture.h"
#include "orders/gui/tools/stops_dialog_fixture.h"

#include "platform/app_paths.h"
#include "trade/hub/trading_module.h"
#include "qt_widgets_benchmark_main.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace order_dialog_fixture;

struct OrderWindow {
    QTemporaryDir data;
    RecordingOrderQuoteSubscription subscription;
    RecordingTradeRequestSender sender;
    std::unique_ptr<CDlgOdd> dlg;

    OrderWindow()
    {
        const QString install = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin");
        if (QDir(install).exists())
            platform::SetInstallDirForTesting(install);
        platform::SetDataDirForTesting(data.path() + QLatin1Char('/'));
        LoadTradeDialogResources();
        InstallStore();
        OrderDialogServices services;
        services.subscription = &subscription;
        services.sender = &sender;
        services.isGuest = [] { return false; };
        dlg = std::make_unique<CDlgOdd>(services);
        dlg->setAttribute(Qt::WA_DontShowOnScreen);
        dlg->show();
        LoadGold(*dlg, 1);
        dlg->SetPage(OrderPage::Pending);
        dlg->OnToggleStops();
        dlg->StopBox(false)->m_nCheck = 1;
        dlg->OnWindowMessage({CDlgOdd::kMsgStopLossBox, 0, 0, nullptr});
        Flush();
    }
    ~OrderWindow()
    {
        dlg.reset();
        platform::SetDataDirForTesting({});
    }
    void Flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest); }
};

OrderWindow& Shared()
{
    return KeptUntilBenchmarkEnd<OrderWindow>();
}

void BM_OrderDialogRepaint(benchmark::State& state)
{
    OrderWindow& w = Shared();
    QImage image(w.dlg->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        w.dlg->render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
    state.counters["budget_ms"] = 2;
}
BENCHMARK(BM_OrderDialogRepaint)->Unit(benchmark::kMicrosecond);

void BM_OrderDialogQuote(benchmark::State& state)
{
    OrderWindow& w = Shared();
    int n = 0;
    for (auto _ : state) {
        ++n;
        const double move = (n % 7) * 0.01;
        w.dlg->OnMarketData(Quote(kBid + move, kAsk + move));
        w.Flush();
    }
    if (!w.dlg->Ticket().product.known)
        state.SkipWithError("the window holds no product");
    state.counters["budget_ms"] = 1;
}
BENCHMARK(BM_OrderDialogQuote)->Unit(benchmark::kMicrosecond);

constexpr int kListedProducts = 2000;

// The shared store's 2,000 tradable products besides the fixture's, as a
// trader's terminal holds them: added once, by whichever benchmark needs
// them first, so each measures the same store in any order.
void ListProductsOnce()
{
    static const bool listed = [] {
        AddListedProducts(kListedProducts);
        return true;
    }();
    (void)listed;
}

// A second window over the shared store with its 2,000 tradable products.
struct ListedWindow {
    RecordingOrderQuoteSubscription subscription;
    RecordingTradeRequestSender sender;
    std::unique_ptr<CDlgOdd> dlg;

    ListedWindow()
    {
        Shared();  // the installation, the data folder and the store
        SetTradeServerTime(1700000000);
        ListProductsOnce();
        OrderDialogServices services;
        services.subscription = &subscription;
        services.sender = &sender;
        services.isGuest = [] { return false; };
        services.edition = [] { return 0; };
        dlg = std::make_unique<CDlgOdd>(services);
        dlg->setAttribute(Qt::WA_DontShowOnScreen);
    }
    ~ListedWindow() { dlg.reset(); }
};

void BM_OpenOrderDialog(benchmark::State& state)
{
    ListedWindow& w = KeptUntilBenchmarkEnd<ListedWindow>();
    QImage image(CDlgOdd::kClientWidth, CDlgOdd::kExpandedHeight, QImage::Format_ARGB32_Premultiplied);
    OrderDialogParams params;
    int n = 0;
    for (auto _ : state) {
        params.codeId = CodeIdFromString(QStringLiteral("Q%1").arg(n++ % 50, 3, 36, QLatin1Char('0')).toUpper());
        params.side = 1 + n % 2;
        if (!w.dlg->AddProductComboBox(&params)) {
            state.SkipWithError("the product did not open");
            break;
        }
        w.dlg->render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
    if (w.dlg->ProductList()->GetCount() != kListedProducts)
        state.SkipWithError("the list does not hold every product");
    state.counters["budget_ms"] = 5;
}
BENCHMARK(BM_OpenOrderDialog)->Unit(benchmark::kMicrosecond);

void BM_FirstProductListFill(benchmark::State& state)
{
    ListedWindow& w = KeptUntilBenchmarkEnd<ListedWindow>();
    for (auto _ : state) {
        state.PauseTiming();
        w.dlg->ClearProducts();
        state.ResumeTiming();
        w.dlg->FillProductList();
    }
    if (w.dlg->ProductList()->GetCount() != kListedProducts)
        state.SkipWithError("the list does not hold every product");
    state.counters["budget_ms"] = 50;
}
BENCHMARK(BM_FirstProductListFill)->Unit(benchmark::kMillisecond);


void BM_OneClickRepaint(benchmark::State& state)
{
    OrderWindow& shared = Shared();  // the installation, data folder and gold store
    (void)shared;
    RecordingTradeRequestSender sender;
    OrderDialogServices services;
    services.sender = &sender;
    CDlgFlashTradeShow w(services);
    w.setAttribute(Qt::WA_DontShowOnScreen);
    const QMR7_DATA_ORDER order = GoldOneClickOrder();
    w.ShowAndSend(&order);
    const QMR7_CHICANG_INDENT row = GoldFillRow();
    w.OnTradeResult(&row, 0);
    QImage image(w.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        w.render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
    state.counters["budget_ms"] = 1;
}
BENCHMARK(BM_OneClickRepaint)->Unit(benchmark::kMicrosecond);
// The close window on a gold buy position: one quote of its product (the
// estimated profit and the repaint it causes). Budget 1 ms.
struct CloseWindow {
    RecordingOrderQuoteSubscription subscription;
    RecordingTradeRequestSender sender;
    std::unique_ptr<CDlgPingCang> dlg;

    CloseWindow()
    {
        Shared();  // the installation, the data folder and the store
        OrderDialogServices services;
        services.subscription = &subscription;
        services.sender = &sender;
        dlg = std::make_unique<CDlgPingCang>(services);
        dlg->setAttribute(Qt::WA_DontShowOnScreen);
        const QMR7_CHICANG_INDENT row = GoldBuyPosition();
        dlg->SetPosition(&row, 0, 1, kAsk);
        dlg->show();
    }
    ~CloseWindow() { dlg.reset(); }
};

void BM_CloseDialogQuote(benchmark::State& state)
{
    CloseWindow& w = KeptUntilBenchmarkEnd<CloseWindow>();
    int n = 0;
    for (auto _ : state) {
        ++n;
        const double move = (n % 7) * 0.01;
        w.dlg->OnMarketData(Quote(kBid + move, kAsk + move));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    }
    if (w.dlg->Position().idText.isEmpty())
        state.SkipWithError("the window holds no position");
    state.counters["budget_ms"] = 1;
}
BENCHMARK(BM_CloseDialogQuote)->Unit(benchmark::kMicrosecond);

// The batch page over 1,000 gold buys added to the shared store, its
// product list filled from the store's 2,000 listed products and the
// fixture's.
struct BatchCloseWindow {
    RecordingOrderQuoteSubscription subscription;
    RecordingTradeRequestSender sender;
    std::unique_ptr<CDlgPingCang> dlg;
    QImage canvas;

    BatchCloseWindow()
    {
        Shared();  // the installation, the data folder and the store
        ListProductsOnce();
        CTradeData* store = GetTradeData();
        for (int i = 0; i < 1000; ++i) {
            const QString id = QString::number(500000 + i);
            if (store->FindPositionRow(id))
                continue;
            GoldBatchPosition p{nullptr, 1, 0.01 * (1 + i % 50), kAsk - 5 + (i % 100) * 0.1};
            QMR7_CHICANG_INDENT row = GoldPositionRow(p);
            row.idText = id;
            store->AddPositionRow(std::make_unique<QMR7_CHICANG_INDENT>(row));
        }
        OrderDialogServices services;
        services.subscription = &subscription;
        services.sender = &sender;
        dlg = std::make_unique<CDlgPingCang>(services);
        dlg->setAttribute(Qt::WA_DontShowOnScreen);
        dlg->OnMarketData(Quote(kBid, kAsk));
        dlg->OpenBatchClose("XAUUSD", 1);
        dlg->show();
        canvas = QImage(dlg->size(), QImage::Format_ARGB32_Premultiplied);
    }
    ~BatchCloseWindow() { dlg.reset(); }
};

void BM_BatchListRefill(benchmark::State& state)
{
    BatchCloseWindow& w = KeptUntilBenchmarkEnd<BatchCloseWindow>();
    GridNotifyRecord header;
    header.hdr.idFrom = CDlgPingCang::kBatchList;
    header.hdr.code = gridmsg::NmClick;
    header.iRow = 0;
    header.iColumn = CDlgPingCang::kColTick;
    for (auto _ : state) {
        w.dlg->OpenBatchClose("XAUUSD", 1);
        w.dlg->OnWindowMessage({gridmsg::WM_NOTIFY, platform::WPARAM(CDlgPingCang::kBatchList),
                                reinterpret_cast<platform::LPARAM>(&header), nullptr});
        w.dlg->render(&w.canvas);
    }
    if (w.dlg->SelectedCount() < 1000)
        state.SkipWithError("fewer than 1,000 rows ticked");
    state.counters["ticked"] = w.dlg->SelectedCount();
    state.counters["budget_ms"] = 20;
}
BENCHMARK(BM_BatchListRefill)->Unit(benchmark::kMillisecond);

// A stop-loss / take-profit window over the shared store, on a gold buy
// with both levels set.
struct StopsWindow {
    RecordingTradeRequestSender sender;
    std::unique_ptr<CDlgSettingStopLoseWin> dlg;

    StopsWindow()
    {
        Shared();  // the installation, the data folder and the store
        StopsDialogServices services;
        services.sender = &sender;
        services.showMessage = [](const QString&, const QString&) {};
        dlg = std::make_unique<CDlgSettingStopLoseWin>(services);
        dlg->setAttribute(Qt::WA_DontShowOnScreen);
        stops_dialog_fixture::Open(*dlg, stops_dialog_fixture::AddGoldPosition(1, 2020, 2050, 990001));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    }
    ~StopsWindow() { dlg.reset(); }
};

void BM_StopsDialogQuote(benchmark::State& state)
{
    StopsWindow& w = KeptUntilBenchmarkEnd<StopsWindow>();
    int n = 0;
    for (auto _ : state) {
        ++n;
        const double move = (n % 7) * 0.01;
        w.dlg->OnMarketData(Quote(kBid + move, kAsk + move));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    }
    if (w.dlg->Levels().Reference() <= 0)
        state.SkipWithError("the window holds no quote");
    state.counters["budget_ms"] = 1;
}
BENCHMARK(BM_StopsDialogQuote)->Unit(benchmark::kMicrosecond);
}  // namespace
