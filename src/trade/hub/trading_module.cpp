/*
 * Builds, restarts and tears down the trading hub with its helpers, and gives the rest of the
 * program free functions to reach them. What the host supplies (windows, factories, configuration)
 * lies in one setup object, and the running objects lie in one state object; both are function
 * statics. OpenTradingModule creates the hub at the first call and resets it at later ones,
 * StopTradeSession logs out but keeps it, and DestroyTradingModule detaches the helpers before it
 * frees them. Most entry points do nothing without a hub, and order entries pass a chain of checks
 * before a dialog or an order follows.
 */
#include "trade/hub/trading_module.h"

#include "trade/hub/chart_trade_actions.h"
#include "trade/hub/contract_terms_json.h"
#include "trade/hub/hub_small_handlers.h"
#include "trade/store/trade_data.h"

#include "app/common/login_user.h"
#include "app/config/client_config.h"
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/desktop/link_opener.h"
#include "app/stats/behavior_stats.h"
#include "platform/app_paths.h"
#include "app/lang/lang_public.h"
#include "app/log/log_writer.h"
#include "data/market_stores.h"
#include "libs/langtext/text_res.h"
#include "platform/window_message.h"

#include <QCoreApplication>

namespace {

constexpr int kTextNotLoggedIn = 32024;
constexpr int kTextQuoteOnly = 32030;

// The static is built at the first use, so other code may call in during start-up whatever the
// order of the globals' construction.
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

// Without the module's windows: messages through the module's box, links
// through the desktop, no questions answered yes.
class PlainLinkingUi : public IAccountLinkingUi {
public:
    void ShowWaitingBox(bool) override {}
    void ShowMessage(const QString& text) override { TradeModuleUi().ShowMessageBox(text); }
    bool AskOkCancel(const QString&, const QString&) override { return false; }
    void OpenLink(const QString& url) override { ::OpenLink(url); }
};

// Chosen anew at each call, so a linking window set later is picked up. MakeLinkingAndPages,
// however, hands the address to HubAccountLinking once, and that one stays for the object's life.
IAccountLinkingUi& LinkingUi()
{
    static PlainLinkingUi plain;
    return Setup().linkingUi ? *Setup().linkingUi : plain;
}

// Needs m.hub and m.loginWindow to exist. The callbacks hold raw pointers to the hub, the
// configuration and the trade data, so these must outlive the objects made here;
// DestroyTradingModule therefore frees the linking and the pages before the hub.
void MakeLinkingAndPages(TradingModuleState& m, CTradeData* tradeData)
{
    TradingModuleSetup& setup = Setup();
    CPelmoraDlg* hub = m.hub.get();
    CConfig* config = setup.config;
    AccountLinkingSources sources;
    sources.companyId = [config] { return config ? config->GetCompanyId().toInt() : 0; };
    // The user data is saved just when there is both a configuration and a hub session.
    sources.saveUserConfig = [config, hub] {
        if (config && hub->session())
            config->SaveUserDataInfo();
    };
    sources.setDemoFlag = [config](bool demo) {
        if (config)
            config->SetEnvironment(demo);
    };
    sources.registrationUrl = [] { return GetClientConfig()->GetWebUrl(1); };
    // The configuration names no page of its own for opening an account: the
    // registration page takes the account's parameters, so a yes opens a page.
    sources.accountOpeningUrl = [] { return GetClientConfig()->GetWebUrl(1); };
    sources.text = [](int id) { return LoadTextRes(id); };
    // A login switch from the setup takes precedence; otherwise the hub's own is used, with true
    // passed as 1 and false as 0.
    sources.switchLoginEx = setup.switchLoginEx;
    if (!sources.switchLoginEx)
        sources.switchLoginEx = [hub](bool real, const QString& account, const QString& password) {
            hub->SwitchLoginEx(real ? 1 : 0, account, password);
        };
    sources.returnToLogin = [hub] { hub->ReturnToLoginWindow(); };
    m.linking = std::make_unique<HubAccountLinking>(hub, tradeData, m.loginWindow.get(), &LinkingUi(), std::move(sources));
    hub->SetAccountLinking(m.linking.get());
    // The handler captures the bare linking pointer, not its owner: m.linking keeps the object
    // alive.
    hub->SetNoRealAccountHandler([linking = m.linking.get()](const QString& phone, const QString& uuid, int skip) {
        linking->_HandlerNoRealAccount(phone, uuid, skip);
    });
    if (IRealDemoLogic* logic = GetRealDemoLogic())
        logic->SetResultCallbacks(HubRealDemoCallbacks());

    // These sources are functions and not values, so the token, the report address and the
    // language are read when a page needs them and follow later changes.
    AccountWebSources web;
    // The account pages' rgsLogin.rgs redeems the web login's ticket.
    web.token = [config] { return config ? config->m_strWebData : QString(); };
    web.reportBase = [config] { return config ? config->GetReportUrl() : QString(); };
    web.language = [] { return TradingModule().languageCode; };
    web.webLink = [](const QString& key) { return GetClientConfig()->ReadWebUrl(key); };
    web.accountSessionId = [tradeData] { return tradeData->GetAccountSessionId(); };
    web.open = [](const QString& url) { return ::OpenLink(url); };
    web.reportEvent = [](const QString& category, const QString& action, const QString& value, const QString& label) {
        GetBehaviorStats()->ReportEvent(category.toStdString(), action.toStdString(), value.toStdString(),
                                        label.toStdString());
    };
    m.webPages = std::make_unique<AccountWebPages>(std::move(web), setup.reportViews,
                                                   platform::DataPath(QStringLiteral("config")));
    // Every trade connect: the latest notices and the web message cache
    // anew, and the web login whose token the message server wants.
    hub->SetTradeConnectHook([pages = m.webPages.get()] { pages->ClearWebMessageCache(); });

    m.pushedNotices = std::make_unique<PushedNoticeCenter>(setup.noticeHost);
    hub->SetPushedNotices(m.pushedNotices.get());

    // DownloadLiveList writes to this same "livelist" path; change both together, or the schedule
    // would look for its list elsewhere.
    m.liveSchedule = std::make_unique<LiveProgrammeSchedule>(platform::DataPath(QStringLiteral("livelist")));
    m.liveSchedule->SetPopup(setup.liveRoom);
    m.liveListDownloader = std::make_unique<CUrlDownloader>();
    hub->SetLiveSchedule(m.liveSchedule.get());
    // The downloader is made before this hook is set, since DownloadLiveList returns without doing
    // anything when it is null.
    hub->SetWorkspaceShownHook([] {
        LinkingUi().ShowWaitingBox(false);
        DownloadLiveList();
    });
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

// The panel's pointer travels in lParam. Without a layout window nothing is posted, and the panel
// stays as it is.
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
    // The panel is placed before it is shown, so it does not appear at its old spot first, and it
    // is raised last.
    ITradeModuleUi& ui = TradeModuleUi();
    ui.CentreTradePanelOnOwner();
    ui.ShowTradePanelScrolled();
    PostToLayoutWindow(kPanelFloat);
    ui.BringTradePanelToTop();
}

// The hub's small handlers live as long as the hub.
std::unique_ptr<HubSmallHandlers>& SmallHandlers()
{
    // This pointer owns the handlers; TradingModuleState::smallHandlers is a bare copy for others
    // to read and has to be cleared when this one is reset.
    static std::unique_ptr<HubSmallHandlers> handlers;
    return handlers;
}

// False without a hub, and IsTradeNotLoggedIn is false then too, so neither is the plain negation
// of the other.
bool HubLoggedIn()
{
    const auto& hub = TradingModule().hub;
    return hub && hub->sessionState(0) == LoggedIn;
}

// The checks both order entries share: false when nothing is to happen.
bool OfferedAndTradable(int32_t codeId, std::string* name)
{
    // A code missing from the dictionary ends silently, while a quote-only symbol brings up a
    // message. A symbol for which GetTradeSymbolName fails skips the quote-only test and passes,
    // so a true result does not promise a trade name.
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
}

void TradeLoginWindow::OnTypeStates(int state)
{
    // State 0 alone starts a login, and it does so by a message to the hub, the same one
    // OpenTradingModule posts.
    if (state != 0)
        return;
    if (CPelmoraDlg* hub = TradingModule().hub.get())
        platform::PostWindowMessage(hub, CPelmoraDlg::kStartLogin, 0, 0);
}

void TradeLoginWindow::SetLoginUiState(int state)
{
    // A value outside 0 to 3 is dropped and the former state stays: after 2, a call with 7 leaves
    // 2.
    if (state >= 0 && state <= 3)
        uiState_ = state;
}

TradingModuleState& TradingModule()
{
    static TradingModuleState state;
    return state;
}

// Replaces the whole setup, the configuration included, so SetTradingModuleConfig has to come
// after it to have an effect.
void SetTradingModuleSetup(TradingModuleSetup setup) { Setup() = std::move(setup); }
void SetTradingModuleConfig(CConfig* config) { Setup().config = config; }

// Gives an object in every case, so callers need no null test for the interface itself. The
// windows it returns can be null and are tested where they are used.
ITradeModuleUi& TradeModuleUi() { return Setup().ui ? *Setup().ui : NoUi(); }

ITradePanelLayoutWindow* TradePanelLayoutWindow() { return Setup().layoutWindow; }

// The reference is to the setup's own member: it may hold an empty function, and a later
// SetTradingModuleSetup changes what it refers to.
const std::function<std::unique_ptr<IMiniModeWindow>(QObject*)>& MiniModeWindowFactory()
{
    return Setup().makeMiniModeWindow;
}

IMiniModeWindow* GetMiniModeWindow() { return TradeModuleUi().MiniModeWindow(); }

const std::function<std::unique_ptr<IOrderWindows>(CPelmoraDlg&)>& OrderWindowsFactory()
{
    return Setup().makeOrderWindows;
}

const std::function<std::unique_ptr<ITradePanelWindow>(CPelmoraDlg&, IOrderWindows*)>& TradePanelFactory()
{
    return Setup().makeTradePanel;
}

IOneClickOrderWindow& OneClickOrderWindow()
{
    if (IOrderWindows* windows = TradeModuleUi().OrderWindows(); windows && windows->OneClick())
        return *windows->OneClick();
    return Setup().oneClick ? *Setup().oneClick : OwnOneClickWindow();
}

IProductSpecDialog& ProductSpecDialog() { return Setup().specDialog ? *Setup().specDialog : OwnSpecDialog(); }

IAccountSummaryWindow* AccountSummaryWindow() { return Setup().accountSummary; }
IAccountReportViews* AccountReportViews() { return Setup().reportViews; }
ILiveRoomPopup* LiveRoomPopup() { return Setup().liveRoom; }
ISwapReportWindow* SwapReportWindow() { return Setup().swapReport; }

// The index counts the text library's languages from 0, the code is another numbering: 0 gives 2,
// 1 gives 3 and 2 gives 1. An index outside the table gets 2, the same as index 0.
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

// Maps the status filled in by IsQuoteTradable to a text id. Status 2 gives the same text as
// kTextQuoteOnly, and a status not listed falls to the general text 10027.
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

// Null until the first OpenTradingModule and again after DestroyTradingModule, so the pointer
// should be fetched at each use and not kept.
HubAccountLinking* AccountLinking() { return TradingModule().linking.get(); }
AccountWebPages* AccountPages() { return TradingModule().webPages.get(); }

// The download runs with the hub as its receiver and kListReadyParam as the mark of this list,
// which is why a hub is required before it starts.
void DownloadLiveList()
{
    TradingModuleState& m = TradingModule();
    if (!m.hub || !m.liveListDownloader)
        return;
    const QString url = GetClientConfig()->ReadServerString(QStringLiteral("NEWS"), QStringLiteral("LiveList"));
    if (url.isEmpty()) {
        WriteLog(1, "Live list: no address configured");
        return;
    }
    const QString file = platform::DataPath(QStringLiteral("livelist"));
    // The downloader refuses any scheme but http and https.
    m.liveListDownloader->Start(url, file, LiveProgrammeSchedule::kListReadyParam, m.hub.get());
}

// The text is loaded at the call, in the language current then, and the message owns its copy, so
// nothing of the caller's has to stay alive. Without a hub the text is dropped.
void PostHubText(int textId)
{
    if (CPelmoraDlg* hub = TradingModule().hub.get())
        platform::PostWindowMessage(hub, kHubShowText, 0, 0,
                                    std::make_unique<platform::ValuePayload<QString>>(LoadTextRes(textId)));
}

void PostClosePopupNotice(int64_t dataId)
{
    if (CPelmoraDlg* hub = TradingModule().hub.get())
        platform::PostWindowMessage(hub, platform::msg::ClosePopupNotice, static_cast<platform::WPARAM>(dataId));
}

CPelmoraDlg* OpenTradingModule(QObject* owner, const QString& account, const QString& password, int languageIndex,
                               bool start, const QString& environment)
{
    TradingModuleState& m = TradingModule();
    m.moduleOpen = true;
    m.owner = owner;
    m.languageIndex = languageIndex;
    // The language is set before any hub or window is made, since these load their texts while
    // they are being built.
    CTextRes::GetInstance()->SetLangType(languageIndex);
    m.languageCode = LanguageCodeForIndex(languageIndex);

    // A hub left from an earlier login is reset and used again, so pointers to it stay valid; its
    // windows and helpers are not rebuilt.
    if (m.hub) {
        m.loginWindow->SetLoginStep(-1, 1, 0);
        m.hub->LogoutAndReset();
        // The next login may be in the other environment: its server files.
        if (CConfig* config = Setup().config; config && !environment.isEmpty()) {
            // An empty environment skips this block and keeps the former one. With "Demo" the flag
            // is true, and with other text it is false. The configuration is switched first,
            // because ReadServerCount reads from the file it selects.
            const bool demo = environment == QLatin1String("Demo");
            config->SetEnvironment(demo);
            m.envSuffix = environment;
            m.hub->SetDemo(demo);
            m.hub->ReadServerCount();
        }
    } else {
        TradingModuleSetup& setup = Setup();
        // The factory may be absent or return null; the plain login window covers both cases, so
        // m.loginWindow is set from here on.
        if (setup.makeLoginWindow)
            m.loginWindow = setup.makeLoginWindow();
        if (!m.loginWindow)
            m.loginWindow = std::make_unique<TradeLoginWindow>();
        // The hub takes a bare pointer to the login window, so the window has to be made first and
        // freed last.
        m.hub = std::make_unique<CPelmoraDlg>(setup.tradeData ? setup.tradeData : GetTradeData(),
                                              m.loginWindow.get());
        if (setup.config) {
            m.hub->SetConfig(setup.config);
            // The environment picks the server file the hub reads its hosts from.
            setup.config->SetEnvironment(environment == QLatin1String("Demo"));
        }
        // The login dialog's guest link sets the flag; forced logouts of the guest are ignored.
        m.hub->SetGuestLoginFlag([] { return GetState()->m_bGuestLogin.load() != 0; });
        // The host's own preparation comes when the hub has its configuration and guest test, but
        // before the speed test starts and before windows exist.
        if (setup.prepareHub)
            setup.prepareHub(*m.hub);
        m.hub->InitSpeedTest();
        m.envSuffix = environment;
        m.hub->SetDemo(environment == QLatin1String("Demo"));
        // The linking, pages and handlers are in place before CreateWindows, so a window may use
        // them while it is built. ApplyLanguage comes after, when there are windows.
        MakeLinkingAndPages(m, setup.tradeData ? setup.tradeData : GetTradeData());
        SmallHandlers() = std::make_unique<HubSmallHandlers>(m.hub.get());
        m.smallHandlers = SmallHandlers().get();
        TradeModuleUi().CreateWindows(m.hub.get());
        SmallHandlers()->ApplyLanguage();
    }
    if (start) {
        // The fields are filled before the message is posted, so the login finds the account and
        // password already there.
        m.loginWindow->SetLoginFields(account, password);
        platform::PostWindowMessage(m.hub.get(), CPelmoraDlg::kStartLogin, 0, 0);
    }
    // The module keeps ownership: the pointer is valid until DestroyTradingModule and must not be
    // deleted by the caller.
    return m.hub.get();
}

CPelmoraDlg* OpenTradeSession(QObject* loginDialog, const QString& account, const QString& password,
                              QObject* parent, bool start, const QString& environment)
{
    CLoginUser* user = GetLoginUser();
    // The dialog is registered before the module opens, so progress reported during the opening
    // already has a receiver.
    user->notifyWindow = loginDialog;
    user->notifyMessage = static_cast<int>(platform::msg::LoginProgress);
    // The password is never logged.
    WriteLogText(1, QStringLiteral("Open trade session account(%1)").arg(account));
    QObject* owner = parent;
    // Without a parent the application object serves as owner, so the module gets one whenever the
    // application exists.
    if (!owner)
        owner = QCoreApplication::instance();
    return OpenTradingModule(owner, account, password, g_nLangIndex, start, environment);
}

// The hub and its helpers stay, so the next OpenTradingModule takes the branch that uses them
// again. A call without a hub does nothing.
void StopTradeSession()
{
    TradingModuleState& m = TradingModule();
    if (!m.hub)
        return;
    m.loginWindow->SetLoginStep(-1, 1, 0);
    m.hub->LogoutAndReset();
    // The hub's state after the reset (0): a window left at "shown" (2)
    // would not take the next login's 2 as news.
    m.hub->PassLoginUiState();
}

void DestroyTradingModule()
{
    TradingModuleState& m = TradingModule();
    if (!m.hub)
        return;
    // The session's record first: the reset forgets the account.
    if (!m.hub->SaveHandInfo())
        WriteLog(1, "SaveUserHandInfo failed");
    // LogoutAndReset sends the logout of a logged-in session before it closes both links.
    m.hub->LogoutAndReset();
    // The windows were created with the hub's pointer, so they go while the hub still exists.
    TradeModuleUi().DestroyWindows();
    m.smallHandlers = nullptr;
    SmallHandlers().reset();
    // The hub holds bare pointers and hooks to the helpers. They are taken away here, before the
    // resets below free the objects, or the hub could call into freed memory during its own
    // destruction.
    m.hub->SetAccountLinking(nullptr);
    m.hub->SetLiveSchedule(nullptr);
    m.hub->SetPushedNotices(nullptr);
    m.hub->SetWorkspaceShownHook({});
    m.hub->SetTradeConnectHook({});
    m.linking.reset();
    m.webPages.reset();
    // The popups are closed while their centre is still alive, since the next line destroys it.
    if (m.pushedNotices)
        m.pushedNotices->CloseAllPopups();
    m.pushedNotices.reset();
    m.liveSchedule.reset();
    m.liveListDownloader.reset();
    // The hub goes before the login window, the reverse of their creation, because it holds a
    // pointer to that window.
    m.hub.reset();
    m.loginWindow.reset();
    // The mini mode was the hub's and went with its windows.
    m.miniMode = false;
}

void ResetAfterServerListFailure()
{
    TradingModuleState& m = TradingModule();
    if (!m.hub)
        return;
    // Logs "Reset.", closes the trade windows (foreign dialogs with them),
    // both sessions, and resets the trade session.
    m.hub->LogoutAndReset();
    // The state is set to 0 after the logout, and step 4 with code 1 is reported last, so the
    // failure is what the login window shows in the end and not the reset.
    m.loginWindow->SetLoginUiState(0);
    m.loginWindow->SetLoginStep(0, 4, 1);
}

bool IsTradeNotLoggedIn()
{
    const auto& hub = TradingModule().hub;
    return hub && hub->sessionState(0) != LoggedIn;
}

// The checks run from the symbol to the session, the link, the quote and a request in progress,
// and the first failure ends the call. The user therefore sees one reason at a time, and the
// dialog opens when all have passed.
void OpenOrderDialog(int32_t codeId, int side, double value)
{
    std::string name;
    if (!OfferedAndTradable(codeId, &name))
        return;
    // Side 0 becomes 1 and side 1 becomes 2; other values become 0, which passes on to the dialog
    // as no side chosen.
    const int orderSide = side == 0 ? 1 : side == 1 ? 2 : 0;
    if (!HubLoggedIn()) {
        PostHubText(kTextNotLoggedIn);
        return;
    }
    if (!SmallHandlers() || !SmallHandlers()->CheckTradeLinked())
        return;
    // OfferedAndTradable passes a symbol without a trade name before its quote-only test, so the
    // test is made again here for that case.
    if (IsQuoteOnlySymbol(codeId)) {
        PostHubText(kTextQuoteOnly);
        return;
    }
    // The status is filled in by the call and read just on failure, where it selects the text: 3,
    // for example, posts text 30921.
    int status = 0;
    if (!IsQuoteTradable(codeId, &status)) {
        PostHubText(TradabilityText(status));
        return;
    }
    // The test comes last, so a busy notice appears when nothing else stands against the order.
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

// False means that a check stopped the order or that SendOneClickOrder returned false; the caller
// can't tell the two apart. The side is mapped as in OpenOrderDialog: 0 to 1, 1 to 2, others to 0.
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
    // The tab changes even while the panel is hidden. Outside the mini mode a hidden panel stays
    // hidden, unlike with tab 0.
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
    // A visible panel keeps its place. A hidden one is brought up in both modes: floating in the
    // mini mode, docked otherwise.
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
    // A hidden panel goes through DockTradePanel, where its layout mode decides the place, and not
    // the mini mode flag as for tabs 0 and 1.
    if (!ui.TradePanelVisible())
        DockTradePanel();
}

void RestoreTradePanelPlace()
{
    ITradeModuleUi& ui = TradeModuleUi();
    QObject* layout = ui.LayoutWindow();
    QObject* panel = ui.TradePanel();
    if (!layout || !panel)
        return;
    CUserUsageHabit* habit = GetUserUsageHabit();
    const QString section = QStringLiteral("IndentInfo");
    // A panel the user had closed is left alone, whatever FloatPane says. With no stored values
    // both read 0, so the panel is docked.
    if (habit->ReadInt(section, QStringLiteral("ClosePane"), 0) == 1)
        return;
    const bool floating = habit->ReadInt(section, QStringLiteral("FloatPane"), 0) == 1;
    // Sent and not posted, unlike the other layout requests here, so the layout has handled it
    // when this function returns.
    platform::SendWindowMessage(layout, platform::msg::TradePanelLayout, floating ? kPanelFloat : kPanelDock,
                                reinterpret_cast<platform::LPARAM>(panel));
}

void DockTradePanel()
{
    ITradeModuleUi& ui = TradeModuleUi();
    if (!ui.TradePanel())
        return;
    ui.CentreTradePanelOnOwner();
    // The layout mode decides what is asked: 1 and 3 dock, 2 depends on visibility, and other
    // values float.
    switch (ui.TradePanelLayoutMode()) {
    case 1:
        ui.ShowTradePanelScrolled();
        PostToLayoutWindow(kPanelDock);
        break;
    case 2: {
        // Docked in the shown frame, docking keeps it there; docked in a hidden
        // frame (mini mode) it floats, or it could not be seen.
        const bool shownDocked = ui.TradePanelVisible();
        // The visibility was read above because this call shows the panel; read afterwards, it
        // could no longer tell a hidden frame from a shown one.
        ui.ShowTradePanelScrolled();
        PostToLayoutWindow(shownDocked ? kPanelDock : kPanelFloat);
        break;
    }
    case 3:
        // The floating size is read before the docking request, while the panel still has that
        // size.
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
    // Without a text for the product no dialog opens.
    if (text)
        ProductSpecDialog().RunModal(*text, codeId);
}

void ShowAccountDialog()
{
    if (TradingModule().hub)
        TradeModuleUi().ShowAccountDialog();
}

void ShowMessageCenter(int64_t messageId)
{
    // Needs both a hub and the host's report views; if either is missing, the request is dropped.
    if (TradingModule().hub)
        if (IAccountReportViews* views = AccountReportViews())
            views->ShowMessageCenter(messageId);
}

void RefreshTradeViews()
{
    CPelmoraDlg* hub = TradingModule().hub.get();
    if (!hub)
        return;
    IHubShellCalls& shell = hub->ShellCalls();
    WriteLog(1, "CDlgMiniMode:OnDataUpdate wParam=%d\n", 13);
    // The shell's views are refreshed first, then the hub's own trade views with the product names
    // ahead of the dialog texts.
    shell.RefreshMiniModeProducts();
    shell.RefreshTickPages();
    shell.RefreshStatusBarNotice();
    hub->TradeViews().RefreshProductNames();
    hub->TradeViews().ReloadDialogTexts();
}

void TradingModuleService::SendLayoutRefresh()
{
    if (CPelmoraDlg* hub = TradingModule().hub.get())
        platform::SendWindowMessage(hub, platform::msg::HubLayoutRefresh);
}

void TradingModuleService::DeleteDataInterface()
{
    // Both calls return at once when there is no hub, so a repeated call does no harm.
    StopTradeSession();
    DestroyTradingModule();
}
