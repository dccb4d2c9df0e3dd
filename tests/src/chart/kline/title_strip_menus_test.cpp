// The title strip's period, chart-style, price-line and indicator menus and
// the texts of the period and style buttons.
#include "title_strip_fixture.h"

#include "app/config/user_usage_habit.h"

namespace title_strip_test {
namespace {

// Starts from a laid out strip whose chart reports period 5, so item 9 is current before a test
// chooses anything. Items are menu positions from 1 to 14, codes are the chart's period numbers,
// and the tests move between the two.
class TitleStripMenuTest : public TitleStripTest {
protected:
    void SetUp() override
    {
        TitleStripTest::SetUp();
        Resize(700);
        m_strip->UpdateModeText();  // the view's first layout builds the period texts
    }
    // Reads what the strip stored under 1, the slot that RecordingStripView reports; -1 means
    // nothing was stored.
    int MinuteType() const { return GetUserUsageHabit()->GetChartValue(1, QStringLiteral("MinuteType"), -1); }
    void ChoosePeriod(int item)
    {
        Choose(item, [&] { m_strip->ShowPeriodMenu(false); });
    }
    QString Minutes(int n) const { return QString::number(n) + LoadTextRes(7485); }
};

// Items 1 to 11 and their codes must map both ways: item 3 is code 1 and code 1 is item 3. Item 12
// switches the view's mode instead of setting a period, so it gives code 0, and codes off the
// table give item 0.
TEST_F(TitleStripMenuTest, PeriodItemsAndCodes)
{
    const int codes[] = {35, 36, 1, 2, 3, 4, 37, 38, 5, 6, 7};
    for (int item = 1; item <= 11; ++item) {
        EXPECT_EQ(CTitleWnd::PeriodCodeOfItem(item), codes[item - 1]);
        EXPECT_EQ(CTitleWnd::PeriodItemOfCode(codes[item - 1]), item);
    }
    for (int code : {0, 8, 15, 16, 17, 99})
        EXPECT_EQ(CTitleWnd::PeriodItemOfCode(code), 0) << code;
    EXPECT_EQ(CTitleWnd::PeriodCodeOfItem(12), 0);
    const std::unique_ptr<CPopupMenu> menu = m_strip->BuildPeriodMenu();
    ASSERT_EQ(menu->ItemCount(), 14);
    EXPECT_EQ(menu->TextAt(0), Minutes(1));
    EXPECT_EQ(menu->TextAt(5), Minutes(60));
    EXPECT_EQ(menu->TextAt(8), LoadLangString(2028));
    EXPECT_EQ(menu->TextAt(11), LoadTextRes(33427));
    EXPECT_EQ(m_strip->PeriodTexts().size(), 14u);
    // The menu opens with the current item checked.
    bool checked = false;
    // Choose returns the commands alone, so the check mark is read by a hook of the test's own.
    CPopupMenu::SetTrackHookForTesting([&](const CPopupMenu& m) {
        checked = m.IsCommandChecked(9);
        return 0;
    });
    m_strip->ShowPeriodMenu(false);
    EXPECT_TRUE(checked);
    EXPECT_EQ(m_strip->PeriodItem(), 9);
    EXPECT_EQ(Text(CTitleWnd::kIdPeriod), LoadLangString(2028));
}

// Item 12 moves the view to mode 1. Item 3 then has to bring it back to mode 0 and hand code 1 to
// the chart, here from mode 2, so the return does not depend on where the view was.
TEST_F(TitleStripMenuTest, PeriodMenuSwitchesModesAndRemembersTheItem)
{
    ChoosePeriod(12);
    EXPECT_EQ(m_view.calls, QStringList{Fmt("switch 1")});
    EXPECT_EQ(MinuteType(), 12);
    EXPECT_EQ(m_strip->PeriodItem(), 12);
    EXPECT_EQ(m_strip->PreviousPeriodItem(), 9);
    EXPECT_EQ(Text(CTitleWnd::kIdPeriod), LoadTextRes(33427));

    m_view.calls.clear();
    m_view.mode = 2;
    ChoosePeriod(3);
    EXPECT_EQ(m_view.calls, QStringList{Fmt("switch 0")});
    EXPECT_EQ(m_calls.last(), Fmt("kline period 1 1"));
    EXPECT_EQ(MinuteType(), 3);
    EXPECT_EQ(Text(CTitleWnd::kIdPeriod), Minutes(5));

    // A dismissed menu changes nothing.
    ChoosePeriod(0);
    EXPECT_EQ(m_strip->PeriodItem(), 3);
}

// Item 14 posts command 32899 and sets no period, so its text is provisional until
// RestorePeriodText or UpdatePeriodText follows.
TEST_F(TitleStripMenuTest, CustomPeriodTextsAndTheCancelledDialog)
{
    ChoosePeriod(3);
    ChoosePeriod(14);
    EXPECT_EQ(m_view.calls.last(), Fmt("post 32899"));
    EXPECT_EQ(m_strip->PeriodItem(), 14);
    // Cancelled: the item before and its text come back.
    m_strip->RestorePeriodText();
    EXPECT_EQ(m_strip->PeriodItem(), 3);
    EXPECT_EQ(Text(CTitleWnd::kIdPeriod), Minutes(5));

    // Accepted: the chart sets its custom period.
    ChoosePeriod(14);
    m_strip->UpdatePeriodText(16, 10);
    EXPECT_EQ(Text(CTitleWnd::kIdPeriod), QStringLiteral("10") + LoadTextRes(7485));
    // Code 16 has no item, so the custom text shows while no menu entry counts as current.
    EXPECT_EQ(m_strip->PeriodItem(), 0);
    m_strip->UpdatePeriodText(15, 3);
    EXPECT_EQ(Text(CTitleWnd::kIdPeriod), QStringLiteral("3日"));
    m_strip->UpdatePeriodText(17, 2);
    EXPECT_EQ(Text(CTitleWnd::kIdPeriod), QStringLiteral("2") + LoadTextRes(7488));
    // A code outside the table shows nothing.
    m_strip->UpdatePeriodText(8, 0);
    EXPECT_EQ(Text(CTitleWnd::kIdPeriod), QString());
    EXPECT_EQ(m_strip->PeriodItem(), 0);
    // A table code shows its item again.
    m_strip->UpdatePeriodText(4, 0);
    EXPECT_EQ(m_strip->PeriodItem(), 6);
    EXPECT_EQ(Text(CTitleWnd::kIdPeriod), Minutes(60));
}

TEST_F(TitleStripMenuTest, RestoreWithoutAnItemBeforeShowsTheCustomPeriod)
{
    GetLangPublic()->SetLanguage(2);
    m_strip->UpdateModeText();
    m_strip->UpdatePeriodText(16, 7);  // the chart's custom 7 minutes
    ChoosePeriod(14);
    ChoosePeriod(14);  // the custom item twice: no item before it to go back to
    // After the second choice item 14 is its own predecessor, so RestorePeriodText falls back to
    // the 7 minutes last given to UpdatePeriodText and sets the item to 0.
    ASSERT_EQ(m_strip->PreviousPeriodItem(), 14);
    m_strip->RestorePeriodText();
    EXPECT_EQ(m_strip->PeriodItem(), 0);
    EXPECT_EQ(Text(CTitleWnd::kIdPeriod), QStringLiteral("7 minutes"));
    GetLangPublic()->SetLanguage(0);
}

// A stored item runs as if it had been chosen from the menu. Refused are 14, which would ask for
// the custom period dialog, and numbers off the menu; they leave item 13 in place.
TEST_F(TitleStripMenuTest, StoredMinuteTypeRunsItsItem)
{
    m_strip->ApplyMinuteType(13);
    EXPECT_EQ(m_view.calls, QStringList{Fmt("switch 2")});
    EXPECT_EQ(m_strip->PeriodItem(), 13);
    EXPECT_EQ(Text(CTitleWnd::kIdPeriod), LoadTextRes(33430));
    m_view.calls.clear();
    for (int item : {14, 0, -3, 15, 1000}) {
        m_strip->ApplyMinuteType(item);
        EXPECT_TRUE(m_view.calls.isEmpty()) << item;
        EXPECT_EQ(m_strip->PeriodItem(), 13) << item;
    }
    m_strip->ApplyMinuteType(1);
    EXPECT_EQ(m_calls.last(), Fmt("kline period 35 1"));
    EXPECT_EQ(Text(CTitleWnd::kIdPeriod), Minutes(1));
}

// In mode 1 the text comes from the mode and the chart's period does not count; back in mode 0 the
// chart's code 2 gives item 4, 15 minutes.
TEST_F(TitleStripMenuTest, ModeTextFollowsTheView)
{
    m_view.mode = 1;
    m_strip->UpdateModeText();
    EXPECT_EQ(Text(CTitleWnd::kIdPeriod), LoadTextRes(33427));
    EXPECT_EQ(m_strip->PeriodItem(), 12);
    m_view.mode = 0;
    m_kline.period = 2;
    m_strip->UpdateModeText();
    EXPECT_EQ(Text(CTitleWnd::kIdPeriod), Minutes(15));
    EXPECT_EQ(m_strip->PeriodItem(), 4);
}

TEST_F(TitleStripMenuTest, ChartStyleTextAndMenu)
{
    m_strip->SetChartStyleText(3);
    EXPECT_EQ(Text(CTitleWnd::kIdStyle), LoadTextRes(63520));
    // The style number is not the command: 3 stands for 33480, the fourth entry of the menu.
    EXPECT_EQ(m_strip->StyleCommand(), 33480);
    const std::unique_ptr<CPopupMenu> menu = m_strip->BuildChartStyleMenu();
    EXPECT_EQ(Commands(*menu), (std::vector<int>{33471, 33472, 33473, 33480, 33474, 33478, 33477}));
    for (int i = 0; i < menu->ItemCount(); ++i)
        EXPECT_EQ(menu->IsCheckedAt(i), menu->CommandAt(i) == 33480) << i;
    m_strip->SetChartStyleText(7);  // outside the table: nothing
    EXPECT_EQ(m_strip->StyleCommand(), 33480);
    Choose(33477, [&] { m_strip->ShowChartStyleMenu(false); });
    // The view logs the command and answers nothing, so the new button text comes from the strip
    // itself.
    EXPECT_EQ(m_view.calls, QStringList{Fmt("style 33477")});
    EXPECT_EQ(Text(CTitleWnd::kIdStyle), LoadTextRes(63529));
}

// The flags alternate between 1 and 0, so a check mark tied to the neighbouring flag would show.
TEST_F(TitleStripMenuTest, PriceLineMenuByModeAndFlags)
{
    m_shell.flags.BidPrice = 1;
    m_shell.flags.AskPrice = 0;
    m_shell.flags.DealLine = 1;
    m_shell.flags.DealAverageLine = 0;
    std::unique_ptr<CPopupMenu> menu = m_strip->BuildPriceLineMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Commands(*menu), (std::vector<int>{40012, 40013, 0, 40023, 40015, 0, 40017}));
    EXPECT_TRUE(menu->IsCommandChecked(40012));
    EXPECT_FALSE(menu->IsCommandChecked(40013));
    EXPECT_TRUE(menu->IsCommandChecked(40023));
    EXPECT_FALSE(menu->IsCommandChecked(40015));
    EXPECT_EQ(menu->TextAt(0), QStringLiteral("买价线"));
    for (int mode : {1, 2}) {
        m_view.mode = mode;
        menu = m_strip->BuildPriceLineMenu();
        ASSERT_NE(menu, nullptr);
        // Entries 40023 and 40015 go in these modes while both separators stay, so two zeros stand
        // side by side. A zero may also be a popup, hence the check of the item's kind.
        EXPECT_EQ(Commands(*menu), (std::vector<int>{40012, 40013, 0, 0, 40017})) << mode;
        EXPECT_EQ(menu->ItemAt(2)->kind, CPopupMenu::Item::Separator);
    }
    Choose(40017, [&] { m_strip->ShowPriceLineMenu(); });
    EXPECT_EQ(m_view.calls, QStringList{Fmt("post 40017")});
    GetLangPublic()->SetLanguage(2);
    EXPECT_EQ(m_strip->BuildPriceLineMenu()->TextAt(0), QStringLiteral("Bid line"));
}

// Mode 0 starts with text 6068, modes 1 and 2 start at 6069, and mode 4 has no indicator menu at
// all.
TEST_F(TitleStripMenuTest, IndicatorMenuIsTheTemplatesChoiceFilledForTheMode)
{
    std::unique_ptr<CPopupMenu> menu = m_strip->BuildIndicatorMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_GE(menu->ItemCount(), 4);
    EXPECT_EQ(menu->TextAt(0), LoadLangString(6068));
    EXPECT_EQ(menu->TextAt(1), LoadLangString(6069));
    EXPECT_EQ(menu->TextAt(2), LoadLangString(6070));
    for (int mode : {1, 2}) {
        m_view.mode = mode;
        menu = m_strip->BuildIndicatorMenu();
        ASSERT_NE(menu, nullptr) << mode;
        EXPECT_EQ(menu->TextAt(0), LoadLangString(6069));
        EXPECT_EQ(menu->TextAt(1), LoadLangString(6070));
    }
    m_view.mode = 4;
    EXPECT_EQ(m_strip->BuildIndicatorMenu(), nullptr);
    m_view.mode = 0;
    Choose(41000, [&] { m_strip->ShowIndicatorMenu(); });
    ASSERT_EQ(m_view.calls.size(), 1);
    EXPECT_TRUE(m_view.calls[0].startsWith(Fmt("indicator 41000 of "))) << m_view.calls[0].toStdString();
}

}  // namespace
}  // namespace title_strip_test
