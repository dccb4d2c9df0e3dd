// The stop-loss / take-profit window offscreen over the gold fixture: the
// opening table, the range rule and its red text, the submission table with
// a recording sender, the cross pair's quote, the step log line, and the
// answers (time-out, late answer, the ways off the time-out page, an answer
// while hidden, a closed position).
#include "orders/gui/tools/order_dialog_driver.h"
#include "orders/gui/tools/stops_dialog_fixture.h"
#include "tests/src/orders/core/order_cycle_fixture.h"

#include "app/color/color_manager.h"
#include "app/common/login_user.h"
#include "app/gui/wave_player.h"
#include "app/lang/lang_public.h"
#include "app/log/log_writer.h"
#include "platform/app_paths.h"
#include "trade/hub/trading_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace order_dialog_fixture;
using namespace stops_dialog_fixture;
using order_dialog_driver::Click;
using order_dialog_driver::Deliver;
using order_dialog_driver::Type;

// Runs the window against recorders: requests land in `sender`, calls to the module in `module`,
// message texts in `messages` and sound paths in `sounds`. No answer comes by itself, so a test
// plays the dealer by calling OnStopLossTakeProfitResult, or lets the time-out run.
class StopsDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseInstallationTexts(QStringLiteral(TRADER_INSTALL_TREE));
        GetColorManager()->m_nSkin = 0;
        InstallStore();
        TradeLoginRecord login;
        login.userId = 90210;
        GetTradeData()->SetLoginRecord(login);
        // The hook captures this fixture, and gtest builds a new fixture for each test. TearDown
        // therefore has to put an empty hook back, or a later sound would write into a destroyed
        // object.
        SetWavePlayerHookForTesting([this](const QString& path) { sounds.push_back(path); });
        GetLoginUser()->soundSwitch = 1;
        Make();
    }
    void TearDown() override
    {
        // The window goes first, while the trade data, symbols and texts it was built on still
        // exist. The rest puts process-wide state back for the next test, including the tradeDelay
        // that the submission test sets to 5.
        dlg.reset();
        SetWavePlayerHookForTesting({});
        GetLoginUser()->tradeDelay = 0;
        platform::SetInstallDirForTesting(QString());
        DestroyTradeData();
        GetInterfaceSymbol()->Clear();
        SetLangRootDirForTesting(QString());
        CTextRes::DestroyInstance();
    }
    // Replaces the window but keeps the recorders, so `sent`, `calls`, `messages` and `sounds`
    // carry over from one window to the next. Tests that loop over cases clear the ones they
    // compare.
    void Make(OrderTimings timings = {})
    {
        dlg.reset();
        StopsDialogServices services;
        services.sender = &sender;
        services.module = &module;
        services.timings = timings;
        services.showMessage = [this](const QString& text, const QString&) { messages.push_back(text); };
        dlg = std::make_unique<CDlgSettingStopLoseWin>(services);
        // With this attribute Qt treats the window as shown without putting it on a screen, so
        // isVisible() still answers as it would for a real window.
        dlg->setAttribute(Qt::WA_DontShowOnScreen);
    }
    QString EditText(bool sl) const { return dlg->Edit(sl)->text(); }
    bool Checked(bool sl) const { return dlg->Box(sl)->m_nCheck != 0; }
    void Submit()
    {
        order_dialog_driver::PressEnter(*dlg);
        Deliver();
    }
    // Brings the box to the wanted state. A click toggles, so it is sent when the state differs;
    // asking for the current state changes nothing.
    void CheckBox(bool sl, bool on)
    {
        if (Checked(sl) != on)
            Click(dlg->Box(sl));
    }
    // Submits levels that pass and answers with the dealer's success.
    void SubmitAndSucceed()
    {
        // 2030.00 lies inside the buy band 2004.20 to 2033.90 that the gold quote gives, so it
        // goes out. The helper ends with the cycle still waiting, and the caller decides which
        // answer comes. A failing ASSERT here leaves this helper, not the calling test.
        Type(dlg->Edit(true), QStringLiteral("2030.00"));
        Submit();
        ASSERT_EQ(dlg->Cycle().state(), kCycleSubmitting);
    }
    static QString NotSet() { return LoadTextRes(43141); }

    // The window holds plain pointers to these two recorders. They are declared before `dlg`, so
    // they are also destroyed after it.
    RecordingTradeRequestSender sender;
    RecordingCycleModule module;
    std::vector<QString> messages, sounds;
    std::unique_ptr<CDlgSettingStopLoseWin> dlg;
};

TEST_F(StopsDialogTest, OpeningShowsTheLevelsByTheTableAndTheChartsDraggedLevel)
{
    const double nan = std::nan("");
    // `s` and `t` are the stop-loss and take-profit of the row handed to the window. Mode -1 opens
    // with the position's own levels, 1 with a dragged stop-loss and 2 with a dragged take-profit.
    // A level of 0 means not set and leaves its box unchecked.
    struct Case {
        double s, t;
        int mode;
        bool slChecked;
        const char* slText;  // null: the not-set text
        bool tpChecked;
        const char* tpText;
    } const cases[] = {
        {0, 0, -1, false, nullptr, false, nullptr},
        {2020, 0, -1, true, "2020.00", false, nullptr},
        {0, 2050.5, -1, false, nullptr, true, "2050.50"},
        {2020, 2050, -1, true, "2020.00", true, "2050.00"},
        // A dragged stop-loss line: its price rounded to the digits, the
        // take-profit as the position has it.
        {2021.456, 2050, 1, true, "2021.46", true, "2050.00"},
        {0, 2049.994, 2, false, nullptr, true, "2049.99"},
        // A preset that is no price opens the box unchecked.
        {nan, 0, 1, false, nullptr, false, nullptr},
        {-5, 2050, 1, false, nullptr, true, "2050.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.s << "/" << c.t << " mode " << c.mode);
        // A new store for each case, so that the position added by the case before is gone when
        // the same one is added again.
        DestroyTradeData();
        InstallStore();
        QMR7_CHICANG_INDENT row = AddGoldPosition(1, c.mode == -1 ? c.s : 0, c.mode == -1 ? c.t : c.t);
        // `row` is a local copy, so these two lines change what the window is given and not what
        // was added to the store. With mode 1 the position is added with stop-loss 0 while the row
        // carries 2021.456.
        row.stoploss = c.s;
        row.takeprofit = c.t;
        Make();
        Open(*dlg, row, c.mode);
        ASSERT_TRUE(dlg->isVisible());
        EXPECT_EQ(Checked(true), c.slChecked);
        EXPECT_EQ(EditText(true), c.slText ? QString::fromLatin1(c.slText) : NotSet());
        // The edit field follows its box: a level that is not set shows the placeholder text and
        // cannot be typed into.
        EXPECT_EQ(dlg->Edit(true)->isEnabled(), c.slChecked);
        EXPECT_EQ(Checked(false), c.tpChecked);
        EXPECT_EQ(EditText(false), c.tpText ? QString::fromLatin1(c.tpText) : NotSet());
        EXPECT_EQ(dlg->Edit(false)->isEnabled(), c.tpChecked);
        EXPECT_EQ(dlg->windowTitle(), LoadTextRes(62006) + QStringLiteral(" #4711"));
    }
}

TEST_F(StopsDialogTest, AProductThatIsNotLoadedRefusesToOpen)
{
    QMR7_CHICANG_INDENT row = AddGoldPosition();
    // The row is otherwise the gold position that opens in the other tests, so the code without a
    // loaded product is what makes SetPosition return false.
    row.code = "EURJPY";
    EXPECT_FALSE(dlg->SetPosition(row, -1));
    EXPECT_EQ(messages, std::vector<QString>{QStringLiteral("产品数据装载中...")});
    EXPECT_FALSE(dlg->isVisible());
}

TEST_F(StopsDialogTest, RangeRuleBandsHintsAndDefaults)
{
    Open(*dlg, AddGoldPosition(1));
    // This reference points into the current window. It ends with the Make() further down, which
    // is why the sell part reads dlg->Levels() again.
    const StopLevels& l = dlg->Levels();
    // Buy: R is the sell price; d_min 0.30, d_max 30.00.
    ASSERT_DOUBLE_EQ(l.Reference(), kAsk);
    QString message;
    // CheckLevelRange returns true when the level breaks the rule, so EXPECT_FALSE means accepted.
    // With R at 2034.20 the stop-loss band is R - 30.00 to R - 0.30, that is 2004.20 to 2033.90,
    // and both ends belong to it. The take-profit band mirrors it above R: 2034.50 to 2064.20.
    EXPECT_FALSE(l.CheckLevelRange(true, 2033.90, &message));
    EXPECT_TRUE(l.CheckLevelRange(true, 2033.91, &message));
    EXPECT_EQ(message, LoadTextRes(63441) + QStringLiteral("\r\n(2004.20 - 2033.90)"));
    EXPECT_FALSE(l.CheckLevelRange(true, 2004.20));
    EXPECT_TRUE(l.CheckLevelRange(true, 2004.19));
    EXPECT_FALSE(l.CheckLevelRange(false, 2034.50));
    EXPECT_TRUE(l.CheckLevelRange(false, 2034.49, &message));
    EXPECT_EQ(message, LoadTextRes(63447) + QStringLiteral("\r\n(2034.50 - 2064.20)"));
    EXPECT_EQ(l.stopLossHint, QStringLiteral("≤2033.90"));
    EXPECT_EQ(l.takeProfitHint, QStringLiteral("≥2034.50"));

    // The defaults are ten steps coarse, toward the allowed side.
    CheckBox(true, true);
    CheckBox(false, true);
    EXPECT_EQ(EditText(true), QStringLiteral("2033.90"));
    EXPECT_EQ(EditText(false), QStringLiteral("2034.50"));
    // Unchecking drops the default that was filled in and brings back the placeholder, with the
    // field disabled again.
    CheckBox(false, false);
    EXPECT_EQ(EditText(false), NotSet());
    EXPECT_FALSE(dlg->Edit(false)->isEnabled());

    // A sell position: the other side of the buy price.
    DestroyTradeData();
    InstallStore();
    Make();
    Open(*dlg, AddGoldPosition(2));
    // For a sell R is 2034.50 and the sides swap: the stop-loss starts at R + 0.30 = 2034.80, the
    // take-profit ends at R - 0.30 = 2034.20.
    EXPECT_DOUBLE_EQ(dlg->Levels().Reference(), kBid);
    EXPECT_EQ(dlg->Levels().stopLossHint, QStringLiteral("≥2034.80"));
    EXPECT_EQ(dlg->Levels().takeProfitHint, QStringLiteral("≤2034.20"));
}

TEST_F(StopsDialogTest, WithoutAQuoteOrAMaximumEveryLevelFails)
{
    QMR7_CHICANG_INDENT row = AddGoldPosition(1);
    // SetPosition is called directly because Open also brings the quote in. The row is accepted
    // without one, but with R at 0 no level passes, not even 0.01.
    ASSERT_TRUE(dlg->SetPosition(row, -1));  // no quote yet: R is 0
    EXPECT_DOUBLE_EQ(dlg->Levels().Reference(), 0);
    for (double level : {0.01, 1.0, 2030.0})
        EXPECT_TRUE(dlg->Levels().CheckLevelRange(true, level)) << level;

    // Find gives access to the stored symbol itself, so the maximum has to be changed before Open
    // takes the product's limits.
    GetInterfaceSymbol()->Find(kSymbolId)->MaxStopL = 0;
    Open(*dlg, row);
    // The comparison with kAsk picks the side: 2033.90 and 2000.0 are tried as stop-loss, 2034.50
    // and 2040.0 as take-profit. 2033.90 and 2034.50 are levels the normal limits accept, so the
    // zero maximum is what refuses them.
    for (double level : {2033.90, 2000.0, 2034.50, 2040.0})
        EXPECT_TRUE(dlg->Levels().CheckLevelRange(level < kAsk, level)) << level;
}

TEST_F(StopsDialogTest, AnOutOfRangeLevelIsDrawnRedButNeverZeroOrThePlaceholder)
{
    Open(*dlg, AddGoldPosition(1, 2020));
    // Renders the edit field and counts its clearly red pixels. IsLevelRed gives the window's
    // decision; this shows that the decision reaches the drawing. The number depends on font and
    // smoothing, so tests ask for none or more than none.
    auto redPixels = [&](bool sl) {
        const QImage image = dlg->Edit(sl)->grab().toImage();
        int red = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                red += c.red() > 200 && c.green() < 80 && c.blue() < 80;
            }
        return red;
    };
    EXPECT_EQ(redPixels(true), 0);
    // 2040.00 is above the buy stop-loss limit of 2033.90. The 2020 it replaces was inside the
    // band and drew no red.
    Type(dlg->Edit(true), QStringLiteral("2040.00"));
    EXPECT_TRUE(dlg->IsLevelRed(true));
    EXPECT_GT(redPixels(true), 0);
    Type(dlg->Edit(true), QStringLiteral("0"));
    EXPECT_FALSE(dlg->IsLevelRed(true));
    EXPECT_EQ(redPixels(true), 0);
    EXPECT_EQ(EditText(false), NotSet());
    EXPECT_FALSE(dlg->IsLevelRed(false));
    EXPECT_EQ(redPixels(false), 0);
}

TEST_F(StopsDialogTest, SubmissionSendsAtOnceOrRefusesByTheTable)
{
    GetLoginUser()->tradeDelay = 5;  // the stop levels do not wait for it
    // One row per outcome. `messageText` is the text number of the expected message, 0 for none,
    // and -1 for the range message, whose second line holds the band and is therefore compared by
    // its start.
    struct Case {
        const char* name;
        double s, t;                 // the position's levels
        bool slOn, tpOn;             // the boxes as submitted
        const char* slText;          // typed when not null
        bool sent;
        double sentSl, sentTp;
        int messageText;             // 0: none
    } const cases[] = {
        {"unchanged", 2020, 2050, true, true, nullptr, false, 0, 0, 23735},
        {"nothing on a position without levels", 0, 0, false, false, nullptr, false, 0, 0, 23735},
        {"both unchecked clears both", 2020, 2050, false, false, nullptr, true, 0, 0, 0},
        {"take-profit unchecked", 2020, 2050, true, false, "2025.00", true, 2025, 0, 0},
        {"a new stop-loss", 2020, 2050, true, true, "2030.50", true, 2030.5, 2050, 0},
        {"out of range", 2020, 2050, true, true, "2040.00", false, 0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DestroyTradeData();
        InstallStore();
        // The login record went with the old trade data. It has to be set again before the
        // submission, because the request is expected to carry the user id 90210.
        TradeLoginRecord login;
        login.userId = 90210;
        GetTradeData()->SetLoginRecord(login);
        sender.sent.clear();
        messages.clear();
        Make();
        Open(*dlg, AddGoldPosition(1, c.s, c.t));
        // Boxes first, typing second: a field whose box is unchecked is disabled. CheckBox does
        // nothing where the position's levels already opened the box as wanted.
        CheckBox(true, c.slOn);
        CheckBox(false, c.tpOn);
        if (c.slText)
            Type(dlg->Edit(true), QString::fromLatin1(c.slText));
        Submit();
        ASSERT_EQ(sender.sent.size(), c.sent ? 1u : 0u);
        if (c.sent) {
            const RecordingTradeRequestSender::Sent& s = sender.sent[0];
            EXPECT_EQ(s.call, RecordingTradeRequestSender::Call::UpdatePosition);
            EXPECT_EQ(s.position.posid, kPositionId);
            EXPECT_EQ(s.position.carried16, 90210u);
            // A request carries both levels, not just the changed one. Typing 2030.50 sends the
            // untouched 2050 along, and an unchecked take-profit goes out as 0, which clears it.
            EXPECT_DOUBLE_EQ(s.position.stoploss, c.sentSl);
            EXPECT_DOUBLE_EQ(s.position.takeprofit, c.sentTp);
            EXPECT_NE(s.requestId, 0u);
            // The id must be registered under the stop-level kind by the time the request is out,
            // so that the answer can be matched to it.
            const int* kind = GetTradeData()->FindRequest(s.requestId);
            ASSERT_NE(kind, nullptr);
            EXPECT_EQ(*kind, kRequestStops);
            EXPECT_EQ(dlg->Cycle().state(), kCycleSubmitting);
            EXPECT_TRUE(dlg->IsTimerActive(6001) || dlg->Cycle().IsTimerActive(6001));
            EXPECT_TRUE(messages.empty());
        } else if (c.messageText > 0) {
            EXPECT_EQ(messages, std::vector<QString>{LoadTextRes(c.messageText)});
        } else {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_TRUE(messages[0].startsWith(LoadTextRes(63441)));
        }
    }

    // A position the store no longer holds: our message, nothing sent.
    DestroyTradeData();
    InstallStore();
    sender.sent.clear();
    messages.clear();
    Make();
    QMR7_CHICANG_INDENT gone = AddGoldPosition(1, 2020);
    Open(*dlg, gone);
    // Removed after the window opened. 2025.00 is in range and differs from 2020, so neither the
    // range rule nor the unchanged rule can be what stops this submission.
    GetTradeData()->RemovePosition(kPositionId);
    Type(dlg->Edit(true), QStringLiteral("2025.00"));
    Submit();
    EXPECT_TRUE(sender.sent.empty());
    EXPECT_EQ(messages, std::vector<QString>{LoadTextRes(86093)});
}

TEST_F(StopsDialogTest, ProfitsFollowTheLevelsAndOnlyTheCrossPairsQuote)
{
    Open(*dlg, AddGoldPosition(1, 2020, 2050));
    const StopLevels& l = dlg->Levels();
    // (2020 - 2030) x 0.5 lots x 100 in USD.
    EXPECT_EQ(l.stopLossProfitText, QStringLiteral("-500.00"));
    // The same sum on the other side: (2050 - 2030) x 0.5 x 100 = 1000.
    EXPECT_EQ(l.takeProfitProfitText, QStringLiteral("1000.00"));
    CheckBox(true, false);
    EXPECT_EQ(l.stopLossProfitText, QStringLiteral("---"));

    // A cross (profit in GBP): the GBPUSD quote recomputes, others do not.
    QMR7_DATA_SYMBOL cross = GoldSymbol();
    cross.id = 8;
    cross.Name = cross.DipName = QStringLiteral("EURGBP");
    cross.strBaseCurrency_ = QStringLiteral("EUR");
    cross.strProfitCurrency_ = QStringLiteral("GBP");
    cross.Source = CodeIdToString(CodeIdFromString(cross.Name));
    QMR7_DATA_SYMBOL pair = cross;
    pair.id = 9;
    pair.Name = pair.DipName = QStringLiteral("GBPUSD");
    pair.strBaseCurrency_ = QStringLiteral("GBP");
    pair.strProfitCurrency_ = QStringLiteral("USD");
    pair.Source = CodeIdToString(CodeIdFromString(pair.Name));
    // The symbol goes in first, because the product is built from the stored entry that Find
    // returns.
    for (const QMR7_DATA_SYMBOL& s : {cross, pair}) {
        GetInterfaceSymbol()->Add(s);
        GetTradeData()->AddProductFromSymbol(GetInterfaceSymbol()->Find(s.id));
    }
    // The helper builds a gold row. The code is replaced and the product pointer cleared so that
    // the window has to find EURGBP by its code.
    QMR7_CHICANG_INDENT row = AddGoldPosition(1, 0.85, 0, 4712);
    row.code = "EURGBP";
    row.product = nullptr;
    ProductQuote own = Quote(0.86, 0.859);
    own.product = "EURGBP";
    // The quote is delivered before SetPosition, so the window must keep quotes of products it
    // does not show yet.
    dlg->OnMarketData(own);
    ASSERT_TRUE(dlg->SetPosition(row, -1));
    dlg->ShowDialog(-1);
    ASSERT_EQ(dlg->Levels().product.usdQuoteKind, 3);
    // Plants a marker in the window's own text. A recomputation overwrites it, so a surviving
    // "stale" proves that a quote did not trigger one. The cast is needed because Levels() gives
    // const access.
    auto& shown = const_cast<StopLevels&>(dlg->Levels()).stopLossProfitText;
    shown = QStringLiteral("stale");
    dlg->OnMarketData(own);             // the product's own quote: hints only
    dlg->OnMarketData(Quote(1, 1));     // gold: the map only
    EXPECT_EQ(shown, QStringLiteral("stale"));
    ProductQuote rate = Quote(1.27, 1.269);
    rate.product = "GBPUSD";
    dlg->OnMarketData(rate);
    EXPECT_NE(shown, QStringLiteral("stale"));
}

TEST_F(StopsDialogTest, StepsMoveACheckedLevelByOnePriceStepAndLogTheStopLossStep)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    // The data folder is redirected before the log file is named, so the log lands in the
    // temporary folder. TearDown does not undo this redirection; the end of the test does.
    platform::SetDataDirForTesting(data.path() + QLatin1Char('/'));
    ASSERT_TRUE(QDir(data.path()).mkpath(QStringLiteral("log")));
    ASSERT_TRUE(SetLogFileName(QStringLiteral("stops.log")));
    // The log level is process-wide, so the old value is kept and put back before the file is
    // read.
    const int level = GetLogLevel();
    SetLogLevel(1);

    Open(*dlg, AddGoldPosition(1, 2020));
    dlg->Edit(true)->setFocus();
    order_dialog_driver::Key(dlg->Edit(true), Qt::Key_Up);
    EXPECT_EQ(EditText(true), QStringLiteral("2020.01"));
    // The spin area below: one step at once, then while held.
    const QPoint down(196, 47);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(down), QPointF(dlg->mapToGlobal(down)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers at once and no event loop runs before the release. The spin timer is
    // started but cannot fire, so the text moves back by exactly one step, from 2020.01 to
    // 2020.00.
    QCoreApplication::sendEvent(dlg.get(), &press);
    EXPECT_EQ(EditText(true), QStringLiteral("2020.00"));
    EXPECT_TRUE(dlg->IsTimerActive(CDlgSettingStopLoseWin::kSpinTimer));
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(down), QPointF(dlg->mapToGlobal(down)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(dlg.get(), &release);
    EXPECT_FALSE(dlg->IsTimerActive(CDlgSettingStopLoseWin::kSpinTimer));
    // An unchecked level does not step.
    order_dialog_driver::Key(dlg->Edit(false), Qt::Key_Up);
    EXPECT_EQ(EditText(false), NotSet());

    SetLogLevel(level);
    QFile log(GetLogFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // Two lines for two stop-loss steps, the Up key and the press on the spin area. The key on the
    // unchecked take-profit adds none.
    EXPECT_EQ(QString::fromUtf8(log.readAll()).count(QStringLiteral("bCheckPips=0, m_fCurPrdPriceByOnePoint=0.100000")),
              2);
    platform::SetDataDirForTesting({});
}

TEST_F(StopsDialogTest, ATimeOutThenALateAnswerAndEveryWayOffTheTimeOutPageReloadsOnce)
{
    // A time-out of 60 ms keeps the wait short, as the test goes through it five times.
    OrderTimings fast;
    fast.timeoutMs = 60;
    fast.animationMs = 10;
    enum Way { kEsc, kCaptionClose, kStatusButton, kCloseArea };
    for (Way way : {kEsc, kCaptionClose, kStatusButton, kCloseArea}) {
        SCOPED_TRACE(way);
        module.calls.clear();
        sounds.clear();
        Make(fast);
        // The store stays the same over these rounds, so each round gets a position id of its own:
        // kPositionId + 0 to 3, and + 10 for the late answer.
        Open(*dlg, AddGoldPosition(1, 2020, 0, kPositionId + way));
        SubmitAndSucceed();
        // Esc and the caption's close button do nothing while it waits.
        order_dialog_driver::Key(dlg.get(), Qt::Key_Escape);
        dlg->close();
        EXPECT_TRUE(dlg->isVisible());
        // The cycle's timers need the event loop, so it is pumped by hand. A hundred rounds of at
        // least 5 ms give about half a second, well above the 60 ms; the ASSERT below catches a
        // cycle that never got there.
        for (int i = 0; i < 100 && dlg->Cycle().state() != kCycleResult; ++i) {
            QThread::msleep(5);
            QCoreApplication::processEvents();
        }
        ASSERT_EQ(dlg->ResultCode(), kResultTimeout);
        EXPECT_TRUE(dlg->StatusButton()->isVisibleTo(dlg.get()));
        EXPECT_EQ(dlg->StatusButton()->windowTitle(), StopsDialogText(23711));
        EXPECT_FALSE(dlg->SubmitButton()->isVisibleTo(dlg.get()));
        EXPECT_EQ(sounds.size(), 1u);
        switch (way) {
        case kEsc: order_dialog_driver::Key(dlg.get(), Qt::Key_Escape); break;
        case kCaptionClose: dlg->close(); break;
        case kStatusButton: Click(dlg->StatusButton()); break;
        case kCloseArea: {
            // The close area is hit by its position, 12 pixels from the right edge and 10 from the
            // top, with the events sent to the window itself rather than to a child.
            const QPoint at(dlg->width() - 12, 10);
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(dlg->mapToGlobal(at)), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(dlg->mapToGlobal(at)),
                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(dlg.get(), &press);
            QCoreApplication::sendEvent(dlg.get(), &release);
            break;
        }
        }
        Deliver();
        EXPECT_FALSE(dlg->isVisible());
        // Comparing the whole list checks both that the reload came and that it came once,
        // whichever way the page was left.
        EXPECT_EQ(module.calls, std::vector<std::string>{"reload"});
    }

    // The late answer replaces the time-out page, with its own sound.
    sounds.clear();
    Make(fast);
    Open(*dlg, AddGoldPosition(1, 2020, 0, kPositionId + 10));
    SubmitAndSucceed();
    for (int i = 0; i < 100 && dlg->Cycle().state() != kCycleResult; ++i) {
        QThread::msleep(5);
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(dlg->ResultCode(), kResultTimeout);
    const uint32_t id = sender.sent.back().requestId;
    // The time-out shows a result but does not give up the request: the id is still awaited, and
    // that is what lets the late answer in.
    EXPECT_EQ(dlg->Cycle().AwaitedRequestId(kRequestStops), id);
    _st_Data2_Pos answered = sender.sent.back().position;
    dlg->OnStopLossTakeProfitResult(&answered, 0);
    EXPECT_TRUE(dlg->Cycle().success());
    EXPECT_EQ(dlg->SubmitButton()->windowTitle(), StopsDialogText(86092));
    // One sound for the time-out and one for the success that replaced it.
    EXPECT_EQ(sounds.size(), 2u);
    EXPECT_TRUE(sounds.back().endsWith(QStringLiteral("sound/pl_set.wav")));
    EXPECT_EQ(GetLoginUser()->lastTradeEvent, 3);
}

TEST_F(StopsDialogTest, AnswersReachAHiddenWindowAndAClosedPositionHidesIt)
{
    Open(*dlg, AddGoldPosition(1, 2020));
    SubmitAndSucceed();
    // The close area hides a waiting window; its answer still arrives.
    const QPoint at(dlg->width() - 12, 10);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(dlg->mapToGlobal(at)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(dlg->mapToGlobal(at)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(dlg.get(), &press);
    QCoreApplication::sendEvent(dlg.get(), &release);
    ASSERT_FALSE(dlg->isVisible());
    // Hiding does not cancel the request; the cycle goes on waiting for its answer.
    ASSERT_EQ(dlg->Cycle().state(), kCycleSubmitting);
    _st_Data2_Pos answered = sender.sent.back().position;
    dlg->OnStopLossTakeProfitResult(&answered, 0);
    EXPECT_TRUE(dlg->Cycle().success());
    EXPECT_DOUBLE_EQ(dlg->ResultRecord().stoploss, 2030.00);
    // isVisibleTo asks whether the box would show if the window did. isVisible() would be false
    // here in any case, since the window is hidden.
    EXPECT_FALSE(dlg->Box(true)->isVisibleTo(dlg.get()));

    // Enter on the success page hides the window.
    dlg->show();
    order_dialog_driver::Key(dlg.get(), Qt::Key_Return);
    EXPECT_FALSE(dlg->isVisible());

    // A failure: "返回" goes back to the inputs, the entry kept.
    Open(*dlg, AddGoldPosition(1, 2020, 0, 4800));
    SubmitAndSucceed();
    dlg->OnStopLossTakeProfitResult(nullptr, 134);
    EXPECT_EQ(dlg->SubmitButton()->windowTitle(), QStringLiteral("返回"));
    EXPECT_EQ(dlg->SecondButton()->windowTitle(), StopsDialogText(61539));
    module.busy = true;  // another window waits: it comes to the front instead
    Click(dlg->SubmitButton());
    // The list has no "reload", so neither the success page nor the failure left one behind; the
    // time-out page is where that call is expected. The click made while busy leaves the failure
    // page in place.
    EXPECT_EQ(module.calls, std::vector<std::string>{"busy"});
    EXPECT_EQ(dlg->Cycle().state(), kCycleResult);
    module.busy = false;
    Click(dlg->SubmitButton());
    EXPECT_EQ(dlg->Cycle().state(), kCycleIdle);
    // The typed 2030.00 comes back, not the position's 2020, so the user can correct the entry and
    // send it again.
    EXPECT_EQ(EditText(true), QStringLiteral("2030.00"));
    EXPECT_TRUE(dlg->Edit(true)->isEnabled());

    // A close of another position leaves it; of its own (status 2 or 5) hides it.
    _st_Data2_Pos closed;
    closed.posid = 1;
    closed.Status = 2;
    dlg->OnPositionClosed(closed);
    EXPECT_TRUE(dlg->isVisible());
    closed.posid = 4800;
    closed.Status = 5;
    dlg->OnPositionClosed(closed);
    EXPECT_FALSE(dlg->isVisible());
}

}  // namespace
