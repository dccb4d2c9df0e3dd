// The one place where the terminal is wired: the concrete services of the
// subsystems and libraries, the dialog routers, the factories and windows,
// registered on creation and taken back in reverse on destruction.
#include "terminal/terminal_composition.h"

#include "platform/app_paths.h"
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/config_blobs/config_steps.h"
#include "libs/langtext/text_res.h"
#include "app/config_blobs/config_store.h"
#include "app/gui/app_services.h"
#include "app/gui/morante_app.h"
#include "app/gui/refused_user_file.h"
#include "app/gui/single_instance.h"
#include "app/lang/lang_public.h"
#include "app/log/log_writer.h"
#include "chart/draw/draw_manager.h"
#include "chart/intraday/intraday_pane_factory.h"
#include "chart/intraday/tick_wnd.h"
#include "chart/intraday/time_sharing_wnd.h"
#include "chart/kline/chart_dialogs.h"
#include "chart/kline/chart_view.h"
#include "chart/kline/kline_wnd.h"
#include "chart/intraday/tick_list_view.h"
#include "data/kb_wizard_market_searches.h"
#include "dialogs/indicator/draw_object_dialog_service.h"
#include "dialogs/indicator/formula_import_export.h"
#include "dialogs/indicator/indicator_chart_dialogs.h"
#include "dialogs/indicator/indicator_shell_dialogs.h"
#include "data/kdata_cache_reader.h"
#include "data/market_data_app_service.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "data/server_clock.h"
#include "dialogs/settings/account_summary_dlg.h"
#include "dialogs/settings/swap_report_dlg.h"
#include "dialogs/settings/column_chooser_dlg.h"
#include "dialogs/settings/contract_terms_dlg.h"
#include "dialogs/settings/keyboard_wizard.h"
#include "dialogs/settings/live_room_popup.h"
#include "dialogs/settings/proxy_dialog.h"
#include "dialogs/settings/proxy_setting.h"
#include "dialogs/settings/trade_disclaimer_dlg.h"
#include "dialogs/settings/settings_shell_dialogs.h"
#include "formula/chart_entry/formular_compute_entry.h"
#include "formula/formula_texts.h"
#include "formula/store/bar_store_formulas.h"
#include "libs/clientstore/client_store.h"
#include "libs/crashreport/crash_handler.h"
#include "libs/marketdata/kline_cache_file.h"
#include "libs/speedtest/speed_test.h"
#include "login/explorer.h"
#include "login/login_disclaimer.h"
#include "login/login_dialog_service.h"
#include "login/login_dialog.h"
#include "login/login_windows.h"
#include "libs/controls/new_combo_box.h"
#include "ui/controls/skin_edit_menu.h"
#include "login/net_tip_popup.h"
#include "login/server_speed_dialog.h"
#include "login/real_demo_logic.h"
#include "login/trade_login_relay.h"
#include "quote/view/report_view.h"
#include "web/web_login.h"
#include "web/gui/notice_popup_host.h"
#include "web/gui/report_views.h"
#include "web/gui/settings_page_views.h"
#include "web/gui/version_info_service.h"
#include "platform/command_ids.h"
#include "shell/draw_tool_palette.h"
#include "shell/main_frame.h"
#include "shell/main_frame_close.h"
#include "shell/main_frame_service.h"
#include "shell/mini_mode_window.h"
#include "shell/pane_manager.h"
#include "shell/tools_view.h"
#include "shell/shell_dialogs.h"
#include "orders/gui/order_windows.h"
#include "tradepanel/trade_panel_window.h"
#include "shell/shell_hub_calls.h"
#include "trade/store/kb_wizard_product_rules.h"
#include "trade/store/trade_data.h"
#include "trade/store/trade_side_link_impl.h"
#include "trade/gui/trade_module_windows.h"
#include "trade/hub/hub_small_handlers.h"
#include "trade/hub/trading_module.h"
#include "ui/controls/indicator_table.h"
#include "ui/controls/about_dlg.h"
#include "ui/controls/message_box.h"
#include "ui/controls/server_clock.h"
#include "ui/controls/skin_dialog.h"
#include "ui/grid/grid_skin_handlers.h"

#include <QApplication>
#include <QCoreApplication>

#include <optional>

// Named: the composition's parts hold them.
namespace terminal_wiring {

// The frame with the login side's windows it reaches: it places the
// connection balloon (made by the login window holder once the frame exists,
// never after the holder's tear-down).
class TerminalFrameService : public MainFrameService {
public:
    bool CreateFrame() override
    {
        const bool existed = Frame() != nullptr;
        if (!MainFrameService::CreateFrame())
            return false;
        if (existed)
            return true;
        CMainFrame* frame = Frame();
        frame->SetNetTipSource([]() -> QWidget* {
            CLoginWindows* windows = LoginWindowsDestroyed() ? nullptr : GetLoginWindows();
            return windows ? windows->GetNetTipWnd() : nullptr;
        });
        frame->PlaceNetTip();
        // Leaving the program tears the login side's windows down.
        SetLoginWindowsTeardown([] {
            if (!LoginWindowsDestroyed())
                DestroyLoginWindows();
        });
        return true;
    }
};

// The local store, handed to the configuration while it exists.
class LocalStoreService : public ILocalStoreService {
public:
    void CreateStore() override
    {
        // An account's store that is no database is kept aside as the
        // other refused user files are; the account then starts a new one.
        CClientStore::SetRefusedFileHandler(&KeepRefusedUserFile);
        SetConfigStore(CClientStore::GetInstance());
    }
    void ReleaseStore() override
    {
        SetConfigStore(nullptr);
        CClientStore::SetRefusedFileHandler({});
        CClientStore::ReleaseInstance();
    }
};

class CrashReportService : public ICrashReportService {
public:
    bool Install(const QString& folder, const QString& version) override
    {
        return crashreport::Install(folder, version);
    }
};

// The application's speed-test object, reporting into the day's log.
class SpeedTestService : public ISpeedTestService, public ISpeedTestCallback {
public:
    SpeedTestService() : m_library(GetTestServerPerformanceInterface(this)) {}
    ~SpeedTestService() override { ReleaseTestServerPerformanceInterface(m_library); }
    void Start() override { m_library->Init(); }
    void Stop() override { m_library->Uninit(); }
    void OnSpeedTestLog(int level, const char* text) override { WriteLog(level, "%s", text); }

private:
    ITestServerPerformance* m_library;
};

// The history library's bar cache reader, as the cache cleaner asks for it.
class KDataCacheReaderService : public IKDataCacheReader {
public:
    bool Decode(const uint8_t* data, size_t size, KDataCacheFile& out) const override
    {
        return m_reader.Decode(data, size, out);
    }

private:
    marketdata::KDataCacheReader m_reader;
};

// The shell's dialogs of other subsystems, each entry to its owner: the
// login's disclaimer page, the indicator and chart dialogs' period order and
// formula manager, the settings dialogs' system settings, the trading
// module's message centre, the login side's server speed test (modal and
// without parent, from the menu and the status bar alike); the placeholder's
// record and "cancelled" for the entries whose owner is not built.
class ShellDialogsRouter final : public PlaceholderShellDialogs {
public:
    ShellDialogsRouter(IShellDialogs* indicator, IShellDialogs* settings, IAccountReportViews* reports)
        : m_indicator(indicator), m_settings(settings), m_reports(reports)
    {
    }

    int RunDisclaimerPage(QWidget* owner) override
    {
        RunDisclaimerPageDialog(owner);
        return 1;
    }
    int RunSystemSettings(QWidget* owner) override { return m_settings->RunSystemSettings(owner); }
    int RunHotKeys(QWidget* owner) override { return m_settings->RunHotKeys(owner); }
    int RunPeriodOrder(QWidget* owner) override { return m_indicator->RunPeriodOrder(owner); }
    int RunFormulaManager(QWidget* owner, const QString& title) override
    {
        return m_indicator->RunFormulaManager(owner, title);
    }
    int RunLayoutManager(CMainView* view, bool firstMode, bool saveAfterQuestion) override
    {
        return m_settings->RunLayoutManager(view, firstMode, saveAfterQuestion);
    }
    int RunProductTable(QWidget* owner, int type) override { return m_settings->RunProductTable(owner, type); }
    int RunBlockEditor(QWidget* owner) override { return m_settings->RunBlockEditor(owner); }
    int RunBlockName(QWidget* owner, QString* name) override { return m_settings->RunBlockName(owner, name); }
    // The trade record: the web login of the hub's first report window.
    void ShowTradeReport(int) override { m_reports->ShowReport(0, 0); }
    // The message centre of the trading module, on no particular message.
    void ShowMessageCenter() override { ::ShowMessageCenter(0); }
    int RunServerSpeedTest(QWidget*) override
    {
        CDlgTestServerSpeed dialog;
        return dialog.DoModal();
    }

private:
    IShellDialogs* m_indicator;
    IShellDialogs* m_settings;
    IAccountReportViews* m_reports;
};

// The chart views' dialogs, each entry to the subsystem that owns it: the
// indicator and chart dialogs' (formulas, indicator settings, reference
// lines, custom period, the drawing palette); the product chooser is the
// settings dialogs'; the day chooser is the controls' own.
class ChartDialogsRouter final : public IChartDialogs {
public:
    ChartDialogsRouter(IChartDialogs* indicator, IChartDialogs* settings) : m_indicator(indicator), m_settings(settings)
    {
    }

    bool ChooseProduct(QWidget* parent, int kind, ChartProductChoice* choice) override
    {
        return m_settings->ChooseProduct(parent, kind, choice);
    }

    bool ChooseCustomPeriod(QWidget* parent, int* periodCode) override
    {
        return m_indicator->ChooseCustomPeriod(parent, periodCode);
    }
    bool EditIndicatorParameters(QWidget* parent, const QString& formula, int mode, int periodKind) override
    {
        return m_indicator->EditIndicatorParameters(parent, formula, mode, periodKind);
    }
    bool EditFormula(QWidget* parent, const QString& formula) override
    {
        return m_indicator->EditFormula(parent, formula);
    }
    void ShowAnnotation(QWidget* parent, const QString& formula) override
    {
        m_indicator->ShowAnnotation(parent, formula);
    }
    bool EditReferenceLines(QWidget* parent, int32_t codeId, std::vector<float>* prices) override
    {
        return m_indicator->EditReferenceLines(parent, codeId, prices);
    }
    bool EditStripSettings(QWidget* parent, int mode) override { return m_indicator->EditStripSettings(parent, mode); }
    void CreateDrawingPalette(QWidget* view) override { m_indicator->CreateDrawingPalette(view); }
    void ShowDrawingPalette(QWidget* view, bool show) override { m_indicator->ShowDrawingPalette(view, show); }
    bool HasDrawingPalette(const QWidget* view) const override { return m_indicator->HasDrawingPalette(view); }
    void MoveDrawingPalette(QWidget* view, QPoint screenTopLeft) override
    {
        m_indicator->MoveDrawingPalette(view, screenTopLeft);
    }
    void ResetDrawingPaletteHotItem(QWidget* view) override { m_indicator->ResetDrawingPaletteHotItem(view); }
    void ReloadDrawingPalette(QWidget* view) override { m_indicator->ReloadDrawingPalette(view); }

private:
    IChartDialogs* m_indicator;
    IChartDialogs* m_settings;
};

}  // namespace terminal_wiring

using namespace terminal_wiring;

// Everything the terminal is made of, in the order of its creation.
struct TerminalComposition::Parts {
    explicit Parts(const TerminalOptions& options)
        : shellCalls(mainFrame),
          noticePopups(&reportViews),
          shellDialogs(&indicatorShellDialogs, &settingsShellDialogs, &reportViews),
          chartDialogs(&indicatorChartDialogs, &settingsChartDialogs),
          replacedMessageBox(options.messageBox)
    {
    }

    // The frame before the login service: the login side's windows, one of
    // them a child of the frame, go while the frame still exists.
    TerminalFrameService mainFrame;
    LoginDialogService login;
    TradingModuleService tradeHub;
    TradeModuleWindows tradeWindows;
    // The hub's report windows and the pushed notices' popups.
    ReportViews reportViews;
    NoticePopupHost noticePopups;
    // The workspace's side of the hub: frame flags, chart refreshes, trade lines.
    ShellHubCalls shellCalls;
    ShellTradeViews shellTradeViews;
    TradeDisclaimerDialogImpl tradeDisclaimer;
    NetworkSettingsDialogImpl networkSettings;
    VersionInfoService versionInfo;
    IndicatorShellDialogs indicatorShellDialogs;
    SettingsShellDialogs settingsShellDialogs;
    ShellDialogsRouter shellDialogs;
    FirstLoginSettingsDialog firstLoginSettings;
    ColumnSettingsDialog columnSettingsDialog;
    PaneManagerLayoutWindow paneLayout;
    ContractTermsDialogRunner contractTerms;
    AccountSummaryWindowHost accountSummary;
    LiveRoomPopupHost liveRoom;
    SwapReportWindowHost swapReport;
    KeyAngelService keyboardWizard;
    MarketDataAppService marketData;
    LocalStoreService localStore;
    CrashReportService crashReport;
    SpeedTestService speedTest;
    CMessageBoxService messageBox;
    IMessageBoxService* replacedMessageBox;
    CAboutBoxService aboutBox;
    CTradeDialogResourcesService tradeDialogs;
    // Made where the store is first linked, after the services above.
    std::optional<TradeSideLink> tradeSideLink;
    FormulaStoreDialogs formulaStoreDialogs;
    IntradayChartPaneFactory intradayPanes;
    DrawManagerFactory drawManagers;
    IndicatorDrawObjectDialogs drawObjectDialogs;
    IndicatorChartDialogs indicatorChartDialogs;
    SettingsChartDialogs settingsChartDialogs;
    ChartDialogsRouter chartDialogs;
    std::unique_ptr<CMoranteApp> app;
};

TerminalComposition::TerminalComposition(const TerminalOptions& options)
{
    // The folders come first: the configuration reads them when it is created.
    if (!options.installDir.isEmpty()) {
        platform::SetInstallDirForTesting(options.installDir);
        m_ownInstallDir = true;
        // Text tables read before belong to another installation.
        CTextRes::DestroyInstance();
    }
    if (!options.dataDir.isEmpty()) {
        platform::SetDataDirForTesting(options.dataDir);
        m_ownDataDir = true;
    }
    m_parts = std::make_unique<Parts>(options);
    Parts& p = *m_parts;

    TradingModuleSetup tradeSetup;
    // The order windows, made with the module's windows; they join the hub's trade views.
    tradeSetup.makeOrderWindows = [](CPelmoraDlg& hub) -> std::unique_ptr<IOrderWindows> {
        OrderDialogServices services;
        // The guest's login button: the login dialog, when it exists, emptied.
        services.loginDialog = []() -> QWidget* {
            CDlgLogin* login = LoginWindowsDestroyed() ? nullptr : GetLoginWindows()->PeekLoginDlg();
            if (!login)
                return nullptr;
            login->AccountCombo()->clear();
            login->AccountCombo()->clearEditText();
            login->PasswordEdit()->clear();
            return login;
        };
        return std::make_unique<OrderWindows>(&hub, std::move(services));
    };
    // The trade panel, made after the order windows; it joins the hub's trade views.
    tradeSetup.makeTradePanel = [](CPelmoraDlg& hub, IOrderWindows* orders) -> std::unique_ptr<ITradePanelWindow> {
        return std::make_unique<TradePanelWindow>(&hub, orders);
    };
    tradeSetup.ui = &p.tradeWindows;
    tradeSetup.linkingUi = &p.tradeWindows;
    tradeSetup.reportViews = &p.reportViews;
    tradeSetup.noticeHost = &p.noticePopups;
    // The configuration centre's answers reach the hub through the real/demo account service.
    RegisterRealDemoLogic(&CRealDemoLogic::Instance());
    // The configuration joins the setup in Start: made now, before the
    // language, it would cache empty texts (the default indicator names).
    // The module's login window relays the hub's progress to the login dialog.
    tradeSetup.makeLoginWindow = [] { return std::make_unique<CLoginDlg>(); };
    tradeSetup.prepareHub = [&p](CPelmoraDlg& hub) {
        hub.ReadServerCount();
        // The notice dialog and the message centre live as long as the session.
        p.reportViews.CreateWebDialogs(p.mainFrame.MainWindow());
        // The first report view, made with the hub as its member dialogs are:
        // every trade connect runs its web login, whose token the message
        // server's login and so the pushed notices need.
        p.reportViews.Window(0);
        hub.SetShellCalls(&p.shellCalls);
        hub.SetTradeViews(&p.shellTradeViews);
        // The proxy of [SetWeb], read again before every connect of both links.
        hub.SetProxySource(LoadHubProxySettings);
        // The message server's login follows the web login's token.
        hub.SetWebTokenSource(weblogin::WebLoginTokenFromConfig);
    };
    // The quick trade modes' disclaimer and the login window's network button.
    SetTradeDisclaimerDialog(&p.tradeDisclaimer);
    SetNetworkSettingsDialog(&p.networkSettings);
    // The login window's version check, against the real environment's web API.
    RegisterVersionInfoService(&p.versionInfo);
    // The chart tool strip fills its workspace panes.
    RegisterToolsView();
    // A new user meets the default-setting popup at the end of the login.
    RegisterFirstLoginSettingsDialog(&p.firstLoginSettings);
    SetShellDialogs(&p.shellDialogs);
    // The hot-key help and the live room show their pages in the web views.
    SetSettingsPageViewFactory(CreateWebSettingsPageView);
    // The column chooser replaces the quote list's stand-in.
    RegisterColumnSettingsDialog(&p.columnSettingsDialog);
    // The quote list fills its workspace panes.
    CReportView::Register();
    // The tick-list page fills its workspace panes.
    CFenbiView::Register();
    // The chart view fills its workspace panes.
    CKLineView::Register();
    // The trade panel docks in the main view's pane manager.
    tradeSetup.layoutWindow = &p.paneLayout;
    // The module's one mini-mode window, created hidden when it opens.
    tradeSetup.makeMiniModeWindow = MakeMiniModeWindow;
    // The contract terms and the account summary of the hub's commands.
    tradeSetup.specDialog = &p.contractTerms;
    tradeSetup.accountSummary = &p.accountSummary;
    // The live room the hub announces the dealer's programmes in.
    tradeSetup.liveRoom = &p.liveRoom;
    tradeSetup.swapReport = &p.swapReport;
    SetTradingModuleSetup(std::move(tradeSetup));
    AppServices& services = GetAppServices();
    services.login = &p.login;
    services.mainFrame = &p.mainFrame;
    services.tradeHub = &p.tradeHub;
    services.tradeDialogs = &p.tradeDialogs;
    services.messageBox = p.replacedMessageBox ? p.replacedMessageBox : &p.messageBox;
    services.keyboardWizard = &p.keyboardWizard;
    services.speedTest = &p.speedTest;
    services.marketData = &p.marketData;
    services.localStore = &p.localStore;
    services.crashReport = &p.crashReport;
    services.aboutBox = &p.aboutBox;

    // Chart value texts in the controls are the market data's own.
    SetMarketValueTexts({&FormatPrice, &FormatVolume, &FormatAmount});
    // The grid carries out the shared grid skin and list style.
    RegisterGridDrawingHandlers();
    // Windows of the controls folder read the dealer's clock through this.
    SetServerClock(&GetServerTimeNow);
    // Lives as long as the program: the cache cleaner may still read it after the last composition.
    static const KDataCacheReaderService kdataCacheReader;
    RegisterKDataCacheReader(&kdataCacheReader);
    // A language switch selects the dictionary's display names of that language.
    SetLanguageSwitchHook([](int language) {
        GetData()->Dict().SelectNameLanguage(language);
        AlignNameDisplay(*GetConfig(), language);
    });
    // The market-data store reaches the trade store only through this link.
    p.tradeSideLink.emplace(GetTradeData());
    RegisterTradeSideLink(&*p.tradeSideLink);
    // The keyboard wizard finds formulas and products in the market data, kept by the trade side's rules.
    SetKBWizardFormulaSearch(&FindWizardFormulas);
    SetKBWizardProductSearch(&FindWizardProducts);
    SetKBWizardProductRules(&WizardProductRule);

    // The formula engine's compile and run messages live in the text library;
    // the formula store's prompts in the language module.
    SetFormulaTextLookup([](int id) {
        return id >= formula_text::kEmptyStatement && id <= formula_text::kComputeFailed ? LoadTextRes(id)
                                                                                         : LoadLangString(id);
    });
    // The extension words and the extended functions are installed before
    // any chart computes, so engines on other threads only ever read them.
    RegisterExtFunctions();
    // The bar store's formula list and computations are the engine's.
    formula::RegisterBarStoreFormulas();
    // The formula store asks through the skinned boxes and the import prompt.
    formula::SetFormulaStoreUi(&p.formulaStoreDialogs);
    // The chart views' intraday panes.
    RegisterChartViewPaneFactory(&p.intradayPanes);
    // The chart views' drawing managers.
    RegisterChartDrawManagerFactory(&p.drawManagers);
    // The managers' text and properties dialogs, the chart views' palette
    // and the chart dialogs of the indicator and chart dialogs.
    RegisterDrawObjectDialogs(&p.drawObjectDialogs);
    RegisterChartDialogs(&p.chartDialogs);
    // The palette's astronomical-marks button follows the marks.
    SetAstroCyclesListener([&p](bool on) {
        auto* frame = dynamic_cast<CMainFrame*>(p.mainFrame.MainWindow());
        if (CDrawToolPalette* palette = frame ? frame->Palette() : nullptr)
            platform::PostWindowMessage(palette, CDrawToolPalette::kCheckButton,
                                        platform::WPARAM(platform::cmd::DrawToolAstroCycles), on ? 1 : 0);
    });
}

bool TerminalComposition::Start(const QStringList& arguments)
{
    Parts& p = *m_parts;
    p.app = std::make_unique<CMoranteApp>();
    if (!p.app->InitInstance(arguments))
        return false;
    SetTradingModuleConfig(GetConfig());
    // Commands of other processes of this user reach the trading module.
    if (SingleInstanceListener* listener = p.app->InstanceListener()) {
        listener->SetCopyDataHandler([](int command) {
            if (HubSmallHandlers* handlers = TradingModule().smallHandlers)
                handlers->OnCopyData(command);
        });
    }
    return true;
}

int TerminalComposition::Finish()
{
    Parts& p = *m_parts;
    if (!p.app)
        return 0;
    const int code = p.app->ExitInstance();
    p.app.reset();
    return code;
}

CMoranteApp* TerminalComposition::App() const
{
    return m_parts->app.get();
}

TerminalComposition::~TerminalComposition()
{
    if (m_parts->app)
        Finish();
    SetLanguageSwitchHook(nullptr);
    // The module's windows and hub go before the application object does.
    DestroyTradingModule();
    SetTradingModuleSetup({});
    RegisterRealDemoLogic(nullptr);
    CRealDemoLogic::DestroyInstance();  // joins its requests still waiting on the network
    GetAppServices() = AppServices();
    RegisterTradeSideLink(nullptr);
    RegisterChartViewPaneFactory(nullptr);
    SetAstroCyclesListener({});
    RegisterChartDialogs(nullptr);
    RegisterDrawObjectDialogs(nullptr);
    formula::SetFormulaStoreUi(nullptr);
    RegisterChartDrawManagerFactory(nullptr);
    RegisterFirstLoginSettingsDialog(nullptr);
    RegisterColumnSettingsDialog(nullptr);
    SetShellDialogs(nullptr);
    SetSettingsPageViewFactory({});
    SetTradeDisclaimerDialog(nullptr);
    SetNetworkSettingsDialog(nullptr);
    RegisterVersionInfoService(nullptr);
    m_parts.reset();
    // A later composition in this process starts with a login side of its
    // own, and as a new process would: no configuration (made again after
    // the language), no user's habits of this one, and no chart state a
    // new chart starts from (this one's last chart, reversed axis and all).
    ResetLoginWindowsForTesting();
    DestroyConfig();
    DestroyUserUsageHabit();
    CKLineWnd::ResetProgramState();
    CFenShiWnd::ResetGlobalSnapshot();
    CTickWnd::ResetGlobalSnapshot();
    if (m_ownDataDir)
        platform::SetDataDirForTesting(QString());
    if (m_ownInstallDir)
        platform::SetInstallDirForTesting(QString());
}
