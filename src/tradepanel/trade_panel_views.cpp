// The views' shared parts: the hub's calls handed to the row writers, the
// first rows the summary file reads, the row indexes kept in step with the
// grids, the row style and the near-price and money helpers.
#include "tradepanel/trade_panel_views.h"

#include "tradepanel/summary_grids.h"
#include "tradepanel/trade_panel.h"

#include "app/common/common_helpers.h"
#include "data/price_format.h"
#include "libs/controls/trade_window.h"
#include "trade/store/trade_data.h"
#include "trade/store/trade_side_records.h"
#include "ui/controls/skin_dialog.h"

#include <QPainter>

#include <cmath>

namespace {

// The hover picture of the stop cells: a small pen, drawn once.
QImage MakeHoverPicture()
{
    QImage pic(12, 12, QImage::Format_ARGB32_Premultiplied);
    pic.fill(Qt::transparent);
    QPainter p(&pic);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x99, 0x99, 0x99), 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3, 9), QPointF(9.5, 2.5));
    p.setPen(QPen(QColor(0xDD, 0x80, 0x0A), 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawPoint(QPointF(2.2, 9.8));
    return pic;
}

}  // namespace

TradePanelViews::TradePanelViews(CDlgIndent* panel, CTradeData* store)
    : panel_(panel), store_(store), hoverPicture_(MakeHoverPicture()),
      summary_(std::make_unique<PanelSummaryGrids>(panel, [this]() -> CTradeData& { return Store(); }))
{
    summaryRow_ = [this](int grid, int row, SummaryRowProduct* out) {
        const PanelSummaryGrids::Record* rec = summary_->RecordOf(grid, row);
        if (!rec || rec->total)
            return false;
        out->code = rec->code;
        out->direction = rec->direction;
        return true;
    };
    for (CtrlDll::CGridCtrl2* grid : {PositionsGrid(), OrdersGrid(), DealsGrid(), TodayWinGrid()}) {
        if (!grid)
            continue;
        grid->SetTracksWrittenCells(true);
        // A list emptied at a new login and filled again reuses its cells.
        grid->SetKeepsSpareCells(true);
    }
    for (CtrlDll::CGridCtrl2* grid : {PositionsGrid(), OrdersGrid()})
        if (grid)
            grid->SetMouseMovePicture(hoverPicture_);
    if (panel_)
        panel_->SetRowDelegate(this);
    if (panel_)
        panel_->SetGridNotifyHandler([this](int grid, int code, int row, int col) {
            if (code != gridmsg::NmClick)
                return;
            // The panel acts on the data rows of these two; their product header is ours.
            if ((grid == CDlgIndent::kGridPositions || grid == CDlgIndent::kGridOrders) && row == 0)
                OnNameHeaderClick(grid, row, col == 0);
            else if (grid == CDlgIndent::kGridDeals)
                OnTodayDealGridClick(row, col);
            else if (grid == CDlgIndent::kGridTodayProfit)
                OnTodayWinGridClick(row, col);
        });
}

TradePanelViews::~TradePanelViews()
{
    if (panel_) {
        panel_->SetGridNotifyHandler({});
        panel_->SetRowDelegate(nullptr);
    }
}

CtrlDll::CGridCtrl2* TradePanelViews::PositionsGrid() const
{
    return panel_ ? panel_->Grid(CDlgIndent::kGridPositions) : nullptr;
}

CtrlDll::CGridCtrl2* TradePanelViews::OrdersGrid() const
{
    return panel_ ? panel_->Grid(CDlgIndent::kGridOrders) : nullptr;
}

CTradeData& TradePanelViews::Store() const { return store_ ? *store_ : *GetTradeData(); }

// ---- The hub's calls ----

void TradePanelViews::UpdateChiCangList(const QMR7_CHICANG_INDENT& row) { UpdateChiCangList(row, 0, 0, false); }

void TradePanelViews::RemoveChiCangList(const QMR7_CHICANG_INDENT& row)
{
    RemoveChiCangList(row.idText);
    // The store's totals are already without the position: its product's
    // summary row follows now, not at the product's next quote.
    summary_->UpdatePositionSummary(row.code);
}

void TradePanelViews::PanelMarketData(const ProductQuote& quote, int32_t codeId, const std::string& source)
{
    OnMarketData(&quote, codeId, source);
}

QString TradePanelViews::TradePanelCell(TradePanelGrid grid, int column) const
{
    if (!panel_)
        return {};
    int id = CDlgIndent::kGridPositions;
    switch (grid) {
    case TradePanelGrid::Positions: id = CDlgIndent::kGridPositions; break;
    case TradePanelGrid::TodayDeals: id = CDlgIndent::kGridDeals; break;
    case TradePanelGrid::TodayProfit: id = CDlgIndent::kGridTodayProfit; break;
    case TradePanelGrid::RealTime: id = CDlgIndent::kGridNotices; break;
    case TradePanelGrid::PendingOrders: id = CDlgIndent::kGridOrders; break;
    }
    const CtrlDll::CGridCtrl2* g = panel_->Grid(id);
    return g && g->GetRowCount() > 1 ? g->GetItemText(1, column) : QString();
}

// ---- Row indexes ----

std::string TradePanelViews::ProductKey(const QString& code) const
{
    const TradeProduct* p = Store().GetProductOfSymbol(code);
    if (p && !p->source.empty())
        return p->source;
    return code.toStdString();
}

void TradePanelViews::SyncPositionIndex()
{
    CtrlDll::CGridCtrl2* grid = PositionsGrid();
    if (!grid || grid->GetRowCount() - 1 == positions_.Size())
        return;
    // Emptied with the other grids (a reset) or written by hand: read again,
    // and the watch list is rebuilt at the next change, as after a reset.
    positions_.Clear();
    for (int r = grid->GetRowCount() - 1; r >= 1; --r) {
        const QString id = grid->GetItemText(r, kPositionIdColumn);
        const QMR7_CHICANG_INDENT* rec = Store().FindPositionRow(id);
        positions_.InsertTop(id, rec ? ProductKey(QString::fromStdString(rec->code)) : std::string(),
                             rec ? rec->quoteCodeId : 0);
    }
    positionWatchStale_ = true;
}

void TradePanelViews::SyncOrderIndex()
{
    CtrlDll::CGridCtrl2* grid = OrdersGrid();
    if (!grid || grid->GetRowCount() - 1 == orders_.Size())
        return;
    orders_.Clear();
    for (int r = grid->GetRowCount() - 1; r >= 1; --r) {
        const QString id = grid->GetItemText(r, kOrderIdColumn);
        bool ok = false;
        const uint32_t n = id.toUInt(&ok);
        const QMR7_DATA_ORDER* order = ok ? Store().FindOrder(n) : nullptr;
        orders_.InsertTop(id, order ? ProductKey(order->symbol) : std::string());
    }
    orderWatchStale_ = true;
}

int TradePanelViews::PositionRow(const QString& idText)
{
    SyncPositionIndex();
    return positions_.RowOf(idText);
}

int TradePanelViews::OrderRow(uint32_t id)
{
    SyncOrderIndex();
    return orders_.RowOf(QString::number(id));
}

// ---- Shared helpers ----

void TradePanelViews::StyleListRow(CtrlDll::CGridCtrl2* grid, int row, int height)
{
    // Backgrounds, text colour and selection come from the grid's parity
    // colours at paint time; the row only needs its height and font.
    grid->SetRowHeight(row, height);
    // In the parity mode the default cell carries the row font already.
    const TradeDialogResources& res = GetTradeDialogResources();
    if (res.loaded && !grid->m_bParityRowColours)
        grid->SetItemFont(row, -1, &res.textLogFont);
}

void TradePanelViews::StyleRow(CtrlDll::CGridCtrl2* grid, int row, bool withHoverPic)
{
    StyleListRow(grid, row, 30);
    for (int c : {4, 5, 6})
        grid->SetItemMouseOnAndClickFrame(row, c, kCellFrameColour);
    if (withHoverPic) {
        grid->SetCellMouseMoveShowPic(row, 5, true);
        grid->SetCellMouseMoveShowPic(row, 6, true);
        grid->SetItemUserData(row, 4, {4, 0});
    }
}

void TradePanelViews::FitColumns(CtrlDll::CGridCtrl2* grid)
{
    grid->AutoSizeWrittenColumns(20);
}

bool TradePanelViews::IsNearPrice(double reference, double level, int digits, int pipsRatio)
{
    if (pipsRatio == 0 || digits < 0 || digits > 9)
        return false;
    int64_t unit = 1;
    for (int i = 0; i < digits; ++i)
        unit *= 10;
    const int64_t pipsPerUnit = unit / pipsRatio;
    const double ref = RoundByText(digits, reference);
    const float distance = RoundToDigits(4, static_cast<float>(std::fabs(ref - level) * static_cast<double>(pipsPerUnit)));
    return distance - static_cast<float>(kNearPips) <= 0.00001f;
}

QString TradePanelViews::MoneyText(double value)
{
    if (!std::isfinite(value))
        return {};
    double v = RoundPrice(2, value);
    if (v == 0)
        v = 0;  // no "-0.00"
    return CPelmoraWnd::FormatPrice(v, 2);
}

int TradePanelViews::OrderArrowFlag(const QMR7_DATA_ORDER& order)
{
    constexpr int kLimit = 2, kStop = 4;
    const bool buy = order.dir == 1;
    if ((buy && order.type == kLimit) || (!buy && order.type == kStop))
        return 0;
    return 1;
}

void TradePanelViews::UpdateSummaryRows(int flag, const std::string& product)
{
    (void)flag;  // always 0
    summary_->UpdatePositionSummary(product);
}

void TradePanelViews::LeaveSummaryIfNoPositions()
{
    CtrlDll::CGridCtrl2* grid = PositionsGrid();
    if (!grid || grid->GetRowCount() > 1 || !panel_->IsSummaryShown())
        return;
    panel_->OnToggleSummary(0, 0);
}

void TradePanelViews::UpdateOrderSummary(int operation, const QMR7_DATA_ORDER& order)
{
    summary_->UpdateOrderSummary(operation, order);
}

void TradePanelViews::UpdateDealSummary(const QMR7_DATA_DEAL& deal) { summary_->UpdateDealSummary(deal); }

void TradePanelViews::UpdateTodayProfitSummary(const QMR7_DATA_DEAL& deal)
{
    summary_->UpdateTodayProfitSummary(deal);
}
