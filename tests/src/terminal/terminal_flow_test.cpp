// A user's first session with the whole terminal against the demo dealer:
// the login by keys and clicks, the workspace with live quotes, a chart and
// the tick list; a click on the quote list and F4 open the order dialog, a
// buy with a stop loss reaches the dealer; the exit through the frame.
#include "terminal_fixture.h"

#include "chart/intraday/tick_list_view.h"
#include "chart/kline/chart_view.h"
#include "orders/gui/order_dialog.h"
#include "orders/gui/tools/order_dialog_driver.h"

#include <algorithm>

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
    ASSERT_TRUE(WaitUntil([&] { return (order = VisibleWindow<CDlgOdd>()) != nullptr; }, 5000));

    // A buy of 0.10 lots with a stop loss below the price.
    using namespace order_dialog_driver;
    ASSERT_TRUE(WaitUntil([&] { return order->Ticket().quote.bid > 0 && order->Ticket().product.known; }));
    const OrderProduct& product = order->Ticket().product;
    const double low = std::min(order->Ticket().quote.bid, order->Ticket().quote.ask);
    const QString stop =
        QString::number(low - (product.stopLevel + 20) * product.pointSize, 'f', product.digits);
    Type(order->Edit(OrderEdit::Lots), QStringLiteral("0.10"));
    SetStop(*order, false, stop);
    PressEnter(*order);
    const std::string boxes = Boxes().texts.join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(WaitUntil([&] { return order->Cycle().state() == kCycleResult; })) << boxes;
    ASSERT_TRUE(order->Cycle().success()) << order->ResultCode() << " " << boxes;
    const std::vector<dealer::DealerPosition> positions = Dealer().OpenPositions(Account().toUInt());
    ASSERT_EQ(positions.size(), 1u);
    EXPECT_NEAR(positions[0].volume, 0.1, 1e-9);
    EXPECT_NEAR(positions[0].stopLoss, stop.toDouble(), product.pointSize / 10);
    EXPECT_EQ(order->ResultFields().number, QString::number(positions[0].id));
    order->hide();

    ASSERT_NO_FATAL_FAILURE(ExitThroughFrame());
}

}  // namespace
