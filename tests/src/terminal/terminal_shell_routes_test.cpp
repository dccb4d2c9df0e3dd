// The shell's entries that reach windows of other subsystems, as the
// composed terminal routes them: the status bar's connection icon opens the
// server speed test.
#include "terminal_fixture.h"

#include "login/server_speed_dialog.h"
#include "shell/status_bar.h"

namespace terminaltest {
namespace {

using TerminalShellRoutesTest = TerminalFixture;

TEST_F(TerminalShellRoutesTest, TheConnectionIconOpensTheServerSpeedTest)
{
    ASSERT_NO_FATAL_FAILURE(LogIn());
    CQVStatusBar* bar = VisibleChild<CQVStatusBar>();
    ASSERT_TRUE(bar);
    bool shown = false;
    AnswerWhenShown<CDlgTestServerSpeed>([&shown](CDlgTestServerSpeed* dialog) {
        shown = true;
        dialog->reject();
    });
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->Regions().connectionIcon.center());
    EXPECT_TRUE(WaitUntil([&] { return shown; }, 10000));
}

}  // namespace
}  // namespace terminaltest
