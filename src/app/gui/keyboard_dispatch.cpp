/*
 * Decides for each key event whether it becomes a hot-key command, a message to the active
 * business window, a keyboard-wizard character or nothing at all. The event filter picks out the
 * first delivery of a key and passes it to HandleKeyEvent, which turns it into a virtual key and a
 * name and looks that name up as a function number. RunHotKeyCommand maps the number through a
 * constant table to a target, then posts a message or calls the frame directly. Nothing is
 * remembered between keys: the frame, the wizard and the hot-key table are fetched anew each time,
 * so without a registered frame keys simply pass through.
 */
#include "app/gui/keyboard_dispatch.h"

#include "app/config/config.h"
#include "app/gui/app_services.h"
#include "app/hotkeys/hot_key_table.h"
#include "platform/command_ids.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

// The one table from Qt keys to the virtual-key codes the hot-key names use.
struct KeyRow {
    int qtKey;
    int virtualKey;
};
// Return and the keypad's Enter share one code, so a hot key on Enter answers to both. Keys with
// no row here and outside the ranges of VirtualKeyFromEvent, such as Tab or Space, become 0 and
// are not forwarded.
constexpr KeyRow kKeyRows[] = {
    {Qt::Key_Return, vk::Return}, {Qt::Key_Enter, vk::Return}, {Qt::Key_Escape, vk::Escape},
    {Qt::Key_PageUp, vk::PageUp}, {Qt::Key_PageDown, vk::PageDown}, {Qt::Key_End, vk::End},
    {Qt::Key_Home, vk::Home}, {Qt::Key_Left, vk::Left}, {Qt::Key_Up, vk::Up},
    {Qt::Key_Right, vk::Right}, {Qt::Key_Down, vk::Down}, {Qt::Key_Insert, vk::Insert},
};

bool IsDigitKey(int v) { return v >= vk::Key0 && v <= vk::Key9; }
bool IsLetterKey(int v) { return v >= vk::KeyA && v <= vk::KeyZ; }
bool IsNumpadDigit(int v) { return v >= vk::Numpad0 && v <= vk::Numpad9; }

// The key part of a name; Enter, Page Up and Page Down have none of their
// own and are appended after a modifier only.
QString KeyPart(int v)
{
    switch (v) {
    case vk::Escape: return QStringLiteral("ESC");
    case vk::End: return QStringLiteral("END");
    case vk::Home: return QStringLiteral("HOME");
    case vk::Left: return QStringLiteral("LEFT");
    case vk::Up: return QStringLiteral("UP");
    case vk::Right: return QStringLiteral("RIGHT");
    case vk::Down: return QStringLiteral("DOWN");
    case vk::Insert: return QStringLiteral("INSERT");
    default: break;
    }
    // The codes 48 to 57 and 65 to 90 are also the characters '0' to '9' and 'A' to 'Z', so the
    // code itself serves as the text.
    if (IsDigitKey(v))
        return QString(QChar(v));
    // A keypad digit gets the same name as the one in the top row: 101 gives '0' + 101 - 96 = "5".
    // Hot keys therefore do not tell the two apart.
    if (IsNumpadDigit(v))
        return QString(QChar('0' + v - vk::Numpad0));
    if (IsLetterKey(v))
        return QString(QChar(v));
    if (v >= vk::F1 && v <= vk::F12)
        return QStringLiteral("F%1").arg(v - vk::F1 + 1);
    return QString();
}

QString SystemKeyName(int v)
{
    switch (v) {
    case vk::PageUp: return QStringLiteral("PAGE UP");
    case vk::PageDown: return QStringLiteral("PAGE DOWN");
    case vk::Return: return QStringLiteral("ENTER");
    default: return QString();
    }
}

// Only these three modifiers count; the keypad flag is used in VirtualKeyFromEvent instead. The
// values are set by position, so they must follow the field order of KeyState.
KeyState StateOf(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers m = event.modifiers();
    return {m.testFlag(Qt::ControlModifier), m.testFlag(Qt::ShiftModifier), m.testFlag(Qt::AltModifier)};
}

IMainFrameService* Frame() { return GetAppServices().mainFrame; }

// The target window is looked up at the moment of posting. Posting returns before the message is
// handled, so the handler runs after the key event is done.
void PostToActiveBusinessWindow(uint32_t message, platform::WPARAM wParam, platform::LPARAM lParam)
{
    if (IMainFrameService* frame = Frame())
        platform::PostWindowMessage(frame->ActiveBusinessWindow(), message, wParam, lParam);
}

void PostToMainWindow(uint32_t message, platform::WPARAM wParam)
{
    if (IMainFrameService* frame = Frame())
        platform::PostWindowMessage(frame->MainWindow(), message, wParam, 0);
}

}  // namespace

// Digits and letters have the same values in Qt and as virtual keys and pass unchanged. Keypad
// digits are moved to their own range (keypad 7 is 96 + 7 = 103) and function keys are counted
// from F1 (F5 is 112 + 4 = 116).
int VirtualKeyFromEvent(const QKeyEvent& event)
{
    const int key = event.key();
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return event.modifiers().testFlag(Qt::KeypadModifier) ? vk::Numpad0 + (key - Qt::Key_0) : key;
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return vk::F1 + (key - Qt::Key_F1);
    for (const KeyRow& row : kKeyRows) {
        if (row.qtKey == key)
            return row.virtualKey;
    }
    return 0;
}

// The modifiers always come in the order CTRL, SHIFT, ALT, whichever was pressed first, so names
// in the hot-key table must be written in that order to match. With modifiers but no named key the
// result is the modifiers alone, for example "CTRL".
QString FormatHotKeyName(int virtualKey, const KeyState& state)
{
    QStringList parts;
    if (state.ctrl)
        parts << QStringLiteral("CTRL");
    if (state.shift)
        parts << QStringLiteral("SHIFT");
    if (state.alt)
        parts << QStringLiteral("ALT");
    const QString key = KeyPart(virtualKey);
    if (!key.isEmpty())
        parts << key;
    QString name = parts.join(u'+');
    const QString system = SystemKeyName(virtualKey);
    // Ctrl+Enter has "CTRL" from the parts and "ENTER" from here, giving "CTRL+ENTER". Enter alone
    // has no parts, so the name stays empty and plain Enter is not taken for a hot key.
    if (!name.isEmpty() && !system.isEmpty())
        name += u'+' + system;
    return name;
}

// A linear search through the fixed table. Numbers without a row, such as 14 or 26, give the
// default command with target None.
HotKeyCommand HotKeyCommandFor(int function)
{
    using T = HotKeyTarget;
    namespace cmd = platform::cmd;
    struct Row {
        int function;
        HotKeyCommand command;
    };
    // Targets that need no command id carry 0. Functions 18 to 20 count up from PanesOne, so those
    // command ids must stay consecutive; 21 has an id of its own.
    static constexpr Row kRows[] = {
        {1, {T::ChartView, cmd::ChartTick}},
        {2, {T::ChartView, cmd::PeriodMinute1}},
        {3, {T::ChartView, cmd::PeriodCode36}},
        {4, {T::ChartView, cmd::PeriodMinute5}},
        {5, {T::ChartView, cmd::PeriodMinute15}},
        {6, {T::ChartView, cmd::PeriodMinute30}},
        {7, {T::ChartView, cmd::PeriodHour1}},
        {8, {T::ChartView, cmd::PeriodCode37}},
        {9, {T::ChartView, cmd::PeriodCode38}},
        {10, {T::ChartView, cmd::PeriodDay}},
        {11, {T::ChartView, cmd::PeriodWeek}},
        {12, {T::ChartView, cmd::PeriodMonth}},
        {13, {T::ChartView, cmd::PeriodCustom}},
        {15, {T::ChartView, cmd::HotKeyChart15}},
        {16, {T::MainWindow, cmd::SystemSettings}},
        {17, {T::ChartView, cmd::PanesOne}},
        {18, {T::ChartView, cmd::PanesOne + 1}},
        {19, {T::ChartView, cmd::PanesOne + 2}},
        {20, {T::ChartView, cmd::PanesOne + 3}},
        {21, {T::ChartView, cmd::PanesFive}},
        {22, {T::ChartView, cmd::AxisNumeric}},
        {23, {T::ChartView, cmd::AxisPercent}},
        {24, {T::ChartView, cmd::AxisLogarithmic}},
        {25, {T::ChartView, cmd::AxisReversed}},
        {27, {T::MainWindow, cmd::IndicatorManager}},
        {28, {T::MainWindow, cmd::Calculator}},
        {29, {T::ChartView, cmd::DrawingPalette}},
        {30, {T::ActiveEnter, 0}},
        {33, {T::ActiveToggleMaximize, 0}},
        {34, {T::ChartView, cmd::PeriodNext}},
        {35, {T::MainWindow, cmd::News}},
        {37, {T::NewOrder, 0}},
        {38, {T::MainWindow, cmd::AccountInfo}},
        {39, {T::MainWindow, cmd::Reports}},
        {40, {T::MainWindow, cmd::FullScreen}},
        {44, {T::MainWindow, cmd::HotKeyMain44}},
        {45, {T::MainWindow, cmd::ShowSessionHub}},
        {46, {T::MainWindow, cmd::HotKeyMain46}},
        {47, {T::MainWindow, cmd::HotKeyMain47}},
        {50, {T::ChartView, cmd::ChartTimeSharing}},
        {51, {T::FullTickList, 0}},
        {52, {T::MainWindow, cmd::CloseWindow}},
        {53, {T::CloseMain, 0}},
        {54, {T::MainWindow, cmd::NextLayout}},
        {55, {T::ChartView, cmd::SubIndicatorNext}},
        {56, {T::ChartView, cmd::SubIndicatorPrevious}},
        {57, {T::ChartView, cmd::PeriodPrevious}},
    };
    for (const Row& row : kRows) {
        if (row.function == function)
            return row.command;
    }
    return {};
}

void RunHotKeyCommand(int function)
{
    const HotKeyCommand c = HotKeyCommandFor(function);
    IMainFrameService* frame = Frame();
    if (!frame || c.target == HotKeyTarget::None)
        return;
    switch (c.target) {
    case HotKeyTarget::ChartView:
        // Chart commands are dropped unless a chart is the active window, because the message
        // would otherwise go to a window of another type.
        if (frame->ActiveBusinessWindow() && frame->ActiveBusinessType() == BusinessWindowType::ChartView)
            PostToActiveBusinessWindow(appmsg::WM_COMMAND, platform::WPARAM(c.command), 0);
        break;
    case HotKeyTarget::MainWindow: PostToMainWindow(appmsg::WM_COMMAND, platform::WPARAM(c.command)); break;
    // Sends Enter on as a key message with lParam 1, the same form HandleKeyEvent uses for
    // forwarded keys.
    case HotKeyTarget::ActiveEnter: PostToActiveBusinessWindow(appmsg::WM_KEYDOWN, vk::Return, 1); break;
    case HotKeyTarget::ActiveToggleMaximize: PostToActiveBusinessWindow(platform::msg::ToggleMaximize, 0, 0); break;
    case HotKeyTarget::NewOrder: frame->OnNewOrder(); break;
    case HotKeyTarget::FullTickList:
        if (frame->ActiveBusinessWindow() && frame->ActiveBusinessType() == BusinessWindowType::ChartView)
            frame->SwitchChartToFullTickList();
        break;
    case HotKeyTarget::CloseMain: PostToMainWindow(appmsg::WM_CLOSE, 0); break;
    case HotKeyTarget::None: break;
    }
}

KeyboardDispatcher::KeyboardDispatcher(QObject* parent) : QObject(parent) {}

bool KeyboardDispatcher::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Releases are let through as well as presses because HandleKeyEvent has to eat both halves of
    // Alt+R.
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    // A key the focus widget ignores climbs to its parents through the same
    // filter: look at it only where it is first delivered.
    QObject* first = QGuiApplication::focusObject();
    // A dialog just closed can stay the focus window, or leave none, until the
    // platform moves the focus on (never, without a window manager): keys then
    // go to the focus widget of the active window.
    if (auto* widget = qobject_cast<QWidget*>(first); !first || (widget && !widget->isVisible()))
        first = QApplication::focusWidget();
    // Last resort when no widget has the focus: the active window itself counts as the first
    // receiver.
    if (!first)
        first = QApplication::activeWindow();
    // Without this test a key ignored by a child would run its hot key once more for each parent
    // it climbs to.
    if (watched != first)
        return false;
    return HandleKeyEvent(watched, static_cast<QKeyEvent*>(event));
}

// The order of the tests matters: keys that do not belong to the workspace leave first, then the
// hot key is run, and only a key without one is forwarded or offered to the wizard. Except for
// Alt+R, F10 and Alt+F4 the result is false, so the focus widget still receives the key even after
// a command has run.
bool KeyboardDispatcher::HandleKeyEvent(QObject* receiver, QKeyEvent* event)
{
    IMainFrameService* frame = Frame();
    QWidget* main = frame ? frame->MainWindow() : nullptr;
    QWidget* active = QApplication::activeWindow();
    if (!main || !active)
        return false;
    // Dialogs and other top-level windows keep their keys; only the main window and its floating
    // tool windows take part.
    if (active != main && !frame->IsFloatingToolWindow(active))
        return false;
    if (!main->isVisible())
        return false;
    const KeyState state = StateOf(*event);
    const int v = VirtualKeyFromEvent(*event);
    // Alt+R never reaches the workspace, pressed or released.
    if (state.alt && event->key() == Qt::Key_R)
        return true;
    // Releases end here, so a command runs on the press alone. Without an active business window
    // even hot keys aimed at the main window are not run.
    if (event->type() != QEvent::KeyPress || !frame->ActiveBusinessWindow())
        return false;
    // Must come before the look-up, otherwise typing in such a control would set off hot keys.
    if (frame->KeyStaysInActiveView(receiver))
        return false;

    const QString name = FormatHotKeyName(v, state);
    const int function = FindHotKey(GetConfig()->m_hotKeys, name);
    bool forGridEditor = false;
    // Escape, and Up/Down on the grid itself, are left where they are.
    const bool leftInPlace = v == vk::Escape || (frame->IsGridControl(receiver) && (v == vk::Up || v == vk::Down));
    // The hot key is tested first, so one assigned to Escape or to Up in the grid still runs. A
    // positive number without a command does nothing, but it also keeps the key from being
    // forwarded and from opening the wizard.
    if (function > 0) {
        RunHotKeyCommand(function);
    } else if (leftInPlace) {
    } else if (frame->IsOpenGridEditor(receiver)) {
        // Typing in an open cell editor is neither forwarded nor allowed to open the wizard below.
        forGridEditor = true;
    } else if (v != 0) {
        // Forwarded as a message with lParam 1, so it never comes back here.
        PostToActiveBusinessWindow(appmsg::WM_KEYDOWN, platform::WPARAM(v), 1);
    }

    // Eaten only after the steps above, so a hot key on F10 has already run, or the key has been
    // forwarded, before Qt is kept from handling it. The same holds for Alt+F4.
    if (v == vk::F10)
        return true;
    if (name == QLatin1String("ALT+F4"))
        return true;

    IKeyboardWizardService* wizard = GetAppServices().keyboardWizard;
    // The wizard opens only for plain typing: no hot key, no open cell editor, neither Ctrl nor
    // Alt. The letter or digit may already have been forwarded to the active window as well.
    if (wizard && wizard->Exists() && function <= 0 && !forGridEditor && !state.ctrl && !state.alt) {
        QChar character;
        // Letters are passed in upper case with or without Shift. Shift with a top-row digit is
        // left out, since it types a symbol and not the digit.
        if (IsLetterKey(v))
            character = QChar(v);
        else if (IsDigitKey(v) && !state.shift)
            character = QChar(v);
        else if (IsNumpadDigit(v))  // Qt reports keypad digits only while NumLock is on
            character = QChar('0' + v - vk::Numpad0);
        if (!character.isNull())
            wizard->ShowKeyboardWizard(character);
    }
    return false;
}
