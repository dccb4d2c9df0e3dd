#pragma once
// Set-up of the trade dialogs' grids: header, columns and the skin colours
// of the rows, read from the colour table for the current skin at each call.
// The control library's grid (CtrlDll::CGridCtrl2) is our grid.

#include "ui/grid/grid_ctrl.h"

#include <vector>

namespace CtrlDll {
class CGridCtrl2 : public CGridCtrl {
public:
    using CGridCtrl::CGridCtrl;

    // The first data row whose cell in `col` holds `text`; -1 when none.
    int FindItem(int col, const QString& text) const;
    // The price cell's pair of arrows (the third picture is not drawn) and
    // the flag that picks one: 0 the left (up) arrow, 1 the right (down) one.
    bool SetCellTextLeftRightImage(int row, int col, const QImage* left, const QImage* right,
                                   const QImage* third = nullptr);
    bool SetCellProductStatusEnable(int row, int col, int flag);
    bool SetCellMouseMoveShowPic(int row, int col, bool on);
    bool SetItemMouseOnAndClickFrame(int row, int col, COLORREF colour);
    bool SetItemUserData(int row, int col, const GridUserData& data);

private:
    // f applied to the cell; false when there is none.
    template <class F>
    bool WithCell(int row, int col, F f)
    {
        CGridCellBase* cell = GetCell(row, col);
        if (cell)
            f(*cell);
        return cell != nullptr;
    }
};
}  // namespace CtrlDll

// rows x columns with one header row; header text of column i is the text
// of id firstTextId + 3 * i. Stops where an allocation fails.
void InitTradeGridHeader(CGridCtrl* grid, int rows, int columns, int firstTextId);
// Only the header row; header text of column i is the text of ids[i].
void InitTradeGridColumns(CGridCtrl* grid, int columns, const std::vector<int>& ids);
// Re-colours header and rows; with keepColumn4 column 4 keeps its text colour.
void ApplyTradeGridColors(CGridCtrl* grid, bool keepColumn4);
void ApplyTradeGridColorsExcept(CGridCtrl* grid, int column);
// Data rows alternate odd-row and header backgrounds by parity at paint
// time, and take the data text colour, row font and selected background of
// the grid's default cell: an inserted row needs no colouring. The colour
// calls above keep the mode (rows lose their own backgrounds).
void UseTradeGridRowParity(CGridCtrl* grid);
