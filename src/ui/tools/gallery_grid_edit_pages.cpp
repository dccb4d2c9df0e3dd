/*
 * Builds sample pages that show number fields, combo boxes, a list, editable grids and a keyboard
 * wizard in fixed states. GridEditGalleryPages returns names with maker functions and builds
 * nothing itself, so a page is made when its maker is called. The number and grid pages read the
 * colour manager's skin at that moment, so the skin has to be chosen before the call. Makers
 * return the page as a unique_ptr and keep just raw pointers to the controls placed on it.
 */
#include "ui/tools/gallery_grid_edit_pages.h"

#include "app/color/color_manager.h"
#include "platform/colorref_qcolor.h"
#include "ui/controls/kb_wizard.h"
#include "ui/grid/custom_list_ctrl.h"
#include "ui/grid/grid_cell_combo.h"
#include "ui/grid/grid_ctrl.h"
#include "ui/grid/in_place_edit.h"
#include "ui/grid/num_spin_ctrl.h"
#include "ui/grid/trade_combobox.h"

#include <QLineEdit>
#include <QPalette>

namespace {

std::unique_ptr<QWidget> NumberControlsPage()
{
    auto page = std::make_unique<QWidget>();
    page->resize(420, 260);
    // Lets the page paint its palette's Window colour even when it is placed inside another
    // widget, where Qt would otherwise leave the background to the parent.
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, platform::ToQColor(GetColorManager()->m_nSkin != 1 ? RGB(30, 30, 32)
                                                                                       : RGB(240, 240, 240)));
    page->setPalette(pal);

    auto* edit = new QLineEdit(page.get());
    edit->setGeometry(10, 10, 90, 22);
    auto* spin = new CNumSpinCtrl(page.get());
    // Starts at x = 100, where the 90-wide edit at x = 10 ends, so the two look like one control.
    spin->setGeometry(100, 10, 16, 22);
    // Range, step and decimals are all in place before the buddy is attached and the position set.
    // A step of 0.25 needs the two decimals given here.
    spin->m_MinVal = 1;
    spin->m_MaxVal = 100;
    spin->m_Delta = 0.25;
    spin->m_iNumDecimals = 2;
    spin->m_bTrimTrailingZeros = false;
    spin->SetBuddy(edit);
    spin->SetPos(12.5);

    // This box gets fixed dark colours whatever the skin, while the second one receives no colours
    // here, so the page shows both looks side by side.
    auto* dark = new CTradeCombobox(page.get(), 1);
    dark->m_bOwnerPaint = true;
    dark->SetColors(RGB(42, 42, 43), RGB(255, 255, 255), RGB(76, 76, 76), 0);
    dark->setGeometry(140, 10, 120, 22);
    dark->addItems({QStringLiteral("1.2345"), QStringLiteral("1.2350"), QStringLiteral("1.2355")});
    dark->setCurrentIndex(1);
    auto* plain = new CTradeCombobox(page.get(), 2);
    plain->setGeometry(280, 10, 120, 22);
    plain->addItems({QStringLiteral("0.10"), QStringLiteral("1.00")});

    // An open number editor with its spin, as over a grid cell.
    auto* cellEdit = new CInPlaceEdit(page.get(), QRect(10, 44, 110, 22), 9, 1, 1, QStringLiteral("1.2350"),
                                      gridkey::LButton, true);
    // The same limits as the price cells in EditingGrid: a number with a point, four decimals, at
    // most 9999.
    CellEditFormat format;
    format.numeric = 1;
    format.allowPoint = 1;
    format.decimals = 4;
    format.maximum = 9999;
    cellEdit->SetFormat(format);

    auto* list = new CCustomListCtrl(page.get());
    list->setGeometry(10, 76, 400, 174);
    list->setColumnCount(3);
    list->setHeaderHidden(true);
    // The inner size of 3 must match the column count set above and the three strings read per row
    // below.
    const char* rows[][3] = {{"60", "60 min", "K"},      {"600", "600000", "S"}, {"601", "601088", "S"},
                             {"603", "603993", "S"},     {"MA", "MA60", "F"},    {"EURUSD", "EURUSD", "S"}};
    for (const auto& r : rows)
        list->InsertItem({QString::fromLatin1(r[0]), QString::fromLatin1(r[1]), QString::fromLatin1(r[2])});
    list->m_bShowSelAlways = true;
    // Has to follow the inserts, since there is no first item to make current before them.
    list->setCurrentItem(list->topLevelItem(0));
    return page;
}

// A small order grid: a price column that edits with range checks and a
// spin, a drop-down column of lots, headers that sort and move.
CGridCtrl* EditingGrid(QWidget* parent, QRect rect)
{
    const bool dark = GetColorManager()->m_nSkin != 1;
    auto* grid = new CGridCtrl();
    grid->Create(rect, parent, 1003);
    // The size is fixed before any cell is addressed. Of the seven rows one is the fixed heading,
    // leaving rows 1 to 6 for the orders filled in below.
    grid->SetColumnCount(4);
    grid->SetRowCount(7);
    grid->SetFixedRowCount(1);
    grid->m_crGridBkColour = dark ? RGB(30, 30, 32) : RGB(240, 240, 240);
    // Walks the four default cells by bits: bit 1 of i is the first argument and bit 0 the second,
    // so i = 2 asks for the cell (2, 0). The background depends on bit 1 alone; text and selection
    // colours are the same for all four.
    for (int i = 0; i < 4; ++i) {
        CGridDefaultCell* def = grid->GetDefaultCell(i & 2, i & 1);
        def->SetBackClr(dark ? ((i & 2) ? RGB(42, 42, 43) : RGB(20, 20, 22)) : ((i & 2) ? RGB(224, 224, 224) : RGB(255, 255, 255)));
        def->SetTextClr(dark ? RGB(220, 220, 220) : RGB(0, 0, 0));
        def->SetSelBackClr(dark ? RGB(60, 60, 96) : RGB(190, 215, 245));
    }
    const char* heads[] = {"Code", "Price", "Lots", "Side"};
    for (int c = 0; c < 4; ++c) {
        grid->SetItemText(0, c, QString::fromLatin1(heads[c]));
        grid->SetItemData(0, c, c + 1);
        grid->SetColumnWidth(c, c == 1 ? 100 : 80);
    }
    for (int r = 1; r < 7; ++r) {
        // The combo cell is installed before the row's texts are set, so that "1.00" goes into the
        // new cell rather than the one it replaces. The move hands its ownership to the grid.
        auto lots = std::make_unique<CGridCellCombo>();
        lots->SetOptions({QStringLiteral("0.10"), QStringLiteral("0.50"), QStringLiteral("1.00"), QStringLiteral("5.00")});
        grid->SetCell(r, 2, std::move(lots));
        grid->SetItemText(r, 0, QStringLiteral("EU%1").arg(2000 + r));
        // Row 1 shows 1.0823 and row 6 shows 1.0878; the prices rise with the row.
        grid->SetItemText(r, 1, QString::number(1.0812 + r * 0.0011, 'f', 4));
        grid->SetItemText(r, 2, QStringLiteral("1.00"));
        grid->SetItemText(r, 3, r % 2 ? QStringLiteral("Buy") : QStringLiteral("Sell"));
        grid->SetRowHeight(r, 24);
        CellEditFormat price;
        price.numeric = 1;
        price.allowPoint = 1;
        price.decimals = 4;
        price.maximum = 9999;
        // The step of 0.0001 is the smallest change that four decimals can show.
        CellSpinRange step{0.0001, 9999, 0.0001};
        grid->GetCell(r, 1)->SetNumericEdit(true, &price, true, &step);
        // The lots cell is made editable without a format or a spin range, unlike the price cell
        // above.
        grid->GetCell(r, 2)->SetNumericEdit(true, nullptr, false, nullptr);
    }
    // Column 1 is the price column; its bounds here repeat the 9999 maximum of the cell format.
    grid->m_nNumberColumn = 1;
    grid->m_fNumberMin = 0;
    grid->m_fNumberMax = 9999;
    grid->m_bSortOnClick = true;
    grid->m_bColumnReorder = true;
    grid->SetColumnSortType(1, 3);
    grid->SetRowHeight(0, 24);
    return grid;
}

// Two grids: one with a price being edited with its spin, one with an open drop-down cell.
std::unique_ptr<QWidget> GridEditingPage()
{
    auto page = std::make_unique<QWidget>();
    // Two grids 360 wide with a gap of 20 make up the 740.
    page->resize(740, 200);
    CGridCtrl* prices = EditingGrid(page.get(), QRect(0, 0, 360, 200));
    prices->SetSelectedRow(2);
    // Opens the price cell of the selected row, which holds 1.0834, as if by a mouse click. The
    // second grid opens its lots cell as if by the Return key.
    prices->OnEditCell(2, 1, QPoint(), gridkey::LButton);
    CGridCtrl* lots = EditingGrid(page.get(), QRect(380, 0, 360, 200));
    lots->SetSelectedRow(3);
    lots->OnEditCell(3, 2, QPoint(), gridkey::Return);
    return page;
}

// The keyboard wizard with "60" typed, over sample formulas and products.
std::unique_ptr<QWidget> KBWizardPage()
{
    // The sample searches are installed for the whole program, not for one wizard, so they must be
    // set before the text is typed and cleared afterwards. For "60" this one offers MA60 and EMA60
    // and leaves out RSI.
    SetKBWizardFormulaSearch([](const QString& text, std::vector<KBWizardFormula>& out) {
        for (const char* name : {"MA60", "EMA60", "RSI"})
            if (QString::fromLatin1(name).contains(text))
                out.push_back({QString::fromLatin1(name), QStringLiteral("Moving average")});
    });
    SetKBWizardProductSearch([](const QString& text, std::vector<KBWizardProduct>& out) {
        // Appends four digits to the typed text: "60" gives 601000, 601017 and so on up to 601085,
        // numbered 100 to 105.
        for (int i = 0; i < 6; ++i)
            out.push_back({QStringLiteral("%1%2").arg(text).arg(1000 + i * 17), QStringLiteral("Sample %1").arg(i),
                           100 + i});
    });
    auto page = std::make_unique<QWidget>();
    page->resize(200, 240);
    auto* wizard = new CKBWizard();
    wizard->Create(QRect(0, 0, 200, 240), page.get());
    wizard->SetEditText(QStringLiteral("60"));
    // Empty functions remove the samples, so they do not answer searches made after this page.
    // Moving these calls above SetEditText would leave the wizard without sample results.
    SetKBWizardFormulaSearch({});
    SetKBWizardProductSearch({});
    return page;
}

}  // namespace

std::vector<std::pair<QString, GalleryPageMaker>> GridEditGalleryPages()
{
    std::vector<std::pair<QString, GalleryPageMaker>> pages;
    // The functions are stored, not called.
    pages.emplace_back(QStringLiteral("grid_number_controls"), NumberControlsPage);
    pages.emplace_back(QStringLiteral("grid_editing"), GridEditingPage);
    pages.emplace_back(QStringLiteral("kb_wizard"), KBWizardPage);
    return pages;
}
