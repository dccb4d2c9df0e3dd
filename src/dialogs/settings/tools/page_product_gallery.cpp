/*
 * Prepares the page manager and the product table for pictures, and walks a dealer's product table
 * sector by sector. The two gallery functions set up their fixture data first, then build the
 * dialog over it and pass ownership to the caller. The dealer function takes its products from the
 * open session instead, so it must not run the fixture fill, which resets the shared stores. It
 * saves one picture per sector and prints the rows of all its pages.
 */
#include "dialogs/settings/tools/page_product_gallery.h"

#include "app/lang/lang_public.h"
#include "data/market_stores.h"
#include "data/server_clock.h"
#include "dialogs/settings/page_manager_dlg.h"
#include "dialogs/settings/product_table_dlg.h"
#include "dialogs/settings/tools/settings_dealer_session.h"
#include "shell/main_view.h"
#include "shell/tools/mini_grid_fixture.h"
#include "ui/controls/png_button.h"
#include "ui/controls/tab_bar.h"
#include "ui/grid/grid_ctrl.h"
#include "ui/tools/gallery_skin_language.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>

#include <cstdio>

namespace {

// The dialog keeps its main view alive.
class PageManagerPage : public CPageManage {
public:
    // Bases are initialised before members, so view.get() still sees the object; the move into
    // m_view empties the parameter afterwards.
    PageManagerPage(std::unique_ptr<CMainView> view, bool saveMode)
        : CPageManage(view.get(), saveMode), m_view(std::move(view))
    {
    }

private:
    std::unique_ptr<CMainView> m_view;
};

// Filled again for every picture: the favourites and wizard pages replace the
// dictionary between the skins and languages.
void FillProductStores()
{
    using namespace mini_grid_fixture;
    ResetStores();
    // A fixed server time keeps the pictures independent of the day and hour of the run.
    SetTradeServerTime(1700000000);  // a Tuesday
    // Nine products over four sector keys: five under 0x080301, two under 0x080302 and one each
    // under 0x080304 and 0x080305. The ~0ull has all 64 bits set.
    const std::vector<Product> products = {
        {QStringLiteral("EUR"), QStringLiteral("欧元美元"), QStringLiteral("Euro / US Dollar"), 5, 0x080301, true, ~0ull,
         QStringLiteral("歐元美元")},
        {QStringLiteral("GBP"), QStringLiteral("英镑美元"), QStringLiteral("Pound / US Dollar"), 5, 0x080301, true, ~0ull,
         QStringLiteral("英鎊美元")},
        {QStringLiteral("JPY"), QStringLiteral("美元日元"), QStringLiteral("US Dollar / Yen"), 3, 0x080301, true, ~0ull,
         QStringLiteral("美元日圓")},
        {QStringLiteral("AUD"), QStringLiteral("澳元美元"), QStringLiteral("Aussie / US Dollar"), 5, 0x080301, true, ~0ull,
         QStringLiteral("澳元美元")},
        {QStringLiteral("CHF"), QStringLiteral("美元瑞郎"), QStringLiteral("US Dollar / Franc"), 5, 0x080301, true, ~0ull,
         QStringLiteral("美元瑞郎")},
        {QStringLiteral("XAU"), QStringLiteral("现货黄金"), QStringLiteral("Spot Gold"), 2, 0x080302, true, ~0ull,
         QStringLiteral("現貨黃金")},
        {QStringLiteral("XAG"), QStringLiteral("现货白银"), QStringLiteral("Spot Silver"), 3, 0x080302, true, ~0ull,
         QStringLiteral("現貨白銀")},
        {QStringLiteral("OIL"), QStringLiteral("美原油"), QStringLiteral("WTI Crude"), 2, 0x080304, true, ~0ull,
         QStringLiteral("美原油")},
        {QStringLiteral("HSI"), QStringLiteral("恒生指数"), QStringLiteral("Hang Seng"), 0, 0x080305, true, ~0ull,
         QStringLiteral("恆生指數")},
    };
    AddProductsTradingAllWeek(products);
}

// Reads the text from the grid, so the output is what the table displays. Row 0 is skipped as the
// heading; a grid with nothing else prints nothing.
void PrintRows(const CDlgProduct& dialog)
{
    const CGridCtrl* grid = dialog.Grid();
    for (int r = 1; r < grid->GetRowCount(); ++r)
        std::printf("%s %s %s\n", qPrintable(grid->GetItemText(r, 0)), qPrintable(grid->GetItemText(r, 1)),
                    qPrintable(grid->GetItemText(r, 2)));
}

}  // namespace

std::unique_ptr<QWidget> PageManagerGalleryPage(bool saveMode)
{
    auto view = std::make_unique<CMainView>();
    view->SetLayoutList({{QStringLiteral("Trading"), 0, 0},
                         {QStringLiteral("行情四图"), 1, 1},
                         {QStringLiteral("Charts"), 2, 0},
                         {QStringLiteral("Night"), 3, 0}});
    // The view is empty here after the move, so its layout list has to be set before this line.
    auto dialog = std::make_unique<PageManagerPage>(std::move(view), saveMode);
    // Rows count from 0, so this selects the third one.
    dialog->List()->setCurrentRow(2);
    return dialog;
}

std::unique_ptr<QWidget> ProductTableGalleryPage(int mode)
{
    FillProductStores();
    // The fill replaces the dictionary, so the name language is chosen after it, and both come
    // before the dialog is built.
    GetData()->Dict().SelectNameLanguage(GetLangPublic()->GetLanguage());
    auto dialog = std::make_unique<CDlgProduct>(mode);
    // The table mode is pictured without a selection. In the other modes row 2, the second product
    // below the heading, is marked across columns 0 to 2.
    if (mode != CDlgProduct::kModeTable)
    {
        dialog->Grid()->SetFocusCell(2, 0);
        dialog->Grid()->SetSelectedRange(2, 0, 2, 2);
    }
    dialog->resize(CDlgProduct::kWidth, 420);
    return dialog;
}

// Tab index and sector index run together: tab i shows sectors[i]. The picture is taken before any
// paging, so a sector of three pages gives one picture and three printed page headings.
int RenderProductTableDealerPages(SettingsDealerSession& session, const QString& outDir)
{
    std::printf("product table: %s\n", session.LoggedIn() ? "logged in" : "market data only");
    CDlgProduct dialog(CDlgProduct::kModeTable);
    dialog.show();
    QCoreApplication::processEvents();
    const auto& sectors = dialog.Sectors();
    int failed = 0;
    for (int i = 0; i < static_cast<int>(sectors.size()); ++i) {
        dialog.TabBar()->SetCurSel(i);
        // Lets queued events, such as the notice of the tab change, be handled before the picture
        // is taken and the rows are read.
        QCoreApplication::processEvents();
        // Padded to six hexadecimal digits: 0x080301 gives 080301 and the name
        // product-table-080301.png.
        const QString key = QStringLiteral("%1").arg(sectors[static_cast<size_t>(i)].key, 6, 16, QLatin1Char('0'));
        const QString path = QDir(outDir).filePath(QStringLiteral("product-table-%1.png").arg(key));
        if (!FramedDialogPicture(dialog).save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            // A failed save is counted and the walk goes on, so the rows of this sector and the
            // later sectors are still printed.
            ++failed;
        }
        int page = 1;
        // The loop ends when the Next button is disabled, so OnNextPage has to bring the button up
        // to date on the last page.
        for (;;) {
            std::printf("sector 0x%s %s page %d: %zu rows\n", qPrintable(key),
                        qPrintable(dialog.TabBar()->Tabs()[static_cast<size_t>(i)].text.trimmed()), page,
                        dialog.Rows().size());
            PrintRows(dialog);
            if (!dialog.Button(CDlgProduct::kNextId)->isEnabled())
                break;
            dialog.OnNextPage();
            ++page;
        }
    }
    std::printf("product table: %zu sectors, %d pictures failed\n", sectors.size(), failed);
    // Any number of failed pictures becomes 1, and a non-zero code keeps RunSettingsDealerPages
    // from starting the renderers after this one.
    return failed ? 1 : 0;
}
