// The hot-key dialog with real typing in the grid's in-place editor, its
// OK and Cancel, the help tab, and a saved key pressed through the key dispatch.
#include "dialogs/settings/hot_key_dialog.h"
#include "dialogs/settings/settings_page_view.h"
#include "dialogs/settings/settings_shell_dialogs.h"
#include "settings_test_support.h"

#include "app/config_blobs/config_store.h"
#include "app/gui/keyboard_dispatch.h"
#include "app/hotkeys/hot_key_table.h"
#include "platform/command_ids.h"
#include "tests/support/memory_config_store.h"
#include "ui/controls/png_button.h"
#include "ui/grid/grid_cell.h"
#include "ui/grid/grid_ctrl.h"

#include <QFileInfo>
#include <QTest>
#include <QTimer>

namespace hot_key_dialog_test {

using namespace settings_test;

constexpr int kFullScreen = 40;  // a function posted to the main window

// Puts four known entries into the global hot-key table and a memory store behind the config
// writes. The tests can then compare three places separately: the cells of the dialog's grid, the
// table in GetConfig(), and the blob that was saved.
class HotKeyDialogTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        HotKeyList& keys = GetConfig()->m_hotKeys;
        keys.clear();
        // Entry i of this list stands in grid row i + 1, because row 0 holds no entry: F11 is
        // m_hotKeys[3] and row 4. The first element names the tuple type, and the bare braces
        // after it are converted to that type.
        for (auto [function, name, key] : {std::tuple{1, "Tick chart", "0+ENTER"}, {3, "3 minutes", ""},
                                            {8, "2 hours", ""}, {kFullScreen, "Full screen", "F11"}}) {
            HotKeyItem item;
            item.function = function;
            SetHotKeyName(item, QString::fromLatin1(name));
            SetHotKeyText(item, QString::fromLatin1(key));
            keys.push_back(item);
        }
        // From here on a saved table lands in store.blobs and is counted in store.writes, which is
        // how the tests tell a save from a mere edit.
        SetConfigStore(&store);
        // The texts of simplified Chinese, loaded even when it is the current language.
        GetLangPublic()->SetLanguage(2);
        GetLangPublic()->SetLanguage(0);
    }
    void TearDown() override
    {
        // The store is a member of this fixture and dies with it, so the global pointer to it is
        // dropped first.
        SetConfigStore(nullptr);
        GetConfig()->m_hotKeys.clear();
        SettingsFixture::TearDown();
    }

    // Types into the key cell of a row as the user does (the first key opens
    // the editor) and ends the edit with Enter.
    static void Type(CDlgHotKey& dialog, int row, const QString& text)
    {
        CGridCtrl* grid = dialog.Grid();
        grid->SetFocusCell(row, 1);
        CGridCellBase* cell = grid->GetCell(row, 1);
        // With no character to type, F2 opens the editor and its old text is selected and deleted
        // below. Otherwise the first character goes to the grid and only the rest to the editor:
        // for "ctrl+q" the grid gets c and the editor trl+q.
        if (text.isEmpty()) {
            QTest::keyClick(grid, Qt::Key_F2);
        } else {
            QTest::keyClick(grid, text[0].toLatin1());
        }
        // Asked for only after the first key, since that key is what opens the editor. A failed
        // ASSERT_NE leaves just this helper; the test that called it carries on.
        QWidget* editor = cell->GetEditWnd();
        ASSERT_NE(editor, nullptr);
        if (text.isEmpty()) {
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(editor, Qt::Key_Backspace);
        } else {
            QTest::keyClicks(editor, text.mid(1));
        }
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    static QString Key(const CDlgHotKey& dialog, int row) { return dialog.Grid()->GetItemText(row, 1); }
    // Gives empty bytes when nothing has been saved under the hot-key name yet.
    Bytes SavedKeys() const
    {
        const auto it = store.blobs.find(DB_CONFIG_HOTKEYS);
        return it == store.blobs.end() ? Bytes() : Bytes(it->second.begin(), it->second.end());
    }

    MemoryConfigBlobStore store;
};

TEST_F(HotKeyDialogTest, ListsTheTableInOrder)
{
    CDlgHotKey dialog;
    ASSERT_EQ(dialog.Grid()->GetRowCount(), 5);
    EXPECT_EQ(dialog.Grid()->GetItemText(4, 0), QStringLiteral("Full screen"));
    EXPECT_EQ(Key(dialog, 4), QStringLiteral("F11"));
    // The item data of a row is the address of its entry in m_hotKeys, not a copy. Adding or
    // removing entries while a dialog is open could therefore leave its rows pointing at the wrong
    // place.
    EXPECT_EQ(reinterpret_cast<HotKeyItem*>(dialog.Grid()->GetItemData(4, 0)), &GetConfig()->m_hotKeys[3]);
}

TEST_F(HotKeyDialogTest, EditsPassTheRulesAndTheOtherRows)
{
    CDlgHotKey dialog;
    dialog.show();
    const QString bad = LoadLangString(4934), used = LoadLangString(50203);
    // An empty text means "no message" in the step table below, so a text that failed to load
    // would turn an expected refusal into an expected silence.
    ASSERT_FALSE(bad.isEmpty());
    ASSERT_FALSE(used.isEmpty());
    struct Step {
        int row;
        const char* typed;
        const char* cellAfter;
        QString message;  // empty: none
    };
    // The steps run in order on one dialog, and each builds on the cells the earlier ones left.
    // The second is refused only because the first put CTRL+Q into row 2, and the third shows that
    // a row does not clash with itself.
    const Step steps[] = {
        {2, " ctrl + q ", "CTRL+Q", {}},
        {3, "ctrl+q", "", used},              // another row has it
        {2, "CTRL+Q", "CTRL+Q", {}},          // its own text again
        {1, "ctrl+enter", "0+ENTER", bad},    // refused by the rules, the old text back
        {1, "7", "0+ENTER", bad},             // numbers reach the rules too
        {1, "12", "0+ENTER", bad},
        {1, "", "", {}},                      // empty next to another empty row
        {3, "shift+f8", "SHIFT+F8", {}},
        {4, "7+enter", "7+ENTER", {}},
    };
    for (const Step& s : steps) {
        // Emptied before each step, so that the comparison below sees this step's message and no
        // earlier one.
        messages.texts.clear();
        Type(dialog, s.row, QString::fromLatin1(s.typed));
        EXPECT_EQ(Key(dialog, s.row), QString::fromLatin1(s.cellAfter)) << s.typed;
        EXPECT_EQ(messages.texts, s.message.isEmpty() ? QStringList() : QStringList{s.message}) << s.typed;
    }
    messages.texts.clear();
    EXPECT_EQ(dialog.OnEndLabelEdit(2, 0), -1);  // the name column, silently
    EXPECT_TRUE(messages.texts.isEmpty());
    // Nothing reaches the table before OK.
    EXPECT_EQ(HotKeyText(GetConfig()->m_hotKeys[1]), QString());
    EXPECT_EQ(store.writes, 0);

    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.result(), CDlgHotKey::kOkId);
    // The table is indexed from 0 and the grid rows from 1: the cleared row 1 is keys[0], and the
    // 7+ENTER typed into row 4 is keys[3].
    const HotKeyList& keys = GetConfig()->m_hotKeys;
    EXPECT_EQ(HotKeyText(keys[0]), QString());
    EXPECT_EQ(HotKeyText(keys[1]), QStringLiteral("CTRL+Q"));
    EXPECT_EQ(HotKeyText(keys[2]), QStringLiteral("SHIFT+F8"));
    EXPECT_EQ(HotKeyText(keys[3]), QStringLiteral("7+ENTER"));
    // Saved at once, and read back as the same table.
    const HotKeyList saved = DecodeHotKeys(SavedKeys());
    // Fatal on a mismatch, because the loop below indexes both lists by the size of one.
    ASSERT_EQ(saved.size(), keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(HotKeyText(saved[i]), HotKeyText(keys[i]));
}

TEST_F(HotKeyDialogTest, CancelKeepsTableAndStore)
{
    // The encoded form lets the table be compared as a whole after the dialog has closed.
    const Bytes before = EncodeHotKeys(GetConfig()->m_hotKeys);
    CDlgHotKey dialog;
    dialog.show();
    Type(dialog, 2, QStringLiteral("ctrl+w"));
    Type(dialog, 4, QStringLiteral("f6"));
    // Proves that the edits did reach the grid; otherwise an unchanged table after Cancel would
    // show nothing.
    ASSERT_EQ(Key(dialog, 4), QStringLiteral("F6"));
    // Enter and Escape outside the editor do not close it either.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.result(), CDlgHotKey::kCancelId);
    EXPECT_EQ(EncodeHotKeys(GetConfig()->m_hotKeys), before);
    EXPECT_EQ(store.writes, 0);
}

TEST_F(HotKeyDialogTest, ShellEntryRunsItModally)
{
    SettingsShellDialogs entries;
    for (auto [button, answer] : {std::pair{"cancel", 0}, {"ok", 1}}) {
        // RunHotKeys does not return until its dialog is closed, so the click is queued beforehand
        // and runs inside the dialog's own event loop. The modal widget can be looked up only
        // there.
        QTimer::singleShot(0, [button] {
            QWidget* modal = QApplication::activeModalWidget();
            ASSERT_NE(modal, nullptr);
            Click(modal->findChild<QWidget*>(QLatin1String(button)));
        });
        EXPECT_EQ(entries.RunHotKeys(frame.window.get()), answer) << button;
    }
    // Counted over both rounds: Cancel adds no write, and OK adds one even though no cell was
    // edited.
    EXPECT_EQ(store.writes, 1);
}

TEST_F(HotKeyDialogTest, HelpTabMakesItsViewOnFirstUse)
{
    std::vector<SettingsPageKind> kinds;
    RecordingPageView* made = nullptr;
    // The factory is global and holds references to the locals above, so it has to be taken out
    // again before this test returns.
    SetSettingsPageViewFactory([&](SettingsPageKind kind, QWidget* parent) {
        kinds.push_back(kind);
        auto view = std::make_unique<RecordingPageView>(parent);
        made = view.get();
        return view;
    });
    // Each round has a new dialog and so a new view. Clearing kinds keeps the count of created
    // views to the current dialog, and the language set before construction decides which help
    // page is expected.
    for (int language : {1, 0}) {
        GetLangPublic()->SetLanguage(language);
        kinds.clear();
        CDlgHotKey dialog;
        dialog.show();
        EXPECT_EQ(dialog.HelpView(), nullptr);
        Click(&dialog, dialog.TabRect(CDlgHotKey::kHelpTab).center());
        ASSERT_EQ(dialog.HelpView(), made);
        EXPECT_EQ(kinds, std::vector<SettingsPageKind>{SettingsPageKind::HotKeyHelp});
        ASSERT_EQ(made->urls.size(), 1);
        const QFileInfo page(made->urls[0]);
        EXPECT_TRUE(page.exists()) << qPrintable(made->urls[0]);
        EXPECT_EQ(page.fileName(), language == 1 ? QStringLiteral("hotkeyhelppage_tr.html")
                                                 : QStringLiteral("hotkeyhelppage.html"));
        EXPECT_TRUE(made->widget->isVisible());
        EXPECT_FALSE(dialog.Grid()->isVisible());
        // Going to the list and back must neither build a second view nor load the page again, so
        // both counts stay at one.
        Click(&dialog, dialog.TabRect(CDlgHotKey::kListTab).center());
        Click(&dialog, dialog.TabRect(CDlgHotKey::kHelpTab).center());
        EXPECT_EQ(kinds.size(), 1u);  // made once
        EXPECT_EQ(made->urls.size(), 1);
    }
    GetLangPublic()->SetLanguage(0);
    SetSettingsPageViewFactory({});
}

// The key typed in the dialog acts as soon as OK returns.
class KeyFrame : public StubMainFrame {
public:
    QWidget* MainWindow() override { return &main; }
    QObject* ActiveBusinessWindow() override { return &business; }
    int ActiveBusinessType() override { return BusinessWindowType::ChartView; }
    // Keeps the command ids that reach the main window, in the order they arrive.
    CommandRecordingMain main;
    QObject business;
};

TEST_F(HotKeyDialogTest, SavedKeyRunsItsFunctionAtOnce)
{
    KeyFrame keyFrame;
    GetAppServices().mainFrame = &keyFrame;
    {
        // The dialog is destroyed at the end of this block, before the key is pressed, so the
        // press can succeed only through the table that OnOK filled.
        CDlgHotKey dialog;
        dialog.show();
        Type(dialog, 4, QStringLiteral("ctrl + q"));
        dialog.OnOK();
    }
    ASSERT_EQ(HotKeyText(GetConfig()->m_hotKeys[3]), QStringLiteral("CTRL+Q"));
    keyFrame.main.show();
    QApplication::setActiveWindow(&keyFrame.main);
    QCoreApplication::processEvents();
    // The press below is meant for an active main window, so the test stops here if the activation
    // did not take place.
    ASSERT_EQ(QApplication::activeWindow(), &keyFrame.main);
    KeyboardDispatcher dispatcher;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Q, Qt::ControlModifier);
    dispatcher.HandleKeyEvent(&keyFrame.main, &press);
    // The function is posted to the main window, so its command shows up only after the event
    // queue has run.
    QCoreApplication::processEvents();
    EXPECT_EQ(keyFrame.main.commands, std::vector<int>{platform::cmd::FullScreen});
    // The services hold a bare pointer to the local keyFrame, so the fixture's frame is put back
    // before keyFrame goes out of scope.
    GetAppServices().mainFrame = &frame;
}

}  // namespace hot_key_dialog_test
