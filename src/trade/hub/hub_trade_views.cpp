// Every call of the hub's views goes to each part in turn.
#include "trade/hub/hub_trade_views.h"

#include <algorithm>

// Forwards the hub's calls over parts_, a list of raw pointers that this class neither creates nor
// deletes. Notifications reach the parts in the order they were added, while queries stop at the
// first part with a usable answer, so the order of Add also sets priority. With no parts,
// notifications do nothing and queries return the same neutral values as the interface's defaults.
// The loops walk parts_ directly, so a part must not cause Add or Remove to run while it is
// handling a forwarded call: that would invalidate the running iteration.
void TradeViewsComposite::Add(IHubTradeViews* part)
{
    // A null entry would crash the loops, which don't check their pointers. Adding the composite
    // to itself would make each forwarded call recurse without end. A part listed twice would get
    // every notification twice, for example two InsertOrderList calls for one order.
    if (part && part != this && std::find(parts_.begin(), parts_.end(), part) == parts_.end())
        parts_.push_back(part);
}

void TradeViewsComposite::Remove(IHubTradeViews* part)
{
    // The remaining parts keep their order, and so their priority in queries. A pointer that was
    // never added leaves the list unchanged. A part has to be removed before it is destroyed,
    // since the list would otherwise keep a dangling pointer.
    parts_.erase(std::remove(parts_.begin(), parts_.end(), part), parts_.end());
}

uint32_t TradeViewsComposite::AwaitedRequestId(int kind) const
{
    // Zero counts as "not waiting", so the search goes on past it: with parts answering 0, 57 and
    // 91 the result is 57 and the third part is not asked.
    for (IHubTradeViews* p : parts_)
        if (const uint32_t id = p->AwaitedRequestId(kind))
            return id;
    return 0;
}

void TradeViewsComposite::ApplyTradeSkin()
{
    for (IHubTradeViews* p : parts_)
        p->ApplyTradeSkin();
}

void TradeViewsComposite::ReloadDialogTexts()
{
    for (IHubTradeViews* p : parts_)
        p->ReloadDialogTexts();
}

void TradeViewsComposite::ClearOrderDialogProducts()
{
    for (IHubTradeViews* p : parts_)
        p->ClearOrderDialogProducts();
}

bool TradeViewsComposite::OrderDialogExists() const
{
    // One part with the dialog is enough; those after it are not asked.
    for (IHubTradeViews* p : parts_)
        if (p->OrderDialogExists())
            return true;
    return false;
}

bool TradeViewsComposite::IsOrderDialogVisible() const
{
    for (IHubTradeViews* p : parts_)
        if (p->IsOrderDialogVisible())
            return true;
    return false;
}

// The pointer is handed on just as the part gave it, with no copy made here, so that part decides
// how long it stays valid.
const QMR7_DATA_ORDER* TradeViewsComposite::OrderDialogWaitedOrder() const
{
    for (IHubTradeViews* p : parts_)
        if (const QMR7_DATA_ORDER* found = p->OrderDialogWaitedOrder())
            return found;
    return nullptr;
}

void TradeViewsComposite::CopyOrderToOrderDialog(const QMR7_DATA_ORDER* order)
{
    // Each part receives the same pointer, null included, as nothing is checked here.
    for (IHubTradeViews* p : parts_)
        p->CopyOrderToOrderDialog(order);
}

void TradeViewsComposite::OnPendingOrderResult(const QMR7_DATA_ORDER* order, int result, int modify)
{
    for (IHubTradeViews* p : parts_)
        p->OnPendingOrderResult(order, result, modify);
}

void TradeViewsComposite::OnMarketOrderResult(const QMR7_CHICANG_INDENT* row, int result)
{
    for (IHubTradeViews* p : parts_)
        p->OnMarketOrderResult(row, result);
}

void TradeViewsComposite::UpdateMargin()
{
    for (IHubTradeViews* p : parts_)
        p->UpdateMargin();
}

const QMR7_DATA_ORDER* TradeViewsComposite::OneClickWaitedOrder() const
{
    for (IHubTradeViews* p : parts_)
        if (const QMR7_DATA_ORDER* found = p->OneClickWaitedOrder())
            return found;
    return nullptr;
}

void TradeViewsComposite::CopyOrderToOneClickWindow(const QMR7_DATA_ORDER* order)
{
    for (IHubTradeViews* p : parts_)
        p->CopyOrderToOneClickWindow(order);
}

void TradeViewsComposite::OnOneClickTradeResult(const QMR7_CHICANG_INDENT* row, int result)
{
    for (IHubTradeViews* p : parts_)
        p->OnOneClickTradeResult(row, result);
}

bool TradeViewsComposite::IsCloseDialogVisible() const
{
    for (IHubTradeViews* p : parts_)
        if (p->IsCloseDialogVisible())
            return true;
    return false;
}

const QMR7_DATA_ORDER* TradeViewsComposite::CloseDialogWaitedOrder() const
{
    // Each close dialog query searches from the front on its own. The visible state, waited order
    // and position id describe one dialog only as long as a single part answers for it.
    for (IHubTradeViews* p : parts_)
        if (const QMR7_DATA_ORDER* found = p->CloseDialogWaitedOrder())
            return found;
    return nullptr;
}

uint32_t TradeViewsComposite::CloseDialogPositionId() const
{
    // An id of 0 means no position, so a part returning it is passed over.
    for (IHubTradeViews* p : parts_)
        if (const uint32_t id = p->CloseDialogPositionId())
            return id;
    return 0;
}

void TradeViewsComposite::CopyOrderToCloseDialog(const QMR7_DATA_ORDER* order)
{
    for (IHubTradeViews* p : parts_)
        p->CopyOrderToCloseDialog(order);
}

void TradeViewsComposite::SetCloseDialogPosition(const _st_Data2_Pos& position)
{
    for (IHubTradeViews* p : parts_)
        p->SetCloseDialogPosition(position);
}

void TradeViewsComposite::SetCloseDialogDeal(const QMR7_DATA_DEAL& deal)
{
    for (IHubTradeViews* p : parts_)
        p->SetCloseDialogDeal(deal);
}

void TradeViewsComposite::OnCloseResult(const _st_Data2_Pos* position, int result)
{
    for (IHubTradeViews* p : parts_)
        p->OnCloseResult(position, result);
}

bool TradeViewsComposite::GetCloseDialogTrade(CloseDialogTrade* out) const
{
    // All parts asked are given the same out. A part that returns false should leave it untouched,
    // as the interface's default does, because nothing resets it between parts or before the final
    // false.
    for (IHubTradeViews* p : parts_)
        if (p->GetCloseDialogTrade(out))
            return true;
    return false;
}

bool TradeViewsComposite::IsStopsDialogVisible() const
{
    for (IHubTradeViews* p : parts_)
        if (p->IsStopsDialogVisible())
            return true;
    return false;
}

void TradeViewsComposite::OnStopLossTakeProfitResult(const _st_Data2_Pos* position, int result)
{
    for (IHubTradeViews* p : parts_)
        p->OnStopLossTakeProfitResult(position, result);
}

void TradeViewsComposite::OnStopsDialogPositionClosed(const _st_Data2_Pos& position)
{
    for (IHubTradeViews* p : parts_)
        p->OnStopsDialogPositionClosed(position);
}

void TradeViewsComposite::InsertOrderList(const QMR7_DATA_ORDER& order)
{
    // The order goes to every part, whether or not it shows an order list; parts without one rely
    // on the empty default.
    for (IHubTradeViews* p : parts_)
        p->InsertOrderList(order);
}

void TradeViewsComposite::UpdateOrderList(const QMR7_DATA_ORDER& order)
{
    for (IHubTradeViews* p : parts_)
        p->UpdateOrderList(order);
}

void TradeViewsComposite::RemoveOrderList(const QMR7_DATA_ORDER& order)
{
    for (IHubTradeViews* p : parts_)
        p->RemoveOrderList(order);
}

void TradeViewsComposite::InsertChiCangList(const QMR7_CHICANG_INDENT& row)
{
    for (IHubTradeViews* p : parts_)
        p->InsertChiCangList(row);
}

void TradeViewsComposite::UpdateChiCangList(const QMR7_CHICANG_INDENT& row)
{
    for (IHubTradeViews* p : parts_)
        p->UpdateChiCangList(row);
}

void TradeViewsComposite::RemoveChiCangList(const QMR7_CHICANG_INDENT& row)
{
    for (IHubTradeViews* p : parts_)
        p->RemoveChiCangList(row);
}

void TradeViewsComposite::InsertDealList(const QMR7_DATA_DEAL& deal, bool withProfit)
{
    for (IHubTradeViews* p : parts_)
        p->InsertDealList(deal, withProfit);
}

void TradeViewsComposite::ClearDayLists()
{
    for (IHubTradeViews* p : parts_)
        p->ClearDayLists();
}

void TradeViewsComposite::ResetPanel()
{
    for (IHubTradeViews* p : parts_)
        p->ResetPanel();
}

QString TradeViewsComposite::TradePanelCell(TradePanelGrid grid, int column) const
{
    // An empty cell can't be told from a part that has no such grid, so both move the search on:
    // answers of "" and then "1.25" give "1.25".
    for (IHubTradeViews* p : parts_)
        if (QString text = p->TradePanelCell(grid, column); !text.isEmpty())
            return text;
    return {};
}

void TradeViewsComposite::UpdateAccountInfo()
{
    for (IHubTradeViews* p : parts_)
        p->UpdateAccountInfo();
}

void TradeViewsComposite::ApplyCloseMode()
{
    for (IHubTradeViews* p : parts_)
        p->ApplyCloseMode();
}

void TradeViewsComposite::UpdateTradeLines(int32_t codeId, uint32_t id, int kind, int action)
{
    // Action 0, a removal, is forwarded like any other value; zero has no special meaning here,
    // unlike in the id queries.
    for (IHubTradeViews* p : parts_)
        p->UpdateTradeLines(codeId, id, kind, action);
}

void TradeViewsComposite::RefreshTradeLines()
{
    for (IHubTradeViews* p : parts_)
        p->RefreshTradeLines();
}

void TradeViewsComposite::OrderDialogMarketData(const ProductQuote& quote)
{
    // The parts read one shared quote by const reference, and it isn't copied at this level.
    for (IHubTradeViews* p : parts_)
        p->OrderDialogMarketData(quote);
}

void TradeViewsComposite::CloseDialogMarketData(const ProductQuote& quote)
{
    for (IHubTradeViews* p : parts_)
        p->CloseDialogMarketData(quote);
}

void TradeViewsComposite::StopsDialogMarketData(const ProductQuote& quote)
{
    for (IHubTradeViews* p : parts_)
        p->StopsDialogMarketData(quote);
}

void TradeViewsComposite::PanelMarketData(const ProductQuote& quote, int32_t codeId, const std::string& source)
{
    for (IHubTradeViews* p : parts_)
        p->PanelMarketData(quote, codeId, source);
}

void TradeViewsComposite::UpdateSummaryRows(int flag, const std::string& product)
{
    for (IHubTradeViews* p : parts_)
        p->UpdateSummaryRows(flag, product);
}

void TradeViewsComposite::LeaveSummaryIfNoPositions()
{
    for (IHubTradeViews* p : parts_)
        p->LeaveSummaryIfNoPositions();
}

void TradeViewsComposite::RepaintPanel()
{
    for (IHubTradeViews* p : parts_)
        p->RepaintPanel();
}

void TradeViewsComposite::UpdateAccountDialog()
{
    for (IHubTradeViews* p : parts_)
        p->UpdateAccountDialog();
}

void TradeViewsComposite::RefreshProductNames()
{
    for (IHubTradeViews* p : parts_)
        p->RefreshProductNames();
}

void TradeViewsComposite::NotifyMiniModeDictionary()
{
    for (IHubTradeViews* p : parts_)
        p->NotifyMiniModeDictionary();
}

void TradeViewsComposite::RedrawTimes()
{
    for (IHubTradeViews* p : parts_)
        p->RedrawTimes();
}

void TradeViewsComposite::OnTradeNotice(const TradeNoticeItem& item)
{
    for (IHubTradeViews* p : parts_)
        p->OnTradeNotice(item);
}

void TradeViewsComposite::ShowWorkspace()
{
    // Parts are shown in the order they were added, each call returning before the next part is
    // reached.
    for (IHubTradeViews* p : parts_)
        p->ShowWorkspace();
}
