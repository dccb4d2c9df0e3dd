// The tool bar over installation files of its own: the configured buttons,
// the fitting sweep with the overflow drop-down, the period table, icons per
// skin and captions per language type.
#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/gui/keyboard_dispatch.h"
#include "app/lang/lang_public.h"
#include "libs/langtext/text_res.h"
#include "platform/app_paths.h"
#include "platform/profile_ini.h"
#include "platform/window_message.h"
#include "shell/tool_bar.h"
#include "tests/support/command_recording_main.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Every test works on a temporary install directory and writes its own ini files and icons there.
// The order is Configure and PutIcon first and Bar afterwards, since the bar reads the
// configuration when it is created.
class ToolBarTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_install.isValid());
        platform::SetInstallDirForTesting(m_install.path() + QLatin1Char('/'));
        // Ini contents are cached, so the cache is dropped whenever the directory or a file
        // changes; otherwise values of an earlier test could be read.
        platform::ClearProfileCache();
        m_savedDemo = GetConfig()->m_bDemo;
        // A demo account reads config/ruriddemo.ini, the file Configure writes; with 0 the bar
        // reads config/ruridreal.ini.
        GetConfig()->m_bDemo = 1;
        GetConfig()->m_nSkin = 0;
        GetColorManager()->m_nSkin = 0;
        CTextRes::GetInstance()->SetLangType(0);
        // PutIcon does not create directories, so the icon folder has to exist beforehand.
        QDir().mkpath(m_install.filePath(QStringLiteral("img/toolbar")));
    }

    void TearDown() override
    {
        m_bar.reset();
        GetConfig()->m_bDemo = m_savedDemo;
        CTextRes::GetInstance()->SetLangType(2);
        platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/"));
        platform::ClearProfileCache();
    }

    // Replaces a file under the install directory and clears the cache, so the next read sees the
    // new text even when the same path was read before. The parent directory must exist. A failed
    // ASSERT leaves only this helper, not the calling test.
    void Put(const QString& relative, const QByteArray& text)
    {
        QFile f(m_install.filePath(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        platform::ClearProfileCache();
    }

    // The icon is a single colour, so one sampled pixel is enough to tell which file was loaded.
    void PutIcon(const QString& relative, QRgb colour)
    {
        QImage icon(16, 16, QImage::Format_RGB32);
        icon.fill(colour);
        ASSERT_TRUE(icon.save(m_install.filePath(relative)));
    }

    // Buttons by id (and shown flag); captions "B<id>" and "W<id>".
    void Configure(const std::vector<std::pair<int, int>>& buttons, const QByteArray& extraServer = {})
    {
        QByteArray server = "[COMMONTOOLBAR]\n";
        QByteArray client = "[COMMONTOOLBAR]\n";
        // Keys are numbered from 1 and tie the two files together: a first entry {51053, 1}
        // becomes buttonid1=51053 and buttonshow1=1 in the server file, and buttonname1=B51053 and
        // buttonnamew1=W51053 in the client file.
        for (size_t i = 0; i < buttons.size(); ++i) {
            const QByteArray n = QByteArray::number(qulonglong(i + 1));
            const QByteArray id = QByteArray::number(buttons[i].first);
            server += "buttonid" + n + "=" + id + "\nbuttonshow" + n + "=" + QByteArray::number(buttons[i].second) + "\n";
            client += "buttonname" + n + "=B" + id + "\nbuttonnamew" + n + "=W" + id + "\nbuttonimage_black" + n +
                      "=toolbar/b.png\nbuttonimage_white" + n + "=toolbar/w.png\n";
        }
        QDir().mkpath(m_install.filePath(QStringLiteral("config")));
        // The extra text is added at the end and so falls into the same section. It lets a test
        // write keys with a gap in their numbers, which the loop above cannot produce.
        Put(QStringLiteral("config/ruriddemo.ini"), server + extraServer);
        Put(QStringLiteral("config/ziver.ini"), client);
    }

    // Creates the bar from the files as they are now and replaces the previous one, so references
    // to the old bar end here. The resize comes after Create, when there are buttons to fit into
    // the width.
    CQVToolBar& Bar(int width = 1200)
    {
        m_bar = std::make_unique<CQVToolBar>(nullptr);
        m_bar->setAttribute(Qt::WA_DontShowOnScreen);
        m_bar->Create();
        m_bar->resize(width, CQVToolBar::kBarHeight);
        m_bar->show();
        QCoreApplication::processEvents();
        return *m_bar;
    }

    // Ids of the loaded buttons in bar order, whether or not they are showing at the moment. The
    // overflow button is included, and m_bar must have been set by Bar().
    std::vector<int> Ids() const
    {
        std::vector<int> ids;
        for (const ToolBarButton& b : m_bar->Buttons())
            ids.push_back(b.id);
        return ids;
    }

    QTemporaryDir m_install;
    std::unique_ptr<CQVToolBar> m_bar;
    uint8_t m_savedDemo = 0;
};

TEST_F(ToolBarTest, ButtonsComeFromTheServerFileUntilAnIdIsMissing)
{
    // Hiding a button only skips it, while an id of 0 or a missing number ends the reading: in the
    // third case number 4 is present but never reached because number 3 is not. The overflow
    // button is added only when at least one button was taken, so the last two cases give an empty
    // bar.
    const struct {
        const char* what;
        std::vector<std::pair<int, int>> buttons;
        QByteArray extra;
        std::vector<int> ids;
    } cases[] = {
        {"shown and skipped", {{51053, 1}, {51054, 0}, {51061, 1}}, {}, {51053, 51061, CQVToolBar::kOverflowId}},
        {"id below 1 ends", {{51053, 1}, {0, 1}, {51061, 1}}, {}, {51053, CQVToolBar::kOverflowId}},
        {"missing buttonid3 ends", {{51053, 1}, {51054, 1}}, "buttonid4=51061\nbuttonshow4=1\n",
         {51053, 51054, CQVToolBar::kOverflowId}},
        {"none", {}, {}, {}},
        {"every one hidden", {{51053, 0}}, {}, {}},
    };
    for (const auto& c : cases) {
        Configure(c.buttons, c.extra);
        Bar();
        EXPECT_EQ(Ids(), c.ids) << c.what;
        EXPECT_FALSE(m_bar->OverflowActive()) << c.what;
    }
}

// Narrowing moves the last buttons out, every one after the first that did
// not fit; widening brings them back while they fit; the overflow button
// shows exactly while its list is not empty.
TEST_F(ToolBarTest, FittingSweepMovesButtonsOutAndBack)
{
    // None of these is the overflow id, which the bar adds itself. The list is in bar order, which
    // the prefix check below relies on.
    const std::vector<int> ids{51053, 51054, 51060, 51061, 51062, 51066};
    std::vector<std::pair<int, int>> buttons;
    for (int id : ids)
        buttons.emplace_back(id, 1);
    Configure(buttons);
    CQVToolBar& bar = Bar(1400);
    // Everything has to fit at the starting width, or the sweep would not begin from a full bar.
    ASSERT_EQ(bar.VisibleIds(), ids);

    std::vector<int> widths;
    // From 1400 down to 240 and back in steps of 20. The same bar is resized throughout, so the
    // way back shows that buttons moved out earlier do return.
    for (int w = 1400; w >= 240; w -= 20)
        widths.push_back(w);
    for (int w = 240; w <= 1400; w += 20)
        widths.push_back(w);
    size_t shownBefore = ids.size();
    bool narrowing = true;
    for (int w : widths) {
        if (w == 240)
            narrowing = false;
        bar.resize(w, CQVToolBar::kBarHeight);
        QCoreApplication::processEvents();
        std::vector<int> shown = bar.VisibleIds();
        // When shown, the overflow button is the last visible one. It is taken off so that the
        // remainder can be compared with the configured ids.
        const bool overflowShown = !shown.empty() && shown.back() == CQVToolBar::kOverflowId;
        if (overflowShown)
            shown.pop_back();
        EXPECT_EQ(overflowShown, !bar.Overflow().empty()) << w;
        EXPECT_EQ(bar.OverflowActive(), !bar.Overflow().empty()) << w;
        // Shown ones stay in bar order, a prefix; the rest wait in the list.
        ASSERT_LE(shown.size(), ids.size());
        EXPECT_EQ(shown, std::vector<int>(ids.begin(), ids.begin() + long(shown.size()))) << w;
        // Each button is either on the bar or in the list; one that was lost or held twice would
        // change the sum.
        EXPECT_EQ(shown.size() + bar.Overflow().size(), ids.size()) << w;
        if (narrowing)
            EXPECT_LE(shown.size(), shownBefore) << w;
        else
            EXPECT_GE(shown.size(), shownBefore) << w;
        // What shows fits beside the overflow button.
        if (!shown.empty() && overflowShown) {
            // QRect::right() is the last pixel inside, so 1 is added to get the outer edge. The
            // last 225 pixels of the bar stay free: at width 600 the shown buttons and the
            // overflow button together must end by 375.
            const int right = bar.Buttons()[shown.size() - 1].rect.right() + 1;
            EXPECT_LE(right + bar.ButtonWidth(bar.Buttons().back()), w - 225) << w;
        }
        shownBefore = shown.size();
    }
    EXPECT_EQ(bar.VisibleIds(), ids);
    EXPECT_TRUE(bar.Overflow().empty());
}

TEST_F(ToolBarTest, OverflowMenuListsAscendingIdsInTheCaptionLanguage)
{
    // The ids are deliberately not in ascending order, so a menu that merely kept the bar's order
    // could fail the sorting check.
    Configure({{51066, 1}, {51053, 1}, {51062, 1}, {51054, 1}, {51061, 1}});
    PutIcon(QStringLiteral("img/toolbar/b.png"), qRgb(10, 200, 10));
    CQVToolBar& bar = Bar(1200);
    bar.resize(300, CQVToolBar::kBarHeight);
    QCoreApplication::processEvents();
    // With fewer than two entries the sorting check would hold for any menu.
    ASSERT_GE(bar.Overflow().size(), 2u);

    for (int langType : {0, 2}) {
        CTextRes::GetInstance()->SetLangType(langType);
        // Setting the language type sends no notice, so the captions are refreshed by hand before
        // the menu is built from them.
        bar.RefreshCaptions();
        // The menu has the bar as parent but is owned here. Deleting a QObject removes it from its
        // parent, so it is not deleted a second time with the bar.
        std::unique_ptr<QMenu> menu(bar.BuildOverflowMenu(&bar));
        std::vector<int> ids;
        for (QAction* action : menu->actions()) {
            ids.push_back(action->data().toInt());
            // Type 0 takes the captions from the buttonname keys, starting with B, and type 2
            // those from buttonnamew, starting with W.
            const QString prefix = langType == 0 ? QStringLiteral("B") : QStringLiteral("W");
            EXPECT_EQ(action->text(), prefix + QString::number(ids.back()));
            EXPECT_FALSE(action->icon().isNull());
        }
        EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
        EXPECT_EQ(ids.size(), bar.Overflow().size());
    }
}

TEST_F(ToolBarTest, IconsFollowTheSkinAndStayUnderImg)
{
    Configure({{51053, 1}, {51054, 1}});
    PutIcon(QStringLiteral("img/toolbar/b.png"), qRgb(0, 0, 200));
    PutIcon(QStringLiteral("img/toolbar/w.png"), qRgb(200, 0, 0));
    CQVToolBar& bar = Bar();
    ASSERT_FALSE(bar.Buttons()[0].icon.isNull());
    EXPECT_EQ(bar.Buttons()[0].icon.pixel(8, 8), qRgb(0, 0, 200));
    // The icon starts 4 pixels right of and 5 below the button's corner; 8 more each way is the
    // middle of a 16 by 16 icon.
    const QPoint iconAt = bar.Buttons()[0].rect.topLeft() + QPoint(4 + 8, 5 + 8);
    EXPECT_EQ(bar.grab().toImage().pixel(iconAt), qRgb(0, 0, 200));
    // Changing the skin must replace the loaded icon and also what is painted, so both are
    // checked.
    bar.SetSkin(1);
    EXPECT_EQ(bar.Buttons()[0].icon.pixel(8, 8), qRgb(200, 0, 0));
    EXPECT_EQ(bar.grab().toImage().pixel(iconAt), qRgb(200, 0, 0));

    // A path out of img/ or a missing file gives no icon.
    QImage secret(16, 16, QImage::Format_RGB32);
    // The image is valid and really exists, so an empty icon for the first button comes from the
    // path being refused and not from a failed load.
    secret.fill(Qt::green);
    ASSERT_TRUE(secret.save(m_install.filePath(QStringLiteral("secret.png"))));
    // Only the client file is replaced. The two button ids still come from the server file, so
    // both buttons remain and just their icons change.
    Put(QStringLiteral("config/ziver.ini"),
        "[COMMONTOOLBAR]\nbuttonimage_black1=../secret.png\nbuttonimage_black2=toolbar/missing.png\n");
    bar.LoadButtons();
    // The skin was 1, and the new file names images for skin 0 only, so the skin is switched back
    // to make the bar use those entries.
    bar.SetSkin(0);
    EXPECT_TRUE(bar.Buttons()[0].icon.isNull());
    EXPECT_TRUE(bar.Buttons()[1].icon.isNull());
}

// The frame is made before the login: after it the buttons are those of
// the account's environment, refitted to the bar.
TEST_F(ToolBarTest, ReloadReadsTheEnvironmentOfTheAccountKind)
{
    // Six buttons are too many for a width of 400, so the overflow list is filled before the
    // reload and has something to lose.
    Configure({{51053, 1}, {51054, 1}, {51061, 1}, {51062, 1}, {51060, 1}, {51066, 1}});
    // 51055 is named only in this file, so finding it after the reload proves which of the two was
    // read.
    Put(QStringLiteral("config/ruridreal.ini"),
        "[COMMONTOOLBAR]\nbuttonid1=51053\nbuttonshow1=1\nbuttonid2=51055\nbuttonshow2=1\n");
    CQVToolBar& bar = Bar(400);
    ASSERT_FALSE(bar.Overflow().empty());
    GetConfig()->m_bDemo = 0;
    // The bar is neither created again nor resized, so the reload itself has to read the other
    // file, drop the old overflow entries and fit the new buttons.
    bar.ReloadToolBar();
    EXPECT_EQ(Ids(), (std::vector<int>{51053, 51055, CQVToolBar::kOverflowId}));
    EXPECT_TRUE(bar.Overflow().empty());
    // The overflow button is among the loaded buttons but not among the visible ones, because its
    // list is now empty.
    EXPECT_EQ(bar.VisibleIds(), (std::vector<int>{51053, 51055}));
}

// Clicks post WM_COMMAND to the frame, but the period button's, which the bar
// runs itself; a held button shows the lower half of the skin's button bitmap.
TEST_F(ToolBarTest, ClicksPostTheCommandToTheFrameAndAHeldButtonLooksPressed)
{
    CommandRecordingMain frame;
    frame.setAttribute(Qt::WA_DontShowOnScreen);
    QDir().mkpath(m_install.filePath(QStringLiteral("res/img/skin")));
    QImage pressed(40, 40, QImage::Format_RGB32);
    pressed.fill(qRgb(200, 0, 0));
    // The upper half stays red and the lower half becomes green, so green on the bar means that
    // the pressed half was drawn.
    for (int y = 20; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            pressed.setPixel(x, y, qRgb(0, 160, 0));
    // The file name comes from the colour manager's own lookup for skin 0, so the bitmap lies
    // where a bar with that skin looks for it. It is saved before the bar is created.
    ASSERT_TRUE(pressed.save(m_install.filePath(
        QStringLiteral("res/img/skin/%1.png").arg(CColorManager::SkinBitmapResourceId(3, 0)))));
    // The period button stands between two ordinary ones, so its missing command shows up as 51053
    // followed directly by 51054.
    Configure({{51053, 1}, {CQVToolBar::kPeriodId, 1}, {51054, 1}});

    // The frame is the parent and deletes the bar, so no smart pointer holds it; m_bar stays empty
    // here.
    auto* bar = new CQVToolBar(&frame);
    bar->Create();
    frame.resize(1200, CQVToolBar::kBarHeight);
    bar->setGeometry(0, 0, 1200, CQVToolBar::kBarHeight);
    frame.show();
    QCoreApplication::processEvents();
    // The overflow button is loaded but hidden while everything fits, so it is left out of the
    // clicks.
    for (const ToolBarButton& b : bar->Buttons())
        if (!b.hidden)
            QTest::mouseClick(bar, Qt::LeftButton, {}, b.rect.center());
    // The commands are posted, not sent, and reach the frame only when events are processed.
    QCoreApplication::processEvents();
    EXPECT_EQ(frame.commands, (std::vector<int>{51053, 51054}));

    const QRect first = bar->Buttons()[0].rect;
    const QPoint middle(first.right() - 1, first.top() + 3);  // past the caption, above the icon
    // Read before the press as well, since green afterwards would prove nothing if the button
    // looked like that all along.
    EXPECT_NE(bar->grab().toImage().pixel(middle), qRgb(0, 160, 0));
    QTest::mousePress(bar, Qt::LeftButton, {}, first.center());
    // The picture is taken between press and release, the only time the pressed look applies.
    EXPECT_EQ(bar->grab().toImage().pixel(middle), qRgb(0, 160, 0));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, first.center());
    EXPECT_NE(bar->grab().toImage().pixel(middle), qRgb(0, 160, 0));
}

TEST_F(ToolBarTest, PeriodButtonStepsToTheNextPeriod)
{
    // Periods 1 to 6 each have a command of their own, while 7, 15, 16 and 17 share 32891. Numbers
    // outside the table, such as 0, 8 and 36, give 0. The function is static, so no bar is
    // created.
    const struct {
        int period, command;
    } cases[] = {{1, 32889}, {2, 32888}, {3, 32892}, {4, 32896}, {5, 32897}, {6, 32898}, {7, 32891},
                 {15, 32891}, {16, 32891}, {17, 32891}, {35, 32890}, {0, 0}, {8, 0}, {36, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CQVToolBar::NextPeriodCommand(c.period), c.command) << c.period;
}

}  // namespace
