/*
 * Shows a picture of a dragged item in a frameless window that mouse input passes through. A drag
 * begins with Arm, which records the press point and the grab offset; Track then follows the
 * mouse, and EndDrag hides the window and clears the flags. Track uses the size stored by PlaceAt,
 * so PlaceAt must run before the window is to follow the mouse.
 */
#include "ui/grid/drag_show_wnd.h"

#include <QPaintEvent>
#include <QPainter>

#include <cstdlib>

CDragImageWnd::CDragImageWnd(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setWindowOpacity(kOpacity);
    setGeometry(0, 0, 500, 36);
}

bool CDragImageWnd::SetDragImage(paint::Dc* src, const paint::Rect& area)
{
    if (!src || !src->IsValid() || !src->painter()->device())
        return false;
    QPaintDevice* device = src->painter()->device();
    QImage* image = dynamic_cast<QImage*>(device);
    if (!image)
        return false;
    return SetDragImage(*image, area);
}

bool CDragImageWnd::SetDragImage(const QImage& src, const paint::Rect& area)
{
    if (src.isNull())
        return false;
    // The picture takes the window's present size, so PlaceAt must already have run for it to
    // match the item.
    m_image = QImage(size(), QImage::Format_RGB32);
    m_image.fill(Qt::black);
    QPainter p(&m_image);
    p.drawImage(QPoint(0, 0), src, area.ToQRect());
    p.end();
    update();
    return true;
}

void CDragImageWnd::PlaceAt(const paint::Rect& rect)
{
    m_rcItem = rect;
    hide();
    setGeometry(rect.ToQRect());
}

bool CDragImageWnd::Track(int x, int y)
{
    if (!m_bArmed)
        return false;
    if (!m_bStarted) {
        // With a start distance of 5, a press at (100, 100) starts nothing at (105, 105). Reaching
        // (106, 100) starts the drag, and the window moves and shows from the next call on.
        if (std::abs(x - m_ptStart.x()) <= kStartDistance && std::abs(y - m_ptStart.y()) <= kStartDistance)
            return false;
        m_bStarted = 1;
        m_bJustStarted = 1;
        return true;
    }
    m_bJustStarted = 0;
    setGeometry(x - m_ptGrab.x(), y - m_ptGrab.y(), m_rcItem.Width(), m_rcItem.Height());
    show();
    raise();
    if (std::abs(x - m_ptLast.x()) > kTrackStep || std::abs(y - m_ptLast.y()) > kTrackStep)
        m_ptLast = QPoint(x, y);
    return true;
}

void CDragImageWnd::paintEvent(QPaintEvent*)
{
    if (m_image.isNull())
        return;
    QPainter p(this);
    p.drawImage(QPoint(0, 0), m_image);
}

void CDragImageWnd::Arm(QPoint screenPoint, QPoint itemTopLeft)
{
    m_bArmed = 1;
    m_bStarted = 0;
    m_bJustStarted = 0;
    m_ptStart = m_ptLast = screenPoint;
    m_ptGrab = screenPoint - itemTopLeft;
}

void CDragShowWnd::EndDrag()
{
    hide();
    m_bArmed = 0;
    m_bStarted = 0;
    m_bJustStarted = 0;
}
