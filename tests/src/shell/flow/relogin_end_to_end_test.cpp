// A lost market-data link while the workspace is up, end to end: the dealer
// drops the market-data clients, the frame hides the workspace and brings
// back the login dialog with its message, and a new login shows the
// workspace again with the daily clearing running.
#include "../../login/flow/login_flow_fixture.h"

#include "app/http/http_client.h"
#include "shell/main_frame.h"
#include "shell/main_frame_timers.h"

using namespace loginflow;

namespace {

class ReloginEndToEndTest : public LoginHandOverFixture {
protected:
    // The dealer's admin interface; the HTTP status.
    int Admin(const std::string& action, const std::string& body)
    {
        GetHttpClient()->SetTrustedCaFile(dealer::SecretsIn(m_dealerDir.path()).tlsCertPath);
        const std::string url =
            "https://127.0.0.1:" + std::to_string(m_server->ports().admin) + "/admin/" + action;
        std::string answer;
        int length = 0;
        int32_t status = 0;
        GetHttpClient()->HttpRequest("Authorization: Bearer " + dealer::ReadAdminToken(m_dealerDir.path()).toStdString(),
                                     url, body, answer, length, true, false, true, &status);
        return status;
    }
};

TEST_F(ReloginEndToEndTest, ALostMarketLinkBringsBackTheLoginAndANewLoginTheWorkspace)
{
    CMainFrame* frame = m_frame.Frame();

    TypeAndEnter(Account(), m_password);
    ASSERT_TRUE(AgreeToDisclaimer()) << LogText().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return frame->isVisible(); }, 60000)) << LogText().toStdString();
    EXPECT_FALSE(m_dialog->isVisible());
    EXPECT_TRUE(frame->Timers()->TimerActive(MainFrameTimers::kTimerDayClear));

    EXPECT_EQ(Admin("drop-market", R"({"seconds":-1})"), 400);
    ASSERT_EQ(Admin("drop-market", R"({"seconds":2})"), 200);
    ASSERT_TRUE(WaitUntil([&] { return !m_service->reLogins.empty(); }, 20000)) << LogText().toStdString();
    EXPECT_EQ(m_service->reLogins.front(), LoadLangString(MainFrameTimers::kTextQuoteLinkLost));
    EXPECT_FALSE(frame->isVisible());
    EXPECT_FALSE(frame->SizingAllowed());
    EXPECT_TRUE(m_dialog->isVisible());
    EXPECT_EQ(m_dialog->StatusText(), LoadLangString(MainFrameTimers::kTextQuoteLinkLost));
    EXPECT_FALSE(frame->Timers()->TimerActive(MainFrameTimers::kTimerDayClear));

    // Once the dealer takes market-data clients again, a new login brings the workspace back.
    Pump(2500);
    TypeAndEnter(Account(), m_password);
    ASSERT_TRUE(WaitUntil([&] { return frame->isVisible(); }, 60000)) << LogText().toStdString();
    EXPECT_TRUE(frame->SizingAllowed());
    EXPECT_TRUE(frame->Timers()->TimerActive(MainFrameTimers::kTimerDayClear));
}

}  // namespace
