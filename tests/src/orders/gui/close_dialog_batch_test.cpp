// The close window's batch page offscreen on three gold buys and one sell:
// ticking by mouse on the list, the sums and their colours, the side switch,
// typed lots and their checks, and the orders one submit sends.
#include "orders/gui/close_dialog.h"
#include "orders/gui/tools/order_dialog_driver.h"
#include "orders/gui/tools/order_dialog_fixture.h"
#include "tests/src/orders/core/order_cycle_fixture.h"
#include "tests/src/orders/gui/close_dialog_test_environment.h"

#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/lang/lang_public.h"
#include "libs/controls/trade_combobox_ex.h"
#include "platform/colorref_qcolor.h"
#include "platform/profile_ini.h"
#include "trade/hub/product_trade_rule.h"
#include "trade/store/profit_conversion.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace order_dialog_fixture;
using namespace order_dialog_driver;

// Opens the close window on its batch page, works it with clicks, keys and typed lots, and reads
// the outcome back from its widgets, its painted pixels and the orders and messages it hands out.
// Positions live in the global trade store, which the dialog and the tests both read, so changing
// the store changes what a later submit finds. The environment and positions must exist before the
// dialog is built, and the dialog must go before the environment is left. Rows are addressed by
// position id, since their place in the list depends on the sort order.
class CloseBatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(EnterCloseDialogTestEnvironment(dataDir));
        AddGoldBatchPositions();
        OrderDialogServices services;
        // The dialog gets pointers to the fixture's own recorders, so they have to outlive it.
        services.subscription = &subscription;
        services.sender = &sender;
        services.module = &module;
        services.showMessage = [this](const OrderMessage& m) { messages.push_back(m); };
        dlg = std::make_unique<CDlgPingCang>(services);
        // Qt then treats the dialog as shown, with layout and events, without putting it on the
        // screen.
        dlg->setAttribute(Qt::WA_DontShowOnScreen);
        // No rule is found until a test sets a positive lotStep; the lookup reads the member at
        // each call, so it can be set after the dialog is built.
        dlg->SetRuleLookup([this](const std::string&) { return rule.lotStep > 0 ? &rule : nullptr; });
        dlg->OnMarketData(Quote(kBid, kAsk));
        Open("XAUUSD", 1);
    }
    void TearDown() override
    {
        // Destroyed first, while the store and settings it was built on are still in place.
        dlg.reset();
        LeaveCloseDialogTestEnvironment();
    }

    void Open(const std::string& code, int side)
    {
        dlg->OpenBatchClose(code, side);
        dlg->ShowDialog();
        Deliver();
    }
    CGridCtrl* List() const { return dlg->BatchList(); }
    // Row 0 is the header, so Tick(0) works the tick of the whole list.
    void Tick(int row) { ClickCell(List(), row, CDlgPingCang::kColTick); }
    bool HeaderTicked() const { return List()->GetItemState(0, CDlgPingCang::kColTick) & GVIS_CHECKED; }
    std::vector<uint32_t> Ids() const
    {
        std::vector<uint32_t> ids;
        // Starts at 1 to pass over the header row.
        for (int r = 1; r < List()->GetRowCount(); ++r)
            ids.push_back(dlg->BatchRowPosition(r));
        return ids;
    }
    int RowOf(uint32_t id) const
    {
        for (int r = 1; r < List()->GetRowCount(); ++r)
            if (dlg->BatchRowPosition(r) == id)
                return r;
        // Not listed, for instance a sell while the buys are shown.
        return -1;
    }
    void TypeLots(uint32_t id, const QString& text)
    {
        // Goes through the grid's own validation instead of setting the cell text. It must accept
        // the text even when the lots break a rule: the dialog reports that by a message, not by
        // refusing the edit.
        ASSERT_TRUE(List()->ValidateAndModifyCellContents(RowOf(id), CDlgPingCang::kColLots, text));
    }
    // Pixels of the colour, give or take the text's smoothing.
    int Pixels(const QRect& rect, COLORREF colour)
    {
        // The window is painted into an image, so colours can be checked without a screen.
        const QImage image = dlg->grab().toImage();
        const QColor want = platform::ToQColor(colour);
        int n = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // The three channel differences are summed and must stay under 12: 5 + 4 + 2 = 11
                // counts as the colour, 4 + 4 + 4 = 12 doesn't.
                n += std::abs(c.red() - want.red()) + std::abs(c.green() - want.green()) +
                         std::abs(c.blue() - want.blue()) <
                     12;
            }
        return n;
    }

    QTemporaryDir dataDir;
    RecordingOrderQuoteSubscription subscription;
    RecordingTradeRequestSender sender;
    RecordingCycleModule module;
    ProductTradeRule rule;
    std::vector<OrderMessage> messages;
    // Declared last and so destroyed first, before the recorders and the rule it points to.
    std::unique_ptr<CDlgPingCang> dlg;
};

const QRect kProfitRow(97, 145, 288, 22);
// Measured from the right edge: it starts 102 pixels in and is 100 wide, which leaves a margin of
// 2.
const QRect kCountText(CDlgPingCang::kBatchClientWidth - 102, 27, 100, 24);

TEST_F(CloseBatchTest, OpensOnTheProductsBuysNewestFirstInItsOwnLayout)
{
    EXPECT_TRUE(dlg->BatchPage());
    EXPECT_EQ(dlg->size(), QSize(CDlgPingCang::kBatchClientWidth, CDlgPingCang::kBatchClientHeight));
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("批量市价平仓"));
    EXPECT_EQ(Ids(), (std::vector<uint32_t>{4003, 4002, 4001}));
    EXPECT_EQ(List()->GetItemText(1, CDlgPingCang::kColPrice), QStringLiteral("2034.20"));
    EXPECT_EQ(List()->GetItemText(1, CDlgPingCang::kColLots), QStringLiteral("2.00"));
    EXPECT_TRUE(dlg->SideButton(CDlgPingCang::kSideBuy)->IsChecked());
    EXPECT_TRUE(dlg->Radio(CDlgPingCang::kRadioSell)->IsChecked());  // 1501: a buy closes by selling
    EXPECT_FALSE(dlg->ProductCombo(CDlgPingCang::kProductMirror)->isEnabled());
    EXPECT_EQ(dlg->ProductCombo(CDlgPingCang::kProductCombo)->currentText(), QStringLiteral("XAUUSD"));
    // Gold's own limit of 30 points is below the page's 100.
    EXPECT_EQ(dlg->RangeEdit()->text(), QStringLiteral("30"));
    EXPECT_DOUBLE_EQ(dlg->BoundLow(), kAsk - 30 * GetTradeData()->GetPipValue("XAUUSD"));
    dlg->setFocus();
    // Already at the limit of 30, so Up changes nothing; Down then gives 29, and the price bounds
    // follow the new range.
    Key(dlg.get(), Qt::Key_Up);
    EXPECT_EQ(dlg->RangeEdit()->text(), QStringLiteral("30"));
    Key(dlg.get(), Qt::Key_Down);
    EXPECT_EQ(dlg->RangeEdit()->text(), QStringLiteral("29"));
    EXPECT_DOUBLE_EQ(dlg->BoundHigh(), kAsk + 29 * GetTradeData()->GetPipValue("XAUUSD"));

    // A code the store lacks selects the first product; the sell side lists the sell.
    Open("NOPE", 0);
    EXPECT_EQ(dlg->BatchProductCode(), "XAUUSD");
    EXPECT_EQ(Ids(), std::vector<uint32_t>{4004});
    // A single close leaves the page and forgets its rows.
    const QMR7_CHICANG_INDENT row = GoldBuyPosition();
    ASSERT_TRUE(dlg->SetPosition(&row, 0, 1, 0));
    EXPECT_FALSE(dlg->BatchPage());
    // Only the header row is left.
    EXPECT_EQ(List()->GetRowCount(), 1);
    EXPECT_FALSE(List()->isVisibleTo(dlg.get()));
}

TEST_F(CloseBatchTest, MouseTicksRowsAndHeaderAndTheSumsFollow)
{
    EXPECT_EQ(dlg->SelectedCount(), 0);
    EXPECT_EQ(dlg->LotsEdit()->text(), QStringLiteral("0.00"));
    // With nothing ticked there is no total, so the row shows grey dashes and no profit colour.
    EXPECT_EQ(Pixels(kProfitRow, RGB(0, 250, 0)), 0);
    EXPECT_GT(Pixels(kProfitRow, RGB(140, 140, 140)), 0);  // "---"

    Tick(RowOf(4001));
    EXPECT_EQ(dlg->SelectedCount(), 1);
    EXPECT_EQ(dlg->LotsEdit()->text(), QStringLiteral("1.00"));
    EXPECT_GT(dlg->TotalProfit(), 0);
    EXPECT_GT(Pixels(kProfitRow, RGB(0, 250, 0)), 0);
    EXPECT_GT(Pixels(kCountText, RGB(212, 136, 19)), 0);
    EXPECT_FALSE(HeaderTicked());

    // The header ticks every row, then none.
    Tick(0);
    EXPECT_EQ(dlg->SelectedCount(), 3);
    EXPECT_TRUE(HeaderTicked());
    // 1.00 for 4001, 0.50 for 4002 and 2.00 for 4003.
    EXPECT_EQ(dlg->LotsEdit()->text(), QStringLiteral("3.50"));
    double profit = 0;
    for (uint32_t id : {4001u, 4002u, 4003u}) {
        // The expected total is worked out from the store's rows, not from the grid, so a wrong
        // figure in the list can't confirm itself.
        const QMR7_CHICANG_INDENT* p = GetTradeData()->FindPositionRow(QString::number(id));
        profit += CalcProfit(1, p->product, p->openPrice, p->lots);
    }
    // Compared with a tolerance, as adding doubles in another order can change the last digits.
    EXPECT_NEAR(dlg->TotalProfit(), profit, 1e-9);
    Tick(0);
    EXPECT_EQ(dlg->SelectedCount(), 0);
    EXPECT_FALSE(HeaderTicked());

    // All ticked, one unticked: the header is no longer ticked.
    Tick(0);
    Tick(RowOf(4002));
    EXPECT_EQ(dlg->SelectedCount(), 2);
    EXPECT_FALSE(HeaderTicked());
    // A click on another column ticks nothing.
    ClickCell(List(), RowOf(4002), CDlgPingCang::kColId);
    EXPECT_EQ(dlg->SelectedCount(), 2);

    // Row profits: a gain green, a loss red, even in the grid's text colour.
    const struct {
        uint32_t id;
        COLORREF colour;
    } colours[] = {{4001, RGB(0, 250, 0)}, {4002, RGB(250, 0, 0)}, {4003, GetColorManager()->GetColor(CLR_GRID_TEXT)}};
    for (const auto& c : colours) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(List()->GetCell(RowOf(c.id), CDlgPingCang::kColProfit)->GetTextClr(), c.colour);
    }

    // The sell side: its rows, its radios, nothing ticked.
    Click(dlg->SideButton(CDlgPingCang::kSideSell));
    EXPECT_FALSE(dlg->BatchBuySide());
    EXPECT_EQ(Ids(), std::vector<uint32_t>{4004});
    EXPECT_TRUE(dlg->Radio(CDlgPingCang::kRadioBuy)->IsChecked());
    EXPECT_FALSE(dlg->SideButton(CDlgPingCang::kSideBuy)->IsChecked());
    // Counts the side on show only: 4001 and 4003 are still ticked among the buys, as the way back
    // proves.
    EXPECT_EQ(dlg->SelectedCount(), 0);
    // Back to the buys: their ticks survived by position id.
    Click(dlg->SideButton(CDlgPingCang::kSideBuy));
    EXPECT_EQ(dlg->SelectedCount(), 2);
}

TEST_F(CloseBatchTest, TypedLotsAreCheckedStoredSummedAndSent)
{
    // Switches the rule on: lots must now be multiples of 0.1.
    rule.lotStep = 0.1;
    const QString above = OrderDialogText(31348), offStep = OrderDialogText(31351);
    struct Row {
        const char* typed;
        QString message;  // empty: none
        const char* lotsShown;
        double sent;      // -1: the submit is refused
    } const rows[] = {
        {"2.50", above, "2.50", -1},
        {"0.35", offStep, "0.35", -1},
        {"0", offStep, "0.00", -1},
        {"0.50", {}, "0.50", 0.50},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.typed);
        // Reopening has to drop the ticks of the previous row, because a click toggles: a tick
        // left over would be taken off by the Tick below.
        Open("XAUUSD", 1);
        messages.clear();
        sender.sent.clear();
        Tick(RowOf(4001));
        TypeLots(4001, QString::fromLatin1(r.typed));
        ASSERT_EQ(messages.size(), r.message.isEmpty() ? 0u : 1u);
        if (!r.message.isEmpty()) {
            EXPECT_EQ(messages[0].text, r.message);
            EXPECT_EQ(messages[0].caption, OrderDialogText(31018));
        }
        // The typed value is kept even when a message was shown, so the submit has to check it
        // again.
        EXPECT_DOUBLE_EQ(dlg->TypedLots().at(4001), QString::fromLatin1(r.typed).toDouble());
        EXPECT_EQ(dlg->LotsEdit()->text(), QString::fromLatin1(r.lotsShown));
        // Cleared so that the message counted after the submit is the submit's own, not the one
        // from typing.
        messages.clear();
        dlg->SubmitMarketClose();
        if (r.sent < 0) {
            EXPECT_TRUE(sender.sent.empty());
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].text, r.message);
        } else {
            ASSERT_EQ(sender.sent.size(), 1u);
            EXPECT_DOUBLE_EQ(sender.sent[0].order.volume, r.sent);
        }
    }
}

TEST_F(CloseBatchTest, SubmitSendsOneClosePerTickedRowInListOrderAtOnce)
{
    dlg->SubmitMarketClose();
    EXPECT_TRUE(sender.sent.empty());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("尚未选择持仓单!"));

    Tick(0);
    // A partial close: 0.20 of the 0.50 lots that 4002 holds. The other two rows go with their
    // full lots.
    TypeLots(4002, QStringLiteral("0.20"));
    messages.clear();
    PressEnter(*dlg);
    // The text after << is evaluated only if the assertion fails, when there is at least one
    // message to read.
    ASSERT_TRUE(messages.empty()) << messages[0].text.toStdString();
    ASSERT_EQ(sender.sent.size(), 3u);
    const struct {
        uint32_t id;
        double lots;
    } expected[] = {{4003, 2.00}, {4002, 0.20}, {4001, 1.00}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QMR7_DATA_ORDER& o = sender.sent[i].order;
        EXPECT_EQ(o.pos, expected[i].id);
        EXPECT_DOUBLE_EQ(o.volume, expected[i].lots);
        EXPECT_EQ(o.dir, 2);
        EXPECT_EQ(o.type, 8);
        // The ask is the selling price here, so closing a buy goes out at kAsk, with the 30 points
        // of the range box as its allowed deviation.
        EXPECT_DOUBLE_EQ(o.price, kAsk);
        EXPECT_EQ(o.range, 30);
        // Each close has its own id, consecutive from the first, and its own entry in the store.
        EXPECT_EQ(o.requestId, sender.sent[0].order.requestId + i);
        ASSERT_NE(GetTradeData()->FindRequest(o.requestId), nullptr);
        EXPECT_EQ(*GetTradeData()->FindRequest(o.requestId), kRequestClosePosition);
    }
    // Still the input page with its ticks; an answer changes nothing.
    EXPECT_EQ(dlg->State(), kCycleIdle);
    EXPECT_EQ(dlg->SelectedCount(), 3);
    dlg->OnCloseResult(nullptr, 0);
    EXPECT_EQ(dlg->State(), kCycleIdle);
    EXPECT_TRUE(dlg->BatchPage());

    // A ticked row whose position closed meanwhile is skipped.
    sender.sent.clear();
    // Only the store loses the position; the dialog isn't told, and its row was ticked. The submit
    // must look each position up again, which leaves 4002 and 4001 to send.
    GetTradeData()->RemovePositionRow(QStringLiteral("4003"));
    dlg->SubmitMarketClose();
    ASSERT_EQ(sender.sent.size(), 2u);
    EXPECT_EQ(sender.sent[0].order.pos, 4002u);
}

}  // namespace
