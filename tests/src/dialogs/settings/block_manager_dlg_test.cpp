// The favourites block manager and the block-name dialog over a fixture
// dictionary, sector and favourites store, driven by clicks and keys.
#include "dialogs/settings/block_manager_dlg.h"
#include "dialogs/settings/block_name_dlg.h"
#include "dialogs/settings/settings_shell_dialogs.h"
#include "tests/src/dialogs/settings/settings_test_support.h"
#include "tests/support/memory_config_store.h"

#include "app/config_blobs/config_blobs.h"
#include "app/config_blobs/config_store.h"
#include "quote/view/report_view.h"
#include "ui/grid/custom_list_ctrl.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

using namespace settings_test;

// Outside the anonymous namespace: the tests derive from it in unity builds too.
class BlockManagerTest : public SettingsFixture {
protected:
    // The two keys split the products into sectors: sixty under kForex, which the available list
    // shows first, and two under kMetals.
    static constexpr uint32_t kForex = 0x080301, kMetals = 0x080302;
    // This id is never put into the dictionary. A block can hold it, but the dialog has no row for
    // it.
    static constexpr int32_t kUnknown = 99999;

    void SetUp() override
    {
        SettingsFixture::SetUp();
        GetLangPublic()->SetLanguage(0);
        // Set before the blocks are initialised, so that saves land in memory, where the tests can
        // count and decode them.
        SetConfigStore(&store);
        std::vector<SymbolInfo> symbols;
        for (int i = 0; i < 60; ++i)
            symbols.push_back(Symbol(Id(i), kForex, QStringLiteral("F%1").arg(i, 2, 10, QLatin1Char('0'))));
        symbols.push_back(Symbol(Id(60), kMetals, QStringLiteral("GOLD")));
        symbols.push_back(Symbol(Id(61), kMetals, QStringLiteral("SILVER")));
        // A product has to be in both stores: here it is filed under its sector, and the
        // dictionary below supplies its details by code id.
        for (const SymbolInfo& s : symbols)
            GetData()->FenLei().SaveOneStock(s.MarketKey(), s.code, s.codeId);
        GetData()->Dict().SetSymbols(symbols);
        // Clears whatever blocks are there and leaves just the two fixed ones, which the tests
        // count on.
        Blocks().RemoveAll();
        Blocks().Init();
    }
    void TearDown() override
    {
        Blocks().RemoveAll();  // no save into a store that is going
        GetData()->Dict().Clear();
        GetData()->FenLei().Clear();
        // The store is a member of this fixture and dies with it, so the global pointer must be
        // cleared first.
        SetConfigStore(nullptr);
        SettingsFixture::TearDown();
    }

    // For the first sector the index is also the row in the available list: row 5 holds Id(5),
    // which is 1005.
    static int32_t Id(int i) { return 1000 + i; }
    static SymbolInfo Symbol(int32_t id, uint32_t key, const QString& code)
    {
        SymbolInfo s;
        s.codeId = id;
        s.SetMarketKey(key);
        s.code = code;
        s.name = s.names[0] = s.names[1] = s.names[2] = code + QStringLiteral(" name");
        s.companyMask = ~0ull;
        return s;
    }
    static CZiXuan& Blocks() { return GetData()->ZiXuan(); }
    // Reads the favourites store, while Rows reads what a list shows. The two differ as long as an
    // edit has not been confirmed.
    static std::vector<int32_t> Codes(const QString& block)
    {
        std::vector<int32_t> out;
        Blocks().GetBlockCodes(block, out);
        return out;
    }
    // Each row carries its code id in the user role of column 0; the result is in display order.
    static std::vector<int32_t> Rows(const CCustomListCtrl* list)
    {
        std::vector<int32_t> out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out.push_back(list->topLevelItem(i)->data(0, Qt::UserRole).toInt());
        return out;
    }
    // Replaces the selection. The rows must exist, because topLevelItem gives null for an index
    // out of range.
    static void Select(CCustomListCtrl* list, const std::vector<int>& rows)
    {
        list->clearSelection();
        for (int r : rows)
            list->topLevelItem(r)->setSelected(true);
    }
    // The combo lists the blocks in the store's order, so the index is looked up there. Its texts
    // would not do, since the fixed blocks show a language text instead of their store name.
    static void SelectBlock(CEditBlockStock& dialog, const QString& name)
    {
        const std::vector<QString> names = Blocks().GetBlockNames();
        const auto it = std::find(names.begin(), names.end(), name);
        ASSERT_NE(it, names.end());
        dialog.m_pBlocks->setCurrentIndex(int(it - names.begin()));
    }
    // The next modal dialog gets this treatment once it is up.
    static void WhenModal(std::function<void(QWidget*)> act)
    {
        // Call this before the click that opens the dialog. That click does not return until the
        // dialog closes, and the dialog's own event loop is what delivers the timer. The action is
        // captured by value because it runs after this function has returned.
        QTimer::singleShot(0, [act] {
            QWidget* modal = QApplication::activeModalWidget();
            ASSERT_NE(modal, nullptr);
            act(modal);
        });
    }
    static void NameDialogAnswers(const QString& name)
    {
        WhenModal([name](QWidget* w) {
            auto* d = dynamic_cast<CDlgEditBlockName*>(w);
            ASSERT_NE(d, nullptr);
            d->m_pEdit->setText(name);
            Click(d->m_pOk);
        });
    }
    static void Pump()
    {
        // Handling one event can post another, so several passes give the follow-ups a turn too.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    MemoryConfigBlobStore store;
    const QString kFav = CZiXuan::DefaultBlockName();
    const QString kHeld = CZiXuan::HeldBlockName();
};

namespace {

TEST_F(BlockManagerTest, BlockActionsReachTheStoreAtOnceAndTheNoticeRefills)
{
    CEditBlockStock dialog;
    dialog.show();
    ASSERT_EQ(dialog.m_pBlocks->count(), 2);
    EXPECT_EQ(dialog.m_pBlocks->itemText(0), LoadLangString(50028));
    EXPECT_EQ(dialog.m_pBlocks->itemText(1), LoadLangString(50027));

    NameDialogAnswers(QStringLiteral("Mine"));
    Click(dialog.m_pNew);
    // The combo is refilled by a queued notice, so events have to run before its count and
    // selection are read.
    Pump();
    EXPECT_TRUE(Blocks().HasBlock(QStringLiteral("Mine")));
    ASSERT_EQ(dialog.m_pBlocks->count(), 3);
    EXPECT_EQ(dialog.m_pBlocks->itemText(2), QStringLiteral("Mine"));
    EXPECT_EQ(dialog.GetSelectedBlockName(), kFav) << "the selection before the new block";

    // Rename and delete act on the selected block; index 2 is the first one after the two fixed
    // blocks.
    dialog.m_pBlocks->setCurrentIndex(2);
    NameDialogAnswers(QStringLiteral("Yours"));
    Click(dialog.m_pRename);
    Pump();
    EXPECT_FALSE(Blocks().HasBlock(QStringLiteral("Mine")));
    EXPECT_EQ(dialog.GetSelectedBlockName(), QStringLiteral("Yours"));

    // Answers the delete question with yes in advance, as the fixture stands in for the message
    // box.
    messages.answers = {1};
    Click(dialog.m_pDelete);
    Pump();
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(messages.texts[0], FormatLangText(LoadLangString(50036), {QStringLiteral("Yours")}));
    EXPECT_FALSE(Blocks().HasBlock(QStringLiteral("Yours")));
    // The deleted block was last in the list, so the selection moves to the one before it.
    EXPECT_EQ(dialog.GetSelectedBlockName(), kHeld);
    // The held block's rules apply at once.
    for (QPushButton* b : {dialog.m_pAdd, dialog.m_pRemove, dialog.m_pRemoveAll, dialog.m_pDelete, dialog.m_pRename})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    // The held block can still be put in another order; its products and its name cannot be
    // changed.
    for (QPushButton* b : {dialog.m_pTop, dialog.m_pUp, dialog.m_pDown, dialog.m_pBottom})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    // The default block lies between the two: it takes products but can be neither deleted nor
    // renamed.
    dialog.m_pBlocks->setCurrentIndex(0);
    EXPECT_TRUE(dialog.m_pAdd->isEnabled());
    EXPECT_FALSE(dialog.m_pDelete->isEnabled());
    EXPECT_FALSE(dialog.m_pRename->isEnabled());

    // A block created, then cancel: the block stays in the store, empty.
    NameDialogAnswers(QStringLiteral("Kept"));
    Click(dialog.m_pNew);
    Pump();
    Click(dialog.m_pCancel);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(Blocks().HasBlock(QStringLiteral("Kept")));
    EXPECT_TRUE(Codes(QStringLiteral("Kept")).empty());
}

TEST_F(BlockManagerTest, SixBlocksRefuseANewOneWithoutTheNameDialog)
{
    // With the two fixed blocks these four make six, the most the dialog allows.
    for (const char* name : {"A", "B", "C", "D"})
        ASSERT_EQ(Blocks().AddBlock(QString::fromLatin1(name)), 0);
    CEditBlockStock dialog;
    dialog.show();
    bool modalOpened = false;
    // No name dialog is expected here. Should one open, the timer notes it and rejects it, so that
    // the test fails instead of hanging in the modal loop.
    QTimer::singleShot(0, [&modalOpened] {
        if (QWidget* modal = QApplication::activeModalWidget(); dynamic_cast<CDlgEditBlockName*>(modal)) {
            modalOpened = true;
            static_cast<QDialog*>(modal)->reject();
        }
    });
    Click(dialog.m_pNew);
    // With no modal loop to deliver it, the timer fires here, while the flag it refers to is still
    // alive.
    Pump();
    EXPECT_FALSE(modalOpened);
    EXPECT_EQ(messages.texts, QStringList{LoadLangString(50031)});
}

TEST_F(BlockManagerTest, ProductEditsWaitForConfirmAndCancelDropsThem)
{
    Blocks().SetBlockCodes(kFav, {Id(0), Id(1)});
    {
        // The inner scope destroys the dialog before the last checks, so they also cover what its
        // destruction might write.
        CEditBlockStock dialog;
        dialog.show();
        EXPECT_EQ(dialog.m_pCategories->count(), 4) << "the configured sectors";
        ASSERT_EQ(dialog.m_pAvailable->topLevelItemCount(), 60);
        // Row 1 is already chosen and is skipped. The others are added in list order, 5 then 7,
        // whatever the order of selection.
        Select(dialog.m_pAvailable, {5, 1, 7});
        Click(dialog.m_pAdd);
        EXPECT_EQ(Rows(dialog.m_pChosen), (std::vector<int32_t>{Id(0), Id(1), Id(5), Id(7)}))
            << "present codes skipped";
        // Of rows 1 and 3 the upper one counts: Id(1) goes to the top and Id(7) stays last.
        Select(dialog.m_pChosen, {3, 1});
        Click(dialog.m_pTop);  // the first selected row only
        EXPECT_EQ(Rows(dialog.m_pChosen), (std::vector<int32_t>{Id(1), Id(0), Id(5), Id(7)}));
        EXPECT_EQ(Codes(kFav), (std::vector<int32_t>{Id(0), Id(1)}));
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_EQ(Codes(kFav), (std::vector<int32_t>{Id(0), Id(1)}));
    // SetBlockCodes does not write to the config store by itself, so any write counted here would
    // be the dialog's.
    EXPECT_EQ(store.writes, 0);
}

TEST_F(BlockManagerTest, MovesAtTheEndsDoNothing)
{
    Blocks().SetBlockCodes(kFav, {Id(0), Id(1), Id(2)});
    CEditBlockStock dialog;
    dialog.show();
    const std::vector<int32_t> start = Rows(dialog.m_pChosen);
    // The cases share one dialog and build on each other, so their order matters. The first four
    // leave 0, 1, 2 as it is; then row 1 up gives 1, 0, 2, row 0 to the bottom gives 0, 2, 1, and
    // row 0 down gives 2, 0, 1.
    struct Case {
        int row;
        QPushButton* button;
        std::vector<int32_t> after;
    } cases[] = {
        {0, dialog.m_pUp, start},
        {0, dialog.m_pTop, start},
        {2, dialog.m_pDown, start},
        {2, dialog.m_pBottom, start},
        {1, dialog.m_pUp, {Id(1), Id(0), Id(2)}},
        {0, dialog.m_pBottom, {Id(0), Id(2), Id(1)}},
        {0, dialog.m_pDown, {Id(2), Id(0), Id(1)}},
    };
    for (const Case& c : cases) {
        Select(dialog.m_pChosen, {c.row});
        Click(c.button);
        EXPECT_EQ(Rows(dialog.m_pChosen), c.after) << c.button->objectName().toStdString() << " row " << c.row;
    }
}

TEST_F(BlockManagerTest, ConfirmWritesTheWorkingOrderKeepsUnknownCodesAndSaves)
{
    ASSERT_EQ(Blocks().AddBlock(QStringLiteral("Mine")), 0);
    // The unknown code sits at index 1, between known ones, so that its place after the confirm
    // can be checked.
    Blocks().SetBlockCodes(QStringLiteral("Mine"), {Id(0), kUnknown, Id(1), Id(2)});
    Blocks().SetBlockCodes(kHeld, {Id(41)});
    CEditBlockStock dialog;
    dialog.show();
    // The dialog took its copy of this block on opening, when it held only Id(41). Writing every
    // block back on confirm would lose Id(40).
    Blocks().SetBlockCodes(kHeld, {Id(40), Id(41)});  // a position opened meanwhile
    SelectBlock(dialog, QStringLiteral("Mine"));
    ASSERT_EQ(Rows(dialog.m_pChosen), (std::vector<int32_t>{Id(0), Id(1), Id(2)})) << "the unknown code has no row";
    // The working list goes from 0, 1, 2 to 2, 0, 1 by the move, to 2, 1 by the removal of row 1,
    // and to 2, 1, 9 by the addition.
    Select(dialog.m_pChosen, {2});
    Click(dialog.m_pTop);
    Select(dialog.m_pChosen, {1});
    Click(dialog.m_pRemove);
    Select(dialog.m_pAvailable, {9});
    Click(dialog.m_pAdd);
    ASSERT_EQ(Rows(dialog.m_pChosen), (std::vector<int32_t>{Id(2), Id(1), Id(9)}));
    Click(dialog.m_pConfirm);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    // The rows give 2, 1, 9, and the unknown code returns to index 1, where it was before.
    const std::vector<int32_t> expected = {Id(2), kUnknown, Id(1), Id(9)};
    EXPECT_EQ(Codes(QStringLiteral("Mine")), expected) << "the hidden code stays in its place";
    ASSERT_TRUE(store.blobs.count(DB_CONFIG_FAVOURITES));
    std::vector<FavouriteBlock> saved;
    // Decoding the saved blob shows that the confirm reached the config store and not just the
    // blocks in memory.
    ASSERT_TRUE(DecodeFavourites(store.blobs[DB_CONFIG_FAVOURITES], saved));
    const auto mine =
        std::find_if(saved.begin(), saved.end(), [](const FavouriteBlock& b) { return b.name == "Mine"; });
    ASSERT_NE(mine, saved.end());
    EXPECT_EQ(mine->codes, expected);
    EXPECT_EQ(Codes(kHeld), (std::vector<int32_t>{Id(40), Id(41)})) << "an untouched block is not written back";
}

TEST_F(BlockManagerTest, ABlockWithoutAWorkingCopyStopsTheConfirmBeforeAnyWrite)
{
    CEditBlockStock dialog;
    dialog.show();
    Select(dialog.m_pAvailable, {0, 1});
    Click(dialog.m_pAdd);  // into the first block, which comes before the broken one
    // A block added behind the dialog's back: its notice is still queued.
    ASSERT_EQ(Blocks().AddBlock(QStringLiteral("Late")), 0);
    // Called directly for its return value, and without Pump, since the queued notice could give
    // the dialog its copy of the new block. The first block has a valid edit, yet it must stay
    // unwritten: the check covers all blocks before the first write.
    EXPECT_FALSE(dialog.OnConfirm());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(Codes(kFav).empty());
    EXPECT_EQ(store.writes, 0);
}

TEST_F(BlockManagerTest, TheFiftyLimit)
{
    std::vector<int32_t> codes;
    // Forty-nine codes leave room for exactly one more.
    for (int i = 0; i < 49; ++i)
        codes.push_back(Id(i));
    Blocks().SetBlockCodes(kFav, codes);
    CEditBlockStock dialog;
    dialog.show();
    // Only the first of the three fits: Id(55) becomes the fiftieth, and 56 and 57 are left out
    // with a message.
    Select(dialog.m_pAvailable, {55, 56, 57});
    Click(dialog.m_pAdd);
    EXPECT_EQ(dialog.m_pChosen->topLevelItemCount(), 50);
    EXPECT_EQ(Rows(dialog.m_pChosen).back(), Id(55));
    ASSERT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(messages.texts[0], LoadLangString(33640) + QStringLiteral("50,") + LoadLangString(33641));
    // Now the list is full before anything is added, which gives a different message from the one
    // for a selection that fitted in part.
    Click(dialog.m_pAdd);
    ASSERT_EQ(messages.texts.size(), 2);
    EXPECT_EQ(messages.texts[1], FormatLangText(LoadLangString(50204), {50}));
}

TEST_F(BlockManagerTest, RenamingDropsUnconfirmedEditsAndANewBlockOfAnOldNameStartsEmpty)
{
    ASSERT_EQ(Blocks().AddBlock(QStringLiteral("Mine")), 0);
    Blocks().SetBlockCodes(QStringLiteral("Mine"), {Id(3)});
    CEditBlockStock dialog;
    dialog.show();
    SelectBlock(dialog, QStringLiteral("Mine"));
    // Puts Id(4) into the working copy only; the store still has just Id(3).
    Select(dialog.m_pAvailable, {4});
    Click(dialog.m_pAdd);
    ASSERT_EQ(Rows(dialog.m_pChosen).size(), 2u);
    NameDialogAnswers(QStringLiteral("Other"));
    Click(dialog.m_pRename);
    Pump();
    EXPECT_EQ(dialog.GetSelectedBlockName(), QStringLiteral("Other"));
    // After the rename the rows come from the store again, so the unconfirmed Id(4) is gone.
    EXPECT_EQ(Rows(dialog.m_pChosen), std::vector<int32_t>{Id(3)});

    // A new block under the old name must not bring the old edits back.
    NameDialogAnswers(QStringLiteral("Mine"));
    Click(dialog.m_pNew);
    Pump();
    // Creating a block leaves the selection where it was, so the new one has to be selected before
    // its rows are read.
    SelectBlock(dialog, QStringLiteral("Mine"));
    EXPECT_TRUE(Rows(dialog.m_pChosen).empty());
}

TEST_F(BlockManagerTest, SearchCategoryAndTheKeys)
{
    CEditBlockStock dialog;
    dialog.show();
    // Index 1 is the metals sector with its two products.
    dialog.m_pCategories->setCurrentIndex(1);
    EXPECT_EQ(Rows(dialog.m_pAvailable), (std::vector<int32_t>{Id(60), Id(61)}));
    dialog.m_pSearch->setFocus();
    // The search is not bound to the chosen sector: metals is selected, yet the F codes of the
    // other sector are found. The first hit is selected by itself, ready for Return.
    QTest::keyClicks(dialog.m_pSearch, QStringLiteral("F1"));
    ASSERT_GT(dialog.m_pAvailable->topLevelItemCount(), 1);
    EXPECT_TRUE(dialog.m_pAvailable->topLevelItem(0)->isSelected());
    const int32_t first = Rows(dialog.m_pAvailable).front();

    // Return in the search box adds the selected hit and must not trigger a button that closes the
    // dialog.
    QTest::keyClick(dialog.m_pSearch, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(Rows(dialog.m_pChosen), std::vector<int32_t>{first});

    dialog.m_pChosen->setFocus();
    // In the chosen list Return does nothing: the dialog stays open and no product is added or
    // removed.
    QTest::keyClick(dialog.m_pChosen, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(Rows(dialog.m_pChosen).size(), 1u);

    dialog.m_pSearch->clear();
    EXPECT_EQ(Rows(dialog.m_pAvailable), (std::vector<int32_t>{Id(60), Id(61)})) << "the sector comes back";
}

TEST_F(BlockManagerTest, ARebuiltDictionaryRefreshesTheSectors)
{
    {
        // A first dialog sees the old dictionary. If its sector lists were kept for later dialogs,
        // the second one would still show 60 products.
        CEditBlockStock dialog;
        EXPECT_EQ(dialog.m_pAvailable->topLevelItemCount(), 60);
    }
    // A product more in the first sector, as a new dictionary brings it.
    std::vector<SymbolInfo> symbols = GetData()->Dict().SymbolsInCodeOrder();
    symbols.push_back(Symbol(Id(70), kForex, QStringLiteral("NEW")));
    GetData()->FenLei().SaveOneStock(kForex, QStringLiteral("NEW"), Id(70));
    GetData()->Dict().SetSymbols(symbols);
    CEditBlockStock dialog;
    EXPECT_EQ(dialog.m_pAvailable->topLevelItemCount(), 61);
}

TEST_F(BlockManagerTest, TheShellEntriesRunTheDialogs)
{
    // Each entry blocks until its dialog closes, so the reply is queued before the call. A result
    // of 1 means that the dialog was accepted.
    SettingsShellDialogs dialogs;
    NameDialogAnswers(QStringLiteral("Typed"));
    QString name;
    EXPECT_EQ(dialogs.RunBlockName(nullptr, &name), 1);
    EXPECT_EQ(name, QStringLiteral("Typed"));
    WhenModal([](QWidget* w) {
        auto* d = dynamic_cast<CEditBlockStock*>(w);
        ASSERT_NE(d, nullptr);
        Click(d->m_pConfirm);
    });
    EXPECT_EQ(dialogs.RunBlockEditor(nullptr), 1);
}

TEST_F(BlockManagerTest, BlockNames)
{
    ASSERT_EQ(Blocks().AddBlock(QStringLiteral("Taken")), 0);
    // A quote list with a tab strip as the active business window.
    QWidget parent;
    // Lets the widgets be shown without a window appearing on the screen.
    parent.setAttribute(Qt::WA_DontShowOnScreen);
    parent.resize(800, 600);
    CReportView list;
    ASSERT_TRUE(list.Create(&parent, QRect(0, 0, 800, 600)));
    ASSERT_NE(list.TabStrip(), nullptr);
    list.TabStrip()->AddPage(list.TabStrip()->TabCount(), QStringLiteral("Tabbed"), 0x080301);
    // The name check looks at the tabs of the active business window; without this, the name
    // Tabbed would be accepted.
    list.Activate();

    struct Case {
        const char* what;
        int mode;
        QString old;
        QString typed;
        // The number is the language text shown on refusal: 50032 for a character that is not
        // allowed, 50033 for a name already in use. U+0080 shows that being outside ASCII is not
        // enough, though Chinese passes. A rename may keep its own name but not take another
        // block's.
        int refusal;  // 0 accepted
    } cases[] = {
        {"letters and digits", CDlgEditBlockName::NewBlock, {}, QStringLiteral("abc123"), 0},
        {"Chinese", CDlgEditBlockName::NewBlock, {}, QStringLiteral("我的板块"), 0},
        {"a space", CDlgEditBlockName::NewBlock, {}, QStringLiteral("a b"), 50032},
        {"a hyphen", CDlgEditBlockName::NewBlock, {}, QStringLiteral("a-b"), 50032},
        {"U+0080", CDlgEditBlockName::NewBlock, {}, QString(QChar(0x80)), 50032},
        {"an existing block", CDlgEditBlockName::NewBlock, {}, QStringLiteral("Taken"), 50033},
        {"a fixed block", CDlgEditBlockName::NewBlock, {}, CZiXuan::DefaultBlockName(), 50033},
        {"a quote-list tab", CDlgEditBlockName::NewBlock, {}, QStringLiteral("Tabbed"), 50033},
        {"unchanged in rename", CDlgEditBlockName::Rename, QStringLiteral("Taken"), QStringLiteral("Taken"), 0},
        {"another block in rename", CDlgEditBlockName::Rename, QStringLiteral("Taken"), kFav, 50033},
    };
    for (const Case& c : cases) {
        // Messages add up across the cases, so each one starts from an empty list.
        messages.texts.clear();
        CDlgEditBlockName dialog(nullptr, c.mode, c.old);
        dialog.show();
        dialog.m_pEdit->setText(c.typed);
        Click(dialog.m_pOk);
        if (c.refusal) {
            EXPECT_EQ(messages.texts, QStringList{LoadLangString(c.refusal)}) << c.what;
            EXPECT_TRUE(dialog.isVisible()) << c.what;
        } else {
            EXPECT_TRUE(messages.texts.isEmpty()) << c.what;
            EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.what;
            EXPECT_EQ(dialog.GetBlockName(), c.typed) << c.what;
        }
    }
    // The quote list is a local of this test, so it must not remain the active window after the
    // test ends.
    IBusinessWnd::Activate(nullptr);

    CDlgEditBlockName typing;
    typing.show();
    typing.m_pEdit->setFocus();
    // Thirteen letters are typed and the edit holds twelve, so the last one, m, is dropped.
    QTest::keyClicks(typing.m_pEdit, QStringLiteral("abcdefghijklm"));
    EXPECT_EQ(typing.m_pEdit->text(), QStringLiteral("abcdefghijkl"));
    EXPECT_EQ(typing.m_pEdit->cursorPosition(), 12);
}

}  // namespace
