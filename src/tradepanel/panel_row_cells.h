#pragma once
// What the panel's row writers share: the direction texts, the zero test of
// their values, and a cell write that leaves an unchanged text alone.
#include "ui/grid/trade_grid_setup.h"

#include <QString>

#include <cmath>

namespace panel_cells {

constexpr int kTextBuy = 23558, kTextSell = 23561;

inline bool IsZero(double v) { return !std::isfinite(v) || (v > -0.001 && v < 0.001); }

// Lots "%.2f"; "---" for what is not a number.
inline QString LotsText(double lots)
{
    return std::isfinite(lots) ? QString::number(lots, 'f', 2) : QStringLiteral("---");
}

// A write only where the text changes: an unchanged cell is not repainted.
inline void SetText(CtrlDll::CGridCtrl2* grid, int row, int col, const QString& text)
{
    if (grid->GetItemText(row, col) != text)
        grid->SetItemText(row, col, text);
}

// A text colour set only where it changes, and the cell redrawn.
inline void ColourCell(CtrlDll::CGridCtrl2* grid, int row, int col, COLORREF colour)
{
    if (const CGridCellBase* cell = grid->GetCell(row, col); !cell || cell->GetTextClr() == colour)
        return;
    grid->SetItemFgColour(row, col, colour);
    grid->RedrawCell(row, col);
}

}  // namespace panel_cells
