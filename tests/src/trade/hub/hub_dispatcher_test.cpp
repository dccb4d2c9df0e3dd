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

#include "libs/langtext/text_res.h"
#include "platform/text_codec.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Gives the hub the login view its constructor takes. The tests push decoded commands straight
// into the store, so the texts stay empty and the step and state calls are dropped.
struct QuietLoginView : IHubLoginView {
    void SetLoginStep(int, int, int) override {}
    void SetLoginUiState(int) override {}
    QString AccountText() const override { return {}; }
    QString PasswordText() const override { return {}; }
};

// A window that records the notices posted to it, as (source, code, lParam).
struct NoticeRecorder : platform::MessageWindow<QObject> {
    // The letter tags each entry, because two recorders write into one shared log and a code alone
    // would not tell which of them received it.
    explicit NoticeRecorder(char source) : source(source) {}
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
    {
        // Other messages are swallowed without a trace, so an empty log means no notice arrived,
        // not that no message did.
        if (m.message == platform::msg::Notify)
            (*log).emplace_back(source, static_cast<int>(m.wParam), static_cast<int64_t>(m.lParam));
        return 0;
    }
    char source;
    // Borrowed, and dereferenced unchecked above: it must be set before the first notice arrives.
    // Sharing one vector also keeps the order of notices across recorders.
    std::vector<std::tuple<char, int, int64_t>>* log = nullptr;
};

// Sends a record through the real codec: it is encoded into a frame body, decoded into a command
// as one from the server would be, and left in the store's queue. Nothing takes effect until
// Drain() runs, so several calls in a row form one batch.
template <class Record>
void Queue(CTradeData& store, uint16_t code, const Record& record)
{
    protocol::Frame frame;
    frame.code = code;
    frame.body = protocol::EncodeRecord(record);
    std::unique_ptr<CQmr7AckCmd> cmd = DecodeServerCommand(frame);
    // A failed assertion here leaves only this helper. The test goes on with nothing queued, and
    // the printed code tells which command had no decoder.
    ASSERT_TRUE(cmd) << code;
    // The store takes the raw pointer, so ownership is given up here; keeping it in the unique_ptr
    // would destroy the command while it is still queued.
    store.PushCommand(cmd.release());
}

class Dispatcher : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This table is reached through a global accessor and not owned by the fixture, so symbols
        // from an earlier test could otherwise satisfy or break a lookup here.
        GetInterfaceSymbol()->Clear();
        trade_.log = &notices_;
        deep_.log = &notices_;
        store_.AddObserver(&trade_);
        GetDeepReportData()->AddObserver(&deep_);
    }
    // The deep report data is not a member and outlives the fixture, while deep_ dies with it;
    // without this call a later notice would go to a destroyed recorder.
    void TearDown() override { GetDeepReportData()->RemoveObserver(&deep_); }

    // Handles what is queued with a single queue message and returns the notices of this round
    // alone, since the log is emptied first. The event loop must run before the log is read,
    // because notices are posted rather than delivered at once.
    std::vector<std::tuple<char, int, int64_t>> Drain()
    {
        notices_.clear();
        hub_.OnWindowMessage({platform::msg::TradeQueue, 0, 0, nullptr});
        QCoreApplication::processEvents();
        return notices_;
    }

    CTradeData store_;
    QuietLoginView view_;
    // Declared after store_ and view_, whose addresses it takes: they are built before the hub and
    // destroyed after it.
    CPelmoraDlg hub_{&store_, &view_};
    NoticeRecorder trade_{'T'}, deep_{'D'};
    std::vector<std::tuple<char, int, int64_t>> notices_;
};

// Walks the data commands in one sequence on one store, so later steps rely on earlier ones: the
// group update needs the name set by the get, and the trading time delete needs the row added
// before it.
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
    // The notice goes out with the symbol's id even for a foreign group, but neither the interface
    // table nor the product map takes the symbol in.
    EXPECT_EQ(GetInterfaceSymbol()->Find(41), nullptr);
    EXPECT_TRUE(store_.ProductsBySource().empty());

    Queue(store_, protocol::kCmdSymbolDelete, protocol::IdBody{41});
    // Unlike the add, the delete notice carries 0 and not the id 41.
    EXPECT_EQ(Drain(), (N{{'T', platform::notice::TradeSymbolDeleted, 0}}));

    QMR7_GROUP_INFO group;
    group.id = 3;
    group.Name = QStringLiteral("G3");
    Queue(store_, protocol::kCmdGroupGet, group);
    QMR7_GROUP_INFO unnamed;
    unnamed.id = 3;
    Queue(store_, protocol::kCmdGroupUpdate, unnamed);  // two commands, one message
    // One notice stands for both group commands, and the update's empty name does not wipe the
    // "G3" stored by the get.
    EXPECT_EQ(Drain(), (N{{'T', platform::notice::TradeAccountUpdated, 0}}));
    EXPECT_EQ(store_.GetCurrentGroup().Name, QStringLiteral("G3"));

    QMR7_TRADETIME_INFO t;
    t.ID = 12;
    t.SymbolID = 41;
    Queue(store_, protocol::kCmdTradeTimeAdd, t);
    // A trading time change reaches both observers, the trade store's first with the row's id,
    // then the deep report's with 0.
    EXPECT_EQ(Drain(), (N{{'T', platform::notice::TradingTimeAdded, 12}, {'D', platform::notice::DeepReportChanged, 0}}));
    Queue(store_, protocol::kCmdTradeTimeDelete, protocol::IdBody{12});
    EXPECT_EQ(Drain(), (N{{'T', platform::notice::TradingTimeDeleted, 12}, {'D', platform::notice::DeepReportChanged, 0}}));
    EXPECT_TRUE(store_.TradeTimes().empty());

    // A server time of 0 is kept as the store's time but moves no clock.
    Queue(store_, protocol::kCmdServerTime, protocol::ServerTimeBody{0});
    EXPECT_TRUE(Drain().empty());
    EXPECT_EQ(store_.QueuedCommandCount(), 0u);
}

// An open buy of a product the store does not know.
_st_Data2_Pos OpenPosition(uint32_t id, double volume, double price = 0)
{
    _st_Data2_Pos p;
    p.posid = id;
    p.Status = kPositionStateOpen;
    p.dr = 1;
    p.volume = volume;
    p.price = price;
    p.symbol = QStringLiteral("UNKNOWN");
    return p;
}

// Position 5 arrives as an update and two adds, yet must end as one row. The doubled closing
// update then checks that a position already closed is not taken off the totals a second time.
TEST_F(Dispatcher, PositionUpdatesBeforeTheirAddAndRepeatedAddsKeepTheTotalsSound)
{
    _st_Data2_Pos p = OpenPosition(5, 1);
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

// A stop-loss dialog on the screen and a panel, recording what reaches them.
struct RouteViews : IHubTradeViews {
    bool IsStopsDialogVisible() const override { return true; }
    void OnStopsDialogPositionClosed(const _st_Data2_Pos& p) override { closed.push_back(p.Status); }
    void ResetPanel() override { ++resets; }
    std::vector<int> closed;
    int resets = 0;
};

// Each case queues position 7 as open, then updates it to the status under test. Status 6 shows
// that merely being different from open is not enough to reach the dialog.
TEST_F(Dispatcher, ClosedPositionsOfEitherClosedStateReachTheStopLossDialog)
{
    RouteViews views;
    hub_.AddTradeViews(&views);
    const struct {
        uint8_t status;
        bool reaches;
    } cases[] = {{kPositionStateOpen, false}, {kPositionStateClosed, true}, {kPositionStateClosedByStops, true},
                 {6, false}};
    for (const auto& c : cases) {
        // The recorder lives across the cases, so a status left from the previous one would fail
        // the exact comparison, which also proves the dialog is told once.
        views.closed.clear();
        _st_Data2_Pos p = OpenPosition(7, 1);
        Queue(store_, protocol::kCmdPositionAdd, p);
        p.Status = c.status;
        Queue(store_, protocol::kCmdPositionUpdate, p);
        Drain();
        EXPECT_EQ(views.closed, c.reaches ? std::vector<int>{c.status} : std::vector<int>{}) << int(c.status);
    }
}

// A new login's account data empties the panel, and the per-product totals
// start again from the rows the login's lists write: the same position
// listed again counts once.
TEST_F(Dispatcher, ANewLoginsAccountDataResetsThePanelAndTheProductTotals)
{
    RouteViews views;
    hub_.AddTradeViews(&views);
    const _st_Data2_Pos p = OpenPosition(9, 2, 10);
    Queue(store_, protocol::kCmdPositionAdd, p);
    Drain();
    ASSERT_NE(store_.FindProductInfoByName("UNKNOWN"), nullptr);
    EXPECT_EQ(store_.FindProductInfoByName("UNKNOWN")->buy[0], 2.0);

    QMR7_USERLOGININFO info;
    info.account.AccID = 8100001;
    Queue(store_, protocol::kCmdUserLoginInfo, info);
    Drain();
    EXPECT_EQ(views.resets, 1);
    EXPECT_EQ(store_.FindProductInfoByName("UNKNOWN"), nullptr);

    Queue(store_, protocol::kCmdPositionAdd, p);
    Drain();
    ASSERT_NE(store_.FindProductInfoByName("UNKNOWN"), nullptr);
    EXPECT_EQ(store_.FindProductInfoByName("UNKNOWN")->buy[0], 2.0);
    // The second entry sums volume times price: 2 at 10 gives 20. Had the totals survived the
    // login, the repeated add would give 4 and 40.
    EXPECT_EQ(store_.FindProductInfoByName("UNKNOWN")->buy[1], 20.0);
}

// A close dialog that holds a position and a panel whose first rows read
// "<grid letter><column>".
struct SummaryViews : IHubTradeViews {
    bool GetCloseDialogTrade(CloseDialogTrade* out) const override
    {
        *out = {8001, 77, 2, 0.5, QStringLiteral("XAU"), 1900.5};
        return true;
    }
    QString TradePanelCell(TradePanelGrid grid, int column) const override
    {
        // Indexed by the enumerator's value, so the letters must follow the order of
        // TradePanelGrid. Index 2 with column 7 reads "L7", which lets an expected line show
        // exactly which cell filled each field.
        const char* letter[] = {"P", "D", "L", "R"};
        return QString::fromLatin1(letter[static_cast<int>(grid)]) + QString::number(column);
    }
};

// Runs a stop-loss close, a dialog close, a deal under another result text and a cancel against
// one output file, reading the whole file back after each step.
TEST_F(Dispatcher, CloseDealsAndCancelsWriteTheTradeSummary)
{
    QTemporaryDir dir;
    QFile marker(dir.filePath(QStringLiteral("openoutput.txt")));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    const QString output = dir.filePath(QStringLiteral("output.txt"));
    hub_.SetTradeSummaryFile(TradeSummaryFile(marker.fileName(), output));
    SummaryViews views;
    hub_.SetTradeViews(&views);
    auto lines = [&] {
        QFile f(output);
        // Before the first write there is no output file, which counts as no lines.
        if (!f.open(QIODevice::ReadOnly))
            return QStringList();
        const QByteArray bytes = f.readAll();
        QStringList out = platform::GbkToQString(std::string_view(bytes.constData(), bytes.size())).split(QStringLiteral("\r\n"));
        // Splitting after a final line break leaves an empty entry, which would upset the line
        // count.
        out.removeAll(QString());
        for (QString& l : out)
            l = l.mid(l.indexOf(QStringLiteral("交易简述：")) + 5);  // past the time header
        return out;
    };

    // A stop-loss close is not a close of the dialog: nothing written.
    QMR7_DATA_DEAL d;
    d.id = 1;
    d.posid = 77;
    d.Reason = 16;
    Queue(store_, protocol::kCmdDealAdd, d);
    Drain();
    EXPECT_TRUE(lines().isEmpty());

    d.id = 2;
    d.Reason = 8;
    Queue(store_, protocol::kCmdDealAdd, d);
    Drain();
    const QStringList close = lines();
    // The deal with reason 8 writes four lines, where reason 16 above wrote none for the same
    // position.
    ASSERT_EQ(close.size(), 4);
    EXPECT_EQ(close[0], QStringLiteral("平仓成功,交易账号=\"8001\",订单号=\"77\",方向=\"%1\",手数=\"0.50\",产品=\"%2\"，"
                                       "价格=\"1900.500000\"")
                            .arg(CTextRes::GetInstance()->LoadStringW(23410, 1), store_.GetProductShowNameOf("XAU")));
    EXPECT_EQ(close[1], QStringLiteral("仓位动态-当日盈亏,交易账号=\"8001\",产品=\"L0\",方向=\"L1\",手数=\"L2\","
                                       "开仓价=\"L3\",平仓价=\"L4\",盈亏=\"L7\""));
    EXPECT_TRUE(close[3].startsWith(QStringLiteral("仓位动态-实时动态")));

    // The last result text set by a dialog decides what a deal writes; a
    // cancel writes only the real-time line.
    hub_.SetTradeResultText(QStringLiteral("挂单成功"));
    d.id = 3;
    d.Reason = 1;
    Queue(store_, protocol::kCmdDealAdd, d);
    Drain();
    // The file still holds the previous close's lines, so this deal wrote nothing, and the pending
    // text is kept for the next command.
    EXPECT_EQ(lines(), close);
    EXPECT_EQ(hub_.tradeResultText(), QStringLiteral("挂单成功"));

    protocol::OrderCancelBody cancel;
    cancel.orderId = 9;
    Queue(store_, protocol::kCmdOrderCancel, cancel);
    Drain();
    // A single line is expected, so the cancel's output replaces the four earlier lines instead of
    // following them. Its account is the store's login account, not the 8001 of the close dialog.
    EXPECT_EQ(lines(), QStringList{QStringLiteral("仓位动态-实时动态,交易账号=\"%1\",时间=\"R0\",状态=\"R1\",信息=\"R2\"")
                                       .arg(store_.GetLoginAccount())});
    EXPECT_TRUE(hub_.tradeResultText().isEmpty());
}

}  // namespace

namespace {

TEST(ProductTradeRules, PipSizeByDisplayName)
{
    TradeRuleConfig config;
    config.goldCode = QStringLiteral("XAUUSD");
    config.silverCode = QStringLiteral("XAGUSD");
    // Digits alone do not settle the pip: with 3 digits silver gives 0.01 but gold 0.001, and with
    // 2 digits CLWTI gives 0.0001 but CL2409 0.01.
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
    // Taken once and read again after the update, so the checks below hold only if the update
    // changes this same rule object in place.
    const ProductTradeRule& rule = *hub_.tradeRules().at("CL2409");
    EXPECT_DOUBLE_EQ(rule.pipSize, 0.01);
    // With the ratio of 0 taken as 1, the level is 30 / 1 = 30; the point below follows from 2
    // digits, 0.01.
    EXPECT_FLOAT_EQ(rule.stopLevels[0], 30.0f);
    EXPECT_DOUBLE_EQ(rule.point, 0.01);

    s.DipName = QStringLiteral("CL2410");
    s.maxVolume = 20;
    Queue(store_, protocol::kCmdSymbolUpdate, s);
    Drain();
    // The renamed symbol gets no entry of its own; its new maximum of 20 lands in the rule still
    // filed under "CL2409".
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
