// The mini-mode quote grid over filled stores: which favourites get rows and
// subscriptions, the price and change colours, the optional columns and
// their stored switches, clicks and the context menu, and the window's
// notices and mouse clicks reaching the grid.
#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/lang/lang_public.h"
#include "data/market_data_interface.h"
#include "libs/langtext/text_res.h"
#include "platform/app_paths.h"
#include "platform/notice_codes.h"
#include "platform/profile_ini.h"
#include "shell/mini_mode_window.h"
#include "shell/mini_quote_grid.h"
#include "shell/tools/mini_grid_fixture.h"
#include "tests/support/wait_for.h"
#include "ui/controls/skin_edit_menu.h"
#include "ui/grid/trade_grid_setup.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace mini_grid_fixture;

// The three strings are the code text, the Chinese name and the trade symbol; name display mode 0
// shows the second and mode 2 the third. kB also sets the trailing fields, and its last one,
// false, makes it not tradable.
const Product kA{QStringLiteral("AUD"), QStringLiteral("澳元"), QStringLiteral("AUDUSD")};
const Product kB{QStringLiteral("BRL"), QStringLiteral("雷亚尔"), QStringLiteral("USDBRL"), 4, kForexKey, false};
const Product kC{QStringLiteral("CAD"), QStringLiteral("加元"), QStringLiteral("USDCAD")};
const Product kD{QStringLiteral("DKK"), QStringLiteral("丹麦克朗"), QStringLiteral("USDDKK")};  // never quoted

// Writes each request as a short text such as "order <code> <side>", so a test can compare the
// calls and their order with a plain string list. No real dialog opens.
class RecordingCalls : public IMiniModeCalls {
public:
    QWidget* MainWindow() override { return nullptr; }
    bool HubExists() override { return true; }
    void OpenOrderDialog(int32_t code, int side) override { calls << QStringLiteral("order %1 %2").arg(code).arg(side); }
    void ShowProductSpecification(int32_t code) override { calls << QStringLiteral("spec %1").arg(code); }
    void RefreshTradeViews() override { calls << QStringLiteral("refresh"); }
    QStringList calls;
};

class MiniQuoteGridTest : public ::testing::Test {
protected:
    // Builds the grid in the order it needs: stores and quotes first, then the grid window and its
    // four-column header, and last the MiniQuoteGrid that works on them.
    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid());
        platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/"));
        platform::SetDataDirForTesting(m_data.path() + QLatin1Char('/'));
        GetLangPublic()->SetLanguage(0);
        CTextRes::GetInstance()->SetLangType(0);
        GetConfig()->m_strUserName = QStringLiteral("griduser");
        GetConfig()->m_nNameDisplay = 0;
        GetColorManager()->m_nSkin = 1;
        GetConfig()->m_nSkin = 1;
        ResetStores();
        AddProducts({kA, kB, kC, kD});
        // The values are sell, buy, the reference price for the change, and high, followed by one
        // more price. kD gets no quote on purpose.
        PutQuote(kA, {1.1000f, 1.1003f, 1.0900f, 1.1100f, 1.0800f});
        PutQuote(kB, {5.0000f, 5.0010f, 5.0000f, 5.1000f, 4.9000f});
        PutQuote(kC, {1.3500f, 1.3504f, 1.3600f, 1.3700f, 1.3400f});
        SetMiniModeCalls(&m_calls);
        m_grid.Create(QRect(0, 0, 400, 300), &m_parent, CDlgMiniMode::kGridId);
        InitTradeGridHeader(&m_grid, 1, 4, 40609);
        m_mini = std::make_unique<MiniQuoteGrid>(&m_grid);
        m_mini->InitGridStyle();
    }
    // Subscriptions are given back and the MiniQuoteGrid destroyed while the stores still exist;
    // ReleaseStores comes after that. The remaining lines reset process-wide settings for the next
    // test.
    void TearDown() override
    {
        m_mini->ReleaseSubscriptions();
        m_mini.reset();
        SetMiniModeCalls(nullptr);
        ReleaseStores();
        DestroyUserUsageHabit();
        GetConfig()->m_strUserName.clear();
        GetConfig()->m_nNameDisplay = 0;
        GetColorManager()->m_nSkin = 0;
        GetConfig()->m_nSkin = 0;
    }

    // The up and down colours depend on the user's colour mode, so tests ask the colour manager
    // instead of fixing red or green.
    static COLORREF Up() { return GetColorManager()->GetUpColor(GetUserUsageHabit()->m_nUpDownColorMode); }
    static COLORREF Down() { return GetColorManager()->GetDownColor(GetUserUsageHabit()->m_nUpDownColorMode); }
    // Gives the ids of the optional columns from left to right, read from the item data of the
    // header row. The base columns are left out.
    std::vector<int32_t> HeaderIds() const
    {
        std::vector<int32_t> ids;
        for (int c = MiniQuoteGrid::kBaseColumns; c < m_grid.GetColumnCount(); ++c)
            ids.push_back(static_cast<int32_t>(m_grid.GetItemData(0, c)));
        return ids;
    }
    // Does what a live quote does: the store changes first, then the grid is told the code.
    // Calling PutQuote alone changes the store but not the row.
    void Quote(const Product& p, float sell, float buy, float prevClose = 1.0f)
    {
        PutQuote(p, {sell, buy, prevClose, sell, sell});
        m_mini->OnQuoteChanged(p.Id());
    }
    // A setting.ini, so switches load and save.
    void CreateSettings()
    {
        // QFile does not create missing folders, so the path has to exist before the open.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(CUserUsageHabit::SettingPath()).absolutePath()));
        QFile file(CUserUsageHabit::SettingPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file has no MiniGridTitle section, so every column switch loads as off.
        file.write("[MZSM]\nNotShowAgain=1\n");
    }

    // Members are destroyed in reverse order: m_mini before the grid it points to, and the grid
    // before its parent. If the parent went first, Qt would try to delete a child that is a member
    // here.
    QTemporaryDir m_data;
    RecordingCalls m_calls;
    QWidget m_parent;
    CtrlDll::CGridCtrl2 m_grid;
    std::unique_ptr<MiniQuoteGrid> m_mini;
};

TEST_F(MiniQuoteGridTest, OnlyAllowedQuotedFavouritesGetRowsAndHoldTheSubscriptions)
{
    // The favourites are given in reverse, so the expected order of kA before kC can only come
    // from the sort by code text.
    SetFavourites({kD, kC, kB, kA});
    ASSERT_EQ(m_mini->RefreshCustomProductList(), 2);
    // Not tradable (B) and without a quote (D) are skipped; rows by code text.
    EXPECT_EQ(m_mini->ShownCodes(), (std::vector<int32_t>{kA.Id(), kC.Id()}));
    ASSERT_EQ(m_grid.GetRowCount(), 3);
    EXPECT_EQ(m_grid.GetItemText(1, 0), QStringLiteral("澳元"));
    EXPECT_EQ(m_grid.GetItemText(1, 1), QStringLiteral("1.1000"));
    EXPECT_EQ(m_grid.GetItemText(1, 2), QStringLiteral("1.1003"));
    EXPECT_EQ(m_grid.GetItemText(1, 3), QStringLiteral("0.3"));  // 3 points at pips ratio 10
    EXPECT_EQ(m_grid.GetItemData(2, 0), kC.Id());
    EXPECT_EQ(m_mini->FindProductRow(kC.Id()), 2);
    EXPECT_EQ(m_mini->FindProductRow(kB.Id()), -1);

    CSubscribeManager& subs = GetDataInterface()->Subscriptions();
    // A second refresh gives back what the first took: one reference each.
    m_mini->RefreshCustomProductList();
    std::vector<int32_t> shown = m_mini->ShownCodes();
    // ShownCodes follows the rows, while the live codes are compared here in ascending order, so
    // the copy is sorted first.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(subs.GetLiveCodes(), shown);
    // A refresh that subscribed again without releasing would leave a count of 2.
    EXPECT_EQ(subs.RefCount(kA.Id()), 1);

    // An empty block leaves the header and none of the grid's codes subscribed.
    SetFavourites({});
    // The return value counts product rows only, so it is 0 while the grid still has its header
    // row.
    EXPECT_EQ(m_mini->RefreshCustomProductList(), 0);
    EXPECT_EQ(m_grid.GetRowCount(), 1);
    EXPECT_EQ(m_grid.GetItemText(0, 3), QStringLiteral("点差"));
    EXPECT_TRUE(subs.GetLiveCodes().empty());
    EXPECT_TRUE(m_mini->ShownCodes().empty());
}

TEST_F(MiniQuoteGridTest, PriceBackgroundsFollowTheMoveAgainstTheCachedQuote)
{
    SetFavourites({kA});
    m_mini->RefreshCustomProductList();
    const int row = 1;
    // First sight of the product: no remembered direction, grey.
    EXPECT_EQ(m_grid.GetItemBkColour(row, 1), 0x7F7F7Fu);
    EXPECT_EQ(m_grid.GetItemBkColour(row, 2), 0x7F7F7Fu);

    // Each step is compared with the prices of the step before, so the order matters: sell goes
    // from 1.1000 to 1.1010 (up), then to 1.1005 (down). In the last step sell rises by only
    // 0.00001, which counts as no move, while buy rises by a full 0.0010; the two cells are
    // coloured separately.
    struct Step {
        float sell, buy;
        COLORREF sellBack, buyBack;
    } steps[] = {
        {1.1010f, 1.1013f, Up(), Up()},       // both up
        {1.1005f, 1.1010f, Down(), Down()},   // both down
        {1.1005f, 1.1010f, Down(), Down()},   // nothing moved: the product's remembered direction
        {1.10051f, 1.1020f, Down(), Up()},    // sell within the tolerance of 4 digits, buy up
    };
    for (const Step& s : steps) {
        Quote(kA, s.sell, s.buy);
        EXPECT_EQ(m_grid.GetItemBkColour(row, 1), s.sellBack) << s.sell;
        EXPECT_EQ(m_grid.GetItemBkColour(row, 2), s.buyBack) << s.buy;
    }
    // A full refresh compares with the quote the row showed before it.
    PutQuote(kA, {1.0990f, 1.1030f, 1.0f, 1.1f, 1.0f});
    // The store already holds the new quote but no notice was sent, so the row still stands at
    // 1.10051 and 1.1020. Sell 1.0990 is below that and buy 1.1030 above, hence Down and Up.
    m_mini->RefreshCustomProductList();
    EXPECT_EQ(m_grid.GetItemBkColour(row, 1), Down());
    EXPECT_EQ(m_grid.GetItemBkColour(row, 2), Up());

    // A zero reference (the row showed no price) gives grey.
    Quote(kA, 0.0f, 0.0f);
    EXPECT_EQ(m_grid.GetItemText(row, 1), QStringLiteral("---"));
    // Going from 0 to 1.1 is a rise in numbers only; with no earlier price to compare, it must not
    // be shown as up.
    Quote(kA, 1.1f, 1.1f);
    EXPECT_EQ(m_grid.GetItemBkColour(row, 1), 0x7F7F7Fu);

    // Not finite: a dash, never "nan".
    Quote(kA, std::nanf(""), 1.1f);
    EXPECT_EQ(m_grid.GetItemText(row, 1), QStringLiteral("---"));
    // A notice for a code without a row changes nothing.
    const QString before = m_grid.GetItemText(row, 2);
    // kC has a quote but is not a favourite here, so it has no row to update.
    m_mini->OnQuoteChanged(kC.Id());
    EXPECT_EQ(m_grid.GetItemText(row, 2), before);
}

TEST(MiniTickDirectionsTest, RemembersAHundredProductsAndUpdatesThem)
{
    MiniTickDirections table;
    // Fills the table to its limit with rising prices (2.0 against a reference of 1.0).
    for (int32_t code = 1; code <= 100; ++code)
        table.Remember(code, 2.0f, 1.0f, 2);
    table.Remember(101, 2.0f, 1.0f, 2);
    // Code 101 is turned away and no older entry makes room for it; asking for it gives None, as
    // for any unknown code.
    EXPECT_EQ(table.Size(), 100u);
    EXPECT_EQ(table.Get(101), MiniTickDirections::None);
    // A full table still updates the codes it holds: 1.0 against 2.0 turns product 7 to Down.
    table.Remember(7, 1.0f, 2.0f, 2);
    EXPECT_EQ(table.Get(7), MiniTickDirections::Down);
    table.Remember(7, 1.0f, 0.0f, 2);  // a zero reference: no direction
    EXPECT_EQ(table.Get(7), MiniTickDirections::None);
    // The difference of 0.0005 is below 0.001, so it counts as no move. None replaces the rise
    // stored by the loop, so a small move clears the old direction here.
    table.Remember(8, 1.0005f, 1.0f, 2);  // within 10^-3
    EXPECT_EQ(table.Get(8), MiniTickDirections::None);
}

TEST_F(MiniQuoteGridTest, ChangeColumnTextAndColour)
{
    SetFavourites({kA});
    m_mini->RefreshCustomProductList();
    // The switches stand in column order, starting with 4003 (high), 4004 (low) and 4005 (time);
    // the change column is the sixth.
    m_mini->SetOptionalColumns({false, false, false, false, false, true});
    const int col = m_mini->FindColumnById(MiniQuoteGrid::kColumnChange);
    // With the other five off, the change column comes straight after the base columns 0 to 3.
    ASSERT_EQ(col, 4);
    const COLORREF plain = GetColorManager()->GetColor(CLR_GRID_TEXT);
    // The text is the move against the previous close in percent: 0.99 against 1.0 gives -1.00%,
    // and 1.02 gives 2.00%.
    struct Case {
        float prevClose, last;
        bool leading;
        const char* text;
        COLORREF colour;
    } cases[] = {
        {1.0f, 1.0f, true, "0.00%", GetColorManager()->GetColor(CLR_FLAT)},
        {1.0f, 0.99f, true, "-1.00%", Down()},
        {1.0f, 1.02f, true, "2.00%", Up()},
        {1.0f, 1.02f, false, "2.00%", plain},  // without the status flag no colour
    };
    for (const Case& c : cases) {
        // Clears the colour left by the case before. The last case expects plain text, and without
        // this line the Up colour of the third case would still be in the cell.
        m_grid.SetItemFgColour(1, col, plain);
        // Every price except the previous close is set to the same value, so the expected
        // percentage does not depend on which of them the column uses.
        PutQuote(kA, {c.last, c.last, c.prevClose, c.last, c.last, kQuoteTime, c.leading});
        m_mini->OnQuoteChanged(kA.Id());
        EXPECT_EQ(m_grid.GetItemText(1, col), QString::fromLatin1(c.text));
        EXPECT_EQ(m_grid.GetCell(1, col)->GetTextClr(), c.colour) << c.text;
    }
}

TEST_F(MiniQuoteGridTest, OptionalColumnsAppendInSwitchOrderAndMoveToTheEnd)
{
    SetFavourites({kA});
    m_mini->RefreshCustomProductList();
    m_mini->SetOptionalColumns({true, false, true, true, false, false});
    // Switching on the first, third and fourth gives their columns side by side, with no gap for
    // the one that is off.
    EXPECT_EQ(HeaderIds(), (std::vector<int32_t>{4003, 4005, 4006}));
    EXPECT_EQ(m_grid.GetItemText(0, 4), QStringLiteral("最高价"));
    // The cells fill with the next quote (only the change column refreshes at once).
    m_mini->OnQuoteChanged(kA.Id());
    EXPECT_EQ(m_grid.GetItemText(1, 4), QStringLiteral("1.1100"));
    EXPECT_EQ(m_grid.GetCell(1, 4)->GetTextClr(), Up());  // above the reference 1.09
    EXPECT_EQ(m_grid.GetItemText(1, 5), QStringLiteral("2023-11-14 22:13:20"));
    EXPECT_EQ(m_grid.GetItemText(1, 6), QStringLiteral("0.50%"));  // sell rate of the symbol

    // Switches 4003 off and on again. Columns that stay on keep their places, and one that is
    // newly on goes to the end, so 4003 moves from first to last.
    m_mini->SetOptionalColumns({false, false, true, true, false, false});
    m_mini->SetOptionalColumns({true, false, true, true, false, false});
    EXPECT_EQ(HeaderIds(), (std::vector<int32_t>{4005, 4006, 4003}));
    m_mini->RefreshCustomProductList();
    // After the refresh the cells follow the new header order: the time is now in column 4 and the
    // high price in column 6.
    EXPECT_EQ(m_grid.GetItemText(1, 4), QStringLiteral("2023-11-14 22:13:20"));
    EXPECT_EQ(m_grid.GetItemText(1, 6), QStringLiteral("1.1100"));
    m_mini->SetOptionalColumns({});
    EXPECT_EQ(m_grid.GetColumnCount(), 4);
}

TEST_F(MiniQuoteGridTest, SwitchesAreSavedOnlyWhenTheUsersSettingsExist)
{
    const QString path = CUserUsageHabit::SettingPath();
    // A column id sent as a command inverts that column's switch. There is no settings file yet,
    // so the change lives only in memory and no file is created.
    m_mini->OnGridCommand(MiniQuoteGrid::kColumnTime);
    EXPECT_EQ(HeaderIds(), std::vector<int32_t>{4005});  // on until the window goes
    EXPECT_FALSE(QFileInfo::exists(path));

    CreateSettings();
    m_mini->OnGridCommand(MiniQuoteGrid::kColumnLow);
    // Loaded first (all off in the file), then the one switch inverted.
    EXPECT_EQ(HeaderIds(), std::vector<int32_t>{4004});
    EXPECT_EQ(platform::ReadProfileInt(QStringLiteral("MiniGridTitle"), QStringLiteral("LowPrice"), -1, path), 1);
    // The default of -1 would show a missing key, so reading 0 proves that switches that are off
    // are written too.
    EXPECT_EQ(platform::ReadProfileInt(QStringLiteral("MiniGridTitle"), QStringLiteral("Time"), -1, path), 0);

    // A new grid takes the stored switches.
    CtrlDll::CGridCtrl2 grid;
    grid.Create(QRect(0, 0, 300, 200), &m_parent, CDlgMiniMode::kGridId);
    InitTradeGridHeader(&grid, 1, 4, 40609);
    MiniQuoteGrid other(&grid);
    // Nothing calls SetOptionalColumns on this grid; InitGridStyle alone has to bring in the
    // stored low column, as the first one after the four base columns.
    other.InitGridStyle();
    EXPECT_EQ(other.FindColumnById(MiniQuoteGrid::kColumnLow), 4);
}

TEST_F(MiniQuoteGridTest, ClicksOpenTheOrderDialogAndCycleTheLabelMode)
{
    SetFavourites({kA, kC});
    m_mini->RefreshCustomProductList();
    // Column 1 is the sell price and asks for side 1; column 2 is the buy price and asks for side
    // 0. The row decides the product: row 1 is kA and row 2 is kC.
    m_mini->OnGridClick(1, 1);
    m_mini->OnGridClick(2, 2);
    m_mini->OnGridClick(1, 3);  // the spread opens nothing
    EXPECT_EQ(m_calls.calls, (QStringList{QStringLiteral("order %1 1").arg(kA.Id()),
                                          QStringLiteral("order %1 0").arg(kC.Id())}));
    m_calls.calls.clear();
    // A click on the header of the name column changes the label mode from 0 to 2 and asks for the
    // trade views to be refreshed.
    m_mini->OnGridClick(0, 0);
    EXPECT_EQ(GetConfig()->m_nNameDisplay, 2);
    EXPECT_EQ(m_calls.calls, QStringList{QStringLiteral("refresh")});
    // The recorder only notes the refresh request, so the test refreshes the grid itself before it
    // reads the new label.
    m_mini->RefreshCustomProductList();
    EXPECT_EQ(m_grid.GetItemText(1, 0), QStringLiteral("AUDUSD"));
}

TEST_F(MiniQuoteGridTest, MenuDisablesTheSpecificationWithoutARowAndForKindThree)
{
    const Product option{QStringLiteral("OPT"), QStringLiteral("期权"), QStringLiteral("OPT"), 3, 0x080303};
    AddProducts({option});
    PutQuote(option, {2.0f, 2.1f, 2.0f, 2.0f, 2.0f});
    // The option is quoted and a favourite, so it gets a row like kA. Its disabled menu entry
    // therefore comes from the product, not from a missing row.
    SetFavourites({kA, option});
    m_mini->RefreshCustomProductList();
    m_mini->SetOptionalColumns({false, true, false, false, false, false});
    // Builds a new menu on each call, because the entries take their state from the focused row at
    // that moment. The seven actions are the specification followed by the six column switches.
    // EXPECT is used because ASSERT cannot stand in a lambda that returns a value.
    auto specEnabled = [&] {
        std::unique_ptr<CSkinMenu> menu = m_mini->BuildGridMenu(&m_parent);
        const QList<QAction*> actions = menu->actions();
        EXPECT_EQ(actions.size(), 7);
        EXPECT_TRUE(actions[2]->isChecked());   // 4004
        EXPECT_FALSE(actions[1]->isChecked());  // 4003
        return actions[0]->isEnabled();
    };
    // No cell has been focused yet, so there is no product to show a specification for.
    EXPECT_FALSE(specEnabled());
    m_grid.SetFocusCell(m_mini->FindProductRow(kA.Id()), 0);
    EXPECT_TRUE(specEnabled());
    // The command carries no product code; it takes the product of the focused row, here kA.
    m_mini->OnGridCommand(MiniQuoteGrid::kCommandSpecification);
    EXPECT_EQ(m_calls.calls, QStringList{QStringLiteral("spec %1").arg(kA.Id())});
    m_grid.SetFocusCell(m_mini->FindProductRow(option.Id()), 0);
    EXPECT_FALSE(specEnabled());
}

// The window: notices reach the rows, a mouse click on a price the calls.
TEST_F(MiniQuoteGridTest, TheWindowRoutesNoticesAndClicks)
{
    SetFavourites({kA});
    // The window has a grid of its own, so this test checks window.Grid() and leaves the fixture's
    // m_grid alone.
    CDlgMiniMode window(nullptr);
    ASSERT_TRUE(window.OnInitDialog());
    // Lets show() lay out the window, so that cells get real positions, without putting it on the
    // screen.
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.RefreshCustomProductList();
    window.show();
    PumpEvents();
    CGridCtrl* grid = window.Grid();
    ASSERT_EQ(grid->GetRowCount(), 2);
    PutQuote(kA, {1.2000f, 1.2003f, 1.0f, 1.2f, 1.0f});
    platform::SendWindowMessage(&window, platform::msg::Notify, platform::notice::QuoteChanged, kA.Id());
    // Read straight after the send with no event pump between, so the notice must have reached the
    // row before SendWindowMessage returned.
    EXPECT_EQ(grid->GetItemText(1, 1), QStringLiteral("1.2000"));
    EXPECT_EQ(grid->GetItemBkColour(1, 1), Up());

    paint::Rect cell;
    ASSERT_TRUE(grid->GetCellRect(1, 1, cell));
    // A real mouse event at the centre of the sell cell covers the whole way from the widget to
    // the order call, which the direct OnGridClick calls in the other tests skip.
    QTest::mouseClick(grid, Qt::LeftButton, {}, cell.ToQRect().center());
    PumpEvents();
    // Checks only that the order call is among the recorded ones, so other calls made by the
    // window do not matter.
    EXPECT_TRUE(m_calls.calls.contains(QStringLiteral("order %1 1").arg(kA.Id()))) << m_calls.calls.join(u',').toStdString();
    window.hide();
}

}  // namespace
