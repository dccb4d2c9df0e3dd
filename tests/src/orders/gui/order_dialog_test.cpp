// The order window offscreen: visibility and enabling by page, mode, state,
// stop section and guest; sizes; real mouse input on the tabs, the spin
// arrows and the close box; painted prices, tabs and the time-out notice;
// the red out-of-range edits; notices and the end of the subscription.
#include "orders/gui/timeout_notice.h"
#include "orders/gui/tools/order_dialog_fixture.h"

#include "app/color/color_manager.h"
#include "app/config/user_usage_habit.h"
#include "app/gui/wave_player.h"
#include "platform/app_paths.h"
#include "platform/colorref_qcolor.h"
#include "platform/notice_codes.h"
#include "libs/langtext/text_res.h"
#include "libs/langtext/text_table.h"
#include "trade/hub/trade_result_texts.h"
#include "trade/hub/trading_module.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

using namespace order_dialog_fixture;

// Checks the order window as a user meets it: which controls appear, how it reacts to mouse and
// keys, and which colours it paints. Each test starts with a dialog that is shown offscreen and
// loaded with gold. Input travels through Qt events or the dialog's own window messages, and
// results are read back from the controls, the ticket, the recorders or the pixels of a grabbed
// image. Guest state and language code are read through lambdas, so they can change under a live
// dialog. Skin, theme, texts and symbols are process-wide; SetUp puts skin, theme and colour mode
// back to 0 before each test.
class OrderDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseInstallationTexts(QStringLiteral(TRADER_INSTALL_TREE));
        GetColorManager()->m_nSkin = 0;
        GetUserUsageHabit()->m_nTheme = 0;
        GetUserUsageHabit()->m_nUpDownColorMode = 0;
        TradingModule().languageCode = 2;
        // The store must be in place before Make, which loads the gold product into the new
        // dialog.
        InstallStore();
        Make();
    }
    void TearDown() override
    {
        // The dialog goes first, while the trade data, symbols and texts it uses still exist.
        dlg.reset();
        platform::SetInstallDirForTesting(QString());
        DestroyTradeData();
        GetInterfaceSymbol()->Clear();
        SetLangRootDirForTesting(QString());
        CTextRes::DestroyInstance();
    }

    void Make()
    {
        // The old dialog is destroyed before the new one is built, so the two never share the
        // recorders at the same time.
        dlg.reset();
        OrderDialogServices services;
        services.subscription = &subscription;
        services.sender = &sender;
        services.module = &module;
        services.isGuest = [this] { return guest; };
        services.languageCode = [this] { return languageCode; };
        services.showMessage = [this](const OrderMessage& m) { messages.push_back(m.text); };
        dlg = std::make_unique<CDlgOdd>(services);
        dlg->setAttribute(Qt::WA_DontShowOnScreen);
        // Visible to Qt though not on the screen, which the checks of hiding and closing depend
        // on.
        dlg->show();
        LoadGold(*dlg);
    }

    // Real mouse events, sent as the window system would deliver them.
    void Send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        // Carries both the position in the dialog and the matching global one, as a delivered
        // mouse event does.
        QMouseEvent e(type, QPointF(at), QPointF(dlg->mapToGlobal(at)), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(dlg.get(), &e);
    }
    void Move(QPoint at) { Send(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton); }
    void Click(QPoint at) { Press(at), Release(at); }
    // Moves to the point first, so the dialog has its hover item up to date when the button goes
    // down.
    void Press(QPoint at)
    {
        Move(at);
        Send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    }
    void Release(QPoint at)
    {
        // A move with the button still held comes before the release, so letting go somewhere
        // other than the pressed point looks like a real drag.
        Send(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
        Send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
    // Asks whether the control would appear with the dialog, so the answer doesn't depend on the
    // dialog itself being shown.
    bool Shown(int id) const { return dlg->Control(id)->isVisibleTo(dlg.get()); }
    bool Enabled(int id) const { return dlg->Control(id)->isEnabled(); }
    QImage Grab() { return dlg->grab().toImage(); }
    static void PressEnterOn(QWidget* w)
    {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &enter);
    }
    // Counts exact matches only. QRect's right() and bottom() are the last column and row inside
    // the rectangle, hence the inclusive loops; the rectangle must lie within the image.
    static int CountColour(const QImage& image, const QRect& rect, COLORREF colour)
    {
        int n = 0;
        // A COLORREF keeps red in its lowest byte and a QRgb keeps blue there, so the value is
        // converted first. The mask drops the alpha byte, which a COLORREF doesn't have.
        const QRgb want = platform::ToQColor(colour).rgb();
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                n += (image.pixel(x, y) & 0xFFFFFF) == (want & 0xFFFFFF);
        return n;
    }

    struct Module : IOrderCycleModule {
        bool IsNoRequestBusy() override { return true; }
        void ShowBusyRequestDialog() override {}
        void ReloadAllLists() override { ++reloads; }
        void ShowTradePanelTab(int) override {}
        bool IsDemoAccount() override { return false; }
        void OpenDepositLink() override {}
        // Counts over the life of the fixture and isn't cleared by Make.
        int reloads = 0;
    };

    RecordingOrderQuoteSubscription subscription;
    RecordingTradeRequestSender sender;
    Module module;
    bool guest = false;
    int languageCode = 2;
    std::vector<QString> messages;
    // Last member, so it is destroyed before the recorders and the module it points to.
    std::unique_ptr<CDlgOdd> dlg;
};

TEST_F(OrderDialogTest, VisibilityAndEnablingFollowPageModeStateStopsAndGuest)
{
    enum { Hidden = 0, Off = 1, On = 2 };  // hidden; shown disabled; shown enabled
    struct Case {
        const char* name;
        OrderPage page;
        bool modify;
        int state;
        bool expanded;
        bool stopLoss;
        bool guest;
        // Expected looks, in the order in which they are compared below. With the stops expanded
        // and the stop-loss box off, for example, the box is On and its edit Off: shown but
        // disabled.
        int product, sell, pendingRadio, price, lots, expiry, toggle, stopBox, stopEdit, submit, login, status;
    } const cases[] = {
        {"market", OrderPage::Market, false, 0, false, false, false, On, On, Hidden, Hidden, On, Hidden, On, Hidden, Hidden, On, Hidden, Hidden},
        {"market expanded, stop-loss on", OrderPage::Market, false, 0, true, true, false, On, On, Hidden, Hidden, On, Hidden, On, On, On, On, Hidden, Hidden},
        {"market expanded, stop-loss off", OrderPage::Market, false, 0, true, false, false, On, On, Hidden, Hidden, On, Hidden, On, On, Off, On, Hidden, Hidden},
        {"pending", OrderPage::Pending, false, 0, false, false, false, On, Hidden, On, On, On, On, On, Hidden, Hidden, On, Hidden, Hidden},
        {"modify", OrderPage::Pending, true, 0, false, false, false, Hidden, Hidden, On, On, Off, Off, On, Hidden, Hidden, On, Hidden, Hidden},
        {"submitting, market", OrderPage::Market, false, 1, true, true, false, Off, Off, Hidden, Hidden, Off, Hidden, Off, Off, Off, Hidden, Hidden, Off},
        {"submitting, pending", OrderPage::Pending, false, 1, false, false, false, Off, Hidden, On, Off, Off, Off, Off, Hidden, Hidden, Hidden, Hidden, Off},
        {"result", OrderPage::Market, false, 2, true, true, false, Hidden, Hidden, Hidden, Hidden, Hidden, Hidden, Hidden, Hidden, Hidden, On, Hidden, Hidden},
        {"result, guest", OrderPage::Pending, false, 2, false, false, true, Hidden, Hidden, Hidden, Hidden, Hidden, Hidden, Hidden, Hidden, Hidden, Hidden, On, Hidden},
        // A guest session offers the login button alone, in every state.
        {"input, guest", OrderPage::Market, false, 0, false, false, true, On, On, Hidden, Hidden, On, Hidden, On, Hidden, Hidden, Hidden, On, Hidden},
    };
    for (const Case& c : cases) {
        // Set before Make so that the first layout of the new dialog is already a guest's.
        guest = c.guest;
        Make();
        dlg->SetPage(c.page);
        if (c.modify)
            dlg->SetModify(true, 5);
        // The stop boxes appear on the expanded dialog only, so the section is opened before a box
        // is ticked.
        if (c.expanded)
            dlg->OnToggleStops();
        if (c.stopLoss) {
            // The box's check is set first and the message sent after it, since the message itself
            // carries no state.
            dlg->StopBox(false)->m_nCheck = 1;
            dlg->OnWindowMessage({CDlgOdd::kMsgStopLossBox, 0, 0, nullptr});
        }
        // Comes last so that the state is laid out over the page, mode and stops chosen above. 0
        // is input, 1 submitting and 2 the result page.
        dlg->LayoutForState(c.state);
        // Visibility is tested first: a hidden control counts as Hidden whether or not it is
        // enabled.
        auto look = [&](QWidget* w) { return !w->isVisibleTo(dlg.get()) ? Hidden : w->isEnabled() ? On : Off; };
        EXPECT_EQ(look(dlg->Control(CDlgOdd::kProductList)), c.product) << c.name;
        EXPECT_EQ(look(dlg->Control(CDlgOdd::kMarketSell)), c.sell) << c.name;
        // Only visibility is compared for the radios, because locking them while modifying changes
        // their picture state and not the window's enabling.
        EXPECT_EQ(dlg->Control(CDlgOdd::kRadioBuyLimit)->isVisibleTo(dlg.get()), c.pendingRadio != Hidden) << c.name;
        EXPECT_EQ(look(dlg->Control(int(OrderEdit::BandOrPrice))), c.price) << c.name;
        EXPECT_EQ(look(dlg->Control(int(OrderEdit::Lots))), c.lots) << c.name;
        EXPECT_EQ(look(dlg->Control(CDlgOdd::kExpiryList)), c.expiry) << c.name;
        EXPECT_EQ(look(dlg->Control(CDlgOdd::kToggleStops)), c.toggle) << c.name;
        EXPECT_EQ(look(dlg->Control(CDlgOdd::kStopLossBox)), c.stopBox) << c.name;
        EXPECT_EQ(look(dlg->Control(int(OrderEdit::StopLoss))), c.stopEdit) << c.name;
        EXPECT_EQ(look(dlg->Control(CDlgOdd::kSubmit)), c.submit) << c.name;
        EXPECT_EQ(look(dlg->LoginButton()), c.login) << c.name;
        EXPECT_EQ(look(dlg->StatusButton()), c.status) << c.name;
        // Never shown in any state.
        EXPECT_FALSE(Shown(CDlgOdd::kPendingTypeList)) << c.name;
        EXPECT_FALSE(Shown(CDlgOdd::kPointsBox)) << c.name;
        // Modify: the pending radios take their locked looks, windows enabled.
        const int radioState = static_cast<CMySkinRadioButton*>(dlg->Control(CDlgOdd::kRadioBuyStop))->m_nState;
        EXPECT_EQ(radioState >= 2, c.modify) << c.name;
    }
}

TEST_F(OrderDialogTest, SizesBottomButtonsAndTheStopToggle)
{
    EXPECT_EQ(dlg->size(), QSize(CDlgOdd::kClientWidth, CDlgOdd::kCollapsedHeight));
    // Round 0 starts collapsed and ends expanded, round 1 goes back. The 35-pixel checks at the
    // top of each round therefore run at both heights and show that the buttons stay attached to
    // the bottom edge.
    for (int round = 0; round < 2; ++round) {
        const QWidget* submit = dlg->Control(CDlgOdd::kSubmit);
        EXPECT_EQ(dlg->height() - submit->geometry().top(), 35);
        EXPECT_EQ(dlg->height() - dlg->Control(CDlgOdd::kSecond)->geometry().top(), 35);
        EXPECT_EQ(dlg->ToggleImageId(), round == 0 ? 693 : 691);  // dark: collapsed, expanded
        // Goes through the window message a click on the toggle would send, not through
        // OnToggleStops directly.
        platform::SendWindowMessage(dlg.get(), CDlgOdd::kMsgToggleStops);
        EXPECT_EQ(dlg->height(), round == 0 ? CDlgOdd::kExpandedHeight : CDlgOdd::kCollapsedHeight);
        EXPECT_EQ(dlg->ToggleImageId(), round == 0 ? 691 : 693);
    }
    // The live dialog sees the change through its lambda. For a guest the toggle message must
    // leave the stop section closed.
    guest = true;
    platform::SendWindowMessage(dlg.get(), CDlgOdd::kMsgToggleStops);
    EXPECT_EQ(dlg->height(), CDlgOdd::kCollapsedHeight);
    EXPECT_FALSE(dlg->Expanded());
}

TEST_F(OrderDialogTest, HoverItemsAtTheRectanglesCornersAndTheHandCursor)
{
    // Points on both sides of the edges. Item 50 includes (214, 108) but not (214, 109); tab 1
    // ends at (79, 24), tab 2 begins at x 80, and x 160 or y 25 is already outside.
    struct Case {
        QPoint at;
        int item;
    } const cases[] = {
        {{205, 99}, 50}, {{214, 108}, 50}, {{214, 109}, -1}, {{205, 133}, 52}, {{216, 153}, 53},
        {{206, 298}, 57}, {{0, 0}, 1}, {{79, 24}, 1}, {{80, 0}, 2}, {{159, 24}, 2}, {{160, 10}, -1}, {{79, 25}, -1},
        {{100, 110}, 21},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dlg->HitTest(c.at), c.item) << c.at.x() << "," << c.at.y();

    Move(QPoint(40, 10));
    EXPECT_EQ(dlg->HoverItem(), 1);
    EXPECT_EQ(dlg->cursor().shape(), Qt::PointingHandCursor);
    Move(QPoint(300, 10));
    EXPECT_EQ(dlg->cursor().shape(), Qt::ArrowCursor);
    // The same tab that showed the hand a moment ago must keep the arrow while an order is being
    // modified.
    dlg->SetModify(true, 1);
    Move(QPoint(41, 10));
    EXPECT_EQ(dlg->cursor().shape(), Qt::ArrowCursor);
    // Modify mode is taken back first, so the arrow checked next can come only from the submitting
    // state.
    dlg->SetModify(false, 0);
    dlg->LayoutForState(kCycleSubmitting);
    Move(QPoint(42, 10));
    EXPECT_EQ(dlg->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(OrderDialogTest, TabClicksSwitchThePageWithItsSideEffects)
{
    // The side is chosen before the tab click because the pending type follows it: buying gives a
    // buy limit.
    dlg->OnWindowMessage({CDlgOdd::kMsgBuy, 0, 0, nullptr});
    Click(QPoint(120, 10));
    EXPECT_EQ(dlg->Ticket().page, OrderPage::Pending);
    EXPECT_TRUE(Shown(int(OrderEdit::BandOrPrice)));
    EXPECT_EQ(dlg->Ticket().pendingType, kBuyLimit);  // buying: buy limit
    EXPECT_TRUE(dlg->Radio(CDlgOdd::kRadioBuyLimit)->IsChecked());
    // One edit serves both pages: on the pending page it holds a price with gold's two decimals,
    // on the market page a slippage band in whole numbers.
    EXPECT_EQ(dlg->Edit(OrderEdit::BandOrPrice)->Decimals(), 2);  // the product's digits
    EXPECT_FALSE(dlg->Edit(OrderEdit::BandOrPrice)->text().isEmpty());
    EXPECT_EQ(dlg->Edit(OrderEdit::Lots)->text(), QStringLiteral("0.10"));  // lots kept

    Click(QPoint(20, 10));
    EXPECT_EQ(dlg->Ticket().page, OrderPage::Market);
    EXPECT_FALSE(Shown(int(OrderEdit::BandOrPrice)));
    EXPECT_EQ(dlg->Edit(OrderEdit::BandOrPrice)->Decimals(), 0);  // the slippage band
    EXPECT_TRUE(dlg->Radio(CDlgOdd::kMarketBuy)->IsChecked());

    // Modifying belongs to the pending page, so SetModify leaves the market page reached just
    // above, and the click on the market tab must not bring it back.
    dlg->SetModify(true, 9);
    Click(QPoint(20, 10));
    EXPECT_EQ(dlg->Ticket().page, OrderPage::Pending);  // tabs do nothing while modifying
}

// Each tab applies the remembered inputs of its page (not the lots) and the
// stop edits take the ranges of the points mode those inputs bring.
TEST_F(OrderDialogTest, TabClicksApplyThePagesRememberedInputsAndStopRanges)
{
    // A reference into the live dialog's ticket: changes made through it are what the next tab
    // click applies. It holds only as long as the dialog isn't rebuilt.
    OrderInputs& inputs = dlg->Ticket().inputs;
    inputs.band = QStringLiteral("50");  // above the product's band of 30
    inputs.nPips = 0;
    // Each page has its own points switch: conPips is applied by the pending tab and nPips by the
    // market tab, so the two clicks below must flip the mode.
    inputs.conPips = 1;
    CTradeEdit2* stopLoss = dlg->Edit(OrderEdit::StopLoss);
    CTradeEdit2* takeProfit = dlg->Edit(OrderEdit::TakeProfit);

    Click(QPoint(120, 10));
    EXPECT_TRUE(dlg->Ticket().pointsMode);
    // In points mode the stop edit takes a wide signed range; back in price mode its minimum is 0
    // and it shows gold's two decimals.
    EXPECT_EQ(stopLoss->Minimum(), -999999.0);
    EXPECT_EQ(stopLoss->Maximum(), 999999.0);
    EXPECT_EQ(takeProfit->Maximum(), 999999.9999);
    EXPECT_EQ(dlg->Edit(OrderEdit::Lots)->text(), QStringLiteral("0.10"));

    Click(QPoint(20, 10));
    EXPECT_FALSE(dlg->Ticket().pointsMode);
    // The remembered 50 is cut to the product's band of 30, while the 10 tried further down is
    // within it and comes through as it is.
    EXPECT_EQ(dlg->Edit(OrderEdit::BandOrPrice)->text(), QStringLiteral("30"));
    EXPECT_EQ(stopLoss->Minimum(), 0.0);
    EXPECT_EQ(stopLoss->Decimals(), 2);
    EXPECT_EQ(dlg->Edit(OrderEdit::Lots)->text(), QStringLiteral("0.10"));

    inputs.band = QStringLiteral("10");
    // Remembered inputs are applied by a tab click, so the test leaves the market page and returns
    // to have the new band taken up.
    Click(QPoint(120, 10));
    Click(QPoint(20, 10));
    EXPECT_EQ(dlg->Edit(OrderEdit::BandOrPrice)->text(), QStringLiteral("10"));
}

// The submit button shows the side on the input page, in the skin's
// colours, and the plain picture while submitting and on the result page;
// the guest's login button shows the same.
TEST_F(OrderDialogTest, SubmitPictureFollowsSkinSideAndState)
{
    struct Case {
        const char* name;
        int skin;
        OrderPage page;
        uint32_t side;  // the radio's message
        int state;
        int picture;
    } const cases[] = {
        {"dark market buy", 0, OrderPage::Market, CDlgOdd::kMsgBuy, 0, 121},
        {"dark market sell", 0, OrderPage::Market, CDlgOdd::kMsgSell, 0, 122},
        {"dark buy stop", 0, OrderPage::Pending, CDlgOdd::kMsgBuyStop, 0, 121},
        {"dark sell limit", 0, OrderPage::Pending, CDlgOdd::kMsgSellLimit, 0, 122},
        {"light market buy", 1, OrderPage::Market, CDlgOdd::kMsgBuy, 0, 119},
        {"light sell stop", 1, OrderPage::Pending, CDlgOdd::kMsgSellStop, 0, 120},
        {"dark submitting", 0, OrderPage::Market, CDlgOdd::kMsgBuy, 1, 645},
        {"light result", 1, OrderPage::Pending, CDlgOdd::kMsgBuyLimit, 2, 640},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GetColorManager()->m_nSkin = c.skin;
        // The skin is set before this call, which makes the dialog take its pictures from the new
        // one.
        dlg->UpdateSkin();
        // The case before may have ended on the submitting or result page; the page and side are
        // chosen from the input state.
        dlg->LayoutForState(0);
        dlg->SetPage(c.page);
        // Sent after SetPage, since the message has to belong to a radio of the page that is
        // showing.
        dlg->OnWindowMessage({c.side, 0, 0, nullptr});
        dlg->LayoutForState(c.state);
        EXPECT_EQ(dlg->SubmitImageId(), c.picture);
        // A width above 0 proves that the picture was really loaded and not just its number
        // chosen.
        EXPECT_GT(dlg->SubmitButton()->m_image.ImageWidth(), 0);
        EXPECT_GT(dlg->LoginButton()->m_image.ImageWidth(), 0);
    }
    GetColorManager()->m_nSkin = 0;
}

TEST_F(OrderDialogTest, HeldLotsArrowStepsAtOnceThenByTheTimerUntilReleased)
{
    // Lies on the lots edit's upper arrow, the item 52 that the hover test finds at (205, 133).
    const QPoint up(210, 137);
    Press(up);
    // The press itself makes the first step, 0.10 to 0.11; three timer ticks then bring it to
    // 0.14.
    EXPECT_EQ(dlg->Edit(OrderEdit::Lots)->text(), QStringLiteral("0.11"));
    EXPECT_TRUE(dlg->IsTimerActive(CDlgOdd::kSpinTimer));
    EXPECT_TRUE(dlg->IsTimerActive(CDlgOdd::kHandTimer));
    for (int i = 0; i < 3; ++i)  // 1 s at 300 ms
        dlg->OnTimer(CDlgOdd::kSpinTimer);
    EXPECT_EQ(dlg->Edit(OrderEdit::Lots)->text(), QStringLiteral("0.14"));
    // Released far from the arrow: the hold must end wherever the button comes up, or the lots
    // would go on climbing.
    Release(QPoint(300, 200));
    EXPECT_FALSE(dlg->ButtonHeld());
    EXPECT_FALSE(dlg->IsTimerActive(CDlgOdd::kSpinTimer));
    // A tick that arrives after the release must not step again.
    dlg->OnTimer(CDlgOdd::kSpinTimer);
    EXPECT_EQ(dlg->Edit(OrderEdit::Lots)->text(), QStringLiteral("0.14"));

    // The hidden slippage edit still steps on the market page.
    const QString band = dlg->Edit(OrderEdit::BandOrPrice)->text();
    // The point is inside item 50, the slippage arrow, which still reacts although its edit is
    // hidden on this page.
    Click(QPoint(210, 102));
    EXPECT_NE(dlg->Edit(OrderEdit::BandOrPrice)->text(), band);
}

TEST_F(OrderDialogTest, CloseBoxHidesOnlyWhenReleasedOverIt)
{
    const QPoint box(dlg->width() - 12, 10);
    Press(box);
    // Let go away from the box, the press is taken back and the dialog stays open.
    Release(QPoint(200, 200));
    EXPECT_TRUE(dlg->isVisible());
    Press(box);
    Release(box);
    EXPECT_FALSE(dlg->isVisible());

    // On the time-out page the trade lists are reloaded before the close.
    dlg->show();
    dlg->ShowResult(kResultTimeout, false);
    Press(box);
    Release(box);
    // The counter covers both closes of this test, so a total of 1 also shows that the ordinary
    // close reloaded nothing.
    EXPECT_EQ(module.reloads, 1);
    EXPECT_FALSE(dlg->isVisible());
}

TEST_F(OrderDialogTest, ARisingQuoteDrawsBothPricesInTheRiseColourWithArrows)
{
    QImage flat = Grab();
    const COLORREF flatColour = GetColorManager()->GetColor(CLR_FLAT);
    // Makes sure the flat colour really is painted there at first; without that, finding none of
    // it after the quote would prove nothing.
    EXPECT_GT(CountColour(flat, QRect(148, 69, 60, 24), flatColour), 0);
    // Bid and ask both rise by one unit, so both prices must change colour.
    dlg->OnMarketData(Quote(kBid + 1, kAsk + 1));
    const QImage rose = Grab();
    const COLORREF up = GetColorManager()->GetUpColor(0);
    EXPECT_GT(CountColour(rose, QRect(148, 69, 60, 24), up), 0);
    EXPECT_GT(CountColour(rose, QRect(293, 69, 60, 24), up), 0);
    EXPECT_EQ(CountColour(rose, QRect(148, 69, 60, 24), flatColour), 0);
    // The arrow after each price: the picture differs there from the flat one.
    EXPECT_NE(rose.copy(208, 74, 9, 12), flat.copy(208, 74, 9, 12));
    EXPECT_NE(rose.copy(353, 74, 9, 12), flat.copy(353, 74, 9, 12));
}

TEST_F(OrderDialogTest, OutOfRangeStopsAndPendingPricesTurnRed)
{
    dlg->OnWindowMessage({CDlgOdd::kMsgBuy, 0, 0, nullptr});
    // The stop section is expanded and its box ticked so that the stop-loss edit is enabled and
    // its range applies.
    dlg->OnToggleStops();
    dlg->StopBox(false)->m_nCheck = 1;
    dlg->OnWindowMessage({CDlgOdd::kMsgStopLossBox, 0, 0, nullptr});
    CTradeEdit2* stop = dlg->Edit(OrderEdit::StopLoss);
    // A COLORREF is laid out as 0x00BBGGRR, so this is pure red.
    const COLORREF red = 0x0000FF;
    // Buying at 2034.50: the stop-loss must lie 0.30 to 30.00 below.
    struct Case {
        const char* text;
        bool red;
    } const cases[] = {{"2034.30", true}, {"2034.20", false}, {"2010.00", false}, {"2004.50", false},
                       {"2004.49", true}, {"0", false}};
    for (const Case& c : cases) {
        stop->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(stop->TextColor() == red, c.red) << c.text;
    }
    // The placeholder text for an unset stop isn't a price and must not be judged as one.
    stop->setText(dlg->Ticket().notSetText);
    EXPECT_NE(stop->TextColor(), red);

    // A buy limit above the market is out of range.
    dlg->SetPage(OrderPage::Pending);
    dlg->OnWindowMessage({CDlgOdd::kMsgBuyLimit, 0, 0, nullptr});
    // A buy limit waits for a lower price: 2040.00 is above the 2034.50 buying price and turns
    // red, 2030.00 is below it and does not.
    dlg->Edit(OrderEdit::BandOrPrice)->setText(QStringLiteral("2040.00"));
    EXPECT_EQ(dlg->Edit(OrderEdit::BandOrPrice)->TextColor(), red);
    dlg->Edit(OrderEdit::BandOrPrice)->setText(QStringLiteral("2030.00"));
    EXPECT_NE(dlg->Edit(OrderEdit::BandOrPrice)->TextColor(), red);

    // Without a maximum distance a far stop is neither red nor refused.
    GetInterfaceSymbol()->Find(kSymbolId)->MaxStopL = 0;
    dlg->SetPage(OrderPage::Market);
    dlg->OnWindowMessage({CDlgOdd::kMsgBuy, 0, 0, nullptr});
    stop->setText(QStringLiteral("1500.00"));
    EXPECT_NE(stop->TextColor(), red);
    // The colour is only a hint; Enter runs the real check, which must agree by sending the order
    // without a message.
    PressEnterOn(stop);
    EXPECT_TRUE(messages.empty()) << (messages.empty() ? "" : qPrintable(messages[0]));
    EXPECT_EQ(dlg->Ticket().requestState, OrderRequestState::Submitting);
}

// The tabs are the fills the captions' colours are chosen against, in both
// skins (the dark skin's tab pictures once hid the other tab's caption).
TEST_F(OrderDialogTest, TabFillsUnderTheCaptionsInBothSkins)
{
    for (const int skin : {0, 1}) {
        // Skin and theme are switched together, because the tab fills are checked for a matching
        // pair.
        GetColorManager()->m_nSkin = skin;
        GetUserUsageHabit()->m_nTheme = skin;
        dlg->update();
        const QImage tabs = Grab();
        const auto rgb = [](int id) { return platform::ToQColor(GetColorManager()->GetColor(id)).rgb() & 0xFFFFFF; };
        // Three pixels in from the corner lies on the fill and clear of the caption; the other tab
        // is sampled the same distance from the right end.
        EXPECT_EQ(tabs.pixel(3, 3) & 0xFFFFFF, rgb(CLR_DIALOG_PANEL)) << "current tab, skin " << skin;
        EXPECT_EQ(tabs.pixel(dlg->TabAreaWidth() - 3, 3) & 0xFFFFFF, rgb(CLR_ORDER_PANEL)) << "other tab, skin " << skin;
    }
}

TEST_F(OrderDialogTest, TabStripWidthInEnglishModifyAndTheTimeoutNoticeColours)
{
    GetUserUsageHabit()->m_nTheme = 1;  // solid tab fills
    const COLORREF active = GetColorManager()->GetColor(CLR_DIALOG_PANEL);
    const COLORREF strip = GetColorManager()->GetColor(CLR_ORDER_PANEL);
    // Modify shows the pending tab: the right half of the tab area is the
    // active one, and from x 80 on the strip is plain.
    dlg->SetModify(true, 4);
    // In this language x 60 is still in the left, inactive half of the tab area.
    EXPECT_EQ(Grab().pixel(60, 28) & 0xFFFFFF, platform::ToQColor(strip).rgb() & 0xFFFFFF);
    languageCode = 1;
    dlg->update();
    // With 105 pixels the middle falls between x 52 and 53, so the same x 60 now lies in the right
    // half and takes the active fill.
    EXPECT_EQ(dlg->TabAreaWidth(), 105);
    EXPECT_EQ(Grab().pixel(60, 28) & 0xFFFFFF, platform::ToQColor(active).rgb() & 0xFFFFFF);
    EXPECT_TRUE(dlg->windowTitle().endsWith(QStringLiteral(" #4")));

    dlg->SetModify(false, 0);
    dlg->ShowResult(kResultTimeout, false);
    const QImage page = Grab();
    // The first line and the lines below it have their own colours, so they are counted in
    // separate bands: y 80 to 99 and y 100 to 199.
    EXPECT_GT(CountColour(page, QRect(80, 80, 290, 20), TimeoutFirstLineColor()), 0);
    EXPECT_GT(CountColour(page, QRect(80, 100, 290, 100), TimeoutNoticeColor()), 0);
}

TEST_F(OrderDialogTest, NoticesAndTheEndOfTheSubscription)
{
    ASSERT_FALSE(subscription.calls.empty());
    const int32_t code = dlg->Ticket().product.quoteCodeId;
    // A call pairs the code given up with the code taken on, 0 standing for none: {0, code} when
    // the product is loaded and {code, 0} when the dialog is hidden.
    EXPECT_EQ(subscription.calls.back(), (RecordingOrderQuoteSubscription::Call{0, code}));

    CPngButtonEx* submit = static_cast<CPngButtonEx*>(dlg->Control(CDlgOdd::kSubmit));
    const QString caption = submit->windowTitle();
    // Serves as a marker: reloading the captions overwrites it, so an "x" that survives shows that
    // a notice was ignored.
    submit->setWindowTitle(QStringLiteral("x"));
    for (int quiet : {platform::notice::TradingTimeUpdated, platform::notice::TradingTimeDeleted})
        dlg->OnWindowMessage({platform::msg::Notify, platform::WPARAM(quiet), 0, nullptr});
    EXPECT_EQ(submit->windowTitle(), QStringLiteral("x"));
    // Unlike the two trading-time notices, this one reloads the captions, so the original text
    // returns.
    dlg->OnWindowMessage({platform::msg::Notify, platform::notice::TradeSymbolAdded, 0, nullptr});
    EXPECT_EQ(submit->windowTitle(), caption);

    // Hiding is enough to end the subscription; the dialog needn't be destroyed.
    dlg->hide();
    EXPECT_EQ(subscription.calls.back(), (RecordingOrderQuoteSubscription::Call{code, 0}));
    EXPECT_EQ(dlg->Quotes().SubscribedCodeId(), 0);
}

// Enter in an edit submits, and does nothing while submitting; Up steps the
// focused edit first.
TEST_F(OrderDialogTest, EnterSubmitsOnceAndUpStepsTheFocusedEdit)
{
    CTradeEdit2* lots = dlg->Edit(OrderEdit::Lots);
    // Sent straight to the edit, so the step applies to the lots: 0.10 becomes 0.11.
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QCoreApplication::sendEvent(lots, &up);
    EXPECT_EQ(lots->text(), QStringLiteral("0.11"));

    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(lots, &enter);
    EXPECT_TRUE(messages.empty()) << (messages.empty() ? "" : qPrintable(messages[0]));
    EXPECT_EQ(dlg->Ticket().requestState, OrderRequestState::Submitting);
    EXPECT_TRUE(dlg->StatusButton()->isVisibleTo(dlg.get()));
    // Compared with the count after a second Enter: while the first request waits, no other may go
    // out, or one order could be placed twice.
    const size_t sent = sender.sent.size();
    QCoreApplication::sendEvent(lots, &enter);
    EXPECT_EQ(sender.sent.size(), sent);
    EXPECT_EQ(dlg->Ticket().requestState, OrderRequestState::Submitting);
}

// A failure text over 15 characters starts at x 85, a short one at x 130.
TEST_F(OrderDialogTest, FailureTextStartsFurtherLeftWhenLong)
{
    const COLORREF back = GetColorManager()->GetColor(CLR_ORDER_BACK);
    // Covers x 85 to 128, the strip between the two starting points. A long text puts ink there,
    // while a short one starting at 130 leaves it empty.
    const QRect margin(85, 130, 44, 40);
    // Counts the strip's pixels that aren't background: its area, 44 * 40 = 1760, less those in
    // the back colour.
    auto inked = [&](int code) {
        dlg->ShowResult(code, false);
        const QImage page = Grab();
        return margin.width() * margin.height() - CountColour(page, margin, back);
    };
    int shortCode = 0, longCode = 0;
    // The texts come from the language table, so suitable codes are searched for, not fixed. A
    // text of exactly 15 characters counts as short, and the loop stops once one of each kind is
    // found.
    for (int code = 1; code < 200 && (!shortCode || !longCode); ++code) {
        const qsizetype size = FormatTradeError(code).size();
        if (size <= 15 && !shortCode)
            shortCode = code;
        if (size > 15 && !longCode)
            longCode = code;
    }
    // Stops here if the table lacks one kind, since code 0 would not be a failure text.
    ASSERT_TRUE(shortCode && longCode);
    EXPECT_GT(inked(longCode), 0);
    EXPECT_EQ(inked(shortCode), 0);
}

// An order number ends before the fill time on both success pages, in
// Chinese and in English, from six digits up to the largest id the wire
// carries: the page painted with the time and without it differ by the time
// alone, and the number's ink is as wide as its text.
TEST_F(OrderDialogTest, OrderNumbersEndBeforeTheFillTime)
{
    // Successful answers play a sound; an empty hook swallows it for the many pages built below.
    SetWavePlayerHookForTesting([](const QString&) {});
    const QRgb back = platform::ToQColor(GetColorManager()->GetColor(CLR_ORDER_BACK)).rgb() & 0xFFFFFF;
    // Builds a fresh dialog for each picture, so nothing from the page before remains. The request
    // must be started first, because an idle cycle ignores answers.
    auto page = [&](RequestKind kind, uint32_t id, int64_t time) {
        Make();
        TradeRequest request;
        request.kind = kind;
        dlg->Cycle().Start(request);
        if (kind == kRequestMarketOrder) {
            QMR7_CHICANG_INDENT row;
            row.idText = QString::number(id);
            row.code = "XAUUSD";
            row.direction = 1;
            row.lots = 0.5;
            row.openPrice = kAsk;
            row.openTime = time;
            dlg->OnMarketOrderResult(&row, 0);
        } else {
            QMR7_DATA_ORDER order;
            order.id = id;
            order.symbol = QStringLiteral("XAUUSD");
            order.dir = 2;
            order.type = 2;
            order.volume = 1;
            order.price = 2050.5;
            order.orderTime = time;
            dlg->OnPendingOrderResult(&order, 0, 0);
        }
        return Grab();
    };
    for (const int language : {0, 2})
        for (const RequestKind kind : {kRequestMarketOrder, kRequestPendingOrder})
            for (const uint32_t id : {123456u, 4294967295u}) {
                SCOPED_TRACE(testing::Message() << "language " << language << ", kind " << kind << ", id " << id);
                // The text set is switched before the pages are built, so the captions already
                // come in the language under test.
                CTextRes::GetInstance()->SetLangType(language);
                // The two pages differ only in the time value; a time of 0 leaves it unpainted.
                const QImage with = page(kind, id, 1700000000), without = page(kind, id, 0);
                ASSERT_EQ(with.size(), without.size());
                // Start values lie outside the image, so the first differing pixel replaces them,
                // and an unchanged left edge means no difference was found.
                int timeLeft = with.width(), top = with.height(), bottom = -1;
                for (int y = 0; y < with.height(); ++y)
                    for (int x = 0; x < with.width(); ++x)
                        if (with.pixel(x, y) != without.pixel(x, y)) {
                            timeLeft = std::min(timeLeft, x);
                            top = std::min(top, y);
                            bottom = std::max(bottom, y);
                        }
                ASSERT_LT(timeLeft, with.width()) << "no time painted";
                // Searches the page without the time, and only in the rows the time would occupy,
                // so the ink found there belongs to the number's line.
                int numberLeft = with.width(), numberRight = -1;
                for (int y = top; y <= bottom; ++y)
                    for (int x = 0; x < without.width(); ++x)
                        if ((without.pixel(x, y) & 0xFFFFFF) != back) {
                            numberLeft = std::min(numberLeft, x);
                            numberRight = std::max(numberRight, x);
                        }
                const QString number = OrderDialogText(7612) + QStringLiteral("#") + QString::number(id);
                // Measured with the font the dialog uses for its labels, so the expected width
                // follows the machine's fonts.
                const int width = QFontMetrics(dlg->Font(CDlgOdd::kLabelFont)).horizontalAdvance(number);
                // Painted ink is slightly narrower than a text's advance width, which includes the
                // space around the glyphs; 4 pixels allow for that while a cut-off digit still
                // fails.
                EXPECT_GE(numberRight - numberLeft + 1, width - 4) << "the whole number: " << qPrintable(number);
                // Demands a real gap: if the number ends at x 200, the time may start at 205 at
                // the earliest, leaving four empty columns.
                EXPECT_LT(numberRight + 4, timeLeft);
            }
    CTextRes::GetInstance()->SetLangType(0);
    // Removes the silent hook, which is process-wide and would otherwise stay in place for later
    // tests.
    SetWavePlayerHookForTesting({});
}

TEST_F(OrderDialogTest, EnglishCaptionOutsideModifyMode)
{
    // Client language code 1 comes with the English texts.
    languageCode = 1;
    // The client's language code and the text set are numbered differently, so both are switched
    // to get English: code 1 with text set 2.
    CTextRes::GetInstance()->SetLangType(2);
    // The title is composed when this is called, so it is rebuilt by hand after each change of
    // language.
    dlg->UpdateWindowTitle();
    EXPECT_TRUE(dlg->windowTitle().startsWith(QStringLiteral("Open Position For ")));
    languageCode = 2;
    CTextRes::GetInstance()->SetLangType(0);
    dlg->UpdateWindowTitle();
    EXPECT_FALSE(dlg->windowTitle().startsWith(QStringLiteral("Open Position For ")));
}

}  // namespace
