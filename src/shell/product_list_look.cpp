/*
 * Applies the skin's colours and fixed measures to the product lists' tab bar and grid.
 * SetupProductGrid leaves a grid with its header row only; whoever adds product rows passes each
 * to ColourProductRow. Colours are read from the colour manager at the call, so a skin change
 * shows only after calling again.
 */
#include "shell/product_list_look.h"

#include "app/color/color_manager.h"
#include "app/config/client_config.h"
#include "app/lang/lang_public.h"
#include "ui/controls/tab_bar.h"
#include "ui/grid/grid_ctrl.h"

namespace {

constexpr int kCompanyMode = 1;

COLORREF SkinColor(int id)
{
    return GetColorManager()->GetColor(id);
}

}  // namespace

int64_t ProductCompanyMode()
{
    // Narrowing to 32 bits first keeps the sign: the bits 0xFFFFFFFF come out as -1, not
    // 4294967295.
    return static_cast<int32_t>(GetClientConfig()->GetConfigInt(kCompanyMode));
}

void SkinChooserTabs(CTabCtlBarEx* tabs)
{
    tabs->m_crBack = SkinColor(CLR_DIALOG_FRAME);
    tabs->m_crText = SkinColor(CLR_DIALOG_TEXT);
    tabs->m_crSelFill = SkinColor(CLR_SETTING_BACK);
    tabs->m_crSelText = SkinColor(CLR_SETTING_5);
    tabs->m_crSelUnderline = SkinColor(CLR_SETTING_6);
    tabs->m_crLine = SkinColor(CLR_DEFSET_1);
    tabs->m_nFixedHeight = 25;
}

void SetupProductGrid(CGridCtrl* grid, const QFont& font, std::initializer_list<ProductGridColumn> columns,
                      int headerHeight)
{
    grid->SetListMode(true);
    grid->m_bSingleRowSelection = true;
    grid->m_bEditable = false;
    grid->m_bSortOnClick = false;
    grid->m_bTitleTips = false;
    grid->m_crGridBkColour = SkinColor(CLR_GRID_BACK);
    grid->setFont(font);
    // Going through zero rows drops the content of an earlier setup before the columns are counted
    // anew.
    grid->SetRowCount(0);
    grid->SetColumnCount(static_cast<int>(columns.size()));
    grid->SetRowCount(1);
    grid->SetFixedRowCount(1);
    grid->SetFixedColumnCount(0);
    int c = 0;
    for (const ProductGridColumn& column : columns) {
        grid->SetItemText(0, c, LoadLangString(column.header));
        grid->SetColumnWidth(c++, column.width);
    }
    grid->GetDefaultCell(false, false)->SetHeight(22);
    grid->SetRowHeight(0, headerHeight);
    ColourProductRow(grid, 0);
}

void ColourProductRow(CGridCtrl* grid, int row)
{
    grid->SetItemBkColour(row, -1, SkinColor(CLR_GRID_BACK));
    grid->SetItemFgColour(row, -1, SkinColor(CLR_GRID_TEXT));
    grid->SetItemSelectedBkColour(row, -1, SkinColor(CLR_GRID_SELECT_BACK));
    // Row 0 is left out so that the header keeps the height SetupProductGrid gave it.
    if (row > 0)
        grid->SetRowHeight(row, 22);
}
