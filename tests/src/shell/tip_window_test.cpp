// The multi-line tip window and the dialog tool-tip registry.
#include "shell/tip_window.h"

#include "tests/support/wait_for.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Gives each test a focused line edit as owner and a tip attached to it. Focus matters because the
// tip refuses to show without a focused widget, and the tests state tip positions relative to the
// owner.
class TipWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_owner = std::make_unique<QLineEdit>();
        m_owner->setGeometry(100, 100, 300, 40);
        m_owner->show();
        // Focus needs an active window, so activation comes first, and the events are pumped so
        // that both have taken effect before the tip is created.
        QApplication::setActiveWindow(m_owner.get());
        m_owner->setFocus();
        PumpEvents();
        m_tip.Create(m_owner.get());
    }

    void TearDown() override
    {
        // m_tip is a member and outlives the owner reset below, so it is hidden while its owner
        // still exists.
        m_tip.Hide();
        m_owner.reset();
        PumpEvents();
    }

    // Past the 200 ms the tip waits before it shows; a loaded machine may
    // fire that timer late, so a tip that is due gets a while longer.
    void WaitForTip()
    {
        QTest::qWait(CTaiTestTipWin::kShowDelayMs + 100);
        // The result is not checked here, so callers must test isVisible() themselves. When no tip
        // is due, the call takes the full three seconds.
        WaitFor([&] { return m_tip.isVisible(); }, 3000);
    }

    std::unique_ptr<QLineEdit> m_owner;
    CTaiTestTipWin m_tip;
};

TEST_F(TipWindowTest, OnlyLinesEndedByALineFeedShow)
{
    struct Case {
        const char* text;
        QStringList lines;
    };
    // A line counts only once its line feed is reached: "first\nsecond" gives one line and the
    // tail is dropped, while "\n\n" gives two empty lines.
    const Case cases[] = {
        {"no line feed", {}},
        {"first\nsecond", {QStringLiteral("first")}},
        {"first\nsecond\n", {QStringLiteral("first"), QStringLiteral("second")}},
        {"\n\n", {QString(), QString()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        m_tip.ShowTipAt(QString::fromLatin1(c.text), QPoint(10, 5));
        WaitForTip();
        // The tip becomes visible even for the text without a line feed; it then has no lines at
        // all.
        ASSERT_TRUE(m_tip.isVisible());
        EXPECT_EQ(m_tip.Lines(), c.lines);
        // The height is the line height times the number of lines, plus 5. The position is the
        // requested point in the owner's coordinates, moved 15 pixels right and down.
        EXPECT_EQ(m_tip.height(), m_tip.LineHeight() * c.lines.size() + 5);
        EXPECT_EQ(m_tip.pos(), m_owner->mapToGlobal(QPoint(10, 5)) + QPoint(15, 15));
        m_tip.Hide();
    }
    // An empty tip is 5 pixels high.
    m_tip.ShowTipAt(QStringLiteral("x"), QPoint(0, 0));
    WaitForTip();
    EXPECT_EQ(m_tip.height(), 5);
}

TEST_F(TipWindowTest, LongTextsAreCutToSixtyFourLinesOfAtMostSixHundredPixels)
{
    QString text;
    // Both limits are passed at once: 100 lines against 64, and 200 wide letters each against the
    // pixel limit.
    for (int i = 0; i < 100; ++i)
        text += QString(200, QLatin1Char('W')) + QLatin1Char('\n');
    // SetText and Measure are called directly, so the sizes can be checked without focus, timer or
    // a visible window.
    m_tip.SetText(text);
    m_tip.Measure();
    EXPECT_EQ(m_tip.Lines().size(), CTaiTestTipWin::kMaxLines);
    EXPECT_EQ(m_tip.TipWidth(), CTaiTestTipWin::kMaxLineWidth + 5);
}

TEST_F(TipWindowTest, NothingShowsWithoutAFocusedWidget)
{
    m_owner->clearFocus();
    QApplication::setActiveWindow(nullptr);
    PumpEvents();
    ASSERT_EQ(QApplication::focusWidget(), nullptr);
    m_tip.ShowTipAt(QStringLiteral("help\n"), QPoint(0, 0));
    // The request is refused at once and no timer is left running. The wait that follows then
    // shows that nothing appears late either.
    EXPECT_FALSE(m_tip.IsPending());
    WaitForTip();
    EXPECT_FALSE(m_tip.isVisible());
}

TEST_F(TipWindowTest, AKeyHidesTheTipAndStillReachesTheOwner)
{
    ASSERT_EQ(QApplication::focusWidget(), m_owner.get());
    m_tip.ShowTipAt(QStringLiteral("help\n"), QPoint(0, 0));
    WaitForTip();
    ASSERT_TRUE(m_tip.isVisible());
    // The key is sent to the owner, not to the tip. The tip must notice it and hide without using
    // it up, so the letter still arrives in the line edit.
    QTest::keyClick(m_owner.get(), Qt::Key_A);
    EXPECT_FALSE(m_tip.isVisible());
    EXPECT_EQ(m_owner->text(), QStringLiteral("a"));

    // A new request within the wait restarts it with the new text.
    m_tip.ShowTipAt(QStringLiteral("one\n"), QPoint(0, 0));
    // Comes well within the 200 ms of the first request. Text and position must both be those of
    // this second call.
    m_tip.ShowTipAt(QStringLiteral("two\n"), QPoint(5, 0));
    WaitForTip();
    EXPECT_EQ(m_tip.Lines(), QStringList{QStringLiteral("two")});
    EXPECT_EQ(m_tip.pos(), m_owner->mapToGlobal(QPoint(5, 0)) + QPoint(15, 15));
}

// Counts the mouse presses a widget gets.
class TipWindowPressCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            ++presses;
        // Returning false passes the event on, so counting does not change what the watched widget
        // receives.
        return false;
    }
    int presses = 0;
};

TEST_F(TipWindowTest, APressOnTheTipHidesItAndReachesTheWidgetBeneath)
{
    m_tip.ShowTipAt(QStringLiteral("help text\n"), QPoint(10, 0));
    WaitForTip();
    ASSERT_TRUE(m_tip.isVisible());
    // The press below lands at (2, 2) of the tip. The tip sits at (10, 0) plus (15, 15) in the
    // owner, so that point is (27, 17), inside the owner's 300 by 40.
    ASSERT_TRUE(QRect(m_owner->mapToGlobal(QPoint(0, 0)), m_owner->size()).contains(m_tip.pos() + QPoint(2, 2)));
    TipWindowPressCounter counter;
    m_owner->installEventFilter(&counter);
    QTest::mousePress(&m_tip, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_FALSE(m_tip.isVisible());
    // Allows for a press that is passed on through the event queue. The count must be exactly 1:
    // neither lost nor delivered twice.
    PumpEvents();
    EXPECT_EQ(counter.presses, 1);
    QTest::mouseRelease(&m_tip, Qt::LeftButton, {}, QPoint(2, 2));
    m_owner->removeEventFilter(&counter);
}

TEST(DialogToolTips, OneTipPerControlAndCallsWithoutOneDoNothing)
{
    QWidget dialog;
    auto* control = new QLineEdit(&dialog);
    auto* other = new QLineEdit(&dialog);
    // The registry is shared by the whole process, so counts are compared with this starting value
    // and not with zero.
    const int before = ToolTipCount();

    // Updating or removing a tip that does not exist still answers 1, but it must not create an
    // entry.
    EXPECT_EQ(UpdateToolTipText(&dialog, control, QStringLiteral("x")), 1);
    EXPECT_EQ(RemoveToolTip(&dialog, control), 1);
    EXPECT_EQ(ToolTipFor(control), nullptr);
    EXPECT_EQ(ToolTipCount(), before);

    EXPECT_EQ(AddToolTip(&dialog, control, QStringLiteral("first")), 1);
    // A second add for the same control replaces the text; the count goes up by one in total, not
    // by two.
    EXPECT_EQ(AddToolTip(&dialog, control, QStringLiteral("second")), 1);
    EXPECT_EQ(ToolTipCount(), before + 1);
    ASSERT_NE(ToolTipFor(control), nullptr);
    EXPECT_EQ(ToolTipFor(control)->Text(), QStringLiteral("second"));
    EXPECT_EQ(ToolTipFor(other), nullptr);

    EXPECT_EQ(UpdateToolTipText(&dialog, control, QStringLiteral("third")), 1);
    EXPECT_EQ(ToolTipFor(control)->Text(), QStringLiteral("third"));
    EXPECT_EQ(RemoveToolTip(&dialog, control), 1);
    EXPECT_EQ(ToolTipFor(control), nullptr);
    EXPECT_EQ(ToolTipCount(), before);

    // A control that goes takes its tip with it.
    AddToolTip(&dialog, other, QStringLiteral("gone"));
    // Deleted without RemoveToolTip, so the registry has to notice the end of the control by
    // itself.
    delete other;
    EXPECT_EQ(ToolTipCount(), before);
}

TEST(DialogToolTips, ShowsShortlyAfterHoveringNarrowAndOnlyWhileActive)
{
    QWidget dialog;
    dialog.resize(300, 200);
    auto* control = new QLineEdit(&dialog);
    dialog.show();
    PumpEvents();
    AddToolTip(&dialog, control,
               QStringLiteral("The order cannot be placed: the price is outside the allowed band of the product"));
    CDialogToolTip* tip = ToolTipFor(control);
    ASSERT_NE(tip, nullptr);

    QEvent enter(QEvent::Enter);
    // The hover is simulated by an Enter event. It only starts the delay, so the tip must not be
    // shown directly afterwards.
    QApplication::sendEvent(control, &enter);
    EXPECT_FALSE(tip->IsShown());
    QTest::qWait(CDialogToolTip::kInitialMs + 100);
    ASSERT_TRUE(tip->IsShown());
    // The text is too long for one line of the maximum width, so staying within it means wrapping,
    // which the height confirms.
    EXPECT_LE(tip->Popup()->width(), CDialogToolTip::kMaxWidth);
    EXPECT_GT(tip->Popup()->height(), 20);  // wrapped onto several lines

    tip->SetActive(false);
    EXPECT_FALSE(tip->IsShown());
    // Hovers again while the tip is inactive and waits just as long as before, so a tip that
    // ignored the setting would have had time to appear.
    QApplication::sendEvent(control, &enter);
    QTest::qWait(CDialogToolTip::kInitialMs + 100);
    EXPECT_FALSE(tip->IsShown());
    RemoveToolTip(&dialog, control);
}

}  // namespace
