// The terminal's entry point: registers the subsystems' services, then the
// application object runs start-up, the event loop and shut-down.
#include "app/gui/app_services.h"
#include "app/gui/morante_app.h"
#include "app/lang/lang_public.h"
#include "dialogs/settings/keyboard_wizard_standin.h"
#include "formula/formula_texts.h"
#include "libs/speedtest/speed_test.h"
#include "login/login_dialog_standin.h"
#include "shell/main_frame_standin.h"
#include "trade/store/trade_data.h"
#include "trade/store/trade_side_link_impl.h"
#include "trade/trade_hub_standin.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // The plain Unix event dispatcher: its wake-ups coalesce, while the glib
    // one writes a wake-up for every posted message (five times slower at a
    // million quote notices). An explicit setting in the environment wins.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    QApplication qtApp(argc, argv);

    LoginDialogStandIn login;
    MainFrameServiceStandIn mainFrame;
    TradeHubStandIn tradeHub;
    KeyboardWizardStandIn keyboardWizard;
    AppServices& services = GetAppServices();
    services.login = &login;
    services.mainFrame = &mainFrame;
    services.tradeHub = &tradeHub;
    services.tradeDialogs = &tradeHub;
    services.keyboardWizard = &keyboardWizard;
    services.speedTest = GetTestServerPerformanceInterface();
    // The market-data store reaches the trade store only through this link.
    TradeSideLink tradeSideLink(GetTradeData());
    RegisterTradeSideLink(&tradeSideLink);

    // The formula engine's compile and run messages live in the text library;
    // the formula store's prompts in the language module.
    SetFormulaTextLookup([](int id) {
        return id >= formula_text::kEmptyStatement && id <= formula_text::kComputeFailed ? LoadTextRes(id)
                                                                                         : LoadLangString(id);
    });

    int code = 0;
    {
        CMoranteApp app;
        if (app.InitInstance(QCoreApplication::arguments()))
            QApplication::exec();
        code = app.ExitInstance();
    }
    services = AppServices();
    RegisterTradeSideLink(nullptr);
    ReleaseTestServerPerformanceInterface();
    return code;
}
