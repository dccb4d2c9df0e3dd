// The disclaimer windows driven with real clicks offscreen over a recording
// frame, and the page control on the real web engine.
#include "login_dialog_fixture.h"
#include "login_frame_fixture.h"

#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/gui/morante_app.h"
#include "libs/controls/new_combo_box.h"
#include "login/explorer.h"
#include "login/login_dialog_service.h"
#include "login/login_dialog.h"
#include "login/login_disclaimer.h"
#include "login/login_windows.h"
#include "platform/profile_ini.h"
#include "ui/controls/png_button.h"
#include "ui/controls/skin_button.h"
#include "ui/controls/skin_edit_menu.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>

using namespace logintest;

namespace {

constexpr char kDisclaimerUser[] = "900456";
constexpr char kDisclaimerGuest[] = "900000001";  // the fixture's guest account

// Cuts the page's local-file URL down to its bare file name, so the skin and language table can be
// compared without the install folder in front.
QString PageFile(const CExplorer* page) { return QFileInfo(page->Url().toLocalFile()).fileName(); }

// Clicks in the control's own coordinates, then pumps, so that what the click posts has been
// handled before the caller checks anything.
void ClickCentre(QWidget* control)
{
    QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
    Pump();
}

}  // namespace

// Runs the disclaimer against a real application object, with the frame and market-data services
// replaced by fixture members. A click on Agree goes through CMoranteApp, which reads the quote
// state from m_market and acts on m_frame; the tests then look at the recorded calls, the frame's
// window and the stored settings.
class LoginDisclaimerTest : public LoginDialogFixture {
protected:
    void SetUp() override
    {
        LoginDialogFixture::SetUp();
        // Without web views a page still reports the Url it was given, which is what these tests
        // read. Only the last test switches them on.
        CExplorer::SetWebViewsEnabled(false);
        GetState()->Clear();
        // StateMarketData hands this value on as the quote state. With it Agree leads to the
        // workspace; a test that wants the failing path overwrites it after SetUp.
        GetState()->m_nQuoteState = CDlgLogin::kQuoteAcceptsLogin;
        GetConfig()->m_strUserName = kDisclaimerUser;
        // The services hold plain pointers to fixture members, so TearDown has to clear them
        // before the fixture is destroyed.
        GetAppServices().mainFrame = &m_frame;
        GetAppServices().marketData = &m_market;
        m_app = std::make_unique<CMoranteApp>();
    }
    void TearDown() override
    {
        // The login windows go first, while the application object and the services behind them
        // still exist. The application object follows, and only then are the service pointers
        // cleared.
        ResetLoginWindowsForTesting();
        CExplorer::SetWebViewsEnabled(true);
        // The skin is global and outlives a test; the skin table ends on skin 1, which would
        // otherwise carry over into the next test.
        GetColorManager()->m_nSkin = 0;
        m_app.reset();
        GetAppServices().mainFrame = nullptr;
        GetAppServices().marketData = nullptr;
        DestroyUserUsageHabit();
        LoginDialogFixture::TearDown();
    }
    // The window as the completion shows it.
    CDlgLoginSM& ShowDisclaimer()
    {
        CDlgLoginSM* disclaimer = GetLoginWindows()->GetLoginSMDlg();
        // The same window comes back on each call, with the tick left by the previous round.
        // Clearing it here lets the unticked round start unticked.
        disclaimer->SetNoShowAgainChecked(false);
        // Picks page, texts and colours for the skin and language in force now, so a caller has to
        // set both before it calls ShowDisclaimer.
        disclaimer->ApplySkinAndPage();
        disclaimer->show();
        Pump();
        return *disclaimer;
    }
    QString Setting(const char* key) const
    {
        // The default tells a key that was never written from one stored as "0" or as an empty
        // value.
        return platform::ReadProfileString("MZSM", key, QStringLiteral("<none>"), CUserUsageHabit::SettingPath());
    }

    CompletionRecordingFrame m_frame;
    StateMarketData m_market;
    std::unique_ptr<CMoranteApp> m_app;
};

TEST_F(LoginDisclaimerTest, AgreeStoresTheChoiceAndTheTimeAndShowsTheWorkspace)
{
    // Both rounds use one window and one application object, so whatever the first leaves behind
    // is put back at the top of the loop.
    for (bool tick : {true, false}) {
        SCOPED_TRACE(tick ? "ticked" : "unticked");
        // With the user folder gone, the folder and the keys checked below can only come from this
        // round's click.
        QDir(Data("UserData")).removeRecursively();
        // The ticked round ends with the frame shown and the marker at 1. Unless both are reset,
        // the unticked round would pass even if its click did nothing.
        m_frame.window.hide();
        m_app->m_bMainFrameShown = 0;
        CDlgLoginSM& disclaimer = ShowDisclaimer();
        if (tick)
            ClickCentre(disclaimer.NoShowAgainBox());
        EXPECT_EQ(disclaimer.IsNoShowAgainChecked(), tick);

        ClickCentre(disclaimer.AgreeButton());

        EXPECT_TRUE(QFileInfo::exists(CUserUsageHabit::UserFolder()));
        EXPECT_EQ(Setting("NotShowAgain"), tick ? "1" : "0");
        EXPECT_NE(Setting("LastTime"), "<none>");
        EXPECT_EQ(m_app->m_bMainFrameShown, 1);
        EXPECT_TRUE(m_frame.window.isVisible());
        EXPECT_FALSE(disclaimer.isVisible());
    }
}

TEST_F(LoginDisclaimerTest, AFailedShowMainFrameKeepsTheWindow)
{
    GetState()->m_nQuoteState = 0;  // the quote link went away meanwhile
    CDlgLoginSM& disclaimer = ShowDisclaimer();
    ClickCentre(disclaimer.AgreeButton());
    // The whole list is compared, so a ShowMaximized call beside the relogin request would fail
    // the test as well.
    EXPECT_EQ(m_frame.calls, QStringList{"ShowReLoginDlg"});
    EXPECT_TRUE(disclaimer.isVisible());
    EXPECT_FALSE(m_frame.window.isVisible());
    LoginDialogService service;  // what the frame asks before it shows the login dialog
    EXPECT_TRUE(service.DisclaimerVisible());
}

TEST_F(LoginDisclaimerTest, APressOffTheControlsMovesTheWindow)
{
    CDlgLoginSM& disclaimer = ShowDisclaimer();
    const QPoint start = disclaimer.pos();
    QTest::mousePress(&disclaimer, Qt::LeftButton, {}, QPoint(300, 15));
    QTest::mouseMove(&disclaimer, QPoint(340, 45));
    QTest::mouseRelease(&disclaimer, Qt::LeftButton, {}, QPoint(340, 45));
    // The offset is the pointer's travel: 340 - 300 = 40 across and 45 - 15 = 30 down. The release
    // point is relative to the window that has already moved, so the exact match also shows that
    // the release adds no second shift.
    EXPECT_EQ(disclaimer.pos(), start + QPoint(40, 30));
}

TEST_F(LoginDisclaimerTest, DeclineEmptiesTheGuestsFieldsAndClosesTheApplication)
{
    CDlgLogin* login = GetLoginWindows()->GetLoginDlg();
    login->AccountCombo()->setEditText(kDisclaimerGuest);
    // QLineEdit emits textEdited for a user's edits but not for text set by code, so the signal is
    // raised by hand to make the dialog treat the guest number as typed.
    QMetaObject::invokeMethod(login->AccountCombo()->lineEdit(), "textEdited", Q_ARG(QString, kDisclaimerGuest));
    login->PasswordEdit()->setText("guestpw1");
    CDlgLoginSM& disclaimer = ShowDisclaimer();

    ClickCentre(disclaimer.DeclineButton());
    Pump();

    EXPECT_TRUE(login->AccountText().isEmpty());
    EXPECT_TRUE(login->PasswordEdit()->text().isEmpty());
    EXPECT_FALSE(disclaimer.isVisible());
    EXPECT_EQ(m_frame.calls, QStringList{"RequestExit"});
    // Declining stores nothing: LastTime is written on Agree alone.
    EXPECT_EQ(Setting("LastTime"), "<none>");

    // Closing the window declines too: hidden, it would leave nothing on the screen.
    m_frame.calls.clear();
    disclaimer.show();
    // The list was emptied just before, so the single RequestExit below comes from this close and
    // not from the button.
    disclaimer.close();
    Pump();
    EXPECT_FALSE(disclaimer.isVisible());
    EXPECT_EQ(m_frame.calls, QStringList{"RequestExit"});
}

TEST_F(LoginDisclaimerTest, PagesAndTextsFollowSkinAndLanguage)
{
    struct Case {
        int skin, language;
        const char* disclaimer;
        const char* pageDialog;
    };
    // Language 2 breaks the pattern in two ways: its disclaimer is one file for both skins, and
    // its page dialog falls back to the page of language 0. Skin 1 with language 2 therefore
    // expects Disclaimer_en.html but Disclaimer_meg_white.html.
    const Case cases[] = {
        {0, 0, "Disclaimer.html", "Disclaimer_meg.html"},
        {0, 1, "Disclaimer_tr.html", "Disclaimer_meg_tr.html"},
        {0, 2, "Disclaimer_en.html", "Disclaimer_meg.html"},
        {1, 0, "Disclaimer_white.html", "Disclaimer_meg_white.html"},
        {1, 1, "Disclaimer_tr_white.html", "Disclaimer_meg_tr_white.html"},
        {1, 2, "Disclaimer_en.html", "Disclaimer_meg_white.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "skin " << c.skin << " language " << c.language);
        GetColorManager()->m_nSkin = c.skin;
        GetLangPublic()->SetLanguage(c.language);
        CDlgLoginSM& disclaimer = ShowDisclaimer();
        EXPECT_EQ(PageFile(disclaimer.Page()), c.disclaimer);
        // The window made under the first language shows the texts of this one.
        EXPECT_EQ(disclaimer.windowTitle(), LoadLangString(4637));
        EXPECT_EQ(disclaimer.AgreeButton()->windowTitle(), LoadLangString(33665));
        EXPECT_EQ(disclaimer.DeclineButton()->windowTitle(), LoadLangString(33666));
        EXPECT_EQ(disclaimer.NoShowAgainBox()->windowTitle(), LoadTextRes(46183));
        // The name alone would also match a file of that name elsewhere; this pins the full path
        // below the installed htmlpage folder.
        EXPECT_EQ(disclaimer.Page()->Url().toLocalFile(), Install(QString("htmlpage/") + c.disclaimer));
        // Built anew each round, because nothing here tells it to reapply skin and language: its
        // page is settled by the time the constructor returns.
        CDialogMZSM pageDialog;
        EXPECT_EQ(PageFile(pageDialog.Page()), c.pageDialog);
        // Its button closes it.
        pageDialog.show();
        Pump();
        ClickCentre(pageDialog.CloseButton());
        EXPECT_EQ(pageDialog.result(), QDialog::Accepted);
        EXPECT_FALSE(pageDialog.isVisible());
    }
}

TEST_F(LoginDisclaimerTest, MissingBackgroundLeavesTheWindowWorking)
{
    // Points the background setting at a picture that does not exist, before the window is asked
    // for.
    SetClientValue("PIC", "mzsm-bk", "none.png");
    CDlgLoginSM& disclaimer = ShowDisclaimer();
    EXPECT_FALSE(disclaimer.HasBackground());
    const QImage shot = disclaimer.grab().toImage();
    EXPECT_EQ(shot.pixelColor(5, 200), QColor(0, 0, 0));  // the dark skin's plain back colour
    ClickCentre(disclaimer.AgreeButton());
    EXPECT_EQ(m_app->m_bMainFrameShown, 1);
}

// The page control on the real web engine: installed pages load, script does
// not run, no context menu opens, web links leave through the link opener
// and every other link stays unloaded. One test: the engine starts once.
TEST_F(LoginDisclaimerTest, PageControlLoadsOnlyInstalledPagesAndHandsWebLinksOut)
{
    // Both variables have to be in place before the engine starts, which happens at the first
    // accepted Navigate below.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    CExplorer::SetWebViewsEnabled(true);
    // Each link is a block 60 pixels high with no margins, so the four links stack from the top at
    // 0, 60, 120 and 180. Clicks at y = 30, 90, 150 and 210 hit their middles; changing the height
    // or the order means changing those numbers.
    const QString block = "style='display:block;height:60px;margin:0'";
    Put("htmlpage/links.html",
        ("<html><head><title>links</title><script>document.title = 'script ran';</script></head>"
         "<body style='margin:0'>"
         "<a id=web " + block + " href='https://dealer.example/news'>web</a>"
         "<a " + block + " href='" + QUrl::fromLocalFile(Install("config/ziver.ini")).toString() + "'>file</a>"
         "<a " + block + " href='ftp://dealer.example/list'>ftp</a>"
         "<a " + block + " href='second.html'>second</a></body></html>").toUtf8());
    Put("htmlpage/second.html", "<html><head><title>second</title></head><body>second</body></html>");
    // Lies next to the htmlpage folder, not in it, as the target for the two refused local paths.
    Put("secret.html", "<html><head><title>outside</title></head></html>");

    QWidget host;
    host.resize(400, 300);
    // Declared after its parent on purpose: the page is destroyed first and leaves the host's
    // child list. In the other order the host would delete an object on the stack.
    CExplorer page(&host, CDlgLoginSM::kPageControlId);
    page.resize(host.size());
    host.show();
    // Three ways out of the page folder are refused: a full path, a climb with "..", and a web
    // address.
    EXPECT_FALSE(page.Navigate(Install("secret.html")));
    EXPECT_FALSE(page.Navigate(CExplorer::PageUrl("../secret.html")));
    EXPECT_FALSE(page.Navigate("https://dealer.example/"));
    EXPECT_EQ(page.View(), nullptr);  // nothing refused starts the engine

    ASSERT_TRUE(page.Navigate(CExplorer::PageUrl("links.html")));
    QWebEngineView* view = page.View();
    ASSERT_NE(view, nullptr);
    // The spy can be attached after Navigate because loading is asynchronous and its signal
    // arrives once wait runs the event loop.
    QSignalSpy loaded(view, &QWebEngineView::loadFinished);
    ASSERT_TRUE(loaded.wait(15000));
    EXPECT_TRUE(loaded.first().at(0).toBool());
    // The page's script would have changed the title to "script ran".
    EXPECT_EQ(view->title(), "links");
    QTest::qWait(200);  // the page's first frame, so clicks reach its links
    // The engine takes mouse input in the view's focus proxy, so the clicks are sent there and not
    // to the view.
    QWidget* surface = view->focusProxy();
    ASSERT_NE(surface, nullptr);

    QTest::mouseClick(surface, Qt::RightButton, {}, QPoint(50, 30));
    QTest::qWait(200);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    for (QMenu* menu : view->findChildren<QMenu*>())
        EXPECT_FALSE(menu->isVisible());

    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(50, 30));
    // Polls for at most 100 x 20 ms, about two seconds, and stops as soon as the opener has
    // recorded a link.
    for (int i = 0; i < 100 && m_opened.empty(); ++i)
        QTest::qWait(20);
    EXPECT_EQ(m_opened, std::vector<QString>{"https://dealer.example/news"});
    for (int y : {90, 150}) {  // the file outside and the ftp link
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(50, y));
        // There is no signal for a link that stays unloaded, so the test gives each click a fixed
        // time to go wrong.
        QTest::qWait(300);
    }
    EXPECT_EQ(view->url().toString(), CExplorer::PageUrl("links.html"));
    EXPECT_EQ(m_opened.size(), 1u);

    // A link to another installed page loads: the clicks above did reach links.
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(50, 210));
    EXPECT_TRUE(loaded.wait(5000));
    EXPECT_EQ(view->title(), "second");
}
