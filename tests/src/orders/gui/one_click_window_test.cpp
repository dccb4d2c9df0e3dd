// The one-click order window offscreen on a recording sender and a clock
// the test moves: taking an order, the send after the trade delay, the
// refusal of a second order, the button and keys, the time-out and a late
// fill, the awaited request id, and what the pages paint.
#include "orders/gui/one_click_window.h"
#include "orders/gui/timeout_notice.h"
#include "orders/gui/tools/order_dialog_fixture.h"
#include "tests/src/orders/core/order_cycle_fixture.h"

#include "app/color/color_manager.h"
#include "app/common/login_user.h"
#include "app/gui/wave_player.h"
#include "app/log/log_writer.h"
#include "platform/app_paths.h"
#include "platform/colorref_qcolor.h"
#include "trade/hub/trading_module.h"

#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace order_dialog_fixture;
using ms = std::chrono::milliseconds;

// Tests the one-click order window from taking an order to its result page, with the sender and
// trading module replaced by recorders. An order handed to SendOrder is shown at once, is
// registered, logged and sent when the trade delay has passed, and then waits for OnTradeResult or
// the time-out. The cycle reads the fixture's clock and delay, so PassDelay and TimeOut first move
// the time and then fire the matching deadline. Sounds arrive through the player's hook, and the
// later tests check window state, page and pixels.
class OneClickWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(data_.isValid());
        // The data folder is redirected before anything is stored or logged, so the test works in
        // its own temporary folder.
        platform::SetDataDirForTesting(data_.path() + QLatin1Char('/'));
        ASSERT_TRUE(platform::EnsureDataLayout());
        UseInstallationTexts(QStringLiteral(TRADER_INSTALL_TREE));
        GetColorManager()->m_nSkin = 0;
        TradingModule().languageCode = 2;
        InstallStore();
        GetTradeData()->Settings().tradeMode = 1;
        SetWavePlayerHookForTesting([this](const QString& path) { sounds.push_back(path); });
        // The sound switch is turned on because the time-out test counts the sounds that reach the
        // hook.
        GetLoginUser()->soundSwitch = 1;
        OrderDialogServices services;
        services.sender = &sender;
        services.module = &module;
        w = std::make_unique<CDlgFlashTradeShow>(services);
        w->setAttribute(Qt::WA_DontShowOnScreen);
        w->Cycle().SetClock([this] { return now; });
        w->Cycle().SetTradeDelaySource([this] { return delaySeconds; });
    }
    void TearDown() override
    {
        // The window is destroyed while its recorders, the trade data and the symbol store still
        // exist; the global state is taken down after it.
        w.reset();
        SetWavePlayerHookForTesting({});
        platform::SetInstallDirForTesting(QString());
        DestroyTradeData();
        GetInterfaceSymbol()->Clear();
        SetLangRootDirForTesting(QString());
        CTextRes::DestroyInstance();
        platform::SetDataDirForTesting({});
    }

    static QMR7_DATA_ORDER Order(double lots, uint8_t dir = 1) { return GoldOneClickOrder(lots, dir); }
    // The trade delay passed: the send timer's deadline, as it fires.
    void PassDelay()
    {
        // The clock has to move first: a deadline fired before the delay is over sends nothing.
        now += std::chrono::seconds(delaySeconds);
        w->Cycle().OnSendDeadline();
    }
    // Adds the full 60 seconds to the current time, so called right after PassDelay it lands
    // exactly on the limit counted from the send.
    void TimeOut()
    {
        now += ms(60000);
        w->Cycle().OnTimer(w->Cycle().options().timeoutTimerId);
    }
    void Key(int key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(w.get(), &press);
    }
    // Sends move, press and release directly to the target, in its own coordinates. The left
    // button counts as held only during the press, as Qt reports it.
    void Click(QWidget* target, QPoint at)
    {
        for (QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
            const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
            QMouseEvent e(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, buttons, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &e);
        }
        // Without this turn of the event loop the click would still be queued when the caller
        // checks its effect.
        QCoreApplication::processEvents();  // the button posts its message
    }
    void ClickButton() { Click(w->Button(), w->Button()->rect().center()); }
    // The alpha byte is masked off on both sides, so only exact colour matches count. The
    // rectangle must lie inside the image.
    static int CountColour(const QImage& image, const QRect& rect, COLORREF colour)
    {
        int n = 0;
        const QRgb want = platform::ToQColor(colour).rgb() & 0xFFFFFF;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                n += (image.pixel(x, y) & 0xFFFFFF) == want;
        return n;
    }

    QTemporaryDir data_;
    TradeRequestCycle::Clock::time_point now = TradeRequestCycle::Clock::time_point(std::chrono::hours(1));
    int delaySeconds = 2;
    RecordingTradeRequestSender sender;
    RecordingCycleModule module;
    std::vector<QString> sounds;
    // Declared last, so it is destroyed before the recorders it points to.
    std::unique_ptr<CDlgFlashTradeShow> w;
};

TEST_F(OneClickWindowTest, AnOrderIsShownThenRegisteredLoggedAndSentOnceAfterTheDelay)
{
    ASSERT_TRUE(SetLogFileName(QStringLiteral("oneclick.txt")));
    const int level = GetLogLevel();
    // The level is raised so that the order's line reaches the log, and the old one is put back
    // below because the setting is global.
    SetLogLevel(3);
    const QMR7_DATA_ORDER order = Order(0.01);
    ASSERT_TRUE(w->SendOrder(order));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->size(), QSize(441, 260));
    EXPECT_EQ(w->CurrentPage(), CDlgFlashTradeShow::Page::Waiting);
    EXPECT_TRUE(w->Button()->windowTitle().startsWith(QStringLiteral("提交中")));
    EXPECT_EQ(w->Digits(), 2);
    // Nothing leaves, is registered or logged before the delay.
    now += ms(1999);
    w->Cycle().OnSendDeadline();
    EXPECT_TRUE(sender.sent.empty());
    EXPECT_EQ(w->Cycle().AwaitedRequestId(kRequestOneClickOrder), 0u);
    QFile log(GetLogFilePath());
    // The file may not exist yet; the test only fails if it is there and already holds the order's
    // line.
    EXPECT_FALSE(log.exists() && log.open(QIODevice::ReadOnly) && log.readAll().contains("闪电市价下单"));
    log.close();

    now += ms(1);
    w->Cycle().OnSendDeadline();
    // The second call at the same moment must find the order gone; otherwise it would be sent and
    // logged twice.
    w->Cycle().OnSendDeadline();
    SetLogLevel(level);
    ASSERT_EQ(sender.sent.size(), 1u);
    const QMR7_DATA_ORDER& sent = sender.sent[0].order;
    EXPECT_EQ(sender.sent[0].call, RecordingTradeRequestSender::Call::PendOrder);
    EXPECT_NE(sent.requestId, 0u);
    EXPECT_DOUBLE_EQ(sent.volume, 0.01);
    const int* kind = GetTradeData()->FindRequest(sent.requestId);
    // Fatal, because the pointer is dereferenced on the next line.
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(*kind, kRequestOneClickOrder);
    EXPECT_EQ(w->Cycle().AwaitedRequestId(kRequestOneClickOrder), sent.requestId);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_EQ(text.count(QStringLiteral("【闪电市价下单】")), 1);
    EXPECT_TRUE(text.contains(
        QStringLiteral("] 【闪电市价下单】accountid=43,dir=1,type=1,status=1,symbol=XAUUSD,volume=0.01,range=30,"
                       "price=2034.500000,usedip=0,stoploss=0.000000,takeprofit=0.000000,losspoint=0,winpoint=0\n")))
        << text.toStdString();

    // The awaited id stays through the result until the next order is taken.
    const QMR7_CHICANG_INDENT row = GoldFillRow();
    w->OnTradeResult(&row, 0);
    EXPECT_EQ(w->Cycle().AwaitedRequestId(kRequestOneClickOrder), sent.requestId);
    // Accepted because the first order has its answer. The new order has no request id before its
    // own delay ends, so the awaited id drops to 0 instead of still naming the old request.
    ASSERT_TRUE(w->SendOrder(Order(0.02)));
    EXPECT_EQ(w->Cycle().AwaitedRequestId(kRequestOneClickOrder), 0u);
}

TEST_F(OneClickWindowTest, ASecondOrderWhileOneWaitsIsRefusedAndBringsTheWindowBack)
{
    // Both rounds use the same window, so each has to end with an answer that frees it for the
    // next order.
    for (const bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "hidden" : "visible");
        ASSERT_TRUE(w->SendOrder(Order(0.01)));
        w->move(7, 9);  // where the user dragged it
        if (hidden)
            w->hide();
        // The refused order differs in lots and direction, so any part of it replacing the waiting
        // order would show in the checks on the shown and the sent order.
        EXPECT_FALSE(w->SendOrder(Order(0.05, 2)));
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->pos(), QPoint(7, 9));
        EXPECT_DOUBLE_EQ(w->ShownOrder().volume, 0.01);
        PassDelay();
        // The refusal holds in both phases: during the trade delay and after the send, until an
        // answer comes.
        EXPECT_FALSE(w->SendOrder(Order(0.05, 2))) << "sent, it still waits for its answer";
        ASSERT_EQ(sender.sent.size(), 1u);
        EXPECT_DOUBLE_EQ(sender.sent[0].order.volume, 0.01);
        EXPECT_EQ(sender.sent[0].order.dir, 1);
        sender.sent.clear();
        // The refusal from the server ends the wait, and the next round's first order can be
        // taken.
        w->OnTradeResult(nullptr, 19);
    }
}

TEST_F(OneClickWindowTest, ButtonKeysAndCloseBoxHideWithoutStoppingTheOrder)
{
    ASSERT_TRUE(w->SendOrder(Order(0.01)));
    const QRect button = w->Button()->geometry();
    // Centred in the 441 pixel width and 48 above the bottom edge, which gives the position 154,
    // 212.
    EXPECT_EQ(button, QRect((441 - 132) / 2, 260 - 48, 132, 28));
    ClickButton();
    EXPECT_TRUE(w->isVisible()) << "the button waits with the order";

    // The same three ways out are tried twice: while the order waits, where they only hide the
    // window, and again on the result page.
    struct Way {
        const char* name;
        std::function<void()> act;
    } const ways[] = {
        {"Enter", [&] { Key(Qt::Key_Return); }},
        {"Esc", [&] { Key(Qt::Key_Escape); }},
        {"close box", [&] { Click(w.get(), w->CloseRect().ToQRect().center()); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // Each way hides the window, so it is shown again before the next one is tried.
        w->show();
        way.act();
        EXPECT_FALSE(w->isVisible());
        // Hiding is not a cancel: the order keeps waiting and is sent when its delay ends.
        EXPECT_TRUE(w->Waiting());
    }
    PassDelay();
    EXPECT_EQ(sender.sent.size(), 1u) << "hidden, the order still leaves";
    w->OnTradeResult(nullptr, 19);
    EXPECT_TRUE(w->isVisible()) << "the result shows the window again";
    EXPECT_EQ(w->Button()->windowTitle(), OrderDialogText(7437));
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        w->show();
        way.act();
        EXPECT_FALSE(w->isVisible());
    }
    w->show();
    ClickButton();
    EXPECT_FALSE(w->isVisible());
}

TEST_F(OneClickWindowTest, TimeOutGrowsTheWindowPlaysTheSoundAndALateFillReplacesIt)
{
    ASSERT_TRUE(w->SendOrder(Order(0.01)));
    PassDelay();
    const uint32_t id = sender.sent.at(0).order.requestId;
    TimeOut();
    EXPECT_EQ(w->CurrentPage(), CDlgFlashTradeShow::Page::Timeout);
    // The time-out notice needs more room: the height grows from 260 to 350, and the fill page
    // below takes it back.
    EXPECT_EQ(w->size(), QSize(441, 350));
    EXPECT_FALSE(w->Cycle().IsTimerActive(w->Cycle().options().animationTimerId));
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_TRUE(sounds[0].endsWith(QStringLiteral("sound/deal_build.wav")));
    EXPECT_EQ(GetLoginUser()->lastTradeEvent, 0);
    // The request stays registered and awaited after the time-out, unlike in the close window,
    // which is why a late fill can still replace the notice.
    EXPECT_NE(GetTradeData()->FindRequest(id), nullptr) << "a late answer still finds it";
    EXPECT_EQ(w->Cycle().AwaitedRequestId(kRequestOneClickOrder), id);

    // An acknowledgement with its own position number is planted so the test can tell where the
    // page's number comes from: 31337 must appear, and both fields must be cleared once used.
    w->Cycle().acknowledgement().id = 900;
    w->Cycle().acknowledgement().pos = 31337;
    const QMR7_CHICANG_INDENT row = GoldFillRow();
    w->OnTradeResult(&row, 0);
    EXPECT_EQ(w->CurrentPage(), CDlgFlashTradeShow::Page::Fill);
    EXPECT_EQ(w->size(), QSize(441, 260));
    EXPECT_EQ(w->ResultFields().number, QStringLiteral("31337"));
    EXPECT_EQ(sounds.size(), 2u);
    EXPECT_EQ(w->Cycle().acknowledgement().id, 0u);
    EXPECT_EQ(w->Cycle().acknowledgement().pos, 0u);
}

TEST_F(OneClickWindowTest, PagesPaintTheirTitleIconsAndTheNotice)
{
    // Pending events run first, so a page change or resize still in the queue is applied before
    // the picture is taken.
    const auto grab = [&] {
        QCoreApplication::processEvents();
        return w->grab().toImage();
    };
    // Comes to 122, the left edge of the icon; the title starts 60 pixels further right, at 182.
    const int X = 441 / 3 - 25;
    const QRect title(X + 60, 25, 90, 30), icon(X, 20, 60, 60);
    ASSERT_TRUE(w->SendOrder(Order(0.01)));
    const QImage oneClick = grab();
    GetTradeData()->Settings().tradeMode = 2;
    w->update();
    const QImage doubleClick = grab();
    EXPECT_NE(oneClick.copy(title), doubleClick.copy(title)) << "the title follows the quick-trade mode";
    // Below y 60 both pictures must match to the pixel, so the quick-trade mode may change the
    // title and nothing in the page's body.
    EXPECT_EQ(oneClick.copy(0, 60, 441, 200), doubleClick.copy(0, 60, 441, 200));

    PassDelay();
    const QMR7_CHICANG_INDENT row = GoldFillRow();
    w->OnTradeResult(&row, 0);
    const QImage fill = grab();
    // The fill page keeps the icon of the waiting page, while the refusal and the time-out each
    // bring a different one.
    EXPECT_EQ(fill.copy(icon), doubleClick.copy(icon)) << "the order icon on the fill page";
    ASSERT_TRUE(w->SendOrder(Order(0.01)));
    PassDelay();
    w->OnTradeResult(nullptr, 19);
    const QImage refusal = grab();
    EXPECT_NE(refusal.copy(icon), fill.copy(icon));
    const COLORREF back = GetColorManager()->GetColor(CLR_ONECLICK_BACK);
    EXPECT_LT(CountColour(refusal, QRect(X - 45, 80, 441 - 10 - (X - 45), 60), back), 441 * 60)
        << "the dealer's text under the title";

    ASSERT_TRUE(w->SendOrder(Order(0.01)));
    PassDelay();
    TimeOut();
    const QImage timeout = grab();
    EXPECT_NE(timeout.copy(icon), refusal.copy(icon));
    // The notice has two colours: one for its first line, in the 20 rows from y 60, and another
    // for the text below it. Finding any pixel of each in its own area shows that both parts were
    // painted.
    EXPECT_GT(CountColour(timeout, QRect(X - 25, 60, 290, 20), TimeoutFirstLineColor()), 0);
    EXPECT_GT(CountColour(timeout, QRect(X - 25, 80, 300, 150), TimeoutNoticeColor()), 0);

    // Light skin: the texts stay readable on the white page.
    GetColorManager()->m_nSkin = 1;
    w->UpdateSkin();
    EXPECT_NE(w->TextColour(), GetColorManager()->GetColor(CLR_ONECLICK_BACK));
}

}  // namespace
