/*
 * Drives a real quote list view in its own window and judges it by the prices that arrive. The run
 * opens the store session, then the trade session, and only then builds the view. Later steps
 * build on earlier ones: the tab is chosen before the scroll, the scroll comes before the sort,
 * and prices are awaited before the grid is saved. Waits poll a condition up to a limit, and only
 * the wait for grid prices fails the run when it times out.
 */
#include "quote/view/tools/report_view_live_check.h"

#include "data/headless_store_session.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "platform/locale_numbers.h"
#include "quote/tiles/tools/tool_trade_session.h"
#include "quote/view/report_view.h"
#include "ui/grid/grid_ctrl.h"

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

#include <cstdio>

namespace {

// Returns 1 after printing, so a caller can report and end with the exit code in one statement.
int ReportViewLiveFail(const QString& why)
{
    std::fprintf(stderr, "trader-gallery quote: %s\n", qPrintable(why));
    return 1;
}

// Finds a column by the id stored as item data in header row 0, so the answer follows the grid's
// own column order. It is -1 when no column has the id.
int ReportViewGridColumn(CGridCtrl* grid, int id)
{
    for (int c = 0; c < grid->GetColumnCount(); ++c)
        if (static_cast<int>(grid->GetItemData(0, c)) == id)
            return c;
    return -1;
}

// The rows from first on show a product and a bid.
bool ReportViewRowsLive(CReportView& view, int first, int count)
{
    CGridCtrl* grid = view.GridManager().Grid();
    // A missing bid column (-1) fails the first row tested, before GetItemText could be called
    // with it.
    const int bid = ReportViewGridColumn(grid, 3);
    for (int r = first; r < first + count; ++r)
        if (bid < 0 || view.GridManager().RowCode(r) <= 0 ||
            !platform::ParseDouble(grid->GetItemText(r, bid).toStdString()))
            return false;
    return true;
}

bool ReportViewSave(QWidget& window, const QString& dir, const QString& name)
{
    const QString path = QDir(dir).filePath(name);
    if (!window.grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

}  // namespace

bool ParseReportViewLiveOptions(const QStringList& args, ReportViewLiveOptions& options)
{
    bool list = false;
    // Starts after the program name and stops one short of the end, so an option given last
    // without a value is ignored.
    for (int i = 1; i + 1 < args.size(); ++i) {
        const QString& name = args[i];
        const QString& value = args[i + 1];
        if (name == QLatin1String("--out"))
            options.outDir = value;
        else if (name == QLatin1String("--dealer"))
            options.dealerDir = value;
        else if (name == QLatin1String("--account"))
            options.account = value;
        else if (name == QLatin1String("--password"))
            options.password = value;
        else if (name == QLatin1String("--list")) {
            bool ok = false;
            // Base 0 goes by the prefix: 0x10 gives 16 and 10 gives 10. Text that is not a number
            // leaves list false, and the parse then fails.
            options.listKey = value.toInt(&ok, 0);
            list = ok;
        } else if (name == QLatin1String("--row"))
            options.row = std::max(platform::LeadingInt(value), 1);
        else if (name == QLatin1String("--sort"))
            options.sortColumn = std::max(platform::LeadingInt(value), 0);
    }
    return list && !options.dealerDir.isEmpty();
}

int RunReportViewLiveCheck(const ReportViewLiveOptions& options)
{
    if (options.account.isEmpty() || options.password.isEmpty())
        return ReportViewLiveFail(QStringLiteral("--dealer needs --account and --password"));
    headless::StoreSession store;
    QString error;
    if (!store.Open(options.dealerDir, error))
        return ReportViewLiveFail(error);
    ToolTradeSession trade;
    if (!trade.Open(options.dealerDir, options.account, options.password, error))
        return ReportViewLiveFail(error);

    QWidget window;
    window.resize(1000, 700);
    // Declared after the window so that it is destroyed first. A parent widget deletes the
    // children it still has, which must not happen to an object on the stack.
    CReportView view;
    view.Create(&window, QRect(0, 0, 1000, 700));
    window.show();
    // The grid knows its rows on screen once the window is laid out and shown.
    const auto laidOut = [&] { return view.GridManager().Grid()->GetViewRequest()->rowCount < 100; };
    view.SetShowType(1);
    view.SelectInitialList();
    int tab = -1;
    for (const auto& [index, page] : view.TabStrip()->GetPageMap())
        if (page.key == options.listKey)
            tab = index;
    if (tab < 0)
        return ReportViewLiveFail(QStringLiteral("no tab shows the list 0x%1").arg(options.listKey, 0, 16));
    view.TabStrip()->SetCurPage(tab);
    view.OnTabChanged(tab);
    CGridCtrl* grid = view.GridManager().Grid();
    if (options.row > grid->m_nListTotal)
        return ReportViewLiveFail(QStringLiteral("the list has %1 rows").arg(grid->m_nListTotal));
    headless::StoreSession::RunUntil(laidOut, 5000);
    // The position counts pixels from the first row, so row 5 is four row heights down.
    grid->OnVScroll(SB_THUMBPOSITION, (options.row - 1) * CGridManager::kRowHeight);
    headless::StoreSession::RunUntil([&] { return grid->GetViewRequest()->firstRow == options.row; }, 2000);
    if (options.sortColumn > 0 && options.sortColumn < grid->GetColumnCount()) {
        grid->setFocus();
        view.OnHeaderClick(0, options.sortColumn);
    }

    // Copied, so the range that is checked and printed stays the same while the refreshes below go
    // on.
    const GridViewRequest shown = *grid->GetViewRequest();
    // With 50 rows in the list, 45 at the top and room for 30, this gives min(30, 6, 40) = 6, and
    // rows 45 to 50 are checked.
    const int rows = std::min({shown.rowCount, grid->m_nListTotal - shown.firstRow + 1, 40});
    std::printf("list 0x%x: %d rows, rows %d to %d on screen\n", options.listKey, grid->m_nListTotal, shown.firstRow,
                shown.firstRow + rows - 1);
    view.RefreshRows(1);
    // Each pass posts the changed markets before it refreshes the rows, then tests whether every
    // row in the range has a code and a bid that parses as a number.
    const bool live = headless::StoreSession::RunUntil([&] {
        GetData()->MarketData().PostChangedMarkets();
        view.RefreshRows(0);
        return ReportViewRowsLive(view, shown.firstRow, rows);
    }, 30000);
    if (!live)
        return ReportViewLiveFail(QStringLiteral("no live prices reached rows %1 on").arg(shown.firstRow));
    QDir().mkpath(options.outDir);
    bool saved = ReportViewSave(window, options.outDir, QStringLiteral("quote-list-live-grid.png"));
    const int bid = ReportViewGridColumn(grid, 3), ask = ReportViewGridColumn(grid, 2);
    for (int r = shown.firstRow; r < shown.firstRow + rows; ++r)
        std::printf("%d %s %s %s\n", r, qPrintable(CodeIdToString(view.GridManager().RowCode(r))),
                    qPrintable(grid->GetItemText(r, bid)), ask < 0 ? "-" : qPrintable(grid->GetItemText(r, ask)));

    // The result of this wait is not used: the tile picture is taken even if the first tile has no
    // bid by then.
    view.SetShowType(0);
    headless::StoreSession::RunUntil([&] {
        GetData()->MarketData().PostChangedMarkets();
        view.RefreshRows(0);
        const auto& tiles = view.TilePanel()->ActiveTiles();
        return !tiles.empty() && tiles.front()->Quote().bid > 0;
    }, 15000);
    // The save stands before "&& saved", so the tile picture is written even when the grid picture
    // failed.
    saved = ReportViewSave(window, options.outDir, QStringLiteral("quote-list-live-tiles.png")) && saved;
    return saved ? 0 : 1;
}
