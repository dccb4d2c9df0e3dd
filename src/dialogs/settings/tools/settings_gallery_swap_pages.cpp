/*
 * Fills the swap report window from a canned answer or from a running dealer, in both cases
 * through the window's own query: SetRange, then OnQuery, then an answer that ends the busy state.
 * The fixture swaps out the fetch and delivers the answer itself; the dealer path lets the HTTP
 * client fetch and pumps events until the window is idle. Both can change the shared
 * configuration's report address, and the dealer path also sets the shared HTTP client's
 * certificate file for the length of the query.
 */
#include "dialogs/settings/tools/settings_gallery_swap_pages.h"

#include "app/config/config.h"
#include "app/http/http_client.h"
#include "app/lang/lang_public.h"
#include "dialogs/settings/query_page_bar.h"
#include "dialogs/settings/swap_report_dlg.h"
#include "quote/tiles/tools/tool_trade_session.h"
#include "ui/grid/grid_ctrl.h"
#include "ui/tools/gallery_picture_saver.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

// A fixture answer as the dealer writes it.
constexpr char kGalleryAnswer[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<Result Code="QM_RET_OK" TotalCount="36">
<Swap time="2026-12-10" code="EURUSD" swap_long="-6.50" swap_short="1.20" interest_mode="1"/>
<Swap time="2026-12-10" code="GBPUSD" swap_long="-6.50" swap_short="1.20" interest_mode="1"/>
<Swap time="2026-12-10" code="USDJPY" swap_long="-6.50" swap_short="1.20" interest_mode="1"/>
<Swap time="2026-12-10" code="XAUUSD" swap_long="-25.00" swap_short="8.00" interest_mode="1"/>
<Swap time="2026-12-09" code="EURUSD" swap_long="-6.50" swap_short="1.20" interest_mode="3"/>
<Swap time="2026-12-09" code="GBPUSD" swap_long="-6.50" swap_short="1.20" interest_mode="3"/>
<Swap time="2026-12-09" code="USDJPY" swap_long="-6.50" swap_short="1.20" interest_mode="3"/>
<Swap time="2026-12-09" code="XAUUSD" swap_long="-25.00" swap_short="8.00" interest_mode="3"/>
<Swap time="2026-12-08" code="EURUSD" swap_long="-6.50" swap_short="1.20" interest_mode="1"/>
<Swap time="2026-12-08" code="GBPUSD" swap_long="-6.50" swap_short="1.20" interest_mode="1"/>
</Result>
)";

// Joins the cells of a row with single spaces and keeps empty ones, so an empty cell shows as two
// spaces in a row.
void PrintRows(CDlgIntrest& window)
{
    CGridCtrl* grid = window.Grid();
    for (int row = grid->GetFixedRowCount(); row < grid->GetRowCount(); ++row) {
        QStringList cells;
        for (int col = 0; col < grid->GetColumnCount(); ++col)
            cells << grid->GetItemText(row, col);
        std::printf("%s\n", qPrintable(cells.join(QLatin1Char(' '))));
    }
}

}  // namespace

std::unique_ptr<QWidget> SwapReportGalleryPage(int state)
{
    TradingModule().languageCode = LanguageCodeForIndex(GetLangPublic()->GetLanguage());
    // Any address: the fixture's fetch asks nothing of it.
    if (GetConfig()->m_strReportUrl.isEmpty())
        GetConfig()->m_strReportUrl = QStringLiteral("https://reports.example/report");
    auto window = std::make_unique<CDlgIntrest>();
    window->SetRange(QDate(2026, 12, 1), QDate(2026, 12, 10));
    window->UpdateLangText();
    // The fixture's fetch writes nothing: the page stays busy until it is answered here.
    window->SetFetchForTesting([](const QString&, const QString&, int, QObject*) {});
    window->OnQuery(0);
    if (state == 0) {
        // OnQuery gave the request this number. It names the answer file and travels with the
        // message below, so it can only be read once the query has started. State 1 skips this
        // block and therefore stays busy.
        const int request = window->RunningRequest();
        QFile file(CDlgIntrest::AnswerFile(request));
        if (file.open(QIODevice::WriteOnly))
            file.write(kGalleryAnswer);
        // Closing flushes the bytes to disk before the message tells the window that the file is
        // complete. The answer holds 10 rows but a TotalCount of 36, so the total describes the
        // whole query and not the rows sent.
        file.close();
        platform::SendWindowMessage(window.get(), platform::msg::DownloadDone, 1, request);
    }
    return window;
}

int RenderDealerSwapReport(const QString& dealerDir, const QString& outDir)
{
    QString error;
    const int web = DealerWebPort(dealerDir, error);
    if (web == 0) {
        std::fprintf(stderr, "trader-gallery settings: %s\n", qPrintable(error));
        return 1;
    }
    // The dealer's report address and certificate, as the demo configuration names them.
    GetConfig()->m_strReportUrl = QStringLiteral("https://127.0.0.1:%1/report").arg(web);
    GetHttpClient()->SetTrustedCaFile(QDir(dealerDir).filePath(QStringLiteral("secrets/tls_cert.pem")));

    CDlgIntrest window;
    const QDate today = QDate::currentDate();
    // Both ends count, so going back 29 days makes 30: for 30 June the range starts on 1 June.
    window.SetRange(today.addDays(-29), today);
    window.OnQuery(0);
    const QDeadlineTimer deadline(30000);
    // The answer arrives through the event loop, so the loop must keep running here; a plain sleep
    // would leave the window busy until the 30 second deadline.
    while (window.Busy() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Cleared before the result is looked at, so the failure return and the normal one both leave
    // the shared client without the dealer's certificate.
    GetHttpClient()->SetTrustedCaFile({});
    CDlgQueryPage* bar = window.PageBar();
    // Being idle does not mean success: a failed query also ends, with its reason as the status
    // text. Any text other than resource 15072 is treated as failure and printed.
    if (window.Busy() || bar->StatusText() != LoadTextRes(15072)) {
        std::fprintf(stderr, "trader-gallery settings: swap report: %s\n",
                     window.Busy() ? "no answer" : qPrintable(bar->StatusText()));
        return 1;
    }
    std::printf("[swap-report]\nTotalCount %lld, page %d/%d\n", static_cast<long long>(window.LastTotalCount()),
                bar->CurrentPage(), bar->PageCount());
    PrintRows(window);
    GalleryPictureSaver save;
    save(window.grab().toImage(), QDir(outDir).filePath(QStringLiteral("swap-report.png")));
    return save.failed;
}
