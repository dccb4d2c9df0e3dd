#pragma once
// The trade panel's pictures and benchmarks: a layout window held in a
// fixed state, and rows written straight into the grids the way the row
// writers lay them out (product, side, lots, prices, times), with account
// figures for the account column.
#include "tradepanel/trade_panel.h"

#include "app/color/color_manager.h"
#include "app/lang/lang_public.h"
#include "trade/hub/trading_module.h"

#include <QString>

namespace panel_fixture {

// Answers a fixed pane state; posts go to `window` (none: nowhere).
class FixedLayoutWindow : public ITradePanelLayoutWindow {
public:
    explicit FixedLayoutWindow(int state, QObject* window = nullptr) : state_(state), window_(window) {}
    QObject* Window() override { return window_; }
    int State() override { return state_; }
    void SetState(int state) { state_ = state; }

private:
    int state_;
    QObject* window_;
};

inline QString Price(double v, int digits) { return QString::number(v, 'f', digits); }

// `count` position rows, newest first as the panel inserts them.
inline void AddPositionRows(CDlgIndent& panel, int count)
{
    CtrlDll::CGridCtrl2* grid = panel.Grid(CDlgIndent::kGridPositions);
    const char* const products[] = {"XAUUSD", "XAGUSD", "EURUSD", "GBPUSD", "USOIL"};
    const int digits[] = {2, 3, 5, 5, 2};
    const double opens[] = {2031.45, 23.118, 1.08512, 1.26433, 78.21};
    for (int i = 0; i < count; ++i) {
        const int p = i % 5;
        const bool buy = i % 3 != 1;
        const double open = opens[p] * (1.0 + 0.001 * (i % 7));
        const double now = open * (buy ? 1.0015 : 0.9985) * (i % 4 == 0 ? 0.997 : 1.0);
        const double profit = (now - open) * (buy ? 1 : -1) * 100.0 * (p == 0 ? 1 : 1000);
        const int row = grid->InsertRow(QString::fromLatin1(products[p]), 1);
        grid->SetItemText(row, 1, LoadTextRes(buy ? 23558 : 23561));
        grid->SetItemText(row, 2, QStringLiteral("%1").arg(0.1 * (1 + i % 5), 0, 'f', 2));
        grid->SetItemText(row, 3, Price(open, digits[p]));
        grid->SetItemText(row, 4, Price(now, digits[p]));
        grid->SetItemText(row, 5, i % 2 ? Price(open * 0.99, digits[p]) : QString());
        grid->SetItemText(row, 6, i % 3 ? Price(open * 1.01, digits[p]) : QString());
        grid->SetItemText(row, 7, QStringLiteral("-0.70"));
        grid->SetItemText(row, 8, QStringLiteral("0.00"));
        grid->SetItemText(row, 9, Price(profit, 2));
        grid->SetItemFgColour(row, 9, GetColorManager()->GetColor(profit >= 0 ? CLR_UP_2 : CLR_DOWN_2));
        grid->SetItemText(row, 10, QStringLiteral("2026-12-16 0%1:%2:05").arg(1 + i % 8).arg(10 + i % 50));
        grid->SetItemText(row, 11, QString::number(880100 + i));
    }
    grid->AutoSizeColumns(0, 20);
}

inline void AddSummaryRows(CDlgIndent& panel)
{
    CtrlDll::CGridCtrl2* grid = panel.Grid(CDlgIndent::kGridSummaryPositions);
    const char* const rows[][5] = {{"XAUUSD", "23558", "0.60", "2033.12", "412.80"},
                                   {"XAUUSD", "23561", "0.20", "2035.40", "-91.20"},
                                   {"EURUSD", "23558", "0.30", "1.08633", "48.90"}};
    for (const auto& r : rows) {
        const int row = grid->InsertRow(QString::fromLatin1(r[0]), -1);
        grid->SetItemText(row, 1, LoadTextRes(QString::fromLatin1(r[1]).toInt()));
        for (int c = 2; c < 5; ++c)
            grid->SetItemText(row, c, QString::fromLatin1(r[c]));
    }
    grid->AutoSizeColumns(0, 20);
}

inline void SetAccountFigures(CDlgIndent& panel)
{
    const char* const values[] = {"80012345", "100,000.00", "100,370.50", "0.00",
                                  "2,043.12", "98,327.38", "370.50", "4912.60%"};
    for (int i = 0; i < CDlgIndent::kAccountRows; ++i)
        panel.SetAccountValue(i, QString::fromLatin1(values[i]));
    panel.SetAccountValueColours(GetColorManager()->GetColor(CLR_GRID_TEXT), GetColorManager()->GetColor(CLR_UP_2));
}

}  // namespace panel_fixture
