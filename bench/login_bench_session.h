/*
 * Holds everything a login needs and drives the login window as a user would, so that a benchmark
 * has only to time it. Start comes first and must return true, because LogIn works on the window
 * made there and on the account the dealer hands out. LogIn fills in the fields, clicks, and runs
 * the event loop until the caller's condition holds or the time is up. Much of what Start sets is
 * global to the process, so only one session may live at a time; the destructor takes it back.
 */
#pragma once
// The login benchmarks' session: the demo dealer on loopback, an
// installation naming its ports, the offscreen login window and the trading
// module with its login relay, and the main frame's service.
#include "app/config/config.h"
#include "app/gui/app_services.h"
#include "app/lang/lang_public.h"
#include "app/secrets/secret_store.h"
#include "data/market_data_interface.h"
#include "data/market_stores.h"
#include "libs/controls/new_combo_box.h"
#include "login/login_dialog.h"
#include "login/real_demo_logic.h"
#include "platform/app_paths.h"
#include "shell/main_frame_service.h"
#include "trade/hub/trading_module.h"
#include "ui/controls/skin_edit_menu.h"

#include "served_dealer.h"
#include "tests/support/login_end_to_end.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace bench {

struct LoginBenchSession {
    // Members die in reverse order once the destructor's body is done, so the dealer and the
    // installation folder outlast the frame service.
    ServedDealer dealer;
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
        // The application's services take plain pointers; the session stays the owner, which is
        // why the destructor clears them before it frees the service.
        GetAppServices().login = service.get();
        GetAppServices().mainFrame = &frame;
        dialog->OnInitDialog();
        dialog->show();
        return true;
    }

    // Clicks login with the dealer's account; true once done() holds within the time.
    bool LogIn(int timeoutMs, const std::function<bool()>& done)
    {
        dialog->AccountCombo()->setEditText(QString::number(dealer.account));
        dialog->PasswordEdit()->setText(QString::fromUtf8(dealer.password));
        dialog->OnLoginClick(0);
        QElapsedTimer clock;
        clock.start();
        // The condition is asked before any event is handled, so one that already holds returns at
        // once.
        while (!done() && clock.elapsed() < timeoutMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return done();
    }

    // Also runs after a Start that failed early, when service and dialog are still null and the
    // resets do nothing. The service goes before the dialog because it was built on a plain
    // pointer to it.
    ~LoginBenchSession()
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

}  // namespace bench
