#include "platform/window_message.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace platform {

namespace {

// Carries one posted message. Qt deletes the event after delivery, or when
// the receiver is destroyed with the event still queued; either way the
// payload goes with it.
class WindowMessageEvent final : public QEvent {
public:
    WindowMessageEvent(uint32_t message, WPARAM wParam, LPARAM lParam, std::unique_ptr<MessagePayload> payload)
        : QEvent(WindowMessageEventType()), m_payload(std::move(payload))
    {
        m_message.message = message;
        m_message.wParam = wParam;
        m_message.lParam = lParam;
        m_message.payload = m_payload.get();
    }

    const WindowMessage& Message() const { return m_message; }

private:
    WindowMessage m_message;
    std::unique_ptr<MessagePayload> m_payload;
};

// Carries a run of posted messages; each is delivered as if posted alone.
class WindowMessageRunEvent final : public QEvent {
public:
    WindowMessageRunEvent(uint32_t message, std::vector<std::pair<WPARAM, LPARAM>> params)
        : QEvent(WindowMessageEventType()), m_message(message), m_params(std::move(params))
    {
    }

    void Deliver(MessageReceiver* receiver) const
    {
        WindowMessage m;
        m.message = m_message;
        for (const auto& [wParam, lParam] : m_params) {
            m.wParam = wParam;
            m.lParam = lParam;
            receiver->OnWindowMessage(m);
        }
    }

private:
    uint32_t m_message;
    std::vector<std::pair<WPARAM, LPARAM>> m_params;
};

}  // namespace

QEvent::Type WindowMessageEventType()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

bool PostWindowMessage(QObject* target, uint32_t message, WPARAM wParam, LPARAM lParam,
                       std::unique_ptr<MessagePayload> payload)
{
    if (target == nullptr)
        return false;
    // postEvent is thread-safe and keeps FIFO order per receiver thread, so
    // messages from one sender arrive in the order they were posted.
    QCoreApplication::postEvent(target, new WindowMessageEvent(message, wParam, lParam, std::move(payload)));
    return true;
}

bool PostWindowMessages(QObject* target, uint32_t message, std::vector<std::pair<WPARAM, LPARAM>> params)
{
    if (target == nullptr || params.empty())
        return false;
    QCoreApplication::postEvent(target, new WindowMessageRunEvent(message, std::move(params)));
    return true;
}

LRESULT SendWindowMessage(QObject* target, uint32_t message, WPARAM wParam, LPARAM lParam, MessagePayload* payload)
{
    auto* receiver = dynamic_cast<MessageReceiver*>(target);
    if (receiver == nullptr)
        return 0;
    WindowMessage m;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.payload = payload;
    if (target->thread() == QThread::currentThread())
        return receiver->OnWindowMessage(m);
    // From another thread: run the handler on the receiver's thread and wait,
    // as a cross-thread send does. If the receiver is destroyed first, Qt
    // drops the call and releases the wait; the answer is then 0.
    LRESULT result = 0;
    QMetaObject::invokeMethod(
        target, [receiver, &m, &result] { result = receiver->OnWindowMessage(m); }, Qt::BlockingQueuedConnection);
    return result;
}

bool DispatchWindowMessage(MessageReceiver* receiver, QEvent* event)
{
    if (receiver == nullptr || event == nullptr || event->type() != WindowMessageEventType())
        return false;
    if (auto* run = dynamic_cast<WindowMessageRunEvent*>(event))
        run->Deliver(receiver);
    else
        receiver->OnWindowMessage(static_cast<WindowMessageEvent*>(event)->Message());
    return true;
}

}  // namespace platform
