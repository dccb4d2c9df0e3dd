#pragma once
// Keyboard dispatch of the workspace: an application-wide event filter turns
// each key press into a hot-key name ("CTRL+Q", "F5", "CTRL+ENTER"), runs the
// command of the hot key found in the configuration's table, forwards other
// keys to the active business window and opens the keyboard wizard for
// letters and digits.

#include "platform/window_message.h"

#include <QObject>
#include <QString>

#include <cstdint>

class QKeyEvent;

// Message numbers of the posted commands (the receivers' handlers use them).
namespace appmsg {
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_COMMAND = 0x0111;
}  // namespace appmsg

// Windows virtual-key codes of the keys the hot-key names use.
namespace vk {
constexpr int Return = 13, Escape = 27, PageUp = 33, PageDown = 34, End = 35, Home = 36, Left = 37, Up = 38,
              Right = 39, Down = 40, Insert = 45, Key0 = 48, Key9 = 57, KeyA = 65, KeyR = 82, KeyZ = 90,
              Numpad0 = 96, Numpad9 = 105, F1 = 112, F4 = 115, F10 = 121, F12 = 123;
}

struct KeyState {
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
};

// The virtual-key code of a Qt key event (0 for keys without one).
int VirtualKeyFromEvent(const QKeyEvent& event);
// The name of a virtual key with the modifiers held; empty when the key has
// no name part (Enter, Page Up and Page Down count only with a modifier).
QString FormatHotKeyName(int virtualKey, const KeyState& state);

// The command of a hot-key function number, as data.
enum class HotKeyTarget { None, ChartView, MainWindow, ActiveEnter, ActiveToggleMaximize, NewOrder, FullTickList, CloseMain };
struct HotKeyCommand {
    HotKeyTarget target = HotKeyTarget::None;
    int command = 0;
};
HotKeyCommand HotKeyCommandFor(int function);
// Runs the command through the registered services; unknown numbers do nothing.
void RunHotKeyCommand(int function);

class KeyboardDispatcher : public QObject {
    Q_OBJECT
public:
    explicit KeyboardDispatcher(QObject* parent = nullptr);

    // True when the event is eaten.
    bool HandleKeyEvent(QObject* receiver, QKeyEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
