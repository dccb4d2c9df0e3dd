// The order lines on a painted K-line chart, driven by real mouse events on
// its host: arming, picking, dragging and dropping a line, moving a label,
// the pick and line menus, the cursor labels' hook, the price tags and what
// the window shows before and after a drag.
#include "kline_chart_fixture.h"
#include "order_lines_fixture.h"

#include "app/config/config.h"
#include "app/lang/lang_public.h"
#include "chart/kline/kline_wnd.h"
#include "ui/controls/popup_menu.h"

#include <QTest>

#include <cmath>

using namespace kline_chart_test;
using namespace order_lines_test;

namespace {

// One logged call from the lines to the outside. Dialog and close entries are pushed with three
// values, so their price stays 0.
struct Action {
    std::string what;
    uint32_t ticket = 0;
    int type = 0;
    double price = 0;
};

// Joins a painted chart, its order lines and the trade store, and logs the lines' outward actions
// in actions_. A test adds orders or positions, calls Rebuild, sends mouse events to the host and
// checks the lines' state and the log.
class OrderLinesPointerTest : public KLineChartTest {
protected:
    void SetUp() override
    {
        KLineChartTest::SetUp();
        // Both options live in the process-wide configuration and the price tag test overwrites
        // them, so their values are kept for TearDown.
        kept286_ = GetConfig()->DisplayOption(286);
        kept290_ = GetConfig()->DisplayOption(290);
        DestroyTradeData();
        ShowAllLineKinds();
        store = GetTradeData();
        gold.Add(store, kGold, QStringLiteral("GOLD"), 2);
        chart = &AddChart();
        lines = std::make_unique<CKLineOrderLines>();
        // The two objects point at each other, the chart through a bare pointer. The unique_ptr
        // stays the owner, which is why TearDown clears the chart's pointer before it resets the
        // lines.
        lines->SetOwner(chart);
        chart->m_pOrderLines = lines.get();
        OrderLineActions actions;
        // The callbacks leave the trade store alone and just log, so a dropped line keeps its old
        // price and can be picked again at the same row.
        actions.applyDrag = [this](int32_t, uint32_t ticket, int type, double price) {
            actions_.push_back({"drag", ticket, type, price});
        };
        actions.openDialog = [this](int32_t, uint32_t ticket, int type) { actions_.push_back({"dialog", ticket, type}); };
        actions.closeOrCancel = [this](int32_t, uint32_t ticket, int type) {
            actions_.push_back({"close", ticket, type});
        };
        lines->SetActions(actions);
        m_host->show();
        // The pointer starts beside the chart, so a test's first move enters
        // it: a move to where the pointer already rests (an earlier test's
        // last point) is no motion, and the host never sees it.
        Move(kWidth + 100, kHeight / 2);
    }
    void TearDown() override
    {
        // Tests give this static hook lambdas that capture their locals by reference, so it must
        // not outlive the test.
        CPopupMenu::SetTrackHookForTesting({});
        chart->m_pOrderLines = nullptr;
        lines.reset();
        ResetLineKinds();
        DestroyTradeData();
        // Later tests of the program paint with the options as they were.
        GetConfig()->SetDisplayOption(286, kept286_);
        GetConfig()->SetDisplayOption(290, kept290_);
        KLineChartTest::TearDown();
    }
    int kept286_ = 0;
    int kept290_ = 0;

    // The price whose line lies on row y, as the dealer would send it.
    double PriceAt(int y) const { return RoundPrice(2, chart->YToPriceExact(y, 0)); }
    void Rebuild()
    {
        // As the view does on trade events: the chart painted again with the lines.
        lines->Rebuild(kGold);
        chart->Redraw();
        m_host->grab();  // the labels' rectangles come from a paint
    }
    void Move(int x, int y) { QTest::mouseMove(m_host.get(), QPoint(x, y)); }
    // Moves before it presses, because hovering is what arms a line. A drag is one click to pick
    // and a second to drop, with no button held between them.
    void Click(int x, int y, Qt::MouseButton button = Qt::LeftButton)
    {
        Move(x, y);
        QTest::mouseClick(m_host.get(), button, {}, QPoint(x, y));
    }
    QImage Window() { return m_host->grab(QRect(0, 0, kWidth, kHeight)).toImage(); }
    static int DiffersOnRow(const QImage& a, const QImage& b, int y, int x0, int x1)
    {
        int n = 0;
        for (int x = x0; x < x1; ++x)
            n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
        return n;
    }

    CTradeData* store = nullptr;
    ProductFixture gold;
    CKLineWnd* chart = nullptr;
    std::unique_ptr<CKLineOrderLines> lines;
    std::vector<Action> actions_;
};

// The line lies on row 200. Rows 198 and 202 arm it and 197 and 203 do not, so the reach is two
// rows either way; column start arms and start - 1 does not.
TEST_F(OrderLinesPointerTest, ArmsWithinTwoPixelsRightOfTheLineStart)
{
    AddOrder(store, gold.code(), {.id = 11, .price = PriceAt(200)});
    Rebuild();
    const OrderLineInfo& line = *lines->Lines().front();
    // Prices are rounded to two decimals, so the way from row to price and back might miss 200. A
    // shifted line would then look like a wrong arming range.
    ASSERT_EQ(lines->PriceY(line.price), 200);
    const int start = lines->LabelX(line);
    struct Case {
        int x, y;
        bool armed;
    };
    const Case cases[] = {{start + 60, 198, true},  {start + 60, 202, true}, {start + 60, 197, false},
                          {start + 60, 203, false}, {start, 200, true},      {start - 1, 200, false},
                          {start - 50, 200, false}};
    for (const Case& c : cases) {
        // Leaves the line first, so a case cannot pass on the armed state of the one before.
        Move(300, 400);
        Move(c.x, c.y);
        EXPECT_EQ(lines->IsArmed(), c.armed) << c.x << "," << c.y;
    }
}

// The stop lies on row 250 but is picked on row 251 and dropped on 301. The expected price is that
// of row 301; a drag that kept the one-row offset of the pick would report row 300.
TEST_F(OrderLinesPointerTest, DropOpensTheDialogWithThePriceUnderThePointerRounded)
{
    AddPosition(store, gold.product, {.id = 12, .price = PriceAt(150), .stopLoss = PriceAt(250)});
    Rebuild();
    const OrderLineInfo& stop = *lines->FindLine(12, kOrderLinePositionStopLoss);
    const int x = lines->LabelX(stop) + 80;
    Click(x, 251);
    EXPECT_TRUE(lines->IsDragging());
    Move(x + 5, 300);
    Click(x + 5, 301);
    EXPECT_FALSE(lines->IsDragging());
    ASSERT_EQ(actions_.size(), 1u);
    EXPECT_EQ(actions_[0].what, "drag");
    EXPECT_EQ(actions_[0].ticket, 12u);
    EXPECT_EQ(actions_[0].type, kOrderLinePositionStopLoss);
    EXPECT_DOUBLE_EQ(actions_[0].price, RoundPrice(2, chart->YToPriceExact(301, 0)));
    EXPECT_NEAR(actions_[0].price * 100, std::round(actions_[0].price * 100), 1e-6);

    // A drop above the plot takes the plot's top row.
    Click(x, 251);
    Move(x, 2);
    Click(x, 0);
    // The first drop was just logged, so the stop is still on row 250 and the pick at 251 works
    // again. Row 0 is above the plot, so the price is that of plot.top.
    ASSERT_EQ(actions_.size(), 2u);
    EXPECT_DOUBLE_EQ(actions_[1].price, RoundPrice(2, chart->YToPriceExact(lines->PlotRect().top, 0)));
}

TEST_F(OrderLinesPointerTest, PositionBodyStaysItsHandlesMoveTheLabelAndRightClickPutsItBack)
{
    AddPosition(store, gold.product, {.id = 13, .price = PriceAt(180)});
    Rebuild();
    const OrderLineInfo& line = *lines->Lines().front();
    const int start = lines->LabelX(line);
    Click(start + 80, 180);  // the body
    EXPECT_FALSE(lines->IsDragging());
    EXPECT_TRUE(actions_.empty());

    Click(start + 15, 180);  // handle A
    ASSERT_TRUE(lines->IsDragging());
    EXPECT_TRUE(lines->IsLabelMove());
    // The label's left edge goes to the pointer's x without keeping the 15 pixels of the pick, and
    // the three rows of vertical motion do not matter.
    Move(start + 200, 183);
    EXPECT_EQ(line.labelMoved, 1);
    EXPECT_EQ(lines->LabelX(line), start + 200);
    Click(start + 200, 183, Qt::RightButton);
    EXPECT_FALSE(lines->IsDragging());
    EXPECT_EQ(line.labelMoved, 0);
    EXPECT_EQ(lines->LabelX(line), start);

    // Placed with a second click, it stays; the label's x is held to its segment.
    Click(start + 15, 180);
    Move(10, 180);
    Click(10, 180);
    EXPECT_EQ(line.labelMoved, 1);
    // Column 10 is further left than the label may go, so it stops 100 pixels right of the plot's
    // left edge.
    EXPECT_EQ(lines->LabelX(line), lines->PlotRect().left + 100);
    EXPECT_TRUE(actions_.empty());
}

// The picked order disappears in mid drag. The lines must let go of it, or the next click would
// drop a line that no longer exists and log a drag for ticket 14.
TEST_F(OrderLinesPointerTest, ATradeEventRemovingThePickedOrderCancelsTheDrag)
{
    AddOrder(store, gold.code(), {.id = 14, .price = PriceAt(220)});
    Rebuild();
    const int x = lines->LabelX(*lines->Lines().front()) + 80;
    Click(x, 220);
    ASSERT_TRUE(lines->IsDragging());
    store->RemoveOrder(14);
    lines->OnTradeEvent(14, order_line_event::kOrder, order_line_event::kRemoved, kGold);
    EXPECT_FALSE(lines->IsDragging());
    EXPECT_FALSE(lines->IsArmed());
    EXPECT_TRUE(lines->Lines().empty());
    Click(x, 260);
    EXPECT_TRUE(actions_.empty());
}

TEST_F(OrderLinesPointerTest, TwoPendingLinesAtOneRowAskWhichOne)
{
    const double price = PriceAt(240);
    // The ticket is above 2147483647, the largest signed 32-bit value, so a caption built through
    // a signed int would show a negative number.
    AddOrder(store, gold.code(), {.id = 4000000000u, .direction = 1, .lots = 0.5, .price = price});
    AddOrder(store, gold.code(), {.id = 16, .direction = 2, .lots = 1, .price = price, .time = 2000});
    Rebuild();
    std::vector<QString> shown;
    int answer = 0;
    CPopupMenu::SetTrackHookForTesting([&](const CPopupMenu& menu) {
        for (int i = 0; i < menu.ItemCount(); ++i)
            shown.push_back(menu.TextAt(i));
        return answer;
    });
    const int x = lines->LabelX(*lines->Lines().front()) + 80;
    Click(x, 240);  // dismissed: the pick is cancelled
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], LoadTextRes(16009) + "|" + LoadTextRes(23413) + "|0.50|#4000000000");
    EXPECT_EQ(shown[1], LoadTextRes(16009) + "|" + LoadTextRes(23410) + "|1.00|#16");
    EXPECT_FALSE(lines->IsDragging());
    EXPECT_FALSE(lines->IsArmed());

    answer = 2;
    Move(x + 1, 240);
    Click(x + 1, 240);
    ASSERT_TRUE(lines->IsDragging());
    EXPECT_EQ(lines->DragLine().ticket, 16u);
    Click(x + 1, 270);  // the drop offers no second choice
    // Two captions from each of the two picks make four; a menu at the drop would have brought the
    // count to six.
    EXPECT_EQ(shown.size(), 4u);
    ASSERT_EQ(actions_.size(), 1u);
    EXPECT_EQ(actions_[0].ticket, 16u);
}

TEST_F(OrderLinesPointerTest, GhostStaysInsideThePlotAndLeavesNoTrace)
{
    AddPosition(store, gold.product, {.id = 17, .price = PriceAt(300), .stopLoss = PriceAt(200)});
    Rebuild();
    const OrderLineInfo& stop = *lines->FindLine(17, kOrderLinePositionStopLoss);
    const int x = lines->LabelX(stop) + 80;
    const paint::Rect plot = lines->PlotRect();
    // The images before and after the drag are both taken with the pointer parked on row 420, away
    // from the lines, so hovering cannot make them differ.
    Move(x, 420);
    const QImage before = Window();

    Click(x, 200);
    Move(x, 120);
    Move(x, 5);  // above the plot
    const QImage dragging = Window();
    // The ghost is held just under the plot's top edge. More than half of the pixels must change
    // there, which leaves room for gaps in the line.
    EXPECT_GT(DiffersOnRow(before, dragging, plot.top + 1, x, plot.right - 10), (plot.right - 10 - x) / 2);
    for (int y = 0; y < plot.top; ++y)
        EXPECT_EQ(DiffersOnRow(before, dragging, y, plot.left + 1, plot.right - 1), 0) << "row " << y;

    Click(x, 5);  // the drop
    Move(x, 420);
    // The drop changes no price in the store, so the window must match the first image pixel for
    // pixel.
    EXPECT_EQ(Window(), before);
}

// A case opens one line's menu through its icon and answers with a command: 1 closes or cancels, 2
// on a stop opens the dialog, 5 and 6 pick a place for the label, 0 dismisses.
TEST_F(OrderLinesPointerTest, LineMenuActionsAndPlaces)
{
    AddOrder(store, gold.code(), {.id = 18, .price = PriceAt(260), .stopLoss = PriceAt(290)});
    AddPosition(store, gold.product, {.id = 19, .price = PriceAt(140)});
    Rebuild();
    struct Case {
        uint32_t ticket;
        uint16_t type;
        int answer;
        std::string action;  // "" when only the place changes
        int slot;
    };
    const Case cases[] = {{18, kOrderLinePendingOrder, 1, "close", 0},  {19, kOrderLinePosition, 1, "close", 0},
                          {18, kOrderLineOrderStopLoss, 2, "dialog", 1}, {18, kOrderLinePendingOrder, 5, "", 1},
                          {18, kOrderLineOrderStopLoss, 6, "", 2},       {19, kOrderLinePosition, 0, "", 0}};
    std::vector<int> firstIds;
    CPopupMenu::SetTrackHookForTesting([&](const CPopupMenu& menu) {
        // The number of menus seen so far selects the case, so a case has to open exactly one
        // menu, in table order.
        firstIds.push_back(menu.CommandAt(0));
        return cases[firstIds.size() - 1].answer;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        actions_.clear();
        m_host->grab();
        OrderLineInfo* line = lines->FindLine(c.ticket, c.type);
        line->labelMoved = 1;
        line->labelRatio = 0.5f;
        // labelRect keeps the old place until this paint, and the icon is worked out from it.
        m_host->grab();
        const paint::Rect icon = CKLineOrderLines::IconRect(line->labelRect);
        Click(icon.left + 5, icon.top + 5);
        if (c.action.empty()) {
            EXPECT_TRUE(actions_.empty());
        } else {
            ASSERT_EQ(actions_.size(), 1u);
            EXPECT_EQ(actions_[0].what, c.action);
            EXPECT_EQ(actions_[0].type, c.type);
        }
        if (c.answer >= 4) {
            // The place commands count from 4: answer 5 gives slot 1 and answer 6 gives slot 2.
            EXPECT_EQ(line->labelSlot, c.slot);
            EXPECT_EQ(line->labelMoved, 0);
        }
    }
    // Cancel on a pending line, close on a position, neither on a stop.
    EXPECT_EQ(firstIds, (std::vector<int>{1, 1, 2, 1, 2, 1}));
}

// Paints the tags alone on a black image and reads single columns of it. The orders cover a plain
// row, both edges of the plot and a row above it.
TEST_F(OrderLinesPointerTest, PriceTagsSitBesideTheAxisInsideThePlot)
{
    // Axis on the left and [286] off, whatever the configuration holds.
    GetConfig()->SetDisplayOption(290, 0);
    GetConfig()->SetDisplayOption(286, 0);
    const paint::Rect plot = lines->PlotRect();
    AddOrder(store, gold.code(), {.id = 20, .price = PriceAt(250)});
    AddOrder(store, gold.code(), {.id = 21, .price = PriceAt(plot.top + 2)});
    AddOrder(store, gold.code(), {.id = 22, .price = PriceAt(plot.bottom)});
    AddOrder(store, gold.code(), {.id = 23, .price = PriceAt(plot.top - 5)});  // above: no tag
    Rebuild();
    QImage layer(kWidth, kHeight, QImage::Format_RGB32);
    layer.fill(Qt::black);
    {
        paint::Dc dc(&layer);
        lines->DrawPriceTags(&dc);
    }
    const QRgb orange = qRgb(236, 122, 0);
    auto tagRows = [&](int x) {
        std::vector<int> rows;
        for (int y = 0; y < kHeight; ++y)
            if (layer.pixel(x, y) == orange)
                rows.push_back(y);
        return rows;
    };
    // Axis on the left, [286] off: the frame ends at x = 58, nothing at 58.
    EXPECT_FALSE(tagRows(57).empty());
    EXPECT_TRUE(tagRows(58).empty());
    const std::vector<int> rows = tagRows(57);
    ASSERT_FALSE(rows.empty());
    EXPECT_GE(rows.front(), plot.top);
    EXPECT_LE(rows.back(), plot.bottom - 1);
    EXPECT_NE(std::find(rows.begin(), rows.end(), 250), rows.end());
}

}  // namespace
