// From the login click to the shown workspace against the in-process dealer,
// with the application object and the stand-in main frame.
#include "login_flow_fixture.h"

#include "app/config/user_usage_habit.h"
#include "app/gui/morante_app.h"
#include "data/market_data_app_service.h"
#include "login/explorer.h"
#include "login/login_disclaimer.h"
#include "login/login_windows.h"
#include "ui/controls/png_button.h"
#include "ui/controls/skin_button.h"

#include <QTest>

using namespace loginflow;
using Progress = RecordedLoginDialog::Progress;

class LoginHandOverTest : public LoginHandOverFixture {};

TEST_F(LoginHandOverTest, NewUserTypesAccountAndPasswordAndReachesTheWorkspace)
{
    TypeAndEnter(Account(), m_password);
    // A new user meets the disclaimer first, ticks "do not show again" and agrees.
    auto disclaimerShown = [] {
        CDlgLoginSM* disclaimer = GetLoginWindows()->PeekLoginSMDlg();
        return disclaimer && disclaimer->isVisible();
    };
    ASSERT_TRUE(WaitUntil(disclaimerShown, 30000))
        << "status " << m_dialog->StatusText().toStdString() << "\n" << LogText().toStdString();
    EXPECT_FALSE(m_frame.MainWindow()->isVisible());
    CDlgLoginSM* disclaimer = GetLoginWindows()->PeekLoginSMDlg();
    QTest::mouseClick(disclaimer->NoShowAgainBox(), Qt::LeftButton);
    QTest::mouseClick(disclaimer->AgreeButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return m_app->m_bMainFrameShown == 1; }, 30000))
        << "status " << m_dialog->StatusText().toStdString() << "\n" << LogText().toStdString();
    EXPECT_FALSE(disclaimer->isVisible());
    EXPECT_TRUE(m_frame.MainWindow()->isVisible());
    EXPECT_FALSE(m_dialog->isVisible());
    EXPECT_EQ(m_app->m_bLoggedIn, 1);
    EXPECT_EQ(GetState()->m_nQuoteState, CDlgLogin::kQuoteLoggedIn);
    EXPECT_EQ(std::count(m_dialog->progress.begin(), m_dialog->progress.end(), Progress{3, 2}), 1);  // trade logged in
    EXPECT_EQ(GetConfig()->GetUserName(), Account());
    // The user's habits now say the disclaimer was passed.
    EXPECT_FALSE(platform::ReadProfileString("MZSM", "LastTime", QString(), CUserUsageHabit::SettingPath()).isEmpty());
    EXPECT_EQ(platform::ReadProfileString("MZSM", "NotShowAgain", QString(), CUserUsageHabit::SettingPath()), "1");
    EXPECT_EQ(m_dialog->ReloginAttempts(), 0u);

    // The frame's re-login: the session reset, the frame hidden, the dialog
    // shown; the same user logs in again and is back in the workspace,
    // without the disclaimer.
    m_frame.ShowReLoginDlg(QString());
    Pump();
    ASSERT_FALSE(m_frame.MainWindow()->isVisible());
    ASSERT_TRUE(m_dialog->isVisible());
    m_app->m_bMainFrameShown = 0;
    TypeAndEnter(Account(), m_password);
    ASSERT_TRUE(WaitUntil([&] { return m_app->m_bMainFrameShown == 1; }, 30000))
        << "status " << m_dialog->StatusText().toStdString();
    EXPECT_TRUE(m_frame.MainWindow()->isVisible());
    EXPECT_FALSE(m_dialog->isVisible());
    EXPECT_FALSE(disclaimerShown());
}
