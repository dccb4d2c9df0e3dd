/*
 * Turns the mouse events of a host widget into button states, repaints and clicks. eventFilter
 * hands them to RelayEvent, which hit-tests m_rect, remembers a held left button in m_bDown and
 * goes through SetState, so the host is asked to repaint just when the state changes. The picture
 * itself appears later, when the host calls Paint. Attach has to come first: until then there is
 * no host to watch, repaint or post to.
 */
#include "libs/controls/xdi_button.h"

#include "platform/window_message.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>

CXDIButton::~CXDIButton()
{
    // A QPointer, so it is already null when the host was destroyed before the button.
    if (m_pHost)
        m_pHost->removeEventFilter(this);
}

bool CXDIButton::Attach(QWidget* host)
{
    if (!host)
        return false;
    if (m_pHost)
        m_pHost->removeEventFilter(this);
    m_pHost = host;
    // Without tracking, Qt sends moves only while a mouse button is held, and the hover state
    // would not appear.
    host->setMouseTracking(true);
    host->installEventFilter(this);
    return true;
}

bool CXDIButton::SetImage(const QString& path, int frames, int direction)
{
    // The strip's own order: 1 is side by side, which the image object
    // calls any direction but 1.
    const bool ok = m_image.SetImage(path, frames, direction == 1 ? 0 : 1);
    if (m_pHost)
        m_pHost->update(m_rect);
    return ok;
}

bool CXDIButton::SetImage(const QImage& image, int frames, int direction)
{
    const bool ok = m_image.SetImage(image, frames, direction == 1 ? 0 : 1);
    if (m_pHost)
        m_pHost->update(m_rect);
    return ok;
}

void CXDIButton::SetToolTipInfo(const QString& text, int delayMs)
{
    m_tip = text;
    m_nTipDelay = delayMs;
}

void CXDIButton::Paint(QPainter& painter) const
{
    if (m_rect.isEmpty())
        return;
    // Pictures: normal, hover, pressed.
    const int frame = m_nState == kStateHover ? 1 : m_nState == kStatePressed ? 2 : 0;
    // Clamped to the strip: with two pictures a pressed button asks for 2 and gets min(2, 1) = 1;
    // an empty strip gives 0, not -1.
    m_image.DrawPng(&painter, paint::Rect::FromQRect(m_rect), std::min(frame, std::max(m_image.Count() - 1, 0)));
}

void CXDIButton::MoveWindow(const QRect& rect)
{
    if (rect == m_rect)
        return;
    // The old place needs repainting too, or the picture would stay behind there.
    if (m_pHost) {
        m_pHost->update(m_rect);
        m_pHost->update(rect);
    }
    m_rect = rect;
}

void CXDIButton::Reset()
{
    m_bDown = false;
    SetState(kStateNormal);
}

void CXDIButton::SetState(int state)
{
    if (state == m_nState)
        return;
    m_nState = state;
    if (m_pHost)
        m_pHost->update(m_rect);
}

bool CXDIButton::RelayEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove: {
        const bool inside = m_rect.contains(static_cast<QMouseEvent*>(event)->position().toPoint());
        // m_bDown outlives leaving the rectangle: dragging out shows normal, dragging back in
        // shows pressed again.
        SetState(inside ? (m_bDown ? kStatePressed : kStateHover) : kStateNormal);
        return inside;
    }
    case QEvent::MouseButtonPress:
    // Qt sends a double click in place of the second press, so it must count as one or fast clicks
    // would be lost.
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !m_rect.contains(mouse->position().toPoint()))
            return false;
        m_bDown = true;
        SetState(kStatePressed);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A click needs a press that began on the button; releasing outside ends the press without
        // posting.
        if (mouse->button() != Qt::LeftButton || !m_bDown)
            return false;
        m_bDown = false;
        const bool inside = m_rect.contains(mouse->position().toPoint());
        SetState(inside ? kStateHover : kStateNormal);
        if (inside && m_pHost)
            platform::PostWindowMessage(m_pHost, kClickMessage, platform::WPARAM(m_nId));
        return inside;
    }
    case QEvent::Leave:
    case QEvent::Hide: Reset(); return false;
    default: return false;
    }
}

bool CXDIButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pHost)
        RelayEvent(event);
    // False even for events the button used, so the host still receives them.
    return false;
}
