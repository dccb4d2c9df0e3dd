// The tick-list page in a test parent that records the page commands it
// posts (maximise, restore, back), over the fixture's stores, products,
// quotes, ticks and trade symbol: the mode switch by double click, caption
// message and Esc, the layout, the page record, the refresh throttle and
// the notices it passes to its panes.
#include "app/config/user_usage_habit.h"
#include "app/lang/lang_public.h"
#include "chart/intraday/tick_list_view.h"
#include "chart/intraday/tools/quick_trade_fixture.h"
#include "chart/intraday/tools/tick_list_fixture.h"
#include "libs/controls/trade_edit.h"
#include "platform/notice_codes.h"
#include "tests/src/chart/intraday/side_panel_test_fixture.h"

#include <QDir>
#include <QKeyEvent>
#include <QPointer>

#include <memory>
#include <vector>

namespace {

using namespace side_panel_test;
using namespace quick_trade_fixture;

const QString kTickViewUser = QStringLiteral("8001234");

// The main view's part: records page commands and maximises or restores
// the page as the workspace would.
class TickViewPageParent : public platform::MessageWindow<QWidget> {
public:
    std::vector<int> commands;
    QPointer<IBusinessWnd> page;  // as the main view, only a pane still on the page

protected:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
    {
        if (m.message != platform::msg::PageCommand)
            return 0;
        commands.push_back(static_cast<int>(m.wParam));
        auto* pane = reinterpret_cast<IBusinessWnd*>(m.lParam);
        if (pane != page.data())
            return 0;
        if (m.wParam == page_cmd::Maximize)
            pane->m_bMaximized = 1;
        else if (m.wParam == page_cmd::Restore)
            pane->m_bMaximized = 0;
        return 0;
    }
};

uint32_t g_tickViewNow = 0;
uint32_t TickViewTicks()
{
    return g_tickViewNow;
}

class TickListViewTest : public SidePanelTest {
protected:
    void SetUp() override
    {
        SidePanelTest::SetUp();
        GetConfig()->m_strUserName = kTickViewUser;
        QDir().mkpath(platform::DataPath(QStringLiteral("UserData/") + kTickViewUser));
        InstallSymbol(GoldSymbol());
        side_panel_fixture::PutQuote(kKindOne, side_panel_fixture::Lively(2034.5f));
        GetState()->m_bDataEnabled = 1;
        m_parent.resize(800, 700);
    }
    void TearDown() override
    {
        m_view.reset();
        IBusinessWnd::SetTickSourceForTesting(nullptr);
        GetState()->m_bDataEnabled = 0;
        RemoveSymbol();
        GetConfig()->m_strUserName.clear();
        SidePanelTest::TearDown();
    }
    CFenbiView& View(int32_t code = kKindOne, QSize size = QSize(300, 700))
    {
        m_view = std::make_unique<CFenbiView>();
        m_parent.page = m_view.get();
        EXPECT_TRUE(m_view->Create(&m_parent, QRect(QPoint(0, 0), size)));
        m_view->SetProductWithKey(code, 0);
        m_parent.setAttribute(Qt::WA_DontShowOnScreen);
        m_parent.show();
        QCoreApplication::processEvents();
        return *m_view;
    }
    std::vector<int> TakeCommands()
    {
        QCoreApplication::processEvents();
        std::vector<int> out;
        out.swap(m_parent.commands);
        return out;
    }
    paint::Rect RectOf(CVirtualWnd& pane) { return m_view->Host()->GetVirtualWndRect(&pane); }
    bool Shown(CVirtualWnd& pane) { return m_view->Host()->IsVirtualWndVisible(&pane); }
    void DoubleClickIn(CVirtualWnd& pane)
    {
        const paint::Rect r = RectOf(pane);
        const QPoint p(r.left + r.Width() / 2, r.top + r.Height() / 2);
        CVirtualScreen* host = m_view->Host();
        Click(host, p);
        Send(host, QEvent::MouseButtonDblClick, p, Qt::LeftButton);
        Send(host, QEvent::MouseButtonRelease, p);
    }
    void Post(int notice, platform::LPARAM id)
    {
        platform::PostWindowMessage(m_view.get(), platform::msg::Notify, static_cast<platform::WPARAM>(notice), id);
        QCoreApplication::processEvents();
    }

    TickViewPageParent m_parent;
    std::unique_ptr<CFenbiView> m_view;
};

TEST_F(TickListViewTest, DoubleClickCaptionMessageAndEscSwitchListsAndPage)
{
    CFenbiView& view = View();
    ASSERT_EQ(view.Mode(), -1);
    EXPECT_TRUE(Shown(view.SmallList()));
    EXPECT_TRUE(Shown(view.TradePanel()));
    EXPECT_FALSE(Shown(view.FullList()));
    EXPECT_TRUE(view.SmallList().m_bActive);

    // Double click in the small list: full list, page maximised.
    DoubleClickIn(view.SmallList());
    EXPECT_EQ(view.Mode(), CFenbiView::kModeFull);
    EXPECT_EQ(TakeCommands(), std::vector<int>{page_cmd::Maximize});
    EXPECT_TRUE(Shown(view.FullList()));
    EXPECT_FALSE(Shown(view.SmallList()));
    EXPECT_TRUE(view.FullList().m_bActive);
    EXPECT_FALSE(view.SmallList().m_bActive);

    // Double click in the full list: back, page restored.
    DoubleClickIn(view.FullList());
    EXPECT_EQ(view.Mode(), CFenbiView::kModeSmall);
    EXPECT_EQ(TakeCommands(), std::vector<int>{page_cmd::Restore});
    EXPECT_TRUE(Shown(view.SmallList()));
    EXPECT_FALSE(Shown(view.FullList()));

    // The caption button's message toggles the same way.
    platform::PostWindowMessage(&view, CFenbiView::kToggleMessage);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.Mode(), CFenbiView::kModeFull);
    EXPECT_EQ(TakeCommands(), std::vector<int>{page_cmd::Maximize});

    // Esc on the host goes to the focus pane (the full list goes back) and
    // never to the business window's own Esc (back to the earlier view).
    ASSERT_EQ(view.Host()->GetFocusWnd(), &view.FullList());
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(view.Host(), &esc);
    EXPECT_EQ(view.Mode(), CFenbiView::kModeSmall);
    EXPECT_EQ(TakeCommands(), std::vector<int>{page_cmd::Restore});

    // Esc again, with the hidden full list still holding the focus: nothing.
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(view.Host(), &again);
    EXPECT_EQ(view.Mode(), CFenbiView::kModeSmall);
    EXPECT_TRUE(TakeCommands().empty());
}

TEST_F(TickListViewTest, PanelHeightFollowsTheExpiryFlagAndTheFullListCoversTheHost)
{
    struct Case {
        bool contract;
        int panelHeight;
    };
    for (const Case& c : {Case{false, 230}, Case{true, 250}}) {
        SCOPED_TRACE(c.contract);
        InstallSymbol(GoldSymbol(c.contract));
        CFenbiView& view = View(kKindOne, QSize(300, 700));
        EXPECT_EQ(view.m_bExpiry, c.contract ? 1 : 0);
        EXPECT_EQ(view.Host()->geometry(), QRect(1, 1, 298, 698));
        EXPECT_EQ(RectOf(view.TradePanel()), paint::Rect(0, 0, 298, c.panelHeight));
        EXPECT_EQ(RectOf(view.SmallList()), paint::Rect(0, c.panelHeight, 298, 698));
        view.SetMode(CFenbiView::kModeFull);
        EXPECT_EQ(RectOf(view.FullList()), paint::Rect(1, 1, 299, 699));
        EXPECT_TRUE(Shown(view.FullList()));
        EXPECT_FALSE(Shown(view.TradePanel()));
    }
}

TEST_F(TickListViewTest, PageRecordHoldsTheHeaderAndRestoresTheDefaultProduct)
{
    CFenbiView& view = View(kKindOne);
    view.m_bMaximized = 1;
    view.m_bLinked = 1;
    PageParamPtr record = view.GetPageParam();
    ASSERT_TRUE(record);
    ASSERT_EQ(record->Size(), 136);
    EXPECT_EQ(view.Size(), 137);
    const std::vector<int32_t> header{12, 0, 24, 136, 1, 1};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(record->ReadI32(i * 4), header[i]) << "offset " << i * 4;
    EXPECT_EQ(record->ReadBytes(24, 112), std::vector<uint8_t>(112, 0));

    // A restored page shows the configured default product, not the saved one.
    std::vector<SymbolInfo> offered = GetData()->Dict().SymbolsInCodeOrder();
    for (SymbolInfo& s : offered)
        s.companyMask = ~uint64_t(0);
    GetData()->Dict().SetSymbols(offered);
    DataSettings settings;
    settings.firstQueryId = side_panel_fixture::kKindTwo;
    SetDataSettingsForTesting(settings);
    ASSERT_EQ(GetData()->Dict().GetFirstQueryCode(), side_panel_fixture::kKindTwo);
    record->SetMaximized(0);
    view.SetPageParam(record.get());
    EXPECT_EQ(view.ShownCode(), side_panel_fixture::kKindTwo);
    EXPECT_EQ(view.m_bMaximized, 0);
    EXPECT_EQ(view.SmallList().m_nCodeId, side_panel_fixture::kKindTwo);
    EXPECT_EQ(view.TradePanel().m_nCodeId, side_panel_fixture::kKindTwo);

    // Records whose sizes run past their bytes keep the view as it is.
    view.SetProduct(kKindOne);
    for (auto spoil : {+[](PageParam& r) { r.SetBaseSize(200); }, +[](PageParam& r) { r.WriteI32(12, 4000); },
                       +[](PageParam& r) { r.SetBaseSize(-1); }}) {
        PageParamPtr bad = PageParam::Make(12, 136, 1, 1);
        spoil(*bad);
        view.SetPageParam(bad.get());
        EXPECT_EQ(view.ShownCode(), kKindOne);
        EXPECT_EQ(view.m_bMaximized, 0);
    }
    view.SetPageParam(nullptr);
    EXPECT_EQ(view.ShownCode(), kKindOne);
}

TEST_F(TickListViewTest, RefreshRunsAtMostOncePerFiveSecondsAcrossTheWrap)
{
    IBusinessWnd::SetTickSourceForTesting(&TickViewTicks);
    for (uint32_t start : {100000u, 0xFFFFF000u}) {
        SCOPED_TRACE(start);
        g_tickViewNow = start;
        CFenbiView& view = View();
        g_tickViewNow = start + 5000;
        EXPECT_EQ(view.CanRefresh(), 1);
        view.TradePanel().m_bActive = false;
        g_tickViewNow = start + 9999;  // 4999 ms later
        EXPECT_EQ(view.CanRefresh(), 0);
        EXPECT_FALSE(view.TradePanel().m_bActive);
        g_tickViewNow = start + 10000;
        EXPECT_EQ(view.CanRefresh(), 1);
        EXPECT_TRUE(view.TradePanel().m_bActive);
    }
}

TEST_F(TickListViewTest, NoticesReachThePanes)
{
    CFenbiView& view = View();
    CTradeWndEx& panel = view.TradePanel();

    // 152: the slippage above the symbol's new maximum is cut.
    ASSERT_TRUE(panel.m_pSlippageEdit);
    panel.m_pSlippageEdit->SetWindowTextW(QStringLiteral("30"));
    QMR7_DATA_SYMBOL lower = GoldSymbol();
    lower.uRange_ = 10;
    InstallSymbol(lower);
    GetTradeData()->NotifyObservers(platform::notice::TradeSymbolUpdated, kSymbolId);
    QCoreApplication::processEvents();
    EXPECT_EQ(panel.m_pSlippageEdit->GetWindowTextW(), QStringLiteral("10"));

    // 23 from the language module: the mode text and the full list's buttons.
    panel.m_modeButton.m_strText = QStringLiteral("x");
    view.FullList().m_buttons[0].m_strText.clear();
    GetLangPublic()->NotifyObservers(platform::notice::LanguageChanged);
    QCoreApplication::processEvents();
    EXPECT_NE(panel.m_modeButton.m_strText, QStringLiteral("x"));
    EXPECT_EQ(view.FullList().m_buttons[0].m_strText, LoadTextRes(6081));

    // 16 from the configuration (the view registers there for it): laid out again.
    view.Host()->MoveVirtualWnd(&view.SmallList(), paint::Rect(0, 0, 10, 10));
    GetConfig()->NotifyObservers(platform::notice::ConfigChanged);
    QCoreApplication::processEvents();
    EXPECT_EQ(RectOf(view.SmallList()), paint::Rect(0, 230, 298, 698));

    // 40: the expiry row follows the symbol the trade store holds now.
    InstallSymbol(GoldSymbol(true));
    view.SetProduct(kKindOne);
    ASSERT_FALSE(panel.m_strExpiry.isEmpty());
    RemoveSymbol();
    Post(platform::notice::TimesRedraw, 0);
    EXPECT_TRUE(panel.m_strExpiry.isEmpty());

    // 10 and 1: the ticks and the quote of the product reach the lists and the panel.
    ASSERT_TRUE(tick_list_fixture::Receive(kKindOne, tick_list_fixture::Walk(30)));
    Post(platform::notice::TicksReceived, kKindOne);
    EXPECT_GT(view.SmallList().m_ticks.count, 0);
    side_panel_fixture::PutQuote(kKindOne, side_panel_fixture::Lively(2050.0f));
    Post(platform::notice::QuoteChanged, kKindOne);
    EXPECT_TRUE(panel.m_quote.valid);
}

}  // namespace
