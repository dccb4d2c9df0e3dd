// The session hub: login, the initial download, draining queued updates and
// the quote hook. The dealer runs in-process with its lowest password-hash cost.
#include "trade/hub/session_hub.h"
#include "bench/served_dealer.h"
#include "trade/store/trade_data.h"

#include "app/config/config.h"
#include "app/log/log_writer.h"
#include "data/market_stores.h"
#include "libs/clientstore/client_store.h"
#include "libs/langtext/text_res.h"
#include "platform/app_paths.h"
#include "data/price_format.h"
#include "platform/notice_codes.h"
#include "platform/window_message.h"
#include "trade/hub/trade_notice_center.h"
#include "libs/gateway/ack_commands.h"
#include "libs/protocol/command_codes.h"
#include "libs/protocol/record_codec.h"
#include "server/dealer_secrets.h"
#include "server/dealer_server.h"
#include "server/dealing_core.h"
#include "server/password_hash.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <array>
#include <memory>
#include <vector>

namespace {

// Answers the hub's questions about the login form with two preset strings and drops the step and
// state reports. Both strings must be set before StartLogin; the cases that never log in leave
// them empty.
struct FixedLoginView : IHubLoginView {
    void SetLoginStep(int, int, int) override {}
    void SetLoginUiState(int) override {}
    QString AccountText() const override { return account; }
    QString PasswordText() const override { return password; }
    QString account, password;
};

// The user of a logged-in terminal, with its UserData/<user>/ folder in the
// program's own data folder.
bool LogInUser(const QString& name)
{
    // EnsureUserDir runs only once the user is set, and an empty path from it counts as failure.
    return GetConfig()->SetCurrentUser(name, QString(), 0) && !GetConfig()->EnsureUserDir().isEmpty();
}

// Times a login from StartLogin(false) until the hub's autoRelogin() turns true. The dealer,
// account and hub are made once and shared by the rounds; StartLogin(true) and one pass of the
// event loop between rounds are kept out of the time.
void BM_LoginThroughTheHub(benchmark::State& state)
{
    state.counters["budget_ms"] = 100;
    QTemporaryDir dir;
    dealer::DealerCore core(bench::DealerOptions(dir));
    QString error;
    uint32_t account = 0;
    QByteArray password;
    dealer::DealerServer server(core);
    // The order matters and || keeps it: the core is opened, then the account is made, then the
    // server starts, and the first failure skips the rest with its text in `error`. CreateAccount
    // also fills in the account number and password that the view hands out later.
    if (!core.Open(&error) || !core.CreateAccount("13800000000", 10000, &account, &password, &error) ||
        !server.Start(dir.path(), dealer::DealerPorts::Ephemeral(), &error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    // The hub is given the certificate from the dealer's own folder as trusted, since this dealer
    // exists only for the run.
    QFile cert(dealer::SecretsIn(dir.path()).tlsCertPath);
    cert.open(QIODevice::ReadOnly);
    const QByteArray pem = cert.readAll();
    FixedLoginView view;
    view.account = QString::number(account);
    view.password = QString::fromUtf8(password);
    CTradeData tradeData;
    CPelmoraDlg hub(&tradeData, &view);
    hub.SetTrustedCertificates(pem);
    // The ports are ephemeral, so the trade port is known only from the started server.
    hub.SetTradeHosts({{QStringLiteral("127.0.0.1"), server.ports().trade}});
    for (auto _ : state) {
        hub.StartLogin(false);
        // The login advances through events, so the wait has to keep processing them. With nothing
        // pending, processEvents returns at once, which makes this a poll and not a sleep; 5 ms is
        // the longest it goes on before the flag is looked at again.
        while (!hub.autoRelogin())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.PauseTiming();
        hub.StartLogin(true);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
// Wall time is what counts here: CPU time of this thread would leave out waiting on the
// connection.
BENCHMARK(BM_LoginThroughTheHub)->Unit(benchmark::kMillisecond)->UseRealTime();

// Encodes the record into a frame and decodes it again with DecodeServerCommand, so the queue gets
// commands built by the decoder and not by hand. The unique pointer is released, so the caller has
// the raw pointer to pass on; the callers here give it straight to PushCommand.
template <class Record>
CQmr7AckCmd* Command(uint16_t code, const Record& record)
{
    protocol::Frame frame;
    frame.code = code;
    frame.body = protocol::EncodeRecord(record);
    return DecodeServerCommand(frame).release();
}

// A window that shows each notice in the current language, as the status
// bar and the trade panel do.
struct NoticeReader : platform::MessageWindow<QObject> {
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
    {
        // For this message wParam carries a pointer to the notice. It is read during the call and
        // not kept.
        if (m.message == platform::msg::TradeNotice) {
            const auto* item = reinterpret_cast<const TradeNoticeItem*>(m.wParam);
            const int lang = CTextRes::GetInstance()->GetLangType();
            chars += item->TitleIn(lang).size() + item->TextIn(lang).size();
        }
        return 0;
    }
    qsizetype chars = 0;
};

// 100,000 queued position and order updates on existing records drained
// (log level 1), the notices written from the installation's text tables
// as the terminal's are; with `reader`, each notice is read as it comes.
void DrainPositionAndOrderUpdates(benchmark::State& state, NoticeReader* reader)
{
    // Each round makes 50,000 position and 50,000 order updates over 1,000 records of each kind,
    // so every record is updated 50 times a round.
    constexpr uint32_t kRecords = 1000;
    constexpr int kUpdates = 100000;
    const int level = GetLogLevel();
    SetLogLevel(1);
    // The folder is set before the old text instance is destroyed, so that the next GetInstance()
    // starts from the installation's tables.
    platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/"));
    CTextRes::DestroyInstance();
    // Runs on the early returns too. Being declared before the hub, it is destroyed after it, so
    // the log level and text tables stay in place until the hub is gone.
    const auto restore = qScopeGuard([level] {
        SetLogLevel(level);
        platform::SetInstallDirForTesting({});
        CTextRes::DestroyInstance();
    });
    // Without the tables the notices would lack their texts and the drain would be timed on less
    // work, so the case stops here.
    if (!CTextRes::GetInstance()->Table(2)->Has(70023)) {
        state.SkipWithError("no text tables in the installation");
        return;
    }
    if (!LogInUser(QStringLiteral("13800000000"))) {
        state.SkipWithError("no user folder");
        return;
    }
    FixedLoginView view;
    CTradeData tradeData;
    CPelmoraDlg hub(&tradeData, &view);
    // Registered before the first drain, so the reader is there for the notices of the added
    // records as well. The caller owns it and keeps it alive longer than the hub.
    if (reader)
        hub.notices().RegisterWindow(reader);
    // Calling the hub's handler directly with this message drains the queue within the call, with
    // no event loop in between.
    const platform::WindowMessage drain{platform::msg::TradeQueue, 0, 0, nullptr};
    std::vector<_st_Data2_Pos> positions(kRecords);
    std::vector<QMR7_DATA_ORDER> orders(kRecords);
    // Ids start at 1 and differ within each kind, so that each later update names one record.
    for (uint32_t i = 0; i < kRecords; ++i) {
        positions[i].posid = i + 1;
        positions[i].Status = kPositionStateOpen;
        positions[i].dr = 1;
        positions[i].volume = 1;
        positions[i].symbol = QStringLiteral("EURUSD");
        tradeData.PushCommand(Command(protocol::kCmdPositionAdd, positions[i]));
        orders[i].id = i + 1;
        orders[i].type = 2;
        orders[i].status = 1;
        orders[i].symbol = QStringLiteral("EURUSD");
        tradeData.PushCommand(Command(protocol::kCmdOrderAdd, orders[i]));
    }
    // Applies the 2,000 additions outside the timed part; the updates measured below then meet
    // existing records.
    hub.OnWindowMessage(drain);
    for (auto _ : state) {
        // Encoding, decoding and queueing 100,000 commands is preparation, so the clock stands
        // still until the queue is full.
        state.PauseTiming();
        for (int n = 0; n < kUpdates / 2; ++n) {
            _st_Data2_Pos& p = positions[n % kRecords];
            p.stoploss = n % 2 ? 1.0 : 0.0;
            tradeData.PushCommand(Command(protocol::kCmdPositionUpdate, p));
            QMR7_DATA_ORDER& o = orders[n % kRecords];
            // An order comes round every 1,000 steps, so its price moves by 0.001 each time: order
            // 0 gets 1.0, 1.001 and so on up to 1.049.
            o.price = 1.0 + n * 1e-6;
            tradeData.PushCommand(Command(protocol::kCmdOrderUpdate, o));
        }
        state.ResumeTiming();
        hub.OnWindowMessage(drain);
    }
    state.counters["notices"] = static_cast<double>(hub.notices().History().size());
    if (!reader)
        state.counters["budget_ms"] = 200;
}

// Budget: the drain in at most 200 ms, no windows.
void BM_DrainPositionAndOrderUpdates(benchmark::State& state) { DrainPositionAndOrderUpdates(state, nullptr); }
// The count is fixed because the library would otherwise choose it from the timed part alone,
// while the untimed filling is repeated in each round.
BENCHMARK(BM_DrainPositionAndOrderUpdates)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same with a window reading each notice in the current language; beside
// the budgeted case, for comparison.
void BM_DrainWithNoticesShown(benchmark::State& state)
{
    NoticeReader reader;
    DrainPositionAndOrderUpdates(state, &reader);
}
BENCHMARK(BM_DrainWithNoticesShown)->Unit(benchmark::kMillisecond)->Iterations(5);

// The dealer's product table grown to 2,000 symbols by copies of its first
// product; written next to the dealer's data.
QString WriteLargeProductTable(const QString& dir)
{
    // Returns the path of the new table, or an empty string when reading or writing fails; the
    // caller tests for that before it opens the dealer.
    QFile in(QStringLiteral(TRADER_DEALER_PRODUCTS));
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QJsonObject root = QJsonDocument::fromJson(in.readAll()).object();
    QJsonArray products = root.value(QStringLiteral("products")).toArray();
    // The source table needs at least one product, as this one is the pattern for the copies.
    const QJsonObject model = products.first().toObject();
    // The loop runs on the table's size and not on i, so the original products count towards the
    // 2,000. With 10 originals, i goes from 0 to 1989: ids 5000 to 6989, codes FX0000 to FX1989,
    // markets "6000" to "7989". These three fields are replaced to keep the copies apart; the
    // others stay as in the pattern.
    for (int i = 0; products.size() < 2000; ++i) {
        QJsonObject p = model;
        p[QStringLiteral("id")] = 5000 + i;
        p[QStringLiteral("code")] = QStringLiteral("FX%1").arg(i, 4, 10, QLatin1Char('0'));
        p[QStringLiteral("market")] = QString::number(6000 + i);
        products.append(p);
    }
    root[QStringLiteral("products")] = products;
    const QString path = dir + QStringLiteral("/products-2000.json");
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(root).toJson()) < 0)
        return {};
    return path;
}

// Budget: from the login to the shown workspace with 2,000 symbols and
// 10,000 positions and orders, at most 2 s with a cold list cache; arg 1
// reports a warm cache.
void BM_InitialDownload(benchmark::State& state)
{
    const bool warm = state.range(0) == 1;
    const int level = GetLogLevel();
    SetLogLevel(1);
    QTemporaryDir dir;
    // Set before LogInUser, so that the user's folder is made in the temporary directory, which
    // the dealer uses too.
    platform::SetDataDirForTesting(dir.path());
    dealer::DealerCore::Options o;
    o.dataDir = dir.path();
    o.productsPath = WriteLargeProductTable(dir.path());
    o.scryptCost = dealer::kTestScryptCost;
    dealer::DealerCore core(o);
    QString error;
    uint32_t account = 0;
    QByteArray password;
    dealer::DealerServer server(core);
    if (o.productsPath.isEmpty() || !core.Open(&error) ||
        !core.CreateAccount("13800000000", 1e12, &account, &password, &error) ||
        !server.Start(dir.path(), dealer::DealerPorts::Ephemeral(), &error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    // Even rounds send market orders, which become positions, and odd ones send limits, which stay
    // orders: 5,000 of each.
    for (int i = 0; i < 10000; ++i) {
        dealer::OrderRequest r;
        r.accountId = account;
        r.type = i % 2 ? dealer::kOrderLimit : dealer::kOrderMarket;
        r.dir = dealer::kBuy;
        r.symbol = "EURUSD";
        r.volume = 0.01;
        r.price = i % 2 ? 0.5 : 0.0;  // limits far below the market stay working
        const dealer::DealerEvents events = core.SubmitOrder(r);
        // Only the first order is checked; an empty event list means it was refused.
        if (i == 0 && events.empty()) {
            state.SkipWithError("the dealer refused a market order");
            return;
        }
    }
    if (!LogInUser(QString::number(account))) {
        state.SkipWithError("no user folder");
        return;
    }
    QFile cert(dealer::SecretsIn(dir.path()).tlsCertPath);
    cert.open(QIODevice::ReadOnly);
    FixedLoginView view;
    view.account = QString::number(account);
    view.password = QString::fromUtf8(password);
    CTradeData tradeData;
    CPelmoraDlg hub(&tradeData, &view);
    hub.SetTrustedCertificates(cert.readAll());
    hub.SetTradeHosts({{QStringLiteral("127.0.0.1"), server.ports().trade}});
    // Drops an instance left from before, so that the warm case gets one created after the data
    // folder and user were set.
    CClientStore::ReleaseInstance();
    if (warm)
        hub.SetListCache(CClientStore::GetInstance());
    // Ends later than the plain login case does: it waits for the main window to be shown, which
    // is the end of the download.
    auto login = [&] {
        hub.StartLogin(false);
        while (!hub.download().mainWindowShown)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    auto logout = [&] {
        hub.LogoutAndReset();
        QCoreApplication::processEvents();
    };
    // This login fills the list cache. It is not timed, because the clock starts only with the
    // loop over `state`.
    if (warm) {
        login();
        logout();
    }
    size_t products = 0, rows = 0;
    for (auto _ : state) {
        login();
        state.PauseTiming();
        // Counted before logout(), which resets the session's data.
        products = tradeData.ProductsBySource().size();
        rows = tradeData.PositionCount() + tradeData.OrderCount();
        logout();
        state.ResumeTiming();
    }
    state.counters["products"] = static_cast<double>(products);
    state.counters["positions_orders"] = static_cast<double>(rows);
    state.counters["budget_ms"] = 2000;
    CClientStore::ReleaseInstance();
    platform::SetDataDirForTesting({});
    SetLogLevel(level);
}
BENCHMARK(BM_InitialDownload)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// 2,000 tradable products with quotes in the quote store; the first holds
// `rows` open positions.
struct QuotedProducts {
    // Fills the dictionary, then a quote and a trade product for each code, and last the position
    // rows. The three are tied together by the id that CodeIdFromString gives for the same source
    // text.
    explicit QuotedProducts(int rows)
    {
        std::vector<SymbolInfo> dict;
        for (int i = 0; i < kProducts; ++i) {
            const QString source = Source(i);
            SymbolInfo e;
            e.codeId = CodeIdFromString(source);
            e.SetMarketKey(kForexKey);
            e.code = e.name = source;
            e.digits = 5;
            e.companyMask = ~0ull;
            dict.push_back(e);
        }
        GetData()->Dict().SetSymbols(dict);
        for (int i = 0; i < kProducts; ++i) {
            const int32_t id = CodeIdFromString(Source(i));
            std::array<uint8_t, quote_record::kSize> r{};
            using namespace quote_record;
            // Every price is 1.1 except the sell price, which is 0.0002 higher.
            for (size_t off : {kPrevClose, kOpen, kHigh, kLow, kLast, kBuy})
                PutF(r.data(), off, 1.1f);
            PutF(r.data(), kSell, 1.1002f);
            PutU32(r.data(), kTime, 1700000000);
            PutU32(r.data(), kMarketKey, kForexKey);
            PutU32(r.data(), kCodeId, static_cast<uint32_t>(id));
            GetData()->MarketData().SaveOneMarket(id, r.data(), r.size(), 1);

            auto s = std::make_unique<QMR7_DATA_SYMBOL>();
            s->Name = s->Source = Source(i);
            s->Digits = 5;
            s->ContractSize = 100000;
            s->marginInitial = 1000;
            auto p = std::make_unique<TradeProduct>();
            p->name = p->source = Source(i).toStdString();
            p->code = Source(i);
            // A plain pointer: the symbol is owned by `symbols`, and it stays at its address when
            // the unique pointer is moved there or the vector grows.
            p->symbol = s.get();
            p->quoteCodeId = static_cast<uint32_t>(id);
            symbols.push_back(std::move(s));
            tradeData.AddProduct(std::move(p));
        }
        TradeProduct* first = tradeData.FindProductBySource(Source(0).toStdString());
        for (int n = 0; n < rows; ++n) {
            auto row = std::make_unique<QMR7_CHICANG_INDENT>();
            row->idText = QString::number(n + 1);
            row->code = Source(0).toStdString();
            row->lots = 0.1;
            // Directions alternate, so both sides are worked out, and the open price of 1.09
            // differs from both quoted prices.
            row->direction = n % 2 ? 2 : 1;
            row->openPrice = 1.09;
            row->product = first;
            tradeData.AddPositionRow(std::move(row));
        }
    }
    // The quote store and dictionary are global and outlive this object, so they are emptied for
    // the cases that follow.
    ~QuotedProducts()
    {
        GetData()->MarketData().Clear();
        GetData()->Dict().SetSymbols({});
    }
    static QString Source(int i)
    {
        // Four characters: P, a letter for the hundreds, then tens and ones. 0 gives PA00, 1234
        // gives PM34 and 1999 gives PT99. The letter stays within A to Z up to 2599, which bounds
        // kProducts.
        const char text[] = {'P', static_cast<char>('A' + i / 100), static_cast<char>('0' + i / 10 % 10),
                             static_cast<char>('0' + i % 10), 0};
        return QString::fromLatin1(text);
    }

    static constexpr int kProducts = 2000;
    static constexpr uint32_t kForexKey = 0x080301;
    // Declared before tradeData, so the symbols are destroyed after the products that point to
    // them.
    std::vector<std::unique_ptr<QMR7_DATA_SYMBOL>> symbols;
    CTradeData tradeData;
    FixedLoginView view;
    // Declared last and so destroyed first, while the trade data and view it was given still
    // exist.
    CPelmoraDlg hub{&tradeData, &view};
};

// Budget: one product's quote with 1,000 open positions on it in at most 1 ms.
void BM_QuoteHookOneProduct(benchmark::State& state)
{
    const int level = GetLogLevel();
    SetLogLevel(1);
    QuotedProducts products(1000);
    // The message names the product by its code id; it is the first one, which holds all the
    // position rows. The stored quote stays the same from round to round.
    const platform::WindowMessage quote{platform::msg::Notify, platform::notice::QuoteChanged,
                                        CodeIdFromString(QuotedProducts::Source(0)), nullptr};
    for (auto _ : state)
        products.hub.OnWindowMessage(quote);
    state.counters["budget_ms"] = 1;
    SetLogLevel(level);
}
BENCHMARK(BM_QuoteHookOneProduct)->Unit(benchmark::kMillisecond);

// Budget: the quotes of all 2,000 products applied in at most 10 ms.
void BM_UpdateAllProductQuotes(benchmark::State& state)
{
    const int level = GetLogLevel();
    SetLogLevel(1);
    // No position rows, so the time is that of the products' quotes alone.
    QuotedProducts products(0);
    for (auto _ : state)
        products.hub.UpdateProductQuotes(0);
    state.counters["budget_ms"] = 10;
    SetLogLevel(level);
}
BENCHMARK(BM_UpdateAllProductQuotes)->Unit(benchmark::kMillisecond);

}  // namespace
