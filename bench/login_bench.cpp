// The login from the click to the dictionary (notice 27) against the demo
// dealer on loopback: the trade login with the trade lists, the frame's test
// of the market-data servers, the libraries' binding and the dictionary
// (budget 1.5 s). Each round after the first restarts the libraries, which
// includes their one-second pause.
#include "app/config/config.h"
#include "app/gui/app_services.h"
#include "app/lang/lang_public.h"
#include "app/secrets/secret_store.h"
#include "data/market_data_interface.h"
#include "data/market_stores.h"
#include "libs/controls/new_combo_box.h"
#include "login/login_dialog.h"
#include "login/real_demo_logic.h"
#include "login/trade_login_relay.h"
#include "platform/app_paths.h"
#include "platform/profile_ini.h"
#include "server/dealer_secrets.h"
#include "shell/main_frame_service.h"
#include "trade/hub/trading_module.h"
#include "trade/store/trade_data.h"
#include "ui/controls/skin_edit_menu.h"

#include "qt_widgets_benchmark_main.h"
#include "served_dealer.h"
#include "tests/support/login_end_to_end.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct LoginBench {
    bench::ServedDealer dealer;
    QTemporaryDir install;
    MainFrameService frame;
    std::unique_ptr<loginflow::RecordedLoginDialog> dialog;
    std::unique_ptr<loginflow::RecordedLoginService> service;
    QString error;

    bool Start()
    {
        if (!dealer.Start(10000)) {
            error = dealer.error;
            return false;
        }
        if (!loginflow::MakeLoginInstallation(install.path(), dealer.dir.path(), dealer.server->ports(), &error))
            return false;
        platform::SetInstallDirForTesting(install.path() + "/");
        SetSecretStore(std::make_unique<InMemorySecretStore>());
        GetLangPublic()->SetLanguage(0);
        GetState()->m_bDataEnabled = 1;

        SetTradingModuleSetup(loginflow::LoginModuleSetup(nullptr));
        dialog = std::make_unique<loginflow::RecordedLoginDialog>(LoginDialogStyle::Classic);
        service = std::make_unique<loginflow::RecordedLoginService>(dialog.get());
        GetAppServices().login = service.get();
        GetAppServices().mainFrame = &frame;
        dialog->OnInitDialog();
        dialog->show();
        return true;
    }

    // One login: true once the dictionary arrived within the time.
    bool LogIn(int timeoutMs)
    {
        const int before = dialog->completions;
        dialog->AccountCombo()->setEditText(QString::number(dealer.account));
        dialog->PasswordEdit()->setText(QString::fromUtf8(dealer.password));
        dialog->OnLoginClick(0);
        QElapsedTimer clock;
        clock.start();
        while (dialog->completions == before && clock.elapsed() < timeoutMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return dialog->completions > before;
    }

    void LogOut()
    {
        frame.ResetData();
        dialog->ShowProgress(false);
        QCoreApplication::processEvents();
    }

    ~LoginBench()
    {
        DestroyTradingModule();
        SetTradingModuleSetup({});
        DeleteDataInterface();
        GetAppServices().login = nullptr;
        GetAppServices().mainFrame = nullptr;
        service.reset();
        dialog.reset();
        CRealDemoLogic::DestroyInstance();
        SetSecretStore(nullptr);
        platform::SetInstallDirForTesting({});
    }
};

void BM_LoginClickToDictionary(benchmark::State& state)
{
    LoginBench b;
    if (!b.Start()) {
        state.SkipWithError(b.error.toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        if (!b.LogIn(30000)) {
            state.SkipWithError("no dictionary within 30 s");
            break;
        }
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        b.LogOut();
    }
    state.counters["budget_ms"] = 1500;
}
BENCHMARK(BM_LoginClickToDictionary)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
