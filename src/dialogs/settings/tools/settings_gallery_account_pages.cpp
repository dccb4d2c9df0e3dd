/*
 * Builds the account summary and contract terms windows from fixed figures, and renders the same
 * two windows from an already filled trade store into PNG files, echoing their rows to stdout. The
 * windows take their account and margin figures from the shared trade store, so a fixture page
 * first writes its figures there and only then calls UpdateAccountInfo or Fill. Those writes
 * outlive the page, so each page sets up what it depends on again. The dealer path goes through a
 * const store pointer and fills the dialogs with text built from the store's own products.
 */
#include "dialogs/settings/tools/settings_gallery_account_pages.h"

#include "app/common/login_user.h"
#include "data/price_format.h"
#include "dialogs/settings/account_summary_dlg.h"
#include "dialogs/settings/contract_terms_dlg.h"
#include "platform/window_message.h"
#include "trade/hub/contract_terms_json.h"
#include "trade/store/tools/trade_account_fixture.h"
#include "trade/store/trade_data.h"
#include "ui/grid/grid_cell.h"
#include "ui/grid/grid_ctrl.h"
#include "ui/grid/grid_skin_handlers.h"
#include "ui/tools/gallery_picture_saver.h"
#include "ui/tools/gallery_skin_language.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <set>

namespace {

constexpr uint32_t kGallerySymbol = 7001;

void AddLevel(uint32_t id, double from, double to, double margin)
{
    QMR7_SYMBOL_MARGIN_LEVEL l;
    l.uID = id;
    l.symbolid = kGallerySymbol;
    l.RangeMin = from;
    l.rangeMax = to;
    l.MarginInit = margin;
    l.carried60 = 50;
    GetTradeData()->AddMarginLevelRecord(l);
}

const char* kTermsText = R"({"symbolID": 7001, "showName": "欧元美元 EURUSD", "pointDiff": "浮动", "digits": 5,
 "minSLRange": "3.0点", "contractSize": "100000.00", "baseCurrency": "EUR", "profitCurrency": "USD",
 "marginCurrency": "USD", "marginInitial": 1000, "holidayMarginInitial": 2000, "marginHedged": 50,
 "minVolume": "0.01", "maxVolume": "50.00", "volumeStep": "0.01", "buyRate": "-6.50%", "saleRate": "1.20%",
 "threeDayInterest": "周三", "showEndTime": 1, "endTime": "", "symbolType": 0, "useLevelMargin": true,
 "tradeTime": ["", "06:05-23:59. ", "00:00-23:59. ", "00:00-23:59. ", "00:00-23:59. ", "00:00-23:55. ", ""]})";

// Reads the columns as label and value side by side: with four columns, pairs prints 0/1 and 2/3,
// and without it only 0/1. A last column with no partner is never reached, because col + 1 must
// exist.
void PrintRows(const char* window, CGridCtrl* grid, bool pairs)
{
    std::printf("[%s]\n", window);
    for (int row = grid->GetFixedRowCount(); row < grid->GetRowCount(); ++row) {
        // A row of height zero takes no space in the picture, so it is left out of the text too.
        if (grid->GetRowHeight(row) == 0)
            continue;
        for (int col = 0; col + 1 < grid->GetColumnCount() && (pairs || col == 0); col += 2) {
            const QString label = grid->GetItemText(row, col), value = grid->GetItemText(row, col + 1);
            if (!label.isEmpty() || !value.isEmpty())
                std::printf("%s: %s\n", qPrintable(label), qPrintable(value));
        }
    }
}

}  // namespace

std::unique_ptr<QWidget> AccountSummaryGalleryPage(int state)
{
    GetLoginUser()->soundSwitch = 0;  // the gallery plays nothing
    SetTradeLoginUp(QStringLiteral("81000123"));
    if (state == 2)
        SetTradeAccountFigures(1000, 300, 900, -250);
    else
        SetTradeAccountFigures(10000, 1200, 600, 356.42);
    // The account is a local copy, so the stop-out amount reaches the window only through
    // SetCurrentAccount below.
    QMR7_ACCOUNT_INFO account = GetTradeData()->GetCurrentAccount();
    account.SetStopOutAmount(state == 2 ? 800 : 360);
    GetTradeData()->SetCurrentAccount(account);
    // State 1 keeps the figures of state 0 and differs only in this flag, set after
    // SetTradeLoginUp and before the window reads it.
    if (state == 1)
        GetState()->m_nTradeLoginState = 1;
    auto window = std::make_unique<CDlgAccount>();
    window->UpdateLangText();
    window->UpdateSkinColors();
    window->UpdateAccountInfo();
    CDlgAccount::ResetMarginWarningForTesting();
    return window;
}

std::unique_ptr<QWidget> ContractTermsGalleryPage(int state)
{
    RegisterGridDrawingHandlers();  // as the terminal's start-up does
    CTradeData* data = GetTradeData();
    // The store is shared between pages: without this, state 0 built after state 1 would still
    // find levels 2 and 3.
    data->RemoveMarginLevelsOfSymbol(kGallerySymbol);
    if (state == 0) {
        AddLevel(1, 0, 1000, 1000);
    } else {
        // Each level starts where the one before ends (0 to 10, 10 to 50). The last starts at 50
        // with a maximum of 0, which lies below its minimum and so is no real upper bound.
        AddLevel(1, 0, 10, 1000);
        AddLevel(2, 10, 50, 2000);
        AddLevel(3, 50, 0, 5000);
    }
    data->SetListTime(1700000000);
    auto dialog = std::make_unique<CDlgSpecifications>();
    dialog->Fill(kTermsText);
    // Folded as a click on the expander folds it: the cell shows its folded picture.
    CGridCtrl* grid = dialog->Grid();
    paint::Rect cell;
    if (state == 2 && grid->GetCellRect(dialog->ExpanderRow(), 1, cell))
        grid->GetCell(dialog->ExpanderRow(), 1)->OnClick(grid, cell);
    return dialog;
}

int RenderDealerAccountPages(const QString& outDir)
{
    RegisterGridDrawingHandlers();
    GalleryPictureSaver save;
    const CTradeData* data = GetTradeData();
    // The first product of each symbol group, by code, that the dictionary knows.
    std::set<uint32_t> done;
    for (const auto& [code, product] : data->ProductsByCode()) {
        // The null test must come first, as the group is read through the symbol.
        if (!product->symbol || done.count(product->symbol->Groupid))
            continue;
        const auto codeId = CodeIdFromString(QString::fromStdString(product->source));
        const std::optional<std::string> text = BuildProductSpecJson(*data, codeId);
        if (!text)
            continue;
        // The group counts as done only once a text was built. If the first code of a group yields
        // none, the next code of that group gets its turn; after a success the rest are skipped.
        done.insert(product->symbol->Groupid);
        CDlgSpecifications dialog;
        dialog.Fill(*text, codeId);
        const QString name = QStringLiteral("contract-terms-%1").arg(code);
        save(FramedDialogPicture(dialog), QDir(outDir).filePath(name + QStringLiteral(".png")));
        PrintRows(qPrintable(name), dialog.Grid(), false);
    }
    CDlgAccount account;
    account.UpdateLangText();
    account.UpdateSkinColors();
    account.UpdateAccountInfo();
    save(account.grab().toImage(), QDir(outDir).filePath(QStringLiteral("account-summary.png")));
    PrintRows("account-summary", account.Grid(), true);
    std::fflush(stdout);
    return save.failed;
}
