// A server list refused after a login: the trading module's sessions are
// closed and its login window is idle again, against the in-process dealer.
#include "login_flow_fixture.h"

using namespace loginflow;

class LoginServerListFlowTest : public LoginFlowFixture {};

TEST_F(LoginServerListFlowTest, ARefusedLoginListResetsTheTradingModule)
{
    TypeAndEnter(Account(), m_password);
    ASSERT_TRUE(WaitUntil([&] { return m_dialog->completions > 0; }, 60000)) << LogText().toStdString();
    ASSERT_FALSE(IsTradeNotLoggedIn());

    GetConfig()->m_bBackupListInUse = true;
    platform::ValuePayload<QByteArray> unknown(QByteArray("<Result Code=\"AMS_NOT_FOUND_USER\"/>"));
    EXPECT_EQ(platform::SendWindowMessage(m_dialog.get(), CDlgLogin::kLoginServerListMessage, 0, 0, &unknown), 0);
    EXPECT_FALSE(GetConfig()->m_bBackupListInUse);
    EXPECT_TRUE(IsTradeNotLoggedIn());
    EXPECT_TRUE(LogText().contains("Reset."));
}
