// The login window driven with real input: drawn regions, links, the remember
// box, the language menu, keys; and the holder of the login windows.
#include "login_dialog_fixture.h"

#include "libs/controls/new_combo_box.h"
#include "login/login_windows.h"
#include "ui/controls/png_button.h"
#include "ui/controls/pop_menu_wnd.h"
#include "ui/controls/skin_edit_menu.h"

#include <QKeyEvent>
#include <QTest>

using namespace logintest;

namespace {
// Counts the paint events a widget gets.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        // False lets the event go on to the widget, so counting does not change what is painted.
        return false;
    }
    int paints = 0;
};

// The events go straight to the widget, so it needs no keyboard focus, and they are handled before
// the function returns.
void PressKey(QWidget* w, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &release);
}

// The orange of the checked box picture.
bool LooksChecked(const QImage& shot, QPoint at)
{
    // All limits must hold together: white, for example, passes on red but fails on green and
    // blue.
    const QColor c = shot.pixelColor(at);
    return c.red() > 200 && c.green() > 100 && c.green() < 170 && c.blue() < 90;
}
}  // namespace

class LoginInputTest : public LoginDialogFixture {};

TEST_F(LoginInputTest, RememberRegionTogglesDrawnBoxNotWhileBusy)
{
    auto& d = Open(LoginDialogStyle::New);
    // The sampled pixel is also the click point, so it must lie inside the region and show the
    // box's fill colour.
    const QPoint box = d.Regions()[login_region::Remember].ToQRect().topLeft() + QPoint(12, 12);  // clear of the tick
    EXPECT_FALSE(LooksChecked(d.grab().toImage(), box));

    Click(&d, box);
    EXPECT_TRUE(d.DrawnRemember());
    EXPECT_TRUE(d.IsRememberChecked());
    EXPECT_TRUE(LooksChecked(d.grab().toImage(), box));
    // The choice is stored with the click itself, not at the next login.
    EXPECT_EQ(GetConfig()->GetRememberReal(), 1);

    d.ShowProgress(true);
    // While progress is shown the click changes nothing; the same click after it ends does toggle,
    // which shows that the busy state was the reason.
    Click(&d, box);
    EXPECT_TRUE(d.DrawnRemember());
    d.ShowProgress(false);
    Click(&d, box);
    EXPECT_FALSE(d.DrawnRemember());
    EXPECT_FALSE(LooksChecked(d.grab().toImage(), box));
    EXPECT_EQ(GetConfig()->GetRememberReal(), 0);
}

TEST_F(LoginInputTest, LinksOpenConfiguredPagesGuestLogsInAndBusyIgnores)
{
    for (LoginDialogStyle style : {LoginDialogStyle::Classic, LoginDialogStyle::New}) {
        // The list belongs to the fixture and would carry over to the second style, while the
        // login codes and cancel count start anew with each dialog.
        m_opened.clear();
        auto& d = Open(style);
        Click(&d, Centre(login_region::FirstLink));
        Click(&d, Centre(login_region::SecondLink));
        EXPECT_EQ(m_opened, (std::vector<QString>{"https://dealer.example/open-real", "https://dealer.example/forgot"}));

        d.ShowProgress(true);
        Click(&d, Centre(login_region::FirstLink));
        Click(&d, Centre(login_region::GuestLink));
        // Still the two links from before, so the click made while busy added none.
        EXPECT_EQ(m_opened.size(), 2u);
        EXPECT_TRUE(d.loginCodes.empty());
        d.ShowProgress(false);
        Click(&d, Centre(login_region::GuestLink));
        EXPECT_EQ(d.loginCodes, (std::vector<int>{CDlgLogin::kGuestLoginCode}));

        Click(&d, Centre(login_region::Close));
        // The recording dialog only counts the cancel, so the window is not closed by it.
        EXPECT_EQ(d.cancels, 1);
    }
}

TEST_F(LoginInputTest, NonWebLinkIsRefused)
{
    // Replaces the web addresses written by the fixture. The test launcher records each link it
    // receives, so an empty list means that both were refused before reaching it.
    SetServerValue("URL", "RegReal", "file:///etc/passwd");
    SetServerValue("URL", "ForgetPwd", "javascript:alert(1)");
    auto& d = Open(LoginDialogStyle::Classic);
    Click(&d, Centre(login_region::FirstLink));
    Click(&d, Centre(login_region::SecondLink));
    EXPECT_TRUE(m_opened.empty());
}

TEST_F(LoginInputTest, LinkRegionsShowHandCursor)
{
    auto& d = Open(LoginDialogStyle::Classic);
    Move(&d, Centre(login_region::SecondLink));
    EXPECT_EQ(d.cursor().shape(), Qt::PointingHandCursor);
    // A point outside the links must bring the arrow back; the hand cursor is not to stick.
    Move(&d, QPoint(100, 100));
    EXPECT_EQ(d.cursor().shape(), Qt::ArrowCursor);
    Move(&d, Centre(login_region::Minimise));
    EXPECT_EQ(d.HoverIndex(), login_region::Minimise);
}

TEST_F(LoginInputTest, ChoosingTraditionalSwitchesHintAndReloadsTexts)
{
    auto& d = Open(LoginDialogStyle::Classic);
    EXPECT_EQ(d.HintText(), "账号或手机号");
    // Kept from before the switch, to prove below that the caption really changed.
    const QString simplifiedCaption = d.LoginButton()->windowTitle();

    Click(&d, Centre(login_region::Language));
    CPopMenuWnd* menu = d.LanguageMenu();
    ASSERT_TRUE(menu->isVisible());
    // Only two languages are offered, so index 2 is not in the menu and is sent as a message
    // further down.
    ASSERT_EQ(menu->ItemCount(), 2);
    // The second item, as the pointer reaches and releases it.
    const QPoint item(menu->width() / 2, 2 + 26 + 13);
    // The point lies 41 pixels down: 2 for the edge, 26 for the first row and 13 to the middle of
    // the second.
    QMouseEvent move(QEvent::MouseMove, item, menu->mapToGlobal(item), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(menu, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, item, menu->mapToGlobal(item), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(menu, &release);
    Pump();
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(d.LanguageIndex(), 1);
    EXPECT_EQ(GetLangPublic()->GetLanguage(), 1);
    EXPECT_EQ(d.HintText(), "賬號或手機號碼");
    EXPECT_EQ(d.LoginButton()->windowTitle(), LoadLangString(33645) + "  ");
    EXPECT_NE(d.LoginButton()->windowTitle(), simplifiedCaption);

    // Index 2 only tells the English version is coming.
    platform::PostWindowMessage(&d, CDlgLogin::kLanguageChosenMessage, 2);
    Pump();
    ASSERT_EQ(m_box.texts.size(), 1u);
    // The message box is the only effect; the language stays at the 1 chosen above.
    EXPECT_EQ(GetLangPublic()->GetLanguage(), 1);
}

// In the new style the same spot counts as the advert region, so the click opens no menu and the
// hover index names the advert.
TEST_F(LoginInputTest, NewStyleLanguageRegionOpensNothing)
{
    auto& d = Open(LoginDialogStyle::New);
    Click(&d, Centre(login_region::Language));
    EXPECT_FALSE(d.LanguageMenu()->isVisible());
    EXPECT_EQ(d.HoverIndex(), login_region::Advert);
}

TEST_F(LoginInputTest, KeysRepaintInputsNotWhileMenuOpenAndEnterLogsIn)
{
    auto& d = Open(LoginDialogStyle::Classic);
    PaintCounter combo(d.AccountCombo());
    // F5 enters no text and goes to the password field, so a repaint of the account box can only
    // come from the dialog's key handling.
    PressKey(d.PasswordEdit(), Qt::Key_F5);
    Pump(20);
    EXPECT_GT(combo.paints, 0);

    Click(&d, Centre(login_region::Language));
    ASSERT_TRUE(d.LanguageMenu()->isVisible());
    // Lets the repaints caused by opening the menu finish before the counter is set to zero;
    // otherwise they would be counted against the key.
    Pump(20);
    combo.paints = 0;
    PressKey(d.PasswordEdit(), Qt::Key_F5);
    Pump(20);
    EXPECT_EQ(combo.paints, 0);
    // The menu is closed again so that Enter is tested without it.
    d.LanguageMenu()->hide();

    PressKey(d.AccountCombo()->lineEdit(), Qt::Key_Return);
    // Code 0 is the ordinary login, as opposed to the guest's code, and one press gives exactly
    // one login.
    EXPECT_EQ(d.loginCodes, (std::vector<int>{0}));
}

TEST(LoginWindowsTest, OneDialogUntilTornDown)
{
    // Starts from a fresh holder whatever an earlier test left, since the holder is global and
    // this test has no fixture.
    ResetLoginWindowsForTesting();
    CLoginWindows* holder = GetLoginWindows();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(GetLoginWindows(), holder);
    CDlgLogin* dialog = holder->GetLoginDlg();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(holder->GetLoginDlg(), dialog);
    // Asking for the dialog creates it but does not show it.
    EXPECT_FALSE(dialog->isVisible());
    DestroyLoginWindows();
    // After the teardown the getter returns null and does not build a new holder, so late callers
    // must check for it.
    EXPECT_EQ(GetLoginWindows(), nullptr);
    EXPECT_TRUE(LoginWindowsDestroyed());
    // Lifts the destroyed state again, so that later tests in the same process can get a holder.
    ResetLoginWindowsForTesting();
}
