#pragma once
// CKLineView: the chart view, the workspace's business window of page kind
// 2. One host window fills it (one pixel inside) and carries the title
// strip, the K-line chart, the time-sharing and tick charts, the full tick
// list and the indicator switch strip as windowless panes. The view shows
// one product in one mode (0 K-line, 1 time-sharing, 2 tick chart, 4 full
// tick list), owns the fifteen drawing managers and the order lines, passes
// the stores' notices to its panes and keeps its state as the page record
// (chart_view_page_record.h). Its commands go through one table
// (chart_view_commands.cpp). UI thread only.

#include "chart/kline/chart_draw_managers.h"
#include "chart/kline/chart_view_commands.h"
#include "chart/kline/chart_view_link.h"
#include "chart/kline/chart_view_page_record.h"
#include "chart/kline/chart_view_panes.h"
#include "chart/kline/host_key_relay.h"
#include "chart/kline/indicator_switch_strip.h"
#include "chart/kline/kline_wnd.h"
#include "chart/kline/order_lines.h"
#include "chart/kline/title_strip.h"
#include "shell/business_views.h"
#include "shell/command_router.h"
#include "ui/virtual/virtual_controls.h"
#include "ui/virtual/virtual_screen.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <array>
#include <cstdint>
#include <map>
#include <memory>

class CPopupMenu;
class IChartPageViews;

class CKLineView : public IChartViewWnd, public IChartViewLink, public CVirtualSplitterWndEventHandler {
public:
    // Private messages.
    static constexpr uint32_t kMsgRestoreHabits = platform::WM_USER + 3331;
    // Commands the view takes itself.
    static constexpr int kCmdBack = 33337;
    static constexpr int kCmdTitleButtonFirst = 9513, kCmdTitleButtonLast = 9518;
    static constexpr int kCmdDrawToolButton = 5004, kCmdRefresh = 5005;
    static constexpr int kCmdIgnoredFirst = 9600, kCmdIgnoredLast = 9620;
    // Geometry.
    static constexpr int kTitleHeight = 24, kStripHeight = 17;
    static constexpr COLORREF kBorderColour = 0x474747, kLightTitleBorder = 0xCBC4B9, kDarkTitleBorder = 0x544635;
    static constexpr int kDrawManagerPanes = 5;

    explicit CKLineView(CSeparateBar* parentNode = nullptr);
    ~CKLineView() override;

    // Registers the view for page kind 2 in place of the shell's stand-in.
    static void Register();

    // --- the workspace's pane ---
    PageParamPtr GetPageParam() override;
    void SetPageParam(const PageParam* record) override;
    int CanRefresh() override;
    void UpdateSkin() override;
    // The serialized leaf: one marker byte and the record.
    int Size() override;
    void Layout() override;
    // The full tick list's volume bounds keep what is typed into them.
    bool KeepsKey(QObject* receiver) override;

    // --- the page's chart view ---
    int Mode() const override { return m_nMode; }
    int PreviousMode() const override { return m_nPreviousMode; }
    int32_t ShownCode() const override { return m_nCodeId; }
    uint32_t ShownMarketKey() const override { return m_nMarketKey; }
    void SetProduct(int32_t codeId, uint32_t marketKey, int mode, bool keepDrawings) override;
    void InitProduct(int32_t codeId, uint32_t marketKey, int mode) override;
    void SwitchMode(int mode) override;
    int GetPaneCount() override;
    void SelectProduct(int32_t codeId, uint32_t marketKey) override;
    void SetBidPriceLine(bool show) override;
    void SetAskPriceLine(bool show) override;
    void SetAveragePriceLine() override;
    void SetPendingOrderLines() override;
    void SetShowTradeLines(bool show) override;
    void OnTradeEvent(uint32_t id, int kind, int action, int32_t codeId) override;
    void Rebuild(int32_t codeId) override;
    void SetRightSpace(bool on) override;
    bool IndicatorsCurrent() const override { return true; }
    void ComputeIndicators() override { m_kline.RecalcIndicators(); }
    void SetPeriod(int periodCode, int flag) override { m_kline.SetPeriod(periodCode, flag); }
    int Period() const override { return m_kline.m_nPeriod; }
    void Redraw() override { m_kline.Redraw(); }
    void UpdateModeText() override { m_title.UpdateModeText(); }
    void HideDrawingToolPopup() override;
    bool IndicatorOverlay() const override;
    // The formula on the chart of the mode, when that chart allows it:
    // the time-sharing and tick charts take their lists' names and user
    // formulas (system flag 0).
    void ApplyIndicator(const QString& name) override;

    // --- what the panes call (IChartViewLink) ---
    // 1: K-line -> time-sharing of the cursor day -> tick -> K-line; 0:
    // back to the previous mode when there is one, never out of the view.
    void ToggleMode(int forward) override;
    void NextProduct(int forward) override;
    // The context menu of the mode at the cursor; its choice goes to the
    // command table (chart_view_context_menu.cpp).
    void ShowContextMenu(QPoint) override;
    int TakePreviousMode() override;
    void PostCommand(uint32_t command) override;
    int ChartSlot() const override { return m_nChartIndex; }
    int32_t ProductId() const override { return m_nCodeId; }
    bool IsLinked() const override { return m_bLinked != 0; }
    void ToggleLinkage() override;
    void OnTitleStripMessage(uint32_t message, int wParam) override;
    // One of the seven style commands (the title strip's style menu).
    void SetChartStyleCommand(int command) override;
    // A dynamic indicator menu's choice with the map of the menu shown.
    void OnIndicatorMenu(int command, const std::map<int, QString>& names) override;
    QObject* ViewWindow() const override { return const_cast<CKLineView*>(this); }

    void OnSplitterMoved(int id) override;

    // --- operations of the view ---
    void RecalcLayout();
    // The back command: the previous mode, else the main view goes back.
    void OnBack();
    int OnDataUpdate(int notice, platform::LPARAM lParam);
    int OnRestoreChartHabits();
    void OnKeyDown(uint32_t key);
    // The command table: true when the id is one of the view's.
    bool OnViewCommand(int id);
    // The id-to-formula map of the indicator menu shown last (the title
    // strip's or a context menu's): the dynamic menu commands read it.
    void SetShownIndicatorMenu(std::map<int, QString> names) { m_shownIndicatorMenu = std::move(names); }
    // The context menu of the current mode as a right click shows it; null
    // when none is shown (mode 4, a template missing).
    std::unique_ptr<CPopupMenu> BuildContextMenu() const;
    // The page-layout popup (one, two, four charts; the habit's checked),
    // appended or put at pos.
    static void AppendLayoutMenu(CPopupMenu& menu);
    static void InsertLayoutMenu(CPopupMenu& menu, int pos);
    // Tests give their own; null: the shell's.
    void SetShellCalls(IChartViewShellCalls* calls) { m_pShellCalls = calls; }
    // The drawing managers' messages (window_message.h).
    void OnDrawText(const QString& text);
    void OnDrawTextInput(int pane);
    void OnDrawColourChanged(COLORREF colour);
    void OnDrawToolReleased();

    // Tests and tools give their own page views; null: the main view's.
    void SetPageViews(IChartPageViews* views);

    // --- parts and state the tests, tools and later commands read ---
    CVirtualScreen* Host() const { return m_pHost; }
    CTitleWnd& TitleStrip() { return m_title; }
    CKLineWnd& KLine() { return m_kline; }
    CZhiBiaoSwitchWnd& IndicatorStrip() { return m_strip; }
    CKLineOrderLines& OrderLines() { return m_orderLines; }
    IIntradayChartPane& FenShi() { return *m_pFenShi; }
    IIntradayChartPane& Tick() { return *m_pTick; }
    IFullTickListPane& FullTickList() { return *m_pFullTickList; }
    CVirtualBorderWnd& TitleBorder() { return m_titleBorder; }
    CVirtualBorderWnd& StripBorder() { return m_stripBorder; }
    IChartDrawManager* DrawManager(int chartKind, int pane) const;
    // The chart of the mode (0, 1, 2), else null.
    CVirtualWnd* ModeChart(int mode);
    bool IsBuilt() const { return m_bBuilt; }

    int m_nMode = -1;
    int m_nPreviousMode = -1;
    int m_bInfoBar = 1;
    int m_bIndicatorStrip = 1;
    int m_bTitleStrip = 1;
    int m_nListKind = 0;
    QString m_strBlockName;
    int32_t m_nCodeId = 0;
    uint32_t m_nMarketKey = 0;
    int32_t m_nSubscribedCode = 0;
    int m_bPalettePlaced = 0;
    // A refresh refused in the view's first 5 s waits here for their end.
    QTimer m_deferredRefresh;

    // The product and K-line period of the last destroyed chart view.
    static int32_t s_lastCodeId;
    static int s_lastPeriod;

protected:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;
    bool OnCommand(int id) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // WM_CREATE: the host, the panes, the observers (steps in order).
    void OnCreate();
    void LinkParts();
    void AddCharts();
    void RegisterObservers();
    bool DataEnabled() const;
    void ShowStrip(bool show);
    void ShowTitle(bool show);
    void SetChartActive(int mode, bool active);
    void RepaintModeChart();
    // The title strip shows the shown product: blocks, products, its text.
    void ShowProductInTitle();
    // The Esc and the keys the host passes on: to the focus pane.
    bool ForwardKey(int qtKey);
    // The main view's left (920) or right (921) pane collapsed or expanded.
    bool ToggleMainViewPane(uint32_t message);
    chart_page::ChartPageFields CurrentFields() const;
    chart_page::ChartPageFields RecordDefaults() const;
    IChartPageViews& PageViews() const;
    IChartDrawManager* const* ManagerLinks(int chartKind) const { return m_managerLinks[size_t(chartKind)].data(); }

    // --- commands (chart_view_commands.cpp), each with its id ---
    void RegisterCommands();
    IChartViewShellCalls& ShellCalls() const;
    // The intraday chart of mode 1 or 2, else null.
    IIntradayChartPane* IntradayChart() const;
    QString SelectedIndicator() const;
    void RecalcCurrentIndicators();
    void OnShowFenShi(int id);
    void OnToggleInfoBar(int id);
    void OnToggleIndicatorStrip(int id);
    void OnToggleTitleStrip(int id);
    void OnToggleScrollLinkage(int id);
    void OnChangeProduct(int id);
    void OnAddToWatchList(int id);
    void OnAddToBlock(int id);
    void OnNewOrder(int id);
    void OnPageLayoutCommand(int id);
    void OnPeriodCommand(int id);
    void OnCustomPeriod(int id);
    void OnCyclePeriod(int id);
    void OnChartStyle(int id);
    void OnAxisCommand(int id);
    void OnReverseSubPanes(int id);
    void OnOverlayProduct(int id);
    void OnAdjust(int id);
    void OnPaneLayout(int id);
    void OnCrossCursor(int id);
    void OnTimeSharingDays(int id);
    void OnSelectDay(int id);
    void OnToggleDisplayOption(int id);
    void OnIndicatorCommand(int id);
    void OnIndicatorMenuCommand(int id);
    void OnCycleSubIndicator(int id);
    void OnIndicatorOverlay(int id);
    void OnDeleteIndicator(int id);
    void OnIndicatorParams(int id);
    void OnEditFormula(int id);
    void OnFormulaNote(int id);
    // chart_view_context_menu.cpp: the chart's state on a mode's menu.
    void CheckKLineItems(CPopupMenu& menu) const;
    void CheckIntradayItems(CPopupMenu& menu) const;
    // chart_view_draw_commands.cpp
    void RegisterDrawCommands();
    void OnDrawToolCommand(int id);
    void OnShowDrawPalette(int id);
    void OnReferenceLines(int id);
    void OnPriceLineCommand(int id);
    void OnToggleTradeLines(int id);

    // The panes outlive the host, which holds pointers to them: declared
    // first, destroyed last.
    CTitleWnd m_title;
    CVirtualBorderWnd m_titleBorder;
    CKLineWnd m_kline;
    CVirtualBorderWnd m_stripBorder;
    CZhiBiaoSwitchWnd m_strip;
    std::array<std::array<std::unique_ptr<IChartDrawManager>, kDrawManagerPanes>, 3> m_managers;
    std::array<std::array<IChartDrawManager*, kDrawManagerPanes>, 3> m_managerLinks{};
    CKLineOrderLines m_orderLines;
    std::unique_ptr<IIntradayChartPane> m_pFenShi;
    std::unique_ptr<IIntradayChartPane> m_pTick;
    std::unique_ptr<IFullTickListPane> m_pFullTickList;
    QPointer<CVirtualScreen> m_pHost;
    IChartPageViews* m_pPageViews = nullptr;
    bool m_bBuilt = false;
    bool m_bRefreshed = false;
    QElapsedTimer m_sinceCreation;
    HostKeyRelay m_keys;
    CommandTable m_commands;
    std::map<int, QString> m_shownIndicatorMenu;
    IChartViewShellCalls* m_pShellCalls = nullptr;
};
