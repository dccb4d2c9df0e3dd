#pragma once
// The trade panel's four summary grids: one row per product and side with
// that product's totals, and a totals row where the grid has one. Each row's
// record is found through an id in column 0's item data, never a pointer;
// rows are keyed by product code and side, so a switch of the name language
// keeps one row per product. UI thread only.
#include "libs/protocol/trade_records.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <string>
#include <functional>
#include <unordered_map>

class CDlgIndent;
class CTradeData;
namespace CtrlDll {
class CGridCtrl2;
}

class PanelSummaryGrids {
public:
    static constexpr int kProductRowHeight = 26;
    // Side texts of the pending-order summary and the totals caption.
    static constexpr int kTextOrderBuy = 95002, kTextOrderSell = 95003, kTextTotal = 31396;

    // The record of a row. Pending orders use `count`; deals only `lots`;
    // today's P/L also the money sums; positions the figures last shown
    // (`price` the average open price); a totals row has `total` set.
    struct Record {
        int grid = 0;
        QString code;
        int direction = 0;
        bool total = false;
        double lots = 0, swap = 0, commission = 0, profit = 0, price = 0;
        int count = 0;
        int row = 0;  // where the row was last seen; checked before use
    };

    PanelSummaryGrids(CDlgIndent* panel, std::function<CTradeData&()> store);

    static constexpr int kTotalRowHeight = 30;

    // The positions summary of a product (its code, source or name) from the
    // store's per-product totals, then the totals row.
    void UpdatePositionSummary(const std::string& product);
    // One side of a product: updated, removed at no lots, or inserted on top.
    void UpdateSummaryRow(int direction, double lots, double averagePrice, double profit, const QString& code,
                          int digits);
    // 0 removed, 1 added, 2 changed (adds nothing).
    void UpdateOrderSummary(int operation, const QMR7_DATA_ORDER& order);
    void UpdateDealSummary(const QMR7_DATA_DEAL& deal);
    void UpdateTodayProfitSummary(const QMR7_DATA_DEAL& deal);

    // The record of a grid's row; null for none (header, a row written elsewhere).
    const Record* RecordOf(int grid, int row);
    // The data row of a product and side; -1 when none.
    int FindRow(int grid, const QString& code, int direction);

private:
    CtrlDll::CGridCtrl2* Grid(int id) const;
    // Records of rows the grid lost behind our back (emptied with the other lists) dropped.
    void Prune(int grid);
    Record* Lookup(CtrlDll::CGridCtrl2* grid, int row);
    // A row appended (`top` false) or inserted at the top, styled, with its record.
    int AddRow(int gridId, Record record, bool top, int height);
    // `refit` false: the row comes back at once (the totals row), no whole fit.
    void RemoveRow(int gridId, int row, bool refit = true);
    QString ShowName(const QString& code) const;
    void WriteProfitCells(CtrlDll::CGridCtrl2* grid, int row, const Record& r);
    // The end of a write: columns fitted (whole after rows left, else to the
    // cells written) and the grid repainted where it changed.
    void Finish(int gridId);
    static QString KeyOf(int grid, const QString& code, int direction);

    QPointer<CDlgIndent> panel_;
    std::function<CTradeData&()> store_;
    std::unordered_map<int64_t, Record> records_;
    std::unordered_map<QString, int64_t> keys_;  // product rows by grid, code and side
    struct GridState {
        int records = 0;
        bool rowsChanged = false;  // added or removed since the last repaint
        bool rowsLeft = false;     // removed since the last whole fit
    };
    std::unordered_map<int, GridState> state_;
    // The positions totals row's lots follow the store's sum; summed again
    // only when a product row's lots or the number of positions changed.
    bool positionLotsStale_ = true;
    size_t positionCountSummed_ = 0;
    int64_t nextId_ = 1;
};
