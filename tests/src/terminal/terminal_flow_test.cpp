// A user's first session with the whole terminal against the demo dealer:
// the login by keys and clicks, the workspace with live quotes, a chart and
// the tick list; a click on the quote list and F4 open the order dialog, a
// buy with a stop loss reaches the dealer; the position in the trade panel
// the menu docks, its stop moved by dragging its line on the chart, then
// closed from the panel; the exit through the frame. A notice the dealer
// pushes pops up although no web window was opened.
#include "terminal_fixture.h"

#include "app/lang/lang_public.h"
#include "chart/intraday/tick_list_view.h"
#include "chart/kline/chart_view.h"
#include "chart/kline/order_lines.h"
#include "data/price_format.h"
#include "orders/gui/close_dialog.h"
#include "orders/gui/order_dialog.h"
#include "orders/gui/stops_dialog.h"
#include "orders/gui/tools/order_dialog_driver.h"
#include "shell/tools_view.h"
#include "tests/support/dealer_admin_post.h"
#include "trade/hub/trading_module.h"
#include "tradepanel/trade_panel.h"
#include "ui/virtual/virtual_screen.h"
#include "web/gui/notice_popup.h"

#include <algorithm>
#include <cmath>
#include <map>

using namespace terminaltest;

namespace {

constexpr int kCommandDockTradePanel = 51054;

class TerminalFlowTest : public TerminalFixture {};

// A move of the pointer to a point of the chart's host window, as the
// window system delivers it.
void MovePointer(QWidget* host, QPoint at)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(host->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(host, &move);
    order_dialog_driver::Deliver();
}

TEST_F(TerminalFlowTest, LogsInTradesAndLeaves)
{
    ASSERT_NO_FATAL_FAILURE(LogIn());
    // The offscreen screen's 800 pixels leave the default page's chart a
    // sliver: a frame larger than the screen gives its lines room.
    Frame()->resize(1600, 1000);
    PumpEvents();
    EXPECT_TRUE(VisibleChild<CKLineView>());
    EXPECT_TRUE(VisibleChild<CFenbiView>());

    // A click on the quote list's first row, then F4: the order dialog on its product.
    CReportView* list = VisibleChild<CReportView>();
    CGridCtrl* grid = VisibleChild<CGridCtrl>(list);
    ASSERT_TRUE(grid);
    Frame()->activateWindow();
    QApplication::setActiveWindow(Frame());
    std::map<std::string, double> before;
    for (const dealer::Product& p : Dealer().products().products())
        before[p.code] = Dealer().QuoteOf(p).bid;
    MoveDealerPrices(1.01);
    order_dialog_driver::ClickCell(grid, 1, 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
    CDlgOdd* order = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (order = VisibleWindow<CDlgOdd>()) != nullptr; }, 5000));

    // A buy of 0.10 lots with a stop loss below the price.
    using namespace order_dialog_driver;
    ASSERT_TRUE(WaitUntil([&] { return order->Ticket().quote.bid > 0 && order->Ticket().product.known; }));
    const OrderProduct product = order->Ticket().product;
    // Where the chart shows it with room for the drag below: halfway between
    // 40 pixels above the price pane's foot and the stop level's bound.
    // The jump of the prices leaves the older bars below the price.
    CKLineView* chart = VisibleChild<CKLineView>();
    ASSERT_TRUE(chart);
    CKLineWnd& kline = chart->KLine();
    CKLineOrderLines& lines = chart->OrderLines();
    double low = 0, lowestShown = 0, nearest = 0;
    ASSERT_TRUE(WaitUntil([&] {
        low = std::min(order->Ticket().quote.bid, order->Ticket().quote.ask);
        lowestShown = kline.YToPriceExact(lines.PlotRect().bottom - 40, 0);
        nearest = low - (product.stopLevel + 2) * product.pointSize;
        const auto was = before.find(product.code);
        const bool jumped = was == before.end() || order->Ticket().quote.bid > was->second * 1.005;
        return jumped && kline.YToPriceExact(lines.PlotRect().bottom - 120, 0) < nearest;
    })) << "the chart shows no room for a stop below " << low << ": " << lowestShown;
    const QString stop = QString::number((lowestShown + nearest) / 2, 'f', product.digits);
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
    const dealer::DealerPosition bought = positions[0];
    const QString ticket = QString::number(bought.id);

    // The position in the trade panel, docked by its menu command unless
    // its saved place already shows it.
    if (!ShownAnywhere<CDlgIndent>()) {
        ASSERT_TRUE(ChooseMenuCommand(kCommandDockTradePanel));
    }
    CDlgIndent* panel = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (panel = ShownAnywhere<CDlgIndent>()) != nullptr; }));
    EXPECT_TRUE(panel->IsDocked());
    CGridCtrl* rows = panel->Grid(CDlgIndent::kGridPositions);
    ASSERT_TRUE(rows);
    ASSERT_TRUE(WaitUntil([&] { return GridText(*rows).contains(ticket); })) << GridText(*rows).toStdString();

    // The stop dragged on the chart: the pointer on the stop line picks it,
    // a click 20 pixels off drops it into the stop dialog, which sends it.
    // The position lines, off in a new data folder, switched on by the
    // chart tool strip's button.
    if (!lines.ShowPositionLines()) {
        CToolsWnd* strip = nullptr;
        ASSERT_TRUE(WaitUntil([&] { return (strip = HoverChartToolStrip()) != nullptr; }));
        order_dialog_driver::ClickAt(strip, QPointF(strip->Button(CToolsWnd::kDealLines)->WindowRect().center()));
        ASSERT_TRUE(lines.ShowPositionLines());
    }
    // A copy: a trade event rebuilds the lines.
    OrderLineInfo stopLine;
    ASSERT_TRUE(WaitUntil([&] {
        const OrderLineInfo* shown = lines.FindLine(bought.id, kOrderLinePositionStopLoss);
        if (shown)
            stopLine = *shown;
        return shown && stopLine.lineEnd.x() > stopLine.lineStart.x();
    })) << "chart " << CodeIdToString(chart->KLine().m_nCodeId).toStdString() << " bought " << bought.symbol
        << " shown " << lines.ShowPositionLines() << " lines " << lines.Lines().size();
    CVirtualScreen* host = kline.GetDrawScreen();
    ASSERT_TRUE(host);
    // The pointer onto the line, right of its label and clear of the handles
    // at both ends; again when a new price rescaled the chart meanwhile.
    int fromY = 0, x = 0;
    QPoint from;
    ASSERT_TRUE(WaitUntil([&] {
        if (const OrderLineInfo* shown = lines.FindLine(bought.id, kOrderLinePositionStopLoss))
            stopLine = *shown;
        fromY = lines.PriceY(stopLine.price);
        x = (std::max(stopLine.labelRect.right, CKLineOrderLines::HandleA(stopLine).right) +
             CKLineOrderLines::HandleB(stopLine).left) / 2;
        from = host->VirtualToHost(&kline, QPoint(x, fromY));
        MovePointer(host, from);
        return lines.IsArmed() && lines.DragLine().type == kOrderLinePositionStopLoss;
    }, 3000)) << "x " << x << " y " << fromY << " line " << stopLine.lineStart.x() << ".." << stopLine.lineEnd.x()
                << " plot " << lines.PlotRect().top << ".." << lines.PlotRect().bottom;
    // Far enough for a price three ticks off; down, or up when the chart's
    // range ends at the stop.
    const paint::Rect plot = lines.PlotRect();
    const double perPixel = std::abs(kline.YToPriceExact(fromY, 0) - kline.YToPriceExact(fromY + 10, 0)) / 10;
    const int distance = std::max(20, int(std::ceil(3 * product.pointSize / std::max(perPixel, 1e-12))));
    ASSERT_LT(distance, 36) << "a tick is " << product.pointSize / perPixel << " pixels";
    const int toY = fromY + distance < plot.bottom - 2 ? fromY + distance : fromY - distance;
    const QPoint to = host->VirtualToHost(&kline, QPoint(x, toY));
    order_dialog_driver::ClickAt(host, from);
    ASSERT_TRUE(lines.IsDragging());
    ASSERT_EQ(lines.DragLine().type, kOrderLinePositionStopLoss);
    MovePointer(host, QPoint(from.x(), (from.y() + to.y()) / 2));
    MovePointer(host, to);
    order_dialog_driver::ClickAt(host, to);
    CDlgSettingStopLoseWin* stops = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (stops = VisibleWindow<CDlgSettingStopLoseWin>()) != nullptr; }));
    // The price under the pointer at the drop, a stop the dealer accepts.
    const double newStop = stops->Edit(true)->text().toDouble();
    EXPECT_NE(newStop, bought.stopLoss);
    EXPECT_LT(newStop, low - product.stopLevel * product.pointSize);
    order_dialog_driver::Click(stops->SubmitButton());
    ASSERT_TRUE(WaitUntil([&] {
        const auto held = Dealer().OpenPositions(Account().toUInt());
        return held.size() == 1 && std::abs(held[0].stopLoss - newStop) < product.pointSize / 10;
    })) << "asked " << newStop << " " << Boxes().texts.join(QLatin1Char('|')).toStdString();
    // The answer reached the terminal too: no request in flight.
    ASSERT_TRUE(WaitUntil([&] { return stops->Cycle().state() == kCycleResult; }));
    stops->hide();

    // Closed from the panel: its row selected, the close button, the close
    // dialog's submit.
    ClickCell(rows, 1, 0);
    order_dialog_driver::Click(panel->Button(CDlgIndent::kButtonClose));
    CDlgPingCang* closing = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (closing = VisibleWindow<CDlgPingCang>()) != nullptr; }))
        << Boxes().texts.join(QLatin1Char('|')).toStdString();
    order_dialog_driver::Click(closing->SubmitButton());
    ASSERT_TRUE(WaitUntil([&] { return Dealer().OpenPositions(Account().toUInt()).empty(); }))
        << Boxes().texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(WaitUntil([&] { return !GridText(*rows).contains(ticket); }));
    closing->hide();

    ASSERT_NO_FATAL_FAILURE(ExitThroughFrame());
}

// The message server wants the web login's token, which the trade connect's
// web login brings: the session logs in and the dealer's notice pops up.
TEST_F(TerminalFlowTest, PushedNoticePopsUpWithoutAWebWindowOpened)
{
    ASSERT_NO_FATAL_FAILURE(LogIn());
    ASSERT_TRUE(WaitUntil([] {
        const auto& hub = TradingModule().hub;
        return hub && hub->sessionState(1) == LoggedIn;
    }, 30000)) << LogText().toStdString();
    // A notice in the terminal's language: the pop-up shows no other.
    const char* const languages[] = {"zh_CN", "zh_TW", "en"};
    const int language = GetLangPublic()->GetLanguage();
    ASSERT_TRUE(language >= 0 && language <= 2);
    ASSERT_EQ(PostDealerAdmin(DealerPorts().admin, DealerDir(), QStringLiteral("notice"),
                              {{QStringLiteral("title"), QStringLiteral("Early close")},
                               {QStringLiteral("lang"), QString::fromLatin1(languages[language])}}),
              200);
    CNewPopDlg* popup = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (popup = VisibleWindow<CNewPopDlg>()) != nullptr; }, 15000))
        << LogText().toStdString();
    EXPECT_EQ(popup->Title(), QStringLiteral("Early close"));
    ASSERT_NO_FATAL_FAILURE(ExitThroughFrame());
}

}  // namespace
