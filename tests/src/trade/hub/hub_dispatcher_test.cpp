// The dispatcher's data commands on their own: store effects and notices.
#include "trade/hub/session_hub.h"
#include "trade/store/interface_symbol.h"
#include "trade/store/trade_data.h"

#include "data/deep_report_data.h"
#include "libs/gateway/ack_commands.h"
#include "libs/protocol/command_codes.h"
#include "libs/protocol/record_codec.h"
#include "platform/notice_codes.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {

struct QuietLoginView : IHubLoginView {
    void SetLoginStep(int, int, int) override {}
    void SetLoginUiState(int) override {}
    QString AccountText() const override { return {}; }
    QString PasswordText() const override { return {}; }
};

// A window that records the notices posted to it, as (source, code, lParam).
struct NoticeRecorder : platform::MessageWindow<QObject> {
    explicit NoticeRecorder(char source) : source(source) {}
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
    {
        if (m.message == platform::msg::Notify)
            (*log).emplace_back(source, static_cast<int>(m.wParam), static_cast<int64_t>(m.lParam));
        return 0;
    }
    char source;
    std::vector<std::tuple<char, int, int64_t>>* log = nullptr;
};

template <class Record>
void Queue(CTradeData& store, uint16_t code, const Record& record)
{
    protocol::Frame frame;
    frame.code = code;
    frame.body = protocol::EncodeRecord(record);
    std::unique_ptr<CQmr7AckCmd> cmd = DecodeServerCommand(frame);
    ASSERT_TRUE(cmd) << code;
    store.PushCommand(cmd.release());
}

class Dispatcher : public ::testing::Test {
protected:
    void SetUp() override
    {
        GetInterfaceSymbol()->Clear();
        trade_.log = &notices_;
        deep_.log = &notices_;
        store_.AddObserver(&trade_);
        GetDeepReportData()->AddObserver(&deep_);
    }
    void TearDown() override { GetDeepReportData()->RemoveObserver(&deep_); }

    std::vector<std::tuple<char, int, int64_t>> Drain()
    {
        notices_.clear();
        hub_.OnWindowMessage({platform::msg::TradeQueue, 0, 0, nullptr});
        QCoreApplication::processEvents();
        return notices_;
    }

    CTradeData store_;
    QuietLoginView view_;
    CPelmoraDlg hub_{&store_, &view_};
    NoticeRecorder trade_{'T'}, deep_{'D'};
    std::vector<std::tuple<char, int, int64_t>> notices_;
};

TEST_F(Dispatcher, EachCommandHasItsEffectAndNotice)
{
    using N = std::vector<std::tuple<char, int, int64_t>>;
    QMR7_DATA_SYMBOL other;
    other.id = 41;
    other.Groupid = 99;  // not the session's group
    other.Source = other.Name = QStringLiteral("9001");
    other.DipName = QStringLiteral("OTHER");
    Queue(store_, protocol::kCmdSymbolAdd, other);
    EXPECT_EQ(Drain(), (N{{'T', platform::notice::TradeSymbolAdded, 41}}));
    EXPECT_EQ(GetInterfaceSymbol()->Find(41), nullptr);
    EXPECT_TRUE(store_.ProductsBySource().empty());

    Queue(store_, protocol::kCmdSymbolDelete, protocol::IdBody{41});
    EXPECT_EQ(Drain(), (N{{'T', platform::notice::TradeSymbolDeleted, 0}}));

    QMR7_GROUP_INFO group;
    group.id = 3;
    group.Name = QStringLiteral("G3");
    Queue(store_, protocol::kCmdGroupGet, group);
    QMR7_GROUP_INFO unnamed;
    unnamed.id = 3;
    Queue(store_, protocol::kCmdGroupUpdate, unnamed);  // two commands, one message
    EXPECT_EQ(Drain(), (N{{'T', platform::notice::TradeAccountUpdated, 0}}));
    EXPECT_EQ(store_.GetCurrentGroup().Name, QStringLiteral("G3"));

    QMR7_TRADETIME_INFO t;
    t.ID = 12;
    t.SymbolID = 41;
    Queue(store_, protocol::kCmdTradeTimeAdd, t);
    EXPECT_EQ(Drain(), (N{{'T', platform::notice::TradingTimeAdded, 12}, {'D', platform::notice::DeepReportChanged, 0}}));
    Queue(store_, protocol::kCmdTradeTimeDelete, protocol::IdBody{12});
    EXPECT_EQ(Drain(), (N{{'T', platform::notice::TradingTimeDeleted, 12}, {'D', platform::notice::DeepReportChanged, 0}}));
    EXPECT_TRUE(store_.TradeTimes().empty());

    // A server time of 0 is kept as the store's time but moves no clock.
    Queue(store_, protocol::kCmdServerTime, protocol::ServerTimeBody{0});
    EXPECT_TRUE(Drain().empty());
    EXPECT_EQ(store_.QueuedCommandCount(), 0u);
}

TEST_F(Dispatcher, PositionUpdatesBeforeTheirAddAndRepeatedAddsKeepTheTotalsSound)
{
    _st_Data2_Pos p;
    p.posid = 5;
    p.Status = kPositionStateOpen;
    p.dr = 1;
    p.volume = 1;
    p.symbol = QStringLiteral("UNKNOWN");
    Queue(store_, protocol::kCmdPositionUpdate, p);
    Queue(store_, protocol::kCmdPositionAdd, p);
    Queue(store_, protocol::kCmdPositionAdd, p);
    Drain();
    EXPECT_EQ(store_.PositionCount(), 1u);
    EXPECT_EQ(store_.PositionRowCount(), 1u);
    p.Status = kPositionStateClosed;
    Queue(store_, protocol::kCmdPositionUpdate, p);
    Queue(store_, protocol::kCmdPositionUpdate, p);
    Drain();
    EXPECT_EQ(store_.PositionCount(), 0u);
    EXPECT_EQ(store_.PositionRowCount(), 0u);
    EXPECT_EQ(store_.m_openMarginTotal, 0.0);
    EXPECT_EQ(store_.m_openProfitTotal, 0.0);
}

}  // namespace

namespace {

TEST(ProductTradeRules, PipSizeByDisplayName)
{
    TradeRuleConfig config;
    config.goldCode = QStringLiteral("XAUUSD");
    config.silverCode = QStringLiteral("XAGUSD");
    const std::vector<std::tuple<const char*, int, double>> cases = {
        {"USDJPY", 3, 0.01}, {"XAGUSD", 3, 0.01},  {"XAUUSD", 3, 0.001}, {"CLWTI", 2, 0.0001},
        {"CL2409", 2, 0.01}, {"BRENT", 2, 0.01},   {"EURUSD", 5, 0.0001},
    };
    for (const auto& [name, digits, pip] : cases)
        EXPECT_DOUBLE_EQ(RulePipSize(QString::fromLatin1(name), digits, config), pip) << name;
}

// Symbols of the session's group fill the rules; an update keeps the rule
// under the old display name, with its pip size, and a stop level over a
// pips ratio of 0 is taken as over 1.
TEST_F(Dispatcher, SymbolsFillTheTradeRulesAndAnUpdateKeepsTheOldName)
{
    QMR7_DATA_SYMBOL s;
    s.id = 50;
    s.Source = s.Name = QStringLiteral("7001");
    s.DipName = QStringLiteral("CL2409");
    s.Enable = 1;
    s.Digits = 2;
    s.StopLevel = 30;
    s.minVolume = 0.01;
    s.maxVolume = 50;
    Queue(store_, protocol::kCmdSymbolAdd, s);
    Drain();
    ASSERT_EQ(hub_.tradeRules().count("CL2409"), 1u);
    const ProductTradeRule& rule = *hub_.tradeRules().at("CL2409");
    EXPECT_DOUBLE_EQ(rule.pipSize, 0.01);
    EXPECT_FLOAT_EQ(rule.stopLevels[0], 30.0f);
    EXPECT_DOUBLE_EQ(rule.point, 0.01);

    s.DipName = QStringLiteral("CL2410");
    s.maxVolume = 20;
    Queue(store_, protocol::kCmdSymbolUpdate, s);
    Drain();
    EXPECT_EQ(hub_.tradeRules().count("CL2410"), 0u);
    EXPECT_DOUBLE_EQ(rule.maxLots, 20);
    EXPECT_DOUBLE_EQ(rule.pipSize, 0.01);  // not a hundredth of it after the update
    EXPECT_EQ(rule.largePipsRatio, 1u);

    // Disabled: removed without a notice of its own.
    s.Enable = 0;
    Queue(store_, protocol::kCmdSymbolUpdate, s);
    Drain();
    EXPECT_EQ(store_.ProductsBySource().count("7001"), 0u);
}

}  // namespace
