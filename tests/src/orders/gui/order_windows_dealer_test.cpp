// The order windows joined to a hub logged in to the in-process demo
// dealer, driven by real key and mouse input: a market buy, a buy limit and
// its change, a refusal, a request that never leaves, one-click orders,
// a position closed through the close window, and a position's stop-loss
// set from a dragged chart line.
#include "orders/gui/order_windows.h"
#include "orders/gui/tools/order_dialog_driver.h"
#include "orders/gui/tools/order_dialog_fixture.h"
#include "tests/src/orders/core/order_cycle_fixture.h"
#include "tests/src/trade/hub/hub_dealer_fixture.h"
#include "tests/src/trade/hub/recording_module_ui.h"

#include "app/common/login_user.h"
#include "app/config/config.h"
#include "app/gui/wave_player.h"
#include "data/price_format.h"
#include "libs/protocol/result_codes.h"
#include "libs/langtext/text_table.h"
#include "orders/core/order_texts.h"
#include "platform/app_paths.h"
#include "platform/profile_ini.h"
#include "platform/locale_numbers.h"
#include "platform/text_codec.h"
#include "trade/hub/chart_trade_actions.h"
#include "trade/store/interface_symbol.h"
#include "ui/controls/skin_dialog.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <cmath>
#include <tuple>

namespace {

using namespace order_dialog_driver;

// The module's windows as the chart's actions reach them: the stop-loss /
// take-profit dialog of the order windows under test.
struct ForwardingModuleUi : ITradeModuleUi {
    // Forwards to the order windows of the running test. SetUp registers this object before any
    // windows exist, and TearDown clears the pointer before it destroys them, so a call outside
    // that span does nothing.
    void ShowStopsDialog(const QMR7_CHICANG_INDENT& copy, int kind) override
    {
        if (windows)
            windows->ShowStopsDialog(copy, kind);
    }
    // Answers false while no windows are attached, so the module sees no request in progress
    // before Prepare and after TearDown.
    bool AnyRequestDialogSubmitting() override { return windows && windows->AnyRequestDialogSubmitting(); }
    ::OrderWindows* windows = nullptr;
};

// Fixture that joins real order windows to a logged-in hub. SetUp installs folders, texts and
// hooks; each test then calls Prepare, which logs in and makes windows_. Open shows the order
// dialog and feeds it a quote, and Submit sends and waits for the result page. The checks compare
// the dialogs with core_, the dealer's own books, and with what sounds_, refusals_ and module_
// recorded. The helpers use ASSERT, which only returns from the helper itself, so callers wrap
// them in ASSERT_NO_FATAL_FAILURE to stop the test as well.
class OrderWindowsAgainstDealer : public HubAgainstDealer {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(UseOwnDataFolder(dataDir_));
        order_dialog_fixture::UseInstallationTexts(QStringLiteral(TRADER_INSTALL_TREE));
        HubAgainstDealer::SetUp();
        // The module keeps a pointer to ui_ through this setup, which is why TearDown replaces the
        // setup before the fixture goes away.
        SetTradingModuleSetup(ModuleSetup(&ui_));
        GetState()->m_nQuoteState.store(1);
        // The hook captures this and collects the path of each sound handed to the wave player, so
        // the tests can count and name them. TearDown must remove it while the fixture still
        // exists.
        SetWavePlayerHookForTesting([this](const QString& path) { sounds_.push_back(path); });
    }
    // The order matters: the views leave the hub while the windows that own them still exist, the
    // raw pointer in ui_ is cleared before the windows are destroyed, and the module goes after
    // both. The base TearDown and the resets of the directories and texts follow.
    void TearDown() override
    {
        // Either pointer is still null when Prepare stopped early or was not reached; then there
        // are no views to remove.
        if (windows_ && hub_)
            hub_->RemoveTradeViews(&windows_->Views());
        ui_.windows = nullptr;
        windows_.reset();
        SetWavePlayerHookForTesting({});
        DestroyTradingModule();
        SetTradingModuleSetup({});
        // Empties the symbol dictionary, which one test fills with a product name of its own;
        // otherwise that name would reach later tests in the same process.
        GetData()->Dict().SetSymbols({});
        HubAgainstDealer::TearDown();
        platform::SetDataDirForTesting({});
        platform::SetInstallDirForTesting({});
        SetLangRootDirForTesting({});
        CTextRes::DestroyInstance();
    }

    // Takes the services by value so a test can preset a sender, timings or a module. The message
    // callback is replaced in every case; the module is replaced when the test gave none.
    void Prepare(OrderDialogServices services = {})
    {
        ASSERT_NO_FATAL_FAILURE(LogInModuleWithTradableProduct(&owner_, &hub_, &codeId_, &product_));
        // The empty openoutput.txt exists before its name goes to TradeSummaryFile together with
        // the output path. The tests then read what was written from output.txt.
        QFile marker(dataDir_.filePath(QStringLiteral("openoutput.txt")));
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
        summary_ = dataDir_.filePath(QStringLiteral("output.txt"));
        hub_->SetTradeSummaryFile(TradeSummaryFile(marker.fileName(), summary_));
        // Messages are collected instead of shown, so no message box can block a test. Submit and
        // the close tests require the list to be empty after sending, and print its first entry if
        // it is not.
        services.showMessage = [this](const OrderMessage& m) { refusals_.push_back(m.text); };
        if (!services.module)
            services.module = &module_;
        windows_ = std::make_unique<OrderWindows>(hub_, services);
        // From here the hub's events reach the windows, so answers from the dealer can change
        // their pages without further help from the test.
        hub_->AddTradeViews(&windows_->Views());
        // With this attribute Qt treats the dialog as shown, so isVisible() and input work,
        // without putting it on the screen. The close and one-click windows are not covered here;
        // tests that use them set it themselves.
        dlg().setAttribute(Qt::WA_DontShowOnScreen);
        windows_->StopsDialog().setAttribute(Qt::WA_DontShowOnScreen);
        ui_.windows = windows_.get();
    }
    CDlgOdd& dlg() { return windows_->OrderDialog(); }

    // Opens the dialog for the logged-in product and gives it a price at once. Tests use side 1
    // for the buys; pending selects the pending-order page instead of the market one.
    void Open(int side, bool pending)
    {
        OrderDialogParams params;
        params.codeId = codeId_;
        params.side = side;
        params.pending = pending;
        windows_->OpenOrderDialog(params);
        ASSERT_TRUE(dlg().isVisible());
        Quote();
    }
    // Refreshes the product from the dealer before reading it, so the quote is current at each
    // call. The last price is simply set to the bid.
    ProductQuote DealerQuote()
    {
        RefreshModulePrices(product_);
        ProductQuote q;
        q.product = product_->symbol->Name.toStdString();
        q.bid = q.last = product_->bid;
        q.ask = product_->ask;
        return q;
    }
    // The dealer's current prices, as the hub hands a quote to the order dialog.
    void Quote()
    {
        windows_->OrderDialogMarketData(DealerQuote());
        // Checks that the ticket took the quote. LimitPrice computes from this bid, and a zero
        // there would give a negative price.
        ASSERT_GT(dlg().Ticket().quote.bid, 0);
    }
    // The dealer's current prices, as the hub hands a quote to the close window.
    void QuoteCloseDialog()
    {
        windows_->CloseDialogMarketData(DealerQuote());
        ASSERT_GT(windows_->CloseDialog().Ticket().quote.ask, 0);
    }
    // Enter, then the result page.
    void Submit()
    {
        // The streamed refusal text below is evaluated only when the assertion fails, so front()
        // is not called on an empty list. Reaching the result state says nothing about success: a
        // refusal or a time-out ends there too, so callers check SuccessPage or ResultCode
        // themselves.
        PressEnter(dlg());
        ASSERT_TRUE(refusals_.empty()) << refusals_.front().toStdString();
        ASSERT_TRUE(WaitFor([&] { return dlg().Cycle().state() == kCycleResult; }));
    }
    // Gives a price below the bid, midway between the smallest and largest allowed distance, plus
    // an offset in points. With StopLevel 20, MaxStopL 220, 2 digits and a bid of 100.00, the
    // distance is 120 points and the result 98.80; an offset of 10 gives 98.70. Needs a quote in
    // the ticket first. The result is text with the product's digits, ready to type.
    QString LimitPrice(int offsetPoints)
    {
        const QMR7_DATA_SYMBOL& s = *product_->symbol;
        const double middle = (double(s.StopLevel) + double(s.MaxStopL)) / 2 + offsetPoints;
        const double point = std::pow(10.0, -s.Digits);
        return QString::number(RoundPrice(s.Digits, dlg().Ticket().quote.bid - middle * point), 'f', s.Digits);
    }

    // The summary file's lines without their time headers.
    QStringList SummaryLines() const
    {
        // A file that cannot be opened gives an empty list, so callers that poll must test for
        // that before they take the first line.
        QFile f(summary_);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = f.readAll();
        // The file is in GBK with CRLF line ends. Empty parts are skipped, so the final line end
        // adds no extra entry.
        QStringList lines = platform::GbkToQString(std::string_view(bytes.constData(), size_t(bytes.size())))
                                .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // Cuts each line after the five-character marker, so a line ending in 交易简述：平仓成功,… becomes
        // 平仓成功,…. It relies on the marker being present: without it indexOf gives -1 and the first
        // four characters would be cut instead.
        for (QString& line : lines)
            line = line.mid(line.indexOf(QStringLiteral("交易简述：")) + 5);
        return lines;
    }

    // The temporary folder, with the summary file in it, is deleted when the fixture is destroyed.
    QTemporaryDir dataDir_;
    ForwardingModuleUi ui_;
    QObject owner_;
    CPelmoraDlg* hub_ = nullptr;
    int32_t codeId_ = 0;
    TradeProduct* product_ = nullptr;
    RecordingCycleModule module_;
    QString summary_;
    // Both lists grow over the whole test and are not cleared between steps, so counts in the
    // checks are running totals.
    std::vector<QString> sounds_, refusals_;
    // Holds references into the hub and ui_. TearDown destroys it explicitly, because the views
    // must be taken from the hub first.
    std::unique_ptr<OrderWindows> windows_;
};

// One account is carried through all steps: a market buy, a buy limit, its change, then an order
// refused for lack of margin. Later counts build on earlier steps, such as the single position
// that must still be the only one at the end.
TEST_F(OrderWindowsAgainstDealer, MarketBuyBuyLimitChangeAndARefusalShowTheirPages)
{
    ASSERT_NO_FATAL_FAILURE(Prepare());
    ASSERT_NO_FATAL_FAILURE(Open(1, false));
    Type(dlg().Edit(OrderEdit::Lots), QStringLiteral("0.20"));
    ASSERT_NO_FATAL_FAILURE(Submit());
    // The result page can appear before the position number is known, so the number is waited for
    // separately before it is compared with the dealer's.
    ASSERT_TRUE(WaitFor([&] { return !dlg().ResultFields().number.isEmpty(); }));
    EXPECT_TRUE(dlg().SuccessPage());
    const std::vector<dealer::DealerPosition> positions = core_->OpenPositions(account_);
    ASSERT_EQ(positions.size(), 1u);
    EXPECT_EQ(dlg().ResultFields().number, QString::number(positions[0].id));
    EXPECT_DOUBLE_EQ(dlg().ResultFields().lots, 0.2);
    // The success page's time is the dealer's, from the row the hub passed.
    EXPECT_GT(positions[0].openTime, 0);
    EXPECT_EQ(dlg().ResultFields().time, positions[0].openTime);
    ASSERT_EQ(sounds_.size(), 1u);
    EXPECT_TRUE(sounds_[0].endsWith(QStringLiteral("sound/deal_build.wav")));
    QFile summary(summary_);
    ASSERT_TRUE(summary.open(QIODevice::ReadOnly));
    // The position id is plain digits, so decoding with the local code page is enough here even
    // though the file also holds Chinese text.
    EXPECT_TRUE(QString::fromLocal8Bit(summary.readAll()).contains(QString::number(positions[0].id)));
    summary.close();

    // Back to the inputs; a buy limit on the pending page.
    Click(dlg().SubmitButton());
    // On the result page the same button leads back instead of sending, and the idle state shows
    // that this click started no new request.
    ASSERT_EQ(dlg().Cycle().state(), kCycleIdle);
    ASSERT_NO_FATAL_FAILURE(Open(1, true));
    Click(dlg().Control(CDlgOdd::kRadioBuyLimit));
    Type(dlg().Edit(OrderEdit::BandOrPrice), LimitPrice(0));
    ASSERT_NO_FATAL_FAILURE(Submit());
    EXPECT_TRUE(dlg().SuccessPage());
    std::vector<dealer::DealerOrder> orders = core_->WorkingOrders(account_);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].type, dealer::kOrderLimit);
    EXPECT_EQ(dlg().ResultFields().number, QString::number(orders[0].id));
    EXPECT_EQ(dlg().ResultKind(), kRequestPendingOrder);
    ASSERT_EQ(sounds_.size(), 2u);  // one answer, one sound
    EXPECT_TRUE(sounds_[1].endsWith(QStringLiteral("sound/pending_order.wav")));

    // Its change from the panel's modify action.
    ASSERT_TRUE(WaitFor([&] { return GetTradeData()->FindOrder(orders[0].id) != nullptr; }));
    // The wait above makes sure the order has reached the module's data, since the pointer is
    // dereferenced here.
    windows_->OpenModifyOrder(*GetTradeData()->FindOrder(orders[0].id), -1);
    // Ten points further below the bid than the first order when the bid is unchanged. It uses the
    // quote the dialog holds, as no new one is fed after OpenModifyOrder.
    const QString changed = LimitPrice(10);
    Type(dlg().Edit(OrderEdit::BandOrPrice), changed);
    ASSERT_NO_FATAL_FAILURE(Submit());
    EXPECT_TRUE(dlg().SuccessPage());
    EXPECT_EQ(dlg().ResultKind(), kRequestModifyOrder);
    orders = core_->WorkingOrders(account_);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_DOUBLE_EQ(orders[0].price, changed.toDouble());

    // Lots the dialog allows but the account's free margin does not: the
    // failure page with the dealer's code.
    Click(dlg().SubmitButton());
    dealer::OrderRequest big;
    big.accountId = account_;
    big.symbol = product_->symbol->Name.toStdString();
    big.volume = dlg().Ticket().product.maxVolume;
    // Sends one large order per turn and stops when the last one did not raise the number of
    // positions. With the one position from before, open goes from 0 to 1 and an order is sent; if
    // it is refused, the count is still 1 and the loop ends. The limit of 40 stops it if margin
    // never runs out. The later check for exactly one position requires that none of these orders
    // stayed open.
    for (size_t open = 0; open != core_->OpenPositions(account_).size() && open < 40;) {
        open = core_->OpenPositions(account_).size();
        core_->SubmitOrder(big);  // until the margin is spent
    }
    ASSERT_NO_FATAL_FAILURE(Open(1, false));
    Type(dlg().Edit(OrderEdit::Lots), QString::number(dlg().Ticket().product.maxVolume, 'f', 2));
    ASSERT_NO_FATAL_FAILURE(Submit());
    EXPECT_FALSE(dlg().SuccessPage());
    EXPECT_EQ(dlg().ResultCode(), protocol::kResultNoMoney);
    EXPECT_EQ(dlg().FailureText(), QStringLiteral("Not enough free margin(39)"));  // the login's English
    EXPECT_EQ(dlg().SubmitButton()->windowTitle(), OrderDialogText(kTextBack));
    EXPECT_EQ(core_->OpenPositions(account_).size(), 1u);
    // On a real account the dealer's "no money" offers the deposit page; the
    // result page stays behind it.
    ASSERT_FALSE(module_.demo);
    EXPECT_EQ(dlg().DepositMode(), 100);
    EXPECT_EQ(dlg().SecondButton()->windowTitle(), CTextRes::GetInstance()->LoadStringW(7072));
    // Cleared so that the comparison below sees only the call made by this click.
    module_.calls.clear();
    Click(dlg().SecondButton());
    EXPECT_EQ(module_.calls, std::vector<std::string>{"deposit"});
    EXPECT_TRUE(dlg().isVisible());
    EXPECT_EQ(dlg().Cycle().state(), kCycleResult);
}

// Each refusal the dealer sends, in each language: the order dialog's failure
// page and the trade notice give the dealer's words for the code; a code its
// table lacks (13 is none of its codes) reads as a refusal with the number.
TEST_F(OrderWindowsAgainstDealer, RefusalsShowTheDealersWordsInEachLanguage)
{
    ASSERT_NO_FATAL_FAILURE(Prepare());
    // The index into texts is the language number given to SetLangType and TextIn: 0 simplified
    // Chinese, 1 traditional Chinese, 2 English.
    const struct {
        int code;
        const char* texts[3];
    } cases[] = {
        {13, {"交易商拒绝了请求（代码 13）", "交易商拒絕了請求（代碼 13）", "The dealer refused the request (code 13)"}},
        {14, {"价格已变动，请重新下单(14)", "價格已變動，請重新下單(14)", "The price has changed, please order again(14)"}},
        {19, {"服务器繁忙(19)", "伺服器繁忙(19)", "The server is busy(19)"}},
        {39, {"可用保证金不足(39)", "可用保證金不足(39)", "Not enough free margin(39)"}},
        {4711,
         {"交易商拒绝了请求（代码 4711）", "交易商拒絕了請求（代碼 4711）", "The dealer refused the request (code 4711)"}},
    };
    // Put in front of the dealer's words in the notice, as in "Opening failed! The server is
    // busy(19)". The English entry carries its own trailing space because the two parts are joined
    // directly.
    const char* const opening[3] = {"开仓失败！", "開倉失敗！", "Opening failed! "};
    // Its destructor also runs when an ASSERT leaves the test in the middle of the loops, so
    // refusals are switched off and the language is back at 0 before TearDown starts.
    struct Restore {
        dealer::DealerCore& core;
        ~Restore()
        {
            core.faults().refuseOrdersWith = 0;
            CTextRes::GetInstance()->SetLangType(0);
        }
    } const restore{*core_};
    for (int lang = 0; lang < 3; ++lang) {
        CTextRes::GetInstance()->SetLangType(lang);
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "code " << c.code << " in language " << lang);
            // The dealer now answers each order with this code, whatever the order holds, so a
            // small valid order is enough to reach every text.
            core_->faults().refuseOrdersWith = c.code;
            // Counted before sending, so the wait below recognises this order's notice and does
            // not take one left by an earlier case.
            const size_t notices = hub_->notices().History().size();
            ASSERT_NO_FATAL_FAILURE(Open(1, false));
            Type(dlg().Edit(OrderEdit::Lots), QStringLiteral("0.01"));
            ASSERT_NO_FATAL_FAILURE(Submit());
            EXPECT_FALSE(dlg().SuccessPage());
            EXPECT_EQ(dlg().ResultCode(), c.code);
            const QString words = QString::fromUtf8(c.texts[lang]);
            EXPECT_EQ(dlg().FailureText(), words);
            // The notice is not tied to the result page, so it gets its own wait before back() is
            // read.
            ASSERT_TRUE(WaitFor([&] { return hub_->notices().History().size() > notices; }));
            EXPECT_EQ(hub_->notices().History().back().TextIn(lang), QString::fromUtf8(opening[lang]) + words);
            Click(dlg().SubmitButton());  // back to the inputs
        }
    }
    // Five codes in three languages make fifteen orders, and none may have opened a position.
    EXPECT_TRUE(core_->OpenPositions(account_).empty());
}

TEST_F(OrderWindowsAgainstDealer, ARequestThatNeverLeavesTimesOutAndLeavingReloadsOnce)
{
    // This sender records requests and passes nothing on, so no answer can come and the dialog's
    // own timer has to end the cycle.
    RecordingTradeRequestSender never;
    OrderDialogServices services;
    services.sender = &never;
    // Short enough for the wait in Submit to reach the result page through the time-out instead of
    // through an answer.
    services.timings.timeoutMs = 200;
    services.timings.animationMs = 20;
    ASSERT_NO_FATAL_FAILURE(Prepare(services));
    ASSERT_NO_FATAL_FAILURE(Open(2, false));
    ASSERT_NO_FATAL_FAILURE(Submit());
    EXPECT_EQ(dlg().ResultCode(), kResultTimeout);
    EXPECT_TRUE(sounds_.empty());  // no sound on a time-out
    ASSERT_TRUE(dlg().StatusButton()->isVisibleTo(&dlg()));
    Click(dlg().StatusButton());
    // The exact comparison covers both parts: one click gives one reload, and nothing else was
    // called on the module since the test began.
    EXPECT_EQ(module_.calls, std::vector<std::string>{"reload"});
    EXPECT_FALSE(dlg().isVisible());
}

// The module's one-click entry with the order windows made: the one-click
// window, not the stand-in, takes the order, the dealer fills it at once
// (no trade delay), and an order off the product's lot step is refused.
TEST_F(OrderWindowsAgainstDealer, OneClickOrdersShowTheDealersFillAndRefusal)
{
    // Hands the real order windows to the module and collects its message boxes. Its pointer stays
    // null until Prepare has made the windows.
    struct WindowsUi : ITradeModuleUi {
        IOrderWindows* OrderWindows() override { return windows; }
        void ShowMessageBox(const QString& text) override { texts.push_back(text); }
        IOrderWindows* windows = nullptr;
        std::vector<QString> texts;
    } ui;
    SetTradingModuleSetup(ModuleSetup(&ui));
    // Puts back the fixture's setup and the user name. It is declared after ui and therefore
    // destroyed before it, so the module no longer points at ui when ui goes away.
    struct Restore {
        std::function<void()> undo;
        ~Restore() { undo(); }
    } const restore{[this, user = GetConfig()->m_strUserName] {
        SetTradingModuleSetup(ModuleSetup(&ui_));
        GetConfig()->m_strUserName = user;
    }};
    ASSERT_NO_FATAL_FAILURE(Prepare());
    GetConfig()->m_strUserName = QStringLiteral("oneclick");  // the user's own OrderInfo.ini
    ui.windows = windows_.get();
    CDlgFlashTradeShow& window = windows_->OneClickWindow();
    window.setAttribute(Qt::WA_DontShowOnScreen);
    // The cast takes the address of the window's interface part, which can differ from the address
    // of the window object itself, so the two pointers are compared as the same type.
    ASSERT_EQ(&OneClickOrderWindow(), static_cast<IOneClickOrderWindow*>(&window));
    ASSERT_EQ(GetLoginUser()->tradeDelay, 0);
    GetLoginUser()->soundSwitch = 1;
    const QString code = product_->code;
    // Built after the user name was changed, because the path depends on the user.
    const QString orderInfo = TradeUserFilePath(QStringLiteral("OrderInfo.ini"));

    // The band of 30 and the 0.01 lots are the values looked for in OrderInfo.ini below, as
    // Band=30 and Hands=0.010000. If the entry returns false, its first message box explains the
    // failure.
    ASSERT_TRUE(SendQuickMarketOrder(codeId_, 0, 30, 0.01)) << (ui.texts.empty() ? "" : ui.texts[0].toStdString());
    EXPECT_TRUE(window.isVisible());
    ASSERT_TRUE(WaitFor([&] { return window.CurrentPage() == CDlgFlashTradeShow::Page::Fill; }, 10000));
    std::vector<dealer::DealerPosition> positions = core_->OpenPositions(account_);
    ASSERT_EQ(positions.size(), 1u);
    EXPECT_EQ(window.ResultFields().number, QString::number(positions[0].id));
    EXPECT_NEAR(window.ResultFields().lots, 0.01, 1e-6);
    EXPECT_GT(window.FillTime(), 0);
    EXPECT_EQ(platform::ReadProfileString(code, QStringLiteral("Hands"), {}, orderInfo, 260), QStringLiteral("0.010000"));
    EXPECT_EQ(platform::ReadProfileString(code, QStringLiteral("Band"), {}, orderInfo, 260), QStringLiteral("30"));
    ASSERT_EQ(sounds_.size(), 1u);
    EXPECT_TRUE(sounds_[0].endsWith(QStringLiteral("sound/deal_build.wav")));

    // Off the lot step: the dealer's refusal and its text; only the Hands
    // the entry wrote change.
    const double step = product_->symbol->volumeStep;
    // Half a step beyond 0.01 cannot be a multiple of the step: with a step of 0.01 this is 0.015
    // lots.
    const double offStep = 0.01 + step / 2;
    RefreshModulePrices(product_);
    // The entry still returns true, since the bad volume is not rejected here but by the dealer's
    // answer, which arrives later.
    ASSERT_TRUE(SendQuickMarketOrder(codeId_, 1, 45, offStep));
    ASSERT_TRUE(WaitFor([&] { return window.CurrentPage() == CDlgFlashTradeShow::Page::Refusal; }, 10000));
    EXPECT_EQ(window.Cycle().resultCode(), protocol::kResultBadVolume);
    // The notice names the dealer's reason, not only its number.
    const QString refused = QStringLiteral("闪电下单失败！手数无效(10)");
    EXPECT_TRUE(WaitFor([&] { return hub_->notices().History().back().TextIn(0) == refused; }))
        << hub_->notices().History().back().TextIn(0).toStdString();
    EXPECT_EQ(core_->OpenPositions(account_).size(), 1u);
    EXPECT_NE(platform::ReadProfileString(code, QStringLiteral("Hands"), {}, orderInfo, 260), QStringLiteral("0.010000"));
    EXPECT_EQ(platform::ReadProfileString(code, QStringLiteral("Band"), {}, orderInfo, 260), QStringLiteral("30"));
    // The refusal adds one sound to the one from the fill.
    EXPECT_EQ(sounds_.size(), 2u);
}

// A buy position closed in two steps: half through the close window with
// real input, the rest at once in a quick close mode from the panel's
// click, the window hidden through its close zone while that close runs.
TEST_F(OrderWindowsAgainstDealer, CloseWindowClosesHalfThenTheRestInQuickCloseWhileHidden)
{
    ASSERT_NO_FATAL_FAILURE(Prepare());
    ASSERT_NO_FATAL_FAILURE(Open(1, false));
    Type(dlg().Edit(OrderEdit::Lots), QStringLiteral("0.20"));
    ASSERT_NO_FATAL_FAILURE(Submit());
    ASSERT_TRUE(dlg().SuccessPage());
    ASSERT_EQ(core_->OpenPositions(account_).size(), 1u);
    const uint32_t positionId = core_->OpenPositions(account_)[0].id;
    const QString id = QString::number(positionId);
    // The dealer's position must have arrived as a row in the module's data, because the close
    // window is opened from that row and the pointer is dereferenced.
    ASSERT_TRUE(WaitFor([&] { return GetTradeData()->FindPositionRow(id) != nullptr; }));
    dlg().hide();

    CDlgPingCang& close = windows_->CloseDialog();
    close.setAttribute(Qt::WA_DontShowOnScreen);
    windows_->ShowCloseDialog(*GetTradeData()->FindPositionRow(id));
    ASSERT_TRUE(close.isVisible());
    ASSERT_NO_FATAL_FAILURE(QuoteCloseDialog());
    Type(close.LotsEdit(), QStringLiteral("0.10"));
    // Submit works on the order dialog, so sending and waiting are written out here for the close
    // window.
    Key(close.LotsEdit(), Qt::Key_Return);
    Deliver();
    ASSERT_TRUE(refusals_.empty()) << refusals_.front().toStdString();
    ASSERT_TRUE(WaitFor([&] { return close.State() == kCycleResult; }));
    EXPECT_TRUE(close.SuccessFlag()) << close.ResultCode();
    std::vector<dealer::DealerPosition> positions = core_->OpenPositions(account_);
    ASSERT_EQ(positions.size(), 1u);
    EXPECT_NEAR(positions[0].volume, 0.10, 1e-9);
    ASSERT_FALSE(sounds_.empty());
    EXPECT_TRUE(sounds_.back().endsWith(QStringLiteral("sound/deal_close.wav")));
    EXPECT_EQ(close.ClosedPosition().posid, positionId);

    // The rest: submitted by the opening itself, then hidden by the close zone.
    ASSERT_TRUE(WaitFor([&] {
        // The result page may come before the row is updated. Without this wait the copy taken
        // below could still hold 0.20 lots and the second close would ask for too much.
        const QMR7_CHICANG_INDENT* row = GetTradeData()->FindPositionRow(id);
        return row && std::fabs(row->lots - 0.10) < 1e-9;
    }));
    // In this mode SetPosition sends the close by itself, which the submitting state right after
    // it proves. It is set only now because the first half had to be closed by typed input.
    GetTradeData()->Settings().closeMode = 1;
    // A copy, not the pointer, because the row in the store changes and disappears as the position
    // is closed.
    const QMR7_CHICANG_INDENT row = *GetTradeData()->FindPositionRow(id);
    ASSERT_TRUE(close.SetPosition(&row, 0, 0, row.openPrice));
    ASSERT_EQ(close.State(), kCycleSubmitting);
    // A point 12 pixels from the right edge and 10 from the top, inside the window's close zone.
    const QPoint zone(close.width() - 12, 10);
    for (auto [type, button, buttons] : {std::tuple{QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton},
                                         std::tuple{QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton}}) {
        // Qt expects the buttons still held after the event: left on the press, none on the
        // release.
        QMouseEvent e(type, QPointF(zone), QPointF(close.mapToGlobal(zone)), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&close, &e);
    }
    // Hiding does not cancel the request. The result still arrives in the hidden window, and the
    // window must not show itself again because of it.
    EXPECT_FALSE(close.isVisible());
    ASSERT_TRUE(WaitFor([&] { return close.State() == kCycleResult; }));
    GetTradeData()->Settings().closeMode = 0;
    EXPECT_TRUE(close.SuccessFlag()) << close.ResultCode();
    EXPECT_FALSE(close.isVisible());
    EXPECT_TRUE(core_->OpenPositions(account_).empty());
    // The whole close's summary line.
    QFile summary(summary_);
    ASSERT_TRUE(summary.open(QIODevice::ReadOnly));
    const QString lines = QString::fromLocal8Bit(summary.readAll());
    // Account, position id, lots and price must appear in this order on the first line, with
    // anything between them. Each arg call fills only its own literal, so no value can be mistaken
    // for a marker in another part.
    const QString expected = QStringLiteral("=\"%1\",").arg(account_) + QStringLiteral(".*=\"%1\",").arg(positionId) +
                             QStringLiteral(".*=\"0.10\",.*=\"%1").arg(close.ClosedDeal().price, 0, 'f', 6);
    EXPECT_GT(close.ClosedDeal().price, 0);
    EXPECT_TRUE(lines.split(QLatin1Char('\n')).first().contains(QRegularExpression(expected))) << lines.toStdString();
}

// A product name from the dealer with format markers, quotes, a line break,
// right-to-left letters and 256 characters: the success page shows it whole
// and the summary file names it as text in the market fill's, the partial
// close's and the pending order's lines, their later fields in place, one
// line per event.
TEST_F(OrderWindowsAgainstDealer, ADealersProductNameReachesTheSummaryFileAsText)
{
    ASSERT_NO_FATAL_FAILURE(Prepare());
    // The prefix is 11 characters long, so 245 more make 256. Its %1 and %9 look like QString::arg
    // markers and would be replaced if the name were ever used as a format.
    const QString tail(245, QChar(u'金'));
    const QString name = QStringLiteral("%1金\"报\"\r\n\u05E9%9") + tail;
    ASSERT_EQ(name.size(), 256);
    // Line breaks become blanks; the file's code page has no Hebrew.
    const QString written = QStringLiteral("%1金\"报\"  ?%9") + tail;
    // The name is set for every language, so the result does not depend on the one in use. This
    // single entry replaces the whole dictionary.
    SymbolInfo offered;
    offered.codeId = codeId_;
    for (QString& n : offered.names)
        n = name;
    GetData()->Dict().SetSymbols({offered});
    auto price = [](double v) { return QString::fromStdString(platform::FormatFixed(v, 6)); };

    ASSERT_NO_FATAL_FAILURE(Open(1, false));
    Type(dlg().Edit(OrderEdit::Lots), QStringLiteral("0.20"));
    ASSERT_NO_FATAL_FAILURE(Submit());
    ASSERT_TRUE(WaitFor([&] { return !dlg().ResultFields().number.isEmpty(); }));
    EXPECT_EQ(dlg().ResultFields().productName, name);
    const dealer::DealerPosition opened = core_->OpenPositions(account_).at(0);
    QStringList lines = SummaryLines();
    // The file holds the lines of the latest event only: four for the fill, four for the partial
    // close and three for the pending order, not a growing total.
    ASSERT_EQ(lines.size(), 4) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("市价开仓成功,")));
    // Matching the end of the line shows that the name neither swallowed nor shifted the fields
    // after it. Take-profit and stop-loss are zero because none were entered.
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(",产品=\"") + written + QStringLiteral("\",价格=\"") +
                                  price(opened.openPrice) + QStringLiteral("\",止盈=\"0.000000\",止损=\"0.000000\"")))
        << lines[0].toStdString();

    // Half of it through the close window: a partial close has its lines too.
    const QString id = QString::number(opened.id);
    ASSERT_TRUE(WaitFor([&] { return GetTradeData()->FindPositionRow(id) != nullptr; }));
    dlg().hide();
    CDlgPingCang& close = windows_->CloseDialog();
    close.setAttribute(Qt::WA_DontShowOnScreen);
    windows_->ShowCloseDialog(*GetTradeData()->FindPositionRow(id));
    ASSERT_NO_FATAL_FAILURE(QuoteCloseDialog());
    Type(close.LotsEdit(), QStringLiteral("0.10"));
    Key(close.LotsEdit(), Qt::Key_Return);
    Deliver();
    ASSERT_TRUE(refusals_.empty()) << refusals_.front().toStdString();
    ASSERT_TRUE(WaitFor([&] { return close.State() == kCycleResult; }));
    ASSERT_TRUE(close.SuccessFlag()) << close.ResultCode();
    // Until the close is written, the file still holds the opening's lines. Those are also four,
    // so the start of the first line is tested, not the number of lines.
    ASSERT_TRUE(WaitFor([&] {
        const QStringList l = SummaryLines();
        return !l.isEmpty() && l[0].startsWith(QStringLiteral("平仓成功,"));
    }));
    lines = SummaryLines();
    ASSERT_EQ(lines.size(), 4) << lines.join(QLatin1Char('\n')).toStdString();
    // This line has a full-width comma before 价格, unlike the opening and pending lines, and the
    // literal has to match it.
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(",手数=\"0.10\",产品=\"") + written + QStringLiteral("\"，价格=\"") +
                                  price(close.ClosedDeal().price) + QLatin1Char('"')))
        << lines[0].toStdString();
    ASSERT_EQ(core_->OpenPositions(account_).size(), 1u);
    close.hide();

    // A buy limit: three lines, the first naming the product.
    ASSERT_NO_FATAL_FAILURE(Open(1, true));
    Click(dlg().Control(CDlgOdd::kRadioBuyLimit));
    Type(dlg().Edit(OrderEdit::BandOrPrice), LimitPrice(0));
    ASSERT_NO_FATAL_FAILURE(Submit());
    ASSERT_TRUE(dlg().SuccessPage());
    const std::vector<dealer::DealerOrder> orders = core_->WorkingOrders(account_);
    ASSERT_EQ(orders.size(), 1u);
    lines = SummaryLines();
    ASSERT_EQ(lines.size(), 3) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("挂单成功,")));
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(",产品=\"") + written + QStringLiteral("\",价格=\"") +
                                  price(orders[0].price) + QStringLiteral("\",止盈=\"0.000000\",止损=\"0.000000\"")))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("仓位动态-挂单,")));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("仓位动态-实时动态,")));
}

// The position is opened directly at the dealer, so the order dialog plays no part. The dragged
// price then goes through the module to ui_, which opens the stops dialog, and from there by Enter
// to the dealer.
TEST_F(OrderWindowsAgainstDealer, ADraggedStopLineSetsThePositionsStopLossAtTheDealer)
{
    ASSERT_NO_FATAL_FAILURE(Prepare());
    dealer::OrderRequest buy;
    buy.accountId = account_;
    buy.symbol = product_->symbol->Name.toStdString();
    buy.volume = 0.1;
    core_->SubmitOrder(buy);
    ASSERT_TRUE(WaitFor([&] { return GetTradeData()->PositionCount() == 1; }));
    const uint32_t id = core_->OpenPositions(account_).at(0).id;
    ASSERT_TRUE(WaitFor([&] { return GetTradeData()->FindPositionRow(QString::number(id)) != nullptr; }));

    const ProductQuote q = DealerQuote();
    // The dialog gets its prices before the drag opens it, so the proposed stop can be judged
    // against a current quote.
    windows_->StopsDialogMarketData(q);
    // Halfway into the allowed band below the sell price, off the price grid.
    const QMR7_DATA_SYMBOL& s = *product_->symbol;
    const double point = std::pow(10.0, -s.Digits);
    // With an ask of 100.00, 2 digits and levels of 20 and 220 this is 100.00 - 1.20 - 0.003 =
    // 98.797, between two valid prices. The dialog must therefore round it itself to match the
    // expected text.
    const double dragged = q.ask - (double(s.StopLevel) + double(s.MaxStopL)) / 2 * point - 0.3 * point;
    const QString rounded = QString::number(RoundPrice(s.Digits, dragged), 'f', s.Digits);
    ApplyChartLineDrag(codeId_, id, kLinePositionStopLoss, dragged);

    CDlgSettingStopLoseWin& stops = windows_->StopsDialog();
    ASSERT_TRUE(stops.isVisible());
    EXPECT_EQ(stops.Box(true)->m_nCheck, 1);
    EXPECT_EQ(stops.Edit(true)->text(), rounded);
    PressEnter(stops);
    ASSERT_TRUE(refusals_.empty()) << refusals_.front().toStdString();
    ASSERT_TRUE(WaitFor([&] { return stops.Cycle().state() == kCycleResult; }));
    EXPECT_TRUE(stops.Cycle().success()) << stops.ResultCode();
    // A tenth of a point allows for the floating-point form of the price, while a neighbouring
    // price would still fail.
    EXPECT_NEAR(core_->OpenPositions(account_).at(0).stopLoss, rounded.toDouble(), point / 10);
    EXPECT_NEAR(stops.ResultRecord().stoploss, rounded.toDouble(), point / 10);
    EXPECT_EQ(stops.SubmitButton()->windowTitle(), StopsDialogText(86092));
    // The position update and the simple response of one request: one sound.
    for (QDeadlineTimer settle(200); !settle.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The loop above handles events for 200 ms first. Counting at once could pass before a second
    // answer had the chance to play its sound.
    EXPECT_EQ(std::count_if(sounds_.begin(), sounds_.end(),
                            [](const QString& s) { return s.endsWith(QStringLiteral("sound/pl_set.wav")); }),
              1);
    // Checked again after the wait, so an answer that arrived later has not overwritten the
    // record.
    EXPECT_NEAR(stops.ResultRecord().stoploss, rounded.toDouble(), point / 10);
}

}  // namespace

// Three equal buys give one position to close whole, one to halve and one to leave alone. The
// third shows that a batch close touches only ticked rows.
TEST_F(OrderWindowsAgainstDealer, BatchPageClosesOneWholeAndHalvesAnotherAndItsListFollows)
{
    ASSERT_NO_FATAL_FAILURE(Prepare());
    for (int i = 0; i < 3; ++i) {
        dealer::OrderRequest buy;
        buy.accountId = account_;
        buy.symbol = product_->symbol->Name.toStdString();
        buy.volume = 0.2;
        core_->SubmitOrder(buy);
    }
    ASSERT_TRUE(WaitFor([&] { return GetTradeData()->PositionRowCount() == 3; }));
    std::vector<dealer::DealerPosition> positions = core_->OpenPositions(account_);
    ASSERT_EQ(positions.size(), 3u);

    CDlgPingCang& close = windows_->CloseDialog();
    close.setAttribute(Qt::WA_DontShowOnScreen);
    windows_->ShowBatchCloseDialog(product_->symbol->Name.toStdString(), 1);
    ASSERT_TRUE(close.isVisible());
    ASSERT_TRUE(close.BatchPage());
    ASSERT_NO_FATAL_FAILURE(QuoteCloseDialog());
    CGridCtrl* list = close.BatchList();
    // Three positions and the header, which is row 0, so positions start at row 1.
    ASSERT_EQ(list->GetRowCount(), 4);

    // Rows 1 and 2 ticked by mouse, the second with half its lots typed.
    const uint32_t whole = close.BatchRowPosition(1), half = close.BatchRowPosition(2),
                   untouched = close.BatchRowPosition(3);
    // The position ids were read before sending because row numbers shift once a closed row leaves
    // the list.
    ClickCell(list, 1, CDlgPingCang::kColTick);
    ClickCell(list, 2, CDlgPingCang::kColTick);
    ASSERT_TRUE(list->ValidateAndModifyCellContents(2, CDlgPingCang::kColLots, QStringLiteral("0.10")));
    ASSERT_EQ(close.SelectedCount(), 2);
    // The total follows the ticked rows: 0.20 for the first and the edited 0.10 for the second.
    EXPECT_EQ(close.LotsEdit()->text(), QStringLiteral("0.30"));
    PressEnter(close);
    ASSERT_TRUE(refusals_.empty()) << refusals_.front().toStdString();

    // Waits on the module's rows and not on a result page, as the batch page is back at idle when
    // done. Both changes are required, since the two closes may arrive one after the other.
    ASSERT_TRUE(WaitFor([&] {
        const QMR7_CHICANG_INDENT* halved = GetTradeData()->FindPositionRow(QString::number(half));
        return !GetTradeData()->FindPositionRow(QString::number(whole)) && halved &&
               std::fabs(halved->lots - 0.10) < 1e-9;
    }));
    std::map<uint32_t, double> atDealer;
    for (const dealer::DealerPosition& p : core_->OpenPositions(account_))
        atDealer[p.id] = p.volume;
    EXPECT_EQ(atDealer.size(), 2u);
    // Looked up with count, which adds nothing to the map. The lookups by index below would give 0
    // for a missing id and so fail their checks without a crash.
    EXPECT_FALSE(atDealer.count(whole));
    EXPECT_NEAR(atDealer[half], 0.10, 1e-9);
    EXPECT_NEAR(atDealer[untouched], 0.20, 1e-9);
    // The list followed the dealer's position commands: the tick of the
    // halved row survived, the closed row left.
    ASSERT_EQ(list->GetRowCount(), 3);
    // With the closed first row gone, the halved position moves from row 2 to row 1 and the
    // untouched one from row 3 to row 2.
    EXPECT_EQ(close.BatchRowPosition(1), half);
    EXPECT_EQ(close.BatchRowPosition(2), untouched);
    EXPECT_EQ(list->GetItemText(1, CDlgPingCang::kColLots), QStringLiteral("0.10"));
    EXPECT_EQ(close.SelectedCount(), 1);
    EXPECT_EQ(close.State(), kCycleIdle);
}
