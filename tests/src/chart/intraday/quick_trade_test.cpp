// The quick-trade panel over the fixture stores and trade symbol, with
// recorders for the trading module's order calls and the disclaimer: the
// mode toggle and its saved settings, what a click or double click does in
// each mode, the order inputs from OrderInfo.ini and the symbol, the lots
// spin, the layout at the view's width and the price-button backgrounds.
#include "app/config/user_usage_habit.h"
#include "chart/intraday/trade_disclaimer_dialog.h"
#include "chart/intraday/tools/quick_trade_fixture.h"
#include "app/lang/lang_public.h"
#include "data/market_stores.h"
#include "data/server_clock.h"
#include "libs/controls/trade_edit.h"
#include "trade/hub/trading_module.h"
#include "platform/app_paths.h"
#include "platform/paint/images.h"
#include "platform/profile_ini.h"
#include "tests/src/chart/intraday/side_panel_test_fixture.h"

#include <QDir>
#include <QFile>

#include <tuple>

namespace {

using namespace side_panel_test;
using namespace quick_trade_fixture;

struct Sent {
    int32_t code;
    int side;
    int slippage;
    double lots;
};

struct RecordingQuickOrders : IQuickOrders {
    void OpenOrderDialog(int32_t codeId, int side, double) override { dialogs.emplace_back(codeId, side); }
    bool SendQuickMarketOrder(int32_t codeId, int side, int slippage, double lots) override
    {
        sent.push_back({codeId, side, slippage, lots});
        return true;
    }
    std::vector<std::pair<int32_t, int>> dialogs;
    std::vector<Sent> sent;
};

struct RecordingDisclaimer : ITradeDisclaimerDialog {
    bool RunModal() override
    {
        ++asked;
        return answer;
    }
    bool answer = true;
    int asked = 0;
};

const QString kUser = QStringLiteral("8001234");

class QuickTradeTest : public SidePanelTest {
protected:
    void SetUp() override
    {
        SidePanelTest::SetUp();
        GetConfig()->m_strUserName = kUser;
        QDir().mkpath(UserFile(QString()));
        SetQuickOrders(&m_quick);
        SetTradeDisclaimerDialog(&m_disclaimer);
        InstallSymbol(GoldSymbol());
        side_panel_fixture::PutQuote(kKindOne, side_panel_fixture::Lively(2034.5f));
    }
    void TearDown() override
    {
        m_host.reset();
        m_panes.clear();
        SetTradeDisclaimerDialog(nullptr);
        SetTradingModuleSetup({});
        RemoveSymbol();
        GetTradeData()->Settings() = TradeSettings{};
        GetTradeData()->SetCurrentAccount(QMR7_ACCOUNT_INFO{});
        CUserUsageHabit* habit = GetUserUsageHabit();
        habit->m_nTheme = habit->m_nUpDownColorMode = 0;
        habit->m_bTradeDisclaimerAgreed = false;
        GetState()->m_bGuestLogin = 0;
        GetConfig()->m_strUserName.clear();
        SidePanelTest::TearDown();
    }
    static QString UserFile(const QString& name)
    {
        return platform::DataPath(QStringLiteral("UserData/") + kUser + QLatin1Char('/') + name);
    }
    CTradeWndEx& Panel(int height = kQuickPanelHeight)
    {
        m_panel = quick_trade_fixture::AddPanel(*m_host, paint::Rect(0, 0, kQuickPanelWidth, height), kKindOne, m_panes);
        Settle();
        return *m_panel;
    }
    QPoint Centre(CPriceButtonEx& b)
    {
        return m_host->VirtualToHost(&b, QPoint(b.m_nWidth / 2, b.m_nHeight / 2));
    }
    void DoubleClick(QPoint p)
    {
        Click(m_host.get(), p);
        Send(m_host.get(), QEvent::MouseButtonDblClick, p, Qt::LeftButton);
        Send(m_host.get(), QEvent::MouseButtonRelease, p);
    }
    void PressPanel(QPoint local)
    {
        const QPoint p = m_host->VirtualToHost(m_panel, local);
        Send(m_host.get(), QEvent::MouseMove, p);
        Send(m_host.get(), QEvent::MouseButtonPress, p, Qt::LeftButton);
        Send(m_host.get(), QEvent::MouseButtonRelease, p);
    }
    void SetAccountKind(uint8_t kind)
    {
        QMR7_ACCOUNT_INFO account;
        account.Status = kind;
        GetTradeData()->SetCurrentAccount(account);
    }

    RecordingQuickOrders m_quick;
    RecordingDisclaimer m_disclaimer;
    CTradeWndEx* m_panel = nullptr;
};

TEST_F(QuickTradeTest, TheToggleCyclesBehindTheDisclaimerAndSavesOnlyTheMode)
{
    // A settings file with a key of its own and a close mode the store holds.
    const QString settings = UserFile(QStringLiteral("TradeSetting.ini"));
    platform::WriteProfileString(QStringLiteral("TradeSet"), QStringLiteral("CloseMode"), QStringLiteral("1"), settings);
    platform::WriteProfileString(QStringLiteral("TradeSet"), QStringLiteral("Spare"), QStringLiteral("keep"), settings);
    GetTradeData()->Settings().closeMode = 1;
    CTradeWndEx& panel = Panel();
    ASSERT_FALSE(panel.m_pLotsEdit->isEnabled());
    EXPECT_FALSE(panel.m_lotButtons[0].m_bEnabled);

    struct Step {
        bool answer;
        int mode, asked, text;
        bool tips;
    } const steps[] = {
        {false, 0, 1, CTradeWndEx::kTextMode0, false},  // refused: the mode stays
        {true, 2, 2, CTradeWndEx::kTextMode2, true},
        {true, 1, 3, CTradeWndEx::kTextMode1, true},
        {true, 0, 3, CTradeWndEx::kTextMode0, false},  // out of one-click mode asks nothing
    };
    for (const Step& s : steps) {
        m_disclaimer.answer = s.answer;
        Click(m_host.get(), Centre(panel.m_modeButton));
        SCOPED_TRACE(s.mode);
        EXPECT_EQ(GetTradeData()->Settings().tradeMode, s.mode);
        EXPECT_EQ(m_disclaimer.asked, s.asked);
        EXPECT_EQ(panel.m_modeButton.m_strText, LoadTextRes(s.text));
        EXPECT_EQ(panel.m_buyButton.m_strTip.isEmpty(), !s.tips);
        EXPECT_EQ(panel.m_pLotsEdit->isEnabled(), s.mode != 0);
        EXPECT_EQ(panel.m_lotButtons[7].m_bEnabled, s.mode != 0);
    }
    EXPECT_EQ(platform::ReadProfileInt(QStringLiteral("TradeSet"), QStringLiteral("TradeMode"), -1, settings), 0);
    EXPECT_EQ(platform::ReadProfileInt(QStringLiteral("TradeSet"), QStringLiteral("CloseMode"), -1, settings), 1);
    EXPECT_EQ(platform::ReadProfileString(QStringLiteral("TradeSet"), QStringLiteral("Spare"), QString(), settings, 64),
              QStringLiteral("keep"));

    // Agreed once: no more questions. A guest's toggle does nothing.
    GetUserUsageHabit()->m_bTradeDisclaimerAgreed = true;
    Click(m_host.get(), Centre(panel.m_modeButton));
    EXPECT_EQ(GetTradeData()->Settings().tradeMode, 2);
    EXPECT_EQ(m_disclaimer.asked, 3);
    GetState()->m_bGuestLogin = 1;
    Click(m_host.get(), Centre(panel.m_modeButton));
    EXPECT_EQ(GetTradeData()->Settings().tradeMode, 2);
}

TEST_F(QuickTradeTest, ClicksActByTheStoredMode)
{
    CTradeWndEx& panel = Panel();
    panel.m_pLotsEdit->SetWindowTextW(QStringLiteral("0.30"));

    // Mode 0: the order dialog on the button's side; a quick lot does nothing.
    Click(m_host.get(), Centre(panel.m_sellButton));
    Click(m_host.get(), Centre(panel.m_buyButton));
    EXPECT_EQ(m_quick.dialogs, (std::vector<std::pair<int32_t, int>>{{kKindOne, 1}, {kKindOne, 0}}));
    Click(m_host.get(), Centre(panel.m_lotButtons[4]));
    EXPECT_EQ(panel.m_pLotsEdit->GetWindowTextW(), QStringLiteral("0.30"));
    EXPECT_TRUE(m_quick.sent.empty());

    // Mode 1 (read at the click): each click sends, with the account kind's
    // maximum slippage; an unknown kind takes the first.
    GetTradeData()->Settings().tradeMode = 1;
    panel.LoadTradeModeTexts();
    for (auto [kind, slippage] : {std::pair{0, 30}, std::pair{4, 20}, std::pair{2, 10}, std::pair{7, 30}}) {
        SetAccountKind(uint8_t(kind));
        m_quick.sent.clear();
        Click(m_host.get(), Centre(panel.m_sellButton));
        ASSERT_EQ(m_quick.sent.size(), 1u) << kind;
        EXPECT_EQ(m_quick.sent[0].side, 1);
        EXPECT_EQ(m_quick.sent[0].slippage, slippage) << kind;
        EXPECT_DOUBLE_EQ(m_quick.sent[0].lots, 0.3);
    }
    // A quick lot sets the edit; a double click sends once, from its first press.
    Click(m_host.get(), Centre(panel.m_lotButtons[4]));
    EXPECT_EQ(panel.m_pLotsEdit->GetWindowTextW(), QStringLiteral("1.00"));
    m_quick.sent.clear();
    DoubleClick(Centre(panel.m_buyButton));
    ASSERT_EQ(m_quick.sent.size(), 1u);
    EXPECT_EQ(m_quick.sent[0].side, 0);
    EXPECT_DOUBLE_EQ(m_quick.sent[0].lots, 1.0);

    // Mode 2: a click sends nothing, a double click once with the slippage edit's value.
    GetTradeData()->Settings().tradeMode = 2;
    panel.m_pSlippageEdit->SetWindowTextW(QStringLiteral("12"));
    m_quick.sent.clear();
    Click(m_host.get(), Centre(panel.m_buyButton));
    EXPECT_TRUE(m_quick.sent.empty());
    DoubleClick(Centre(panel.m_sellButton));
    ASSERT_EQ(m_quick.sent.size(), 1u);
    EXPECT_EQ(m_quick.sent[0].side, 1);
    EXPECT_EQ(m_quick.sent[0].slippage, 12);
    EXPECT_DOUBLE_EQ(m_quick.sent[0].lots, 1.0);

    // Mode 1 without a trade symbol at the click: nothing is sent.
    GetTradeData()->Settings().tradeMode = 1;
    RemoveSymbol();
    m_quick.sent.clear();
    Click(m_host.get(), Centre(panel.m_buyButton));
    EXPECT_TRUE(m_quick.sent.empty());
}

TEST_F(QuickTradeTest, OrderInputsComeFromOrderInfoAndTheSymbol)
{
    struct Case {
        const char* band;
        const char* hands;
        uint16_t maxSlippage;
        const char* slippage;
        const char* lots;
    } const cases[] = {
        {"50", "0.2", 30, "30", "0.20"},     // above the maximum: cut to it
        {"0", "0.2", 30, "30", "0.20"},      // 0: the maximum
        {"12", "0", 30, "12", "0.01"},       // below the minimum volume: the minimum
        {"-5", "1.5x", 30, "30", "1.50"},    // read leniently; negative is above every maximum
        {"abc", "80", 30, "30", "50.00"},    // no number: 0; above the maximum volume: the maximum
        {"7", "0.5", 0, "1", "0.50"},        // a maximum of 0 counts as 1
    };
    const QString orderInfo = UserFile(QStringLiteral("OrderInfo.ini"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.band) + " " + c.hands);
        platform::WriteProfileString(QStringLiteral("XAUUSD"), QStringLiteral("Band"), QString::fromLatin1(c.band), orderInfo);
        platform::WriteProfileString(QStringLiteral("XAUUSD"), QStringLiteral("Hands"), QString::fromLatin1(c.hands), orderInfo);
        QMR7_DATA_SYMBOL symbol = GoldSymbol();
        symbol.uRange_ = c.maxSlippage;
        InstallSymbol(symbol);
        CTradeWndEx& panel = Panel();
        EXPECT_EQ(panel.m_pSlippageEdit->GetWindowTextW(), QString::fromLatin1(c.slippage));
        EXPECT_EQ(panel.m_pLotsEdit->GetWindowTextW(), QString::fromLatin1(c.lots));
        EXPECT_DOUBLE_EQ(panel.m_pLotsEdit->Maximum(), 50.0);
    }
}

TEST_F(QuickTradeTest, AnUpdatedSymbolCutsTheSlippageToItsNewMaximum)
{
    CTradeWndEx& panel = Panel();
    ASSERT_EQ(panel.m_pSlippageEdit->GetWindowTextW(), QStringLiteral("30"));
    QMR7_DATA_SYMBOL lower = GoldSymbol();
    lower.uRange_ = 10;
    InstallSymbol(lower);
    panel.ClampSlippage(kSymbolId + 1);  // another symbol: nothing
    EXPECT_EQ(panel.m_pSlippageEdit->GetWindowTextW(), QStringLiteral("30"));
    panel.ClampSlippage(kSymbolId);
    EXPECT_EQ(panel.m_pSlippageEdit->GetWindowTextW(), QStringLiteral("10"));
}

TEST_F(QuickTradeTest, WithoutARegisteredDialogTheModulesQuestionAsks)
{
    struct Questions : ITradeModuleUi {
        bool ConfirmQuestion(const QString& text, const QString& caption) override
        {
            asked.push_back(caption + QLatin1Char('|') + text);
            return answer;
        }
        std::vector<QString> asked;
        bool answer = false;
    } questions;
    TradingModuleSetup setup;
    setup.ui = &questions;
    SetTradingModuleSetup(std::move(setup));
    SetTradeDisclaimerDialog(nullptr);
    CTradeWndEx& panel = Panel();
    panel.ToggleTradeMode();
    EXPECT_EQ(GetTradeData()->Settings().tradeMode, 0);
    questions.answer = true;
    panel.ToggleTradeMode();
    EXPECT_EQ(GetTradeData()->Settings().tradeMode, 2);
    ASSERT_EQ(questions.asked.size(), 2u);
    EXPECT_FALSE(LoadTextRes(CTradeWndEx::kTextDisclaimerQuestion).isEmpty());
    // A plain question is no agreement: the next step asks again.
    EXPECT_FALSE(GetUserUsageHabit()->m_bTradeDisclaimerAgreed);
}

TEST_F(QuickTradeTest, QuickLotLabelsAndCount)
{
    for (auto [lots, label] : {std::pair{1.0, "1"}, std::pair{0.5, "0.50"}, std::pair{10.0, "10"},
                               std::pair{0.05, "0.05"}})
        EXPECT_EQ(CTradeWndEx::QuickLotLabel(lots), QString::fromLatin1(label));

    QMR7_DATA_SYMBOL many = GoldSymbol();
    many.lotChoices.push_back({20.0});  // nine: the first eight are shown
    InstallSymbol(many);
    CTradeWndEx& panel = Panel();
    EXPECT_EQ(panel.m_nQuickLotCount, 8);
    EXPECT_EQ(panel.m_lotButtons[7].m_strText, QStringLiteral("10"));
    EXPECT_TRUE(m_host->IsVirtualWndVisible(&panel.m_lotButtons[7]));

    QMR7_DATA_SYMBOL none = GoldSymbol();
    none.lotChoices.clear();
    InstallSymbol(none);
    panel.SetProduct(kKindOne);
    EXPECT_EQ(panel.m_nQuickLotCount, 0);
    for (CPriceButtonEx& b : panel.m_lotButtons) {
        EXPECT_FALSE(m_host->IsVirtualWndVisible(&b));
        EXPECT_TRUE(b.m_strText.isEmpty());
    }
}

TEST_F(QuickTradeTest, TheSpinKeepsTheLotsWithinMinimumAndMaximum)
{
    QMR7_DATA_SYMBOL symbol = GoldSymbol();
    symbol.minVolume = 0.1;
    symbol.volumeStep = 0.1;
    symbol.maxVolume = 1;
    InstallSymbol(symbol);
    GetTradeData()->Settings().tradeMode = 1;
    CTradeWndEx& panel = Panel();
    const QPoint up(165, 123), down(165, 132);
    struct Case {
        const char* before;
        QPoint at;
        const char* after;
    } const cases[] = {
        {"0.10", down, "0.10"},  // at the minimum: nothing
        {"0.15", down, "0.10"},  // within a step of it: the minimum exactly
        {"0.50", down, "0.40"},
        {"0.95", up, "1.00"},    // never past the maximum
        {"1.00", up, "1.00"},
    };
    for (const Case& c : cases) {
        panel.m_pLotsEdit->SetWindowTextW(QString::fromLatin1(c.before));
        PressPanel(c.at);
        EXPECT_EQ(panel.m_pLotsEdit->GetWindowTextW(), QString::fromLatin1(c.after)) << c.before;
    }
    // Mode 0: the spin is off with the edit.
    GetTradeData()->Settings().tradeMode = 0;
    panel.UpdateEnableState();
    panel.m_pLotsEdit->SetWindowTextW(QStringLiteral("0.50"));
    PressPanel(up);
    PressPanel(down);
    EXPECT_EQ(panel.m_pLotsEdit->GetWindowTextW(), QStringLiteral("0.50"));
}

TEST_F(QuickTradeTest, LayoutAtTheViewsWidth)
{
    CTradeWndEx& panel = Panel(kQuickPanelHeightWithExpiry);
    const paint::Rect sell = m_host->GetVirtualWndRect(&panel.m_sellButton);
    const paint::Rect buy = m_host->GetVirtualWndRect(&panel.m_buyButton);
    EXPECT_EQ(std::tuple(sell.left, sell.Width(), buy.left, buy.Width()), std::tuple(5, 142, 153, 142));
    const paint::Rect lot0 = m_host->GetVirtualWndRect(&panel.m_lotButtons[0]);
    const paint::Rect lot1 = m_host->GetVirtualWndRect(&panel.m_lotButtons[1]);
    EXPECT_EQ(lot1.left - lot0.left, 36);
    EXPECT_EQ(lot0.Width(), 33);
    EXPECT_EQ(panel.m_pLotsEdit->geometry(), QRect(110, 120, 50, 16));
    // The expiry value ends inside the panel's width, not at its height.
    EXPECT_EQ(panel.m_layout.expiryValue.right, kQuickPanelWidth - 10);
}

TEST_F(QuickTradeTest, ExpiryRowAndContractTitle)
{
    InstallSymbol(GoldSymbol(true));
    CTradeWndEx& panel = Panel(kQuickPanelHeightWithExpiry);
    panel.SetShowExpiry(true);
    EXPECT_EQ(panel.m_strExpiry, FormatDisplayTime(GoldSymbol(true).endtime));
    // A symbol without both times keeps the text; without a symbol it is cleared.
    InstallSymbol(GoldSymbol(false));
    panel.SetShowExpiry(true);
    EXPECT_EQ(panel.m_strExpiry, FormatDisplayTime(GoldSymbol(true).endtime));
    RemoveSymbol();
    panel.SetShowExpiry(true);
    EXPECT_TRUE(panel.m_strExpiry.isEmpty());
}

TEST_F(QuickTradeTest, PriceButtonsShowPricesAndTheirLastMove)
{
    CTradeWndEx& panel = Panel();
    // The label's first character, then the price: the split painter's form.
    EXPECT_EQ(panel.m_sellButton.m_strText, LoadTextRes(CTradeWndEx::kTextSell).left(1) + QStringLiteral(" 2034.70"));
    EXPECT_TRUE(panel.m_sellButton.m_bitmap.isNull()) << "no move yet";

    const auto push = [&](float sell, float buy) {
        // A stored quote keeps its buy and sell prices: stored anew.
        GetData()->MarketData().Clear();
        side_panel_fixture::PutQuote(kKindOne, side_panel_fixture::Lively(2034.5f).Set(10, sell).Set(9, buy));
        panel.UpdateData(kKindOne);
    };
    const QImage rise = paint::LoadBitmapResource(703, paint::kKeyMagenta);
    const QImage fall = paint::LoadBitmapResource(702, paint::kKeyMagenta);
    push(2035.0f, 2034.0f);  // sell up, buy down (theme 0, green rises)
    EXPECT_EQ(panel.m_sellButton.m_bitmap, rise);
    EXPECT_EQ(panel.m_buyButton.m_bitmap, fall);
    push(2035.0f, 2034.0f);  // unchanged: the last backgrounds stay
    EXPECT_EQ(panel.m_sellButton.m_bitmap, rise);
    EXPECT_EQ(panel.m_buyButton.m_bitmap, fall);
    EXPECT_EQ(panel.GetPriceTickBitmap(2035.0f, 2034.0f), 703);
    GetUserUsageHabit()->m_nTheme = 1;
    GetUserUsageHabit()->m_nUpDownColorMode = 1;
    EXPECT_EQ(panel.GetPriceTickBitmap(2035.0f, 2034.0f), 682);
    EXPECT_EQ(panel.GetPriceTickBitmap(2033.0f, 2034.0f), 683);

    // No quote: the buttons lose their texts.
    GetData()->MarketData().Clear();
    panel.UpdateData(kKindOne);
    EXPECT_TRUE(panel.m_sellButton.m_strText.isEmpty());
    EXPECT_TRUE(panel.m_buyButton.m_strText.isEmpty());
}

TEST_F(QuickTradeTest, DestroyingThePanelCancelsItsQuoteRequest)
{
    CTradeWndEx& panel = Panel();
    const uint32_t request = panel.m_nRequestId;
    ASSERT_NE(request, 0u);
    m_host.reset();
    m_panes.clear();
    EXPECT_NE(std::find(m_cancelled.begin(), m_cancelled.end(), request), m_cancelled.end());
}

}  // namespace
