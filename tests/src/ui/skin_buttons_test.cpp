// Bitmap and PNG buttons, check boxes and radio buttons driven by real mouse
// events; the state rows they draw are read back from their pixels.
#include "app/color/color_manager.h"
#include "app/config/user_usage_habit.h"
#include "platform/app_paths.h"
#include "tests/src/ui/widget_test_support.h"
#include "ui/controls/png_button.h"
#include "ui/controls/skin_button.h"

#include <QCursor>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// Drives the skinned buttons, check boxes and radio buttons with mouse events and checks what they
// paint and post. RowStrip makes a picture with one plain colour per state, so a single pixel read
// by PixelOf tells which state was drawn. A recorder window is the parent and collects the
// notifications. They are posted, not sent, so a test has to run the event queue, through Drain or
// processEvents, before it looks at them.
constexpr COLORREF kRed = RGB(200, 0, 0), kGreen = RGB(0, 200, 0), kBlue = RGB(0, 0, 200), kYellow = RGB(200, 200, 0);
constexpr uint32_t kNotify = platform::WM_USER + 50;

class Buttons : public ::testing::Test {
protected:
    // The pointer starts far from every button: a test that left it over
    // one must not turn the next one's idle look into hover.
    void SetUp() override { QCursor::setPos(-10000, -10000); }

    // A member of the fixture, so it outlives the buttons that the tests create as locals.
    MessageRecorder parent;

    // Press inside, move out and release there: the pressed control keeps
    // getting the events, with positions outside it.
    void DragOut(QWidget& w)
    {
        MouseMove(&w, QPoint(5, 5));
        MousePress(&w, QPoint(5, 5));
        MouseMove(&w, QPoint(200, 100), Qt::LeftButton);
        MouseRelease(&w, QPoint(200, 100));
    }
};

enum class Look { Idle, Hover, HoverPressed, Disabled };

// Brings the button into a look the way a user would: the pointer moves in before the press.
// HoverPressed leaves the button held down, so the caller has to release it.
void Put(CSkinButton& b, Look look)
{
    b.setEnabled(look != Look::Disabled);
    if (look == Look::Hover || look == Look::HoverPressed)
        MouseMove(&b, QPoint(5, 5));
    if (look == Look::HoverPressed)
        MousePress(&b, QPoint(5, 5));
}

}  // namespace

TEST_F(Buttons, SkinButtonReadsQuarterRowsOfItsStrip)
{
    // Four-state strip of 40 rows: each state is one whole row. Three-state
    // strip of 30 rows: rows of 10 read at quarter offsets 0, 7, 15, 22.
    const QImage four = RowStrip(20, 10, {kRed, kGreen, kBlue, kYellow});
    const QImage three = RowStrip(20, 10, {kRed, kGreen, kBlue});
    // The button is 10 high and y counts from its top. Hover on the three-state strip starts at
    // row 7, so y 0 is still red and y 3 reaches row 10, the first green one. Pressed starts at
    // 15: y 0 is green and y 5 is row 20, blue. Disabled starts at 22 and is blue throughout.
    struct Case {
        bool fourState;
        Look look;
        int y;
        COLORREF expected;
    } cases[] = {
        {true, Look::Idle, 5, kRed},         {true, Look::Hover, 5, kGreen},
        {true, Look::HoverPressed, 5, kBlue}, {true, Look::Disabled, 5, kYellow},
        {false, Look::Idle, 9, kRed},        {false, Look::Hover, 0, kRed},
        {false, Look::Hover, 3, kGreen},     {false, Look::HoverPressed, 0, kGreen},
        {false, Look::HoverPressed, 5, kBlue}, {false, Look::Disabled, 0, kBlue},
    };
    for (const Case& c : cases) {
        CSkinButton b;
        ASSERT_TRUE(b.Create(QStringLiteral(""), QRect(10, 10, 20, 10), &parent, 1, kNotify));
        b.SetBitmap(c.fourState ? &four : &three, c.fourState);
        Put(b, c.look);
        EXPECT_EQ(PixelOf(b, 10, c.y), c.expected) << "four " << c.fourState << " look " << int(c.look) << " y " << c.y;
        // Ends the press before the button goes away and throws out its notification, so the next
        // case starts with an empty queue.
        MouseRelease(&b, QPoint(5, 5));
        parent.Drain();
    }
}

TEST_F(Buttons, SkinButtonClickPostsAndDragOutDoesNot)
{
    CSkinButton b;
    EXPECT_FALSE(b.SetTipText(QStringLiteral("tip"))) << "no window yet";
    ASSERT_TRUE(b.Create(QStringLiteral("OK"), QRect(10, 10, 60, 20), &parent, 7, kNotify));
    // A second Create on a button that has its window is refused.
    EXPECT_FALSE(b.Create(QStringLiteral("OK"), QRect(10, 10, 60, 20), &parent, 7, kNotify));
    MouseMove(&b, QPoint(5, 5));
    Click(&b, QPoint(5, 5));
    EXPECT_EQ(parent.Drain(), std::vector<uint32_t>{kNotify});
    // Drain has emptied the recorder, so the later checks see only new messages.
    EXPECT_EQ(parent.messages.size(), 0u);

    DragOut(b);
    EXPECT_TRUE(parent.Drain().empty());
    EXPECT_FALSE(b.m_bPressed);
    EXPECT_FALSE(b.m_bHover);

    b.EnableButton(false);
    Click(&b, QPoint(5, 5));
    EXPECT_TRUE(parent.Drain().empty()) << "a disabled button ignores the press";
}

TEST_F(Buttons, SkinButtonExFiresOnReleaseInsideAfterLeavingAndReturning)
{
    CSkinButtonEx b;
    ASSERT_TRUE(b.Create(QStringLiteral("Log in"), QRect(10, 10, 60, 20), &parent));
    // Create was given neither an id nor a message, so the button's own defaults apply: this id
    // and the message checked below.
    EXPECT_EQ(b.m_nId, 100002);
    MouseMove(&b, QPoint(5, 5));
    MousePress(&b, QPoint(5, 5));
    MouseMove(&b, QPoint(200, 100), Qt::LeftButton);
    // Coming back before the release makes it a click again: what counts is where the button is
    // released, not the way there.
    MouseMove(&b, QPoint(6, 6), Qt::LeftButton);
    MouseRelease(&b, QPoint(6, 6));
    EXPECT_EQ(parent.Drain(), std::vector<uint32_t>{platform::WM_USER + 103});
    DragOut(b);
    EXPECT_TRUE(parent.Drain().empty());
}

// The button follows the pointer but posts nothing, although it was created with a notify message.
TEST_F(Buttons, ButtonExTakesNoClicks)
{
    CButtonEx b;
    ASSERT_TRUE(b.Create(QStringLiteral("Wait"), QRect(10, 10, 60, 20), &parent, 3, kNotify));
    MouseMove(&b, QPoint(5, 5));
    EXPECT_TRUE(b.m_bHover);
    Click(&b, QPoint(5, 5));
    EXPECT_TRUE(parent.Drain().empty());
}

TEST_F(Buttons, CheckBoxTogglesOnPressAndNotifiesOnRelease)
{
    CMySkinCheckBox box;
    ASSERT_TRUE(box.Create(QStringLiteral("Box"), QRect(10, 10, 80, 20), &parent, 4, kNotify));
    MouseMove(&box, QPoint(5, 5));
    MousePress(&box, QPoint(5, 5));
    // The state changes on the press, before the message goes out on the release, so a parent that
    // reads it on the message finds the new value.
    EXPECT_EQ(box.m_nCheck, 1);
    EXPECT_TRUE(parent.Drain().empty());
    MouseRelease(&box, QPoint(5, 5));
    EXPECT_EQ(parent.Drain(), std::vector<uint32_t>{kNotify});
    SetCheckBoxState(&box, 0);
    EXPECT_EQ(box.m_nCheck, 0);
}

TEST_F(Buttons, RadioPostsTwiceAndLockedStatesIgnorePresses)
{
    CMySkinRadioButton radio;
    ASSERT_TRUE(radio.Create(QStringLiteral("Radio"), QRect(10, 10, 80, 20), &parent, 5, kNotify));
    MouseMove(&radio, QPoint(5, 5));
    Click(&radio, QPoint(5, 5));
    EXPECT_EQ(radio.m_nState, 1);
    EXPECT_EQ(parent.Drain(), (std::vector<uint32_t>{kNotify, kNotify})) << "down and up both notify";

    // State 3 is checked and locked: a click neither changes it nor notifies the parent.
    radio.m_nState = 3;
    Click(&radio, QPoint(5, 5));
    EXPECT_EQ(radio.m_nState, 3);
    EXPECT_TRUE(parent.Drain().empty());

    // States 0 and 1 are unchecked and checked, 2 and 3 the same but locked. SetCheck changes the
    // check and keeps the lock, so 2 becomes 3 and not 1. Code can thus set a radio button that a
    // click cannot.
    struct Case {
        int from;
        bool check;
        int to;
    } cases[] = {{0, true, 1}, {1, true, 1}, {2, true, 3}, {3, false, 2}, {1, false, 0}, {0, false, 0}};
    for (const Case& c : cases) {
        radio.m_nState = c.from;
        radio.SetCheck(c.check);
        EXPECT_EQ(radio.m_nState, c.to) << c.from << " " << c.check;
    }
}

// The row order differs from CSkinButton: here the pressed look is the second row and hover the
// third, so a strip made for one class shows the wrong looks in the other.
TEST_F(Buttons, PngButtonDrawsItsStateRow)
{
    CPngButtonEx b;
    ASSERT_TRUE(b.Create(QString(), QRect(10, 10, 20, 10), &parent, 9, kNotify));
    ASSERT_TRUE(b.m_image.SetImage(RowStrip(20, 10, {kRed, kGreen, kBlue, kYellow}), 4, 1));
    EXPECT_EQ(PixelOf(b, 10, 5), kRed);
    MouseMove(&b, QPoint(5, 5));
    EXPECT_EQ(PixelOf(b, 10, 5), kBlue) << "hovered is state 2";
    MousePress(&b, QPoint(5, 5));
    EXPECT_EQ(PixelOf(b, 10, 5), kGreen) << "pressed is state 1";
    // Toggle mode is switched on and the mouse button still held when the button is disabled, so
    // the disabled row has to win over both.
    b.m_bToggleMode = true;
    b.EnableButton(false);
    EXPECT_EQ(PixelOf(b, 10, 5), kYellow) << "disabled is state 3 whatever else is set";
    MouseRelease(&b, QPoint(5, 5));
}

TEST_F(Buttons, PngButtonClicksToggleAndPostTheirId)
{
    CPngButtonEx b;
    ASSERT_TRUE(b.Create(QString(), QRect(10, 10, 20, 10), &parent, 9, kNotify));
    b.m_image.SetImage(RowStrip(20, 10, {kRed, kGreen, kBlue, kYellow}), 4, 1);
    b.m_bToggleMode = true;
    MouseMove(&b, QPoint(5, 5));
    Click(&b, QPoint(5, 5));
    // The queue is run without Drain, which returns message numbers only; the id in wParam has to
    // be read from the recorded messages.
    QCoreApplication::processEvents();
    ASSERT_EQ(parent.messages.size(), 1u);
    EXPECT_EQ(parent.messages[0].message, kNotify);
    EXPECT_EQ(parent.messages[0].wParam, 9u) << "the control id";
    EXPECT_TRUE(b.m_bToggled);
    Click(&b, QPoint(5, 5));
    parent.Drain();
    EXPECT_FALSE(b.m_bToggled) << "two clicks";
    // The pointer is still inside, where an ordinary button would show blue. A toggle button draws
    // only whether it is on: red for off, green for on.
    EXPECT_EQ(PixelOf(b, 10, 5), kRed) << "hovering does not change a toggle button";
    Click(&b, QPoint(5, 5));
    parent.Drain();
    EXPECT_EQ(PixelOf(b, 10, 5), kGreen);

    // The button is on after the third click. The drag turns it off without a message, so a parent
    // that counts messages would lose track and should read m_bToggled.
    DragOut(b);
    EXPECT_TRUE(parent.Drain().empty()) << "released outside: nothing posted";
    EXPECT_FALSE(b.m_bToggled) << "but the toggle still flipped";
}

TEST_F(Buttons, PngCheckBoxFlipsOnPressAndPostsItsId)
{
    CPngCheckBox box;
    ASSERT_TRUE(box.Create(QString(), QRect(10, 10, 20, 10), &parent, 12, kNotify));
    box.m_image.SetImage(RowStrip(20, 10, {kRed, kGreen, kBlue, kYellow}), 4, 1);
    Click(&box, QPoint(5, 5));
    EXPECT_EQ(box.m_nCheck, 1);
    QCoreApplication::processEvents();
    ASSERT_EQ(parent.messages.size(), 1u);
    EXPECT_EQ(parent.messages[0].wParam, 12u);
    EXPECT_EQ(PixelOf(box, 10, 5), kGreen) << "checked is state 1";
    // Disabled wins over checked: m_nCheck is still 1, but the fourth row is drawn.
    box.setEnabled(false);
    EXPECT_EQ(PixelOf(box, 10, 5), kYellow);
}

TEST_F(Buttons, EnablingUnderARestingCursorShowsHoverAtOnce)
{
    CPngButtonEx b;
    ASSERT_TRUE(b.Create(QString(), QRect(10, 10, 20, 10), &parent, 9, kNotify));
    b.m_image.SetImage(RowStrip(20, 10, {kRed, kGreen, kBlue, kYellow}), 4, 1);
    b.EnableButton(false);
    // The pointer moves in while the button is disabled and no mouse event follows, so
    // EnableButton must look up the cursor position itself to show hover.
    QCursor::setPos(b.mapToGlobal(QPoint(10, 5)));
    b.EnableButton(true);
    EXPECT_EQ(PixelOf(b, 10, 5), kBlue);
}

TEST_F(Buttons, DialogButtonSkinFollowsTheTheme)
{
    // The skin's pictures come from the installation, so the directory has to be set before a skin
    // is applied.
    platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE));
    // The button keeps the address of the font and not a copy, so the font must live longer than
    // the buttons that use it.
    const QFont font;
    CPngButtonEx uncreated;
    ApplyPngButtonSkin(&font, &uncreated);
    EXPECT_TRUE(uncreated.m_image.IsEmpty()) << "nothing for a button without a window";
    std::vector<COLORREF> faces;
    for (int theme : {0, 1}) {
        // The theme is held in two shared places that have to agree, the user's habits and the
        // color manager. Both go back to 0 at the end so that later tests start with the first
        // theme.
        GetUserUsageHabit()->m_nTheme = theme;
        GetColorManager()->m_nSkin = theme;
        CPngButtonEx b;
        ASSERT_TRUE(b.Create(QStringLiteral("OK"), QRect(10, 10, 73, 22), &parent, 1, kNotify));
        ApplyPngButtonSkin(&font, &b);
        EXPECT_EQ(b.m_image.Count(), 3);
        EXPECT_EQ(b.m_pFont, &font);
        EXPECT_EQ(b.m_crBack, GetColorManager()->GetColor(CLR_DIALOG_BACK, theme));
        EXPECT_EQ(b.m_crText, GetColorManager()->GetColor(CLR_DIALOG_TEXT, theme));
        // One pixel near the left edge at half height stands for the whole face; it is kept for
        // each theme and compared after the loop.
        faces.push_back(PixelOf(b, 3, 11));
    }
    EXPECT_NE(faces[0], faces[1]) << "each theme its own picture";
    GetUserUsageHabit()->m_nTheme = 0;
    GetColorManager()->m_nSkin = 0;
    platform::SetInstallDirForTesting(QString());
}

TEST_F(Buttons, VerticalCaptionClosesUpToFitItsButton)
{
    // A word in letters stacked in a button too short for a cell per letter
    // (the trade panel's summary toggle in English): every letter inside.
    for (const QString& caption : {QStringLiteral("Summary>"), QStringLiteral("汇总>")}) {
        CSkinButton b;
        ASSERT_TRUE(b.Create(caption, QRect(0, 0, 27, 110), &parent, 3, kNotify));
        b.m_bVerticalText = true;
        // White letters can be told from the face by brightness, which is how the scan below finds
        // them.
        b.m_crText = RGB(255, 255, 255);
        const QImage image = b.grab().toImage();
        // Start values for an empty result: if no bright pixel is found, bottom stays -1 and the
        // assertion after the scan stops the test. The two outer columns on each side are skipped,
        // so a bright border there is not taken for a letter.
        int top = image.height(), bottom = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 2; x < image.width() - 2; ++x)
                if (qRed(image.pixel(x, y)) > 200 && qGreen(image.pixel(x, y)) > 200) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        ASSERT_GE(bottom, 0) << caption.toStdString();
        // The letters must keep off the two rows at either end: with 110 rows they may reach from
        // row 2 to row 107. A letter cut off by the edge would touch those rows.
        EXPECT_GT(top, 1) << caption.toStdString();
        EXPECT_LT(bottom, image.height() - 2) << caption.toStdString();
    }
}
