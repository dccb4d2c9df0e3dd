// The order dialog's submission: the refusals in their order, the records of
// a market order, a pending order and a change, and the request log lines.
#include "order_cycle_fixture.h"
#include "order_ticket_fixture.h"

#include "orders/core/order_submission.h"

#include "trade/hub/product_trade_rule.h"

#include "app/config/config.h"
#include "app/lang/lang_public.h"
#include "app/log/log_writer.h"
#include "data/price_format.h"
#include "platform/app_paths.h"
#include "platform/profile_ini.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace {

// Drives OrderSubmission from a filled ticket to the record handed to a recording sender, without
// a server. The fixture builds the ticket, trade rule, request cycle and submission, and the
// helpers turn the ticket into a pending order, a change or one with stops. A refused ticket must
// leave no request, no sent record and an idle cycle; an accepted one sends one record and leaves
// the cycle submitting. The cycle must be brought back to idle before the next order, or the
// submission is ignored. Table tests rebuild the whole fixture for each row.
QString Text(int id) { return LoadTextRes(id); }

// Owns everything a submission touches. The cycle refers to the view, module and sender, and the
// submission to the ticket and cycle, so these members must outlive both.
class OrderSubmissionTest : public OrderTicketTest {
protected:
    // Also called by the tests themselves between rows, so it must reset each member a row can
    // change and not rely on a new fixture object.
    void SetUp() override
    {
        ticket = OrderTicket();  // cases of a table start afresh
        OrderTicketTest::SetUp();
        ASSERT_TRUE(dataDir.isValid());
        platform::SetDataDirForTesting(dataDir.path() + QLatin1Char('/'));
        ASSERT_TRUE(GetConfig()->SetCurrentUser(QStringLiteral("trader1"), QString(), 0));
        QDir().mkpath(dataDir.path() + QStringLiteral("/UserData/trader1"));
        QDir().mkpath(dataDir.path() + QStringLiteral("/log"));
        platform::ClearProfileCache();
        // Stops from 30 ticks to 100 price units away.
        stored = GetInterfaceSymbol()->Find(symbol.id);
        // In points of 0.001, so 100000 is a distance of 100 price units.
        stored->MaxStopL = 100000;
        symbol = *stored;
        Load(ticket);
        Quote(ticket, 2000.0, 2000.3);
        ticket.lotsText = QStringLiteral("0.10");
        rule.minLots = 0.01;
        rule.maxLots = 50;
        rule.lotStep = 0.01;
        // The recorders outlive a TearDown and SetUp pair within one test, so the calls of the row
        // before must be removed.
        sender.sent.clear();
        view = {};
        module = {};
        cycle = std::make_unique<TradeRequestCycle>(OrderDialogCycleOptions(), view, module, sender, *store);
        // No delay before sending, so the record is already in sender.sent when SubmitOrder
        // returns.
        cycle->SetTradeDelaySource([] { return 0; });
        submission = std::make_unique<OrderSubmission>(ticket, *cycle, *store);
        // The lookup returns the address of the member, so a test can still change the rule after
        // SetUp.
        submission->SetTradeRuleLookup([this](const OrderTicket&) { return &rule; });
    }
    void TearDown() override
    {
        // Taken down in reverse order of building: the submission uses the cycle, and both were
        // given the store, so they go before the base fixture's TearDown.
        submission.reset();
        cycle.reset();
        platform::SetDataDirForTesting(QString());
        OrderTicketTest::TearDown();
    }

    // The text field is shared by both pages: it holds the band on the market page and the price
    // here. The page must therefore be set along with the text.
    void Pending(int type, const char* price)
    {
        ticket.page = OrderPage::Pending;
        ticket.pendingType = type;
        ticket.bandOrPriceText = QString::fromLatin1(price);
    }
    // A null pointer means the stop is not ticked and shows the not-set text. Passing "0" is a
    // different case: a ticked stop whose text is zero.
    void Stops(const char* stopLoss, const char* takeProfit)
    {
        ticket.stopLossChecked = stopLoss != nullptr;
        ticket.takeProfitChecked = takeProfit != nullptr;
        ticket.stopLossText = stopLoss ? QString::fromLatin1(stopLoss) : ticket.notSetText;
        ticket.takeProfitText = takeProfit ? QString::fromLatin1(takeProfit) : ticket.notSetText;
    }
    // A working buy limit of the store, the one a change starts from.
    QMR7_DATA_ORDER StoreOrder(uint32_t id)
    {
        QMR7_DATA_ORDER o;
        o.id = id;
        // Twelve different values, so a change record that loses or reorders them is noticed.
        o.head = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        o.dir = kDirectionBuy;
        o.type = kOrderTypeLimit;
        o.status = kOrderStatePending;
        o.symbol = QStringLiteral("XAUUSD");
        o.volume = 0.1;
        o.price = 1990;
        o.carried137 = kOrderExpiryOther;
        store->SetOrder(&o);
        return o;
    }
    // The order to change is taken from the cycle's acknowledgement, not from the ticket. The
    // ticket carries only the new price and lots, and the kind is fixed to the buy limit that
    // StoreOrder makes.
    void Modify(const QMR7_DATA_ORDER& order, const char* price, const char* lots)
    {
        ticket.modify = true;
        Pending(kBuyLimit, price);
        ticket.lotsText = QString::fromLatin1(lots);
        cycle->acknowledgement() = order;
    }
    // Alternates orders and positions, so 100 items are 50 of each and the limit is met only by
    // their sum. The ids start at 1000 and stay clear of those passed to StoreOrder.
    void FillItems(int count)
    {
        for (int i = 0; i < count; ++i) {
            if (i % 2) {
                _st_Data2_Pos p;
                p.posid = 1000 + i;
                store->AddPosition(&p);
            } else {
                QMR7_DATA_ORDER o;
                o.id = 1000 + i;
                store->SetOrder(&o);
            }
        }
    }

    QTemporaryDir dataDir;
    QMR7_DATA_SYMBOL* stored = nullptr;
    ProductTradeRule rule;
    RecordingCycleView view;
    RecordingCycleModule module;
    RecordingTradeRequestSender sender;
    std::unique_ptr<TradeRequestCycle> cycle;
    std::unique_ptr<OrderSubmission> submission;
};

TEST_F(OrderSubmissionTest, RefusalsInOrderRegisterAndSendNothing)
{
    struct Case {
        const char* name;
        std::function<void()> set;
        // A function and not a text, because one expected message is computed from the rule as it
        // stands after the row's setup.
        std::function<QString()> text;
        SubmitStep step = SubmitStep::Refused;
        QString caption = Text(31018);
    };
    // The row for a lots change that is too small expects a message without a caption.
    const QString captionNone;
    const Case cases[] = {
        {"pending price 0", [this] { Pending(kBuyLimit, "0"); }, [] { return QStringLiteral("挂单价格不能小于0！"); }},
        {"lots off the step", [this] { ticket.lotsText = QStringLiteral("0.015"); },
         [this] { return CheckLots(QStringLiteral("0.015"), &rule).message; }},
        {"product not tradable",
         [this] { stored->Enable = 0; }, [] { return Text(16057); }, SubmitStep::PutAway},
        {"100 positions and orders", [this] { FillItems(100); },
         [] { return Text(46174).replace(QLatin1String("%d"), QStringLiteral("100")); }},
        {"buy limit above the price", [this] { Pending(kBuyLimit, "2010"); },
         [] { return Text(63438) + QStringLiteral("\r\n(1900.000 - 1999.970)"); }},
        {"take-profit below a buy", [this] { Stops(nullptr, "1999"); },
         [] { return Text(63447) + QStringLiteral("\r\n(2000.030 - 2100.000)"); }},
        {"stop-loss above a buy", [this] { Stops("2001", "2050"); },
         [] { return Text(63441) + QStringLiteral("\r\n(1900.000 - 1999.970)"); }},
        {"7,000 pips do not fit the record's points",
         [this] {
             // 7000 pips of ten points are 70000 points, more than the 65535 a 16-bit field holds.
             // The distance of 70 price units is itself within the band, so the refusal comes from
             // the field size alone.
             ticket.pointsMode = true;
             Stops(nullptr, "7000");
         },
         [] { return Text(63447) + QStringLiteral("\r\n(2000.030 - 2100.000)"); }},
        {"changed order gone", [this] { Modify(StoreOrder(555), "1991", "0.1"), store->RemoveOrder(555); },
         [] { return Text(46141); }},
        {"change of lots by 0.0005",
         [this] {
             // The finer step lets 0.1005 pass the lots check, so the row reaches the later check
             // that the change is large enough.
             rule.lotStep = 0.0001;
             Modify(StoreOrder(556), "1990", "0.1005");
         },
         [] { return Text(46180); }, SubmitStep::Refused, captionNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // GoogleTest has already run SetUp once, so each row first undoes the previous state. The
        // last row is left for the closing TearDown.
        TearDown();
        SetUp();
        c.set();
        // Takes an id to learn where the counter stands. A request registered by the submission
        // would get the following one, before + 1, which is looked up below.
        const uint32_t before = CTradeData::NextRequestId();
        const SubmitOutcome out = submission->SubmitOrder();
        EXPECT_EQ(out.step, c.step);
        EXPECT_EQ(out.message.text, c.text());
        EXPECT_EQ(out.message.caption, c.caption);
        EXPECT_TRUE(sender.sent.empty());
        EXPECT_EQ(store->FindRequest(before + 1), nullptr);
        EXPECT_EQ(cycle->state(), kCycleIdle);
        // The dialog is hidden exactly when the product cannot be traded; after an ordinary
        // refusal it stays open for correction.
        EXPECT_EQ(!view.calls.empty() && view.calls.back() == "hide", c.step == SubmitStep::PutAway);
    }
    // The refusal at 100 items is repeated because the table compares only text and caption, not
    // the box style and the owner window.
    const OrderMessage limit = [this] {
        TearDown();
        SetUp();
        FillItems(100);
        return submission->SubmitOrder().message;
    }();
    EXPECT_EQ(limit.style, kOrderBoxWarning);
    EXPECT_TRUE(limit.mainWindowOwner);
}

TEST_F(OrderSubmissionTest, BelowTheLimitAndChangesPass)
{
    struct Case {
        const char* name;
        std::function<void()> set;
        RecordingTradeRequestSender::Call call;
    };
    // The limit stops the 100th item but not a change, which adds none: the second row holds 101
    // items and still passes. A lots change of 0.01 is enough where 0.0005 was refused.
    const Case cases[] = {
        {"99 positions and orders", [this] { FillItems(99); }, RecordingTradeRequestSender::Call::PendOrder},
        {"a change at 100", [this] { FillItems(100), Modify(StoreOrder(2000), "1991", "0.1"); },
         RecordingTradeRequestSender::Call::UpdateOrder},
        {"a change of lots by 0.01", [this] { Modify(StoreOrder(557), "1990", "0.11"); },
         RecordingTradeRequestSender::Call::UpdateOrder},
        {"a ticked stop showing 0 is not checked and sent as 0", [this] { Stops("0", nullptr); },
         RecordingTradeRequestSender::Call::PendOrder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.set();
        EXPECT_EQ(submission->SubmitOrder().step, SubmitStep::Started);
        ASSERT_EQ(sender.sent.size(), 1u);
        EXPECT_EQ(sender.sent[0].call, c.call);
        EXPECT_EQ(cycle->state(), kCycleSubmitting);
        // Holds for each row: the stop is either not ticked or shows 0, and both are sent as 0.
        EXPECT_EQ(sender.sent[0].order.stoploss, 0.0);
    }
}

// What an input's red text says and what submission refuses are one rule:
// buying at 2000.000 with stops at least 0.030 away, at most 100.000 away
// (100,000 points) or without a far bound (0).
TEST_F(OrderSubmissionTest, StopBandsWithAndWithoutAMaximumDistance)
{
    struct Case {
        // In points of 0.001; 0 means there is no far bound.
        uint32_t maxStop;
        OrderEdit edit;
        const char* value;
        bool refused;
        const char* band = "";  // the message's band, after its text
    };
    const OrderEdit TP = OrderEdit::TakeProfit, SL = OrderEdit::StopLoss, Price = OrderEdit::BandOrPrice;
    // The bounds themselves are allowed: 2100 passes and 2100.001 does not. Without a far bound
    // the message shows one inequality instead of a range, as in ≥2000.030.
    const Case cases[] = {
        {100000, TP, "2050", false},
        {100000, TP, "2100", false},
        {100000, TP, "2100.001", true, "(2000.030 - 2100.000)"},
        {100000, SL, "1899.999", true, "(1900.000 - 1999.970)"},
        {100000, Price, "1000", true, "(1900.000 - 1999.970)"},
        {0, TP, "2100.001", false},
        {0, TP, "9000", false},
        {0, TP, "2000.029", true, "(≥2000.030)"},
        {0, SL, "1", false},
        {0, SL, "1999.970", false},
        {0, SL, "1999.971", true, "(≤1999.970)"},
        {0, Price, "1000", false},
        {0, Price, "1999.98", true, "(≤1999.970)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.maxStop) + " " + c.value);
        TearDown();
        SetUp();
        // Set after SetUp has loaded the ticket, so both checks below must read the limit from the
        // symbol table.
        stored->MaxStopL = c.maxStop;
        if (c.edit == Price)
            Pending(kBuyLimit, c.value);
        else
            Stops(c.edit == SL ? c.value : nullptr, c.edit == TP ? c.value : nullptr);
        QString band;
        // Asked before submitting, while the ticket is still as the row set it up.
        EXPECT_EQ(IsOrderInputOutOfRange(ticket, *store, c.edit, &band), c.refused);
        const SubmitOutcome out = submission->SubmitOrder();
        EXPECT_EQ(out.step, c.refused ? SubmitStep::Refused : SubmitStep::Started) << out.message.text.toStdString();
        if (!c.refused)
            continue;
        const QString text = c.edit == Price ? Text(63438) : Text(c.edit == TP ? 63447 : 63441);
        EXPECT_EQ(out.message.text, text + QStringLiteral("\r\n") + QString::fromUtf8(c.band));
        // For the price the helper returns the message text together with the band, for a stop
        // only the line break and the band. The submitted message has both parts either way.
        EXPECT_EQ(band, (c.edit == Price ? text : QString()) + QStringLiteral("\r\n") + QString::fromUtf8(c.band));
    }
}

TEST_F(OrderSubmissionTest, MarketRecordFromTheAccountLoginAndSymbol)
{
    QMR7_ACCOUNT_INFO account;
    // The group, user and login numbers 41, 42 and 43 differ, so a value put in the wrong field of
    // the record shows up.
    account.GroupID = 41;
    store->SetCurrentAccount(account);
    TradeLoginRecord login;
    login.userId = 42;
    login.value76 = 43;
    store->SetLoginRecord(login);
    ticket.buy = false;
    ticket.bandOrPriceText = QStringLiteral("99");  // the typed band is not sent
    // For a sell the stop-loss lies above the price and the take-profit below. The fourth decimal
    // tests rounding to the symbol's three digits: 2010.0004 becomes 2010.000 and 1990.0006
    // becomes 1990.001.
    Stops("2010.0004", "1990.0006");
    ASSERT_EQ(submission->SubmitOrder().step, SubmitStep::Started);
    ASSERT_EQ(sender.sent.size(), 1u);
    const QMR7_DATA_ORDER& o = sender.sent[0].order;
    EXPECT_EQ(o.carried25, 41u);
    EXPECT_EQ(o.accountid, 43u);
    EXPECT_EQ(o.carried123[0], 42u);
    EXPECT_EQ(o.dir, kDirectionSell);
    EXPECT_EQ(o.type, kOrderTypeMarket);
    EXPECT_EQ(o.status, kOrderStatePending);
    EXPECT_EQ(o.symbol, QStringLiteral("XAUUSD"));
    EXPECT_DOUBLE_EQ(o.volume, 0.1);
    // A sell carries the second price given to Quote; the buy in the log test carries the first,
    // 2000.0.
    EXPECT_DOUBLE_EQ(o.price, 2000.3);
    EXPECT_DOUBLE_EQ(o.stoploss, 2010.0);
    EXPECT_DOUBLE_EQ(o.takeprofit, 1990.001);
    EXPECT_EQ(o.carried137, kOrderExpiryFirst);
    // Zero for a new order; a change puts the id of the changed order here.
    EXPECT_EQ(o.carried16, 0u);
    EXPECT_EQ(o.requestId, sender.sent[0].requestId);
    // Submitting also stores the lots as the product's default in the store.
    EXPECT_DOUBLE_EQ(store->GetProductByCode("XAUUSD")->defaultLots, 0.1);

    // Submit and Enter while submitting: nothing.
    EXPECT_EQ(submission->SubmitOrder().step, SubmitStep::Ignored);
    EXPECT_EQ(sender.sent.size(), 1u);
}

TEST_F(OrderSubmissionTest, MarketRangeIsTheAccountKindsSlippage)
{
    // Pairs of account kind and expected range. The typed band of 99 must have no effect in any of
    // them.
    const std::pair<int, uint16_t> kinds[] = {{0, 30}, {2, 20}, {4, 10}};
    for (const auto& [kind, range] : kinds) {
        SCOPED_TRACE(kind);
        TearDown();
        SetUp();
        ticket.accountKind = kind;
        ticket.bandOrPriceText = QStringLiteral("99");
        ASSERT_EQ(submission->SubmitOrder().step, SubmitStep::Started);
        EXPECT_EQ(sender.sent.at(0).order.range, range);
        // The range used is written back to the inputs, so it replaces the typed band there as
        // well.
        EXPECT_EQ(ticket.inputs.band, QString::number(range));
    }
}

TEST_F(OrderSubmissionTest, PointsBecomePricesAndSixteenBitPoints)
{
    // Starts from the fixture's symbol and changes what a five-digit currency pair needs. It gets
    // an id of its own, so the first symbol stays in the table.
    QMR7_DATA_SYMBOL eur = symbol;
    eur.id = 8;
    eur.Name = eur.DipName = QStringLiteral("EURUSD");
    eur.Source = CodeIdToString(CodeIdFromString(eur.Name));
    eur.Digits = 5;
    eur.PipsRatio = 10;
    // No least distance, so the row tests only the conversion and not the stop bands.
    eur.StopLevel = 0;
    eur.strBaseCurrency_ = QStringLiteral("EUR");
    GetInterfaceSymbol()->Add(eur);
    // The product must be in the store before its rules are loaded from there into the ticket.
    store->AddProductFromSymbol(GetInterfaceSymbol()->Find(eur.id));
    LoadProductRules(ticket, eur, *store);
    ASSERT_DOUBLE_EQ(ticket.product.pipValue, 0.0001);
    Quote(ticket, 1.23456, 1.23476);
    ticket.pointsMode = true;
    Stops("20", "30");
    ASSERT_EQ(submission->SubmitOrder().step, SubmitStep::Started);
    const QMR7_DATA_ORDER& o = sender.sent.at(0).order;
    // 20 pips of 0.0001 are 0.0020, and 1.23456 less that is 1.23256. The same distance in points
    // is 20 x 10 = 200.
    EXPECT_DOUBLE_EQ(o.stoploss, 1.23256);
    EXPECT_DOUBLE_EQ(o.takeprofit, 1.23756);
    EXPECT_EQ(o.losspoint, 200);
    EXPECT_EQ(o.winpoint, 300);
    // Points mode only affects how the stops are typed. The record carries them as prices, with
    // the flag at 0.
    EXPECT_EQ(o.usedip, 0);

    // The fraction is dropped before multiplying: 6553.5 becomes 6553, times 10 is 65530. 6554
    // would give 65540, above the 16-bit maximum of 65535, so there is no value.
    EXPECT_EQ(PipsToPoints(6553.5, 10), uint16_t(65530));
    EXPECT_EQ(PipsToPoints(6554, 10), std::nullopt);
    EXPECT_EQ(PipsToPoints(-1, 10), std::nullopt);
    // A ratio of 0 counts as 1, and the fraction is dropped again.
    EXPECT_EQ(PipsToPoints(12.9, 0), uint16_t(12));
}

TEST_F(OrderSubmissionTest, PendingAndChangeRecords)
{
    // Four decimals on a three-digit symbol, to show that a pending price is sent as typed while
    // stops are rounded.
    Pending(kSellStop, "1990.1234");
    ticket.expiryIndex = 0;
    ASSERT_EQ(submission->SubmitOrder().step, SubmitStep::Started);
    const QMR7_DATA_ORDER pending = sender.sent.at(0).order;
    EXPECT_EQ(pending.dir, kDirectionSell);
    EXPECT_EQ(pending.type, kOrderTypeStop);
    EXPECT_DOUBLE_EQ(pending.price, 1990.1234);  // the typed price, not rounded
    EXPECT_EQ(pending.carried137, kOrderExpiryFirst);
    EXPECT_EQ(pending.range, 0);
    // Submitting sets the ticket's side from the pending kind, here a sell.
    EXPECT_FALSE(ticket.buy);

    // The first order leaves the cycle submitting, and a second one would be ignored, so the
    // change starts on a new fixture.
    TearDown();
    SetUp();
    const QMR7_DATA_ORDER changed = StoreOrder(555);
    Modify(changed, "1991", "0.2");
    Stops("1985", nullptr);
    ASSERT_EQ(submission->SubmitOrder().step, SubmitStep::Started);
    ASSERT_EQ(sender.sent.size(), 1u);
    const QMR7_DATA_ORDER& o = sender.sent[0].order;
    EXPECT_EQ(o.id, 555u);
    // Header, id and expiry come from the stored order; price, lots and stops come from the
    // ticket.
    EXPECT_EQ(o.head, changed.head);
    EXPECT_EQ(o.carried16, 555u);
    EXPECT_EQ(o.type, kOrderTypeLimit);
    EXPECT_EQ(o.dir, kDirectionBuy);
    EXPECT_EQ(o.carried137, kOrderExpiryOther);
    EXPECT_DOUBLE_EQ(o.price, 1991);
    EXPECT_DOUBLE_EQ(o.volume, 0.2);
    EXPECT_DOUBLE_EQ(o.stoploss, 1985);
    EXPECT_EQ(o.status, kOrderStatePending);
    // The request is registered under the id sent in the record, with the kind for a change.
    EXPECT_EQ(*store->FindRequest(o.requestId), kRequestModifyOrder);
}

TEST_F(OrderSubmissionTest, LogLinesAsWritten)
{
    ASSERT_TRUE(SetLogFileName(QStringLiteral("orders.txt")));
    const int level = GetLogLevel();
    // The level is raised so that the request lines are written. The former one is put back before
    // the file is read.
    SetLogLevel(3);
    TradeLoginRecord login;
    login.value76 = 43;
    store->SetLoginRecord(login);
    Stops("1990", nullptr);
    ASSERT_EQ(submission->SubmitOrder().step, SubmitStep::Started);
    // A result and then leaving the result page bring the cycle back to idle. Without both steps
    // the next SubmitOrder would be ignored.
    cycle->OnResult(kRequestMarketOrder, 0);
    cycle->LeaveResultPage(CycleExit::FirstButton);
    Pending(kBuyLimit, "1995.5");
    ticket.pointsMode = false;
    // Removes the 1990 stop of the market order, so the pending line shows 0 for both stops.
    Stops(nullptr, nullptr);
    ASSERT_EQ(submission->SubmitOrder().step, SubmitStep::Started);
    cycle->OnResult(kRequestPendingOrder, 0);
    cycle->LeaveResultPage(CycleExit::FirstButton);
    const QMR7_DATA_ORDER changed = StoreOrder(555);
    Modify(changed, "1991", "0.2");
    QMR7_DATA_ORDER withPoints = changed;
    ASSERT_EQ(submission->SubmitOrder().step, SubmitStep::Started);
    SetLogLevel(level);
    (void)withPoints;

    QFile file(GetLogFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(file.readAll());
    // The market line has range where the other two have Type, and the change writes utype for
    // type. Lots have two decimals and prices six, with a point.
    const QStringList expected = {
        QStringLiteral("【市价下单】accountid=43,dir=1,type=1,status=1,symbol=XAUUSD,volume=0.10,range=30,"
                       "price=2000.000000,usedip=0,stoploss=1990.000000,takeprofit=0.000000,losspoint=0,winpoint=0\n"),
        QStringLiteral("【挂单下单】accountid=43,dir=1,type=2,status=1,symbol=XAUUSD,volume=0.10,Type=2,"
                       "price=1995.500000,usedip=0,stoploss=0.000000,takeprofit=0.000000,losspoint=0,winpoint=0\n"),
        QStringLiteral("【修改挂单】accountid=43,dir=1,utype=2,status=1,symbol=XAUUSD,volume=0.20,Type=2,"
                       "price=1991.000000,usedip=0,stoploss=0.000000,takeprofit=0.000000,losspoint=0,winpoint=0\n"),
    };
    for (const QString& line : expected)
        EXPECT_TRUE(log.contains(QStringLiteral("] ") + line)) << line.toStdString() << "\nin\n" << log.toStdString();
}

TEST_F(OrderSubmissionTest, StopInputRangesAfterTheResultPage)
{
    StopInputRanges prices = ResetStopInputRanges(ticket);
    // In price mode the stop inputs take the symbol's three digits and nothing below zero.
    EXPECT_EQ(prices.stopLoss.decimals, 3);
    EXPECT_EQ(prices.stopLoss.minimum, 0);
    EXPECT_EQ(prices.takeProfit.maximum, 999999.9999);
    ticket.pointsMode = true;
    StopInputRanges points = ResetStopInputRanges(ticket);
    // Points mode allows one decimal and negative values for the stop-loss. The take-profit's
    // maximum is the same in both modes.
    EXPECT_EQ(points.stopLoss.decimals, 1);
    EXPECT_EQ(points.stopLoss.minimum, -999999.0);
    EXPECT_EQ(points.stopLoss.maximum, 999999.0);
    EXPECT_EQ(points.takeProfit.maximum, 999999.9999);
}

}  // namespace
