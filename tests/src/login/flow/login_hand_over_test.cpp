// From the login click to the shown workspace against the in-process dealer,
// with the application object and the stand-in main frame.
#include "login_flow_fixture.h"

#include "app/config/user_usage_habit.h"
#include "app/gui/morante_app.h"
#include "data/market_data_app_service.h"

using namespace loginflow;
using Progress = RecordedLoginDialog::Progress;

class LoginHandOverTest : public LoginHandOverFixture {};

TEST_F(LoginHandOverTest, NewUserTypesAccountAndPasswordAndReachesTheWorkspace)
{
    TypeAndEnter(Account(), m_password);
    ASSERT_TRUE(WaitUntil([&] { return m_app->m_bMainFrameShown == 1; }, 30000))
        << "status " << m_dialog->StatusText().toStdString() << "\n" << LogText().toStdString();
    EXPECT_TRUE(m_frame.MainWindow()->isVisible());
    EXPECT_FALSE(m_dialog->isVisible());
    EXPECT_EQ(m_app->m_bLoggedIn, 1);
    EXPECT_EQ(GetState()->m_nQuoteState, CDlgLogin::kQuoteLoggedIn);
    EXPECT_EQ(std::count(m_dialog->progress.begin(), m_dialog->progress.end(), Progress{3, 2}), 1);  // trade logged in
    EXPECT_EQ(GetConfig()->GetUserName(), Account());
    // The user's habits now say the disclaimer was passed.
    EXPECT_FALSE(platform::ReadProfileString("MZSM", "LastTime", QString(), CUserUsageHabit::SettingPath()).isEmpty());
    EXPECT_EQ(m_dialog->ReloginAttempts(), 0u);

    // The frame's re-login: the session reset, the frame hidden, the dialog
    // shown; the same user logs in again and is back in the workspace.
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
}
