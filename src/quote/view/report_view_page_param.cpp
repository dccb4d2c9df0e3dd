// The quote list's page record, the selection handed to the page, the keys
// and wheel that move it, and the charts opened from a row or a tile.
#include "quote/view/report_view.h"

#include "app/log/log_writer.h"
#include "data/market_stores.h"
#include "shell/main_view.h"
#include "shell/page_param.h"
#include "trade/hub/trading_module.h"
#include "ui/grid/grid_ctrl.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWheelEvent>

#include <algorithm>

PageParamPtr CReportView::GetPageParam()
{
    QuoteListPageParam p;
    p.maximized = m_bMaximized;
    p.linked = m_bLinked;
    p.tabIndex = m_pTabs ? m_pTabs->CurPage() : 0;
    p.showType = m_nShowType;
    p.selectedTile = m_pTiles ? m_pTiles->Host().m_nSelectedIndex : -1;
    if (CGridCtrl* grid = m_grid.Grid()) {
        p.selectedCode = m_grid.SelectedCode();
        const GridViewRequest* request = grid->GetViewRequest();
        p.requestFirstRow = request->firstRow;
        p.requestRowCount = request->rowCount;
        p.requestSortId = request->sortId;
        p.requestDirection = request->direction;
        // The grid holds a row per product of the list: its rows are list rows.
        const int focus = grid->GetFocusCell().row;
        p.focusRow = focus >= grid->GetFixedRowCount() ? focus : 0;
        const CGridRange shown = grid->GetVisibleNonFixedCellRange();
        p.topRow = shown.IsValid() ? shown.minRow : grid->m_nFirstListRow;
    } else {
        p.requestFirstRow = 0;
        p.topRow = 0;
    }
    PageParamPtr record = PageParam::Make(GetType(), kRecordSize, m_bMaximized, m_bLinked);
    const QuoteListPageParam::Bytes bytes = p.Write();
    record->WriteBytes(0, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    return record;
}

void CReportView::SetPageParam(const PageParam* record)
{
    if (!record)
        return;
    // The base record as IBusinessWnd::SetPageParam applies it, less the
    // view's own skin pass: every path below fills the list again anyway.
    const PageParam header = record->Header();
    m_bLinked = header.Linked();
    m_bMaximized = header.Maximized();
    if (m_bBuilt)
        IQuoteListWnd::UpdateSkin();
    else
        UpdateSkin();  // the first pass builds the view's children
    Layout();
    if (record->Type() == 0) {
        SelectInitialList();
        return;
    }
    std::string why;
    const std::vector<uint8_t>& bytes = record->Bytes();
    const auto normal = QuoteListPageParam::Normalise(bytes.data(), bytes.size(), &why);
    if (!normal) {
        WriteLog(2, "CReportView::SetPageParam bad record (%s): the first list", why.c_str());
        SelectInitialList();
        return;
    }
    ApplyPageParam(QuoteListPageParam::Read(*normal));
}

void CReportView::ApplyPageParam(const QuoteListPageParam& r)
{
    if (!m_pTabs)
        return;
    // A tab the strip no longer has starts the list on the first one.
    m_pTabs->SetCurPage(r.tabIndex >= 0 && r.tabIndex < m_pTabs->TabCount() ? r.tabIndex : 0);
    m_pTabs->update();
    FitColumns();
    m_grid.ResetGridTitle(GetColumns());
    CGridCtrl* grid = m_grid.Grid();
    GridViewRequest q{r.requestFirstRow, r.requestRowCount, r.requestSortId, r.requestDirection};
    if (r.topRow > 0) {
        q.firstRow = r.topRow;
        // The rows the grid has room for on screen (it holds a row per product).
        const int rowHeight = CGridManager::kRowHeight;
        q.rowCount = grid ? std::clamp((grid->height() - grid->GetFixedRowHeight()) / rowHeight + 1, 1,
                                       report_view::kMaxRequestRows)
                          : 0;
    } else {
        q.firstRow = 1;
        q.rowCount = std::min(GetListCount(CurrentTab()), report_view::kMaxRequestRows);
    }
    RefreshList(&q, r.topRow);
    m_grid.SetSortColumn(q);
    // The list was just refilled in the mode it shows.
    if ((r.showType != 0) != (m_nShowType != 0))
        SetShowType(r.showType);
    if (r.showType != 0) {
        if (grid) {
            const int fixed = grid->GetFixedRowCount();
            const int top = r.topRow > 0 && r.topRow <= grid->m_nListTotal ? r.topRow : 1;
            grid->m_nFirstListRow = top;
            grid->ResetScrollBars();
            grid->OnVScroll(SB_THUMBPOSITION, (top - 1) * grid->GetRowHeight(fixed));
            if (r.focusRow >= fixed && r.focusRow < grid->GetRowCount()) {
                grid->SetSelectedRow(r.focusRow);
                grid->EnsureVisible(r.focusRow, fixed);
            }
        }
    } else if (m_pTiles && r.selectedTile >= 0) {
        // The tiles are made for the panel's size once it is laid out.
        if (m_pTiles->Host().m_children.empty())
            m_pTiles->SetCellCount(GetListTradableCount(CurrentTab()));
        m_pTiles->Host().SetSelectedTile(r.selectedTile);  // a tile the host lacks is ignored
    }
}

// ---- selection

void CReportView::OnGridSelChanged()
{
    if (!m_pTabs || m_pTabs->TabCount() == 0)
        return;
    const MarketInfo* quote = CurrentKey() != -1 ? m_grid.GetSelectedQuote() : nullptr;
    if (quote && quote->valid && TradingModule().hub && GetMainView())
        GetMainView()->SyncSelectedProduct(quote->codeId, true);
    const int current = m_pTabs->CurPage();
    EnsureMemory(current);
    TabMemory& memory = Memory();
    CGridCtrl* grid = m_grid.Grid();
    memory.row[static_cast<size_t>(current)] = grid ? grid->GetFocusCell().row : 0;
    memory.code[static_cast<size_t>(current)] = quote ? quote->codeId : 0;
    memory.visited[static_cast<size_t>(current)] = 1;
}

void CReportView::OnWheelStep(int steps)
{
    CGridCtrl* grid = m_grid.Grid();
    if (!grid || steps == 0)
        return;
    const int fixed = grid->GetFixedRowCount();
    const int shown = grid->GetRowCount() - fixed;
    if (shown <= 0)
        return;
    const int current = grid->GetFocusCell().row;
    int row = current >= fixed ? current - fixed + 1 : 0;  // 1-based over the shown rows
    if (steps > 0)
        row = row >= shown ? 1 : row + 1;
    else
        row = row <= 1 ? shown : row - 1;
    grid->SelectRow(row + fixed - 1);
    grid->update();
    OnGridSelChanged();
}

bool CReportView::eventFilter(QObject* watched, QEvent* event)
{
    // The grid's children still send events while the destructor deletes it.
    if (m_bDestroying)
        return false;
    CGridCtrl* grid = m_grid.Grid();
    if (event->type() == QEvent::Wheel && grid && watched == grid && m_nShowType != 0) {
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        // Turned towards the user (negative delta) selects the next row.
        if (delta != 0)
            OnWheelStep(delta < 0 ? 1 : -1);
        return true;
    }
    if (event->type() == QEvent::KeyPress && grid && watched == grid) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (CurrentKey() != -1 && SelectedCode() != 0)
                OpenChart(0, true);
            return true;
        }
    }
    return IQuoteListWnd::eventFilter(watched, event);
}

void CReportView::keyPressEvent(QKeyEvent* event)
{
    CGridCtrl* grid = m_grid.Grid();
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (CurrentKey() != -1 && SelectedCode() != 0)
            OpenChart(0, true);
        return;
    }
    if (event->key() == Qt::Key_Tab) {
        OnTabKey();
        return;
    }
    // Keys meant for the rows reach the grid when it lacks the focus. A key
    // the grid leaves comes back here as its parent's: it goes on up then,
    // never to the grid again (that recursed until the stack ran out).
    static bool forwarding = false;
    if (grid && m_nShowType != 0 && !grid->hasFocus() && grid->isVisible() && !forwarding) {
        QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(),
                       static_cast<ushort>(event->count()));
        forwarding = true;
        QCoreApplication::sendEvent(grid, &copy);
        forwarding = false;
        return;
    }
    IQuoteListWnd::keyPressEvent(event);
}

int CReportView::OnTileNotify(platform::WPARAM wParam, platform::MessagePayload* payload)
{
    if (CurrentKey() == -1)
        return 0;
    if (wParam == 1) {
        RefreshRows(0);
        return 1;
    }
    if (wParam != 0)
        return 1;
    auto* carried = dynamic_cast<CTradeVirtualWnd::TilePayload*>(payload);
    if (!carried || !carried->value)
        return 0;
    const auto* tile = dynamic_cast<const CTradeCell*>(carried->value);
    if (tile && tile->Quote().codeId != 0)
        OpenChart(0, true);
    return 1;
}

// ---- charts

int32_t CReportView::ChartProductCode()
{
    int32_t code = SelectedCode();
    if (code != 0)
        return code;
    if (m_nShowType != 0)
        return m_grid.RowCode(1);
    if (m_pTiles && !m_pTiles->ActiveTiles().empty())
        return m_pTiles->ActiveTiles().front()->Quote().codeId;
    return 0;
}

void CReportView::FillChartProduct(PageParam& record, int32_t codeId)
{
    namespace C = ChartPageParam;
    const PageTabInfo tab = CurrentTab();
    C::SetProduct(record, codeId, static_cast<uint32_t>(tab.key) & 0xFFFFFF);
    record.WriteI32(C::kFromList, tab.key == report_view::kFavouritesKey ? 1 : 0);
    C::SetListName(record, tab.name);
}

PageParamPtr CReportView::MakeChartRecord(int32_t codeId, int mode)
{
    if (codeId == 0)
        return nullptr;
    PageParamPtr record = ChartPageParam::Make(mode, m_bMaximized, m_bLinked);
    if (record)
        FillChartProduct(*record, codeId);
    return record;
}

void CReportView::OpenChart(int mode, bool toLinked)
{
    PageParamPtr record = MakeChartRecord(ChartProductCode(), mode);
    if (!record)
        return;
    CMainView* view = GetMainView();
    if (toLinked && view && view->Layout().LinkedCount() > 0) {
        // The layout takes the record whatever it answers: it gets a copy.
        if (view->Layout().SetProductToAll(std::make_unique<PageParam>(*record), this))
            return;
    }
    QObject* target = view ? static_cast<QObject*>(view) : parent();
    platform::PostWindowMessage(target, platform::msg::SwitchRequest, reinterpret_cast<platform::WPARAM>(this), 0,
                                std::make_unique<platform::ValuePayload<PageParam>>(std::move(*record)));
}
