// The hub's return to the login window, asked by the account linking when
// the phone is linked to another demo account.
#include "hub_dealer_fixture.h"

using HubReturnToLogin = HubAgainstDealer;

TEST_F(HubReturnToLogin, LogsOutResetsAndStaysLoggedOut)
{
    LogIn();
    ASSERT_EQ(hub_->sessionState(0), LoggedIn);
    hub_->ReturnToLoginWindow();
    EXPECT_FALSE(hub_->autoRelogin());
    EXPECT_EQ(hub_->sessionState(0), Idle);
    EXPECT_EQ(gui_.backToLogin, std::vector<int>{0});
    EXPECT_TRUE(view_.HasStep(-1, 1, 0));
    ASSERT_FALSE(view_.uiStates.empty());
    EXPECT_EQ(view_.uiStates.back(), 0);
    // Nothing connects again on its own.
    WaitFor([] { return false; }, 300);
    EXPECT_EQ(hub_->sessionState(0), Idle);
    EXPECT_EQ(hub_->reloginCountdown(), 0);
}
