// The order dialog opened for a product or a pending order: its product
// list, modify mode, the action buttons of each page and the answers.
#include "orders/gui/order_dialog.h"
#include "orders/gui/tools/order_dialog_fixture.h"

#include "app/color/color_manager.h"
#include "app/common/login_user.h"
#include "app/config/config.h"
#include "app/gui/wave_player.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "data/server_clock.h"
#include "libs/langtext/text_res.h"
#include "libs/langtext/text_table.h"
#include "platform/app_paths.h"
#include "trade/hub/trading_module.h"
#include "trade/store/interface_symbol.h"
#include "trade/store/trade_data.h"
#include "platform/notice_codes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

namespace {

using namespace order_dialog_fixture;

// Builds a real order dialog offscreen and checks what it shows after being opened for a product,
// for an order to change, and after an answer. A test publishes its products, builds the dialog
// and then opens it by product code. Answers skip the network: the request cycle is put into its
// waiting state and the result handlers, or the time-out timer, are called directly. The dialog's
// services read the fixture's members through lambdas, so a flag changed later still reaches a
// dialog already built. Stores, texts and hooks are process-wide and are reset after each test,
// once the dialog is gone.
QString Text(int id) { return CTextRes::GetInstance()->LoadStringW(id); }

struct Module : IOrderCycleModule {
    bool IsNoRequestBusy() override { return true; }
    void ShowBusyRequestDialog() override {}
    void ReloadAllLists() override { ++reloads; }
    void ShowTradePanelTab(int) override {}
    bool IsDemoAccount() override { return demo; }
    void OpenDepositLink() override {}
    // With the no-money result this picks the second button: a real account gets text 7072 and
    // deposit mode 100, a demo account text 61539 and mode 0.
    bool demo = false;
    int reloads = 0;
};

class OrderDialogOpeningTest : public ::testing::Test {
protected:
    // The texts are set up first because expected captions are looked up by id in the same table
    // the dialog uses. The language code 2 set here matches the one handed to the dialog in Make.
    void SetUp() override
    {
        UseInstallationTexts(QStringLiteral(TRADER_INSTALL_TREE));
        GetColorManager()->m_nSkin = 0;
        TradingModule().languageCode = 2;
        InstallListedStore();
        SetWavePlayerHookForTesting([this](const QString& path) { sounds_.push_back(path); });
    }
    // The dialog is destroyed before the stores and texts, so its destructor still finds what it
    // was built on.
    void TearDown() override
    {
        dlg_.reset();
        // The hook's lambda captures this fixture; left installed it would write into a destroyed
        // object during a later test.
        SetWavePlayerHookForTesting({});
        GetData()->Dict().SetSymbols({});
        ResetServerClocksForTesting();
        DestroyTradeData();
        GetInterfaceSymbol()->Clear();
        platform::SetInstallDirForTesting(QString());
        SetLangRootDirForTesting(QString());
        CTextRes::DestroyInstance();
    }

    // Publishes the dictionary after each product, so one added while a dialog is already open can
    // be found as well. The defaults give an enabled type 1 product with 5 digits.
    void AddProduct(uint32_t id, const char* name, uint8_t type = 1, uint8_t enable = 1, uint32_t marketKey = 0x010101,
                    uint8_t digits = 5)
    {
        AddListedProduct(id, QString::fromLatin1(name), type, enable, marketKey, digits);
        PublishDictionary();
    }

    // Replaces any earlier dialog. The new one is constructed before the assignment destroys the
    // old one, so both exist for a moment and share the recorders.
    void Make()
    {
        OrderDialogServices services;
        services.subscription = &subscription_;
        services.sender = &sender_;
        services.module = &module_;
        services.isGuest = [this] { return guest_; };
        services.languageCode = [] { return 2; };
        services.edition = [this] { return edition_; };
        services.showMessage = [this](const OrderMessage& m) { messages_.push_back(m.text); };
        services.loginDialog = [this] { return loginWindow_; };
        dlg_ = std::make_unique<CDlgOdd>(services);
        // show() then makes isVisible() true without putting a window on the screen.
        dlg_->setAttribute(Qt::WA_DontShowOnScreen);
    }

    // Returns the dialog's own answer, which is false for a product it can't find. The parameters
    // are a local, valid for the duration of the call.
    bool Open(const char* name, int side = 1, bool pending = false)
    {
        OrderDialogParams p;
        p.codeId = CodeIdFromString(QString::fromLatin1(name));
        p.side = side;
        p.pending = pending;
        return dlg_->AddProductComboBox(&p);
    }

    std::vector<QString> Entries() const
    {
        std::vector<QString> out;
        for (int i = 0; i < dlg_->ProductList()->GetCount(); ++i)
            out.push_back(dlg_->ProductList()->itemText(i));
        return out;
    }
    QString Selected() const { return dlg_->ProductList()->currentText(); }

    // A request of `kind` started and waiting.
    void Submitting(RequestKind kind)
    {
        TradeRequest r;
        r.kind = kind;
        // A failed assertion here leaves this helper but not the calling test, which goes on with
        // an idle cycle.
        ASSERT_TRUE(dlg_->Cycle().Start(r));
    }

    RecordingOrderQuoteSubscription subscription_;
    RecordingTradeRequestSender sender_;
    Module module_;
    bool guest_ = false;
    int edition_ = 0;
    // Not owned. A test that points it at a local widget must set it back to null before that
    // widget ends.
    QWidget* loginWindow_ = nullptr;
    std::vector<QString> messages_;
    std::vector<QString> sounds_;
    // Declared last and so destroyed first, before the recorders and the module it holds pointers
    // to.
    std::unique_ptr<CDlgOdd> dlg_;
};

TEST_F(OrderDialogOpeningTest, TheListKeepsTypeTwoLastAddsNoDuplicatesAndFollowsTheEdition)
{
    // Added first yet expected last: type 2 goes behind the others, giving EURUSD, USDJPY, XAUUSD.
    AddProduct(1, "XAUUSD", 2);
    AddProduct(2, "EURUSD");
    AddProduct(3, "OFFLINE", 1, 0);  // disabled: never listed
    // Three digits instead of the default five make it visible whose rules the ticket has loaded.
    AddProduct(4, "USDJPY", 1, 1, 0x010101, 3);
    Make();
    ASSERT_TRUE(Open("EURUSD"));
    EXPECT_EQ(Entries(), (std::vector<QString>{"EURUSD", "USDJPY", "XAUUSD"}));
    EXPECT_EQ(Selected(), QStringLiteral("EURUSD"));
    ASSERT_TRUE(Open("USDJPY", 2));
    EXPECT_EQ(Entries().size(), 3u);
    EXPECT_EQ(dlg_->Ticket().product.digits, 3);
    // Side 2 and 0 alike open selling, pending type sell limit.
    EXPECT_FALSE(dlg_->Ticket().buy);
    EXPECT_EQ(dlg_->Ticket().pendingType, kSellLimit);

    // Edition 3: gold alone; opening for an unlisted product loads its own
    // rules and leaves the list without a selection.
    edition_ = 3;
    // Builds a new dialog so that its list is filled under edition 3 from the start.
    Make();
    ASSERT_TRUE(Open("XAUUSD"));
    EXPECT_EQ(Entries(), std::vector<QString>{"XAUUSD"});
    ASSERT_TRUE(Open("USDJPY", 1, true));
    EXPECT_EQ(dlg_->ProductList()->GetCurSel(), -1);
    EXPECT_EQ(dlg_->Ticket().product.code, "USDJPY");
    EXPECT_EQ(dlg_->Ticket().product.digits, 3);
    EXPECT_FALSE(dlg_->Ticket().IsMarket());
    // An unknown product changes nothing.
    EXPECT_FALSE(Open("NOSUCH"));
    EXPECT_EQ(dlg_->Ticket().product.code, "USDJPY");
}

TEST_F(OrderDialogOpeningTest, AnEnabledTypeTwoSymbolJoinsAndALanguageRebuildKeepsTheSelection)
{
    AddProduct(1, "EURUSD");
    AddProduct(2, "USDJPY");
    Make();
    ASSERT_TRUE(Open("USDJPY"));
    AddProduct(9, "XAGUSD", 2);
    // The third value is the symbol id, matching the 9 given to AddProduct above; it tells the
    // dialog which product to add.
    dlg_->OnWindowMessage({platform::msg::Notify, platform::notice::TradeSymbolUpdated, 9, nullptr});
    EXPECT_EQ(Entries(), (std::vector<QString>{"EURUSD", "USDJPY", "XAGUSD"}));
    // A notice for an unknown symbol only reloads the captions.
    dlg_->OnWindowMessage({platform::msg::Notify, platform::notice::TradeSymbolUpdated, 77, nullptr});
    EXPECT_EQ(Entries().size(), 3u);
    // USDJPY is the second entry, so a rebuild that fell back to the first one would show up as
    // EURUSD.
    dlg_->RebuildProductList();
    EXPECT_EQ(Entries().size(), 3u);
    EXPECT_EQ(Selected(), QStringLiteral("USDJPY"));
}

TEST_F(OrderDialogOpeningTest, ModifyModeTakesTheOrdersTypeAndTheDraggedValue)
{
    AddProduct(1, "EURUSD");
    Make();
    QMR7_DATA_ORDER stored;
    stored.id = 41;
    stored.symbol = QStringLiteral("EURUSD");
    // Type 4 with direction 2 must come out as a sell stop.
    stored.type = 4;
    stored.dir = 2;
    stored.volume = 0.3;
    stored.price = 1.2;
    stored.stoploss = 1.3;
    stored.takeprofit = 1.1;
    GetTradeData()->SetOrder(&stored);

    // Kind -1 opens the order without a dragged value; kinds 4, 5 and 6 below name the field that
    // was dragged.
    dlg_->OpenModifyOrder(&stored, -1);
    EXPECT_TRUE(dlg_->Ticket().modify);
    EXPECT_EQ(dlg_->Ticket().pendingType, kSellStop);
    auto* sellStop = static_cast<CMySkinRadioButton*>(dlg_->Control(CDlgOdd::kRadioSellStop));
    EXPECT_EQ(sellStop->m_nState, 3);  // checked and locked
    EXPECT_FALSE(dlg_->Control(CDlgOdd::kMarketBuy)->isVisibleTo(dlg_.get()));
    EXPECT_FALSE(dlg_->Edit(OrderEdit::Lots)->isEnabled());
    EXPECT_EQ(dlg_->Edit(OrderEdit::Lots)->text(), QStringLiteral("0.30"));
    EXPECT_TRUE(dlg_->windowTitle().endsWith(QStringLiteral("#41")));

    // The chart's copy carries the dragged value; the slot keeps the order's own.
    struct Case {
        int kind;
        OrderEdit edit;
        // A pointer to member lets one loop change a field in the copy and read the same field
        // back from the acknowledgement.
        double QMR7_DATA_ORDER::*field;
    } const cases[] = {
        {4, OrderEdit::BandOrPrice, &QMR7_DATA_ORDER::price},
        {5, OrderEdit::StopLoss, &QMR7_DATA_ORDER::stoploss},
        {6, OrderEdit::TakeProfit, &QMR7_DATA_ORDER::takeprofit},
    };
    for (const Case& c : cases) {
        QMR7_DATA_ORDER copy = stored;
        // Five decimals match the product's five digits, so the edit can show the value unrounded.
        copy.*c.field = 1.23456;
        dlg_->OpenModifyOrder(&copy, c.kind);
        EXPECT_EQ(dlg_->Edit(c.edit)->text(), QStringLiteral("1.23456")) << c.kind;
        // For kind 4 the edit reads 1.23456 while the acknowledgement still holds 1.2, so a
        // dragged value isn't mistaken for one already accepted.
        EXPECT_EQ(dlg_->Cycle().acknowledgement().*c.field, stored.*c.field) << c.kind;
    }

    // A chart's copy with a non-finite price is refused: nothing of it is taken.
    QMR7_DATA_ORDER broken = stored;
    broken.price = std::numeric_limits<double>::quiet_NaN();
    dlg_->OpenModifyOrder(&broken, 4);
    // The price shown is the stored 1.2 written with the product's five digits.
    EXPECT_EQ(dlg_->Edit(OrderEdit::BandOrPrice)->text(), QStringLiteral("1.20000"));
    EXPECT_TRUE(std::isfinite(dlg_->Cycle().acknowledgement().price));

    // Stops given in points show the points.
    QMR7_DATA_ORDER points = stored;
    // Switches the stops from prices to points: a losspoint of 25 shows as "25", while a winpoint
    // of 0 shows text 43141 instead of a zero.
    points.usedip = 1;
    points.stoploss = 0;
    points.losspoint = 25;
    points.takeprofit = 0;
    points.winpoint = 0;
    dlg_->OpenModifyOrder(&points, -1);
    EXPECT_EQ(dlg_->Edit(OrderEdit::StopLoss)->text(), QStringLiteral("25"));
    EXPECT_EQ(dlg_->Edit(OrderEdit::TakeProfit)->text(), Text(43141));
}

TEST_F(OrderDialogOpeningTest, ActionButtonsFollowTheResult)
{
    AddProduct(1, "EURUSD");
    struct Case {
        const char* name;
        RequestKind kind;
        int result;
        bool demo, guest;
        // The caption lambda below returns an empty string for a hidden button, so one comparison
        // covers both visibility and text.
        QString first, second;  // empty: hidden
        bool status, login;
        int deposit;
    } const cases[] = {
        {"market fill", kRequestMarketOrder, 0, false, false, Text(61542), Text(61533), false, false, 0},
        {"pending order", kRequestPendingOrder, 0, false, false, Text(61542), Text(61545), false, false, 0},
        {"change", kRequestModifyOrder, 0, false, false, Text(61533).left(2), Text(61539), false, false, 0},
        {"time-out", kRequestMarketOrder, kResultTimeout, false, false, {}, {}, true, false, 0},
        {"refused", kRequestPendingOrder, 134, false, false, QStringLiteral("返回"), Text(61539), false, false, 0},
        {"no money, real", kRequestMarketOrder, kResultNoMoney, false, false, QStringLiteral("返回"), Text(7072), false,
         false, 100},
        {"no money, demo", kRequestMarketOrder, kResultNoMoney, true, false, QStringLiteral("返回"), Text(61539), false,
         false, 0},
        {"guest", kRequestMarketOrder, 0, false, true, {}, {}, false, true, 0},
    };
    for (const Case& c : cases) {
        module_.demo = c.demo;
        guest_ = c.guest;
        Make();
        ASSERT_TRUE(Open("EURUSD"));
        Submitting(c.kind);
        if (c.result == kResultTimeout) {
            // A time-out has no answer to deliver. The clock is moved an hour ahead after the
            // request has started, then the timer is fired by hand so the cycle finds its limit
            // passed.
            dlg_->Cycle().SetClock([] { return TradeRequestCycle::Clock::now() + std::chrono::hours(1); });
            dlg_->Cycle().OnTimer(dlg_->Cycle().options().timeoutTimerId);
        } else if (c.kind == kRequestMarketOrder) {
            dlg_->OnMarketOrderResult(nullptr, c.result);
        } else {
            dlg_->OnPendingOrderResult(nullptr, c.result, c.kind == kRequestModifyOrder);
        }
        ASSERT_EQ(dlg_->Cycle().state(), kCycleResult) << c.name;
        // The dialog isn't shown during this loop, so isVisible() would be false for its children;
        // isVisibleTo() asks whether a button would appear if the dialog did.
        auto caption = [&](CPngButtonEx* b) { return b->isVisibleTo(dlg_.get()) ? b->windowTitle() : QString(); };
        EXPECT_EQ(caption(dlg_->SubmitButton()), c.first) << c.name;
        EXPECT_EQ(caption(dlg_->SecondButton()), c.second) << c.name;
        EXPECT_EQ(dlg_->StatusButton()->isVisibleTo(dlg_.get()), c.status) << c.name;
        EXPECT_EQ(dlg_->LoginButton()->isVisibleTo(dlg_.get()), c.login) << c.name;
        EXPECT_EQ(dlg_->DepositMode(), c.deposit) << c.name;
    }
    // The guest's login button: nothing without a login window, else the
    // order dialog gives way to it.
    dlg_->show();
    dlg_->OnWindowMessage({CDlgOdd::kMsgLogin, 0, 0, nullptr});
    EXPECT_TRUE(dlg_->isVisible());
    QWidget login;
    login.setAttribute(Qt::WA_DontShowOnScreen);
    loginWindow_ = &login;
    dlg_->OnWindowMessage({CDlgOdd::kMsgLogin, 0, 0, nullptr});
    EXPECT_FALSE(dlg_->isVisible());
    EXPECT_TRUE(login.isVisible());
    // The local window ends with this test body, before TearDown destroys the dialog that can
    // still ask for it.
    loginWindow_ = nullptr;
}

TEST_F(OrderDialogOpeningTest, AnswersFillTheResultFieldsAndPlayTheirSounds)
{
    AddProduct(1, "EURUSD");
    Make();
    ASSERT_TRUE(Open("EURUSD"));
    // Idle: nothing happens.
    dlg_->OnPendingOrderResult(nullptr, 0, 0);
    EXPECT_TRUE(sounds_.empty());

    Submitting(kRequestPendingOrder);
    QMR7_DATA_ORDER order;
    order.id = 512;
    order.symbol = QStringLiteral("EURUSD");
    order.dir = 2;
    order.volume = 0.5;
    order.price = 1.1;
    order.usedip = 1;
    order.losspoint = 0;
    order.winpoint = 40;
    dlg_->OnPendingOrderResult(&order, 0, 0);
    const OrderResultFields& f = dlg_->ResultFields();
    EXPECT_EQ(f.number, QStringLiteral("512"));
    EXPECT_EQ(f.stopLossPoints, 1);  // points of a known product are never 0
    EXPECT_EQ(f.takeProfitPoints, 40);
    EXPECT_EQ(GetLoginUser()->lastTradeEvent, 2);
    ASSERT_EQ(sounds_.size(), 1u);
    EXPECT_TRUE(sounds_[0].endsWith(QStringLiteral("sound/pending_order.wav")));

    // A refused market order plays its sound too, unless the switch is off.
    ASSERT_TRUE(Open("EURUSD"));
    Submitting(kRequestMarketOrder);
    // The switch belongs to the process-wide login user, so it is turned back on directly after
    // the call, ahead of the checks.
    GetLoginUser()->soundSwitch = 0;
    dlg_->OnMarketOrderResult(nullptr, 134);
    GetLoginUser()->soundSwitch = 1;
    // Still the one sound from the pending order; the refusal added none.
    EXPECT_EQ(sounds_.size(), 1u);
    EXPECT_EQ(GetLoginUser()->lastTradeEvent, 0);
    EXPECT_FALSE(dlg_->SuccessPage());
}

}  // namespace
