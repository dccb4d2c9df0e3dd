#pragma once
// Key presses of a business view whose panes live in a virtual host. The
// host passes only characters to its panes, so the view forwards key
// presses itself: through its filter on the host, and from its own
// keyPressEvent for the presses the host lets bubble up, each press once.
// UI thread only.

#include <QEvent>
#include <QKeyEvent>
#include <QObject>

class HostKeyRelay {
public:
    // From the view's eventFilter: a key press on the host goes to forward
    // (the Qt key); true when forward took it and the host must not see it.
    // The host (a guarded pointer) is read only for a key press: its
    // children send events while it is being destroyed, when it is no
    // longer of its own type.
    template <typename Host, typename Forward>
    bool OnHostEvent(const QObject* watched, const Host& host, QEvent* event, Forward&& forward)
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const QObject* hostObject = host;
        if (!hostObject || watched != hostObject)
            return false;
        m_pForwarded = event;
        return forward(static_cast<QKeyEvent*>(event)->key());
    }
    // From the view's keyPressEvent: true when the press is handled (it
    // was forwarded from the host already, or forward takes it now).
    template <typename Forward>
    bool OnViewKeyPress(QKeyEvent* event, Forward&& forward)
    {
        if (event == m_pForwarded) {
            m_pForwarded = nullptr;
            event->accept();
            return true;
        }
        if (!forward(event->key()))
            return false;
        event->accept();
        return true;
    }

private:
    const QEvent* m_pForwarded = nullptr;  // the host's key press forwarded last
};
