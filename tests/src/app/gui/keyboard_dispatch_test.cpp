/*
 * Feeds made-up key events to KeyboardDispatcher and checks where each one ends up: as a hot-key
 * command, as a message posted to the main or business window, or as a character in the keyboard
 * wizard. The fixture installs a fake frame and wizard as application services, puts four hot keys
 * into the configuration and makes the fake frame the active window. Messages arrive only once the
 * event loop has run, so Press runs it before a test looks at the recorders.
 */
#include "app/config/config.h"
#include "app/gui/app_services.h"
#include "app/gui/keyboard_dispatch.h"
#include "app/hotkeys/hot_key_table.h"
#include "platform/command_ids.h"
#include "platform/window_message.h"
#include "tests/support/stub_main_frame.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Posted {
    uint32_t message;
    platform::WPARAM wParam;
    platform::LPARAM lParam;
    bool operator==(const Posted&) const = default;
};

// Notes each message and answers 0 without acting on it, so a WM_CLOSE shows up in the list while
// the window stays open for the rest of the test.
class Recorder : public platform::MessageWindow<QWidget> {
public:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
    {
        posted.push_back({m.message, m.wParam, m.lParam});
        return 0;
    }
    std::vector<Posted> posted;
};

class FakeFrame : public StubMainFrame {
public:
    QWidget* MainWindow() override { return &main; }
    QObject* ActiveBusinessWindow() override { return &business; }
    int ActiveBusinessType() override { return type; }
    bool IsGridControl(QObject* o) override { return o == grid; }
    void OnNewOrder() override { ++newOrders; }

    Recorder main;
    Recorder business;
    // Null until a test sets it, so no real receiver counts as a grid control by default.
    QObject* grid = nullptr;
    int type = BusinessWindowType::ChartView;
    int newOrders = 0;
};

class FakeWizard : public IKeyboardWizardService {
public:
    void Create() override {}
    bool Exists() override { return true; }
    void ShowKeyboardWizard(QChar c) override { typed += c; }
    void Destroy() override {}
    QString typed;
};

// Delivers what was posted; without it the recorders would still be empty when compared.
void Flush() { QCoreApplication::processEvents(); }

class KeyboardDispatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GetAppServices().mainFrame = &frame;
        GetAppServices().keyboardWizard = &wizard;
        HotKeyList& keys = GetConfig()->m_hotKeys;
        keys.clear();
        // The numbers select the command that runs: the tests below see 37 open a new order, 53
        // close the frame, 2 switch the chart to one minute and 16 open the system settings.
        for (auto [function, text] : {std::pair{37, "F4"}, {53, "ALT+F4"}, {2, "CTRL+1"}, {16, "CTRL+Q"}}) {
            HotKeyItem item;
            item.function = function;
            SetHotKeyText(item, QString::fromLatin1(text));
            keys.push_back(item);
        }
        frame.main.show();
        QApplication::setActiveWindow(&frame.main);
        Flush();
        // The dispatcher holds back while a dialog is active, so the tests depend on the active
        // window; a platform that refuses the activation is caught here.
        ASSERT_EQ(QApplication::activeWindow(), &frame.main);
    }
    void TearDown() override
    {
        // The services point at members of this fixture, which are destroyed after the test.
        GetAppServices() = AppServices();
        GetConfig()->m_hotKeys.clear();
    }
    bool Press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, QObject* receiver = nullptr)
    {
        QKeyEvent event(QEvent::KeyPress, key, mods);
        // The event goes straight to the dispatcher, not through Qt, so no widget reacts to the
        // key itself. The result is true when the key is eaten and false when it may travel on.
        const bool eaten = dispatcher.HandleKeyEvent(receiver ? receiver : &frame.main, &event);
        Flush();
        return eaten;
    }

    FakeFrame frame;
    FakeWizard wizard;
    KeyboardDispatcher dispatcher;
};

TEST(KeyboardDispatchNames, FromKeyEvents)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        const char* name;
    };
    // Modifiers come out in the fixed order CTRL, SHIFT, ALT, and keypad keys share the names of
    // the main ones. An empty name means the key alone cannot be a hot key: Enter and Page Up get
    // a name only together with a modifier. Tab has none even then, which leaves just "CTRL".
    const Case cases[] = {
        {Qt::Key_Q, Qt::ControlModifier, "CTRL+Q"},
        {Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier, "CTRL+SHIFT+F5"},
        {Qt::Key_A, Qt::AltModifier | Qt::ShiftModifier | Qt::ControlModifier, "CTRL+SHIFT+ALT+A"},
        {Qt::Key_Return, Qt::ControlModifier, "CTRL+ENTER"},
        {Qt::Key_Enter, Qt::KeypadModifier | Qt::ShiftModifier, "SHIFT+ENTER"},
        {Qt::Key_PageDown, Qt::AltModifier, "ALT+PAGE DOWN"},
        {Qt::Key_Return, Qt::NoModifier, ""},
        {Qt::Key_PageUp, Qt::NoModifier, ""},
        {Qt::Key_3, Qt::KeypadModifier, "3"},
        {Qt::Key_3, Qt::NoModifier, "3"},
        {Qt::Key_Escape, Qt::NoModifier, "ESC"},
        {Qt::Key_Insert, Qt::ShiftModifier, "SHIFT+INSERT"},
        {Qt::Key_F12, Qt::NoModifier, "F12"},
        {Qt::Key_Tab, Qt::NoModifier, ""},
        {Qt::Key_Tab, Qt::ControlModifier, "CTRL"},
    };
    for (const Case& c : cases) {
        QKeyEvent event(QEvent::KeyPress, c.key, c.mods);
        const KeyState state{c.mods.testFlag(Qt::ControlModifier), c.mods.testFlag(Qt::ShiftModifier),
                             c.mods.testFlag(Qt::AltModifier)};
        EXPECT_EQ(FormatHotKeyName(VirtualKeyFromEvent(event), state), QString::fromLatin1(c.name)) << c.name;
    }
}

TEST(KeyboardDispatchCommands, TableGapsRunNothing)
{
    for (int function : {0, 14, 26, 31, 32, 36, 41, 42, 43, 48, 49, 58, 99})
        EXPECT_EQ(HotKeyCommandFor(function).target, HotKeyTarget::None) << function;
    // A used number between the gaps 14 and 26: it shows that the gaps do not shift the entries
    // behind them.
    EXPECT_EQ(HotKeyCommandFor(21).command, platform::cmd::PanesFive);
    RunHotKeyCommand(12345);  // no services, unknown number: nothing happens
}

TEST_F(KeyboardDispatchTest, HotKeysRunAndPassOrAreEaten)
{
    // F4 opens the order dialog and still reaches the focused window.
    EXPECT_FALSE(Press(Qt::Key_F4));
    EXPECT_EQ(frame.newOrders, 1);
    // Alt+F4 closes the frame through its hot key and is eaten.
    EXPECT_TRUE(Press(Qt::Key_F4, Qt::AltModifier));
    EXPECT_EQ(frame.main.posted, (std::vector<Posted>{{appmsg::WM_CLOSE, 0, 0}}));
    // Alt+R and F10 are eaten.
    EXPECT_TRUE(Press(Qt::Key_R, Qt::AltModifier));
    // Neither key is in the fixture's hot-key list; the dispatcher swallows both by itself.
    EXPECT_TRUE(Press(Qt::Key_F10));
    // Main-window commands are posted to the frame.
    frame.main.posted.clear();
    EXPECT_FALSE(Press(Qt::Key_Q, Qt::ControlModifier));
    EXPECT_EQ(frame.main.posted, (std::vector<Posted>{{appmsg::WM_COMMAND, platform::cmd::SystemSettings, 0}}));
    EXPECT_TRUE(wizard.typed.isEmpty());
}

TEST_F(KeyboardDispatchTest, ChartCommandsOnlyForTheChartView)
{
    frame.type = BusinessWindowType::QuoteList;
    Press(Qt::Key_1, Qt::ControlModifier);
    // With another window type the key is still matched but dropped: neither the command nor a
    // plain key message reaches the business window.
    EXPECT_TRUE(frame.business.posted.empty());
    frame.type = BusinessWindowType::ChartView;
    Press(Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(frame.business.posted, (std::vector<Posted>{{appmsg::WM_COMMAND, platform::cmd::PeriodMinute1, 0}}));
}

TEST_F(KeyboardDispatchTest, UnmatchedKeysForwardAndOpenTheWizard)
{
    Press(Qt::Key_A, Qt::ShiftModifier);
    Press(Qt::Key_3, Qt::ShiftModifier);
    Press(Qt::Key_7, Qt::KeypadModifier);
    Press(Qt::Key_B, Qt::ControlModifier);
    // Only Shift+A and the keypad 7 are typed; Shift+3 and Ctrl+B stay out of the wizard, yet all
    // four keys are forwarded to the business window.
    EXPECT_EQ(wizard.typed, QStringLiteral("A7"));
    // As in a Win32 WM_KEYDOWN, 65 is the virtual key of A and 1 the repeat count.
    EXPECT_EQ(frame.business.posted.front(), (Posted{appmsg::WM_KEYDOWN, 65, 1}));
    EXPECT_EQ(frame.business.posted.size(), 4u);

    // Escape and Up/Down inside the grid are not forwarded again.
    frame.business.posted.clear();
    QObject grid;
    frame.grid = &grid;
    Press(Qt::Key_Escape);
    Press(Qt::Key_Down, Qt::NoModifier, &grid);
    EXPECT_TRUE(frame.business.posted.empty());
    // The same key with the main window as receiver is forwarded, as virtual key 40: the receiver
    // decides, not the key.
    Press(Qt::Key_Down);
    EXPECT_EQ(frame.business.posted, (std::vector<Posted>{{appmsg::WM_KEYDOWN, 40, 1}}));
}

TEST_F(KeyboardDispatchTest, NothingRunsWhileADialogIsActive)
{
    QDialog dialog;
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    Flush();
    EXPECT_FALSE(Press(Qt::Key_F4, Qt::NoModifier, &dialog));
    // Even Alt+R, eaten while the frame is active, is left to the dialog.
    EXPECT_FALSE(Press(Qt::Key_R, Qt::AltModifier, &dialog));
    EXPECT_EQ(frame.newOrders, 0);
    EXPECT_TRUE(wizard.typed.isEmpty());
}

}  // namespace
