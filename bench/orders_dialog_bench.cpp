// The order window offscreen with the fixture's gold product.
//  - BM_OrderDialogRepaint: the expanded pending page (stop-loss checked)
//    rendered whole into an image. Budget 2 ms.
//  - BM_OrderDialogQuote: one quote of the chosen product through the
//    ticket, and the repaint it causes. Budget 1 ms.
#include "orders/gui/tools/order_dialog_fixture.h"

#include "platform/app_paths.h"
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
    state.SetLabel("budget 2 ms");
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
    state.SetLabel("budget 1 ms");
}
BENCHMARK(BM_OrderDialogQuote)->Unit(benchmark::kMicrosecond);

}  // namespace
