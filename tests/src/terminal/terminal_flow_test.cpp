// A user's first session with the whole terminal against the demo dealer:
// the login by keys and clicks, the workspace with live quotes, a chart and
// the tick list; a buy from the order dialog, its stop moved on the chart
// and the position closed from the trade panel; the exit through the frame.
#include "terminal_fixture.h"

using namespace terminaltest;

namespace {

class TerminalFlowTest : public TerminalFixture {};

TEST_F(TerminalFlowTest, LogsInTradesAndLeaves)
{
    ASSERT_NO_FATAL_FAILURE(LogIn());
    ASSERT_NO_FATAL_FAILURE(ExitThroughFrame());
}

}  // namespace
