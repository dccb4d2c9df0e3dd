#pragma once
// The trade panel's part of the hub's trade views: the rows of the
// positions and pending-order grids written as the hub's commands and quotes
// arrive, the product names of every grid in the chosen language, and the
// quotes that the rows need kept subscribed. Rows hold ids, never pointers
// into the trade store: each write looks its record up afresh. UI thread
// only.
#include "tradepanel/panel_row_index.h"
#include "tradepanel/trade_panel.h"

#include "platform/colorref.h"
#include "trade/hub/hub_trade_views.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CDlgIndent;
class CTradeData;
class PanelSummaryGrids;
class TradeProduct;
struct ProductQuote;
namespace CtrlDll {
class CGridCtrl2;
}

class TradePanelViews : public IHubTradeViews, public ITradePanelRows {
public:
    // Columns of the keys.
    static constexpr int kPositionIdColumn = 11, kOrderIdColumn = 9;
    static constexpr COLORREF kNearPriceColour = 0x0A80DD, kCellFrameColour = 0x0000FF;
    static constexpr int kNearPips = 20;

    // `store` null: the trade store singleton.
    explicit TradePanelViews(CDlgIndent* panel, CTradeData* store = nullptr);
    ~TradePanelViews() override;
    CDlgIndent* PanelDialog() const { return panel_; }
    PanelSummaryGrids& Summary() { return *summary_; }

    // ---- IHubTradeViews: what the hub calls ----
    void InsertChiCangList(const QMR7_CHICANG_INDENT& row) override;
    void UpdateChiCangList(const QMR7_CHICANG_INDENT& row) override;
    void RemoveChiCangList(const QMR7_CHICANG_INDENT& row) override;
    void InsertOrderList(const QMR7_DATA_ORDER& order) override;
    void UpdateOrderList(const QMR7_DATA_ORDER& order) override;
    void RemoveOrderList(const QMR7_DATA_ORDER& order) override;
    void PanelMarketData(const ProductQuote& quote, int32_t codeId, const std::string& source) override;
    void RefreshProductNames() override;
    void InsertDealList(const QMR7_DATA_DEAL& deal, bool withProfit) override;
    void ClearDayLists() override;
    void ResetPanel() override;
    QString TradePanelCell(TradePanelGrid grid, int column) const override;
    void UpdateSummaryRows(int flag, const std::string& product) override;
    void UpdateAccountInfo() override;
    void ApplyCloseMode() override;
    // RepaintPanel stays the hub's no-op: the figures' refresh just before it
    // already invalidated the values that changed.
    void RedrawTimes() override;
    void OnTradeNotice(const TradeNoticeItem& item) override;

    // ---- ITradePanelRows: the panel's language and time-zone rewrites ----
    void ReloadRowTexts() override;
    void RefreshRowTimes() override;
    bool PositionRowSide(int row, int* direction, int* digits) override;

    // ---- Position rows ----
    // True when a row held the id.
    bool RemoveChiCangList(const QString& idText);
    // `row` 0: found by the id; `digits` 0: the row's price digits.
    void UpdateChiCangList(const QMR7_CHICANG_INDENT& record, int row, int digits, bool refreshPrice);
    void UpdateMarketChiCangList(const ProductQuote& quote, const QMR7_CHICANG_INDENT& record, int row);
    // A null quote does nothing.
    void OnMarketData(const ProductQuote* quote, int32_t codeId, const std::string& code);
    void UpdateChiCangProfitText(const QMR7_CHICANG_INDENT& record, int row);
    void MarkStopLevelsNearPrice(int row, const QMR7_CHICANG_INDENT& record);
    // The row of a position id; -1 when none.
    int PositionRow(const QString& idText);

    // The summary closed (and the setting cleared) when no position is listed.
    void LeaveSummaryIfNoPositions() override;

    // ---- Pending-order rows ----
    void UpdateMarketOrderList(const std::string& code);
    void MarkOrderPriceNearMarket(int row, const QMR7_DATA_ORDER& order, const TradeProduct* product);
    int OrderRow(uint32_t id);

    // ---- Deal and today's profit rows ----
    // Newest on top; the deal id (deals column 0, P/L column 8) is the key.
    static constexpr int kDealIdColumn = 0, kWinDealIdColumn = 8;
    void InsertTodayDealList(const QMR7_DATA_DEAL& deal);
    void InsertTodayWinList(const QMR7_DATA_DEAL& deal);
    // The panel's one direction text: 23558 for 1, else 23561.
    static QString GetDirectionText(int direction);
    // The deal kind of a reason; empty for an unknown one.
    static QString DealKindText(int reason);
    static bool IsOpeningReason(int reason) { return reason == 1 || reason == 2 || reason == 4; }
    // A list row's height and the trade-grid row font.
    static void StyleListRow(CtrlDll::CGridCtrl2* grid, int row, int height);
    // An amount of a deal: the money rounding, "---" when not a number.
    static QString DealAmountText(double value);
    // Column 4: the opening mark or the closing one; column 10: the stop-out remark.
    static QString DealSideMarkText(bool opening);
    static QString DealRemarkText(int reason);
    // A today's-deal row's texts of the language: name, kind, mark, side, remark.
    void WriteDealTexts(CtrlDll::CGridCtrl2* grid, int row, const QMR7_DATA_DEAL& deal) const;
    // Pending-order columns 3 (limit, stop) and 7 (expiry kind).
    static QString OrderTypeText(int type);
    static QString OrderExpiryText(const QMR7_DATA_ORDER& order);

    // ---- Names ----
    void RefreshPositionNames();
    void RefreshOrderNames();
    void RefreshDealNames();
    void RefreshTodayWinNames();
    void RefreshSummaryNames();
    void RefreshSummaryTotalNames();
    // One summary grid's names (and sides) of its product rows.
    void RenameSummaryRows(int gridId);
    // NM_CLICK of grids 1371 and 1373: a click on the product column's
    // header cycles the name language and renames every grid.
    void OnTodayDealGridClick(int row, int col);
    void OnTodayWinGridClick(int row, int col);

    // The summary grids' rows name a product and a side; the summary writes
    // them and answers here which (false: a row without a record).
    struct SummaryRowProduct {
        QString code;
        int direction = 0;
    };
    using SummaryRowReader = std::function<bool(int grid, int row, SummaryRowProduct* out)>;
    void SetSummaryRowReader(SummaryRowReader reader) { summaryRow_ = std::move(reader); }

    // ---- Watched products ----
    // 0 the position list changed, 1 the order list.
    void UpdateWatchedProducts(int changed);
    // The quote code ids the rows hold references of, one per row.
    std::vector<int32_t> PositionWatchList() const;
    std::vector<int32_t> OrderWatchList() const;

    // Near-price test of a level against a reference price: integer pips per
    // unit, the reference rounded by text, the distance in single precision
    // rounded to 4 decimals, within 20 pips inclusive. Pips ratio 0: never.
    static bool IsNearPrice(double reference, double level, int digits, int pipsRatio);
    // One money rounding: 2 decimals, half away from zero on the decimal value.
    static QString MoneyText(double value);
    // The arrow of an order's price cell: 0 up, 1 down.
    static int OrderArrowFlag(const QMR7_DATA_ORDER& order);
    // The row's price digits: the product rules after the alias table, else 2.
    int PositionDigits(const std::string& code) const;

private:
    // A position row's price digits and the pips ratio of its product rules.
    struct RowRules {
        int digits = 2;
        int pipsRatio = 0;
    };
    RowRules RulesOf(const std::string& code) const;
    void UpdatePositionRow(const QMR7_CHICANG_INDENT& record, int row, const RowRules& rules, bool refreshPrice);
    void UpdateMarketPositionRow(const ProductQuote& quote, const QMR7_CHICANG_INDENT& record, int row,
                                 const RowRules& rules);
    CtrlDll::CGridCtrl2* PositionsGrid() const;
    CtrlDll::CGridCtrl2* OrdersGrid() const;
    CTradeData& Store() const;
    // Grid rows written elsewhere (emptied, filled by hand) re-read into the index.
    void SyncPositionIndex();
    void SyncOrderIndex();
    std::string ProductKey(const QString& code) const;
    void StyleRow(CtrlDll::CGridCtrl2* grid, int row, bool withHoverPic);
    CtrlDll::CGridCtrl2* DealsGrid() const;
    CtrlDll::CGridCtrl2* TodayWinGrid() const;
    // Open price and time of a closed position: its opening deal of the day,
    // else the position the store still holds; false when neither is known.
    bool OpeningOf(const QMR7_DATA_DEAL& closing, double* price, int64_t* time) const;
    void ColourCloseCell(int row, const QMR7_CHICANG_INDENT& record, double close, int digits);
    void WriteStops(int row, const QMR7_CHICANG_INDENT& record, const TradeProduct* product, const RowRules& rules);
    void WriteOrderCells(int row, const QMR7_DATA_ORDER& order, int digits, bool insert);
    void UpdateOrderSummary(int operation, const QMR7_DATA_ORDER& order);
    void UpdateDealSummary(const QMR7_DATA_DEAL& deal);
    void UpdateTodayProfitSummary(const QMR7_DATA_DEAL& deal);
    // One row's reference of its product's quote taken or given back.
    void WatchRow(bool positions, const QString& key, int32_t codeId);
    void UnwatchRow(bool positions, const QString& key);
    // Every reference of a list given back and taken again for the rows now
    // shown: after the grid was emptied behind the panel's back.
    void RebuildWatch(bool positions);
    void OnNameHeaderClick(int gridId, int row, bool productColumn);
    void FitColumns(CtrlDll::CGridCtrl2* grid);

    QPointer<CDlgIndent> panel_;
    CTradeData* store_;
    PanelRowIndex positions_;
    PanelRowIndex orders_;
    // Reference held per row key, and whether a list must be rebuilt whole.
    std::unordered_map<QString, int32_t> watchPositions_;
    std::unordered_map<QString, int32_t> watchOrders_;
    bool positionWatchStale_ = false;
    bool orderWatchStale_ = false;
    QImage hoverPicture_;
    struct Opening {
        double price = 0;
        int64_t time = 0;
    };
    // Position id -> its opening deal of the day, for the P/L rows.
    std::unordered_map<uint32_t, Opening> openings_;
    SummaryRowReader summaryRow_;
    std::unique_ptr<PanelSummaryGrids> summary_;
};
