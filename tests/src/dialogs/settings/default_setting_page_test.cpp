// The default-setting page in both forms, offscreen, with real clicks.
#include "dialogs/settings/default_setting_page.h"
#include "tests/src/dialogs/settings/settings_test_support.h"

#include "platform/notice_codes.h"
#include "ui/controls/png_button.h"
#include "tests/support/notice_recorder.h"

#include <QKeyEvent>
#include <QTest>

#include <vector>

using namespace settings_test;

namespace {

// The ids come in ascending order, so one box per group gives theme, chart and colours in that
// order.
std::vector<int> Checked(const CDlgDefaultSetting& page)
{
    std::vector<int> ids;
    for (int id = 4001; id <= 4007; ++id)
        if (page.Box(id)->m_nCheck)
            ids.push_back(id);
    return ids;
}

}  // namespace

class DefaultSettingPageTest : public SettingsFixture {};

// Hand-edited values give the boxes; applying writes the normal forms.
TEST_F(DefaultSettingPageTest, StoredValuesCheckTheBoxesAndApplyingWritesThem)
{
    // One stored state, the boxes it must check, and the chart and theme values that applying
    // writes back.
    struct Row {
        const char* theme;  // nullptr: key absent
        const char* chart;
        const char* colours;
        std::vector<int> checked;
        const char* writtenChart;
        const char* writtenTheme;
    };
    // Chart values 1, 2 and 4 select boxes 4003, 4004 and 4005; others fall back to 4003 and are
    // written back as 1. A theme other than 1 counts as 0. For the colours "1x" still checks 4006
    // like "1", while an absent key checks 4007.
    const Row rows[] = {
        {nullptr, nullptr, nullptr, {4002, 4003, 4007}, "1", "0"},  // no file at all
        {"1", "1", "1", {4001, 4003, 4006}, "1", "1"},
        {"0", "2", "0", {4002, 4004, 4007}, "2", "0"},
        {"1", "4", "0", {4001, 4005, 4007}, "4", "1"},
        {"abc", "7", "1x", {4002, 4003, 4006}, "1", "0"},
        {"1", "x", nullptr, {4001, 4003, 4007}, "1", "1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "chart " << (row.chart ? row.chart : "absent"));
        // The previous row's values and those its ApplySettings wrote must go, or a nullptr would
        // not mean an absent key.
        QFile::remove(SettingPath());
        if (row.theme)
            WriteSetting(QStringLiteral("Theme"), QLatin1String(row.theme));
        if (row.chart)
            WriteSetting(QStringLiteral("ChartMode"), QLatin1String(row.chart));
        if (row.colours)
            WriteSetting(QStringLiteral("UpDownColorMode"), QLatin1String(row.colours));
        // The boxes are set from the file during construction, so the settings have to be written
        // before this.
        CDlgDefaultSetting page(nullptr, 0);
        EXPECT_EQ(Checked(page), row.checked);

        NoticeRecorder observer;
        GetUserUsageHabit()->AddObserver(&observer);
        page.ApplySettings();
        // Lets pending notices arrive while the observer is still registered.
        QCoreApplication::processEvents();
        GetUserUsageHabit()->RemoveObserver(&observer);
        EXPECT_EQ(ReadSetting(QStringLiteral("ChartMode")), QLatin1String(row.writtenChart));
        EXPECT_EQ(ReadSetting(QStringLiteral("Theme")), QLatin1String(row.writtenTheme));
        EXPECT_NE(ReadSetting(QStringLiteral("LastTime")), QStringLiteral("<absent>"));
        // The skin in memory has to follow the file. checked[0] is the theme box, and 4001 stands
        // for skin 1.
        EXPECT_EQ(GetConfig()->m_nSkin, row.checked[0] == 4001 ? 1 : 0);
        // One ApplySettings sends exactly three notices, all with the same code.
        EXPECT_EQ(observer.codes, std::vector<int>(3, platform::notice::ThemeChanged));
    }
}

TEST_F(DefaultSettingPageTest, EachGroupBehavesAsRadioButtons)
{
    CDlgDefaultSetting page(nullptr, 0);
    page.show();
    // Click every box twice: it is the only checked one of its group.
    const std::vector<std::vector<int>> groups = {{4001, 4002}, {4003, 4004, 4005}, {4006, 4007}};
    for (const std::vector<int>& group : groups)
        for (int id : group)
            for (int twice = 0; twice < 2; ++twice) {
                // The second click is on a box that is already checked and must not clear it, as
                // it would on an ordinary check box.
                Click(page.Box(id));
                for (int other : group)
                    EXPECT_EQ(page.Box(other)->m_nCheck, other == id ? 1 : 0) << id << " then " << other;
            }
    // The last box clicked in each group is left, so clicks in a later group did not disturb an
    // earlier one.
    EXPECT_EQ(Checked(page), (std::vector<int>{4002, 4005, 4007}));
    // The chosen mode is 2 for box 4005, while the ChartMode setting holds 4 for the same box.
    EXPECT_EQ(page.ChosenChartMode(), 2);
}

// The checked picture carries the blue frame; the unchecked one does not.
TEST_F(DefaultSettingPageTest, CheckedBoxShowsTheCheckedPicture)
{
    CDlgDefaultSetting page(nullptr, 0);
    page.show();
    CPngCheckBox* box = page.Box(4004);
    // Samples one pixel near the left edge at half height, where the frame runs. The limits accept
    // any strong blue, not one exact value.
    auto frameBlue = [box] {
        const QColor c = box->grab().toImage().pixelColor(1, box->height() / 2);
        return c.blue() > 180 && c.red() < 120;
    };
    // Without a stored chart mode box 4003 is the checked one, so 4004 starts unchecked.
    EXPECT_FALSE(frameBlue());
    Click(box);
    EXPECT_TRUE(frameBlue());
}

TEST_F(DefaultSettingPageTest, MissingPicturesLeaveTheChoiceWorking)
{
    QTemporaryDir emptyInstall;
    // The directory has to change before the page is built, as the page is to find no pictures
    // from the start.
    platform::SetInstallDirForTesting(emptyInstall.path() + QLatin1Char('/'));
    CDlgDefaultSetting page(nullptr, 0);
    page.show();
    // Makes sure the picture really is missing, so the click below tests a box that has nothing to
    // draw.
    EXPECT_TRUE(page.Box(4005)->m_image.IsEmpty());
    Click(page.Box(4005));
    EXPECT_EQ(page.ChosenChartMode(), 2);
}

TEST_F(DefaultSettingPageTest, FirstLoginPopupIgnoresEnterAndEscapeAndConfirmApplies)
{
    // With the frame hidden, confirming must store the values without applying a colour scheme to
    // it.
    frame.window->hide();
    CDlgDefaultSettingFirst popup(frame.window.get());
    EXPECT_TRUE(popup.IsPopup());
    EXPECT_TRUE(popup.windowFlags() & Qt::FramelessWindowHint);
    popup.show();
    EXPECT_EQ(popup.size(), QSize(400, 240));
    for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QTest::keyClick(&popup, static_cast<Qt::Key>(key));
        QCoreApplication::processEvents();
        EXPECT_TRUE(popup.isVisible()) << key;
    }
    // The three keys neither closed the popup nor wrote anything; LastTime appears once the popup
    // is confirmed.
    EXPECT_EQ(ReadSetting(QStringLiteral("LastTime")), QStringLiteral("<absent>"));

    Click(popup.Box(4005));
    ASSERT_TRUE(popup.ConfirmButton()->isVisible());
    Click(popup.ConfirmButton());
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(popup.result(), QDialog::Accepted);
    EXPECT_EQ(ReadSetting(QStringLiteral("ChartMode")), QStringLiteral("4"));
    EXPECT_NE(ReadSetting(QStringLiteral("LastTime")), QStringLiteral("<absent>"));
    EXPECT_EQ(frame.colourSchemes, 0);  // the frame is hidden: it takes the values when shown
}

TEST_F(DefaultSettingPageTest, ApplyingWithTheFrameShownAppliesTheColourScheme)
{
    frame.window->show();
    CDlgDefaultSetting page(frame.window.get(), 0);
    page.ApplySettings();
    EXPECT_EQ(frame.colourSchemes, 1);
    // The page itself is never shown, so isVisible would be false in any case. isVisibleTo tells
    // whether the button would appear with its page.
    EXPECT_FALSE(page.ConfirmButton()->isVisibleTo(&page));
}

// A press on the popup's body outside the controls moves it.
TEST_F(DefaultSettingPageTest, PopupIsMovedByItsBody)
{
    CDlgDefaultSettingFirst popup;
    popup.show();
    const QPoint before = popup.pos();
    const QPointF at(200, 112);  // between the skin pictures and the charts
    // The events carry both local and global positions, as real mouse input does; the global one
    // is taken from where the popup stands at that moment.
    QMouseEvent press(QEvent::MouseButtonPress, at, popup.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&popup, &press);
    const QPointF to = at + QPointF(30, 20);
    // A move has no button of its own and reports the held left button in the button state. The
    // global point is the press point plus (30, 20).
    QMouseEvent move(QEvent::MouseMove, to, popup.mapToGlobal(at) + QPointF(30, 20), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&popup, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, popup.mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(&popup, &release);
    // The popup shifts by exactly the mouse's way, and the release adds nothing to it.
    EXPECT_EQ(popup.pos(), before + QPoint(30, 20));
}

// Any notice of the configuration reloads the confirm picture of the stored theme.
TEST_F(DefaultSettingPageTest, ConfigNoticeReloadsTheConfirmPictureOfTheStoredTheme)
{
    WriteSetting(QStringLiteral("Theme"), QStringLiteral("0"));
    CDlgDefaultSettingFirst popup;
    popup.show();
    const QImage dark = popup.ConfirmButton()->grab().toImage();
    // The file is changed behind the popup's back; the picture is to follow when the notice comes.
    WriteSetting(QStringLiteral("Theme"), QStringLiteral("1"));
    GetConfig()->NotifyObservers(24);
    QCoreApplication::processEvents();
    const QImage light = popup.ConfirmButton()->grab().toImage();
    EXPECT_NE(dark, light);
    QImage expected(GetImageDir(1) + QStringLiteral("default-setting-ok.png"));
    ASSERT_FALSE(expected.isNull());
    // The inequality above shows merely that the picture changed; this pixel ties it to the file
    // of theme 1.
    EXPECT_EQ(light.pixelColor(2, 2), expected.pixelColor(2, 2));
}
