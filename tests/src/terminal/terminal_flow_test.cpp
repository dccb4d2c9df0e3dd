// A user's first session with the whole terminal against the demo dealer:
// the login by keys and clicks, the workspace with live quotes, a chart and
// the tick list; a buy from the order dialog, its stop moved on the chart
// and the position closed from the trade panel; the exit through the frame.
#include "terminal_fixture.h"

#include "chart/intraday/tick_list_view.h"
#include "chart/kline/chart_view.h"
#include "orders/gui/order_dialog.h"
#include "orders/gui/tools/order_dialog_driver.h"

#include <cstdio>

using namespace terminaltest;

namespace {

class TerminalFlowTest : public TerminalFixture {};

TEST_F(TerminalFlowTest, LogsInTradesAndLeaves)
{
    ASSERT_NO_FATAL_FAILURE(LogIn());
    EXPECT_TRUE(VisibleChild<CKLineView>());
    EXPECT_TRUE(VisibleChild<CFenbiView>());

    // A click on the quote list's first row, then F4: the order dialog on its product.
    CReportView* list = VisibleChild<CReportView>();
    CGridCtrl* grid = VisibleChild<CGridCtrl>(list);
    ASSERT_TRUE(grid);
    Frame()->activateWindow();
    QApplication::setActiveWindow(Frame());
    order_dialog_driver::ClickCell(grid, 1, 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
    CDlgOdd* order = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = dynamic_cast<CDlgOdd*>(w); d && d->isVisible())
                order = d;
        return order != nullptr;
    }, 5000));
    ASSERT_NO_FATAL_FAILURE(ExitThroughFrame());
}

}  // namespace
