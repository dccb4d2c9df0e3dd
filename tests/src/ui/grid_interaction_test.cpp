// The grid driven by real mouse and key events against a recording owner:
// selection, sizing, check boxes, keys, the in-place editing flow with the
// owner's refusals, sorting, the clipboard and dragging.
#include "ui/grid/combo_edit.h"
#include "ui/grid/grid_cell_combo.h"
#include "ui/grid/grid_ctrl.h"
#include "ui/grid/grid_paste_text.h"
#include "ui/grid/in_place_edit.h"
#include "ui/grid/in_place_list.h"
#include "widget_test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QPointer>
#include <QCoreApplication>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// The defaulted comparison covers code, row and column, so a test can compare a whole notes vector
// with a braced list and thereby check order, number and cells of the notifications in one step.
struct Note {
    int code, row, col;
    friend bool operator==(const Note&, const Note&) = default;
};

// Keeps what the grid tells it; answers notification codes as told.
class RecordingOwner : public platform::MessageWindow<QWidget> {
public:
    // The owner must be shown before the grid is built on it: Qt reports a child as visible only
    // while its ancestors are, and Editor() picks the open editor by isVisible.
    RecordingOwner()
    {
        resize(400, 300);
        show();
    }
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
    {
        if (m.message == gridmsg::WM_NOTIFY) {
            const auto* rec = reinterpret_cast<const GridNotifyRecord*>(m.lParam);
            // Cache hints leave before they are recorded, so the exact log comparisons do not
            // depend on them. An entry in answers for this code would have no effect.
            if (rec->hdr.code == gridmsg::NmCacheHint)
                return 0;
            // The note is taken before the answer is looked up, so a notification that gets a
            // refusal still counts for Got. The fields are copied, since the record is reached
            // through a pointer carried by the message.
            notes.push_back({rec->hdr.code, rec->iRow, rec->iColumn});
            const auto it = answers.find(rec->hdr.code);
            // A code without an entry is answered with 0. Tests set -1 to refuse and clear the map
            // to consent again.
            return it == answers.end() ? 0 : it->second;
        }
        messages.push_back({m.message, m.wParam, m.lParam});
        // For this message wParam is the address of a request. The request is copied while the
        // call runs, so the sorting tests can read its fields later without following the address
        // kept in messages.
        if (m.message == gridmsg::ViewRequest)
            requests.push_back(*reinterpret_cast<GridViewRequest*>(m.wParam));
        return 0;
    }
    bool Got(int code) const
    {
        for (const Note& n : notes)
            if (n.code == code)
                return true;
        return false;
    }
    // Pending events are delivered first, so posted messages count as well as sent ones. The tests
    // clear notes but not messages, so the result is the total since the fixture was made, not
    // since the last step.
    int CountMessage(uint32_t message)
    {
        QCoreApplication::processEvents();
        int n = 0;
        for (const auto& m : messages)
            n += m.message == message ? 1 : 0;
        return n;
    }
    // The last message of that number (delivering what was posted first).
    const auto& Last(uint32_t message)
    {
        QCoreApplication::processEvents();
        // The fallback is returned by reference and therefore has to outlive the call. With no
        // match a test reads zeros from it.
        static const Msg none{};
        // The search runs backwards so that the newest match wins. The reference it yields points
        // into the vector and holds only until another message is appended, so read the field at
        // once.
        for (auto it = messages.rbegin(); it != messages.rend(); ++it)
            if (it->message == message)
                return *it;
        return none;
    }
    struct Msg {
        uint32_t message;
        platform::WPARAM wParam;
        platform::LPARAM lParam;
    };
    std::map<int, platform::LRESULT> answers;
    std::vector<Note> notes;
    std::vector<Msg> messages;
    std::vector<GridViewRequest> requests;
};

// 6 rows (one header row) by 4 columns of 20 x 50 pixels; column 1 edits numbers.
struct Fixture {
    RecordingOwner owner;
    CGridCtrl* grid = new CGridCtrl();
    // Builds the geometry that At() relies on. With the default counts the cells cover 4 * 50 =
    // 200 by 6 * 20 = 120 pixels, which fits into the 300 by 200 grid, so cell positions need no
    // scrolling offset.
    explicit Fixture(int rows = 6, int cols = 4)
    {
        grid->Create(QRect(0, 0, 300, 200), &owner, 7);
        grid->SetColumnCount(cols);
        grid->SetRowCount(rows);
        grid->SetFixedRowCount(1);
        for (int r = 0; r < rows; ++r) {
            grid->SetRowHeight(r, 20);
            for (int c = 0; c < cols; ++c)
                grid->SetItemText(r, c, QStringLiteral("%1.%2").arg(r).arg(c));
        }
        for (int c = 0; c < cols; ++c) {
            grid->SetColumnWidth(c, 50);
            // The header cell's item data becomes the sort id in a view request: column 2 carries
            // 2 + 10 = 12, the number the owner-sorting test expects.
            grid->SetItemData(0, c, c + 10);
        }
        grid->SetNumericColumn(1);
        // The limits for typed numbers start wide, so that tests about other things do not run
        // into them; the range tests lower the maximum themselves.
        grid->m_fNumberMin = 0;
        grid->m_fNumberMax = 1000;
        // Delivers what the setup has posted, so that a test's first event does not mix with
        // leftovers.
        QCoreApplication::processEvents();
    }
    // Gives the centre of a cell, for example (75, 50) for row 2, column 1. It knows just the
    // default sizes: a test that changes a width or height must work out its own points, as the
    // combo test does.
    static QPoint At(int row, int col) { return QPoint(col * 50 + 25, row * 20 + 10); }
    void Press(QPoint p, Qt::KeyboardModifiers mods = {}, Qt::MouseButton b = Qt::LeftButton)
    {
        // sendEvent runs the handler before it returns, so the effect can be checked on the next
        // line. The button is passed twice, once as the cause and once as the set of buttons now
        // held.
        QMouseEvent e(QEvent::MouseButtonPress, p, grid->mapToGlobal(p), b, b, mods);
        QCoreApplication::sendEvent(grid, &e);
    }
    void Release(QPoint p, Qt::KeyboardModifiers mods = {}, Qt::MouseButton b = Qt::LeftButton)
    {
        // On release the set of held buttons is empty, while the button that caused the event is
        // still named; this is how Qt reports a real release.
        QMouseEvent e(QEvent::MouseButtonRelease, p, grid->mapToGlobal(p), b, Qt::NoButton, mods);
        QCoreApplication::sendEvent(grid, &e);
    }
    void Click(QPoint p, Qt::KeyboardModifiers mods = {}, Qt::MouseButton b = Qt::LeftButton)
    {
        // The move comes first because a real press follows a hover, and the grid derives state
        // from hovering, such as the mouse mode over a column divider.
        MouseMove(grid, p);
        Press(p, mods, b);
        Release(p, mods, b);
    }
    // Follows Qt's sequence of press, release, double click, release. A test that uses it
    // therefore also triggers what a plain click on the cell does.
    void DoubleClick(QPoint p)
    {
        Click(p);
        QMouseEvent e(QEvent::MouseButtonDblClick, p, grid->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(grid, &e);
        Release(p);
    }
    void Key(int key, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(grid, static_cast<Qt::Key>(key), mods); }
    CInPlaceEdit* Editor() const
    {
        // A finished editor may still be a child until its deferred deletion has run, so finding
        // one by type is not enough; the visible one is the open one. Returns nullptr when no
        // editor is open.
        for (CInPlaceEdit* e : grid->findChildren<CInPlaceEdit*>())
            if (e->isVisible())
                return e;
        return nullptr;
    }
    std::vector<std::pair<int, int>> Selected() const
    {
        std::vector<std::pair<int, int>> out;
        // The cells come out row by row, then by column, and expected lists must be written in
        // that order. The header row is scanned too, so a header cell selected by mistake would
        // show up.
        for (int r = 0; r < grid->GetRowCount(); ++r)
            for (int c = 0; c < grid->GetColumnCount(); ++c)
                if (grid->IsCellSelected(r, c))
                    out.emplace_back(r, c);
        return out;
    }
};

using Cells = std::vector<std::pair<int, int>>;

TEST(GridMouse, CellAndListSelectionWithShiftAndCtrl)
{
    Fixture f;
    f.Click(Fixture::At(1, 1));
    EXPECT_EQ(f.Selected(), (Cells{{1, 1}}));
    EXPECT_EQ(f.grid->GetFocusCell(), CCellID(1, 1));
    // Shift spans the rectangle from the cell clicked before, (1,1), to this one, which gives four
    // cells. The two Ctrl clicks below then take one away and add one elsewhere, so the count ends
    // at four again.
    f.Click(Fixture::At(2, 2), Qt::ShiftModifier);
    EXPECT_EQ(f.Selected(), (Cells{{1, 1}, {1, 2}, {2, 1}, {2, 2}}));
    f.Click(Fixture::At(2, 2), Qt::ControlModifier);  // Ctrl on a selected cell unselects it
    EXPECT_EQ(f.Selected(), (Cells{{1, 1}, {1, 2}, {2, 1}}));
    f.Click(Fixture::At(4, 3), Qt::ControlModifier);  // Ctrl adds to the selection
    EXPECT_EQ(f.Selected().size(), 4u);

    // Dragging with the button held extends the selection.
    f.Press(Fixture::At(1, 0));
    MouseMove(f.grid, Fixture::At(3, 1), Qt::LeftButton);
    f.Release(Fixture::At(3, 1));
    // The plain press at (1,0) has dropped the earlier selection; what remains is three rows by
    // two columns between press and release.
    EXPECT_EQ(f.Selected(), (Cells{{1, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 0}, {3, 1}}));

    f.grid->SetListMode(true);
    f.Click(Fixture::At(2, 1));
    EXPECT_EQ(f.Selected(), (Cells{{2, 0}, {2, 1}, {2, 2}, {2, 3}}));
    f.Click(Fixture::At(4, 0), Qt::ShiftModifier);
    // List mode widens the selection to whole rows, so three rows of four columns make 12 cells.
    EXPECT_EQ(f.Selected().size(), 12u);  // rows 2 to 4
}

// A click needs press and release on the same cell. The first part releases one row lower and
// expects no click, the second stays on (2,2) and expects the complete log.
TEST(GridMouse, ClickNotificationsOnlyOnTheSameCell)
{
    Fixture f;
    f.Press(Fixture::At(2, 1));
    MouseMove(f.grid, Fixture::At(3, 1), Qt::LeftButton);
    f.Release(Fixture::At(3, 1));
    EXPECT_FALSE(f.owner.Got(gridmsg::NmClick));
    EXPECT_EQ(f.owner.CountMessage(gridmsg::WM_COMMAND), 1);  // posted after every release on a cell

    f.owner.notes.clear();
    f.Click(Fixture::At(2, 2));
    // The whole log is compared, so an extra or reordered notification fails too: the change is
    // announced, then reported, and the click comes last.
    EXPECT_EQ(f.owner.notes, (std::vector<Note>{{gridmsg::NmItemChanging, 2, 2},
                                                {gridmsg::NmItemChanged, 2, 2},
                                                {gridmsg::NmClick, 2, 2}}));
    f.owner.notes.clear();
    f.Click(Fixture::At(3, 2), {}, Qt::RightButton);  // a right click selects the row and tells the owner
    // List mode is off here, yet the right click takes all four columns of row 3 and not just the
    // cell under the pointer.
    EXPECT_EQ(f.Selected(), (Cells{{3, 0}, {3, 1}, {3, 2}, {3, 3}}));
    EXPECT_TRUE(f.owner.Got(gridmsg::NmRClick));
    f.owner.notes.clear();
    f.DoubleClick(Fixture::At(4, 0));
    EXPECT_TRUE(f.owner.Got(gridmsg::NmDblClick));
}

// Column 1 covers x from 50 to 99. Released at 130 it becomes 130 - 50 = 80 wide. Released at 40,
// left of its own left edge, it stops at a width of 1, or at 0 when hiding is allowed.
TEST(GridMouse, ColumnDividerDragWithMinimumAndHiding)
{
    struct Case {
        bool allowHide;
        int releaseX;
        int width;
    } cases[] = {{false, 40, 1}, {true, 40, 0}, {false, 130, 80}};
    for (const Case& c : cases) {
        // A new fixture for each case restores the width of 50 and starts the message count at
        // zero, which the check for exactly one ColumnResized needs.
        Fixture f;
        f.grid->m_bAllowColHide = c.allowHide;
        MouseMove(f.grid, QPoint(99, 10));  // the right edge of column 1, in the header
        // Hovering alone selects the divider mode, and the press then turns it into sizing.
        // Without the preceding move the press would not show this step.
        EXPECT_EQ(f.grid->GetMouseMode(), CGridCtrl::MOUSE_OVER_COL_DIVIDE);
        f.Press(QPoint(99, 10));
        EXPECT_EQ(f.grid->GetMouseMode(), CGridCtrl::MOUSE_SIZING_COL);
        MouseMove(f.grid, QPoint(c.releaseX, 10), Qt::LeftButton);
        const QWidget* line = f.grid->findChild<QWidget*>(QStringLiteral("grid_track_line"));
        ASSERT_NE(line, nullptr);
        EXPECT_TRUE(line->isVisible());
        EXPECT_GE(line->x() + 1, 50);  // the line stays right of the column's left edge
        f.Release(QPoint(c.releaseX, 10));
        EXPECT_FALSE(line->isVisible());
        // The width is read after the release; during the drag the test looks at the track line
        // alone.
        EXPECT_EQ(f.grid->GetColumnWidth(1), c.width) << c.releaseX;
        EXPECT_EQ(f.owner.CountMessage(gridmsg::ColumnResized), 1);
        EXPECT_EQ(f.owner.Last(gridmsg::ColumnResized).wParam, 1u);
    }
}

TEST(GridMouse, SingleCheckColumnAndHeaderBox)
{
    Fixture f;
    f.grid->SetCheckColumn(0);
    f.grid->GetCell(0, 0)->SetCheckBox(true);
    f.Click(Fixture::At(1, 0));
    f.Click(Fixture::At(2, 0));
    EXPECT_FALSE(f.grid->IsItemChecked(1, 0));  // a single-check column unchecks the others
    EXPECT_TRUE(f.grid->IsItemChecked(2, 0));
    // The header box overrides the single-check rule: afterwards rows 1 to 5 are all checked,
    // although clicks on the rows leave one checked.
    f.Click(Fixture::At(0, 0));  // the header box sets every row
    for (int r = 1; r < 6; ++r)
        EXPECT_TRUE(f.grid->IsItemChecked(r, 0)) << r;
    // Starting from all rows checked, a click on one row breaks the full set, so the header box
    // has to lose its mark. Its state bit is read directly.
    f.Click(Fixture::At(3, 0));
    EXPECT_FALSE(f.grid->GetCell(0, 0)->GetState() & GVIS_CHECKED);  // the header follows the rows
}

TEST(GridKeys, ArrowsTabWrapAndLeaveOnTab)
{
    Fixture f;
    f.Click(Fixture::At(1, 0));
    f.Key(Qt::Key_Down);
    f.Key(Qt::Key_Right);
    EXPECT_EQ(f.grid->GetFocusCell(), CCellID(2, 1));
    EXPECT_EQ(f.Selected(), (Cells{{2, 1}}));
    // Shift extends the selection downwards from (2,1), while the plain arrows before it replaced
    // the selection with the new focus cell.
    f.Key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(f.Selected(), (Cells{{2, 1}, {3, 1}}));
    // Three presses are more than it takes to get from row 3 to row 1, so the last one meets the
    // fixed header row and must leave the focus at row 1.
    f.Key(Qt::Key_Up);
    f.Key(Qt::Key_Up);
    f.Key(Qt::Key_Up);  // not into the header
    EXPECT_EQ(f.grid->GetFocusCell(), CCellID(1, 1));

    f.Click(Fixture::At(1, 3));
    f.Key(Qt::Key_Tab);  // wraps to the first column of the next row
    EXPECT_EQ(f.grid->GetFocusCell(), CCellID(2, 0));
    // Qt reports Shift+Tab as Key_Backtab, so the test sends that key together with the modifier.
    // It undoes the wrap, from (2,0) back to (1,3).
    f.Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(f.grid->GetFocusCell(), CCellID(1, 3));
    f.Click(Fixture::At(5, 3));
    f.Key(Qt::Key_Tab);  // the last cell stays
    EXPECT_EQ(f.grid->GetFocusCell(), CCellID(5, 3));

    f.grid->m_bLeaveOnTab = true;
    f.Key(Qt::Key_Tab);
    EXPECT_EQ(f.grid->GetFocusCell(), CCellID(5, 3));
    // The count is a total, so it also shows that the Tab on the last cell before the flag was set
    // sent nothing to the owner.
    EXPECT_EQ(f.owner.CountMessage(gridmsg::WM_NEXTDLGCTL), 1);
}

TEST(GridEditing, OwnerRefusalsCommitsAndEndKeys)
{
    Fixture f;
    // The focus has to be in the number column: typing on the grid opens an editor there, and the
    // steps below rely on that.
    f.Click(Fixture::At(1, 1));
    f.owner.answers[gridmsg::NmBeginLabelEdit] = -1;
    QTest::keyClicks(f.grid, QStringLiteral("7"));
    EXPECT_EQ(f.Editor(), nullptr);  // a -175 refusal opens nothing
    f.owner.answers.clear();

    // The first digit goes to the grid, which opens the editor with it in place of the old
    // \"1.1\". The following digit must go to the editor itself, and Return then stores \"75\".
    QTest::keyClicks(f.grid, QStringLiteral("7"));
    ASSERT_NE(f.Editor(), nullptr);
    EXPECT_EQ(f.Editor()->text(), QStringLiteral("7"));
    QTest::keyClicks(f.Editor(), QStringLiteral("5"));
    QTest::keyClick(f.Editor(), Qt::Key_Return);
    EXPECT_EQ(f.grid->GetItemText(1, 1), QStringLiteral("75"));
    EXPECT_TRUE(f.owner.Got(gridmsg::NmEndLabelEdit));
    EXPECT_FALSE(f.grid->GetEditingCell().IsValid());

    // The editor opens with \"9\" this time, but the owner's answer at the end keeps that from
    // being stored, so the cell shows \"75\" as before.
    f.owner.answers[gridmsg::NmEndLabelEdit] = -1;  // a negative -176 restores
    QTest::keyClicks(f.grid, QStringLiteral("9"));
    QTest::keyClick(f.Editor(), Qt::Key_Return);
    EXPECT_EQ(f.grid->GetItemText(1, 1), QStringLiteral("75"));
    f.owner.answers.clear();

    // Escape restores the text and still ends the edit.
    QTest::keyClicks(f.grid, QStringLiteral("4"));
    QTest::keyClick(f.Editor(), Qt::Key_Escape);
    EXPECT_EQ(f.grid->GetItemText(1, 1), QStringLiteral("75"));
    // Lets anything posted by the ended edit arrive before the next one starts on the same cell.
    QCoreApplication::processEvents();

    // An end key moves on and opens the next cell; a cell outside the number column does not open.
    QTest::keyClicks(f.grid, QStringLiteral("3"));
    QTest::keyClick(f.Editor(), Qt::Key_Down);
    EXPECT_EQ(f.grid->GetItemText(1, 1), QStringLiteral("3"));
    EXPECT_EQ(f.grid->GetEditingCell(), CCellID(2, 1));
    // Tab goes from (2,1) to (2,2). The focus moves there, but the cell lies outside the number
    // column, so the chain of editors ends.
    QTest::keyClick(f.Editor(), Qt::Key_Tab);
    EXPECT_EQ(f.grid->GetFocusCell(), CCellID(2, 2));
    EXPECT_FALSE(f.grid->GetEditingCell().IsValid());
}

TEST(GridEditing, InputMethodTextAndDoubleClickOpenTheEditor)
{
    Fixture f;
    f.Click(Fixture::At(2, 1));
    QInputMethodEvent ime;
    // An input method delivers its text as one commit and not as key presses, so both characters
    // must reach the new editor, not just the first.
    ime.setCommitString(QStringLiteral("12"));
    QCoreApplication::sendEvent(f.grid, &ime);
    ASSERT_NE(f.Editor(), nullptr);
    EXPECT_EQ(f.Editor()->text(), QStringLiteral("12"));
    QTest::keyClick(f.Editor(), Qt::Key_Return);
    EXPECT_EQ(f.grid->GetItemText(2, 1), QStringLiteral("12"));
    QCoreApplication::processEvents();

    f.DoubleClick(Fixture::At(3, 1));  // opened by the mouse: the arrows move the caret
    ASSERT_NE(f.Editor(), nullptr);
    QTest::keyClick(f.Editor(), Qt::Key_Left);
    EXPECT_EQ(f.grid->GetEditingCell(), CCellID(3, 1));
    QTest::keyClick(f.Editor(), Qt::Key_Down, Qt::ControlModifier);  // with Ctrl they end the edit
    EXPECT_EQ(f.grid->GetFocusCell(), CCellID(4, 1));
    f.DoubleClick(Fixture::At(3, 2));  // outside the number column nothing opens
    // Editor() looks through all the grid's editors, so this also covers one that the Ctrl+Down
    // step could have opened on row 4.
    EXPECT_EQ(f.Editor(), nullptr);
}

TEST(GridEditing, RowsDeletedUnderAnOpenEditor)
{
    Fixture f;
    f.Click(Fixture::At(2, 1));
    QTest::keyClicks(f.grid, QStringLiteral("8"));
    // QPointer becomes null when the object is destroyed, so the test can ask whether the editor
    // is gone without touching freed memory.
    QPointer<CInPlaceEdit> editor = f.Editor();
    ASSERT_NE(editor, nullptr);
    f.owner.notes.clear();
    f.grid->DeleteNonFixedRows();  // the editor goes without reporting into the emptied grid
    QCoreApplication::processEvents();
    // No event loop is running here that would carry out deleteLater, and processEvents does not
    // do it at this level. This call delivers the deferred deletions, with nullptr standing for
    // any receiver.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(editor.isNull());
    EXPECT_FALSE(f.owner.Got(gridmsg::NmEndLabelEdit));
    // Sent with the data rows gone, so the key handling has to cope with a grid that has no cell
    // to move to.
    f.Key(Qt::Key_Down);  // and the grid goes on
}

// The maximum is 10 and the minimum 0. An excess of 0.00005 passes and one of 0.001 does not, so
// the tolerance lies between them. A refused number leaves the old \"5\", while \"abc\", which
// holds no number, is stored as typed.
TEST(GridEditing, RangeCheckInDoubleWithTolerance)
{
    struct Case {
        const char* typed;
        const char* stored;
    } cases[] = {{"10.00005", "10.00005"}, {"10.001", "5"}, {"-0.5", "5"}, {"abc", "abc"}};
    for (const Case& c : cases) {
        Fixture f;
        f.grid->m_fNumberMax = 10;
        f.grid->SetItemText(1, 1, QStringLiteral("5"));
        f.Click(Fixture::At(1, 1));
        QTest::keyClick(f.grid, Qt::Key_F2);
        ASSERT_NE(f.Editor(), nullptr);
        // F2 opens the editor on the existing \"5\". Selecting it makes the first typed character
        // replace it; otherwise the typed text would be added to the old one.
        f.Editor()->selectAll();
        QTest::keyClicks(f.Editor(), QString::fromLatin1(c.typed));
        QTest::keyClick(f.Editor(), Qt::Key_Return);
        EXPECT_EQ(f.grid->GetItemText(1, 1), QString::fromLatin1(c.stored)) << c.typed;
    }
}

TEST(GridEditing, NumberCommitWhileTyping)
{
    Fixture f;
    CellEditFormat format;
    // With this flag the owner is asked while the user types, not just at the end, so the cell can
    // change with each accepted key.
    format.askOwner = 1;
    f.grid->GetCell(1, 1)->SetNumericEdit(true, &format, false, nullptr);
    f.grid->m_fNumberMax = 100;
    f.Click(Fixture::At(1, 1));
    QTest::keyClicks(f.grid, QStringLiteral("4"));
    EXPECT_EQ(f.grid->GetItemText(1, 1), QStringLiteral("4"));  // -199 commits before the edit ends
    EXPECT_TRUE(f.owner.Got(gridmsg::NmNumberCommit));
    f.owner.answers[gridmsg::NmNumberCommit] = -1;
    QTest::keyClicks(f.Editor(), QStringLiteral("2"));
    EXPECT_EQ(f.Editor()->text(), QStringLiteral("4"));  // refused: the editor puts the last text back
    EXPECT_EQ(f.grid->GetItemText(1, 1), QStringLiteral("4"));
    f.owner.answers.clear();
    QTest::keyClicks(f.Editor(), QStringLiteral("500"));  // "45" stands; from "450" on above the maximum
    EXPECT_EQ(f.grid->GetItemText(1, 1), QStringLiteral("45"));
    // Ending the edit does not bring in the text above the maximum of 100; the cell keeps the last
    // number that was committed.
    QTest::keyClick(f.Editor(), Qt::Key_Return);
    EXPECT_EQ(f.grid->GetItemText(1, 1), QStringLiteral("45"));
}

TEST(GridSorting, OwnerSortedUserIntAndPrecision)
{
    Fixture f;
    f.grid->m_bOwnerSorting = true;
    const QStringList before = {f.grid->GetItemText(1, 2), f.grid->GetItemText(5, 2)};
    EXPECT_TRUE(f.grid->SortItems(2, false, 0, true));
    // With owner sorting the grid moves no rows itself. The request names column 2 by its header
    // data, 12, and a descending sort goes out as direction 2.
    ASSERT_EQ(f.owner.requests.size(), 1u);  // only the view request, with the new id and direction
    EXPECT_EQ(f.owner.requests[0].sortId, 12);
    EXPECT_EQ(f.owner.requests[0].direction, 2);
    EXPECT_EQ(f.grid->GetItemText(1, 2), before[0]);

    f.grid->m_localSortIds.insert(12);  // sorted here, without a request
    EXPECT_TRUE(f.grid->SortItems(2, false, 0, true));
    EXPECT_EQ(f.owner.requests.size(), 1u);
    // Descending order brings the former row 5 to the top, so row 1 now shows \"5.2\", while the
    // request count stays at one.
    EXPECT_EQ(f.grid->GetItemText(1, 2), before[1]);

    f.grid->m_bOwnerSorting = false;
    // A user value of 1 on the header cell blocks sorting by that column, and SortItems tells so
    // by returning false.
    static_cast<CGridCell*>(f.grid->GetCell(0, 3))->SetUserInt(1);
    EXPECT_FALSE(f.grid->SortItems(3, true));

    // Row 5 is about to get the last price, 199999.99, which is the lowest. Ascending order takes
    // it to row 1, and this text from column 0 has to arrive there with it.
    const QString lowestRow = f.grid->GetItemText(5, 0);
    // The prices lie closer together than float can separate: near 200000 its steps are 1/64, so
    // 200000.01 and 200000.02 would both become 200000.015625 and compare as equal.
    const char* prices[] = {"200000.03", "200000.01", "250000", "200000.02", "199999.99"};
    for (int r = 1; r < 6; ++r)
        f.grid->SetItemText(r, 1, QString::fromLatin1(prices[r - 1]));
    f.grid->SetColumnSortType(1, 3);
    EXPECT_TRUE(f.grid->SortItems(1, true));
    QStringList sorted;
    for (int r = 1; r < 6; ++r)
        sorted << f.grid->GetItemText(r, 1);
    EXPECT_EQ(sorted.join(u' '), QStringLiteral("199999.99 200000.01 200000.02 200000.03 250000"));
    EXPECT_EQ(f.grid->GetItemText(1, 0), lowestRow);  // whole rows move
}

// The table pins how text becomes a number: leading blanks are skipped, the rest after the number
// is ignored, and text without a number counts as 0. \"1e\" reads as 1 because no exponent digits
// follow. Differences of 0.00005 count as equal, 0.0002 does not.
TEST(GridSorting, RealCompareReadsTheLeadingNumber)
{
    struct Case {
        const char* a;
        const char* b;
        int result;
    } cases[] = {
        {"1e3", "999", 1},       {" 12abc", "12", 0},          {"", "0", 0},        {"-0.5", "0", -1},
        {"abc", "0", 0},         {"10.00005", "10", 0},        {"10.0002", "10", 1}, {"1e", "1", 0},
        {"200000.01", "200000.02", -1}, {"1234567890123456789012", "1e21", 1}, {"+.5", "0.5", 0},
    };
    CGridCell a, b;
    for (const Case& c : cases) {
        a.SetText(QString::fromLatin1(c.a));
        b.SetText(QString::fromLatin1(c.b));
        EXPECT_EQ(CGridCtrl::CompareCellFloat(&a, &b, 0), c.result) << c.a << " vs " << c.b;
    }
}

TEST(GridSorting, HeaderDoubleClickFlipsAndVirtualOrder)
{
    Fixture f;
    f.grid->m_bSortOnClick = true;
    f.grid->SetColumnSortType(2, 2);
    // For rows 1 to 5 this gives 2, 4, 1, 3, 0: distinct and unsorted, so the 4 in row 1
    // afterwards proves a descending sort.
    for (int r = 1; r < 6; ++r)
        f.grid->SetItemText(r, 2, QString::number(r * 7 % 5));
    // Marks the column as sorted ascending without relying on the rows being in that order; the
    // double click then has a direction to flip.
    f.grid->SetSortColumn(2, true);
    f.DoubleClick(Fixture::At(0, 2));
    EXPECT_FALSE(f.grid->GetSortAscending());
    EXPECT_EQ(f.grid->GetItemText(1, 2), QStringLiteral("4"));
    // The double click contains a plain click as well, but the pair must lead to a single sort and
    // so to one request.
    EXPECT_EQ(f.owner.requests.size(), 1u);

    Fixture v;
    const std::vector<int> values = {0, 30, 10, 50, 20, 40};
    v.grid->SetVirtualMode(true);
    v.grid->SetColumnCount(4);
    v.grid->SetRowCount(6);
    v.grid->SetFixedRowCount(1);
    v.grid->SetCallbackFunc(
        [&values](GridNotifyInfo* info, platform::LPARAM) {
            // In virtual mode the grid holds no texts and asks here. The row handed in is the data
            // row, not the displayed one: after the sort, displayed rows 1 to 5 ask for rows 3, 5,
            // 1, 4 and 2.
            info->item.strText = QString::number(values[info->item.row]);
            return true;
        },
        0);
    // The comparison gets two data rows and answers whether the first comes earlier in ascending
    // order; the false passed to SortItems reverses that.
    v.grid->SetVirtualCompare([&values](int a, int b) { return values[a] < values[b]; });
    EXPECT_TRUE(v.grid->SortItems(1, false));
    QStringList order;
    for (int r = 1; r < 6; ++r)
        order << v.grid->GetItemText(r, 1);
    EXPECT_EQ(order.join(u' '), QStringLiteral("50 40 30 20 10"));
}

TEST(GridClipboard, CopyWithHoleAndPasteIntoNumberArea)
{
    Fixture f;
    f.Click(Fixture::At(1, 1));
    f.Click(Fixture::At(2, 2), Qt::ShiftModifier);
    f.Click(Fixture::At(2, 1), Qt::ControlModifier);  // a hole in the selection
    // The unselected cell leaves an empty field but keeps its tab, so \"2.2\" stays in the second
    // column. Lines are joined by CR LF, with none after the last.
    EXPECT_EQ(f.grid->CopyTextFromGrid(), QStringLiteral("1.1\t1.2\r\n\t2.2"));
    f.Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("1.1\t1.2\r\n\t2.2"));

    // These two cells become editable one by one, outside the number column. That separates two
    // rules: where a paste may start and which cells it may fill.
    f.grid->GetCell(3, 2)->SetNumericEdit(true, nullptr, false, nullptr);
    f.grid->GetCell(4, 2)->SetNumericEdit(true, nullptr, false, nullptr);
    QApplication::clipboard()->setText(QStringLiteral("1,2,9\n3\n"));
    f.Click(Fixture::At(3, 2));
    f.Key(Qt::Key_V, Qt::ControlModifier);  // outside the number column: nothing
    EXPECT_EQ(f.grid->GetItemText(3, 2), QStringLiteral("3.2"));
    f.Click(Fixture::At(3, 1));
    // The focus cell takes the first field: 1 goes to (3,1), 2 to (3,2), and 9 is dropped at
    // (3,3). The second line has one field, so it reaches (4,1) and leaves (4,2) alone.
    f.Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.grid->GetItemText(3, 1), QStringLiteral("1"));
    EXPECT_EQ(f.grid->GetItemText(3, 2), QStringLiteral("2"));
    EXPECT_EQ(f.grid->GetItemText(3, 3), QStringLiteral("3.3"));  // not editable: kept
    EXPECT_EQ(f.grid->GetItemText(4, 1), QStringLiteral("3"));
    EXPECT_EQ(f.grid->GetItemText(4, 2), QStringLiteral("4.2"));
    EXPECT_EQ(f.grid->GetItemText(5, 1), QStringLiteral("5.1"));  // the closing line end opens no line

    f.owner.answers[gridmsg::NmBeginLabelEdit] = -1;  // the owner may refuse every field
    f.Key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(f.grid->GetItemText(3, 1), QStringLiteral("1"));
    f.owner.answers.clear();
    f.Click(Fixture::At(3, 1));
    f.Key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(f.grid->GetItemText(3, 1), QString());
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("1"));
}

// Comma and tab separate fields, LF or CR LF ends a line, and fields are trimmed. A line end
// closes its line without opening another, so \"x\\n\\n\" gives two lines, the second holding one
// empty field. Empty text gives no lines.
TEST(GridClipboard, PasteSplitter)
{
    struct Case {
        const char* text;
        std::vector<std::vector<const char*>> lines;
    } cases[] = {
        {"", {}},
        {"1,234.5", {{"1", "234.5"}}},
        {" a \t b\r\n c ", {{"a", "b"}, {"c"}}},
        {"x\n\n", {{"x"}, {""}}},
        {",", {{"", ""}}},
        {"\n", {{""}}},
    };
    for (const Case& c : cases) {
        const auto got = SplitPastedText(QString::fromLatin1(c.text));
        // The sizes must match before the loop, which indexes both lists with the same counter;
        // ASSERT leaves the test here otherwise.
        ASSERT_EQ(got.size(), c.lines.size()) << c.text;
        for (size_t i = 0; i < got.size(); ++i) {
            QStringList want;
            for (const char* s : c.lines[i])
                want << QString::fromLatin1(s);
            EXPECT_EQ(got[i], want) << c.text;
        }
    }
}

TEST(GridDrag, HeaderClickOrColumnMove)
{
    Fixture f;
    f.grid->m_bColumnReorder = true;
    f.grid->m_bSortOnClick = true;
    f.Press(Fixture::At(0, 1));
    MouseMove(f.grid, Fixture::At(0, 1) + QPoint(5, 0), Qt::LeftButton);
    f.Release(Fixture::At(0, 1) + QPoint(5, 0));
    EXPECT_TRUE(f.owner.Got(gridmsg::NmClick));  // within 5 pixels: a click
    EXPECT_EQ(f.grid->GetItemText(0, 1), QStringLiteral("0.1"));

    f.owner.notes.clear();
    const QPoint start = Fixture::At(0, 1);
    f.Press(start);
    MouseMove(f.grid, start + QPoint(20, 0), Qt::LeftButton);
    // The pointer starts at (75, 10) and ends at (125, 17), which is over column 2. The 7 pixels
    // downwards are there to show that the drag window ignores them.
    MouseMove(f.grid, start + QPoint(50, 7), Qt::LeftButton);
    EXPECT_TRUE(f.grid->DragWnd()->isVisible());
    EXPECT_EQ(f.grid->DragWnd()->y(), f.grid->mapToGlobal(QPoint(0, 0)).y());  // sideways only
    f.Release(start + QPoint(50, 7));
    EXPECT_FALSE(f.grid->DragWnd()->isVisible());
    EXPECT_FALSE(f.owner.Got(gridmsg::NmClick));
    EXPECT_EQ(f.grid->GetItemText(0, 1), QStringLiteral("0.2"));
    EXPECT_EQ(f.grid->GetItemText(0, 2), QStringLiteral("0.1"));
    EXPECT_EQ(f.grid->m_nNumberColumn, 2);  // the number column follows its column
    EXPECT_TRUE(f.grid->IsCellEditable(1, 2));
    EXPECT_FALSE(f.grid->IsCellEditable(1, 1));
    // One message in total, so the first gesture, which stayed within the click distance, has
    // reported no move.
    EXPECT_EQ(f.owner.CountMessage(gridmsg::ColumnMoved), 1);
}

// Logs the calls in order, and its dragging flag is true from BeginDrag until EndDrag. That lets
// the test compare a whole hand-off with a list of words.
class RecordingDragHandler : public IDragMoveCellHander {
public:
    int BeginDrag(int, int, int, int) override
    {
        log.push_back("begin");
        dragging = true;
        return 1;
    }
    bool MoveDrag(int, int, int, int, int, int) override
    {
        log.push_back("move");
        return true;
    }
    void EndDrag(int, int, bool onDataRow) override
    {
        // The two wordings keep a drop on a data row apart from a drag that ends elsewhere, such
        // as by leaving the grid.
        log.push_back(onDataRow ? "end on row" : "end");
        dragging = false;
    }
    bool IsDragging() const override { return dragging; }
    void DropOn(QObject*) override {}
    std::vector<std::string> log;
    bool dragging = false;
};

TEST(GridDrag, RowMovesAndHandOffToTheOwner)
{
    Fixture f;
    f.grid->SetListMode(true);
    f.grid->m_bRowDragMode = true;
    f.Press(Fixture::At(2, 1));
    f.Release(Fixture::At(2, 1));
    EXPECT_EQ(f.owner.CountMessage(gridmsg::RowMoved), 0);  // dropped on itself
    f.Press(Fixture::At(2, 1));
    MouseMove(f.grid, Fixture::At(4, 1), Qt::LeftButton);
    EXPECT_EQ(f.Selected().front().first, 2);  // moves do not extend the selection
    f.Release(Fixture::At(4, 1));
    ASSERT_EQ(f.owner.CountMessage(gridmsg::RowMoved), 1);
    // wParam carries the row the drag started on and lParam the row it was dropped on.
    EXPECT_EQ(f.owner.Last(gridmsg::RowMoved).wParam, 2u);
    EXPECT_EQ(f.owner.Last(gridmsg::RowMoved).lParam, 4);

    RecordingDragHandler handler;
    f.grid->m_pRowDragHandler = &handler;
    f.Press(Fixture::At(3, 1));
    MouseMove(f.grid, Fixture::At(4, 1), Qt::LeftButton);
    MouseMove(f.grid, Fixture::At(5, 1), Qt::LeftButton);
    f.Release(Fixture::At(5, 1));
    EXPECT_EQ(handler.log, (std::vector<std::string>{"begin", "move", "move", "end on row"}));
    handler.log.clear();
    f.Press(Fixture::At(3, 1));
    MouseMove(f.grid, Fixture::At(4, 1), Qt::LeftButton);
    MouseLeave(f.grid);  // leaving the grid ends the hand-off too
    EXPECT_EQ(handler.log, (std::vector<std::string>{"begin", "move", "end"}));
    // The hand-off has already ended with the leave, so the late release must not add a second end
    // to the log.
    f.Release(Fixture::At(4, 1));
    EXPECT_EQ(handler.log.size(), 3u);
}

TEST(GridComboCell, EditsThroughItsListAndDrawsItsButton)
{
    Fixture f;
    auto combo = std::make_unique<CGridCellCombo>();
    combo->SetOptions({QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("100")});
    combo->SetText(QStringLiteral("10"));
    // The plain pointer is taken before the unique_ptr is moved away. It stays usable as long as
    // the grid keeps this cell at (2,1).
    CGridCellCombo* cell = combo.get();
    f.grid->SetCell(2, 1, std::move(combo));
    cell->SetNumericEdit(true, nullptr, false, nullptr);
    f.grid->SetColumnWidth(1, 80);
    f.grid->SetRowHeight(2, 24);

    // The drop button: dark at the right edge of the cell, none on a cell narrower than a scroll bar.
    const QImage shot = f.grid->grab().toImage();
    // The cell now covers x 50 to 129 and y 40 to 63. The sample at (127, 43) lies just inside its
    // right edge, where the button is drawn.
    EXPECT_EQ(shot.pixelColor(50 + 80 - 3, 40 + 3), QColor(42, 42, 43));
    f.grid->SetColumnWidth(1, 10);
    EXPECT_NE(f.grid->grab().toImage().pixelColor(50 + 10 - 3, 40 + 3), QColor(42, 42, 43));
    f.grid->SetColumnWidth(1, 80);

    f.Click(QPoint(60, 50));
    QTest::keyClick(f.grid, Qt::Key_F2);
    auto* list = f.grid->findChild<CInPlaceList*>();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(cell->IsEditing());
    auto* edit = dynamic_cast<CComboEdit*>(cell->GetEditWnd());
    ASSERT_NE(edit, nullptr);
    const QFontMetrics fm(list->font());
    // The expected width is that of the widest option, \"100\", plus a scroll bar and one more
    // digit as a margin; the drop width is capped at 200. Measuring with the list's own font and
    // style keeps the check independent of the platform.
    const int want = fm.horizontalAdvance(QStringLiteral("100")) +
                     list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list) +
                     fm.horizontalAdvance(QLatin1Char('0'));
    EXPECT_EQ(list->GetCorrectDropWidth(), std::min(200, want));

    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("100"));
    QTest::keyClick(edit, Qt::Key_Return);  // Return in the edit part ends the edit at the list
    EXPECT_EQ(f.grid->GetItemText(2, 1), QStringLiteral("100"));
    EXPECT_FALSE(cell->IsEditing());
    EXPECT_TRUE(f.owner.Got(gridmsg::NmEndLabelEdit));
}

}  // namespace
