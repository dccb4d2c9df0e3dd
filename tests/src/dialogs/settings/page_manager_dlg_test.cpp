// The page manager over a real main view, its status bar and a layout store
// in memory: the name checks, saving new and replacing pages (also with a
// store that refuses), the delete refusals, moves and marks.
#include "dialogs/settings/page_manager_dlg.h"

#include "app/config_blobs/config_store.h"
#include "libs/clientstore/config_store_interface.h"
#include "shell/status_bar.h"
#include "tests/src/shell/workspace_fixture.h"
#include "tests/support/scripted_message_box.h"

#include <QListWidget>

#include <map>

namespace {

// Named layouts in memory; failSaves refuses every layout save.
class LayoutStore : public IConfigStore {
public:
    // The load calls answer 0 and leave their out parameters untouched, so what the dialog lists
    // comes from the view's layout list, never from this store.
    int LoadUserConfigParamBlobInfo(int, unsigned char*, int&) override { return 0; }
    int LoadDefaultConfigParamBlobInfo(int, unsigned char*, int&) override { return 0; }
    int SavUserConfigParamBlobInfo(int, const unsigned char*, int) override { return 0; }
    int LoadUserAllLayoutBlobInfo(int, std::vector<_LayoutInfo>&) override { return 0; }
    int LoadDefaultAllLayoutBlobInfo(int, std::vector<_LayoutInfo>&) override { return 0; }
    int LoadUserLayoutBlobInfo(int, const QString&, unsigned char*, int&) override { return 0; }
    int LoadDefaultLayoutBlobInfo(int, const QString&, unsigned char*, int&) override { return 0; }
    // Returns 1 for stored and 0 for refused. The refusal comes before blobs[name] is touched, so
    // a refused save leaves no empty entry behind; a name saved again has its bytes replaced.
    int SavUserLayoutBlobInfo(int type, const QString& name, int, int, const unsigned char* data, int size) override
    {
        if (failSaves || type != DB_CONFIG_LAYOUT)
            return 0;
        blobs[name].assign(data, data + size);
        return 1;
    }
    // erase gives the number of entries removed, so an unknown name answers 0. failSaves has no
    // effect here: a store that refuses saves still deletes.
    int DelUserLayoutBlobInfo(int type, const QString& name) override
    {
        return type == DB_CONFIG_LAYOUT && blobs.erase(name) ? 1 : 0;
    }

    std::map<QString, std::vector<uint8_t>> blobs;
    bool failSaves = false;
};

// Stands for a layout nobody has saved again: a blob still equal to it was left alone, a different
// one was overwritten by the dialog.
const std::vector<uint8_t> kOldBlob = {1, 2, 3};

class PageManagerTest : public WorkspaceTest {
protected:
    // The base fixture goes first, because the steps below use its view and services.
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        SetConfigStore(&m_store);
        GetAppServices().messageBox = &m_messages;
        View().BuildEmptyPage();
        m_bar = std::make_unique<CQVStatusBar>(nullptr);
        m_view->SetStatusTarget(m_bar.get());
        // This text is the name of the page on show. CurrentPageName() answers "Shown" until a
        // save succeeds, and a saved page called "Shown" counts as the one in use.
        m_view->SendStatusText(QStringLiteral("Shown"));
    }
    // The dialog was given a bare pointer to the view, so it has to go before the base fixture is
    // torn down. The store is detached because it is a member and ends with the fixture.
    void TearDown() override
    {
        m_dialog.reset();
        m_bar.reset();
        SetConfigStore(nullptr);
        WorkspaceTest::TearDown();
    }

    // Saved pages with an old layout each; marked: the default page.
    void Pages(const QStringList& names, const QString& marked = QString())
    {
        std::vector<_LayoutInfo> list;
        for (const QString& name : names) {
            // The order number is the list size before the push, so it counts from 0: {A, B} with
            // B marked becomes A:0:0 and B:1:1. With no marked name every saved page gets 0, and
            // the dialog shows the mark on the built-in page instead.
            list.push_back({name, static_cast<int32_t>(list.size()), name == marked ? 1 : 0});
            m_store.blobs[name] = kOldBlob;
        }
        m_view->SetLayoutList(list);
    }
    // Opens the dialog for saving (true) or for managing the pages (false). A second call destroys
    // the previous dialog, so a reference kept from an earlier call must not be used after it.
    CPageManage& Open(bool save)
    {
        m_dialog = std::make_unique<CPageManage>(m_view.get(), save);
        m_dialog->show();
        PumpEvents();
        return *m_dialog;
    }
    // Rows count as the list shows them. On opening, the built-in page is row 0 and saved page i
    // is row i + 1, so with A and B Select(2) picks B.
    void Select(int row) { m_dialog->List()->setCurrentRow(row); }
    // Gives name:order number:mark for each page in the view's own list. Moves made in the dialog
    // do not show here until they are confirmed, while Rows() shows them at once.
    QStringList ViewNames() const
    {
        QStringList names;
        for (const _LayoutInfo& e : m_view->LayoutList())
            names << QStringLiteral("%1:%2:%3").arg(e.name).arg(e.first).arg(e.second);
        return names;
    }
    QStringList Rows() const
    {
        QStringList rows;
        for (int r = 0; r < m_dialog->List()->count(); ++r)
            rows << m_dialog->RowText(r);
        return rows;
    }
    static QString T(int id) { return LoadLangString(id); }

    LayoutStore m_store;
    // Collects the texts shown in texts and replies from answers: in these tests 1 agrees and 2
    // declines.
    ScriptedMessageBox m_messages;
    std::unique_ptr<CQVStatusBar> m_bar;
    std::unique_ptr<CPageManage> m_dialog;
};

// CheckPageName answers the id of the refusal text, or 0 for a usable name. The mark is refused at
// the end of a name as well as in the middle, since the list appends it to the default page's row.
TEST_F(PageManagerTest, NameChecksRefuseInTheirOrder)
{
    const QString mark = T(4627), builtIn = T(4629), latest = T(4630), fresh = T(4628);
    // Empty texts would spoil the cases: an empty mark is contained in any name, and an empty
    // built-in name would be the same as the empty name tested further down.
    ASSERT_FALSE(mark.isEmpty() || builtIn.isEmpty() || latest.isEmpty() || fresh.isEmpty());
    const struct {
        QString name;
        int refusal;
    } cases[] = {
        {builtIn + mark, 4634}, {QStringLiteral("x") + mark + QStringLiteral("y"), 4634},
        {builtIn, 4741},        {latest, 4635},
        {fresh, 4636},          {QString(), 4742},
        {QStringLiteral("Mine"), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CPageManage::CheckPageName(c.name), c.refusal) << qPrintable(c.name);

    // A refused name keeps the dialog open with its text shown.
    Open(true).NameEdit()->setText(latest);
    m_dialog->OnConfirm();
    EXPECT_EQ(m_messages.texts, QStringList{T(4635)});
    // QDialog::Rejected is 0 as well, so this alone does not prove the dialog is still open; the
    // visibility check below does.
    EXPECT_EQ(m_dialog->result(), 0);
    EXPECT_TRUE(m_dialog->isVisible());
}

TEST_F(PageManagerTest, SaveModeLayoutAndTheShownSavedPageStartsTheName)
{
    Pages({QStringLiteral("Shown"), QStringLiteral("B")});
    CPageManage& dialog = Open(true);
    EXPECT_EQ(dialog.NameEdit()->text(), QStringLiteral("Shown"));
    EXPECT_EQ(dialog.windowTitle(), T(4181));
    EXPECT_FALSE(dialog.Button(CPageManage::kUpId)->isVisible());
    EXPECT_TRUE(dialog.Button(CPageManage::kCancelId)->isVisible());
    const QRect ok = dialog.Button(CPageManage::kOkId)->geometry();
    const QRect def = dialog.Button(CPageManage::kDefaultId)->geometry();
    // QRect::right() is left + width - 1, so a difference of 11 means a gap of ten pixels between
    // the buttons.
    EXPECT_EQ(ok.right() + 11, dialog.Button(CPageManage::kCancelId)->geometry().left());
    EXPECT_EQ(def.left(), ok.left() - 130);
    EXPECT_EQ(Rows(), (QStringList{T(4629) + T(4627), QStringLiteral("Shown"), QStringLiteral("B")}));

    // No saved page has this name, so the name edit starts empty instead of offering the page on
    // show.
    m_view->SendStatusText(QStringLiteral("Unsaved"));
    EXPECT_TRUE(Open(true).NameEdit()->text().isEmpty());
    EXPECT_EQ(Open(false).windowTitle(), T(4043));
    EXPECT_FALSE(m_dialog->Button(CPageManage::kCancelId)->isVisible());
}

TEST_F(PageManagerTest, AnExistingNameAsksFirstAndNoChangesNothing)
{
    Pages({QStringLiteral("A"), QStringLiteral("B")});
    // Set by hand, so that the 0 expected at the end can only come from the successful save.
    m_view->m_bPageModified = 1;
    Open(true).NameEdit()->setText(QStringLiteral("A"));
    Select(2);  // a selection does not matter for an existing name
    // Choosing a row puts that page's name into the edit, here "B", so "A" has to be typed again.
    m_dialog->NameEdit()->setText(QStringLiteral("A"));
    m_messages.answers = {2};
    m_dialog->OnConfirm();
    EXPECT_EQ(m_messages.texts, QStringList{T(4743)});
    EXPECT_EQ(m_store.blobs[QStringLiteral("A")], kOldBlob);
    EXPECT_EQ(ViewNames(), (QStringList{QStringLiteral("A:0:0"), QStringLiteral("B:1:0")}));
    EXPECT_EQ(m_dialog->result(), 0);

    m_messages.answers = {1};
    m_dialog->OnConfirm();
    // The bytes now come from the view's present layout. The count of two below shows they went
    // under the existing name rather than into an additional entry.
    EXPECT_NE(m_store.blobs[QStringLiteral("A")], kOldBlob);
    EXPECT_EQ(m_store.blobs.size(), 2u);
    EXPECT_EQ(ViewNames(), (QStringList{QStringLiteral("A:0:0"), QStringLiteral("B:1:0")}));
    EXPECT_EQ(m_dialog->result(), QDialog::Accepted);
    EXPECT_EQ(CurrentPageName(), QStringLiteral("A"));
    EXPECT_EQ(m_view->m_bPageModified, 0);
}

// Both answers save "New" and accept the dialog; they differ only in what happens to the selected
// page B. No appends "New" with the next number, 3, and yes gives it B's number 1 and deletes B's
// layout.
TEST_F(PageManagerTest, ANewNameWithASelectedPageAddsOnNoAndReplacesInPlaceOnYes)
{
    const QString question = T(5078) + QStringLiteral("B，") + T(5079) + QStringLiteral("。");
    for (const int answer : {2, 1}) {
        SCOPED_TRACE(answer);
        // Pages() only adds entries, so without this the "New" stored in the first round would
        // satisfy the count in the second.
        m_store.blobs.clear();
        Pages({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        Open(true);
        Select(2);
        EXPECT_EQ(m_dialog->NameEdit()->text(), QStringLiteral("B"));
        m_dialog->NameEdit()->setText(QStringLiteral("New"));
        m_messages.texts.clear();
        m_messages.answers = {answer};
        m_dialog->OnConfirm();
        EXPECT_EQ(m_messages.texts, QStringList{question});
        EXPECT_EQ(m_dialog->result(), QDialog::Accepted);
        EXPECT_EQ(m_store.blobs.count(QStringLiteral("New")), 1u);
        EXPECT_EQ(CurrentPageName(), QStringLiteral("New"));
        if (answer == 2) {
            EXPECT_EQ(ViewNames(), (QStringList{QStringLiteral("A:0:0"), QStringLiteral("B:1:0"),
                                                QStringLiteral("C:2:0"), QStringLiteral("New:3:0")}));
            EXPECT_EQ(m_store.blobs[QStringLiteral("B")], kOldBlob);
        } else {
            EXPECT_EQ(ViewNames(), (QStringList{QStringLiteral("A:0:0"), QStringLiteral("New:1:0"),
                                                QStringLiteral("C:2:0")}));
            EXPECT_EQ(m_store.blobs.count(QStringLiteral("B")), 0u);
        }
    }
}

TEST_F(PageManagerTest, RefusalsOfTheSaveLeaveEverythingAsItWas)
{
    // The 101st page.
    QStringList hundred;
    for (int i = 0; i < CPageManage::kMaxPages; ++i)
        hundred << QStringLiteral("P%1").arg(i);
    Pages(hundred);
    Open(true).NameEdit()->setText(QStringLiteral("One more"));
    m_dialog->OnConfirm();
    EXPECT_EQ(m_messages.texts, QStringList{T(4746)});
    // The built-in page does not count towards the limit: a hundred saved pages fit beside it, and
    // the next is refused before anything is stored.
    EXPECT_EQ(m_view->LayoutList().size(), 100u);
    EXPECT_EQ(m_store.blobs.count(QStringLiteral("One more")), 0u);

    // A store that refuses: the replaced page keeps its layout under its name.
    m_store.blobs.clear();
    m_messages.texts.clear();
    Pages({QStringLiteral("A"), QStringLiteral("B")});
    m_store.failSaves = true;
    Open(true);
    Select(2);
    m_dialog->NameEdit()->setText(QStringLiteral("New"));
    m_messages.answers = {1};
    m_dialog->OnConfirm();
    // The question about replacing B comes first and is answered with yes, so the refusal is the
    // last text, not the only one.
    EXPECT_EQ(m_messages.texts.last(), T(4745));
    // The store would still have deleted B, so this holds only if the old layout is removed after
    // the new one has been stored. Deleting first would lose the page when the save fails.
    EXPECT_EQ(m_store.blobs[QStringLiteral("B")], kOldBlob);
    EXPECT_EQ(ViewNames(), (QStringList{QStringLiteral("A:0:0"), QStringLiteral("B:1:0")}));
    EXPECT_EQ(m_dialog->result(), 0);
    EXPECT_EQ(CurrentPageName(), QStringLiteral("Shown"));
}

TEST_F(PageManagerTest, DeleteRefusesProtectedPagesAndAsksForTheOthers)
{
    const QString latest = T(4630);
    Pages({QStringLiteral("Marked"), QStringLiteral("Shown"), latest, QStringLiteral("Free")},
          QStringLiteral("Marked"));
    Open(false);
    const struct {
        int row;
        int refusal;
    } cases[] = {{1, 4631}, {0, 4632}, {3, 4633}, {2, 4738}};
    // The rows are 0 built-in, 1 Marked, 2 Shown, 3 the page named by text 4630, and 4 Free. Each
    // of the first four is refused for its own reason: row 1 for the mark, row 2 for being on
    // show.
    for (const auto& c : cases) {
        m_messages.texts.clear();
        Select(c.row);
        m_dialog->OnDelete();
        EXPECT_EQ(m_messages.texts, QStringList{T(c.refusal)}) << c.row;
    }
    // Marked, the built-in page carries the mark and still cannot go.
    m_view->MarkCurrentLayout(QString());
    m_messages.texts.clear();
    Select(0);
    m_dialog->OnDelete();
    // Row 0 answered 4632 while another page had the mark and answers 4631 now, so the mark is
    // checked before the built-in page is.
    EXPECT_EQ(m_messages.texts, QStringList{T(4631)});
    EXPECT_EQ(m_store.blobs.size(), 4u);
    EXPECT_EQ(m_dialog->List()->count(), 5);

    m_messages.texts.clear();
    m_messages.answers = {2};
    Select(4);
    m_dialog->OnDelete();
    EXPECT_EQ(m_messages.texts, QStringList{T(4739) + QStringLiteral("Free") + T(4740) + QStringLiteral("?")});
    EXPECT_EQ(m_store.blobs.count(QStringLiteral("Free")), 1u);
    m_messages.answers = {1};
    // The declined question left the row selected, so the same call asks again without a new
    // Select().
    m_dialog->OnDelete();
    EXPECT_EQ(m_store.blobs.count(QStringLiteral("Free")), 0u);
    EXPECT_EQ(m_dialog->List()->count(), 4);
    // The deletion reaches the store and the view's list at once, without OnConfirm().
    EXPECT_EQ(m_view->LayoutList().size(), 3u);
}

// The list takes the focus at opening and makes its first row current
// without selecting it: the buttons act on nothing until a row is chosen.
TEST_F(PageManagerTest, ButtonsRightAfterOpeningActOnNoRow)
{
    Pages({QStringLiteral("A"), QStringLiteral("B")});
    Open(false);
    QListWidget* list = m_dialog->List();
    list->setFocus();
    // NoUpdate moves the current index and leaves the selection empty, which setCurrentRow() would
    // not do. currentRow() then says 0, so acting on it would hit the built-in page; SelectedRow()
    // has to go by the selection.
    list->selectionModel()->setCurrentIndex(list->model()->index(0, 0), QItemSelectionModel::NoUpdate);
    ASSERT_EQ(list->currentRow(), 0);
    ASSERT_TRUE(list->selectedItems().isEmpty());
    EXPECT_EQ(m_dialog->SelectedRow(), -1);

    const QStringList before = Rows();
    m_dialog->OnDelete();
    m_dialog->OnMoveDown();
    m_dialog->OnMoveUp();
    // A delete aimed at row 0 would have shown a refusal, so no text means no row was taken at
    // all.
    EXPECT_TRUE(m_messages.texts.isEmpty());
    EXPECT_EQ(Rows(), before);
    EXPECT_TRUE(m_dialog->NameEdit()->text().isEmpty());
    m_dialog->OnConfirm();
    // Confirming renumbers even when nothing moved: saved pages count from 1, so the 0 and 1 given
    // by Pages() become 1 and 2.
    EXPECT_EQ(ViewNames(), (QStringList{QStringLiteral("A:1:0"), QStringLiteral("B:2:0")}));
}

TEST_F(PageManagerTest, EscapeDiscardsMovesButKeepsADeletion)
{
    Pages({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    Open(false);
    Select(2);
    m_dialog->OnMoveUp();
    m_dialog->OnMoveUp();
    m_dialog->OnMoveUp();  // the top stays the top
    EXPECT_EQ(m_dialog->List()->currentRow(), 0);
    // B's moves changed only the rows above, so C is still in row 3.
    Select(3);
    m_messages.answers = {1};
    m_dialog->OnDelete();
    EXPECT_EQ(Rows(), (QStringList{QStringLiteral("B"), T(4629) + T(4627), QStringLiteral("A")}));
    QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
    EXPECT_EQ(m_dialog->result(), QDialog::Rejected);
    // A and B keep the order and numbers they had before the moves, because Escape never hands the
    // new row order to the view. C is missing since its deletion had already been carried out.
    EXPECT_EQ(ViewNames(), (QStringList{QStringLiteral("A:0:0"), QStringLiteral("B:1:0")}));
    EXPECT_EQ(m_store.blobs.count(QStringLiteral("C")), 0u);
}

// C goes up two rows to stand below the built-in page, which then moves down one: C, built-in, A,
// B. The numbers run from 1 over the saved pages and skip the built-in row, so C gets 1, A 2 and B
// 3, and the mark stays with C.
TEST_F(PageManagerTest, ConfirmNumbersThePagesInTheirNewOrderAroundTheBuiltInOne)
{
    Pages({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, QStringLiteral("C"));
    Open(false);
    Select(3);
    m_dialog->OnMoveUp();
    m_dialog->OnMoveUp();
    Select(0);
    m_dialog->OnMoveDown();
    Select(3);
    m_dialog->OnMoveDown();  // the bottom stays the bottom
    EXPECT_EQ(Rows(), (QStringList{QStringLiteral("C") + T(4627), T(4629), QStringLiteral("A"), QStringLiteral("B")}));
    m_dialog->OnConfirm();
    EXPECT_EQ(m_dialog->result(), QDialog::Accepted);
    EXPECT_EQ(ViewNames(),
              (QStringList{QStringLiteral("C:1:1"), QStringLiteral("A:2:0"), QStringLiteral("B:3:0")}));
}

TEST_F(PageManagerTest, SetAsDefaultMarksOnePageOrTheBuiltInOne)
{
    Pages({QStringLiteral("A"), QStringLiteral("B")}, QStringLiteral("A"));
    Open(true);
    // No row has been chosen since opening, so only a message appears and A keeps its mark.
    m_dialog->OnSetDefault();
    EXPECT_EQ(m_messages.texts, QStringList{T(5044)});

    Select(2);
    m_dialog->OnSetDefault();
    // The mark moves in the view's list at once, without a confirmation, and leaves A, so at most
    // one saved page has it.
    EXPECT_EQ(ViewNames(), (QStringList{QStringLiteral("A:0:0"), QStringLiteral("B:1:1")}));
    EXPECT_EQ(Rows(), (QStringList{T(4629), QStringLiteral("A"), QStringLiteral("B") + T(4627)}));
    Select(0);
    m_dialog->OnSetDefault();
    // The built-in page has no entry in this list; it is the default when no saved page is marked.
    EXPECT_EQ(ViewNames(), (QStringList{QStringLiteral("A:0:0"), QStringLiteral("B:1:0")}));
    EXPECT_TRUE(m_dialog->IsMarked(0));

    // The marked row draws in its colour on white.
    Select(1);
    // Row 1 is selected so that row 0, the marked one, is drawn in its own colours and not in
    // those of the selection.
    const QImage picture = m_dialog->List()->viewport()->grab().toImage();
    const QRect first = m_dialog->List()->visualItemRect(m_dialog->List()->item(0));
    const QRect second = m_dialog->List()->visualItemRect(m_dialog->List()->item(1));
    // Two pixels inside the right edge lies beyond the short text, so the sample is background.
    EXPECT_EQ(picture.pixelColor(first.right() - 2, first.center().y()), QColor(Qt::white));
    EXPECT_EQ(picture.pixelColor(second.right() - 2, second.center().y()),
              platform::ToQColor(CPageManage::kSelectedBack));
    bool markColour = false;
    for (int x = first.left(); x < first.right() && !markColour; ++x)
        for (int y = first.top(); y <= first.bottom() && !markColour; ++y)
        {
            const QColor c = picture.pixelColor(x, y);
            // A COLORREF holds blue in its high byte, so 0xFF0000 is pure blue. The limits leave
            // room for smoothed glyph edges, and one such pixel is enough.
            markColour = c.blue() > 200 && c.red() < 80 && c.green() < 80;  // COLORREF 0xFF0000
        }
    EXPECT_TRUE(markColour);
}

}  // namespace
