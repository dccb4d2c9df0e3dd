#include "trade/hub/trading_module.h"

#include "trade/hub/chart_trade_actions.h"
#include "trade/hub/contract_terms_json.h"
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

OneClickOrderStandIn& OwnOneClickWindow()
{
    static OneClickOrderStandIn window;
    return window;
}

ProductSpecDialogStandIn& OwnSpecDialog()
{
    static ProductSpecDialogStandIn dialog;
    return dialog;
}

// How the layout window is to hold the trade panel (wParam of WM_USER+620).
constexpr platform::WPARAM kPanelFloat = 1;
constexpr platform::WPARAM kPanelDock = 2;

void PostToLayoutWindow(platform::WPARAM how)
{
    ITradeModuleUi& ui = TradeModuleUi();
    if (QObject* layout = ui.LayoutWindow())
        platform::PostWindowMessage(layout, platform::msg::TradePanelLayout, how,
                                    reinterpret_cast<platform::LPARAM>(ui.TradePanel()));
}

// Shown floating over the layout in the mini mode.
void ShowTradePanelFloating()
{
    ITradeModuleUi& ui = TradeModuleUi();
    ui.CentreTradePanelOnOwner();
    ui.ShowTradePanelScrolled();
    PostToLayoutWindow(kPanelFloat);
    ui.BringTradePanelToTop();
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

IOneClickOrderWindow& OneClickOrderWindow()
{
    return Setup().oneClick ? *Setup().oneClick : OwnOneClickWindow();
}

IProductSpecDialog& ProductSpecDialog() { return Setup().specDialog ? *Setup().specDialog : OwnSpecDialog(); }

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
    return SendOneClickOrder(codeId, side, slippage, lots);
}

void IgnoreSymbolAction(int32_t codeId) { (void)codeId; }

void ShowTradePanelTab1()
{
    ITradeModuleUi& ui = TradeModuleUi();
    if (!ui.TradePanel())
        return;
    ui.SelectTradePanelTab(1);
    if (TradingModule().miniMode && !ui.TradePanelVisible())
        ShowTradePanelFloating();
}

void ShowTradePanelTab0()
{
    ITradeModuleUi& ui = TradeModuleUi();
    if (!ui.TradePanel())
        return;
    ui.SelectTradePanelTab(0);
    if (ui.TradePanelVisible())
        return;
    if (TradingModule().miniMode)
        ShowTradePanelFloating();
    else
        PostToLayoutWindow(kPanelDock);
}

void ShowTradePanelTab3()
{
    ITradeModuleUi& ui = TradeModuleUi();
    if (!ui.TradePanel())
        return;
    ui.SelectTradePanelTab(3);
    if (!ui.TradePanelVisible())
        DockTradePanel();
}

void DockTradePanel()
{
    ITradeModuleUi& ui = TradeModuleUi();
    if (!ui.TradePanel())
        return;
    ui.CentreTradePanelOnOwner();
    switch (ui.TradePanelLayoutMode()) {
    case 1:
        ui.ShowTradePanelScrolled();
        PostToLayoutWindow(kPanelDock);
        break;
    case 2:
        ui.ShowTradePanelScrolled();
        PostToLayoutWindow(kPanelFloat);
        break;
    case 3:
        ui.ReadTradePanelFloatSize();
        PostToLayoutWindow(kPanelDock);
        break;
    default:
        PostToLayoutWindow(kPanelFloat);
        break;
    }
    ui.BringTradePanelToTop();
}

void ShowProductSpecification(int32_t codeId)
{
    const std::optional<std::string> text = BuildProductSpecJson(*GetTradeData(), codeId);
    if (text)
        ProductSpecDialog().RunModal(*text, codeId);
}

void ShowAccountDialog()
{
    if (TradingModule().hub)
        TradeModuleUi().ShowAccountDialog();
}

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
