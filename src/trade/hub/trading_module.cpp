#include "trade/hub/trading_module.h"

#include "trade/hub/hub_small_handlers.h"
#include "trade/store/trade_data.h"

#include "app/common/login_user.h"
#include "app/config/client_config.h"
#include "app/lang/lang_public.h"
#include "app/log/log_writer.h"
#include "data/market_stores.h"
#include "libs/langtext/text_res.h"
#include "platform/window_message.h"

#include <QCoreApplication>

namespace {

constexpr int kTextNotLoggedIn = 32024;
constexpr int kTextQuoteOnly = 32030;

TradingModuleSetup& Setup()
{
    static TradingModuleSetup setup;
    return setup;
}

ITradeModuleUi& NoUi()
{
    static ITradeModuleUi none;
    return none;
}

// The hub's small handlers live as long as the hub.
std::unique_ptr<HubSmallHandlers>& SmallHandlers()
{
    static std::unique_ptr<HubSmallHandlers> handlers;
    return handlers;
}

bool HubLoggedIn()
{
    const auto& hub = TradingModule().hub;
    return hub && hub->sessionState(0) == LoggedIn;
}

// The checks both order entries share: false when nothing is to happen.
bool OfferedAndTradable(int32_t codeId, std::string* name)
{
    SymbolInfo info;
    if (!GetData()->Dict().GetSymbolInfo(codeId, info))
        return false;
    if (GetTradeSymbolName(codeId, name) && IsQuoteOnlySymbol(codeId)) {
        TradeModuleUi().ShowMessageBox(LoadTextRes(kTextQuoteOnly));
        return false;
    }
    return true;
}

}  // namespace

void TradeLoginWindow::SetLoginStep(int connection, int step, int code)
{
    steps_.push_back({connection, step, code});
    WriteLog(1, "Trade login step connection(%d) step(%d) code(%d)", connection, step, code);
    CLoginUser* user = GetLoginUser();
    if (user->notifyWindow && step == 6 && connection == 0)
        platform::PostWindowMessage(user->notifyWindow, static_cast<uint32_t>(user->notifyMessage), 2, 0);
}

void TradeLoginWindow::SetLoginUiState(int state)
{
    if (state < 0 || state > 3)
        return;
    uiState_ = state;
    CLoginUser* user = GetLoginUser();
    if (user->notifyWindow)
        platform::PostWindowMessage(user->notifyWindow, static_cast<uint32_t>(user->notifyMessage), 3,
                                    static_cast<platform::LPARAM>(state));
}

TradingModuleState& TradingModule()
{
    static TradingModuleState state;
    return state;
}

void SetTradingModuleSetup(TradingModuleSetup setup) { Setup() = std::move(setup); }

ITradeModuleUi& TradeModuleUi() { return Setup().ui ? *Setup().ui : NoUi(); }

int LanguageCodeForIndex(int index)
{
    switch (index) {
    case 1:
        return 3;
    case 2:
        return 1;
    default:
        return 2;
    }
}

int TradabilityText(int status)
{
    switch (status) {
    case 0:
        return 30915;
    case 2:
        return 32030;
    case 3:
        return 30921;
    case 405:
        return 30918;
    default:
        return 10027;
    }
}

void PostHubText(int textId)
{
    if (CPelmoraDlg* hub = TradingModule().hub.get())
        platform::PostWindowMessage(hub, kHubShowText, 0, 0,
                                    std::make_unique<platform::ValuePayload<QString>>(LoadTextRes(textId)));
}

CPelmoraDlg* OpenTradingModule(QObject* owner, const QString& account, const QString& password, int languageIndex,
                               bool start, const QString& environment)
{
    TradingModuleState& m = TradingModule();
    m.moduleOpen = true;
    m.owner = owner;
    m.languageIndex = languageIndex;
    CTextRes::GetInstance()->SetLangType(languageIndex);
    m.languageCode = LanguageCodeForIndex(languageIndex);

    if (m.hub) {
        m.loginWindow->SetLoginStep(-1, 1, 0);
        m.hub->LogoutAndReset();
    } else {
        TradingModuleSetup& setup = Setup();
        m.loginWindow = std::make_unique<TradeLoginWindow>();
        m.hub = std::make_unique<CPelmoraDlg>(setup.tradeData ? setup.tradeData : GetTradeData(),
                                              m.loginWindow.get());
        if (setup.config)
            m.hub->SetConfig(setup.config);
        if (setup.prepareHub)
            setup.prepareHub(*m.hub);
        m.hub->InitSpeedTest();
        m.envSuffix = environment;
        m.hub->SetDemo(environment == QLatin1String("Demo"));
        SmallHandlers() = std::make_unique<HubSmallHandlers>(m.hub.get());
        m.smallHandlers = SmallHandlers().get();
        TradeModuleUi().CreateWindows(m.hub.get());
        SmallHandlers()->ApplyLanguage();
    }
    if (start) {
        m.loginWindow->SetFields(account, password);
        platform::PostWindowMessage(m.hub.get(), CPelmoraDlg::kStartLogin, 0, 0);
    }
    return m.hub.get();
}

CPelmoraDlg* OpenTradeSession(QObject* loginDialog, const QString& account, const QString& password,
                              QObject* parent, bool start, const QString& environment)
{
    CLoginUser* user = GetLoginUser();
    user->notifyWindow = loginDialog;
    user->notifyMessage = static_cast<int>(platform::msg::LoginProgress);
    // The password is never logged.
    WriteLogText(1, QStringLiteral("Open trade session account(%1)").arg(account));
    QObject* owner = parent;
    if (!owner)
        owner = QCoreApplication::instance();
    return OpenTradingModule(owner, account, password, g_nLangIndex, start, environment);
}

void StopTradeSession()
{
    TradingModuleState& m = TradingModule();
    if (!m.hub)
        return;
    m.loginWindow->SetLoginStep(-1, 1, 0);
    m.hub->LogoutAndReset();
    m.loginWindow->SetLoginUiState(m.loginWindow->uiState());
}

void DestroyTradingModule()
{
    TradingModuleState& m = TradingModule();
    if (!m.hub)
        return;
    // LogoutAndReset sends the logout of a logged-in session before it closes both links.
    m.hub->LogoutAndReset();
    TradeModuleUi().DestroyWindows();
    m.smallHandlers = nullptr;
    SmallHandlers().reset();
    m.hub.reset();
    m.loginWindow.reset();
}

void ResetAfterServerListFailure()
{
    TradingModuleState& m = TradingModule();
    if (!m.hub)
        return;
    WriteLog(1, "Reset.");
    TradeModuleUi().CloseForeignDialogs();
    m.hub->CloseBothSessions();
    m.hub->ResetTradeSession();
    m.loginWindow->SetLoginUiState(0);
    m.loginWindow->SetLoginStep(0, 4, 1);
}

bool IsTradeNotLoggedIn()
{
    const auto& hub = TradingModule().hub;
    return hub && hub->sessionState(0) != LoggedIn;
}

void OpenOrderDialog(int32_t codeId, int side, double value)
{
    std::string name;
    if (!OfferedAndTradable(codeId, &name))
        return;
    const int orderSide = side == 0 ? 1 : side == 1 ? 2 : 0;
    if (!HubLoggedIn()) {
        PostHubText(kTextNotLoggedIn);
        return;
    }
    if (!SmallHandlers() || !SmallHandlers()->CheckTradeLinked())
        return;
    if (IsQuoteOnlySymbol(codeId)) {
        PostHubText(kTextQuoteOnly);
        return;
    }
    int status = 0;
    if (!IsQuoteTradable(codeId, &status)) {
        PostHubText(TradabilityText(status));
        return;
    }
    if (!SmallHandlers()->IsNoRequestBusy()) {
        SmallHandlers()->ShowBusyRequestDialog();
        return;
    }
    OrderDialogParams params;
    params.symbolName = QString::fromStdString(name);
    params.value = value;
    params.side = orderSide;
    params.lots = 0.1;
    params.codeId = codeId;
    TradeModuleUi().OpenOrderDialog(params);
}

bool SendQuickMarketOrder(int32_t codeId, int sideFlag, int slippage, double lots)
{
    std::string name;
    if (!OfferedAndTradable(codeId, &name))
        return false;
    if (!SmallHandlers() || !SmallHandlers()->CheckTradeLinked())
        return false;
    const int side = sideFlag == 0 ? 1 : sideFlag == 1 ? 2 : 0;
    TradeModuleUi().SendOneClickOrder(codeId, side, slippage, lots);
    return true;
}

void IgnoreSymbolAction(int32_t codeId) { (void)codeId; }

void TradingModuleService::SendLayoutRefresh()
{
    if (CPelmoraDlg* hub = TradingModule().hub.get())
        platform::SendWindowMessage(hub, platform::msg::HubLayoutRefresh);
}

void TradingModuleService::DeleteDataInterface()
{
    StopTradeSession();
    DestroyTradingModule();
}
