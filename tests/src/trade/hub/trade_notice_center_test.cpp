/*
 * Drives a TradeNoticeCenter with hand-made deals, orders and stops and checks the notices it
 * records: kind, title and text in three languages. The centre reads a CTradeData store whose
 * server clock is set to 500 first, because deals are judged against that time. Each record goes
 * in through a builder call, and the resulting TradeNoticeItem is read back from History() or
 * received by a registered window. Other tests cover input that gives no notice, notices read
 * after their sources changed, missing text tables, and windows destroyed while registered.
 */
#include "trade/hub/trade_notice_center.h"
#include "trade/store/trade_data.h"

#include "platform/window_message.h"
#include "tests/support/shipped_text_tables.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QTemporaryDir>

#include <array>
#include <string_view>

namespace {

// Title and text in simplified Chinese, traditional Chinese and English.
struct NoticeCase {
    // Printed when a check fails, since all the cases run in one test body and share the same
    // assertion lines.
    const char* what;
    std::function<void(TradeNoticeCenter&)> build;
    int kind;
    // The array index is the language number handed to TitleIn and TextIn: 0, 1 or 2.
    std::array<const char16_t*, 3> titles;
    std::array<const char16_t*, 3> texts;
};

// The default time of 1000 lies past the fixture's clock of 500, so a deal built without a time
// counts as new.
QMR7_DATA_DEAL Deal(uint8_t reason, uint8_t dir, int64_t time = 1000)
{
    QMR7_DATA_DEAL d;
    // The three numbers differ so that a text shows which one it printed: "#7" leads every deal
    // text, a filled pending order adds "(#5", and the closes add "(#9".
    d.id = 9;
    d.posid = 7;
    d.orderId = 5;
    d.dr = dir;
    d.Reason = reason;
    d.Symbol = QStringLiteral("XX");
    d.volume = 1.5;
    d.price = 1.25;
    d.time = time;
    return d;
}

// Leaves the stops unset, which is why the new-order text reads "S/L: Not set  T/P: Not set".
QMR7_DATA_ORDER Order()
{
    QMR7_DATA_ORDER o;
    o.id = 11;
    o.dir = 2;
    o.type = 2;
    o.status = 1;
    o.symbol = QStringLiteral("XX");
    o.volume = 2;
    o.price = 1.5;
    o.orderTime = 1000;
    // Expected only in the text of a system rejection; the manual cancel of the same order must
    // not show it.
    o.Comment = QStringLiteral("margin");
    return o;
}

// Position #7 of "XX" with its stops.
QMR7_CHICANG_INDENT PositionRow(double stoploss, double takeprofit = 0)
{
    // A stop of 0 means not set: with takeprofit left at its default, a change to 1.9 reads "Not
    // set --> 1.90000".
    QMR7_CHICANG_INDENT row;
    row.idText = QStringLiteral("7");
    row.code = "XX";
    row.stoploss = stoploss;
    row.takeprofit = takeprofit;
    return row;
}

// Member order matters: center_ holds the address of store_, so the store is built before it and
// destroyed after it, and texts_ outlasts both.
class TradeNotices : public ::testing::Test {
protected:
    void SetUp() override { store_.SetTradeServerClock(500); }
    ShippedTextTables texts_;
    CTradeData store_;
    TradeNoticeCenter center_{&store_};
};

// Product "XX" is unknown to the store: its name is the code, five digits.
TEST_F(TradeNotices, EachBuilderWritesItsTextsInEveryLanguage)
{
    // The printed side depends on the reason as well as on dir. With dir 2, reason 2 prints Sell
    // but the partial close 128 prints Buy; with dir 1, the stop-loss close 16 prints Buy but
    // reason 160 prints Sell.
    const std::vector<NoticeCase> cases = {
        {"market open", [](TradeNoticeCenter& c) { auto d = Deal(1, 1); c.OnDealRecord(&d); }, 1,
         {u"市价开仓", u"市價開倉", u"Market open"},
         {u"XX #7 市价开仓 买入 1.50手 @1.25000", u"XX #7 市價開倉 買入 1.50手 @1.25000",
          u"XX #7 Market open Buy 1.50 lots @1.25000"}},
        {"pending filled", [](TradeNoticeCenter& c) { auto d = Deal(2, 2); c.OnDealRecord(&d); }, 17,
         {u"挂单开仓", u"掛單開倉", u"Pending order filled"},
         {u"XX #7 挂单开仓(#5 卖出 1.50手 @ 1.25000)", u"XX #7 掛單開倉(#5 賣出 1.50手 @ 1.25000)",
          u"XX #7 Pending order filled (#5 Sell 1.50 lots @ 1.25000)"}},
        {"partial close", [](TradeNoticeCenter& c) { auto d = Deal(128, 2); c.OnDealRecord(&d); }, 3,
         {u"部分平仓", u"部分平倉", u"Partial close"},
         {u"XX #7 部分平仓(#9 买入 1.50手 @1.25000)", u"XX #7 部分平倉(#9 買入 1.50手 @1.25000)",
          u"XX #7 Partial close (#9 Buy 1.50 lots @1.25000)"}},
        {"reason 160", [](TradeNoticeCenter& c) { auto d = Deal(160, 1); c.OnDealRecord(&d); }, 15,
         {u"系统平仓", u"系統平倉", u"System close"},
         {u"XX #7 系统平仓(#9 卖出 1.50手 @1.25000)", u"XX #7 系統平倉(#9 賣出 1.50手 @1.25000)",
          u"XX #7 System close (#9 Sell 1.50 lots @1.25000)"}},
        {"stop-loss close", [](TradeNoticeCenter& c) { auto d = Deal(16, 1); c.OnDealRecord(&d); }, 9,
         {u"止损平仓", u"止損平倉", u"Stop-loss close"},
         {u"XX #7 止损平仓 (#9 买入 1.50手 @1.25000)", u"XX #7 止損平倉 (#9 買入 1.50手 @1.25000)",
          u"XX #7 Stop-loss close (#9 Buy 1.50 lots @1.25000)"}},
        {"new pending order", [](TradeNoticeCenter& c) { auto o = Order(); c.AddPendingOrderNotice(&o); }, 16,
         {u"挂单", u"掛單", u"Pending order"},
         {u"XX #11 新增挂单 卖出 2.00手 @1.50000  止损：没有设置  止盈：没有设置",
          u"XX #11 新增掛單 賣出 2.00手 @1.50000  止損：沒有設定  止盈：沒有設定",
          u"XX #11 New pending order Sell 2.00 lots @1.50000  S/L: Not set  T/P: Not set"}},
        {"empty modification",
         [](TradeNoticeCenter& c) {
             auto o = Order();
             // The same order as new and old leaves no difference to list, so the text stops after
             // the prefix, trailing space included.
             c.AddPendingModifiedNotice(&o, &o);
         },
         18, {u"修改挂单", u"修改掛單", u"Modify pending order"}, {u"XX #11 ", u"XX #11 ", u"XX #11 "}},
        {"modified price and volume",
         [](TradeNoticeCenter& c) {
             auto o = Order(), n = Order();
             n.price = 1.6;
             n.volume = 3;
             // The new order comes first and the old one second; swapped, the arrows would read
             // 1.60000 -> 1.50000. Only fields that differ are listed, so the unset stops stay
             // out.
             c.AddPendingModifiedNotice(&n, &o);
         },
         18, {u"修改挂单", u"修改掛單", u"Modify pending order"},
         {u"XX #11   挂单价格：1.50000 -> 1.60000  手数：2.00 -> 3.00",
          u"XX #11   掛單價格：1.50000 -> 1.60000  手數：2.00 -> 3.00",
          u"XX #11   Price: 1.50000 -> 1.60000  Volume: 2.00 -> 3.00"}},
        {"stops set in points",
         [](TradeNoticeCenter& c) {
             auto o = Order(), n = Order();
             // With usedip at 1 the stops come from losspoint and winpoint and are shown as whole
             // points, not as five-digit prices.
             n.usedip = 1;
             n.losspoint = 5;
             n.winpoint = 8;
             c.AddPendingModifiedNotice(&n, &o);
         },
         18, {u"修改挂单", u"修改掛單", u"Modify pending order"},
         {u"XX #11   止损：没有设置 -> 5点  止盈：没有设置 -> 8点", u"XX #11   止損：沒有設定 -> 5點  止盈：沒有設定 -> 8點",
          u"XX #11   S/L: Not set -> 5 points  T/P: Not set -> 8 points"}},
        {"cancelled by the user",
         [](TradeNoticeCenter& c) {
             auto o = Order();
             c.AddOrderCancelledNotice(&o, 1, false);
         },
         16, {u"撤单", u"撤單", u"Cancel order"},
         {u"XX #11 手动取消", u"XX #11 手動取消", u"XX #11 Cancelled manually"}},
        {"rejected by the system (the dealer's comment as it came)",
         [](TradeNoticeCenter& c) {
             auto o = Order();
             c.AddOrderCancelledNotice(&o, 6, true);
         },
         16, {u"撤单", u"撤單", u"Cancel order"},
         {u"XX #11 系统拒绝 margin", u"XX #11 系統拒絕 margin", u"XX #11 Rejected by the system margin"}},
        {"user clears both stops",
         [](TradeNoticeCenter& c) {
             QMR7_CHICANG_INDENT row = PositionRow(1.1, 1.9);
             // Left at its defaults, this stands for a position with no stops, so both 1.1 and 1.9
             // count as cleared.
             _st_Data2_Pos p;
             c.AddStopsChangedNotice(&row, &p, true);
         },
         8, {u"手动取消", u"手動取消", u"Cancelled manually"},
         {u"XX #7 取消止损止盈", u"XX #7 取消止損止盈", u"XX #7 Cancelled S/L and T/P"}},
        {"stop-loss moved, take-profit set",
         [](TradeNoticeCenter& c) {
             QMR7_CHICANG_INDENT row = PositionRow(1.1);
             _st_Data2_Pos p;
             p.stoploss = 1.2;
             p.takeprofit = 1.9;
             // The row holds the old stops and p the new ones, giving 1.10000 --> 1.20000.
             c.AddStopsChangedNotice(&row, &p, false);
         },
         8, {u"设置止损止盈", u"設定止損止盈", u"Set S/L and T/P"},
         {u"XX #7 止损： 1.10000 --> 1.20000 止盈： 没有设置 --> 1.90000",
          u"XX #7 止損： 1.10000 --> 1.20000 止盈： 沒有設定 --> 1.90000",
          u"XX #7 S/L: 1.10000 --> 1.20000 T/P: Not set --> 1.90000"}},
        // A failed request ends in the dealer's words for its code, in the notice's language.
        {"failed one-click order", [](TradeNoticeCenter& c) { c.AddRequestFailedNotice(5, 2, 2000); }, 1,
         {u"市价开仓", u"市價開倉", u"Market open"},
         {u"闪电下单失败！请求无效(5)", u"閃電下單失敗！請求無效(5)", u"One-click order failed! Invalid request(5)"}},
        {"failed close with a code the dealer's table lacks",
         [](TradeNoticeCenter& c) { c.AddRequestFailedNotice(77, 5, 2000); }, 2,
         {u"市价平仓", u"市價平倉", u"Market close"},
         {u"平仓失败！交易商拒绝了请求（代码 77）", u"平倉失敗！交易商拒絕了請求（代碼 77）",
          u"Closing failed! The dealer refused the request (code 77)"}},
    };
    for (const NoticeCase& c : cases) {
        // The centre is shared by all cases, so without this the size check below would fail from
        // the second case on.
        center_.Clear();
        c.build(center_);
        // Must be an ASSERT, because back() on an empty history is undefined. It leaves the whole
        // test, so one failure here also skips the remaining cases.
        ASSERT_EQ(center_.History().size(), 1u) << c.what;
        const TradeNoticeItem& item = center_.History().back();
        EXPECT_EQ(item.kind, c.kind) << c.what;
        for (int lang = 0; lang < 3; ++lang) {
            EXPECT_EQ(item.TitleIn(lang), QString::fromUtf16(c.titles[lang])) << c.what << " in " << lang;
            EXPECT_EQ(item.TextIn(lang), QString::fromUtf16(c.texts[lang])) << c.what << " in " << lang;
        }
    }
}

TEST_F(TradeNotices, HistoryDealsCode0AndUnknownKindsGiveNothing)
{
    auto atFirst = Deal(1, 1, 500);
    center_.OnDealRecord(&atFirst);  // at the session's first server time: history
    // The time is the default 1000, so only the reason 0 can hold this deal back.
    auto kind0 = Deal(0, 1);
    center_.OnDealRecord(&kind0);
    center_.AddRequestFailedNotice(0, 1, 0);
    // Code 5 does give a notice in the table test above, so here it is the kind 10 that suppresses
    // it.
    center_.AddRequestFailedNotice(5, 10, 0);
    EXPECT_TRUE(center_.History().empty());
    // One past the clock of 500 is enough. This also shows that the empty history above did not
    // come from a centre that ignores everything.
    auto later = Deal(1, 1, 501);
    center_.OnDealRecord(&later);
    EXPECT_EQ(center_.History().size(), 1u);
}

// A notice keeps its figures, not its records: read after they changed, in
// any order of languages, through a copy or after the centre went, it says
// what it said when made.
TEST_F(TradeNotices, ANoticeReadLaterSaysWhatItSaidWhenMade)
{
    // Declared outside the inner block so that it outlives the centre it is copied from.
    TradeNoticeItem copy;
    {
        TradeNoticeCenter center(&store_);
        QMR7_CHICANG_INDENT row = PositionRow(1.1);
        _st_Data2_Pos p;
        p.stoploss = 1.2;
        center.AddStopsChangedNotice(&row, &p, false);
        // A notice that kept pointers to its sources would now read "#8" with 3.00000 and 4.00000.
        row.idText = QStringLiteral("8");
        row.stoploss = 3;
        p.stoploss = 4;
        // Copied before any text has been read, so the copy must carry the figures themselves.
        // Neither side has a take-profit, hence the missing T/P part.
        copy = center.History().back();
        EXPECT_EQ(copy.TextIn(2), QStringLiteral("XX #7 S/L: 1.10000 --> 1.20000"));
        EXPECT_EQ(center.History().back().TitleIn(2), QStringLiteral("Set S/L and T/P"));
    }
    EXPECT_EQ(copy.TextIn(0), QStringLiteral("XX #7 止损： 1.10000 --> 1.20000"));
    EXPECT_EQ(copy.TextIn(1), QStringLiteral("XX #7 止損： 1.10000 --> 1.20000"));
    EXPECT_EQ(copy.TitleIn(5), copy.TitleIn(0)) << "an unknown language shows the simplified texts";
}

// Without text tables a notice shows its figures, and Qt warns of no format
// short of its arguments (it did once per text and language, a flood of
// lines in a drain).
TEST(TradeNoticesWithoutTexts, ShowTheirFiguresWithoutWarnings)
{
    QTemporaryDir empty;
    SetLangRootDirForTesting(empty.path());
    // Comes after the root is switched, so that texts used from here on are not served by an
    // instance made earlier.
    CTextRes::DestroyInstance();
    // Static because a lambda can convert to Qt's plain function pointer only if it captures
    // nothing. The value survives between runs in one process, hence the reset on the next line.
    static int warnings = 0;
    warnings = 0;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString&) {
        // Counts warnings and anything more severe, from whatever source, and swallows every
        // message while installed.
        if (type != QtDebugMsg && type != QtInfoMsg)
            ++warnings;
    });
    CTradeData store;
    store.SetTradeServerClock(500);
    {
        TradeNoticeCenter center(&store);
        auto o = Order();
        auto n = Order();
        n.price = 1.6;
        center.AddPendingOrderNotice(&o);
        center.AddPendingModifiedNotice(&n, &o);
        for (int lang = 0; lang < 3; ++lang) {
            // The words and the "->" come from the text tables; without them the figures are
            // joined by spaces, as in "1.50000 1.60000". EXPECT rather than ASSERT lets the test
            // go on to restore the global state below.
            EXPECT_TRUE(center.History()[0].TextIn(lang).contains(QStringLiteral("2.00 @1.50000")))
                << center.History()[0].TextIn(lang).toStdString();
            EXPECT_TRUE(center.History()[1].TextIn(lang).contains(QStringLiteral("1.50000 1.60000")))
                << center.History()[1].TextIn(lang).toStdString();
        }
    }
    // The message handler, the language root and the text instance are process-wide, so they are
    // reset before the test ends; otherwise later tests in the same process would run with the
    // counting handler and without texts.
    qInstallMessageHandler(previous);
    SetLangRootDirForTesting(QString());
    CTextRes::DestroyInstance();
    EXPECT_EQ(warnings, 0);
}

// Records the simplified Chinese text of each notice in order of arrival. For this message wParam
// carries a pointer to the item, and the text is taken during the call, so the item need not live
// longer.
struct NoticeWindow : platform::MessageWindow<QObject> {
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
    {
        if (m.message == platform::msg::TradeNotice)
            texts.push_back(reinterpret_cast<const TradeNoticeItem*>(m.wParam)->TextIn(0));
        return 0;
    }
    std::vector<QString> texts;
};

TEST_F(TradeNotices, TheNewestNoticeGoesToLiveWindowsOnly)
{
    NoticeWindow live;
    // On the heap so that it can be destroyed in mid-test, while still registered.
    auto gone = std::make_unique<NoticeWindow>();
    center_.RegisterWindow(gone.get());
    // Registered after the window that goes away, so a dead entry ahead of it must not stop
    // delivery.
    center_.RegisterWindow(&live);
    gone.reset();
    auto o = Order();
    center_.AddOrderCancelledNotice(&o, 1, false);
    center_.AddPendingOrderNotice(&o);
    // No event loop runs in between, so both notices must arrive during the Add calls themselves.
    // It also guards the index below.
    ASSERT_EQ(live.texts.size(), 2u);
    // The second message must carry the second notice; sending the oldest entry again would show
    // the cancellation here.
    EXPECT_TRUE(live.texts[1].contains(QStringLiteral("新增挂单")));
}

}  // namespace
