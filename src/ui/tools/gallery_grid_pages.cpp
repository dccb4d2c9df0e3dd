/*
 * Builds two sample pages, each a plain widget with one grid in it: a long quote list and a small
 * trade table. Both functions create the page, pass it to the grid as parent, fill the cells with
 * made-up figures and hand the page to the caller. Colours and captions are looked up while a page
 * is being built, so skin and language have to be set before the call.
 */
#include "ui/tools/gallery_grid_pages.h"

#include "app/catalogues/stock_public.h"
#include "app/color/color_manager.h"
#include "app/lang/lang_public.h"
#include "app/gui/shared_draw/grid_public.h"
#include "platform/colorref_qcolor.h"
#include "ui/controls/log_font.h"
#include "ui/grid/grid_ctrl.h"
#include "ui/grid/trade_grid_setup.h"

#include <QPalette>
#include <QVBoxLayout>

#include <cstdio>

namespace {

COLORREF Colour(int id) { return GetColorManager()->GetColor(id); }

// Fixed-point text: Price(100.5, 2) gives "100.50". The buffer holds 31 characters and the closing
// zero; snprintf cuts longer text instead of writing past the end.
QString Price(double v, int decimals)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return QString::fromLatin1(buf);
}

// Takes its window colour from the grid's back colour, so space around the grid blends in. The
// colour is read once, in the constructor.
class GridPage : public QWidget {
public:
    explicit GridPage(QSize size)
    {
        resize(size);
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, platform::ToQColor(Colour(CLR_GRID_BACK)));
        setPalette(pal);
    }
};

}  // namespace

std::unique_ptr<QWidget> GridQuotePage()
{
    auto page = std::make_unique<GridPage>(QSize(1000, 520));
    CGridPublic* res = CreateGridPublic();
    // The shared pictures are loaded when the check box strip is still empty; later pages find it
    // filled and skip this. The grid is given addresses inside res further down, so res has to
    // outlive it.
    if (res->CheckBoxStrip().isNull())
        res->LoadResources();
    CStockPublic* stocks = GetStockPublic();
    // Captions come in the page's language: load them again for each page.
    stocks->LoadColumnCatalogues();
    const ColumnMap& captions = stocks->CatalogueAt(CStockPublic::CAT_FULL);

    auto* grid = new CGridCtrl(0, 0, 0, 0);
    grid->m_bOwnHorzBar = true;
    grid->Create(QRect(0, 0, 1000, 520), page.get(), 1001);
    // Cleared before some 15,000 cells are written (501 rows by 30 columns); SetRedraw comes last,
    // when the content is complete.
    grid->m_bAllowDraw = false;
    const LogFontRecord font = MakeLogFont(QStringLiteral("宋体"), -14, 400, 134);
    grid->SetGridFont(font);
    grid->m_crGridBkColour = Colour(CLR_GRID_BACK);
    grid->m_crGridLineColour = Colour(CLR_GRID_LINE);
    grid->m_crFixedLineColour = Colour(CLR_GRID_LINE);
    grid->m_pCheckStrip = &res->CheckBoxStrip();
    grid->m_pButtonSkin = const_cast<QImage*>(&res->ButtonFaceStrip());
    grid->m_bButtonFaces = true;
    grid->SetGridLines(GVL_FIXEDROWLINE | GVL_VERT);
    // The two bits of i run through the four pairs of arguments: 0 and 1 get the row colours, 2
    // and 3 the heading colours.
    for (int i = 0; i < 4; ++i) {
        CGridDefaultCell* def = grid->GetDefaultCell(i & 2, i & 1);
        def->SetBackClr((i & 2) ? Colour(CLR_GRID_HEAD_BACK) : Colour(CLR_GRID_ROW_BACK));
        def->SetTextClr((i & 2) ? Colour(CLR_GRID_HEAD_TEXT) : Colour(CLR_GRID_TEXT));
        def->SetSelBackClr(Colour(CLR_GRID_SELECT_BACK));
    }

    constexpr int kRows = 500, kCols = 30;
    grid->SetColumnCount(kCols);
    grid->SetRowCount(kRows + 1);
    grid->SetFixedRowCount(1);
    // Column ids from the catalogue: the first is the row number, id 1 the code.
    std::vector<std::pair<int, QString>> cols(captions.begin(), captions.end());
    for (int c = 0; c < kCols; ++c) {
        // Columns beyond the end of the catalogue get a made-up id, which is also their caption:
        // column 29 becomes 129.
        const int id = c < static_cast<int>(cols.size()) ? cols[c].first : 100 + c;
        QString caption = c < static_cast<int>(cols.size()) ? cols[c].second : QString::number(id);
        if (c == 1 || c == 2)  // the sample rows hold the code and the name there
            caption = LoadLangString(c == 1 ? 300 : 308);
        grid->SetItemText(0, c, caption);
        grid->SetItemData(0, c, id);
        grid->SetItemFormat(0, c, paint::DT_CENTER | paint::DT_VCENTER | paint::DT_SINGLELINE | paint::DT_END_ELLIPSIS);
    }
    const uint32_t right = paint::DT_RIGHT | paint::DT_VCENTER | paint::DT_SINGLELINE | paint::DT_END_ELLIPSIS;
    // The fixed seed gives the same figures on every run, so pictures can be compared. Unsigned
    // overflow simply wraps, and the shift drops the low bits, which repeat soonest.
    unsigned seed = 12345;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
    for (int r = 1; r <= kRows; ++r) {
        const double base = 100 + (next() % 90000) / 10.0;
        for (int c = 0; c < kCols; ++c) {
            QString text;
            // Ranges from -100 to 99, so a price lies between 10.0 below and 9.9 above the row's
            // base. It is drawn for every column, used or not, which keeps the number sequence
            // independent of the texts.
            const int move = static_cast<int>(next() % 200) - 100;
            if (c == 0)
                text.clear();
            else if (c == 1)
                text = QStringLiteral("EU%1").arg(1000 + r);
            else if (c == 2)
                text = QStringLiteral("合约 %1").arg(r);
            else if (c == 5)
                text = Price(base, 2) + QLatin1Char('/') + Price(base + 0.5, 2);
            else
                text = Price(base + move / 10.0, 2);
            grid->SetItemText(r, c, text);
            if (c >= 3 && c != 5) {
                grid->SetItemFormat(r, c, right);
                grid->SetItemFgColour(r, c, move >= 0 ? Colour(CLR_UP) : Colour(CLR_DOWN));
            }
        }
        if (CGridCellBase* split = grid->GetCell(r, 5))
            split->SetSplitText(QStringLiteral("/"), Colour(CLR_UP), Colour(CLR_DOWN), right, right);
        // Every seventh row gets a mark, with the value cycling: row 7 gives 1, row 14 gives 2,
        // row 21 gives 0.
        if (r % 7 == 0)
            if (CGridCellBase* name = grid->GetCell(r, 2))
                name->SetMarkColour(r % 3);
    }
    grid->SetCheckColumn(0);
    grid->SetItemCheck(2, 0, true);
    grid->SetItemCheck(4, 0, true);
    grid->SetItemSelectedBkColour(0, -1, Colour(CLR_GRID_SELECT_BACK));
    grid->m_bAlternateRowColours = true;
    grid->m_crOddRow = Colour(CLR_GRID_ROW_BACK);
    grid->m_crEvenRow = Colour(CLR_GRID_HEAD_BACK);
    grid->ApplyAlternateRowColours(-1);
    for (int r = 1; r <= kRows; ++r)
        grid->SetItemSelectedBkColour(r, -1, Colour(CLR_GRID_SELECT_BACK));
    grid->SetColumnWidth(0, 28);
    // Widths are fitted after the texts are in. Column 2 is fitted too, then overridden below.
    for (int c = 1; c < kCols; ++c)
        grid->AutoSizeColumn(c, 0, false);
    grid->SetColumnWidth(2, 70);  // long names end in an ellipsis and show a title tip
    for (int r : {3, 6, 9})
        grid->SetCellChanged(r, 1);
    for (int r : {2, 8})
        grid->SetCellChanged(r, 4);
    grid->FlashCell(1, 6);
    grid->FlashCell(3, 6);
    GridTipRequest tip;
    tip.col = 3;
    tip.text = QStringLiteral("double-click to trade");
    grid->SetItemTipText(tip);
    grid->m_bSortOnClick = true;
    // What a person may try: the price column edits with range checks and a spin,
    // a header double click sorts, Ctrl+C / Ctrl+V copy and paste, headers move.
    CellEditFormat priceFormat;
    priceFormat.numeric = 1;
    priceFormat.allowPoint = 1;
    priceFormat.decimals = 2;
    priceFormat.maximum = 99999;
    const CellSpinRange priceStep{0.01, 99999, 0.01};
    grid->SetNumericColumn(4);
    for (int r = 1; r <= kRows; ++r)
        grid->GetCell(r, 4)->SetNumericEdit(true, &priceFormat, true, &priceStep);
    grid->m_fNumberMin = 0;
    grid->m_fNumberMax = 99999;
    for (int c = 3; c < kCols; ++c)
        grid->SetColumnSortType(c, 3);
    grid->m_bColumnReorder = true;
    grid->SetSortColumn(4, false);
    grid->SetSelectedRow(5);
    grid->SetRedraw(true, true);
    return page;
}

std::unique_ptr<QWidget> GridTradePage()
{
    auto page = std::make_unique<GridPage>(QSize(520, 180));
    auto* grid = new CtrlDll::CGridCtrl2(0, 0, 0, 0);
    grid->Create(QRect(0, 0, 520, 180), page.get(), 1002);
    InitTradeGridHeader(grid, 5, 3, 60736);
    // Row 0 is left to the header set up above. Column 0 holds codes, the others prices: row 2,
    // column 2 is 1.0812 + 2 * 0.0011 * 2, shown as 1.0856.
    for (int r = 1; r < 5; ++r)
        for (int c = 0; c < 3; ++c)
            grid->SetItemText(r, c, c == 0 ? QStringLiteral("EU%1").arg(2000 + r) : Price(1.0812 + r * 0.0011 * c, 4));
    grid->SetItemFgColour(2, 2, Colour(CLR_DOWN));
    ApplyTradeGridColorsExcept(grid, 2);
    grid->SetSelectedRow(2);
    return page;
}
