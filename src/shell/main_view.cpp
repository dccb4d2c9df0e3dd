/*
 * Builds the main window's page as a tree whose leaves are panes and whose inner nodes are
 * separator bars, and runs everything that changes it. Menu commands and posted messages reach
 * handlers that act on the active pane or on a pane found by its address; changing a pane's kind
 * replaces its leaf while keeping its place and its back history. Pages come from a stored blob
 * that is parsed, checked and then built, or from built-in pages when that fails. Each new page
 * starts with ClearPage, because pane roles, the maximized pane and the active pane are pointers
 * into the tree.
 */
#include "shell/main_view.h"

#include "app/color/color_manager.h"
#include "app/config_blobs/config_store.h"
#include "app/config/client_config.h"
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/desktop/link_opener.h"
#include "app/gui/morante_app.h"
#include "app/lang/lang_public.h"
#include "app/log/log_writer.h"
#include "data/market_stores.h"
#include "formula/store/formula_categories.h"
#include "libs/langtext/text_res.h"
#include "platform/colorref_qcolor.h"
#include "platform/command_ids.h"
#include "platform/notice_codes.h"
#include "shell/chart_line_flags.h"
#include "shell/command_router.h"
#include "shell/floating_toolbar.h"
#include "shell/main_frame.h"
#include "shell/shell_dialogs.h"
#include "trade/hub/session_hub.h"
#include "trade/hub/hub_small_handlers.h"
#include "trade/hub/trading_module.h"
#include "ui/virtual/separate_bar.h"

#include <QPainter>

#include <algorithm>

namespace {

// The one view GetMainView hands out; null before the constructor has run and after the
// destructor. The destructor clears it only if it still points to the dying view, so a second view
// created meanwhile stays reachable.
CMainView* g_mainView = nullptr;
using platform::WPARAM;

constexpr uint32_t WM_COMMAND = IBusinessWnd::WM_COMMAND;

// Appends the panes below node in tree order, first child before second, so front() of such a list
// is the pane nearest the first side. The casts are unchecked: a leaf must be an IBusinessWnd and
// any other node a CSeparateBar. A null node adds nothing, which lets callers pass the root of an
// empty page.
void CollectLeaves(ITreeNode* node, std::vector<IBusinessWnd*>& out)
{
    if (!node)
        return;
    if (node->IsLeaf()) {
        out.push_back(static_cast<IBusinessWnd*>(node));
        return;
    }
    auto* bar = static_cast<CSeparateBar*>(node);
    CollectLeaves(bar->m_pFirst, out);
    CollectLeaves(bar->m_pSecond, out);
}

// Gives 0 when the dictionary does not know the code, so callers can pass the result on without a
// check of their own.
uint32_t DefaultMarketKey(int32_t codeId)
{
    SymbolInfo info;
    return GetData()->Dict().GetSymbolInfo(codeId, info) ? info.MarketKey() : 0;
}

}  // namespace

CMainView* GetMainView()
{
    return g_mainView;
}

CMainView::CMainView(QWidget* parent) : platform::MessageWindow<QWidget>(parent)
{
    WriteLog(1, "cmainview construct...");
    setObjectName(QStringLiteral("mainView"));
    // Qt no longer erases the background for this widget, so paintEvent has to fill the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    g_mainView = this;
    m_commands = std::make_unique<MainViewCommands>(*this);
    m_layout.SetHost(this);
    // A time-sharing or tick chart's menus offer the formulas its list holds.
    m_menu.SetNameListSource(ChartIndicatorNames);
    GetLangPublic()->AddObserver(this);
    GetConfig()->AddObserver(this);
    GetData()->ZiXuan().AddObserver(this);
    m_pFloatingToolbar = new CFloatingToolbar(this);
    RunBusinessWindowResources(true);
    WriteLog(1, "cmainview oncreate end...");
}

CMainView::~CMainView()
{
    // The list is saved before the page is torn down, and the panes are deleted here while the
    // layout and the other members they may use still exist.
    SaveLayoutList();
    ClearPage();
    RunBusinessWindowResources(false);
    m_layout.Clear();
    m_layout.ClearLinked();
    if (g_mainView == this)
        g_mainView = nullptr;
}

void CMainView::RegisterCommands(CommandTable& table)
{
    // A second request while a capture is running is ignored, so the picture being edited is not
    // replaced.
    table.Add(platform::cmd::SaveChartImage, [this](int) {
        if (!IsCapturing())
            BeginCapture(window()->grab().toImage());
    });
    table.AddRange(platform::cmd::QuoteList, platform::cmd::News, [this](int id) { OnViewCommand(id); });
    table.Add(kCmdResetLayout, [this](int id) { OnResetLayout(id); });
    table.Add(kCmdResetLayout2, [this](int id) { OnResetLayout(id); });
    table.Add(kCmdNewLayout, [this](int) { OnNewLayout(); });
    table.Add(kCmdManageLayouts, [this](int) { GetShellDialogs()->RunLayoutManager(this, true, false); });
    table.Add(kCmdManageLayouts2, [this](int) { GetShellDialogs()->RunLayoutManager(this, false, false); });
    table.AddRange(kCmdFirstLayout, kCmdLastLayout, [this](int id) { OnLayoutCommand(id); });
    table.Add(platform::cmd::NextLayout, [this](int id) { OnLayoutCommand(id); });
    table.AddRange(platform::cmd::NewWindowLeft, platform::cmd::NewWindowTop, [this](int id) { OnEdgeWndCommand(id); });
    m_commands->Register(table);
}

void CMainView::HideDrawingToolPopups()
{
    for (IChartViewWnd* chart : CollectChartViews())
        chart->HideDrawingToolPopup();
}

// The picture was grabbed from the top-level window, so the capture window is put at that window's
// client origin in screen coordinates; picture and screen then coincide.
void CMainView::BeginCapture(const QImage& picture)
{
    CCaptureWindow* capture = m_screenshot.BeginCapture(picture);
    const QWidget* frame = window();
    capture->move(frame->mapToGlobal(QPoint(0, 0)));
    capture->show();
    capture->raise();
    capture->activateWindow();
    capture->setFocus();
}

void CMainView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), platform::ToQColor(GetColorManager()->GetColor(CLR_VIEW_BACK)));
}

void CMainView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    PlaceBottomBand();
}

// The address is only compared, not dereferenced, until it matches a pane of the present tree. A
// queued message may name a pane that was deleted in the meantime, and it then finds null. Senders
// must pass the IBusinessWnd pointer itself: the class has several bases, and a pointer to another
// base can hold a different address.
IBusinessWnd* CMainView::FindPane(const void* address) const
{
    if (!address)
        return nullptr;
    std::vector<IBusinessWnd*> panes;
    CollectLeaves(m_layout.m_pRoot, panes);
    for (IBusinessWnd* pane : panes)
        if (static_cast<const void*>(pane) == address)
            return pane;
    return nullptr;
}

// Returns 1 for a data notice, the handler's own result for a favourites command and 0 for the
// rest. WM_COMMAND forwards just two id ranges, the view commands and the new-window edges; other
// ids are dropped here and not passed to the command table.
platform::LRESULT CMainView::OnWindowMessage(const platform::WindowMessage& m)
{
    switch (m.message) {
    case platform::msg::PageCommand:
        if (IBusinessWnd* wnd = FindPane(reinterpret_cast<const void*>(m.lParam)))
            OnPageCommand(static_cast<int>(m.wParam), wnd);
        return 0;
    case platform::msg::SwitchRequest: OnSwitchRequest(m.wParam, m.payload); return 0;
    case platform::msg::Notify: OnDataUpdate(static_cast<int>(m.wParam)); return 1;
    case WM_COMMAND:
        if (m.wParam >= WPARAM(platform::cmd::QuoteList) && m.wParam <= WPARAM(platform::cmd::News))
            OnViewCommand(static_cast<int>(m.wParam));
        else if (m.wParam >= WPARAM(platform::cmd::NewWindowLeft) && m.wParam <= WPARAM(platform::cmd::NewWindowTop))
            OnEdgeWndCommand(static_cast<int>(m.wParam));
        return 0;
    case kFavouritesMessage:
        return m_commands->OnFavouritesCommand(static_cast<int>(m.wParam), static_cast<int32_t>(m.lParam));
    default: return 0;
    }
}

// wParam carries the address of the pane to change and the payload its new record. A payload of
// another type or a pane that is gone ends the request without effect.
void CMainView::OnSwitchRequest(platform::WPARAM wParam, platform::MessagePayload* payload)
{
    auto* carried = dynamic_cast<platform::ValuePayload<PageParam>*>(payload);
    IBusinessWnd* wnd = FindPane(reinterpret_cast<const void*>(wParam));
    if (!carried || !wnd)
        return;
    const PageParam& record = carried->value;
    // A record from another subsystem or from disk: only a whole, sane one.
    if (!PageParam::IsAcceptedSize(record.TotalSize()) || record.TotalSize() != record.Size())
        return;
    // The record is moved out of the sender's payload, so neither the payload nor the reference
    // above may be read after this line.
    auto owned = std::make_unique<PageParam>(std::move(carried->value));
    // The kind is read into a local first: the order in which call arguments are evaluated is not
    // fixed, and the pointer could already be moved away.
    const int kind = owned->Type();
    SwitchView(wnd, kind, std::move(owned));
}

// Runs a command from a pane's own buttons or menu. The return value is 0 in every case.
int CMainView::OnPageCommand(int code, IBusinessWnd* wnd)
{
    if (!wnd)
        return 0;
    // Taken before the switch because several cases can delete wnd by replacing it; nothing after
    // the switch may touch wnd.
    const bool quoteList = wnd->GetType() == BusinessWindowType::QuoteList;
    switch (code) {
    case page_cmd::Close: CloseWnd(wnd); break;
    case page_cmd::Maximize: m_layout.MaximizeWnd(wnd); break;
    // Undoes MaximizeWnd: all panes are shown again before the layout is recalculated, since the
    // maximized state hid the others. This case updates the menu itself and returns, so it does
    // not reach the common update below.
    case page_cmd::Restore:
        if (m_layout.m_pRoot)
            m_layout.m_pRoot->Show(ITreeNode::kShow);
        m_layout.m_pMaxWnd = nullptr;
        wnd->m_bMaximized = 0;
        wnd->UpdateSkin();
        m_layout.RecalcLayout();
        if (ActiveBusinessWnd())
            UpdateFrameMenu();
        if (m_pToolStrip)
            platform::PostWindowMessage(m_pToolStrip, platform::msg::ToolStripShow, 0, 1);
        return 0;
    case page_cmd::SplitHorizontal: SplitWithEmptyWnd(CSeparateBar::FirstTop, wnd); break;
    case page_cmd::SplitVertical: SplitWithEmptyWnd(CSeparateBar::FirstRight, wnd); break;
    case page_cmd::QuoteWindow: OnViewCommand(platform::cmd::QuoteTable); break;
    case page_cmd::KLine:
    case page_cmd::TimeSharing:
    case page_cmd::Tick: {
        const int mode = code - page_cmd::KLine;
        if (quoteList) {
            platform::PostWindowMessage(wnd, WM_COMMAND, WPARAM(platform::cmd::QuoteOpenKLine + mode));
            break;
        }
        // A null result means that wnd was not replaced and is still alive, either because it
        // already is a chart or because no new pane could be made. That is why falling back to wnd
        // below is valid, and the cast sorts out panes that are no charts.
        IBusinessWnd* now = SwitchView(wnd, BusinessWindowType::ChartView, nullptr);
        // A chart pane stays itself and only changes its mode.
        if (auto* chart = dynamic_cast<IChartViewWnd*>(now ? now : wnd))
            chart->SwitchMode(mode);
        break;
    }
    case page_cmd::Kind3:
        if (quoteList)
            platform::PostWindowMessage(wnd, WM_COMMAND, WPARAM(platform::cmd::QuoteOpenKind3));
        else
            SwitchView(wnd, 3, nullptr);
        break;
    case page_cmd::Kind4: SwitchView(wnd, 4, nullptr); break;
    case page_cmd::Back: GoBack(wnd); break;
    case page_cmd::QuoteList:
        if (IBusinessWnd* now = SwitchView(wnd, BusinessWindowType::QuoteList, nullptr))
            platform::PostWindowMessage(now, platform::msg::QuoteListRefresh);
        break;
    default: break;
    }
    // Relies on the codes up to Restore being the ones that close or maximize a pane, and so may
    // change what the menu has to show.
    if (code <= page_cmd::Restore && ActiveBusinessWnd())
        UpdateFrameMenu();
    return 0;
}

// Another pane is activated only when the removed one was active and the page still has panes.
void CMainView::CloseWnd(IBusinessWnd* wnd)
{
    m_layout.RemoveWnd(wnd);
    if (ActiveBusinessWnd() || !m_layout.m_pRoot)
        return;
    ActivateFirstPane();
}

// A maximized pane goes first, because the others are hidden behind it and must not receive the
// focus.
void CMainView::ActivateFirstPane()
{
    if (m_layout.m_pMaxWnd && m_layout.m_pMaxWnd->HasHandle())
        IBusinessWnd::Activate(m_layout.m_pMaxWnd);
    else if (m_layout.m_pRoot)
        m_layout.m_pRoot->Activate();
}

// The returned pane belongs to the caller until it is put into the tree; a caller that gives up
// before that has to delete it. Null means the kind could not be made or its window could not be
// created, and in the second case the object is already deleted.
IBusinessWnd* CMainView::CreatePane(int kind, const QRect& rect, int id)
{
    IBusinessWnd* pane = kind == BusinessWindowType::Empty ? new IBusinessWnd : NewBusinessWindow(kind, nullptr);
    if (pane && !pane->Create(this, rect, id)) {
        delete pane;
        return nullptr;
    }
    return pane;
}

IBusinessWnd* CMainView::SplitWithEmptyWnd(int direction, IBusinessWnd* wnd)
{
    if (!wnd)
        return nullptr;
    // An odd direction stacks the panes, so the height is what gets divided; an even one puts them
    // side by side and divides the width.
    const int size = direction % 2 == 1 ? wnd->m_rect.Height() : wnd->m_rect.Width();
    if (size < kMinSplitSize) {
        ShowMessageBox(LoadLangString(kTextTooSmallToSplit), 0, this);
        return nullptr;
    }
    // The new pane starts with the rectangle of the one being split; SplitWnd then gives each of
    // them half.
    IBusinessWnd* pane = CreatePane(BusinessWindowType::Empty, wnd->m_rect.ToQRect(), IBusinessWnd::kWindowId);
    if (pane)
        m_layout.SplitWnd(wnd, pane, direction, 0.5);
    return pane;
}

// Returns the new pane, or null when wnd stays. A quote list pane is not switched here; it leaves
// that kind only through GoBack. When the kind is already the wanted one, a given record is
// applied in place and no history is written.
IBusinessWnd* CMainView::SwitchView(IBusinessWnd* wnd, int kind, PageParamPtr record)
{
    if (!wnd || wnd->GetType() == BusinessWindowType::QuoteList)
        return nullptr;
    PageParamPtr current = wnd->GetPageParam();
    if (current && current->Type() == kind) {
        if (record)
            wnd->SetPageParam(record.get());
        return nullptr;
    }
    if (wnd->GetType() != BusinessWindowType::Empty && current) {
        std::vector<PageParamPtr>& stack = wnd->BackStack();
        // The target kind's old record leaves the history before the current view goes in. With
        // records of kinds A and B stored and C on show, switching to A leaves B, C, so Back
        // returns to C first and then to B.
        const auto older =
            std::find_if(stack.begin(), stack.end(), [kind](const PageParamPtr& r) { return r && r->Type() == kind; });
        if (older != stack.end())
            stack.erase(older);
        // An empty pane is not recorded, so Back does not lead to one. The record has to be taken
        // before ReplaceWnd, which deletes the pane it came from.
        stack.push_back(std::move(current));
    }
    return ReplaceWnd(wnd, kind, record.get());
}

IBusinessWnd* CMainView::ReplaceWnd(IBusinessWnd* wnd, int kind, const PageParam* record)
{
    if (!wnd)
        return nullptr;
    // Declared outside the block because record points into it until SetPageParam has run. The
    // header-only record carries the maximized and linked flags over to the new pane.
    PageParamPtr base;
    if (!record) {
        base = PageParam::Make(0, PageParam::kHeaderSize, wnd->m_bMaximized, wnd->m_bLinked);
        record = base.get();
    }
    // These two kinds are the only ones a pane can be turned into; for others wnd stays untouched.
    if (kind != BusinessWindowType::QuoteList && kind != BusinessWindowType::ChartView)
        return nullptr;
    IBusinessWnd* now = ReplaceWith(kind, wnd);
    if (now && now->HasHandle()) {
        now->SetPageParam(record);
        now->setFocus(Qt::OtherFocusReason);
    }
    return now;
}

// Swaps a new pane into wnd's place and deletes wnd on success; on failure it returns null and wnd
// remains as it was. wnd must not be null.
IBusinessWnd* CMainView::ReplaceWith(int kind, IBusinessWnd* wnd)
{
    IBusinessWnd* now = NewBusinessWindow(kind, wnd->m_pParent);
    if (!now)
        return nullptr;
    // The history moves before the window is created, so the failure branch has to hand it back or
    // the surviving pane would lose its Back records.
    now->BackStack() = std::move(wnd->BackStack());
    if (!now->Create(this, QRect(), IBusinessWnd::kWindowId)) {
        wnd->BackStack() = std::move(now->BackStack());
        delete now;
        return nullptr;
    }
    // The new view keeps the pane's place and size rules.
    now->m_rect = wnd->m_rect;
    now->m_nFixedWidth = wnd->m_nFixedWidth;
    now->m_nFixedHeight = wnd->m_nFixedHeight;
    now->SetSizeLimits(wnd->m_nMinWidth, wnd->m_nMinHeight, wnd->m_nMaxWidth, wnd->m_nMaxHeight);
    now->m_bCollapsed = wnd->m_bCollapsed;
    now->m_nSavedFixed = wnd->m_nSavedFixed;
    // The link from above, in the parent bar or in the layout's root, is turned to the new pane
    // before the old one is deleted, so the tree does not hold a dangling child.
    CSeparateBar* parent = wnd->m_pParent;
    now->m_pParent = parent;
    if (!parent)
        m_layout.m_pRoot = now;
    else if (parent->m_pFirst == wnd)
        parent->m_pFirst = now;
    else
        parent->m_pSecond = now;
    // Cuts the old pane off from the tree it no longer belongs to before its destructor runs.
    wnd->m_pParent = nullptr;
    if (m_layout.m_pMaxWnd == wnd) {
        m_layout.m_pMaxWnd = now;
        now->raise();
    }
    // Must be asked before the delete; afterwards the active pane could no longer be compared with
    // wnd.
    const bool wasActive = ActiveBusinessWnd() == wnd;
    delete wnd;
    if (wasActive)
        IBusinessWnd::Activate(now);
    // Places the window into the rectangle copied above; it was created with an empty one.
    now->Layout();
    return now;
}

// Opens the newest record of the pane's history. The view being left is not recorded, so there is
// no way forward again. With an empty history the pane becomes a quote list, and a quote list
// without history stays as it is.
IBusinessWnd* CMainView::GoBack(IBusinessWnd* wnd)
{
    if (!wnd)
        return nullptr;
    std::vector<PageParamPtr>& stack = wnd->BackStack();
    if (!stack.empty()) {
        // Taken out of the vector first, because ReplaceWith moves the whole history to the new
        // pane and deletes the old one.
        PageParamPtr record = std::move(stack.back());
        stack.pop_back();
        if (!record)
            return nullptr;
        record->SetBaseSize(PageParam::kHeaderSize);
        // The record dates from when its view was left; the pane may have been maximized or linked
        // since, and its present state wins.
        record->SetMaximized(wnd->m_bMaximized);
        record->SetLinked(wnd->m_bLinked);
        return ReplaceWnd(wnd, record->Type(), record.get());
    }
    if (wnd->GetType() != BusinessWindowType::QuoteList)
        return ReplaceWnd(wnd, BusinessWindowType::QuoteList, nullptr);
    return nullptr;
}

// Without an active pane, or with one that gives no record, no command of this group does
// anything, including those that do not use the pane, such as the refresh.
void CMainView::OnViewCommand(int id)
{
    namespace cmd = platform::cmd;
    IBusinessWnd* active = ActiveBusinessWnd();
    PageParamPtr record = active ? active->GetPageParam() : nullptr;
    if (!record)
        return;
    switch (id) {
    case cmd::QuoteTable:
    case cmd::QuoteTiles: {
        // 1 shows the list as a table, 0 as tiles.
        const int showType = id == cmd::QuoteTable ? 1 : 0;
        IBusinessWnd* list = active->GetType() == BusinessWindowType::QuoteList
                                 ? active
                                 : SwitchView(active, BusinessWindowType::QuoteList, nullptr);
        if (auto* quotes = dynamic_cast<IQuoteListWnd*>(list))
            quotes->SetShowType(showType);
        m_layout.RecalcLayout();
        break;
    }
    case cmd::ChartTick:
    case cmd::ChartTimeSharing:
    case cmd::ChartKLine: {
        if (active->GetType() == BusinessWindowType::ChartView) {
            platform::PostWindowMessage(active, WM_COMMAND, WPARAM(id));
            break;
        }
        // The ids run opposite to the modes: K-line gives 0, the id one below it gives 1 for
        // time-sharing and the next 2 for tick.
        const int mode = cmd::ChartKLine - id;
        PageParamPtr chart = ChartPageParam::Make(mode, active->m_bMaximized, active->m_bLinked);
        // A chart that replaces another view has no product of its own, so it opens on the
        // dictionary's first one.
        const int32_t code = GetData()->Dict().GetFirstQueryCode();
        ChartPageParam::SetProduct(*chart, code, DefaultMarketKey(code));
        if (auto* view =
                dynamic_cast<IChartViewWnd*>(SwitchView(active, BusinessWindowType::ChartView, std::move(chart))))
            view->SwitchMode(mode);
        break;
    }
    case cmd::RefreshCharts:
        // The registered panes are guarded pointers, and those of deleted panes read as null.
        for (const QPointer<IBusinessWnd>& pane : m_layout.RegisteredPanes())
            if (pane && pane->GetType() == BusinessWindowType::ChartView)
                pane->CanRefresh();
        break;
    case cmd::News: OpenLink(GetClientConfig()->GetWebUrl(5)); break;
    case cmd::QuoteList:
        // The menu's quote list acts on the active pane, as the tool bar's button does.
        platform::PostWindowMessage(active, WM_COMMAND, WPARAM(id));
        [[fallthrough]];
    case cmd::FloatingToolbar:
        // In full-screen mode the floating tool bar gets out of the way.
        if (auto* frame = qobject_cast<CMainFrame*>(window()); frame && frame->m_bFullScreen && m_pFloatingToolbar)
            m_pFloatingToolbar->StartSlide(false);
        break;
    default: break;
    }
}

void CMainView::CollectBusinessWnds(ITreeNode* node, int kind, std::vector<IBusinessWnd*>& out)
{
    std::vector<IBusinessWnd*> leaves;
    CollectLeaves(node, leaves);
    for (IBusinessWnd* pane : leaves)
        if (pane->GetType() == kind)
            out.push_back(pane);
}

// Charts in tree order. A pane that reports the chart kind but does not implement the chart
// interface is left out.
std::vector<IChartViewWnd*> CMainView::CollectChartViews() const
{
    std::vector<IBusinessWnd*> panes;
    CollectBusinessWnds(m_layout.m_pRoot, BusinessWindowType::ChartView, panes);
    std::vector<IChartViewWnd*> charts;
    for (IBusinessWnd* pane : panes)
        if (auto* chart = dynamic_cast<IChartViewWnd*>(pane))
            charts.push_back(chart);
    return charts;
}

// Spreads a product selection over the page. Only the first quote list and the first tick list are
// set, and a page without a tick list leaves its charts alone.
void CMainView::SyncSelectedProduct(int32_t codeId, bool skipQuoteList)
{
    std::vector<IBusinessWnd*> lists;
    CollectBusinessWnds(m_layout.m_pRoot, BusinessWindowType::QuoteList, lists);
    if (!skipQuoteList && !lists.empty())
        static_cast<IQuoteListWnd*>(lists.front())->SelectProduct(codeId);
    std::vector<IBusinessWnd*> ticks;
    CollectBusinessWnds(m_layout.m_pRoot, BusinessWindowType::TickListView, ticks);
    if (ticks.empty())
        return;
    static_cast<ITickListWnd*>(ticks.front())->SetProduct(codeId);
    // The list id is passed on only when exactly one quote list exists; with several it would be
    // unclear which list the product came from, so charts get 0.
    const uint32_t listId = lists.size() == 1 ? static_cast<IQuoteListWnd*>(lists.front())->GetCurrentListId() : 0;
    for (IChartViewWnd* chart : CollectChartViews())
        if (chart->m_bLinked || chart->ShownCode() == 0)
            chart->SelectProduct(codeId, listId);
}

void CMainView::UpdateSkinAll(ITreeNode* node)
{
    std::vector<IBusinessWnd*> panes;
    CollectLeaves(node, panes);
    for (IBusinessWnd* pane : panes)
        pane->UpdateSkin();
}

void CMainView::RefreshAllChartViews()
{
    for (IChartViewWnd* chart : CollectChartViews()) {
        // Code and market are read before the chart is set to product 0, which would otherwise
        // leave nothing to return to. The detour makes the second call a real change of product.
        const int32_t code = chart->ShownCode();
        const uint32_t market = chart->ShownMarketKey();
        chart->SetProduct(0, 0, -1, false);
        chart->SetProduct(code, market, -1, false);
    }
}

// The first tick list is reloaded at once by setting its own product again, while the charts and
// the first quote list get posted notices and react when the event loop delivers them.
void CMainView::RefreshTickPages()
{
    std::vector<IBusinessWnd*> ticks;
    CollectBusinessWnds(m_layout.m_pRoot, BusinessWindowType::TickListView, ticks);
    if (!ticks.empty()) {
        auto* tick = static_cast<ITickListWnd*>(ticks.front());
        tick->SetProduct(tick->ShownCode());
    }
    for (IChartViewWnd* chart : CollectChartViews())
        platform::PostWindowMessage(chart, platform::msg::Notify, platform::notice::TradeViewsRefresh);
    std::vector<IBusinessWnd*> lists;
    CollectBusinessWnds(m_layout.m_pRoot, BusinessWindowType::QuoteList, lists);
    if (!lists.empty())
        platform::PostWindowMessage(lists.front(), platform::msg::Notify, platform::notice::QuoteChanged);
}

void CMainView::RefreshQuoteList()
{
    std::vector<IBusinessWnd*> lists;
    CollectBusinessWnds(m_layout.m_pRoot, BusinessWindowType::QuoteList, lists);
    if (lists.empty())
        return;
    lists.front()->CanRefresh();
    platform::PostWindowMessage(lists.front(), platform::msg::Notify, platform::notice::ListConfigChanged);
}

void CMainView::OnDataUpdate(int code)
{
    namespace notice = platform::notice;
    switch (code) {
    case notice::BlockProductsChanged:
        if (CPelmoraDlg* hub = TradingModule().hub.get())
            hub->OnDataUpdate(code, 0);
        break;
    case notice::BlockListChanged:
        // Only an active quote list makes the menu bar refresh; the charts are refreshed in either
        // case through the view command.
        if (IBusinessWnd* active = ActiveBusinessWnd(); active && active->GetType() == BusinessWindowType::QuoteList)
            UpdateFrameMenu();
        OnViewCommand(platform::cmd::RefreshCharts);
        break;
    case notice::ConfigChanged: update(); break;
    case notice::LanguageChanged:
        formula::RefreshFormularCategories();
        // This already handles the active pane when there is one. The call after it also covers a
        // page with no active pane, where the menu has to be told null.
        ReloadMainMenu();
        OnActiveWndChanged(ActiveBusinessWnd());
        CTextRes::GetInstance()->SetLangType(GetLangPublic()->GetLanguage());
        // The trade module keeps its own language for its windows and web
        // links; left at the login's, its next reload would put the text
        // library back to that language.
        if (TradingModule().smallHandlers) {
            TradingModule().languageIndex = GetLangPublic()->GetLanguage();
            TradingModule().smallHandlers->ApplyLanguage();
        }
        UpdateSkinAll(m_layout.m_pRoot);
        break;
    case notice::DictionaryRebuilt:
    case notice::DayDataCleared:
        if (m_layout.m_pRootChart)
            platform::PostWindowMessage(m_layout.m_pRootChart, platform::msg::Notify, notice::DataReplaced);
        break;
    default: break;
    }
}

// The last chart mode is held here and in the menu. A -1 set here, as RestoreLastPage does, is
// handed down as a reset; any other value is owned by the menu and copied back afterwards.
void CMainView::OnActiveWndChanged(IBusinessWnd* wnd)
{
    if (m_nLastChartMode == -1)
        m_menu.m_nLastChartMode = -1;
    m_menu.m_bPaletteShown = m_bPaletteShown;
    m_menu.OnActiveWndChanged(wnd);
    m_nLastChartMode = m_menu.m_nLastChartMode;
}

// The layout names are passed first, because the menu builds its layouts popup from them while
// loading. If the language has no menu, the frame's bar is not touched.
void CMainView::ReloadMainMenu()
{
    QStringList names;
    for (const _LayoutInfo& entry : m_layoutList)
        names << entry.name;
    m_menu.SetLayoutNames(names);
    if (!m_menu.ReloadMainMenu())
        return;
    // The reloaded menu is the bare one: an active chart's analysis menu goes in again.
    if (IBusinessWnd* active = ActiveBusinessWnd())
        OnActiveWndChanged(active);
    UpdateFrameMenu();
}

// Empties the page. Drag, hover, the active pane and the role pointers are reset first, because
// they refer to panes that are about to die.
void CMainView::ClearPage()
{
    EndDrag();
    ClearHover();
    m_nStripHover = -1;
    m_layout.m_pMaxWnd = nullptr;
    IBusinessWnd::Activate(nullptr);
    m_layout.Clear();
    m_layout.ClearLinked();
    m_pToolStrip = nullptr;
    m_layout.m_pQuoteList = nullptr;
    m_layout.m_pTickList = nullptr;
    // The root is taken out of the layout before it is deleted, so code that runs while the panes
    // are destroyed finds an empty page and not a half-deleted tree.
    ITreeNode* root = m_layout.m_pRoot;
    m_layout.m_pRoot = nullptr;
    delete root;
}

// The area for the panes: the view less the inset on all four sides and the bottom band. With an
// inset of 2 and a band of 20, a view of 1000 x 700 leaves 996 x 676.
QRect CMainView::PageRect() const
{
    return rect().adjusted(CPageLayout::kPageInset, CPageLayout::kPageInset, -CPageLayout::kPageInset,
                           -CPageLayout::kPageInset - m_layout.m_nBottomBand);
}

// Shows or collapses a side pane as the user left it; without a stored value it is shown. A null
// pane is accepted, since a page need not have both side panes.
void CMainView::ApplySidePaneHabit(IBusinessWnd* pane, const char* key)
{
    if (!pane)
        return;
    const bool show = GetUserUsageHabit()->ReadInt(QStringLiteral("MainGrid"), QString::fromLatin1(key), 1) != 0;
    // Leaving early when nothing changes also protects the saved width: collapsing twice would
    // save the collapsed width of 1 and lose the real one.
    if (show == !pane->m_bCollapsed)
        return;
    if (!show) {
        pane->m_bCollapsed = true;
        // A pane fixed at 300 saves 300 and shrinks to 1; showing it again brings the 300 back.
        pane->m_nSavedFixed = pane->m_nFixedWidth;
        pane->m_nFixedWidth = 1;
    } else {
        pane->m_bCollapsed = false;
        pane->m_nFixedWidth = pane->m_nSavedFixed;
    }
    pane->Layout();
    // The layout is recalculated from the bar that holds the pane, and not at all while the pane
    // is not yet in the tree.
    if (ITreeNode* holder = m_layout.m_pRoot ? m_layout.m_pRoot->Find(pane) : nullptr)
        m_layout.RecalcLayout(holder);
}

// Builds the standard page: quote list on the left, the charts with the tool strip in the middle,
// the tick list at the far end. Until the root bar is made, quotes and strip have no owner, so the
// early returns delete them. A missing tick list does not stop the page.
void CMainView::InitDefaultPage()
{
    WriteLog(1, "MainView::InitDefaultPage start.");
    ClearPage();
    auto* quotes =
        dynamic_cast<IQuoteListWnd*>(CreatePane(BusinessWindowType::QuoteList, QRect(), IBusinessWnd::kWindowId));
    if (!quotes)
        return;
    quotes->SetShowType(1);
    const QRect page = PageRect();
    IBusinessWnd* strip = CreatePane(BusinessWindowType::ToolsView, page, kToolStripId);
    if (!strip) {
        delete quotes;
        return;
    }
    TakeToolStrip(strip);

    m_layout.SetHost(this);
    m_layout.Clear();
    IChartViewWnd* chart = m_layout.CreateChartWnd(0, false, 0, 1);
    if (!chart) {
        delete strip;
        delete quotes;
        return;
    }
    m_layout.m_pRootChart = chart;
    // The ratio stands for 300 pixels of list: on a page 1200 wide it is 0.25. The lower bound of
    // 1 avoids a division by zero while the view has no size.
    m_layout.m_pRoot = new CSeparateBar(300.0 / std::max(page.width(), 1), paint::Rect::FromQRect(page),
                                        CSeparateBar::FirstLeft, quotes, chart, nullptr, kQuoteListBarWidth);

    auto* ticks = dynamic_cast<ITickListWnd*>(CreatePane(BusinessWindowType::TickListView, page, kTickListId));
    if (ticks)
        m_layout.SplitWnd(chart, ticks, CSeparateBar::FirstLeft, 0.8);
    // Leaves the strip exactly its height: were the strip 40 high, a page of 800 would give the
    // chart 760 / 800 = 0.95. A page without height gives the chart everything.
    const double chartShare =
        page.height() > 0 ? double(page.height() - kToolStripHeight) / page.height() : 1.0;
    m_layout.SplitWnd(chart, strip, CSeparateBar::FirstBottom, chartShare);

    quotes->m_nFixedWidth = StoredLeftFrameWidth();
    TakeTickList(ticks);
    m_layout.m_pQuoteList = quotes;

    CUserUsageHabit* habit = GetUserUsageHabit();

    // The user's stored choice when there is one; the hub loads it into
    // memory only after an account switch.
    int chartMode = habit->m_nChartMode;
    if (habit->HasChartMode()) {
        int theme = 0, colorMode = 0;
        habit->LoadDefaultMode(theme, chartMode, colorMode);
    }
    // 1 and 2 add charts beside the root chart to make two or four; any other stored number falls
    // back to the root chart alone.
    switch (chartMode) {
    case 1: m_layout.BuildTwoPanePage(); break;
    case 2: m_layout.BuildFourPanePage(); break;
    default: m_layout.RemoveAllButRoot(); break;
    }
    ActivateFirstPane();
    m_layout.RecalcLayout();

    // Has to come before the tick list is filled below, which takes its list name and kind from
    // the list selected here.
    quotes->SelectInitialList();
    m_layout.OpenDefaultProduct();
    if (ticks) {
        if (PageParamPtr record = ticks->GetPageParam()) {
            // Cuts or extends the record to the fixed size it states itself, so the fields written
            // next start from a record without old trailing data.
            record->Resize(record->ReadI32(ChartPageParam::kFixedSizeField));
            const int32_t code = GetData()->Dict().GetFirstQueryCode();
            const uint32_t market = DefaultMarketKey(code);
            ChartPageParam::SetProduct(*record, code, market);
            const QuoteListDescriptor list = quotes->GetCurrentList();
            ChartPageParam::SetListName(*record, list.name);
            // The whole || expression is the condition of the ?:. The flag is 1 for list kind 255
            // or when the market key's low byte is 0xFF: 0x0403FF sets it with any list, 0x040301
            // only with a list of kind 255.
            record->WriteI32(ChartPageParam::kFromList, list.kind == 255 || (market & 0xFF) == 0xFF ? 1 : 0);
            ticks->SetPageParam(record.get());
        }
    }
    // Comes last, because collapsing saves the fixed widths set above and needs the finished tree
    // to find the bar to recalculate.
    ApplySidePaneHabit(quotes, "ReportViewShow");
    ApplySidePaneHabit(ticks, "FenbiViewShow");
    WriteLog(1, "MainView::InitDefaultPage end.");
}

// Builds the second built-in page: the quote list across the top and four charts below, without
// tool strip or tick list.
void CMainView::InitDefaultPage2()
{
    WriteLog(1, "MainView::InitDefaultPage2 start.");
    ClearPage();
    auto* quotes =
        dynamic_cast<IQuoteListWnd*>(CreatePane(BusinessWindowType::QuoteList, QRect(), IBusinessWnd::kWindowId));
    if (!quotes)
        return;
    IChartViewWnd* chart = m_layout.CreateChartWnd(0, false, 0, 1);
    if (!chart) {
        delete quotes;
        return;
    }
    const QRect page = PageRect();
    m_layout.m_pRootChart = chart;
    // The ratio stands for 310 pixels of list height, so a page 620 high is split in half.
    m_layout.m_pRoot = new CSeparateBar(310.0 / std::max(page.height(), 1), paint::Rect::FromQRect(page),
                                        CSeparateBar::FirstTop, quotes, chart, nullptr, 0);
    m_layout.m_pQuoteList = quotes;
    m_layout.BuildFourPanePage();
    ActivateFirstPane();
    m_layout.RecalcLayout();
    quotes->SelectInitialList();
    // The link is held twice, as a flag in the chart and in the layout's own record of linked
    // charts, and both have to agree.
    chart->m_bLinked = 1;
    m_layout.SetLinked(chart, true);
    chart->InitProduct(GetData()->Dict().GetFirstQueryCode(), 0x040301, 0);
}

void CMainView::BuildEmptyPage()
{
    ClearPage();
    // The rectangle is a placeholder; RecalcLayout gives the pane the whole page.
    IBusinessWnd* pane = CreatePane(BusinessWindowType::Empty, QRect(0, 0, 10, 10), IBusinessWnd::kWindowId);
    if (!pane)
        return;
    m_layout.m_pRoot = pane;
    ActivateFirstPane();
    m_layout.RecalcLayout();
}

// Writes the page as one blob and returns the store's result, or 0 when there is no page, no store
// or the serialization fails. size is set as soon as a page and a store exist, even if saving
// fails later.
int CMainView::SaveLayout(const QString& name, int ordinal, int current, int& size)
{
    ITreeNode* root = m_layout.m_pRoot;
    IConfigStore* store = GetConfigStore();
    if (!root || !store)
        return 0;
    size = root->Size();
    if (size <= 0)
        return 0;
    std::vector<uint8_t> buffer(static_cast<size_t>(size));
    int counter = 0;
    const int written = root->Serialize(buffer, &counter);
    // The buffer is exactly as large as Size() announced. A different written count means that
    // Size and Serialize disagree about some pane, and such a blob is not allowed to overwrite a
    // stored layout.
    if (written != size) {
        WriteLogText(1, QStringLiteral("MainView::SaveLayout: page of %1 bytes wrote %2, layout \"%3\" not saved")
                            .arg(size)
                            .arg(written)
                            .arg(name));
        return 0;
    }
    return store->SavUserLayoutBlobInfo(DB_CONFIG_LAYOUT, name.left(259), ordinal, current, buffer.data(), size);
}

void CMainView::TakeToolStrip(IBusinessWnd* strip)
{
    strip->m_nFixedHeight = kToolStripHeight;
    m_pToolStrip = strip;
    LoadBidAskLineFlags();
    LoadTradeLineFlags();
}

// Null, or a pane that is no tick list, clears the role, so InitDefaultPage can pass the result of
// a failed creation.
void CMainView::TakeTickList(IBusinessWnd* ticks)
{
    auto* list = dynamic_cast<ITickListWnd*>(ticks);
    if (list)
        list->m_nFixedWidth = kTickListWidth;
    m_layout.m_pTickList = list;
}

int CMainView::StoredLeftFrameWidth()
{
    CUserUsageHabit* habit = GetUserUsageHabit();
    // The settings file is the user's to edit: a width past any screen would
    // overflow the layout's arithmetic.
    const int width = std::clamp(
        habit->ReadInt(QStringLiteral("MainGrid"), QStringLiteral("LeftFrameWidth"), kMinLeftFrameWidth),
        kMinLeftFrameWidth, kMaxLeftFrameWidth);
    // Reading the width also updates the habit's copy in memory, so both hold the same limited
    // value.
    habit->m_nMainViewValue = width;
    return width;
}

// Makes one pane from its stored record and gives it its role on the page. The first tool strip,
// tick list, quote list and chart take the role; later ones of the same kind are ordinary panes.
// The caller has to put the pane into the tree.
IBusinessWnd* CMainView::CreateWndFromParam(const PageParam& record)
{
    const int kind = record.Type();
    if (!HasBusinessWindowKind(kind))
        return nullptr;
    const int id = kind == BusinessWindowType::ToolsView      ? kToolStripId
                   : kind == BusinessWindowType::TickListView ? kTickListId
                                                              : IBusinessWnd::kWindowId;
    IBusinessWnd* pane = CreatePane(kind, QRect(0, 0, 10, 10), id);
    if (!pane)
        return nullptr;
    // An empty pane takes only the header: the stored view part is not its own.
    if (kind == BusinessWindowType::Empty) {
        const PageParam header = record.Header();
        pane->SetPageParam(&header);
    } else {
        pane->SetPageParam(&record);
    }
    if (kind == BusinessWindowType::ToolsView && !m_pToolStrip)
        TakeToolStrip(pane);
    if (kind == BusinessWindowType::TickListView && !m_layout.m_pTickList)
        TakeTickList(pane);
    // If several records are marked maximized, the one built last becomes the maximized pane.
    if (record.Maximized()) {
        pane->m_bMaximized = 1;
        m_layout.m_pMaxWnd = pane;
    }
    if (auto* quotes = dynamic_cast<IQuoteListWnd*>(pane); quotes && !m_layout.m_pQuoteList)
        m_layout.m_pQuoteList = quotes;
    if (auto* chart = dynamic_cast<IChartViewWnd*>(pane)) {
        if (!m_layout.m_pRootChart)
            m_layout.m_pRootChart = chart;
        m_layout.SetLinked(chart, chart->m_bLinked != 0);
    }
    return pane;
}

// Builds the subtree of the node at index and returns it unattached, or null when it holds no
// pane. It uses the offsets and child indexes as they are, so it must be given a parse result of
// the same blob.
ITreeNode* CMainView::BuildLayoutNode(const std::vector<uint8_t>& blob, const layout_blob::Parsed& parsed, int index)
{
    const auto& nodes = parsed.nodes;
    const layout_blob::Node& node = nodes[static_cast<size_t>(index)];
    if (node.leaf) {
        std::vector<uint8_t> bytes(blob.begin() + node.paramOffset, blob.begin() + node.paramOffset + node.paramSize);
        std::optional<PageParam> record = PageParam::FromBytes(std::move(bytes));
        return record ? CreateWndFromParam(*record) : nullptr;
    }
    // The first side is built completely before the second, which decides which pane is first to
    // claim a role in CreateWndFromParam.
    ITreeNode* first = BuildLayoutNode(blob, parsed, node.first);
    ITreeNode* second = BuildLayoutNode(blob, parsed, node.second);
    // A subtree whose panes could not be made leaves its place to the other.
    if (!first || !second)
        return first ? first : second;
    return new CSeparateBar(node.ratio, paint::Rect{node.left, node.top, node.right, node.bottom}, node.direction,
                            first, second, nullptr, 0);
}

// Gives the reason why a layout cannot be restored, or an empty string when it can. No window is
// created for the check, so a layout with one bad record is refused as a whole and not half built.
QString CMainView::RestoreRefusal(const std::vector<uint8_t>& blob, const layout_blob::Parsed& parsed)
{
    // The separators were checked by the parser; the panes' records are ours.
    for (const layout_blob::Node& node : parsed.nodes) {
        if (!node.leaf)
            continue;
        std::optional<PageParam> record = PageParam::FromBytes(
            std::vector<uint8_t>(blob.begin() + node.paramOffset, blob.begin() + node.paramOffset + node.paramSize));
        if (!record)
            return QStringLiteral("a pane's record is damaged");
        if (!HasBusinessWindowKind(record->Type()))
            return QStringLiteral("no pane of kind %1 exists").arg(record->Type());
    }
    return {};
}

// Gives a restored page what BuildLayoutNode does not set, as it makes each bar with width 0. It
// applies to the list column only when the root bar is a left-right split with the quote list on
// its first side.
void CMainView::RestoreSidePaneRoles()
{
    // The built-in page's quote list column: its fixed width and the bar
    // beside it that the user drags.
    auto* root = dynamic_cast<CSeparateBar*>(m_layout.m_pRoot);
    if (root && root->m_nDirection == CSeparateBar::FirstLeft && root->m_pFirst == m_layout.m_pQuoteList.data() &&
        m_layout.m_pQuoteList) {
        // The width goes in before the habit is applied, because collapsing saves this width for
        // the next time the pane is shown.
        m_layout.m_pQuoteList->m_nFixedWidth = StoredLeftFrameWidth();
        root->m_nBarWidth = kQuoteListBarWidth;
        ApplySidePaneHabit(m_layout.m_pQuoteList, "ReportViewShow");
    }
    ApplySidePaneHabit(m_layout.m_pTickList, "FenbiViewShow");
}

// Replaces the page with the one in the blob and returns 1. On 0 the old page is gone and nothing
// stands in its place, so the caller has to build another. A null blob or a size of 0 or less is
// treated as empty data.
int CMainView::LoadLayout(const uint8_t* blob, int size, const QString& name)
{
    std::string error;
    std::vector<uint8_t> bytes;
    if (blob && size > 0)
        bytes.assign(blob, blob + size);
    std::optional<layout_blob::Parsed> parsed = layout_blob::Parse(bytes, &error);
    ClearPage();
    const QString refusal =
        !parsed ? QString::fromStdString(error.empty() ? "empty" : error) : RestoreRefusal(bytes, *parsed);
    if (!refusal.isEmpty()) {
        WriteLogText(1, QStringLiteral("MainView::LoadLayout: layout \"%1\" refused: %2").arg(name, refusal));
        return 0;
    }
    ITreeNode* root = BuildLayoutNode(bytes, *parsed, 0);
    if (!root) {
        WriteLogText(1, QStringLiteral("MainView::LoadLayout: layout \"%1\" made no pane").arg(name));
        // Building may have marked a maximized pane even though no page came of it, so the pointer
        // is reset.
        m_layout.m_pMaxWnd = nullptr;
        return 0;
    }
    m_layout.m_pRoot = root;
    RestoreSidePaneRoles();
    if (m_layout.m_pMaxWnd && m_layout.m_pMaxWnd->HasHandle()) {
        // The whole tree is hidden and then the maximized pane alone shown, which is the state
        // page_cmd::Restore undoes.
        root->Show(0);
        m_layout.m_pMaxWnd->Show(ITreeNode::kShow);
    }
    m_layout.RecalcLayout();
    ActivateFirstPane();
    if (ActiveBusinessWnd())
        UpdateFrameMenu();
    return 1;
}

// The name under which the automatically kept page is stored, the same in every UI language. Users
// see the text kTextLatestPage instead, so names are translated on the way to and from the store;
// changing this literal would make stored pages impossible to find.
QString CMainView::LatestPageName()
{
    return QStringLiteral("最新页面");
}

// Takes the list as given, without translating names; the menu shows it after the next
// ReloadMainMenu.
void CMainView::SetLayoutList(const std::vector<_LayoutInfo>& list)
{
    m_layoutList = list;
}

// Sets the mark on the entries with this name and clears it on the others; RestoreLastPage opens
// the first marked one. Returns 1 if the name was found, otherwise 0, and then no entry is marked.
int CMainView::MarkCurrentLayout(const QString& name)
{
    int matched = 0;
    for (_LayoutInfo& entry : m_layoutList) {
        entry.second = entry.name == name ? 1 : 0;
        matched |= entry.second;
    }
    return matched;
}

// An unknown name gets the number of entries, so with three stored layouts a new one is given 3.
int CMainView::GetLayoutOrdinal(const QString& name) const
{
    for (const _LayoutInfo& entry : m_layoutList)
        if (entry.name == name)
            return entry.first;
    return static_cast<int>(m_layoutList.size());
}

void CMainView::LocalizeLatestPageName()
{
    for (_LayoutInfo& entry : m_layoutList) {
        // The stored name may be in simplified or traditional characters, and both become the text
        // of the current language. Only the first match is changed.
        if (entry.name == LatestPageName() || entry.name == QStringLiteral("最新頁面")) {
            entry.name = LoadLangString(kTextLatestPage);
            return;
        }
    }
}

void CMainView::LoadLayoutList()
{
    m_layoutList.clear();
    if (IConfigStore* store = GetConfigStore())
        store->LoadUserAllLayoutBlobInfo(DB_CONFIG_LAYOUT, m_layoutList);
    // The name is translated before the menu is reloaded, because the menu copies its entries from
    // this list.
    LocalizeLatestPageName();
    ReloadMainMenu();
}

// Puts the storage name back into the list before writing. The list itself is changed, not a copy.
int CMainView::SaveLayoutList()
{
    IConfigStore* store = GetConfigStore();
    if (!store)
        return 0;
    const QString shown = LoadLangString(kTextLatestPage);
    for (_LayoutInfo& entry : m_layoutList)
        if (!shown.isEmpty() && entry.name == shown)
            entry.name = LatestPageName();
    return store->SaveUserAllLayoutBlobInfo(DB_CONFIG_LAYOUT, &m_layoutList);
}

void CMainView::SendStatusText(const QString& text)
{
    QObject* target = m_pStatusTarget ? m_pStatusTarget.data() : static_cast<QObject*>(window());
    // window() returns the view itself when it has no parent, and the message would then come back
    // here.
    if (!target || target == this)
        return;
    // The payload is a local object, which suits a message that is sent; a posted one would
    // outlive it.
    platform::ValuePayload<QString> payload(text.left(kMaxLayoutName));
    platform::SendWindowMessage(target, kStatusTextMessage, 0, 0, &payload);
}

// Opens the layout marked in the list. Without a mark it takes the stored default blob, and if
// reading or loading fails on either way, the built-in page is built. The list has to be loaded
// before this call.
void CMainView::RestoreLastPage()
{
    // The new page starts without a remembered chart mode; OnActiveWndChanged passes the reset on
    // to the menu.
    m_nLastChartMode = -1;
    QString name;
    for (const _LayoutInfo& entry : m_layoutList) {
        if (entry.second == 1) {
            name = entry.name;
            break;
        }
    }
    // The list holds the translated name, while the store knows the page by its fixed one.
    if (!name.isEmpty() && name == LoadLangString(kTextLatestPage))
        name = LatestPageName();
    std::vector<unsigned char> blob;
    IConfigStore* store = GetConfigStore();
    if (!name.isEmpty()) {
        if (!store || !ReadUserLayoutBlob(*store, DB_CONFIG_LAYOUT, name, blob) ||
            !LoadLayout(blob.data(), static_cast<int>(blob.size()), name))
            InitDefaultPage();
    } else {
        name = CTextRes::GetInstance()->LoadStringW(kTextDefaultPage, 1);
        if (!store || !ReadDefaultBlob(*store, DB_CONFIG_LAYOUT, blob) ||
            !LoadLayout(blob.data(), static_cast<int>(blob.size()), name))
            InitDefaultPage();
    }
    m_strCurrentLayout = name.left(kMaxLayoutName);
    SendStatusText(m_strCurrentLayout);
    UpdateFrameMenu();
}

void CMainView::AskSaveModifiedPage()
{
    if (m_bPageModified) {
        // 36 is 4 for the yes and no buttons plus 32 for the question icon, and 6 is the answer
        // yes, as in the Windows message box.
        constexpr uint32_t kYesNoQuestion = 36;
        constexpr int kYes = 6;
        if (ShowMessageBoxWithCaption(LoadLangString(kTextAskSave), LoadLangString(kTextAskSaveCaption),
                                      kYesNoQuestion) == kYes)
            GetShellDialogs()->RunLayoutManager(this, true, true);
    }
    // Cleared whatever the answer was, so a declined page is not asked about again.
    m_bPageModified = 0;
}

// Both reset commands read the same default blob; the id only chooses the name on display and
// which built-in page follows when the blob is missing or refused. The question about unsaved
// changes comes first, because loading discards the page.
void CMainView::OnResetLayout(int id)
{
    AskSaveModifiedPage();
    std::vector<unsigned char> blob;
    IConfigStore* store = GetConfigStore();
    const QString name = CTextRes::GetInstance()->LoadStringW(
        id == kCmdResetLayout2 ? kTextDefaultPage2 : kTextDefaultPage, 1);
    if (!store || !ReadDefaultBlob(*store, DB_CONFIG_LAYOUT, blob) ||
        !LoadLayout(blob.data(), static_cast<int>(blob.size()), name)) {
        if (id == kCmdResetLayout2)
            InitDefaultPage2();
        else
            InitDefaultPage();
    }
    SendStatusText(name);
    UpdateFrameMenu();
}

void CMainView::OnNewLayout()
{
    UpdateFrameMenu();
    BuildEmptyPage();
    m_strCurrentLayout = LoadLangString(kTextNewPage);
    SendStatusText(m_strCurrentLayout);
    // The new page exists nowhere in the store yet, so it counts as modified and a later reset
    // offers to save it.
    m_bPageModified = 1;
}

// Opens the layout at the id's distance from kCmdFirstLayout, or for NextLayout the next one in
// turn. The command range is wider than the list may be, so the index is checked before use.
void CMainView::OnLayoutCommand(int id)
{
    const int count = static_cast<int>(m_layoutList.size());
    int index = id - kCmdFirstLayout;
    if (id == platform::cmd::NextLayout) {
        index = -1;
        if (count > 0) {
            // The counter holds the command id to open next and is brought back into range here.
            // With three layouts and the counter at first + 2, index 2 opens and the counter
            // becomes first + 3; the next call finds that out of range and starts again at index
            // 0. It also covers a list that has become shorter.
            if (m_nLayoutCounter < kCmdFirstLayout || m_nLayoutCounter >= kCmdFirstLayout + count)
                m_nLayoutCounter = kCmdFirstLayout;
            index = m_nLayoutCounter - kCmdFirstLayout;
            ++m_nLayoutCounter;
        }
    }
    if (index >= 0 && index < count)
        OpenStoredLayout(m_layoutList[size_t(index)].name);
    UpdateFrameMenu();
    SendStatusText(m_strCurrentLayout);
}

// The store is asked under the storage name, while the status text keeps the name the user chose
// in the menu. shownName refers into m_layoutList and is read again at the end, so the list must
// not be reloaded in between.
void CMainView::OpenStoredLayout(const QString& shownName)
{
    const QString name = shownName == LoadLangString(kTextLatestPage) ? LatestPageName() : shownName;
    std::vector<unsigned char> blob;
    IConfigStore* store = GetConfigStore();
    if (!store || !ReadUserLayoutBlob(*store, DB_CONFIG_LAYOUT, name, blob)) {
        WriteLogText(1, QStringLiteral("MainView: layout \"%1\" is not stored").arg(name));
        InitDefaultPage();
    } else if (!LoadLayout(blob.data(), static_cast<int>(blob.size()), name)) {
        InitDefaultPage();
    }
    m_strCurrentLayout = shownName.left(kMaxLayoutName);
}
