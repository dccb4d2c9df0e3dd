#pragma once
// The trading module's entry: the process-wide hub, its login window and the
// free functions the rest of the client reaches the module through.
#include "app/gui/app_services.h"
#include "trade/hub/account_web_pages.h"
#include "trade/hub/hub_account_linking.h"
#include "trade/hub/live_schedule.h"
#include "trade/hub/session_hub.h"
#include "trade/hub/url_downloader.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CTradeData;
class IOneClickOrderWindow;

// What the order dialog is opened with.
struct OrderDialogParams {
    QString symbolName;
    double value = 0;
    int side = 0;  // 1 buy, 2 sell, 0 none
    double lots = 0.1;
    int reserved = 0;
    int32_t codeId = 0;
    bool pending = false;  // opens on the pending page
};

// The order windows (order dialog, and later the one-click, close and
// stop-loss / take-profit windows), made by the order subsystem through
// TradingModuleSetup::makeOrderWindows when the module opens its windows.
class IOrderWindows {
public:
    virtual ~IOrderWindows() = default;
    virtual void OpenOrderDialog(const OrderDialogParams& params) = 0;
    virtual void OpenModifyOrder(const QMR7_DATA_ORDER& copy, int kind) = 0;
    virtual void ShowStopsDialog(const QMR7_CHICANG_INDENT& copy, int kind) { (void)copy, (void)kind; }
    virtual void ShowCloseDialog(const QMR7_CHICANG_INDENT& row) { (void)row; }
    // The close dialog's batch page for one product's buy (side not 0) or sell positions.
    virtual void ShowBatchCloseDialog(const std::string& code, int side) { (void)code, (void)side; }
    virtual bool AnyRequestDialogSubmitting() = 0;
    virtual void ShowBusyRequestDialog() = 0;
    // Their part of the hub's trade views.
    virtual IHubTradeViews& Views() = 0;
    // The one-click window; null while the module's stand-in serves.
    virtual IOneClickOrderWindow* OneClick() { return nullptr; }
    // Every window hidden (the trade windows closing).
    virtual void HideAll() = 0;
    virtual void ReloadTexts() = 0;
};

// The trade panel, made by the trade panel subsystem through
// TradingModuleSetup::makeTradePanel after the order windows; the module
// answers its trade-panel calls from it. UI thread only.
class ITradePanelWindow {
public:
    virtual ~ITradePanelWindow() = default;
    // The panel's window: the identity the layout window is posted.
    virtual QObject* Panel() = 0;
    // 0 positions, 1 pending orders, 3 today's profit and loss.
    virtual void SelectTab(int tab) = 0;
    virtual bool IsVisible() = 0;
    virtual void CentreOnOwner() = 0;
    // Every grid scrolled to its top left, then shown.
    virtual void ShowScrolled() = 0;
    // Sized to the remembered floating size.
    virtual void ReadFloatSize() = 0;
    virtual void BringToTop() = 0;
    // Shown centred when hidden.
    virtual void ShowCentred() = 0;
    // The panel's part of the hub's trade views.
    virtual IHubTradeViews& Views() = 0;
    // Every language text of the panel again, after a language switch.
    virtual void ReloadTexts() {}
    // Emptied as at a logout: rows, the latest notice, the margin warning's latch.
    virtual void ResetPanel() {}
};

// The one mini-mode window, made by a later subsystem (the shell) through
// TradingModuleSetup::makeMiniModeWindow; the module creates it hidden with
// its other windows and reaches it only through this interface.
class IMiniModeWindow {
public:
    virtual ~IMiniModeWindow() = default;
    // Shows (never activating it) or hides the window.
    virtual void SetShown(bool shown) = 0;
    virtual bool IsShown() const = 0;
    // The favourites grid refilled and repainted.
    virtual void RefreshCustomProductList() = 0;
    virtual void NotifySwitchAccount() = 0;
    // The account summary recomputed (and the margin warning checked).
    virtual void RefreshAccountInfo() = 0;
    // A WM_USER+1 notice; the hub forwards its own with lParam 0.
    virtual int OnDataUpdate(int code, intptr_t lParam) = 0;
    virtual void ApplyMiniModeSkin() = 0;
};
// The module's mini-mode window; null before the module created it.
IMiniModeWindow* GetMiniModeWindow();

// The module's windows as the entry functions and the small handlers reach
// them. The trade GUI builds it; every call does nothing by default.
class ITradeModuleUi {
public:
    virtual ~ITradeModuleUi() = default;
    // Creates the hub's status box and the mini-mode window (hidden).
    virtual void CreateWindows(CPelmoraDlg* hub) { (void)hub; }
    // The mini-mode window CreateWindows made; null without one.
    virtual IMiniModeWindow* MiniModeWindow() { return nullptr; }
    // The order windows CreateWindows made; null without them.
    virtual IOrderWindows* OrderWindows() { return nullptr; }
    virtual void DestroyWindows() {}
    // A message box of the module, owned by the main window when it is visible.
    virtual void ShowMessageBox(const QString& text) { (void)text; }
    // Shown with a caption and the question icon.
    virtual void ShowQuestionBox(const QString& text, const QString& caption) { (void)text, (void)caption; }
    // OK and Cancel with the question icon; true for OK.
    virtual bool ConfirmQuestion(const QString& text, const QString& caption)
    {
        (void)text, (void)caption;
        return false;
    }
    // Owned by the main window when it is visible; with the warning icon.
    virtual void ShowWarningBox(const QString& text, const QString& caption) { (void)text, (void)caption; }
    virtual void OpenOrderDialog(const OrderDialogParams& params) { (void)params; }
    // The order dialog in modify mode for a copy of a pending order, shown on
    // top with its first input focused; kinds 4-6 focus the price, stop-loss
    // or take-profit, -1 none.
    virtual void OpenModifyOrder(const QMR7_DATA_ORDER& copy, int kind) { (void)copy, (void)kind; }
    // The stop-loss / take-profit dialog for a copy of a position row; kinds
    // 1 and 2 preset the stop-loss or take-profit, -1 none.
    virtual void ShowStopsDialog(const QMR7_CHICANG_INDENT& copy, int kind) { (void)copy, (void)kind; }
    // The close dialog preset with a position row.
    virtual void ShowCloseDialog(const QMR7_CHICANG_INDENT& row) { (void)row; }
    // Submitting flags of the order, stop-loss/take-profit and close dialogs.
    virtual bool AnyRequestDialogSubmitting() { return false; }
    // Brings each submitting request dialog to the front, in that order.
    virtual void ShowBusyRequestDialog() {}
    // The status box: shown by copy-data command 1.
    virtual bool StatusBoxVisible() { return false; }
    virtual void ShowStatusBoxAtRightEdge() {}
    virtual void HideStatusBox() {}
    virtual void RepaintStatusBox() {}
    // Trade panel (4) and swap report (5): shown centred when hidden.
    virtual void ShowTradePanelCentred() {}
    virtual void ShowSwapReportCentred() {}
    virtual void ShowReportView() {}
    // The account summary: centred, shown and brought to the top.
    virtual void ShowAccountDialog() {}
    // The trade panel (null while it does not exist) and the layout window
    // that docks it (WM_USER+620 with the panel as lParam).
    virtual QObject* TradePanel() { return nullptr; }
    virtual void SelectTradePanelTab(int tab) { (void)tab; }
    virtual bool TradePanelVisible() { return false; }
    virtual void CentreTradePanelOnOwner() {}
    // Scrolls the panel's grids to the top left, then shows it.
    virtual void ShowTradePanelScrolled() {}
    virtual void ReadTradePanelFloatSize() {}
    virtual void BringTradePanelToTop() {}
    virtual QObject* LayoutWindow() { return nullptr; }
    // 1, 2, 3 or another value: how the layout window holds the panel.
    virtual int TradePanelLayoutMode() { return 0; }
    // Top-level dialogs that are not the application's own (plain message
    // and file dialogs) other than the login window and the hub.
    virtual int ForeignDialogCount() { return 0; }
    virtual void CloseForeignDialogs() {}
    // Mini mode: the module's windows topmost (or not), the owner hidden (or
    // shown), the mini-mode window shown (or hidden).
    virtual void ApplyMiniMode(bool on) { (void)on; }
    virtual void ReloadTexts() {}
};

// The module's own login window when no login subsystem supplies one
// (TradingModuleSetup::makeLoginWindow): it holds the account and password
// the hub logs in with and restarts the login at state 0; it reports to
// nobody.
class TradeLoginWindow : public IHubLoginView {
public:
    void SetLoginStep(int connection, int step, int code) override;
    void SetLoginUiState(int state) override;
    void SetLoginFields(const QString& account, const QString& password) override
    {
        account_ = account;
        password_ = password;
    }
    // State 0 starts the trade login with the fields (after an account switch
    // or the switch to the backup list); the hub takes it from its queue.
    void OnTypeStates(int state) override;
    QString AccountText() const override { return account_; }
    QString PasswordText() const override { return password_; }
    QString StatusText() const override { return {}; }
    int UiState() const override { return uiState_; }

    struct Step {
        int connection, step, code;
    };
    const std::vector<Step>& steps() const { return steps_; }

private:
    QString account_, password_;
    int uiState_ = 0;
    std::vector<Step> steps_;
};

// The module's process-wide values.
struct TradingModuleState {
    std::unique_ptr<CPelmoraDlg> hub;
    std::unique_ptr<IHubLoginView> loginWindow;
    class HubSmallHandlers* smallHandlers = nullptr;  // lives as long as the hub
    QPointer<QObject> owner;
    bool moduleOpen = false;
    int languageCode = 2;
    int languageIndex = 0;
    bool miniMode = false;
    QString envSuffix;
    // Live as long as the hub.
    std::unique_ptr<HubAccountLinking> linking;
    std::unique_ptr<AccountWebPages> webPages;
    std::unique_ptr<PushedNoticeCenter> pushedNotices;
    std::unique_ptr<LiveProgrammeSchedule> liveSchedule;
    std::unique_ptr<CUrlDownloader> liveListDownloader;
};
TradingModuleState& TradingModule();

// The contract terms dialog, run modally with the product's text.
class IProductSpecDialog {
public:
    virtual ~IProductSpecDialog() = default;
    virtual void RunModal(const std::string& specJson, int32_t codeId) = 0;
};

// Keeps the last text it was given.
class ProductSpecDialogStandIn : public IProductSpecDialog {
public:
    void RunModal(const std::string& specJson, int32_t codeId) override
    {
        lastJson = specJson;
        lastCodeId = codeId;
        ++runs;
    }
    std::string lastJson;
    int32_t lastCodeId = 0;
    int runs = 0;
};

// The account summary window, created hidden at start-up and kept for the
// whole session; the module's windows show, hide and refresh it.
class IAccountSummaryWindow {
public:
    virtual ~IAccountSummaryWindow() = default;
    // Centred on the screen, shown and brought to the top.
    virtual void ShowCentred() = 0;
    virtual void HideWindow() = 0;
    // The figures of the trade store again (and the margin warning checked).
    virtual void UpdateAccountInfo() = 0;
    virtual void UpdateLangText() = 0;
    virtual void UpdateSkinColors() = 0;
    virtual void SetTopmost(bool on) = 0;
};

// The swap report, created hidden at start-up and kept for the session;
// copy-data command 5 shows it, the trade windows' close hides it.
class ISwapReportWindow {
public:
    virtual ~ISwapReportWindow() = default;
    // Centred on the desktop, shown and brought to the top.
    virtual void ShowCentred() = 0;
    virtual bool IsShown() const = 0;
    virtual void HideWindow() = 0;
    virtual void SetTopmost(bool on) = 0;
    virtual void UpdateLangText() = 0;
};

// The window that docks the trade panel (WM_USER+620 with the panel as
// lParam) and how it holds it: 1 floating, 2 docked, 3 closed; 0 and a null
// window while it does not exist. The workspace shell supplies it.
class ITradePanelLayoutWindow {
public:
    virtual ~ITradePanelLayoutWindow() = default;
    virtual QObject* Window() = 0;
    virtual int State() = 0;
};

// Where the hub and its windows come from; set once at start-up.
struct TradingModuleSetup {
    CTradeData* tradeData = nullptr;
    CConfig* config = nullptr;
    ITradeModuleUi* ui = nullptr;
    // The order dialogs' one-click window; the module's stand-in without one.
    IOneClickOrderWindow* oneClick = nullptr;
    // The contract terms dialog; a recording stand-in without one.
    IProductSpecDialog* specDialog = nullptr;
    // Prepares a newly created hub (hosts, timings, trusted certificates).
    std::function<void(CPelmoraDlg&)> prepareHub;
    // The windows of the account linking, the report views and the live room.
    IAccountLinkingUi* linkingUi = nullptr;
    IAccountReportViews* reportViews = nullptr;
    INoticePopupHost* noticeHost = nullptr;
    ILiveRoomPopup* liveRoom = nullptr;
    // The account summary; none: the account commands show nothing.
    IAccountSummaryWindow* accountSummary = nullptr;
    // The swap report; none: copy-data command 5 shows nothing.
    ISwapReportWindow* swapReport = nullptr;
    // The trading module's login window, made with the hub; none: TradeLoginWindow.
    std::function<std::unique_ptr<IHubLoginView>()> makeLoginWindow;
    // The account switch (bReal, account, password); none: the hub's own SwitchLoginEx.
    std::function<void(bool, const QString&, const QString&)> switchLoginEx;
    // The trade panel's layout window; none: the panel is never docked.
    ITradePanelLayoutWindow* layoutWindow = nullptr;
    // Makes the mini-mode window (hidden) for the module's owner window;
    // none: the module has no mini mode.
    std::function<std::unique_ptr<IMiniModeWindow>(QObject* owner)> makeMiniModeWindow;
    // Makes the order windows for the hub; none: the module opens no order window.
    std::function<std::unique_ptr<IOrderWindows>(CPelmoraDlg& hub)> makeOrderWindows;
    // Makes the trade panel (hidden) after the order windows (null when
    // there are none); none: the module has no trade panel.
    std::function<std::unique_ptr<ITradePanelWindow>(CPelmoraDlg& hub, IOrderWindows* orders)> makeTradePanel;
};
// The setup's order-window factory; empty without one.
const std::function<std::unique_ptr<IOrderWindows>(CPelmoraDlg&)>& OrderWindowsFactory();
// The setup's trade panel factory; empty without one.
const std::function<std::unique_ptr<ITradePanelWindow>(CPelmoraDlg&, IOrderWindows*)>& TradePanelFactory();
// The setup's mini-mode factory; empty without one.
const std::function<std::unique_ptr<IMiniModeWindow>(QObject*)>& MiniModeWindowFactory();
void SetTradingModuleSetup(TradingModuleSetup setup);
// The configuration, once it exists: it is made after the language at
// start-up, later than the rest of the setup.
void SetTradingModuleConfig(CConfig* config);
// The setup's layout window; null without one.
ITradePanelLayoutWindow* TradePanelLayoutWindow();
ITradeModuleUi& TradeModuleUi();
IOneClickOrderWindow& OneClickOrderWindow();
IProductSpecDialog& ProductSpecDialog();
// The setup's account summary; null without one.
IAccountSummaryWindow* AccountSummaryWindow();
// The setup's report views; null without one.
IAccountReportViews* AccountReportViews();
// The setup's live-room popup; null without one.
ILiveRoomPopup* LiveRoomPopup();
// The setup's swap report; null without one.
ISwapReportWindow* SwapReportWindow();

// Module language code of a UI language index: 0 -> 2, 1 -> 3, 2 -> 1.
int LanguageCodeForIndex(int index);
// The refusal text of a tradability status.
int TradabilityText(int status);

// Returns the hub (the module's message window).
CPelmoraDlg* OpenTradingModule(QObject* owner, const QString& account, const QString& password, int languageIndex,
                               bool start, const QString& environment);
CPelmoraDlg* OpenTradeSession(QObject* loginDialog, const QString& account, const QString& password,
                              QObject* parent, bool start, const QString& environment = {});
void StopTradeSession();
void DestroyTradingModule();
void ResetAfterServerListFailure();
bool IsTradeNotLoggedIn();
void OpenOrderDialog(int32_t codeId, int side, double value);
bool SendQuickMarketOrder(int32_t codeId, int sideFlag, int slippage, double lots);
void IgnoreSymbolAction(int32_t codeId);
// The account linking and the account web pages of the open module; null before it opens.
HubAccountLinking* AccountLinking();
AccountWebPages* AccountPages();
// Fetches the live schedule named by the environment's [NEWS] LiveList into
// "livelist" of the data directory; the answer reaches the hub.
void DownloadLiveList();

// The trade panel on a tab; docked by the layout window's mode.
void ShowTradePanelTab0();
void ShowTradePanelTab1();
void ShowTradePanelTab3();
void DockTradePanel();
// The panel back where the user left it (the habits' ClosePane and FloatPane):
// floating or docked; closed stays closed.
void RestoreTradePanelPlace();
// The contract terms dialog of a product; nothing for a product
// the trade store does not hold.
void ShowProductSpecification(int32_t codeId);
// The account summary for the main window's commands; nothing before the hub.
void ShowAccountDialog();
// The message centre opened on a message (0: none), while the module is open.
void ShowMessageCenter(int64_t messageId);
// Posts WM_USER+399 with the text library's text to the hub.
void PostHubText(int textId);
// A notice popup closes: the hub closes it through the popup host; nothing
// without a hub.
void PostClosePopupNotice(int64_t dataId);
// After a language or dictionary change: the workspace's product names
// again (mini mode, tick pages, the status bar's notice); nothing before the hub.
void RefreshTradeViews();

// The application's trade-hub service backed by the module.
class TradingModuleService : public ITradeHubService {
public:
    bool HubExists() override { return TradingModule().hub != nullptr; }
    void SendLayoutRefresh() override;
    bool IsMiniMode() override { return TradingModule().miniMode; }
    bool HasMiniModeWindow() override { return TradingModule().hub && GetMiniModeWindow(); }
    void DeleteDataInterface() override;
};
