/*
 * Turns Qt mouse, hover, enable and caption events into a few virtual steps that a derived control
 * fills in. Create binds the control once to its parent, id and notify message. After that a left
 * press sets m_bPressed and pointer movement keeps m_bHover, flags the derived Paint can read for
 * its look. The derived OnRelease decides whether the click counts and calls PostNotify, which
 * posts the message instead of calling the receiver directly.
 */
#include "ui/controls/owner_drawn_control.h"

#include "ui/controls/draw_helpers.h"

#include <QEvent>
#include <QMouseEvent>

COwnerDrawnControl::COwnerDrawnControl(QWidget* parent) : QWidget(parent)
{
    // Without tracking, Qt sends move events only while a button is held, and hover would not
    // follow the pointer.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    if (parent)
        hide();
}

bool COwnerDrawnControl::Create(const QString& caption, const QRect& rect, QWidget* parent, int id,
                                uint32_t notifyMessage)
{
    if (!parent || created_)
        return false;
    m_bPressed = false;
    m_bHover = false;
    m_nId = id;
    m_nNotifyMessage = notifyMessage;
    setParent(parent);
    setGeometry(rect);
    setWindowTitle(caption);
    created_ = true;
    // setParent hides a widget, so it has to be shown again here.
    show();
    update();
    return true;
}

bool COwnerDrawnControl::SetTipText(const QString& text)
{
    if (!created_)
        return false;
    setToolTip(text);
    return true;
}

void COwnerDrawnControl::PostNotify(platform::WPARAM wParam)
{
    // The target is a QPointer: once the target object is destroyed it reads as null and the
    // message goes to the parent.
    platform::PostWindowMessage(m_pNotifyTarget ? m_pNotifyTarget.data() : parentWidget(), m_nNotifyMessage, wParam, 0);
}

void COwnerDrawnControl::paintEvent(QPaintEvent*)
{
    paint::Dc target(this);
    CMemDCLy mem(&target, ClientRect());
    Paint(mem);
}

void COwnerDrawnControl::OnPress(const QPoint&)
{
    setFocus(Qt::MouseFocusReason);
    m_bPressed = true;
    repaint();
}

void COwnerDrawnControl::OnHoverMove(bool inside)
{
    if (inside != m_bHover) {
        m_bHover = inside;
        update();
    }
}

void COwnerDrawnControl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && isEnabled())
        OnPress(event->position().toPoint());
}

void COwnerDrawnControl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnRelease(event->position().toPoint());
}

void COwnerDrawnControl::mouseMoveEvent(QMouseEvent* event)
{
    if (isEnabled())
        OnHoverMove(rect().contains(event->position().toPoint()));
}

void COwnerDrawnControl::enterEvent(QEnterEvent* event)
{
    if (isEnabled())
        OnHoverMove(rect().contains(event->position().toPoint()));
}

void COwnerDrawnControl::leaveEvent(QEvent*)
{
    if (m_bHover) {
        m_bHover = false;
        update();
    }
}

void COwnerDrawnControl::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::WindowTitleChange)
        update();
    QWidget::changeEvent(event);
}
