/*
 * Runs the quote list window, which shows the current tab's products either as a grid of rows or
 * as tiles. Control enters through OnWindowMessage: grid, tile and menu messages go to their
 * handlers, and store notices go to OnDataUpdate, which refills the display and keeps the push
 * subscription in line with it. m_nShowType picks the display (0 is tiles) and the current tab
 * picks the list. The children are built by the first UpdateSkin after the window exists, so code
 * that can run earlier tests for them. RefreshList rebuilds rows, sorting and subscription, while
 * RefreshRows just asks for new data.
 */
#include "quote/view/report_view.h"

#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/lang/lang_public.h"
#include "app/log/log_writer.h"
#include "data/deep_report_data.h"
#include "data/market_data_interface.h"
#include "data/market_stores.h"
#include "platform/app_paths.h"
#include "platform/notice_codes.h"
#include "shell/main_view.h"
#include "trade/hub/trading_module.h"
#include "ui/controls/png_button.h"
#include "ui/grid/grid_ctrl.h"

#include <QKeyEvent>
#include <QMetaObject>

#include <algorithm>

namespace {

// The drag cursor every quote list lends its grid.
std::unique_ptr<QCursor>& ReportViewDragCursor()
{
    // Null until LoadResources has run and again after ReleaseResources. Holding it by pointer
    // lets the cursor be destroyed at a chosen moment instead of at static destruction.
    static std::unique_ptr<QCursor> cursor;
    return cursor;
}

// Collapse button colours by skin: texts, background, state colours.
struct ReportViewButtonColours {
    COLORREF text, secondText, back, firstState, secondState, lastStates;
};
constexpr ReportViewButtonColours kReportViewLightButton{0x000000, 0x646464, 0xCBC4B9, 0xFFFFFF, 0xF5F5F5, 0x000000};
constexpr ReportViewButtonColours kReportViewDarkButton{0xFFFFFF, 0xC8C8C8, 0x4C4C4C, 0x1A1A1A, 0x141414, 0xFFFFFF};

}  // namespace

CReportView::CReportView(CSeparateBar* parentNode)
    : IQuoteListWnd(parentNode), m_timers([this](int id) { OnTimer(id); })
{
    m_bShowCaptionButton = 0;
}

CReportView::~CReportView()
{
    // The grid reports its scroll range while it goes: nothing is handled now.
    m_bDestroying = true;
    m_timers.KillAll();
    // Outstanding page requests are cancelled at the quote library.
    m_grid.CancelRequest();
    if (LastTilePageRequest().id != 0)
        CancelQuotePageRequest();
    delete m_grid.Grid();
    // The references of the codes on screen go back and the push set follows.
    if (!m_subscribed.empty()) {
        // Removal needs the same codes that were added, so the list is cleared after the call and
        // not before.
        GetDataInterface()->Subscriptions().RemoveCodes(false, 0, m_subscribed);
        m_subscribed.clear();
        GetDataInterface()->SendPushCodes(true);
    }
    // Stored before the tabs are deleted below. The mask keeps 24 bits, so a key of -1 is stored
    // as 0xFFFFFF.
    report_view::SetLastListKey(static_cast<uint32_t>(CurrentKey()) & 0xFFFFFF);
    // The grid and the tiles go before the stores' posts could reach them.
    m_pTiles.reset();
    delete m_pTabs.data();
    delete m_pHorzBar.data();
}

void CReportView::LoadResources()
{
    // A picture that cannot be loaded gives a null image, and the standard size-all cursor takes
    // its place. The hot spot of the loaded picture is at 16, 16.
    const QImage picture(platform::InstallDir() + QStringLiteral("cursor/hGridMove.png"));
    ReportViewDragCursor() = std::make_unique<QCursor>(
        picture.isNull() ? QCursor(Qt::SizeAllCursor) : QCursor(QPixmap::fromImage(picture), 16, 16));
}

void CReportView::ReleaseResources() { ReportViewDragCursor().reset(); }

void CReportView::Register()
{
    // The load and release functions travel with the factory, so whoever creates the windows can
    // have the shared cursor ready before the first grid borrows it.
    RegisterBusinessWindowFactory(BusinessWindowType::QuoteList,
                                  {[](CSeparateBar* node) { return new CReportView(node); }, &LoadResources,
                                   &ReleaseResources});
}

// ---- creation

void CReportView::UpdateSkin()
{
    // Does two jobs: the first call with a window handle builds the children and returns, and
    // later calls reload images, refill the list and recolour the collapse button.
    IQuoteListWnd::UpdateSkin();
    if (!HasHandle())
        return;
    if (!m_bBuilt) {
        // The base's creation calls UpdateSkin once the window exists: the
        // first call builds the children.
        if (!m_grid.CreateGrid(this))
            return;
        // Set after the grid exists, so a failed creation leaves the flag false and the next
        // UpdateSkin tries again.
        m_bBuilt = true;
        CGridCtrl* grid = m_grid.Grid();
        // The grid gets a bare pointer and does not own the cursor; ReleaseResources must
        // therefore wait until no grid uses it.
        grid->m_pRowDragCursor = ReportViewDragCursor().get();
        grid->m_bWholeListRequest = false;
        grid->installEventFilter(this);
        CreateDragWnd();
        grid->m_pRowDragHandler = this;

        m_pCollapse = new CPngButtonEx(this);
        m_pCollapse->Create(QString(), QRect(), this, report_view::kCollapseButtonId, report_view::kCollapseMessage);
        SetCollapseImage();

        m_pTiles = std::make_unique<CDeepReportWnd>();
        m_pTiles->Create(QRect(), this);
        m_pTiles->m_bWholeList = 0;
        m_pTiles->Host().m_bDelayedRequery = 1;
        m_pTiles->Host().m_pDragHandler = this;
        m_pTiles->hide();

        // Observers are attached before CreateBars makes the tabs. A notice arriving in between is
        // dropped by the tab test in OnDataUpdate, and CreateBars fills in the tabs afterwards.
        RegisterObservers();
        m_grid.LoadStyle();
        CreateBars();
        if (CPngButtonEx* caption = CaptionButton())
            caption->hide();
        m_timers.Kill(report_view::kRefreshTimer);
        // This timer is what turns m_bDirty into a refill. With the option at 0 or below it is not
        // started, and marked changes wait for a refresh from another cause.
        if (GetConfig()->DisplayOption(report_view::kTimedRefreshOption) > 0)
            m_timers.Set(report_view::kRefreshTimer, report_view::kRefreshTimerMs);
        SetSizeLimits(300, 0, 0, 0);
        return;
    }
    // Later skin changes go through the full list set-up again, since OnShowTypeInner also resets
    // the grid's titles or the tiles' list.
    if (m_pTabs) {
        m_pTabs->LoadScrollImages();
        OnShowTypeInner();
        m_grid.Redraw();
    }
    const ReportViewButtonColours& c =
        GetConfig()->DisplayOption(report_view::kSkinOption) == 1 ? kReportViewLightButton : kReportViewDarkButton;
    if (m_pCollapse) {
        // In the order of the button's colour members.
        m_pCollapse->m_crText = c.text;
        m_pCollapse->m_crDisabledText = c.secondText;
        m_pCollapse->m_crBack = c.back;
        m_pCollapse->m_crPressedBack = c.firstState;
        m_pCollapse->m_crFrame = c.secondState;
        m_pCollapse->m_crArrow = c.lastStates;
        m_pCollapse->m_crArrowFrame = c.lastStates;
        SetCollapseImage();
        m_pCollapse->update();
    }
}

void CReportView::SetCollapseImage()
{
    if (m_pCollapse)
        m_pCollapse->m_image.SetImage(GetConfig()->GetSkinImageDir() + QStringLiteral("Size_left.png"), 2, 1,
                                      QStringLiteral("png"));
}

void CReportView::RegisterObservers()
{
    // Notices from these sources reach the window as Notify messages and end in OnDataUpdate,
    // whose switch tells them apart by code alone, not by sender.
    CData* data = GetData();
    data->AddObserver(this);
    data->MarketData().AddObserver(this);
    data->ZiXuan().AddObserver(this);
    data->BuySellData().AddObserver(this);
    GetConfig()->AddObserver(this);
    GetState()->AddObserver(this);
    GetLangPublic()->AddObserver(this);
    data->Dict().AddObserver(this);
    GetDeepReportData()->AddObserver(this);
}

void CReportView::CreateBars()
{
    m_pHorzBar = new QScrollBar(Qt::Horizontal, this);
    m_pHorzBar->setGeometry(20, 20, 80, 80);
    m_pHorzBar->setRange(0, 500);
    m_pHorzBar->hide();
    // The grid's offset follows the bar, however it moved.
    connect(m_pHorzBar.data(), &QScrollBar::valueChanged, this, [this](int value) {
        // The comparison avoids a repaint when the grid already stands at the bar's position, as
        // when the grid itself caused the change.
        if (CGridCtrl* grid = m_grid.Grid(); grid && grid->m_nHorzPos != value) {
            grid->m_nHorzPos = value;
            grid->update();
        }
    });

    m_pTabs = new CPageWnd(this);
    m_pTabs->Create(QStringLiteral(" "), QRect(100, 100, 100, 100), this);
    m_pTabs->m_crBack = GetColorManager()->GetColor(46);
    // The tabs must exist by now, because RecalcLayout returns early without them and would leave
    // the grid and tiles unplaced.
    RecalcLayout();
    BuildListTabs();
}

// ---- layout

void CReportView::RecalcLayout()
{
    // The inset leaves a one-pixel frame round the children.
    const QRect r = rect().adjusted(1, 1, -1, -1);
    const int top = r.top() + (m_bExtraBand ? report_view::kExtraBandHeight : 0);
    if (!m_pTabs)
        return;
    // QRect's bottom is the last row inside, so one is added to get the edge. In a window 300 high
    // the inset rectangle runs from 1 to 298 and the edge is 299; without the extra band the body
    // is then 298 less the tab strip's height.
    const int bottom = r.bottom() + 1;
    const auto placeTabs = [&] {
        m_pTabs->setGeometry(r.left(), bottom - report_view::kTabStripHeight, r.width(), report_view::kTabStripHeight);
        m_pTabs->m_nPlaceTop = bottom - 2 * report_view::kTabStripHeight;
        m_pTabs->m_nPlaceRight = r.right() + 1;
        m_pTabs->m_nPlaceBottom = bottom;
    };
    placeTabs();
    m_bColumnsOverflow = FitColumns() > r.width() ? 1 : 0;
    // The height is held at 0 when the window is lower than the strip and band together, so the
    // children do not get a negative size.
    const QRect body(r.left(), top, r.width(), std::max(bottom - report_view::kTabStripHeight - top, 0));
    if (m_grid.Grid())
        m_grid.Grid()->setGeometry(body);
    if (m_pTiles)
        m_pTiles->setGeometry(body);
    // Shows or hides the tiles alone. The grid's visibility is changed by SetShowType and
    // OnCollapseClicked, so a resize does not bring back a grid hidden by a collapse.
    if (m_nShowType != 0) {
        if (m_pTiles)
            m_pTiles->hide();
    } else if (m_pTiles) {
        m_pTiles->show();
        placeTabs();
    }
}

void CReportView::resizeEvent(QResizeEvent* event)
{
    IQuoteListWnd::resizeEvent(event);
    RecalcLayout();
}

// ---- messages

platform::LRESULT CReportView::OnWindowMessage(const platform::WindowMessage& m)
{
    namespace rv = report_view;
    if (m_bDestroying)
        return 0;
    switch (m.message) {
    case platform::msg::Notify: return OnDataUpdate(static_cast<int>(m.wParam), m.lParam);
    case rv::kAskTabsMessage: return m_pTabs ? 1 : 0;
    case rv::kTabChangedMessage: return OnTabChanged(static_cast<int>(m.wParam));
    case rv::kIdleMessage: return 0;
    case quote_grid::kSelectionMovedMessage: return OnRestoreSelection(static_cast<int>(m.wParam));
    case rv::kCollapseMessage: return OnCollapseClicked();
    // The wParam carries the address of the sender's record, so that record must stay alive until
    // the handler has returned.
    case gridmsg::ViewRequest: return OnGridViewRequest(reinterpret_cast<GridViewRequest*>(m.wParam));
    case gridmsg::HorzRange: return OnGridHScrollInfo(reinterpret_cast<const ScrollInfo*>(m.wParam));
    case gridmsg::ColumnResized: return OnGridColumnWidth(static_cast<int>(m.wParam));
    case gridmsg::ColumnMoved: return OnGridColumnsChanged();
    case gridmsg::Resized: return OnGridResized(static_cast<int>(m.wParam));
    case gridmsg::WM_NOTIFY: return OnGridNotify(m);
    // The low 16 bits are the scroll code and the rest is the position: a wParam of 0x00780005
    // calls OnHScroll(5, 120).
    case gridmsg::WM_HSCROLL: OnHScroll(static_cast<int>(m.wParam & 0xFFFF), static_cast<int>(m.wParam >> 16)); return 0;
    case rv::kTileNotifyMessage: return OnTileNotify(m.wParam, m.payload);
    case gridmsg::RowMoved: return OnGridRowMoved(static_cast<int>(m.wParam), static_cast<int>(m.lParam));
    case WM_COMMAND: {
        const int id = static_cast<int>(m.wParam);
        // The column table is searched before the command ranges, so an id listed there toggles
        // its column even if it also lies in a range below.
        for (const auto& column : rv::kOptionalColumns)
            if (column.command == id) {
                OnToggleColumnCommand(id);
                return 0;
            }
        namespace c = rv::cmd;
        // Block ranges include both ends. An id that fits none of the tests goes on to the base
        // class, so a new command needs a branch here to be handled by this window.
        if (id >= c::FirstBlock && id <= c::LastBlock)
            OnAddToBlockCommand(id);
        else if (id == c::ProductSpec)
            OnProductSpecCommand();
        else if (id >= c::KLine && id <= c::ToActiveWindow)
            OnChartCommand(id);
        else if ((id >= c::AddFavourite && id <= c::ToMainWindow) || id == c::SpreadList)
            OnListCommand(id);
        else
            return IQuoteListWnd::OnWindowMessage(m);
        return 0;
    }
    case WM_KEYDOWN:
        if (m.wParam == 0x09) {  // VK_TAB
            OnTabKey();
            return 0;
        }
        return IQuoteListWnd::OnWindowMessage(m);
    default: return IQuoteListWnd::OnWindowMessage(m);
    }
}

int CReportView::OnGridNotify(const platform::WindowMessage& m)
{
    // The tiles are told apart by control id first, because their lParam is read as a plain header
    // and not as the longer grid record.
    if (static_cast<int>(m.wParam) == CDeepReportWnd::kControlId) {
        const auto* header = reinterpret_cast<const NotifyHeader*>(m.lParam);
        if (header && header->code == gridmsg::NmRClick)
            OnTileRClick();
        return 0;
    }
    const auto* record = reinterpret_cast<const GridNotifyRecord*>(m.lParam);
    if (!record || static_cast<int>(m.wParam) != CGridManager::kGridControlId)
        return 0;
    switch (record->hdr.code) {
    case gridmsg::NmClick: OnGridClick(record->iRow, record->iColumn); break;
    case gridmsg::NmRClick: OnGridRClick(); break;
    case gridmsg::NmItemChanged: OnGridSelChanged(); break;
    case gridmsg::NmBeginLabelEdit: OnGridBeginEdit(record->iRow, record->iColumn); break;
    // The result of ending an edit goes back to the grid; the other notifications answer 0.
    case gridmsg::NmEndLabelEdit: return OnGridEndEdit(record->iRow, record->iColumn);
    default: break;
    }
    return 0;
}

bool CReportView::KeepsKey(QObject* receiver)
{
    // Keys typed into a tile's own controls stay there.
    if (!m_pTiles || !receiver || !receiver->isWidgetType())
        return false;
    // True for a direct child of a tile: control, tile, host. The tile itself is one level too
    // high and a control nested deeper is one too low, so both give false.
    const QWidget* w = static_cast<QWidget*>(receiver);
    return w->parentWidget() && w->parentWidget()->parentWidget() == &m_pTiles->Host();
}

void CReportView::focusInEvent(QFocusEvent* event)
{
    IQuoteListWnd::focusInEvent(event);
    update();
    // Focus is passed on to the grid so that keys reach the rows; with tiles showing it stays on
    // this window.
    if (m_grid.Grid() && m_nShowType != 0)
        m_grid.Grid()->setFocus();
}

// ---- notices

int CReportView::OnDataUpdate(int code, platform::LPARAM lParam)
{
    namespace notice = platform::notice;
    (void)lParam;
    if (!m_pTabs)
        return 0;
    switch (code) {
    case notice::QuoteChanged:
        // The store posts one notice per changed product in a burst: one
        // refill runs behind the burst.
        if (!m_bRefreshQueued) {
            m_bRefreshQueued = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // Cleared before the refill, so a notice that arrives while it runs can queue
                    // another one. Since the call is queued with this window as its context, Qt
                    // drops it if the window is destroyed first.
                    m_bRefreshQueued = false;
                    RefreshRows(0);
                },
                Qt::QueuedConnection);
        }
        break;
    case 3:
    case notice::DataReplaced:
    case notice::TimesRedraw: RefreshRows(0); break;
    case 4:  // a market-data notice for one product: folded into the next tick
    // Leaves the work to the refresh timer, so that many small changes cost one refill per tick.
    case notice::BuySellStored: m_bDirty = 1; break;
    case notice::BlockProductsChanged:
    case notice::BlockProductMoved: NotifyFavouritesChanged(code); break;
    case notice::BlockListChanged: {
        // Index and name are both remembered, because rebuilding can put another list at the same
        // index. With five tabs and the last one (index 4) current, removing one leaves four, so
        // index 4 is out of range and tab 0 is chosen. A changed name posts a tab change to load
        // the new list.
        const int index = m_pTabs->CurPage();
        const QString name = CurrentTab().name;
        BuildListTabs();
        const int now = index < m_pTabs->TabCount() ? index : 0;
        m_pTabs->SetCurPage(now);
        if (CurrentTab().name != name)
            platform::PostWindowMessage(this, report_view::kTabChangedMessage, static_cast<platform::WPARAM>(now));
        break;
    }
    // Leaves at once and so skips the subscription check at the end.
    case notice::ConfigChanged: return 0;
    case notice::ListConfigChanged:
        // Posts a change to the tab already current, so its list is loaded again through the usual
        // tab path after this notice is done.
        platform::PostWindowMessage(this, report_view::kTabChangedMessage,
                                    static_cast<platform::WPARAM>(m_pTabs->CurPage()));
        break;
    case notice::TradeLoginChanged:
    case notice::TradeSymbolUpdated:
        if (m_nShowType != 0)
            RefreshRows(0);
        else if (m_pTiles)
            platform::PostWindowMessage(m_pTiles.get(), platform::msg::Notify, notice::TradeSymbolUpdated);
        WriteLog(3, "CReportView::OnDataUpdate Update Symbol-------wParam = %d", code);
        break;
    case notice::LanguageChanged: OnLanguageChanged(); break;
    case notice::DictionaryRebuilt: RefreshList(nullptr, 1); break;
    case notice::DictionaryRebuilding: {
        BuildListTabs();
        m_bDirty = 1;
        RefreshRows(0);
        // Rows of the list count from 1. The main view is moved to the first product when there is
        // one and both the trading hub and the view exist.
        const int32_t first = m_grid.RowCode(1);
        if (first > 0 && TradingModule().hub && GetMainView()) {
            GetMainView()->SyncSelectedProduct(first, true);
            platform::PostWindowMessage(GetMainView(), platform::msg::Notify, notice::DataReplaced);
        }
        // The selection is restored later, by the timer, which also renews the subscription a
        // second time.
        m_timers.Set(report_view::kRestoreTimer, report_view::kRestoreTimerMs);
        UpdateSubscriptions();
        break;
    }
    case notice::DayDataCleared: RefreshRows(1); break;
    case notice::DeepReportChanged:
        OnShowTypeInner();
        m_grid.Refresh();
        break;
    default: break;
    }
    // Runs after the notices that break out of the switch. It retries a subscription whose last
    // collection reported a mismatch and catches rows that changed without one being made.
    if (m_bSubscriptionMismatch || IsSubscriptionStale())
        UpdateSubscriptions();
    return 1;
}

void CReportView::NotifyFavouritesChanged(int code)
{
    const PageTabInfo tab = CurrentTab();
    const bool favourites = tab.key == report_view::kFavouritesKey;
    // A market list keeps its rows: the favourites' counts are not its own.
    if (!favourites)
        return;
    CGridCtrl* grid = m_grid.Grid();
    // Read before FitRowCount, which can alter the rows that the focus refers to.
    const int selected = grid ? grid->GetFocusCell().row : -1;
    if (grid) {
        grid->m_nListTotal = code == platform::notice::BlockProductsChanged
                                 ? GetData()->ZiXuan().GetTradableCount(tab.name)
                                 : GetData()->ZiXuan().GetCount(tab.name);
        m_grid.FitRowCount();
        // If row 6 had the focus and 6 rows are left, row 5 is selected. Row 0 and -1 mean there
        // is no product row to keep.
        if (code == platform::notice::BlockProductsChanged && selected > 0)
            grid->SelectRow(std::min(selected, grid->GetRowCount() - 1));
    }
    m_pTabs->update();
    if (m_nShowType == 0 && m_pTiles) {
        const TileListRecord list = TileList();
        m_pTiles->SetList(GetListTradableCount(tab), 0, &list);
        platform::SendWindowMessage(m_pTiles.get(), platform::msg::Notify, platform::notice::ConfigChanged);
        m_pTiles->update();
    }
    // The tab's stored sort is applied before the refill, so the request that follows uses it.
    const PageAttr attr = m_pTabs->GetPageAttr(tab.key);
    ApplyTabSort(attr.style, attr.flag);
    RefreshRows(1);
    // A move does not change which products belong to the list, so it relies on the check at the
    // end of OnDataUpdate to notice different rows on screen.
    if (code == platform::notice::BlockProductsChanged)
        UpdateSubscriptions();
}

// ---- refresh

int CReportView::CanRefresh()
{
    // More than a query: when the base allows a refresh, the refill is also started here.
    const int allowed = IQuoteListWnd::CanRefresh();
    if (allowed)
        RefreshRows(1);
    return allowed;
}

void CReportView::RefreshRows(int mode, GridViewRequest* request)
{
    // A key of -1 means there is no current tab, and then nothing is requested or counted.
    const PageTabInfo tab = CurrentTab();
    if (tab.key == -1)
        return;
    ++m_nRefills;
    if (m_nShowType != 0) {
        // Each display cancels the other's pending request before making its own, so a late answer
        // for the hidden one is not waited for. An id of 0 means no tile request is out.
        if (LastTilePageRequest().id != 0)
            CancelQuotePageRequest();
        m_grid.UpdateMarketDataEx(&tab, request, mode != 0);
    } else if (m_pTiles) {
        m_grid.CancelRequest();
        m_pTiles->UpdateRptMarketData(TileList(), 0, mode);
    }
}

void CReportView::RefreshList(GridViewRequest* request, int topRow)
{
    const PageTabInfo tab = CurrentTab();
    if (tab.key == -1)
        return;
    if (m_nShowType != 0 && m_grid.Grid()) {
        CGridCtrl* grid = m_grid.Grid();
        // The steps build on one another: rows are created for the new count, then the sort is
        // applied, data is requested, and the subscription is renewed from the list.
        ApplyListGridFlags();
        grid->SortByDefaultColumn();
        m_grid.CreateRows(GetListTradableCount(tab));
        // A top row outside 0 to the list total falls back to 1: asking for row 40 of a 30-row
        // list starts at row 1.
        grid->m_nFirstListRow = topRow >= 0 && topRow <= grid->m_nListTotal ? topRow : 1;
        grid->ScrollToRow(grid->m_nFirstListRow);
    }
    const PageAttr attr = m_pTabs->GetPageAttr(tab.key);
    ApplyTabSort(attr.style, attr.flag);
    RefreshRows(1, request);
    UpdateSubscriptions();
    m_grid.Refresh();
}

int CReportView::OnShowTypeInner()
{
    const PageTabInfo tab = CurrentTab();
    if (!m_pTabs || tab.key == -1)
        return 0;
    WriteLog(4, "--OnShowTypeInner:%d", tab.key);
    if (m_nShowType != 0) {
        const ColumnList columns = GetColumns();
        // m_columnSwitch runs parallel to kOptionalColumns, so entry i must keep meaning the same
        // column in both. A switch is on when its column id occurs in the tab's column list.
        for (size_t i = 0; i < report_view::kOptionalColumns.size(); ++i) {
            const int id = report_view::kOptionalColumns[i].columnId;
            m_columnSwitch[i] = std::any_of(columns.begin(), columns.end(),
                                            [id](const CataloguePair& e) { return e.column == id; });
        }
        m_grid.ResetGridTitle(columns);
    } else if (m_pTiles) {
        const TileListRecord list = TileList();
        m_pTiles->SetList(GetListTradableCount(tab), 0, &list);
    }
    RefreshList(nullptr, 1);
    FitColumns();
    // Comes last because RefreshList has just scrolled to row 1 and rebuilt the rows.
    RestoreTabSelection();
    return 0;
}

void CReportView::SetShowType(int type)
{
    // Without a current tab the type is just remembered, and a later layout or refresh picks it
    // up.
    if (!m_pTabs || CurrentKey() == -1) {
        m_nShowType = type;
        return;
    }
    // Must be set before RecalcLayout, which reads it to decide whether the tiles are shown.
    m_nShowType = type;
    RecalcLayout();
    if (type != 0) {
        if (m_grid.Grid())
            m_grid.Grid()->show();
        if (m_pTiles)
            m_pTiles->hide();
        m_grid.ResetGridTitle(GetColumns());
    } else {
        if (m_grid.Grid())
            m_grid.Grid()->hide();
        if (m_pTiles) {
            m_pTiles->show();
            m_pTiles->SetCellCount(GetListTradableCount(CurrentTab()));
        }
    }
    RefreshList(nullptr, 1);
}

// ---- subscription

void CReportView::UpdateSubscriptions()
{
    CSubscribeManager& subscriptions = GetDataInterface()->Subscriptions();
    // Takes back exactly what the previous call added, then collects and adds the codes now
    // listed. The push set is sent once, after both steps, so the server is not told of the empty
    // state in between.
    subscriptions.RemoveCodes(false, 0, m_subscribed);
    m_subscribed.clear();
    int result = 0;
    if (m_nShowType != 0)
        result = m_grid.CollectListedCodes(m_subscribed);
    else if (m_pTiles)
        result = m_pTiles->GetTileCodes(m_subscribed);
    // A non-zero result from the collection is kept as a flag, which makes the next handled notice
    // try again.
    m_bSubscriptionMismatch = result != 0 ? 1 : 0;
    subscriptions.AddCodes(false, 0, m_subscribed);
    GetDataInterface()->SendPushCodes(true);
}

bool CReportView::IsSubscriptionStale() const
{
    // For tiles the number of codes alone is compared, so a swap of one product for another is not
    // seen here.
    if (m_nShowType == 0)
        return m_pTiles && m_pTiles->ActiveTiles().size() != m_subscribed.size();
    // The rows on screen, counted from the grid's view: this runs after every
    // notice, so it reads no product's trade status.
    CGridCtrl* grid = m_grid.Grid();
    if (!grid)
        return false;
    const GridViewRequest* view = grid->GetViewRequest();
    // The last page is usually short: from first row 21 of 40 with room for 30, 40 - 21 + 1 gives
    // 20 rows. A first row past the end gives a negative number, which the clamp turns into 0; the
    // upper limit is one page's capacity.
    const int rows = std::clamp(std::min(view->rowCount, grid->m_nListTotal - view->firstRow + 1), 0,
                                MarketInfoPage::kCapacity);
    // A scroll keeps the count and changes the rows: the codes decide too.
    return static_cast<size_t>(rows) != m_subscribed.size() || !m_grid.PageListsCodes(m_subscribed);
}

// ---- timers

void CReportView::OnTimer(int id)
{
    if (id == report_view::kRefreshTimer) {
        // The flag is cleared after the refill, so a quiet interval costs no request.
        if (m_bDirty) {
            RefreshRows(0);
            m_bDirty = 0;
        }
    } else if (id == report_view::kRestoreTimer) {
        // Stopped first to make it a single shot; it is started again by the next dictionary
        // rebuild.
        m_timers.Kill(report_view::kRestoreTimer);
        RestoreTabSelection();
        if (CMainView* view = GetMainView())
            platform::PostWindowMessage(view, platform::msg::Notify, platform::notice::DataReplaced);
        UpdateSubscriptions();
    }
}

// ---- collapse

int CReportView::OnCollapseClicked()
{
    CMainView* view = GetMainView();
    if (!view)
        return 0;
    if (m_bCollapsed) {
        m_bCollapsed = false;
        // Collapsing saves the fixed width and sets it to 1; expanding puts the saved one back. A
        // width of 300 goes to 1 and returns to 300.
        m_nFixedWidth = m_nSavedFixed;
        Layout();
        // Expanding in tile mode must leave the grid hidden, or it would cover the tiles.
        if (m_grid.Grid() && m_nShowType != 0)
            m_grid.Grid()->show();
    } else {
        m_nSavedFixed = m_nFixedWidth;
        m_bCollapsed = true;
        m_nFixedWidth = 1;
        Layout();
        if (m_grid.Grid())
            m_grid.Grid()->hide();
    }
    // The main layout is recalculated from the node that holds this window. If the page has no
    // root or does not contain the window, there is nothing to rearrange.
    if (ITreeNode* holder = view->PageRoot() ? view->PageRoot()->Find(this) : nullptr)
        view->Layout().RecalcLayout(holder);
    return 0;
}

// ---- what others ask

PageTabInfo CReportView::CurrentTab() const
{
    // Gives a default-constructed record when there are no tabs; callers test the key for -1
    // before using the rest.
    if (!m_pTabs || m_pTabs->TabCount() == 0)
        return {};
    return m_pTabs->GetCurPageInfo();
}

int32_t CReportView::SelectedCode()
{
    // Answers 0 when nothing is selected, in either display.
    if (m_nShowType == 0)
        return m_pTiles ? m_pTiles->SelectedCodeId() : 0;
    const MarketInfo* quote = m_grid.GetSelectedQuote();
    return quote ? quote->codeId : 0;
}

bool CReportView::GetSelectedProduct(SymbolInfo& out)
{
    const int32_t code = SelectedCode();
    // With no selection the dictionary is not asked and the output is left as the caller passed
    // it.
    return code != 0 && GetData()->Dict().GetSymbolInfo(code, out);
}

QuoteListDescriptor CReportView::GetCurrentList()
{
    QuoteListDescriptor d;
    const PageTabInfo tab = CurrentTab();
    d.name = tab.name;
    d.kind = tab.key == -1 ? -1 : tab.key;
    const uint32_t id = GetCurrentListId();
    // The 24-bit id is split with its lowest byte first: 0x012345 becomes 0x45, 0x23, 0x01.
    d.ids[0] = static_cast<uint8_t>(id);
    d.ids[1] = static_cast<uint8_t>(id >> 8);
    d.ids[2] = static_cast<uint8_t>(id >> 16);
    return d;
}

uint32_t CReportView::GetCurrentListId()
{
    const int key = CurrentKey();
    // The test for -1 comes before the mask, which would otherwise turn a missing tab into
    // 0xFFFFFF; the answer for no tab is 0.
    return m_pTabs && key != -1 ? static_cast<uint32_t>(key) & 0xFFFFFF : 0;
}

int CReportView::GetListCount(const PageTabInfo& tab) const
{
    // Favourites are counted by tab name, while other lists are counted by the low 24 bits of
    // their key.
    if (tab.key == report_view::kFavouritesKey)
        return GetData()->ZiXuan().GetCount(tab.name);
    return GetData()->FenLei().GetCount(static_cast<uint32_t>(tab.key) & 0xFFFFFF);
}

int CReportView::GetListTradableCount(const PageTabInfo& tab) const
{
    if (tab.key == -1)
        return 0;
    if (tab.key == report_view::kFavouritesKey)
        return GetData()->ZiXuan().GetTradableCount(tab.name);
    return GetData()->FenLei().GetTradableCount(static_cast<uint32_t>(tab.key) & 0xFFFFFF);
}

ColumnList& CReportView::GetColumns() const
{
    const int key = CurrentKey();
    // Returns a reference into the shared column lists, so changing the result changes the stored
    // columns of that tab. Without a tab the favourites' columns are used.
    return GetStockPublic()->GetColumnList(key == -1 ? report_view::kFavouritesKey : key);
}

TileListRecord CReportView::TileList() const
{
    const PageTabInfo tab = CurrentTab();
    // The values follow the order of the record's members, so the two must be changed together.
    return TileListRecord{tab.name, tab.data, tab.key};
}
