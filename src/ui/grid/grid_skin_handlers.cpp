/*
 * Sets up a grid's look from the shared drawing resources, in two separate ways. One handler puts
 * a skin's header picture, colours and font on a grid and keeps its rows; the other empties the
 * grid and rebuilds it as a plain list with one header row of titles. Both flush the grid's text
 * caches before changing its look and size the columns last, when fonts and texts are in place.
 * The shared classes reach them through the function pointers handed over at registration.
 */
#include "ui/grid/grid_skin_handlers.h"

#include "app/color/color_manager.h"
#include "app/gui/shared_draw/grid_public.h"
#include "app/gui/shared_draw/public_draw.h"
#include "app/log/log_writer.h"
#include "ui/controls/log_font.h"
#include "ui/grid/grid_ctrl.h"

#include <QFontInfo>

namespace {

// The record of a shared font, as the grid's default cells take it.
LogFontRecord RecordOf(const QFont& font)
{
    // pixelSize() is -1 for a font set in points, so QFontInfo supplies the size actually used.
    // The minus sign follows the LOGFONT rule that a negative height means character height
    // without internal leading.
    const int px = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    return MakeLogFont(font.family(), -px, font.weight(), 1);
}

void ApplySkin(CGridCtrl* grid, const CPublicDraw& draw)
{
    grid->FlushTextCaches();
    const QImage* header = draw.GetBitmap(nullptr, 73);
    if (grid->GetRowCount() > 0 && grid->GetColumnCount() > 0)
        for (int c = 0; c < grid->GetColumnCount(); ++c)
            if (CGridCellBase* cell = grid->GetCell(0, c))
                cell->SetCellBitmap(header, false);
    // Without a header picture the row is 26 high; otherwise it takes the picture's height, so the
    // picture is not cut or stretched downwards.
    if (grid->GetRowCount() > 0)
        grid->SetRowHeight(0, header && !header->isNull() ? header->height() : 26);
    grid->m_bAlternateRowColours = true;
    grid->m_crOddRow = draw.GetColor(20);
    grid->m_crEvenRow = draw.GetColor(21);
    // Both row colours must be set before this call.
    grid->ApplyAlternateRowColours(-1);
    if (const QFont* font = draw.GetFont(nullptr, 10))
        grid->SetGridFont(RecordOf(*font));
    if (draw.GetStyle() == 1) {
        grid->SetGridLines(7);
        grid->m_crFixedLineColour = 0xDE9A69;
        // A COLORREF keeps red in its low byte, so 0xF8E0CF is red CF, green E0 and blue F8.
        grid->m_crGridLineColour = 0xF8E0CF;
        grid->GetDefaultCell(false, false)->SetSelBackClr(0xDADADA);
        grid->m_crGridBkColour = 0xFFFFFF;
        grid->SetItemFgColour(0, -1, 0x000000);
    }
    grid->SetItemFgColour(0, -1, draw.GetColor(35));
    grid->AutoSizeColumns();
}

void ApplyStyle(const QStringList& titles, CGridCtrl* grid, const CGridPublic& res)
{
    grid->DeleteAllItems();
    grid->FlushTextCaches();
    grid->m_bSkinWhiteKey = false;
    // The grid gets pointers to these strips, not copies, so res has to outlive the grid's use of
    // them.
    grid->m_pButtonSkin = const_cast<QImage*>(&res.ButtonFaceStrip());
    grid->m_pCheckStrip = &res.CheckBoxStrip();
    grid->m_crGridBkColour = GetColorManager()->GetColor(CLR_GRID_BACK);
    grid->m_bButtonFaces = false;
    grid->SetGridLines(15);
    grid->ResetScrollBars();
    if (grid->m_bAllowDraw)
        grid->update();
    grid->m_bSortOnClick = false;
    // The old sort column's heading is invalidated while its number is still known; the next call
    // resets it to -1.
    if (grid->GetSortColumn() >= 0)
        grid->InvalidateCellRect(0, grid->GetSortColumn());
    grid->SetSortColumn(-1);
    grid->m_bTitleTips = false;
    grid->m_bEditable = false;
    grid->m_bDoubleClickEdit = true;
    grid->SetListMode(true);
    grid->m_bFixedColumnSelection = false;
    grid->m_bColumnReorder = false;
    grid->m_bSingleRowSelection = true;
    grid->m_bAllowColHide = false;
    grid->m_bOwnHorzBar = true;
    grid->m_bBarCoversHeader = true;
    const int n = static_cast<int>(titles.size());
    // The first step that fails stops the others. The grid then stays without titles, though the
    // settings above are already changed.
    if (!grid->SetRowCount(0) || !grid->SetColumnCount(n) || !grid->SetFixedRowCount(1) ||
        !grid->SetFixedColumnCount(0)) {
        WriteLog(1, "list style: out of memory for %d columns", n);
        return;
    }
    for (int i = 0; i < n; ++i) {
        _GV_ITEM item;
        item.row = 0;
        item.col = i;
        item.mask = GVIF_TEXT;
        item.strText = titles[i];
        grid->SetItem(&item);
    }
    grid->SetItemBkColour(0, -1, GetColorManager()->GetColor(CLR_GRID_BACK));
    grid->SetItemFgColour(0, -1, GetColorManager()->GetColor(CLR_GRID_HEAD_TEXT));
    if (grid->GetRowCount() > 0)
        grid->SetRowHeight(0, CGridPublic::kHeaderRowHeight);
    grid->AutoSizeColumns();
}

}  // namespace

void RegisterGridDrawingHandlers()
{
    CPublicDraw::SetGridSkinHandler(&ApplySkin);
    CGridPublic::SetGridStyleHandler(&ApplyStyle);
}
