// Today's deals and today's closed profit and loss: one deals row for every
// deal, one P/L row for every closing deal, newest on top and never changed.
// The rows hold no record: the deal id in its column is the key.
#include "tradepanel/trade_panel_views.h"

#include "tradepanel/panel_row_cells.h"
#include "tradepanel/trade_panel.h"

#include "app/config/config.h"
#include "app/lang/lang_public.h"
#include "data/server_clock.h"
#include "libs/controls/trade_window.h"
#include "shell/change_color.h"
#include "trade/store/trade_data.h"

#include <cmath>

namespace {

using namespace panel_cells;

// Deal kinds, the opening mark, the closing mark and the stop-out remark.
constexpr int kTextKindMarket = 15093, kTextKindLimit = 8821, kTextKindStop = 8818, kTextKindStopLoss = 29279,
              kTextKindTakeProfit = 29282, kTextOpening = 7600, kTextClosing = 95001, kTextStopOut = 15087;

// An id of 0 stands for none, so the cell stays blank instead of showing "0".
QString IdText(uint32_t id) { return id == 0 ? QString() : QString::number(id); }

// A price that is not finite reads "---". A price of 0 is still formatted here, whereas the
// pending-orders grid leaves it blank.
QString PriceText(double price, int digits)
{
    return std::isfinite(price) ? CPelmoraWnd::FormatPrice(price, digits) : QStringLiteral("---");
}

}  // namespace

// Null while there is no panel; the insert methods test for that before they touch a row.
CtrlDll::CGridCtrl2* TradePanelViews::DealsGrid() const
{
    return panel_ ? panel_->Grid(CDlgIndent::kGridDeals) : nullptr;
}

CtrlDll::CGridCtrl2* TradePanelViews::TodayWinGrid() const
{
    return panel_ ? panel_->Grid(CDlgIndent::kGridTodayProfit) : nullptr;
}

QString TradePanelViews::GetDirectionText(int direction) { return LoadTextRes(direction == 1 ? kTextBuy : kTextSell); }

// The reason is matched as a whole value, not bit by bit: 160 is a case of its own although it
// equals 128 + 32. Five reasons share the market text, and a reason not listed gives an empty
// cell.
QString TradePanelViews::DealKindText(int reason)
{
    switch (reason) {
    case 1:
    case 8:
    case 64:
    case 128:
    case 160: return LoadTextRes(kTextKindMarket);
    case 2: return LoadTextRes(kTextKindLimit);
    case 4: return LoadTextRes(kTextKindStop);
    case 16: return LoadTextRes(kTextKindStopLoss);
    case 32: return LoadTextRes(kTextKindTakeProfit);
    default: return {};
    }
}

QString TradePanelViews::DealSideMarkText(bool opening) { return LoadTextRes(opening ? kTextOpening : kTextClosing); }

// Reason 64 reads as a market deal in DealKindText, so this remark is what tells a stop-out from
// the others.
QString TradePanelViews::DealRemarkText(int reason) { return reason == 64 ? LoadTextRes(kTextStopOut) : QString(); }

// Fills columns 2 to 5 and 10 only, the cells made from language texts and the product name;
// InsertTodayDealList writes the other columns itself.
void TradePanelViews::WriteDealTexts(CtrlDll::CGridCtrl2* grid, int row, const QMR7_DATA_DEAL& deal) const
{
    // The one flag settles both the mark and the side. A closing deal with dr 1 shows the sell
    // text, one with dr 2 the buy text.
    const bool opening = IsOpeningReason(deal.Reason);
    panel_cells::SetText(grid, row, 2,
                         Store().GetProductShowNameByLang(GetConfig()->m_nNameDisplay, deal.Symbol.toStdString()));
    panel_cells::SetText(grid, row, 3, DealKindText(deal.Reason));
    panel_cells::SetText(grid, row, 4, DealSideMarkText(opening));
    // A closing deal trades against the position: the position's side is shown.
    panel_cells::SetText(grid, row, 5, GetDirectionText(opening ? deal.dr : (deal.dr == 1 ? 2 : 1)));
    panel_cells::SetText(grid, row, 10, DealRemarkText(deal.Reason));
}

QString TradePanelViews::DealAmountText(double value)
{
    return std::isfinite(value) ? MoneyText(value) : QStringLiteral("---");
}

// The caller decides through withProfit whether the deal also gets a P/L row.
void TradePanelViews::InsertDealList(const QMR7_DATA_DEAL& deal, bool withProfit)
{
    InsertTodayDealList(deal);
    if (withProfit)
        InsertTodayWinList(deal);
}

void TradePanelViews::ClearDayLists()
{
    // The settlement starts a new trading day; its P/L summary starts afresh too.
    if (panel_)
        panel_->OnSettlement();
    // From here on a closing deal finds its opening only among the positions the store holds,
    // until new openings are recorded.
    openings_.clear();
}

void TradePanelViews::ResetPanel()
{
    if (panel_)
        panel_->ResetPanel();
    openings_.clear();
}

// Looks for the price and time at which the closed position was opened, first among today's
// recorded openings and then in the store. The outputs are written only when it returns true.
bool TradePanelViews::OpeningOf(const QMR7_DATA_DEAL& closing, double* price, int64_t* time) const
{
    // A posid of 0 names no position, and InsertTodayDealList records no opening under it either.
    if (closing.posid == 0)
        return false;
    const auto it = openings_.find(closing.posid);
    if (it != openings_.end()) {
        *price = it->second.price;
        *time = it->second.time;
        return true;
    }
    // Opened on an earlier day: a partly closed position is still held.
    if (const _st_Data2_Pos* p = Store().FindPosition(closing.posid)) {
        *price = p->price;
        *time = p->time;
        return true;
    }
    return false;
}

void TradePanelViews::InsertTodayDealList(const QMR7_DATA_DEAL& deal)
{
    CtrlDll::CGridCtrl2* grid = DealsGrid();
    if (!grid)
        return;
    const CTradeData& td = Store();
    const std::string code = deal.Symbol.toStdString();
    const int digits = td.GetProductDigits(code);
    const bool opening = IsOpeningReason(deal.Reason);
    // Recorded before the row is inserted, so a failed insert does not lose the opening that a
    // later closing deal needs. A second opening deal with the same posid replaces the first.
    if (opening && deal.posid != 0)
        openings_[deal.posid] = {deal.price, deal.time};

    // Row 0 is the header, so inserting at 1 puts the newest deal on top.
    const int row = grid->InsertRow(QString(), 1);
    if (row < 0)
        return;
    StyleListRow(grid, row, 30);
    grid->SetItemText(row, 0, QString::number(deal.id));
    grid->SetItemText(row, 1, IdText(deal.orderId));
    WriteDealTexts(grid, row, deal);
    grid->SetItemText(row, 6, LotsText(deal.volume));
    grid->SetItemText(row, 7, DealAmountText(deal.Commission));
    grid->SetItemText(row, 8, PriceText(deal.price, digits));
    grid->SetItemText(row, 9, FormatDisplayTime(deal.time));

    FitColumns(grid);
    grid->update();
    // Reached only once the row exists, so a deal that could not be listed is not passed to the
    // summary.
    UpdateDealSummary(deal);
    if (panel_)
        panel_->UpdateTabCaptions();
}

void TradePanelViews::InsertTodayWinList(const QMR7_DATA_DEAL& deal)
{
    CtrlDll::CGridCtrl2* grid = TodayWinGrid();
    if (!grid)
        return;
    const CTradeData& td = Store();
    const std::string code = deal.Symbol.toStdString();
    const int digits = td.GetProductDigits(code);

    const int row = grid->InsertRow(QString(), 1);
    if (row < 0)
        return;
    StyleListRow(grid, row, 30);
    grid->SetItemText(row, 0, td.GetProductShowNameByLang(GetConfig()->m_nNameDisplay, code));
    // The deal's own direction is written here, while the deals row turns it round for a closing
    // deal.
    grid->SetItemText(row, 1, GetDirectionText(deal.dr));
    grid->SetItemText(row, 2, LotsText(deal.volume));
    double openPrice = 0;
    int64_t openTime = 0;
    // With no opening found, the open price and open time cells stay blank, which differs from the
    // "---" of a price that is not finite.
    const bool opened = OpeningOf(deal, &openPrice, &openTime);
    grid->SetItemText(row, 3, opened ? PriceText(openPrice, digits) : QString());
    grid->SetItemText(row, 4, PriceText(deal.price, digits));
    grid->SetItemText(row, 5, DealAmountText(deal.Swap));
    grid->SetItemText(row, 6, DealAmountText(deal.Commission));
    grid->SetItemText(row, 7, DealAmountText(deal.Profit));
    // A profit that is not finite shows "---" and takes the colour of a zero change.
    grid->SetItemFgColour(row, 7, GetChangeColor(std::isfinite(deal.Profit) ? deal.Profit : 0));
    grid->SetItemText(row, kWinDealIdColumn, QString::number(deal.id));
    grid->SetItemText(row, 9, IdText(deal.posid));
    grid->SetItemText(row, 10, opened ? FormatDisplayTime(openTime) : QString());
    grid->SetItemText(row, 11, FormatDisplayTime(deal.time));

    UpdateTodayProfitSummary(deal);
    if (panel_)
        panel_->UpdateTabCaptions();
    FitColumns(grid);
    grid->update();
}
