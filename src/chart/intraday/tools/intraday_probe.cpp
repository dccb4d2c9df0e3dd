// trader-window-probe intraday: the intraday panes in an offscreen host.
//   intraday --dealer DIR fenshi CODE [--out FILE]
// binds the stores to the demo dealer of a folder, shows the product in the
// time-sharing chart with VOL and MACD, waits for the day's minutes (notice
// 8) and prints "fenshi CODE: N minutes, range LOW..HIGH" (the lowest and
// highest price shown); --out saves the chart as a picture.
//   intraday --dealer DIR ticklist CODE [--out FILE]
// binds the stores to the demo dealer of a folder, shows the product in the
// small and the full tick list, waits for its ticks (notice 10) and prints
// "ticklist CODE: N ticks, newest ID" (the full list's ticks on screen and
// the store's newest tick key); --out saves both lists as one picture.
//   intraday --dealer DIR sidepanel CODE [--out FILE]
// shows the product in the side panel (depth, market panel and small tick
// list), waits for its quote and ticks and prints "sidepanel CODE: bid B
// ask A last L" (the depth's best buy and sell level texts and the market
// panel's last price); --out saves the panel's picture.
//   intraday --dealer DIR --account A --password P quick-buy CODE LOTS
// logs the trading module in to the dealer, types the lots into the
// quick-trade panel in one-click mode and clicks its buy button; prints
// "quick buy CODE LOTS: sent" when the dealer opened the position.
//   intraday --dealer DIR tickview CODE [--out FILE]
// shows the product in the tick-list page (quick-trade panel over the small
// tick list), waits until its ticks and quote arrived through the page's own
// notices and prints "tickview CODE: N ticks, last L"; --out saves the page.
//   intraday --dealer DIR tickchart CODE
// shows the product in the tick chart (MACD under the prices), waits for its
// ticks (notice 10) and prints "tickchart CODE: range LOW..HIGH, MACD L
// lines" and the window of ticks: the newest, after a scroll to older ticks
// (once the server sent them) and after a zoom in.
//   intraday --dealer DIR tick CODE [--out FILE]
// shows the product in the tick chart (MACD under the prices), waits for its
// ticks and prints "tick CODE: N ticks, newest ID" (the ticks shown and the
// newest one's id); --out saves the painted chart.
// A malformed command line prints the usage and exits 2.
#include "chart/intraday/fen_bi_wnd.h"
#include "chart/intraday/tick_list_view.h"
#include "chart/intraday/full_fen_bi_wnd.h"
#include "chart/intraday/tick_wnd.h"
#include "chart/intraday/time_sharing_wnd.h"
#include "chart/intraday/tools/intraday_probe.h"
#include "chart/intraday/tools/quick_trade_probe.h"
#include "chart/intraday/tools/side_panel_fixture.h"
#include "chart/intraday/tools/time_sharing_fixture.h"
#include "chart/intraday/tools/time_sharing_gallery.h"
#include "data/price_format.h"
#include "data/headless_store_session.h"
#include "data/market_stores.h"
#include "platform/notice_codes.h"
#include "ui/controls/indicator_table.h"
#include "ui/virtual/virtual_screen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {


int Usage()
{
    std::fprintf(stderr, "usage: %s", kIntradayProbeUsage);
    return 2;
}

// The store session bound to the dealer folder and the product of a code.
bool OpenProduct(headless::StoreSession& session, const QString& dealer, const QString& code, SymbolInfo& product,
                 QString& error)
{
    if (!session.Open(dealer, error))
        return false;
    if (headless::FindProduct(code, product))
        return true;
    error = QStringLiteral("no product %1 in the dictionary").arg(code);
    return false;
}

// Hands every notice about the product to `update` until `done` (told
// whether a notice of `receivedCode` came) or 30 seconds.
void FollowProductNotices(headless::NoticeLog& log, int32_t codeId, int receivedCode,
                          const std::function<void()>& update, const std::function<bool(bool)>& done)
{
    bool received = false;
    headless::StoreSession::RunUntil(
        [&] {
            for (const headless::NoticeLog::Notice& notice : log.Take()) {
                if (notice.lParam != codeId && notice.lParam != -1)
                    continue;
                received = received || notice.code == receivedCode;
                update();
            }
            return done(received);
        },
        30000);
}

// The host's picture, as shown; false when it cannot be written.
bool SavePicture(CVirtualScreen& host, const QString& out)
{
    host.setAttribute(Qt::WA_DontShowOnScreen);
    host.show();
    QCoreApplication::processEvents();
    return host.grab().save(out);
}

// Saves the host's picture when asked, then closes the host before the
// stores; the probe's exit code.
int SaveAndClose(std::unique_ptr<CVirtualScreen>& host, headless::StoreSession& session, const QString& out)
{
    if (!out.isEmpty() && !SavePicture(*host, out))
        return IntradayProbeFail(QStringLiteral("cannot write %1").arg(out));
    host.reset();
    session.Unbind();
    return 0;
}

constexpr int kSmallListWidth = 300;
constexpr int kFullListWidth = 1000;
constexpr int kListHeight = 560;

int RunTickList(const QString& dealer, const QString& code, const QString& out)
{
    headless::StoreSession session;
    QString error;
    SymbolInfo product;
    if (!OpenProduct(session, dealer, code, product, error))
        return IntradayProbeFail(error);

    // The lists outlive their host.
    auto small = std::make_unique<CFenBiWnd>();
    auto full = std::make_unique<CFullFenBiWnd>();
    auto host = std::make_unique<CVirtualScreen>();
    host->resize(kSmallListWidth + kFullListWidth, kListHeight);
    host->CreateLayer(0);
    host->AddVirtualWnd(small.get(), nullptr, true, paint::Rect(0, 0, kSmallListWidth, kListHeight));
    host->AddVirtualWnd(full.get(), nullptr, true,
                        paint::Rect(kSmallListWidth, 0, kSmallListWidth + kFullListWidth, kListHeight));
    headless::NoticeLog log;
    GetData()->DetailData().AddObserver(&log);
    GetData()->MarketData().AddObserver(&log);
    small->SetActive(true);
    full->SetActive(true);
    small->SetProduct(product.codeId);  // subscribes the product's quotes
    full->SetProduct(product.codeId);

    // The history server answers in blocks: done a second after the last one.
    QElapsedTimer quiet;
    quiet.start();
    FollowProductNotices(
        log, product.codeId, platform::notice::TicksReceived,
        [&] {
            small->UpdateData(product.codeId, false);
            full->UpdateData(product.codeId, false);
            quiet.restart();
        },
        [&](bool received) {
            return received && full->m_ticks.count > 0 && small->m_ticks.count > 0 && quiet.elapsed() > 1000;
        });
    GetData()->DetailData().RemoveObserver(&log);
    GetData()->MarketData().RemoveObserver(&log);
    if (full->m_ticks.count <= 0)
        return IntradayProbeFail(QStringLiteral("no ticks of %1").arg(product.code));
    std::printf("ticklist %s: %d ticks, newest %u\n", qPrintable(product.code), full->m_ticks.count,
                full->m_ticks.newestIndex);
    return SaveAndClose(host, session, out);
}

constexpr int kSidePanelWidth = 300;
constexpr int kSidePanelHeight = 700;

int RunSidePanel(const QString& dealer, const QString& code, const QString& out)
{
    headless::StoreSession session;
    QString error;
    SymbolInfo product;
    if (!OpenProduct(session, dealer, code, product, error))
        return IntradayProbeFail(error);

    std::vector<std::unique_ptr<CVirtualWnd>> panes;  // outlive the host
    auto host = std::make_unique<CVirtualScreen>();
    host->resize(kSidePanelWidth, kSidePanelHeight);
    host->CreateLayer(0);
    headless::NoticeLog log;
    GetData()->MarketData().AddObserver(&log);
    GetData()->DetailData().AddObserver(&log);
    side_panel_fixture::UseSchemeCompareColours();
    // The small tick list subscribes the product: its quotes follow.
    const side_panel_fixture::SidePanel side = side_panel_fixture::AddSidePanel(
        *host, paint::Rect(0, 0, kSidePanelWidth, kSidePanelHeight), product.codeId, panes);
    const auto shown = [&] {
        return side.depth->m_quote.valid && side.market->m_quote.valid &&
               !side.depth->m_buyButtons[0].m_strText.isEmpty() && side.market->m_fields.size() > 0;
    };
    FollowProductNotices(
        log, product.codeId, platform::notice::TicksReceived,
        [&] {
            side.depth->UpdateData(product.codeId, false);
            side.market->UpdateData(product.codeId, false);
            side.list->UpdateData(product.codeId, false);
        },
        [&](bool) {
            return shown() && side.depth->m_quote.F(quote_record::kLast) > 0 && side.list->m_ticks.count > 0;
        });
    GetData()->MarketData().RemoveObserver(&log);
    GetData()->DetailData().RemoveObserver(&log);
    if (!shown())
        return IntradayProbeFail(QStringLiteral("no quote of %1").arg(product.code));
    std::printf("sidepanel %s: bid %s ask %s last %s\n", qPrintable(product.code),
                qPrintable(side.depth->m_buyButtons[0].m_strText), qPrintable(side.depth->m_sellButtons[0].m_strText),
                qPrintable(side.market->m_fields.front().value));
    return SaveAndClose(host, session, out);
}

constexpr int kTickViewWidth = 300;
constexpr int kTickViewHeight = 700;

int RunTickView(const QString& dealer, const QString& code, const QString& out)
{
    headless::StoreSession session;
    QString error;
    SymbolInfo product;
    if (!OpenProduct(session, dealer, code, product, error))
        return IntradayProbeFail(error);
    GetState()->m_bDataEnabled = 1;
    QWidget parent;
    parent.resize(kTickViewWidth, kTickViewHeight);
    parent.setAttribute(Qt::WA_DontShowOnScreen);
    auto view = std::make_unique<CFenbiView>();
    view->Create(&parent, QRect(0, 0, kTickViewWidth, kTickViewHeight));
    parent.show();
    view->SetProductWithKey(product.codeId, 0);
    // The page follows its own notices: nothing here feeds the panes.
    QElapsedTimer quiet;
    quiet.start();
    int shown = 0;
    headless::StoreSession::RunUntil(
        [&] {
            if (view->SmallList().m_ticks.count != shown) {
                shown = view->SmallList().m_ticks.count;
                quiet.restart();
            }
            return shown > 0 && view->TradePanel().m_quote.valid && quiet.elapsed() > 1000;
        },
        30000);
    if (shown <= 0 || !view->TradePanel().m_quote.valid)
        return IntradayProbeFail(QStringLiteral("no ticks or quote of %1").arg(product.code));
    std::printf("tickview %s: %d ticks, last %s\n", qPrintable(product.code), shown,
                qPrintable(FormatPrice(view->TradePanel().m_quote.F(quote_record::kLast),
                                       view->TradePanel().m_nPriceDigits, true)));
    QCoreApplication::processEvents();
    if (!out.isEmpty() && !parent.grab().save(out))
        return IntradayProbeFail(QStringLiteral("cannot write %1").arg(out));
    view.reset();
    session.Unbind();
    return 0;
}

constexpr int kChartWidth = 1332;
constexpr int kChartHeight = 700;

int RunTimeSharing(const QString& dealer, const QString& code, const QString& out)
{
    headless::StoreSession session;
    QString error;
    SymbolInfo product;
    if (!OpenProduct(session, dealer, code, product, error))
        return IntradayProbeFail(error);
    SetMarketValueTexts({&FormatPrice, &FormatVolume, &FormatAmount});  // as the terminal registers them
    // The sub-panes' formulas, where the formula list lacks them.
    time_sharing_fixture::InstallFormulas();

    auto chart = std::make_unique<CFenShiWnd>();  // outlives its host
    auto host = std::make_unique<CVirtualScreen>();
    host->resize(kChartWidth, kChartHeight);
    for (int layer = 0; layer < 3; ++layer)
        host->CreateLayer(layer);
    host->AddVirtualWnd(chart.get(), nullptr, true, paint::Rect(0, 0, kChartWidth, kChartHeight));
    chart->m_subIndicators[0].name = QStringLiteral("VOL");
    chart->m_subIndicators[1].name = QStringLiteral("MACD");
    chart->SetPaneVisible(1, 1);
    chart->SetPaneVisible(2, 1);
    headless::NoticeLog log;
    GetData()->UptrendData().AddObserver(&log);
    GetData()->MarketData().AddObserver(&log);
    chart->SetActive(true);
    chart->SetProduct(product.codeId, true);  // asks for the day

    FollowProductNotices(
        log, product.codeId, platform::notice::TrendReceived, [&] { chart->UpdateData(product.codeId, false); },
        [&](bool received) { return received && chart->m_nDaysLoaded > 0; });
    GetData()->UptrendData().RemoveObserver(&log);
    GetData()->MarketData().RemoveObserver(&log);
    if (chart->m_nDaysLoaded <= 0 || chart->m_shownPoints.empty())
        return IntradayProbeFail(QStringLiteral("no minutes of %1").arg(product.code));
    float low = chart->m_shownPoints.front()->price;
    float high = low;
    for (const UptrendItem* point : chart->m_shownPoints) {
        low = std::min(low, point->price);
        high = std::max(high, point->price);
    }
    std::printf("fenshi %s: %zu minutes, range %s..%s\n", qPrintable(product.code), chart->m_shownPoints.size(),
                qPrintable(FormatPrice(low, chart->m_nDigits, true)),
                qPrintable(FormatPrice(high, chart->m_nDigits, true)));
    return SaveAndClose(host, session, out);
}

// The tick window as a person checks it: ids, following or anchored, width.
void PrintTickWindow(const char* what, const CTickWnd& chart)
{
    const int first = chart.First();
    const int last = first + chart.Count() - 1;
    std::printf("  %s: %d ticks %d..%d %s, %.3f px per tick\n", what, chart.Count(), chart.TickId(first),
                chart.TickId(last), chart.m_nAnchorId == -1 ? "following" : "anchored", chart.m_dPixelsPerTick);
}

// live: the chart as it follows the dealer's ticks, painted; else the
// window's moves as well.
int RunTickChart(const QString& dealer, const QString& code, const QString& out, bool live)
{
    headless::StoreSession session;
    QString error;
    SymbolInfo product;
    if (!OpenProduct(session, dealer, code, product, error))
        return IntradayProbeFail(error);
    SetMarketValueTexts({&FormatPrice, &FormatVolume, &FormatAmount});  // as the terminal registers them
    time_sharing_fixture::InstallFormulas();  // MACD, where the formula list lacks it
    auto chart = std::make_unique<CTickWnd>();  // outlives its host
    auto host = std::make_unique<CVirtualScreen>();
    host->resize(kChartWidth, kChartHeight);
    for (int layer = 0; layer < 3; ++layer)
        host->CreateLayer(layer);
    host->AddVirtualWnd(chart.get(), nullptr, true, paint::Rect(0, 0, kChartWidth, kChartHeight));
    headless::NoticeLog log;
    GetData()->DetailData().AddObserver(&log);
    GetData()->MarketData().AddObserver(&log);
    chart->SetActive(true);
    chart->SetProduct(product.codeId, true);  // asks for the newest ticks
    QElapsedTimer quiet;
    quiet.start();
    FollowProductNotices(
        log, product.codeId, platform::notice::TicksReceived,
        [&] {
            chart->UpdateData(product.codeId, false);
            quiet.restart();
        },
        [&](bool received) { return received && chart->Count() > 0 && quiet.elapsed() > 1000; });
    if (chart->Count() <= 0)
        return IntradayProbeFail(QStringLiteral("no ticks of %1").arg(product.code));
    if (live) {
        GetData()->DetailData().RemoveObserver(&log);
        GetData()->MarketData().RemoveObserver(&log);
        std::printf("tick %s: %d ticks, newest %d\n", qPrintable(product.code), chart->Count(),
                    chart->TickId(chart->First() + chart->Count() - 1));
        return SaveAndClose(host, session, out);
    }
    std::printf("tickchart %s: range %s..%s, %s %d lines\n", qPrintable(product.code),
                qPrintable(FormatPrice(float(chart->m_stack[0].minValue), chart->m_nDigits, true)),
                qPrintable(FormatPrice(float(chart->m_stack[0].maxValue), chart->m_nDigits, true)),
                qPrintable(chart->m_subIndicators[0].name), chart->m_subIndicators[0].LineCount());
    PrintTickWindow("newest", *chart);
    // The store holds only what was asked for: the first scroll asks the
    // server for older ticks, the one after their arrival shows them.
    const int newestFirst = chart->TickId(chart->First());
    chart->ScrollLeft();
    FollowProductNotices(
        log, product.codeId, platform::notice::TicksReceived, [] {},
        [&](bool received) {
            if (received)
                chart->ScrollLeft();
            return chart->Count() > 0 && chart->TickId(chart->First()) < newestFirst;
        });
    GetData()->DetailData().RemoveObserver(&log);
    GetData()->MarketData().RemoveObserver(&log);
    PrintTickWindow("scrolled left", *chart);
    chart->ZoomIn();
    PrintTickWindow("zoomed in", *chart);
    return SaveAndClose(host, session, QString());
}

int Run(const QStringList& args)
{
    QString dealer, out, account, password;
    QStringList rest;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--dealer") && i + 1 < args.size())
            dealer = args[++i];
        else if (args[i] == QLatin1String("--account") && i + 1 < args.size())
            account = args[++i];
        else if (args[i] == QLatin1String("--password") && i + 1 < args.size())
            password = args[++i];
        else if (args[i] == QLatin1String("--out") && i + 1 < args.size())
            out = args[++i];
        else
            rest << args[i];
    }
    if (!dealer.isEmpty() && rest.size() == 3 && rest[0] == QLatin1String("quick-buy"))
        return RunQuickBuy(dealer, account, password, rest[1], rest[2]);
    if (dealer.isEmpty() || rest.size() != 2)
        return Usage();
    if (rest[0] == QLatin1String("fenshi"))
        return RunTimeSharing(dealer, rest[1], out);
    if (rest[0] == QLatin1String("ticklist"))
        return RunTickList(dealer, rest[1], out);
    if (rest[0] == QLatin1String("sidepanel"))
        return RunSidePanel(dealer, rest[1], out);
    if (rest[0] == QLatin1String("tickview"))
        return RunTickView(dealer, rest[1], out);
    if (rest[0] == QLatin1String("tickchart"))
        return RunTickChart(dealer, rest[1], QString(), false);
    if (rest[0] == QLatin1String("tick"))
        return RunTickChart(dealer, rest[1], out, true);
    return Usage();
}

}  // namespace

const char kIntradayProbeUsage[] =
    "trader-window-probe intraday --dealer DIR fenshi CODE [--out FILE]\n"
    "       trader-window-probe intraday --dealer DIR ticklist CODE [--out FILE]\n"
    "       trader-window-probe intraday --dealer DIR sidepanel CODE [--out FILE]\n"
    "       trader-window-probe intraday --dealer DIR tickview CODE [--out FILE]\n"
    "       trader-window-probe intraday --dealer DIR tickchart CODE\n"
    "       trader-window-probe intraday --dealer DIR tick CODE [--out FILE]\n"
    "       trader-window-probe intraday --dealer DIR --account A --password P quick-buy CODE LOTS\n";

int RunIntradayProbe(int argc, char** argv)
{
    QApplication app(argc, argv);
    return Run(QCoreApplication::arguments());
}
