#pragma once
// Window messages in place of PostMessage/SendMessage.
//
// A "window" is any QObject living on the UI thread. A message is a code plus
// two integers (wParam, lParam) and, optionally, an owned payload. Posting
// works from any thread and delivers on the receiver's thread in post order
// (per sender); a message to a destroyed receiver is dropped and its payload
// freed. Sending runs the receiver's handler at once and returns its value;
// from another thread it waits until the receiver's thread has run it.
//
// A receiver handles messages by deriving from MessageReceiver (any QObject
// or QWidget subclass: class CMainFrame : public QMainWindow, public
// platform::MessageReceiver) and calling platform::DispatchWindowMessage from
// its event() override, or by using the MessageWindow<Base> template that does
// that for it.

#include <QEvent>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

constexpr uint32_t WM_USER = 0x0400;

// Message numbers of the WM_USER range used across the program. A number
// means what its receiver makes of it: the same number may serve two
// receivers, so each comment names the receiver. Later subsystems add theirs.
namespace msg {
constexpr uint32_t Notify = WM_USER + 1;              // observer notice, code in wParam (notice_codes.h)
constexpr uint32_t ToggleMaximize = WM_USER + 100;    // business window: maximise/restore on wParam 0
constexpr uint32_t PageCommand = WM_USER + 100;       // main view: page command wParam (0-12), lParam the business window
constexpr uint32_t CaptionClose = WM_USER + 101;      // business window: its close button was clicked
constexpr uint32_t SwitchRequest = WM_USER + 200;     // main view: wParam the business window, payload its PageParam
constexpr uint32_t QuoteListRefresh = WM_USER + 400;  // quote list: refresh after it became the pane's view
constexpr uint32_t ToolStripShow = WM_USER + 1001;    // chart tool strip: wParam 0 show, 1 hide
constexpr uint32_t LoginProgress = WM_USER + 107;     // trade session -> login dialog (1131)
constexpr uint32_t TradeWindowPick = WM_USER + 111;   // trade window -> session hub: payload the product code (QString)
constexpr uint32_t PageSelected = WM_USER + 200;      // quote list: page wParam chosen, re-apply its selection
constexpr uint32_t CopyData = 0x004A;                 // single instance: a command (0-5) in wParam
constexpr uint32_t DownloadDone = WM_USER + 200;      // URL downloader -> its window, sent: wParam 1 written
constexpr uint32_t SpeedTestResult = WM_USER + 222;   // speed-test library -> session hub: a test finished, lParam its server kind
constexpr uint32_t Activate = WM_USER + 444;          // single instance: wParam ActivateRaise activates
constexpr uint32_t TradeQueue = WM_USER + 455;        // gateway -> session hub: drain the queue
constexpr uint32_t PushNotice = WM_USER + 456;        // gateway -> session hub: a pushed text, wParam its type
constexpr uint32_t ClosePopupNotice = WM_USER + 500;  // session hub: close the popup showing notice id wParam
// The drawing managers and palette -> chart view.
constexpr uint32_t DrawToolText = WM_USER + 500;       // a text to show, as a ValuePayload<QString>
constexpr uint32_t DrawToolTextInput = WM_USER + 501;  // the text tool was clicked into pane wParam
constexpr uint32_t DrawToolColour = WM_USER + 503;     // the palette's colour (COLORREF) in lParam
constexpr uint32_t DrawToolReleased = WM_USER + 601;   // a placement ended or an object was deleted
constexpr uint32_t TradePanelLayout = WM_USER + 620;  // layout window: wParam 1 float, 2 dock, 3 close; lParam the panel
constexpr uint32_t HubLayoutRefresh = WM_USER + 799;  // session hub, sent: re-read panel habits, re-dock
constexpr uint32_t TradeNotice = WM_USER + 3201;      // trade notices, sent: wParam a TradeNoticeItem*
constexpr uint32_t SwitchLoginReal = WM_USER + 4301;  // session hub: log in to another account (SwitchLoginRequest)
constexpr uint32_t SwitchLoginDemo = WM_USER + 4302;  // session hub: the same, or the real-account page when pending
constexpr WPARAM ActivateRaise = 100;                 // wParam of Activate that brings the window up
}  // namespace msg

// Base of data carried by a message. The message owns it: it is freed after
// delivery, or when the message is dropped.
struct MessagePayload {
    virtual ~MessagePayload() = default;
};

// Typed payload for a single value.
template <class T>
struct ValuePayload : MessagePayload {
    explicit ValuePayload(T v) : value(std::move(v)) {}
    T value;
};

struct WindowMessage {
    uint32_t message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    MessagePayload* payload = nullptr;  // owned by the event; valid during the handler only
};

class MessageReceiver {
public:
    virtual ~MessageReceiver() = default;
    // Handles one message; the return value is what SendWindowMessage returns.
    virtual LRESULT OnWindowMessage(const WindowMessage& m) = 0;
};

// The QEvent type that carries a posted message.
QEvent::Type WindowMessageEventType();

// Posts a message; false when the target is null. Thread-safe; the target
// must be alive when this is called (hold it in a QPointer on its own thread,
// or register it with a CDataBase, which forgets destroyed windows). A target
// that is not a MessageReceiver ignores the message; the payload is freed.
bool PostWindowMessage(QObject* target, uint32_t message, WPARAM wParam = 0, LPARAM lParam = 0,
                       std::unique_ptr<MessagePayload> payload = {});

// Posts a run of messages as one event: the target handles them one after
// the other, in order, at the place of the run in its queue. For senders
// that post many notices at once.
bool PostWindowMessages(QObject* target, uint32_t message, std::vector<std::pair<WPARAM, LPARAM>> params);

// Sends a message synchronously and returns the handler's value, or 0 when the
// target is null or not a receiver. On the target's thread the handler runs at
// once; from another thread the call blocks until the target's thread runs it
// (0 when the target is destroyed first). The caller keeps the payload.
LRESULT SendWindowMessage(QObject* target, uint32_t message, WPARAM wParam = 0, LPARAM lParam = 0,
                          MessagePayload* payload = nullptr);

// For event() overrides: true when the event was a window message and was
// delivered to receiver (which is the same object as the event's receiver).
bool DispatchWindowMessage(MessageReceiver* receiver, QEvent* event);

// Convenience: a QObject/QWidget subclass that receives window messages.
template <class Base>
class MessageWindow : public Base, public MessageReceiver {
public:
    using Base::Base;

protected:
    bool event(QEvent* e) override
    {
        if (DispatchWindowMessage(this, e))
            return true;
        return Base::event(e);
    }
};

}  // namespace platform
