// The close window offscreen on the gold fixture: opening on a position,
// quick close by close mode and deviation switch, the checks with real
// input, the time-out counted from the send and the exits of its page,
// the lots spin, and the painted quote row and failure text.
#include "orders/gui/close_dialog.h"
#include "orders/gui/tools/order_dialog_driver.h"
#include "orders/gui/tools/order_dialog_fixture.h"
#include "tests/src/orders/core/order_cycle_fixture.h"
#include "tests/src/orders/gui/close_dialog_test_environment.h"

#include "orders/core/order_inputs_file.h"

#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/gui/wave_player.h"
#include "libs/langtext/text_res.h"
#include "platform/colorref_qcolor.h"
#include "platform/locale_numbers.h"
#include "platform/notice_codes.h"
#include "platform/paint/images.h"
#include "platform/profile_ini.h"
#include "app/lang/lang_public.h"
#include "trade/hub/product_trade_rule.h"
#include "trade/hub/trade_result_texts.h"
#include "trade/hub/trading_module.h"

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace order_dialog_fixture;
using namespace order_dialog_driver;

// Drives the close window through its public calls and synthetic input, with recording objects in
// place of the quote subscription, the sender and the trading module. Make builds a window on
// those objects, Open puts the fixture's position on it, key and mouse helpers act as the user,
// and OnCloseResult plays the server's answer. The window reads time, trade delay, deviation
// switch and trade rule through lambdas over the fixture's fields, so a test steers it by changing
// a field. Time stands still until a test moves now, and the cycle's deadlines are then fired by
// hand.
class CloseDialogTest : public ::testing::Test {
protected:
    using Clock = TradeRequestCycle::Clock;

    void SetUp() override
    {
        // A fatal failure inside a helper only returns from that helper; this wrapper makes SetUp
        // stop as well, so no window is built on a half-made environment.
        ASSERT_NO_FATAL_FAILURE(EnterCloseDialogTestEnvironment(dataDir));
        GetUserUsageHabit()->m_nUpDownColorMode = 0;
        // The hook captures this, so TearDown has to clear it before the fixture goes away.
        SetWavePlayerHookForTesting([this](const QString& path) { sounds.push_back(path); });
        row = GoldBuyPosition();
        Make();
    }
    void TearDown() override
    {
        // The window goes first: it holds pointers to the fixture's recorders and works on the
        // trade data that the environment destroys further down.
        dlg.reset();
        SetWavePlayerHookForTesting({});
        // Close mode and colour mode live in global objects, so values set by a test would
        // otherwise leak into the next one.
        GetTradeData()->Settings().closeMode = 0;
        GetUserUsageHabit()->m_nUpDownColorMode = 0;
        LeaveCloseDialogTestEnvironment();
    }

    // Replaces the window and forgets sent requests and module calls, which lets one test run
    // several rounds. Messages, sounds and subscription calls are kept, so their counts run across
    // rounds. With quoted false the window starts without a cached quote.
    void Make(bool quoted = true)
    {
        // The old window is destroyed before the records are cleared, so nothing it reports on its
        // way out can show up in the new round.
        dlg.reset();
        sender.sent.clear();
        module.calls.clear();
        OrderDialogServices services;
        services.subscription = &subscription;
        services.sender = &sender;
        services.module = &module;
        services.showMessage = [this](const OrderMessage& m) { messages.push_back(m.text); };
        dlg = std::make_unique<CDlgPingCang>(services);
        dlg->setAttribute(Qt::WA_DontShowOnScreen);
        dlg->SetDeviationSwitchSource([this] { return deviationSwitch; });
        // A lotStep of zero or less makes the lookup answer null, meaning no rule for the product;
        // a test brings the rule into play by setting rule.lotStep.
        dlg->SetRuleLookup([this](const std::string&) { return rule.lotStep > 0 ? &rule : nullptr; });
        dlg->Cycle().SetClock([this] { return now; });
        dlg->Cycle().SetTradeDelaySource([this] { return delaySeconds; });
        // The quote arrives before a position is set, so it has to be cached by the window for
        // SetPosition to find it.
        if (quoted)
            dlg->OnMarketData(Quote(kBid, kAsk));
    }
    // Shows the window only if SetPosition accepts the row, and returns that verdict. The default
    // noAutoSubmit of 1 keeps opening and sending apart; 0 lets the close mode decide whether the
    // order leaves at once.
    bool Open(int noAutoSubmit = 1, double price = 0)
    {
        const bool opened = dlg->SetPosition(&row, 0, noAutoSubmit, price);
        if (opened)
            dlg->ShowDialog();
        Deliver();
        return opened;
    }
    // Return goes to the focused widget if it belongs to this window, otherwise to the window
    // itself, since an offscreen run may have no focus or leave it elsewhere.
    void Enter()
    {
        QWidget* focus = QApplication::focusWidget();
        Key(focus && dlg->isAncestorOf(focus) ? focus : dlg.get(), Qt::Key_Return);
        Deliver();
    }
    // The event is handed straight to the dialog without Qt's search for the child under the
    // point, so positions are in the dialog's own coordinates and reach the zones it handles
    // itself.
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent e(type, QPointF(at), QPointF(dlg->mapToGlobal(at)), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(dlg.get(), &e);
    }
    // Follows Qt's convention for button state: the press lists the left button as held, while the
    // release names it as the cause but no longer lists it.
    void ClickAt(QPoint at)
    {
        Mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
    // Compares the colour without its alpha byte, so only exact matches count and blended glyph
    // edges do not. The bottom and right of a QRect are inclusive: a 65 by 22 rectangle covers
    // 1430 pixels. The rectangle must lie inside the image.
    static int CountColour(const QImage& image, const QRect& rect, COLORREF colour)
    {
        int n = 0;
        const QRgb want = platform::ToQColor(colour).rgb();
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                n += (image.pixel(x, y) & 0xFFFFFF) == (want & 0xFFFFFF);
        return n;
    }

    // Declared first and therefore destroyed last, so the folder outlives the other members.
    QTemporaryDir dataDir;
    QMR7_CHICANG_INDENT row;
    RecordingOrderQuoteSubscription subscription;
    RecordingTradeRequestSender sender;
    RecordingCycleModule module;
    ProductTradeRule rule;
    bool deviationSwitch = true;
    int delaySeconds = 0;
    Clock::time_point now = Clock::time_point() + std::chrono::hours(1);
    // Both lists grow over the whole test, because Make does not empty them.
    std::vector<QString> messages, sounds;
    // Declared after the recorders it points to, so it would be destroyed before them even without
    // the reset in TearDown.
    std::unique_ptr<CDlgPingCang> dlg;
};

TEST_F(CloseDialogTest, OpensOnAPositionAndRefusesAProductNotLoaded)
{
    // A row with an unknown code and no product must be turned down with a message and leave no
    // trace in the window's position.
    QMR7_CHICANG_INDENT unknown = row;
    unknown.code = "NOPE";
    unknown.product = nullptr;
    EXPECT_FALSE(dlg->SetPosition(&unknown, 0, 1, 0));
    EXPECT_EQ(messages, std::vector<QString>{QStringLiteral("产品数据装载中...")});
    EXPECT_TRUE(dlg->Position().idText.isEmpty());

    ASSERT_TRUE(Open());
    EXPECT_EQ(dlg->LotsEdit()->text(), QStringLiteral("1.00"));
    // The upper limit of the lots is the volume of the position, 1.00 here.
    EXPECT_DOUBLE_EQ(dlg->LotsEdit()->Maximum(), 1.0);
    // The radios show the side of the closing order, not of the position: a buy position is closed
    // by a sell, and the choice is locked.
    EXPECT_TRUE(dlg->Radio(CDlgPingCang::kRadioSell)->IsChecked());
    EXPECT_FALSE(dlg->Radio(CDlgPingCang::kRadioBuy)->IsChecked());
    EXPECT_FALSE(dlg->Radio(CDlgPingCang::kRadioSell)->isEnabled());
    EXPECT_EQ(dlg->windowTitle(), OrderDialogText(14000) + QStringLiteral(" #3001"));
    EXPECT_EQ(dlg->RangeEdit()->text(), QStringLiteral("30"));  // the kind-0 slippage of gold
    EXPECT_FALSE(dlg->RangeEdit()->isVisibleTo(dlg.get()));
    EXPECT_EQ(dlg->Ticket().quote.ask, kAsk);  // the cached quote
    EXPECT_EQ(subscription.calls.back().newCodeId, dlg->Ticket().product.quoteCodeId);

    // A sell position closes at the buy price; without a cached quote the
    // given price serves until the first quote.
    Make(false);
    row.direction = 2;
    ASSERT_TRUE(Open(1, 2031.0));
    EXPECT_TRUE(dlg->Radio(CDlgPingCang::kRadioBuy)->IsChecked());
    EXPECT_DOUBLE_EQ(dlg->Ticket().quote.bid, 2031.0);
    dlg->OnMarketData(Quote(kBid, kAsk));
    EXPECT_DOUBLE_EQ(dlg->Ticket().quote.bid, kBid);
    dlg->hide();
    // Hiding gives up the quotes: the last subscription call goes from the product's code to 0.
    EXPECT_EQ(subscription.calls.back(), (RecordingOrderQuoteSubscription::Call{dlg->Ticket().product.quoteCodeId, 0}));
}

// Each row opens the window with noAutoSubmit 0. Close mode 0 still waits for the user, while
// modes 1 and 2 send during opening. For a sent order the switch picks the deviation, 30 when on
// and 0 when off, and only the 30 is remembered as a Band.
TEST_F(CloseDialogTest, QuickCloseDeviationAndBandFollowCloseModeAndSwitch)
{
    struct Row {
        int closeMode;
        bool deviationSwitch;
        bool sent;
        int deviation;
        int band;  // remembered afterwards; -1 none
    } const rows[] = {
        {0, true, false, 0, -1}, {0, false, false, 0, -1}, {1, true, true, 30, 30},
        {1, false, true, 0, -1}, {2, true, true, 30, 30},  {2, false, true, 0, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "mode " << r.closeMode << " switch " << r.deviationSwitch);
        // Both steps are needed: with the file gone but the profile cache intact, the 30 stored by
        // an earlier row could still be read back, and the rows expecting -1 would fail.
        QFile::remove(QDir(GetConfig()->EnsureUserDir()).filePath(QStringLiteral("OrderInfo.ini")));
        platform::ClearProfileCache();
        GetTradeData()->Settings().closeMode = r.closeMode;
        deviationSwitch = r.deviationSwitch;
        Make();
        // The price passed in is only a fallback. Make has already delivered a quote, so the order
        // below is expected at kAsk and not at 2031.0.
        ASSERT_TRUE(Open(0, 2031.0));  // the trade panel's quick-close click
        // Fatal on purpose, because sent[0] is read below and must exist.
        ASSERT_EQ(sender.sent.size(), r.sent ? 1u : 0u);
        EXPECT_EQ(dlg->State(), r.sent ? kCycleSubmitting : kCycleIdle);
        if (r.sent) {
            const QMR7_DATA_ORDER& o = sender.sent[0].order;
            EXPECT_EQ(o.range, r.deviation);
            EXPECT_EQ(o.dir, 2);
            EXPECT_DOUBLE_EQ(o.volume, 1.0);
            EXPECT_DOUBLE_EQ(o.price, kAsk);
            EXPECT_EQ(*GetTradeData()->FindRequest(o.requestId), kRequestClosePosition);
        }
        EXPECT_EQ(ReadOrderBand(QStringLiteral("XAUUSD")), r.band);
    }
}

TEST_F(CloseDialogTest, SubmitWithRealInputChecksThenSendsThePartialClose)
{
    // With a step of 0.1, 0.25 lots is two and a half steps and is refused with the step named in
    // the message, while 0.50 is five steps and passes.
    rule.lotStep = 0.1;
    ASSERT_TRUE(Open());
    Type(dlg->LotsEdit(), QStringLiteral("0.25"));
    Enter();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], FormatLangText(LoadTextRes(31000), {QStringLiteral("0.1")}));
    // A refused check must leave the cycle idle with nothing sent, so the user can correct the
    // lots and submit again.
    EXPECT_TRUE(sender.sent.empty());
    EXPECT_EQ(dlg->State(), kCycleIdle);

    // A Band remembered above the limit is cut on opening: the close passes.
    WriteOrderBand(QStringLiteral("XAUUSD"), QStringLiteral("80"));
    // The same window is opened again without Make, which shows that a refused submit does not
    // block a later one.
    ASSERT_TRUE(Open());
    EXPECT_EQ(dlg->RangeEdit()->text(), QStringLiteral("30"));
    Type(dlg->LotsEdit(), QStringLiteral("0.50"));
    Enter();
    ASSERT_EQ(sender.sent.size(), 1u);
    const QMR7_DATA_ORDER& o = sender.sent[0].order;
    EXPECT_DOUBLE_EQ(o.volume, 0.5);
    EXPECT_EQ(o.pos, 3001u);
    EXPECT_EQ(o.type, 8);
    EXPECT_EQ(dlg->State(), kCycleSubmitting);
    // While the request is out, the status button takes the place of the submit button and the
    // lots are locked, so a second Enter cannot change or repeat the order.
    EXPECT_TRUE(dlg->StatusButton()->isVisibleTo(dlg.get()));
    EXPECT_FALSE(dlg->SubmitButton()->isVisibleTo(dlg.get()));
    EXPECT_FALSE(dlg->LotsEdit()->isEnabled());

    // A failure: sound, the "返回" page, and back to the inputs with the lots kept.
    dlg->OnCloseResult(nullptr, 19);
    EXPECT_EQ(dlg->State(), kCycleResult);
    EXPECT_FALSE(dlg->SuccessFlag());
    // The closing sound is played for a refusal too, not just for a completed close.
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_TRUE(sounds[0].endsWith(QStringLiteral("sound/deal_close.wav")));
    EXPECT_EQ(dlg->SubmitButton()->windowTitle(), QStringLiteral("返回"));
    Enter();
    EXPECT_EQ(dlg->State(), kCycleIdle);
    EXPECT_EQ(dlg->LotsEdit()->text(), QStringLiteral("0.50"));
    // An answer outside the submitting state is ignored.
    dlg->OnCloseResult(nullptr, 0);
    EXPECT_EQ(dlg->State(), kCycleIdle);
    EXPECT_EQ(sounds.size(), 1u);
}

// Every exit gets a fresh window that is driven into the time-out. The limit is 60 seconds from
// the send, not from the submit: with a delay of 3 seconds it falls 63 seconds after Enter.
TEST_F(CloseDialogTest, TimeoutCountsFromTheSendAndEveryExitReloadsOnce)
{
    enum Exit { EscKey, CaptionCloseBox, StatusButton, CloseZone, FooterArea };
    for (Exit exit : {EscKey, CaptionCloseBox, StatusButton, CloseZone, FooterArea}) {
        SCOPED_TRACE(int(exit));
        Make();
        // Set after Make, which works because the delay source reads the field when it is asked
        // and not when the window is built.
        delaySeconds = 3;
        ASSERT_TRUE(Open());
        const Clock::time_point submitted = now;
        Enter();
        ASSERT_EQ(dlg->State(), kCycleSubmitting);
        EXPECT_TRUE(sender.sent.empty());  // waits for the trade delay
        now = submitted + std::chrono::seconds(3);
        dlg->Cycle().OnSendDeadline();
        ASSERT_EQ(sender.sent.size(), 1u);
        // One millisecond short of the limit the timer must change nothing; at exactly 63 seconds
        // the same call ends the wait.
        now = submitted + std::chrono::seconds(63) - std::chrono::milliseconds(1);
        dlg->Cycle().OnTimer(111);
        EXPECT_EQ(dlg->State(), kCycleSubmitting);
        now = submitted + std::chrono::seconds(63);
        dlg->Cycle().OnTimer(111);
        ASSERT_EQ(dlg->State(), kCycleResult);
        EXPECT_EQ(dlg->ResultCode(), kResultTimeout);
        // The time-out gives up the awaited id, so an answer that comes afterwards neither
        // replaces the result nor plays a sound.
        EXPECT_EQ(dlg->Cycle().AwaitedRequestId(kRequestClosePosition), 0u);
        dlg->OnCloseResult(nullptr, 0);  // too late
        EXPECT_EQ(dlg->ResultCode(), kResultTimeout);
        EXPECT_TRUE(sounds.empty());
        EXPECT_TRUE(dlg->StatusButton()->isVisibleTo(dlg.get()));
        EXPECT_FALSE(dlg->SubmitButton()->isVisibleTo(dlg.get()));
        Enter();  // does nothing on the time-out page
        EXPECT_TRUE(module.calls.empty());
        // The painted zones are placed from the right and bottom edges, so the size is read while
        // the time-out page is showing.
        const int w = dlg->width(), h = dlg->height();
        switch (exit) {
        case EscKey: Key(dlg.get(), Qt::Key_Escape); break;
        case CaptionCloseBox: dlg->close(); break;
        case StatusButton: Click(dlg->StatusButton()); break;
        case CloseZone: ClickAt(QPoint(w - 12, 10)); break;
        case FooterArea: ClickAt(QPoint(w - 35, h - 20)); break;
        }
        // Exactly one reload, whichever way the page is left; an exit that ran its closing path
        // twice would list it twice.
        EXPECT_EQ(module.calls, std::vector<std::string>{"reload"});
        EXPECT_FALSE(dlg->isVisible());
        EXPECT_EQ(dlg->Acknowledgement().id, 0u);
        delaySeconds = 0;
    }
}

TEST_F(CloseDialogTest, CloseZoneHidesWhileSubmittingAndTheAnswerStillArrives)
{
    ASSERT_TRUE(Open());
    Enter();
    ASSERT_EQ(dlg->State(), kCycleSubmitting);
    Key(dlg.get(), Qt::Key_Escape);  // Esc and the caption's box do nothing while submitting
    dlg->close();
    EXPECT_TRUE(dlg->isVisible());
    // The window's own close zone, unlike Esc and the caption's box, may hide it while submitting.
    // The request stays awaited, which lets the answer below be accepted.
    ClickAt(QPoint(dlg->width() - 12, 10));
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_NE(dlg->Cycle().AwaitedRequestId(kRequestClosePosition), 0u);
    _st_Data2_Pos closed;
    closed.posid = 3001;
    closed.time = 1700000000;
    dlg->OnCloseResult(&closed, 0);
    EXPECT_EQ(dlg->State(), kCycleResult);
    EXPECT_TRUE(dlg->SuccessFlag());
    // A successful close leads to the call recorded as tab0, where leaving the time-out page leads
    // to a reload.
    EXPECT_EQ(module.calls, std::vector<std::string>{"tab0"});
    CloseDialogTrade trade;
    ASSERT_TRUE(dlg->TakeCloseTrade(&trade));
    EXPECT_EQ(trade.position, 3001);
    // Side 2 is the closing order's direction, the opposite of the buy position.
    EXPECT_EQ(trade.side, 2);
    EXPECT_FALSE(dlg->TakeCloseTrade(&trade));  // one summary line per close
}

TEST_F(CloseDialogTest, LotsSpinByMouseAndKeys)
{
    ASSERT_TRUE(Open());
    // The spin arrows are hit by their position in the dialog, up at y 88 and down at y 98. At
    // 1.00 the lots already equal the volume, so up has no room.
    ClickAt(QPoint(183, 88));  // up at the volume: stays
    EXPECT_EQ(dlg->LotsEdit()->text(), QStringLiteral("1.00"));
    Type(dlg->LotsEdit(), QStringLiteral("0.50"));
    Key(dlg->LotsEdit(), Qt::Key_Down);
    EXPECT_EQ(dlg->LotsEdit()->text(), QStringLiteral("0.49"));
    ClickAt(QPoint(183, 98));
    EXPECT_EQ(dlg->LotsEdit()->text(), QStringLiteral("0.48"));
    Key(dlg->LotsEdit(), Qt::Key_Up);
    EXPECT_EQ(dlg->LotsEdit()->text(), QStringLiteral("0.49"));
    // Taken at 0.49 lots; typing 0.98 doubles the lots, so an estimate that was not recomputed
    // would compare equal.
    const double profit = dlg->EstimatedProfit();
    Type(dlg->LotsEdit(), QStringLiteral("0.98"));
    EXPECT_NE(dlg->EstimatedProfit(), profit);  // recomputed on every lots change
}

// Colour and arrow are chosen from the direction of the last move and the up/down colour mode.
// Mode 0 uses picture 459 for up and 460 for down; mode 1 uses 681 for up and 680 for down.
TEST_F(CloseDialogTest, QuoteRowColoursAndArrowsFollowTheTrendAndTheSwap)
{
    struct Row {
        int mode;
        int move;
        int arrow;
    } const rows[] = {{0, 1, 459}, {0, -1, 460}, {1, 1, 681}, {1, -1, 680}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.mode << " " << r.move);
        GetUserUsageHabit()->m_nUpDownColorMode = r.mode;
        Make();
        ASSERT_TRUE(Open());
        // Make delivered the first quote, so this second one, 0.4 higher or lower on both sides,
        // is what gives the prices a direction.
        dlg->OnMarketData(Quote(kBid + r.move * 0.4, kAsk + r.move * 0.4));
        const QImage image = dlg->grab().toImage();
        const COLORREF colour = r.move > 0 ? GetColorManager()->GetUpColor(r.mode)
                                           : GetColorManager()->GetDownColor(r.mode);
        // Ten pixels is a low bar because only the solid parts of the digits have the exact
        // colour. The two rectangles cover the two prices.
        EXPECT_GT(CountColour(image, QRect(98, 24, 65, 22), colour), 10);
        EXPECT_GT(CountColour(image, QRect(232, 24, 65, 22), colour), 10);
        // The arrow as drawn over the background.
        const QImage arrow = paint::LoadPngResource(r.arrow);
        ASSERT_FALSE(arrow.isNull());
        // The arrow is blended over the window's background colour in a format without alpha, so
        // its transparent parts can be compared pixel by pixel with the grabbed window.
        QImage expected(arrow.size(), QImage::Format_RGB32);
        expected.fill(platform::ToQColor(GetColorManager()->GetColor(CLR_ORDER_BACK)));
        // The temporary painter ends with this statement, so the image is finished before the
        // comparison.
        QPainter(&expected).drawImage(0, 0, arrow);
        EXPECT_EQ(image.copy(163, 29, arrow.width(), arrow.height()).convertToFormat(QImage::Format_RGB32), expected);
    }
}

// The success page's deal line in each language: the lots' unit is the
// language's own ("0.50手" once stood on the English page).
TEST_F(CloseDialogTest, SuccessLineNamesTheLotsInTheChosenLanguage)
{
    ASSERT_TRUE(Open());
    Type(dlg->LotsEdit(), QStringLiteral("0.50"));
    Enter();
    ASSERT_EQ(dlg->State(), kCycleSubmitting);
    _st_Data2_Pos closed;
    closed.posid = 3001;
    closed.time = 1700000000;
    dlg->OnCloseResult(&closed, 0);
    ASSERT_TRUE(dlg->SuccessFlag());
    // The price comes from the deal and the product's digits, which leaves the words, the side and
    // the unit as the part each language must supply.
    const QString price = QString::fromStdString(platform::FormatFixed(dlg->ClosedDeal().price, dlg->Ticket().product.digits));
    const char* const lines[] = {"平仓  卖 0.50 手  @", "平倉  賣 0.50 手  @", "Close position  Sell 0.50 lots  @"};
    for (int lang = 0; lang < 3; ++lang) {
        // The deal was done under the first language, so the line has to be composed anew on each
        // call; a text stored at the answer would fail for the later languages.
        CTextRes::GetInstance()->SetLangType(lang);
        EXPECT_EQ(dlg->SuccessDealText(), QString::fromUtf8(lines[lang]) + price) << lang;
    }
    CTextRes::GetInstance()->SetLangType(0);
}

TEST_F(CloseDialogTest, FailureTextStartsFurtherRightWhenShort)
{
    // Zero means not found yet, which is free to use because the search starts at code 1.
    int shortCode = 0, longCode = 0;
    // Picks the first code whose text has fewer than 15 characters and the first with 15 or more,
    // so the test does not depend on the wording of particular codes.
    for (int code = 1; code < 200 && (!shortCode || !longCode); ++code) {
        const QString text = FormatTradeError(code);
        if (text.size() < 15 && !shortCode)
            shortCode = code;
        if (text.size() >= 15 && !longCode)
            longCode = code;
    }
    ASSERT_TRUE(shortCode && longCode);
    for (const auto& [code, left] : {std::pair{shortCode, 141}, std::pair{longCode, 101}}) {
        SCOPED_TRACE(code);
        Make();
        ASSERT_TRUE(Open());
        Enter();
        dlg->OnCloseResult(nullptr, code);
        const QImage image = dlg->grab().toImage();
        // The text's own colour: the icon beside it has none of it.
        const QRgb text = platform::ToQColor(GetColorManager()->GetColor(CLR_ORDER_5)).rgb() & 0xFFFFFF;
        // Starts at the image width, so a page without any text in this colour fails the upper
        // bound below instead of passing unnoticed.
        int leftmost = image.width();
        for (int y = 70; y < 176; ++y)
            for (int x = 0; x < image.width() - 10; ++x)
                if ((image.pixel(x, y) & 0xFFFFFF) == text) {
                    leftmost = std::min(leftmost, x);
                    break;
                }
        // The leftmost solid pixel may lie up to 11 pixels right of the start, which leaves room
        // for the first glyph's blank margin and blended edge: 141 to 152 for the short text, 101
        // to 112 for the long one.
        EXPECT_GE(leftmost, left);
        EXPECT_LT(leftmost, left + 12);
    }
}

TEST_F(CloseDialogTest, SymbolNoticeReloadsTheRulesOfItsOwnSymbolWhileShown)
{
    ASSERT_TRUE(Open());
    ASSERT_EQ(dlg->RangeLimit(), 30);
    // Changes the stored symbol behind the window's back; the limit of 30 must hold until a notice
    // that concerns this window arrives.
    GetInterfaceSymbol()->Find(kSymbolId)->uRange_ = 50;
    const auto notice = [&](intptr_t symbol) {
        dlg->OnWindowMessage({platform::msg::Notify, platform::notice::TradeSymbolUpdated, symbol, nullptr});
    };
    notice(kSymbolId + 1);  // another symbol
    EXPECT_EQ(dlg->RangeLimit(), 30);
    dlg->hide();
    notice(kSymbolId);  // hidden
    EXPECT_EQ(dlg->RangeLimit(), 30);
    dlg->ShowDialog();
    // Only this notice meets both conditions, the right symbol and a visible window. It raises the
    // limit and the edit's maximum to 50 and leaves the lots as they were.
    notice(kSymbolId);
    EXPECT_EQ(dlg->RangeLimit(), 50);
    EXPECT_DOUBLE_EQ(dlg->RangeEdit()->Maximum(), 50);
    EXPECT_EQ(dlg->LotsEdit()->text(), QStringLiteral("1.00"));
}

}  // namespace
