// The column chooser over the configuration's catalogues and column lists.
#include "dialogs/settings/column_chooser_dlg.h"
#include "tests/src/dialogs/settings/settings_test_support.h"

#include "app/catalogues/stock_public.h"
#include "trade/store/trade_data.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

using namespace settings_test;

// Outside the anonymous namespace: the tests derive from it in unity builds too.
class ColumnChooserTest : public SettingsFixture {
protected:
    // The same keys go into the store through SetIds and into the tabs through Tabs, so a tab
    // shows the list stored under its key.
    static constexpr int kForex = 0x080301, kMetals = 0x080302, kEnergy = 0x080303;

    // The column lists live in a shared store, so each test starts from the defaults and then
    // overwrites the lists it needs.
    void SetUp() override
    {
        SettingsFixture::SetUp();
        GetLangPublic()->SetLanguage(0);
        GetStockPublic()->Init();  // the default lists and catalogues
    }
    // Lists stored by a test would otherwise stay in the shared store for whatever runs next. They
    // are reset while the base fixture is still up.
    void TearDown() override
    {
        GetStockPublic()->Init();
        SettingsFixture::TearDown();
    }

    static ColumnList List(int key) { return GetStockPublic()->GetColumnList(key); }
    // The width is derived from the id as 60 + id, so expected widths can be worked out: id 8
    // gives 68, id 3 gives 63, id 21 gives 81.
    static void SetIds(int key, const std::vector<int>& ids)
    {
        ColumnList list;
        for (int id : ids)
            list.push_back({id, 60 + id});
        GetStockPublic()->SetListColumns(key, list);
    }
    // The column id of a row is its Qt::UserRole data. The result keeps the row order, so
    // comparing two results checks order as well as content.
    static std::vector<int> Ids(const QListWidget* list)
    {
        std::vector<int> out;
        for (int i = 0; i < list->count(); ++i)
            out.push_back(list->item(i)->data(Qt::UserRole).toInt());
        return out;
    }
    // Gives -1 for an id that is not listed. Such a value must not reach Select, because
    // QListWidget::item returns null for it.
    static int RowOf(const QListWidget* list, int id)
    {
        const std::vector<int> ids = Ids(list);
        const auto it = std::find(ids.begin(), ids.end(), id);
        return it == ids.end() ? -1 : int(it - ids.begin());
    }
    // Replaces the selection through the items, without a mouse or key event. The rows must exist,
    // as item(r) is dereferenced unchecked.
    static void Select(QListWidget* list, const std::vector<int>& rows)
    {
        list->clearSelection();
        for (int r : rows)
            list->item(r)->setSelected(true);
    }
    // The position in keys becomes the tab index and the caption: the third key is tab 2, named
    // "Tab2". A key may repeat, since the map goes by index and not by key.
    static std::map<int, PageTabInfo> Tabs(const std::vector<int>& keys)
    {
        std::map<int, PageTabInfo> tabs;
        for (size_t i = 0; i < keys.size(); ++i)
            tabs[int(i)] = PageTabInfo{QStringLiteral("Tab%1").arg(i), 0, keys[i]};
        return tabs;
    }
    // An open chooser over tabs of these keys, on the given tab.
    std::unique_ptr<CEditColumn> Open(const std::vector<int>& keys, int tab = 0)
    {
        // The starting tab is given before there are tabs; SetColumns then fills them, and the
        // dialog is shown last so that real clicks reach it.
        auto dialog = std::make_unique<CEditColumn>(nullptr, tab);
        dialog->SetColumns(Tabs(keys));
        dialog->show();
        return dialog;
    }
};

namespace {

TEST_F(ColumnChooserTest, TheVolumeColumnIsNeitherAddedNorRemoved)
{
    // The volume column, id 30, is in the forex list but not in the default metals list. One
    // dialog can thus try the removal on tab 0 and the adding on tab 1.
    SetIds(kForex, {8, 3, 30, 2});
    auto dialog = Open({kForex, kMetals}, 1);
    ASSERT_EQ(dialog->CurrentTab(), 1);
    const int volume = RowOf(dialog->m_pAvailable, CEditColumn::kVolumeColumn);
    ASSERT_GE(volume, 0) << "the metals tab offers the volume column";
    const std::vector<int> chosen = Ids(dialog->m_pChosen), available = Ids(dialog->m_pAvailable);
    // An ordinary row is selected together with the volume row. The add is refused as a whole: one
    // message appears and the ordinary row does not move either.
    Select(dialog->m_pAvailable, {0, volume});
    Click(dialog->m_pAdd);
    EXPECT_EQ(messages.texts, QStringList{LoadTextRes(64112)});
    EXPECT_EQ(Ids(dialog->m_pChosen), chosen);
    EXPECT_EQ(Ids(dialog->m_pAvailable), available);

    dialog->m_pTabBar->setCurrentIndex(0);
    ASSERT_EQ(Ids(dialog->m_pChosen), (std::vector<int>{8, 3, 30, 2}));
    // Rows 2 and 3 are ids 30 and 2. Id 2 could go by itself, but it stays because the volume row
    // is in the same selection.
    Select(dialog->m_pChosen, {2, 3});
    Click(dialog->m_pRemove);
    // The recorder still holds the message from the refused add, so two means that the removal
    // brought one more.
    EXPECT_EQ(messages.texts.size(), 2);
    EXPECT_EQ(Ids(dialog->m_pChosen), (std::vector<int>{8, 3, 30, 2}));
    EXPECT_EQ(RowOf(dialog->m_pAvailable, 30), -1) << "a chosen column is not offered";
}

TEST_F(ColumnChooserTest, RemovingEveryRowKeepsTheFirstSelected)
{
    SetIds(kForex, {8, 3, 2, 21});
    auto dialog = Open({kForex});
    // With the whole list selected the removal still leaves one column: id 8, the first selected,
    // stays, and 3, 2 and 21 go to the end of the available list in their old order.
    Select(dialog->m_pChosen, {0, 1, 2, 3});
    Click(dialog->m_pRemove);
    EXPECT_EQ(Ids(dialog->m_pChosen), std::vector<int>{8});
    const std::vector<int> available = Ids(dialog->m_pAvailable);
    EXPECT_EQ(std::vector<int>(available.end() - 3, available.end()), (std::vector<int>{3, 2, 21}));
}

TEST_F(ColumnChooserTest, Moves)
{
    // Each case starts from {8, 3, 2, 21, 0, 1}. Moving up never passes row 2, so id 2 in row 2
    // stays put, while 21 in row 3 can take its place. Several rows gather behind the first
    // selected one, which moves one step: up with rows 3 and 5 takes 21 and 1 out and puts both in
    // at row 2, giving {8, 3, 21, 1, 2, 0}.
    struct Case {
        const char* what;
        bool up;
        std::vector<int> rows;
        std::vector<int> after;
    } cases[] = {
        {"up row 0", true, {0}, {8, 3, 2, 21, 0, 1}},
        {"up row 1", true, {1}, {8, 3, 2, 21, 0, 1}},
        {"up row 2", true, {2}, {8, 3, 2, 21, 0, 1}},
        {"up row 3", true, {3}, {8, 3, 21, 2, 0, 1}},
        {"down the last row", false, {5}, {8, 3, 2, 21, 0, 1}},
        {"down row 1", false, {1}, {8, 2, 3, 21, 0, 1}},
        {"up rows 3 and 5 as one block", true, {3, 5}, {8, 3, 21, 1, 2, 0}},
        {"down rows 1 and 3 as one block", false, {1, 3}, {8, 2, 3, 21, 0, 1}},
    };
    // The list is stored again and a new dialog opened for every case, so a move made in one case
    // does not change the start of the next.
    for (const Case& c : cases) {
        SetIds(kForex, {8, 3, 2, 21, 0, 1});
        auto dialog = Open({kForex});
        Select(dialog->m_pChosen, c.rows);
        Click(c.up ? dialog->m_pUp : dialog->m_pDown);
        EXPECT_EQ(Ids(dialog->m_pChosen), c.after) << c.what;
    }
}

TEST_F(ColumnChooserTest, ButtonsFollowTheClickedRows)
{
    SetIds(kForex, {8, 3, 30, 2, 0});
    auto dialog = Open({kForex, kMetals});
    // The item rectangle is in viewport coordinates, so the click goes to the viewport and not to
    // the list. The row has to be scrolled into view for the point to hit it.
    const auto clickRow = [](QListWidget* list, int row) {
        Click(list->viewport(), list->visualItemRect(list->item(row)).center());
    };
    // True needs all four buttons enabled; false says that at least one is disabled, not which.
    const auto enabled = [&dialog] {
        return dialog->m_pAdd->isEnabled() && dialog->m_pRemove->isEnabled() && dialog->m_pUp->isEnabled() &&
               dialog->m_pDown->isEnabled();
    };
    clickRow(dialog->m_pChosen, 0);  // the name column
    EXPECT_FALSE(enabled());
    clickRow(dialog->m_pChosen, 1);
    EXPECT_TRUE(enabled());
    clickRow(dialog->m_pChosen, 2);  // the volume column
    EXPECT_FALSE(enabled());
    clickRow(dialog->m_pAvailable, 0);  // the chosen list still has the volume row selected
    EXPECT_FALSE(enabled());
    // This takes the volume row out of the chosen list's selection, which had blocked the buttons.
    // The check follows a real click in the other list.
    Select(dialog->m_pChosen, {1});
    clickRow(dialog->m_pAvailable, 0);
    EXPECT_TRUE(enabled());

    // Keys select as well as clicks; another tab starts from no selection.
    clickRow(dialog->m_pChosen, 3);
    // Row 3 is id 2, an ordinary column. Key Down leads from there to row 4, where id 0 blocks the
    // removal, and Key Up leads back.
    ASSERT_TRUE(enabled());
    QTest::keyClick(dialog->m_pChosen, Qt::Key_Down);  // the code column
    ASSERT_EQ(RowOf(dialog->m_pChosen, 0), 4);
    EXPECT_TRUE(dialog->m_pChosen->item(4)->isSelected());
    EXPECT_FALSE(dialog->m_pRemove->isEnabled());
    QTest::keyClick(dialog->m_pChosen, Qt::Key_Up);
    EXPECT_TRUE(enabled());
    // Selecting everything includes ids 8, 30 and 0, so the buttons are blocked although ordinary
    // rows are selected too.
    QTest::keyClick(dialog->m_pChosen, Qt::Key_A, Qt::ControlModifier);
    EXPECT_FALSE(enabled());
    dialog->m_pTabBar->setCurrentIndex(1);
    EXPECT_TRUE(enabled());
}

TEST_F(ColumnChooserTest, SavingTakesRecordedWidthsElseDefaults)
{
    // The stored widths 110 and 65 differ from the 60 + id that SetIds would give, so the result
    // shows that saving keeps recorded widths. The added ids 5 and 9 have none and get 140 and 80.
    GetStockPublic()->SetListColumns(kForex, {{8, 110}, {3, 65}});
    auto dialog = Open({kForex});
    Select(dialog->m_pAvailable, {RowOf(dialog->m_pAvailable, 5), RowOf(dialog->m_pAvailable, 9)});
    Click(dialog->m_pAdd);
    QTest::keyClick(dialog.get(), Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible()) << "Enter never closes it";
    Click(dialog->m_pOk);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // Saving is a separate step which the caller makes after the dialog was accepted.
    dialog->SaveColumns();
    EXPECT_EQ(List(kForex), (ColumnList{{8, 110}, {3, 65}, {5, 140}, {9, 80}}));
}

TEST_F(ColumnChooserTest, EachTabOpensOnItsOwnListAndSavesOnlyItsOwn)
{
    SetIds(kEnergy, {8, 2});
    SetIds(kMetals, {8, 3, 2, 21});
    SetIds(kForex, {8, 3});
    // The keys are not in numeric order and the dialog starts on tab 1, so the energy list must be
    // found by the tab's key.
    auto dialog = Open({kMetals, kEnergy, kForex}, 1);
    EXPECT_EQ(Ids(dialog->m_pChosen), (std::vector<int>{8, 2}));
    EXPECT_EQ(dialog->m_pChosen->item(1)->text(), LoadLangString(338)) << "the header caption of id 2";
    dialog->m_pTabBar->setCurrentIndex(2);
    EXPECT_EQ(dialog->m_pName->text(), QStringLiteral("Tab2"));
    Select(dialog->m_pChosen, {1});
    Click(dialog->m_pRemove);
    dialog->SaveColumns();
    EXPECT_EQ(List(kForex), (ColumnList{{8, 68}}));
    // The energy tab was shown but not edited, and the metals tab was never opened; both lists
    // must come through the save as they were.
    EXPECT_EQ(List(kEnergy), (ColumnList{{8, 68}, {2, 62}}));
    EXPECT_EQ(List(kMetals).size(), 4u);
}

TEST_F(ColumnChooserTest, CancelThroughTheQuoteListSeamLeavesEveryList)
{
    SetIds(kForex, {8, 3, 2, 21});
    const ColumnList forex = List(kForex), metals = List(kMetals);
    // The seam lives outside the loop and outlives the owner widget, so it can still save after
    // the dialog is gone.
    ColumnSettingsDialog seam;
    // Cancel runs first: it must leave the stored list alone, so the confirming pass also starts
    // from {8, 3, 2, 21}.
    for (bool confirm : {false, true}) {
        // RunModal blocks in its own event loop, so the clicks are queued beforehand and run once
        // the dialog is the active modal widget.
        QTimer::singleShot(0, [confirm] {
            auto* d = dynamic_cast<CEditColumn*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            Select(d->m_pChosen, {3});
            Click(d->m_pUp);
            Click(confirm ? d->m_pOk : d->m_pCancel);
        });
        // The quote list owns the dialog and may close before the save.
        auto owner = std::make_unique<QWidget>();
        const int result = seam.RunModal(owner.get(), 0, Tabs({kForex, kMetals}));
        EXPECT_EQ(result, confirm ? 1 : 2);
        owner.reset();
        if (result == 1)
            seam.SaveColumns();
        EXPECT_EQ(List(kMetals), metals);
        // Row 3, id 21, moved up one place ahead of id 2. The widths travel with their columns: 81
        // for 21, 62 for 2.
        EXPECT_EQ(List(kForex), confirm ? (ColumnList{{8, 68}, {3, 63}, {21, 81}, {2, 62}}) : forex);
    }
}

TEST_F(ColumnChooserTest, FifteenTabsAndTheStoredMapWithoutOne)
{
    std::vector<int> keys;
    // Even tabs get unknown keys and odd tabs the metals key, so tab 14 tests the default list and
    // tab 13 a known one.
    for (int i = 0; i < 15; ++i)
        keys.push_back(i % 2 ? kMetals : 0x200000 + i);  // unknown kinds: the default catalogue
    auto dialog = Open(keys, 14);
    EXPECT_EQ(dialog->m_pTabBar->count(), 15);
    EXPECT_EQ(dialog->CurrentTab(), 14);
    EXPECT_EQ(dialog->m_pName->text(), QStringLiteral("Tab14"));
    EXPECT_EQ(Ids(dialog->m_pChosen), (std::vector<int>{8, 3, 2, 21}));
    dialog->m_pTabBar->setCurrentIndex(13);
    EXPECT_EQ(dialog->m_pName->text(), QStringLiteral("Tab13"));

    GetTradeData()->SetListTabs({{0, QuoteListTab{QStringLiteral("Kept"), 0, kMetals}}});
    CEditColumn fromStore(nullptr, 0);
    // An empty map makes the dialog take its tabs from the trade data, here the single tab "Kept".
    fromStore.SetColumns({});
    fromStore.show();
    ASSERT_EQ(fromStore.m_pTabBar->count(), 1);
    EXPECT_EQ(fromStore.m_pTabBar->tabText(0), QStringLiteral("Kept"));
    EXPECT_GT(fromStore.m_pChosen->count(), 0);
    // The tabs are in the shared trade data, which this class's own TearDown does not reset.
    GetTradeData()->SetListTabs({});
}

}  // namespace
