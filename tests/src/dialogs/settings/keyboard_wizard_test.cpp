// The keyboard wizard pop-up over a fixture dictionary: where it opens, what
// Enter does with a product, formula or hot-key row, and its hiding.
#include "dialogs/settings/keyboard_wizard.h"
#include "settings_test_support.h"

#include "app/gui/keyboard_dispatch.h"
#include "app/hotkeys/hot_key_table.h"
#include "data/kb_wizard_market_searches.h"
#include "data/market_stores.h"
#include "platform/command_ids.h"
#include "shell/page_param.h"
#include "shell/placeholder_views.h"
#include "ui/controls/kb_wizard.h"
#include "ui/grid/custom_list_ctrl.h"

#include <QLineEdit>
#include <QTest>

namespace keyboard_wizard_test {

using namespace settings_test;

// The function number of the fixture's one hot key; the hot-key row test expects it to arrive as
// platform::cmd::FullScreen.
constexpr int kFullScreen = 40;

class RecordingChart : public PlaceholderChartView {
public:
    void ApplyIndicator(const QString& name) override { applied << name; }
    QStringList applied;
};

// Reports whatever window the test has put into active, with that window's own type, or Empty when
// there is none.
class WizardFrame : public StubMainFrame {
public:
    QWidget* MainWindow() override { return &main; }
    QObject* ActiveBusinessWindow() override { return active; }
    int ActiveBusinessType() override { return active ? active->GetType() : BusinessWindowType::Empty; }
    CommandRecordingMain main;
    IBusinessWnd* active = nullptr;
};

// Takes the place of the workspace page and keeps what the wizard sends. Entry i of records was
// sent by entry i of senders, so the two lists must be cleared together.
class RecordingPage : public IKeyAngelPage {
public:
    // Without a window the answer is false, whatever onPage says.
    bool IsOnCurrentPage(IBusinessWnd* wnd) override { return onPage && wnd; }
    int SetProductToAll(std::unique_ptr<PageParam> record, IBusinessWnd* sender) override
    {
        records.push_back(std::move(record));
        senders.push_back(sender);
        return 1;
    }
    bool onPage = true;
    std::vector<std::unique_ptr<PageParam>> records;
    std::vector<IBusinessWnd*> senders;
};

// The code serves as the name in all three language slots too, so a search finds the same text
// whichever of them it reads.
SymbolInfo Product(int32_t codeId, const char* code, uint32_t market)
{
    SymbolInfo s;
    s.codeId = codeId;
    s.code = QString::fromLatin1(code);
    s.name = s.names[0] = s.names[1] = s.names[2] = s.code;
    s.SetMarketKey(market);
    return s;
}

class KeyboardWizardTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        GetAppServices().mainFrame = &wizardFrame;
        SetKeyAngelPageForTesting(&page);
        GetData()->Dict().SetSymbols({Product(0x100101, "EURUSD", 0x080301), Product(0x100102, "GBPUSD", 0x080302)});
        SetKBWizardProductSearch(&FindWizardProducts);
        // Offers EMA for a text that occurs within its name: E and EM match, EUR and 7 do not.
        SetKBWizardFormulaSearch([](const QString& text, std::vector<KBWizardFormula>& out) {
            if (QStringLiteral("EMA").contains(text))
                out.push_back({QStringLiteral("EMA"), QStringLiteral("moving average")});
        });
        HotKeyItem key;
        key.function = kFullScreen;
        SetHotKeyText(key, QStringLiteral("7+ENTER"));
        GetConfig()->m_hotKeys = {key};

        wizardFrame.main.setGeometry(300, 200, 640, 480);
        // The main window owns both panes through setParent; the members here only point at them
        // and must not delete them.
        chart = new RecordingChart;
        chart->setParent(&wizardFrame.main);
        chart->setGeometry(0, 0, 300, 300);
        quotes = new PlaceholderQuoteList;
        quotes->setParent(&wizardFrame.main);
        wizardFrame.active = chart;
        wizardFrame.main.show();
        QApplication::setActiveWindow(&wizardFrame.main);
        service.Create();
        // The tests use Popup() without checking it, and a fatal failure in SetUp keeps the test
        // body from running.
        ASSERT_TRUE(service.Exists());
    }
    void TearDown() override
    {
        // The popup goes first, while the searches, the dictionary and the page it works with are
        // still in place.
        service.Destroy();
        SetKBWizardProductSearch({});
        SetKBWizardFormulaSearch({});
        GetData()->Dict().SetSymbols({});
        GetConfig()->m_hotKeys.clear();
        SetKeyAngelPageForTesting(nullptr);
        SettingsFixture::TearDown();
    }
    CDLGKeyAngel* Popup() const { return service.Popup(); }
    CKBWizard* Wizard() const { return Popup()->Wizard(); }
    // Opens with c, then types the rest into the wizard's edit.
    void Open(const QString& typed)
    {
        // The text must not be empty. Its first character opens the popup as a pressed key would,
        // and the rest is typed into the edit: for EUR, E opens and UR follows.
        service.ShowKeyboardWizard(typed[0]);
        QTest::keyClicks(Wizard()->Edit(), typed.mid(1));
        QCoreApplication::processEvents();
    }
    // Compares the whole text of column 0 and gives -1 when no row has it.
    int RowOf(const QString& text) const
    {
        for (int i = 0; i < Wizard()->List()->topLevelItemCount(); ++i)
            if (Wizard()->List()->topLevelItem(i)->text(0) == text)
                return i;
        return -1;
    }
    void Enter()
    {
        QTest::keyClick(Wizard()->Edit(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    WizardFrame wizardFrame;
    RecordingChart* chart = nullptr;
    PlaceholderQuoteList* quotes = nullptr;
    RecordingPage page;
    KeyAngelService service;
};

TEST_F(KeyboardWizardTest, OpensAtTheMainWindowsClientCorner)
{
    EXPECT_TRUE(Popup()->IsHiddenFlag());
    service.ShowKeyboardWizard(QChar(u'e'));
    // The popup's lower right corner meets that of the client area: in client coordinates it
    // starts at 640 - 170 = 470 and 480 - 230 = 250.
    const QPoint corner = wizardFrame.main.mapToGlobal(QPoint(640, 480));
    EXPECT_EQ(Popup()->geometry(), QRect(corner - QPoint(170, 230), QSize(170, 230)));
    EXPECT_TRUE(Popup()->isVisible());
    EXPECT_FALSE(Popup()->IsHiddenFlag());
    // The opening key was a small e and stands in the edit as a capital. The one letter is enough
    // to list both a product and a formula.
    EXPECT_EQ(Wizard()->Edit()->text(), QStringLiteral("E"));
    EXPECT_GE(RowOf(QStringLiteral("EURUSD")), 0);
    EXPECT_GE(RowOf(QStringLiteral("EMA")), 0);
}

TEST_F(KeyboardWizardTest, ProductRowGoesToTheLinkedWindowsOfThePage)
{
    // Set to 1, so that the comparison of the record's flags with the sender's sees more than two
    // zeros.
    chart->m_bMaximized = 1;
    chart->m_bLinked = 1;
    struct Case {
        IBusinessWnd* active;
        bool onPage;
        bool dictionaryKeepsIt;
        size_t records;
    };
    const Case cases[] = {
        {chart, true, true, 1},
        {quotes, true, true, 1},   // any business window of the page sends
        {chart, false, true, 0},   // not on the current page
        {nullptr, true, true, 0},  // no active window
        {chart, true, false, 0},   // the dictionary dropped the product meanwhile
    };
    for (const Case& c : cases) {
        page.records.clear();
        page.senders.clear();
        wizardFrame.active = c.active;
        page.onPage = c.onPage;
        // Refilled in each round, since a round whose dictionaryKeepsIt is false leaves the
        // dictionary empty.
        GetData()->Dict().SetSymbols({Product(0x100101, "EURUSD", 0x080301), Product(0x100102, "GBPUSD", 0x080302)});
        Open(QStringLiteral("EUR"));
        Wizard()->SelectRow(RowOf(QStringLiteral("EURUSD")));
        // Emptied only after the row was chosen, so Enter meets a selected row whose product is no
        // longer known and must send nothing.
        if (!c.dictionaryKeepsIt)
            GetData()->Dict().SetSymbols({});
        Enter();
        ASSERT_EQ(page.records.size(), c.records);
        if (c.records == 0)
            continue;
        const PageParam& r = *page.records[0];
        EXPECT_EQ(page.senders[0], c.active);
        EXPECT_EQ(r.Type(), 2);
        EXPECT_EQ(r.TotalSize(), 124);
        EXPECT_EQ(r.BaseSize(), 24);
        EXPECT_EQ(r.ReadI32(ChartPageParam::kCode), 0x100101);
        EXPECT_EQ(ChartPageParam::MarketKey(r), 0x080301u);
        // The key 0x080301 fills three bytes, and the byte after them has to be zero.
        EXPECT_EQ(r.ReadU8(ChartPageParam::kMarket + 3), 0);
        EXPECT_EQ(r.Maximized(), c.active->m_bMaximized);
        EXPECT_EQ(r.Linked(), c.active->m_bLinked);
    }
}

TEST_F(KeyboardWizardTest, FormulaRowOnlyOnAChart)
{
    // Both windows go through the same steps. The single entry in applied at the end shows that
    // the quote list's round applied nothing to the chart.
    for (IBusinessWnd* active : {static_cast<IBusinessWnd*>(quotes), static_cast<IBusinessWnd*>(chart)}) {
        wizardFrame.active = active;
        Open(QStringLiteral("EM"));
        Wizard()->SelectRow(RowOf(QStringLiteral("EMA")));
        Enter();
    }
    EXPECT_EQ(chart->applied, QStringList{QStringLiteral("EMA")});
    EXPECT_TRUE(page.records.empty());
}

TEST_F(KeyboardWizardTest, HotKeyRowRunsItsFunction)
{
    // An earlier entry named as the row's characters is not the row's.
    HotKeyItem named;
    named.function = 1;
    SetHotKeyName(named, QStringLiteral("7"));
    // Placed in front, so a search of the table by the name 7 would meet this entry first and run
    // function 1 instead of 40.
    GetConfig()->m_hotKeys.insert(GetConfig()->m_hotKeys.begin(), named);
    Open(QStringLiteral("7"));
    // No row is selected by hand here: typing 7 alone must bring the selection to the hot-key row.
    ASSERT_EQ(Wizard()->GetSelectionState(), CKBWizard::kHotKeyRow);
    Enter();
    EXPECT_EQ(wizardFrame.main.commands, std::vector<int>{platform::cmd::FullScreen});
}

TEST_F(KeyboardWizardTest, EnterOnNothingKeepsThePopup)
{
    // No product, formula or hot key of the fixture matches this text, so Enter finds an empty
    // list.
    Open(QStringLiteral("QQQ"));
    ASSERT_EQ(Wizard()->List()->topLevelItemCount(), 0);
    Enter();
    EXPECT_TRUE(Popup()->isVisible());
    EXPECT_TRUE(wizardFrame.main.commands.empty());
    EXPECT_TRUE(page.records.empty());
}

TEST_F(KeyboardWizardTest, LosingActivationHidesAndFocusesTheActiveWindow)
{
    service.ShowKeyboardWizard(QChar(u'E'));
    // The popup hides when it loses activation, so it must first have it; the check below makes
    // sure of that before the main window takes it away.
    QApplication::setActiveWindow(Popup());
    QCoreApplication::processEvents();
    ASSERT_TRUE(Popup()->isActiveWindow());
    chart->setFocusPolicy(Qt::StrongFocus);
    QApplication::setActiveWindow(&wizardFrame.main);
    QCoreApplication::processEvents();
    EXPECT_FALSE(Popup()->isVisible());
    EXPECT_TRUE(Popup()->IsHiddenFlag());
    EXPECT_EQ(QApplication::focusWidget(), chart);
    // Shown again, the same window.
    CDLGKeyAngel* first = Popup();
    service.ShowKeyboardWizard(QChar(u'G'));
    EXPECT_EQ(Popup(), first);
    EXPECT_TRUE(Popup()->isVisible());
}

}  // namespace keyboard_wizard_test
