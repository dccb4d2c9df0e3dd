// The skinned message box: its size, buttons, icon and lines over a table
// of styles and texts, and its results from real clicks and keys.
#include "libs/langtext/text_res.h"
#include "platform/app_paths.h"
#include "tests/src/ui/widget_test_support.h"
#include "ui/controls/message_box.h"

#include <QApplication>
#include <QScreen>
#include <QKeyEvent>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Lays out CDlgMessage from its text and style and runs it for its result codes. The layout tests
// set m_strText and m_nStyle first, then call Prepare and read lines, buttons and size. The result
// tests queue a click or key before DoModal enters its loop. The install directory and the text
// tables are shared by the whole process, so the fixture sets them up before each test and resets
// them after.
class MessageBox : public ::testing::Test {
protected:
    // The text tables are read on first use: one an earlier test read
    // without the installation would stay empty.
    void SetUp() override
    {
        platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE));
        CTextRes::DestroyInstance();
    }
    void TearDown() override
    {
        // Tables read from the installation must not last into a later test that runs without it.
        CTextRes::DestroyInstance();
        platform::SetInstallDirForTesting(QString());
    }

    // Runs the box modally and acts on it once its loop runs.
    static int Run(CDlgMessage& box, std::function<void(CDlgMessage&)> act)
    {
        // DoModal blocks, so the action is queued first; a zero timer fires only once the box's
        // own loop handles events.
        QTimer::singleShot(0, &box, [&box, act] { act(box); });
        return box.DoModal();
    }
};

void Key(QWidget* w, int key)
{
    // The event goes straight to the widget, so the result does not depend on which window has the
    // keyboard focus.
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

}  // namespace

TEST_F(MessageBox, LayoutFollowsStyleAndLines)
{
    struct Case {
        uint32_t style;
        const char* text;
        int lines;
        int height;
        bool twoButtons;
        bool icon;
        int firstLineTop;
    } cases[] = {
        {0x00, "One line", 1, 120, false, false, 30},
        {0x21, "One line", 1, 140, true, true, 38},
        {0x30, "a\nb\nc", 3, 160, false, true, 30},
        {0x01, "first\n\nsecond", 2, 140, true, false, 30},
        {0x10, "\n\n", 0, 100, false, true, 0},
    };
    for (const Case& c : cases) {
        CDlgMessage box(nullptr, QStringLiteral("A"), QStringLiteral("B"));
        box.m_strText = QString::fromUtf8(c.text);
        box.m_nStyle = c.style;
        box.Prepare();
        const std::string at = std::string("style ") + std::to_string(c.style) + " '" + c.text + "'";
        ASSERT_EQ(box.Lines().size(), c.lines) << at;
        EXPECT_EQ(box.size(), QSize(400, c.height)) << at;
        // The buttons are 22 high and end 10 above the bottom edge: in a box of 120 they run from
        // 88 to 110.
        const int top = c.height - 32;
        if (c.twoButtons) {
            // The pair is not centred on 200: the first button spans 122 to 195 and the second 215
            // to 288, which leaves a gap of 20.
            EXPECT_EQ(box.FirstButton().geometry(), QRect(200 - 78, top, 73, 22)) << at;
            EXPECT_EQ(box.SecondButton().geometry(), QRect(200 + 15, top, 73, 22)) << at;
            EXPECT_FALSE(box.SecondButton().isHidden()) << at;
        } else {
            EXPECT_EQ(box.FirstButton().geometry(), QRect(200 - 37, top, 73, 22)) << at;
            EXPECT_TRUE(box.SecondButton().isHidden()) << at;
        }
        // Without lines there is no LineRect(0), from which the icon's place is worked out below.
        if (c.lines == 0)
            continue;
        for (int i = 0; i < c.lines; ++i) {
            EXPECT_EQ(box.LineRect(i).top(), c.firstLineTop + 20 * i) << at;
            EXPECT_EQ(box.LineRect(i).left(), box.LineRect(0).left()) << at << " lines share the left edge";
        }
        if (c.icon) {
            // The icon is 32 wide and stands 2 pixels left of the lines, so its place moves with
            // the text's left edge.
            EXPECT_EQ(box.IconPosition(), QPoint(box.LineRect(0).left() - 32 - 2, 30)) << at;
        }
    }
}

TEST_F(MessageBox, NothingButLineBreaksDrawsNothing)
{
    CDlgMessage box;
    box.m_strText = QStringLiteral("\n\n\n");
    box.Prepare();
    const QImage picture = box.grab().toImage();
    // A pixel near the corner gives the background colour for the comparison.
    const QRgb back = picture.pixel(5, 5);
    // The scan starts at 30, where a first line would begin, and stops above the buttons, whose
    // top is 32 from the bottom.
    for (int y = 30; y < box.height() - 40; ++y)
        for (int x = 0; x < box.width(); ++x)
            ASSERT_EQ(picture.pixel(x, y), back) << x << "," << y;
}

TEST_F(MessageBox, LongTextsWidenTheBoxWithRoomForTheIcon)
{
    CDlgMessage box;
    // One word without a space or line break, so there is no natural place to wrap it.
    box.m_strText = QString(300, QLatin1Char('W'));
    box.m_nStyle = 0x30;
    box.Prepare();
    EXPECT_GT(box.width(), 400);
    EXPECT_GE(box.IconPosition().x(), 0) << "the icon stays inside";
    // Only the first letter has to fit here, which shows that the line starts inside the box.
    EXPECT_LE(box.LineRect(0).left() + QFontMetrics(box.font()).horizontalAdvance(QStringLiteral("W")), box.width());
}

TEST_F(MessageBox, ButtonTextsAndTheYesNoStyle)
{
    {
        CDlgMessage box(nullptr, QStringLiteral("Only one"), QString());
        box.m_nStyle = 0x1;
        box.Prepare();
        EXPECT_NE(box.FirstButton().windowTitle(), QStringLiteral("Only one")) << "one own text alone is ignored";
    }
    {
        // Style 4 supplies its own pair of texts when the caller gives none; the next block shows
        // that two given texts win over them.
        CDlgMessage box;
        box.m_nStyle = 0x4;
        box.Prepare();
        EXPECT_EQ(box.FirstButton().windowTitle(), QStringLiteral("是"));
        EXPECT_EQ(box.SecondButton().windowTitle(), QStringLiteral("否"));
    }
    {
        CDlgMessage box(nullptr, QStringLiteral("Save"), QStringLiteral("Discard"));
        box.m_nStyle = 0x4;
        box.Prepare();
        EXPECT_EQ(box.FirstButton().windowTitle(), QStringLiteral("Save"));
        EXPECT_EQ(box.SecondButton().windowTitle(), QStringLiteral("Discard"));
    }
}

TEST_F(MessageBox, ResultsFromClicksKeysAndClosing)
{
    // The first button and Enter give 1, the second button and Escape give 2, whatever the
    // captions say. Closing the window gives 8, so it is not the same answer as Escape.
    struct Case {
        const char* how;
        uint32_t style;
        std::function<void(CDlgMessage&)> act;
        int expected;
    } cases[] = {
        {"first button", 0x1, [](CDlgMessage& b) { Click(&b.FirstButton(), QPoint(5, 5)); }, 1},
        {"second button", 0x1, [](CDlgMessage& b) { Click(&b.SecondButton(), QPoint(5, 5)); }, 2},
        {"yes", 0x4, [](CDlgMessage& b) { Click(&b.FirstButton(), QPoint(5, 5)); }, 1},
        {"no", 0x4, [](CDlgMessage& b) { Click(&b.SecondButton(), QPoint(5, 5)); }, 2},
        {"Enter", 0x1, [](CDlgMessage& b) { Key(&b, Qt::Key_Return); }, 1},
        {"Escape", 0x1, [](CDlgMessage& b) { Key(&b, Qt::Key_Escape); }, 2},
        {"close box", 0x1, [](CDlgMessage& b) { b.close(); }, 8},
    };
    for (const Case& c : cases) {
        CDlgMessage box;
        box.m_strText = QStringLiteral("Proceed?");
        box.m_nStyle = c.style;
        EXPECT_EQ(Run(box, c.act), c.expected) << c.how;
    }
}

TEST_F(MessageBox, TheServiceShowsTheSkinnedBox)
{
    CMessageBoxService service;
    QString shownText;
    // The service makes the box itself, so the test can reach it only as the active modal widget
    // while DoModal is running.
    QTimer::singleShot(0, [&] {
        auto* box = dynamic_cast<CDlgMessage*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        // The text is copied out because the box is looked at only while it is open, and the check
        // comes after DoModal has returned.
        shownText = box->m_strText;
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Caption"));
        Click(&box->SecondButton(), QPoint(5, 5));
    });
    EXPECT_EQ(service.DoModal(QStringLiteral("Close all?"), QStringLiteral("Caption"), 0x1, nullptr, QString(),
                              QString()),
              2);
    EXPECT_EQ(shownText, QStringLiteral("Close all?"));
}

TEST_F(MessageBox, TextsOfAnyLengthStayOnTheScreen)
{
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    // The first two texts wrap completely, the second without a space to break at. The last two
    // are too long: 500 lines of 20 pixels would need a height of about 10000.
    struct Case {
        QString text;
        bool allShown;
    } cases[] = {
        {QStringLiteral("word ").repeated(60), true},
        {QString(200, QChar(0x4EF7)), true},
        {QStringLiteral("x").repeated(20000), false},
        {QStringLiteral("line\n").repeated(500), false},
    };
    for (const Case& c : cases) {
        CDlgMessage box;
        box.m_strText = c.text;
        box.m_nStyle = 0x30;
        box.Prepare();
        // The usual width of 400 is let through even on a screen narrower than that; the height
        // has the same kind of floor at 160.
        EXPECT_LE(box.width(), std::max(400, screen.width())) << c.text.size();
        EXPECT_LE(box.height(), std::max(160, screen.height())) << c.text.size();
        EXPECT_GE(box.IconPosition().x(), 0);
        QString shown = box.Lines().join(QString());
        // A wrap may swallow the space it breaks at, so spaces are removed from both sides before
        // comparing. Line breaks go from the source too, as Lines holds none.
        shown.remove(QLatin1Char(' '));
        QString all = c.text;
        all.remove(QLatin1Char(' ')).remove(QLatin1Char('\n'));
        if (c.allShown)
            EXPECT_EQ(shown, all) << "wrapped, nothing lost";
        else
            EXPECT_TRUE(box.Lines().back().endsWith(QChar(0x2026))) << "the cut shows";
    }
}
