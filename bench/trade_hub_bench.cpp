// Time from StartLogin to the accepted login information, dealer in-process
// with its lowest password-hash cost.
#include "trade/hub/session_hub.h"
#include "trade/store/trade_data.h"

#include "app/log/log_writer.h"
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
#include <QTemporaryDir>

namespace {

struct FixedLoginView : IHubLoginView {
    void SetLoginStep(int, int, int) override {}
    void SetLoginUiState(int) override {}
    QString AccountText() const override { return account; }
    QString PasswordText() const override { return password; }
    QString account, password;
};

void BM_LoginThroughTheHub(benchmark::State& state)
{
    QTemporaryDir dir;
    dealer::DealerCore::Options o;
    o.dataDir = dir.path();
    o.productsPath = QStringLiteral(TRADER_DEALER_PRODUCTS);
    o.scryptCost = dealer::kTestScryptCost;
    dealer::DealerCore core(o);
    QString error;
    uint32_t account = 0;
    QByteArray password;
    dealer::DealerServer server(core);
    if (!core.Open(&error) || !core.CreateAccount("13800000000", 10000, &account, &password, &error) ||
        !server.Start(dir.path(), dealer::DealerPorts::Ephemeral(), &error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    QFile cert(dealer::SecretsIn(dir.path()).tlsCertPath);
    cert.open(QIODevice::ReadOnly);
    const QByteArray pem = cert.readAll();
    FixedLoginView view;
    view.account = QString::number(account);
    view.password = QString::fromUtf8(password);
    CTradeData tradeData;
    CPelmoraDlg hub(&tradeData, &view);
    hub.SetTrustedCertificates(pem);
    hub.SetTradeHosts({{QStringLiteral("127.0.0.1"), server.ports().trade}});
    for (auto _ : state) {
        hub.StartLogin(false);
        while (!hub.autoRelogin())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.PauseTiming();
        hub.StartLogin(true);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoginThroughTheHub)->Unit(benchmark::kMillisecond)->UseRealTime();

template <class Record>
CQmr7AckCmd* Command(uint16_t code, const Record& record)
{
    protocol::Frame frame;
    frame.code = code;
    frame.body = protocol::EncodeRecord(record);
    return DecodeServerCommand(frame).release();
}

// Budget: 100,000 queued position and order updates on existing records
// drained in at most 200 ms (no windows, log level 1).
void BM_DrainPositionAndOrderUpdates(benchmark::State& state)
{
    constexpr uint32_t kRecords = 1000;
    constexpr int kUpdates = 100000;
    const int level = GetLogLevel();
    SetLogLevel(1);
    FixedLoginView view;
    CTradeData tradeData;
    CPelmoraDlg hub(&tradeData, &view);
    const platform::WindowMessage drain{platform::msg::TradeQueue, 0, 0, nullptr};
    std::vector<_st_Data2_Pos> positions(kRecords);
    std::vector<QMR7_DATA_ORDER> orders(kRecords);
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
    hub.OnWindowMessage(drain);
    for (auto _ : state) {
        state.PauseTiming();
        for (int n = 0; n < kUpdates / 2; ++n) {
            _st_Data2_Pos& p = positions[n % kRecords];
            p.stoploss = n % 2 ? 1.0 : 0.0;
            tradeData.PushCommand(Command(protocol::kCmdPositionUpdate, p));
            QMR7_DATA_ORDER& o = orders[n % kRecords];
            o.price = 1.0 + n * 1e-6;
            tradeData.PushCommand(Command(protocol::kCmdOrderUpdate, o));
        }
        state.ResumeTiming();
        hub.OnWindowMessage(drain);
    }
    state.counters["budget_ms"] = 200;
    SetLogLevel(level);
}
BENCHMARK(BM_DrainPositionAndOrderUpdates)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
