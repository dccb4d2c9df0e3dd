// The hub's calls of the status bar's trade notice: a session's login
// information empties it.
#include "hub_dealer_fixture.h"

#include "trade/hub/hub_shell_calls.h"

#include <gtest/gtest.h>

namespace {

class RecordingNoticeShell : public IHubShellCalls {
public:
    void ClearStatusBarNotice() override { ++cleared; }
    int cleared = 0;
};

TEST_F(HubAgainstDealer, LoginInformationClearsTheStatusBarNotice)
{
    RecordingNoticeShell shell;
    hub_->SetShellCalls(&shell);
    ASSERT_NO_FATAL_FAILURE(LogIn());
    EXPECT_EQ(shell.cleared, 1);
    hub_->SetShellCalls(nullptr);
}

}  // namespace
