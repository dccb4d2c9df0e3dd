/*
 * Moves the drag image through its last phase: a release picks a destination, then a timer carries
 * the window there in shrinking steps while it fades. The handler hears of the drop only after the
 * last step, and only if a target was found and still exists. The base class tracks the mouse;
 * arming a new drag kills the timer, so an unfinished glide delivers no drop.
 */
#include "shell/drag_cell_move_wnd.h"

#include "shell/main_view.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

CDragCellMoveWnd::CDragCellMoveWnd() : m_timers([this](int id) {
    if (id == kGlideTimer)
        GlideTick();
})
{
    setObjectName(QStringLiteral("dragCellMoveWnd"));
}

bool CDragCellMoveWnd::Create(QWidget* parent)
{
    // Passing the current flags along matters, because setParent with a parent alone would reset
    // the window flags and turn this into an embedded child.
    setParent(parent, windowFlags());
    setGeometry(0, 0, 500, 36);
    SetAlpha(kDragAlpha);
    return true;
}

void CDragCellMoveWnd::SetAlpha(int alpha)
{
    m_nAlpha = alpha;
    setWindowOpacity(alpha / 255.0);
}

void CDragCellMoveWnd::Arm(QPoint screenPoint, QPoint itemTopLeft)
{
    CDragImageWnd::Arm(screenPoint, itemTopLeft);
    hide();
    SetAlpha(kDragAlpha);
    m_timers.Kill(kGlideTimer);
}

bool CDragCellMoveWnd::TrackDrag(int x, int y)
{
    const bool tracking = Track(x, y);
    if (m_bJustStarted)
        m_timers.Kill(kGlideTimer);
    return tracking;
}

QWidget* CDragCellMoveWnd::FindDropTarget(int x, int y) const
{
    CMainView* view = GetMainView();
    if (!view)
        return nullptr;
    const QPoint at = view->mapFromGlobal(QPoint(x, y));
    // The topmost visible, enabled child under the point, else the view.
    QWidget* under = view->rect().contains(at) ? view : nullptr;
    // Qt keeps siblings in stacking order with the topmost last, hence the reverse walk.
    const QObjectList& children = view->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* child = qobject_cast<QWidget*>(*it);
        if (child && !child->isWindow() && child->isVisible() && child->isEnabled() && child->geometry().contains(at)) {
            under = child;
            break;
        }
    }
    if (!under)
        return nullptr;
    // Only the topmost child is tested; a suitable pane hidden beneath another one is not found.
    for (const DropTargetTest& test : m_dropTargets)
        if (test && test(under))
            return under;
    return nullptr;
}

void CDragCellMoveWnd::EndDrag(bool cancelled, int x, int y)
{
    if (cancelled) {
        hide();
        m_pDropTarget = nullptr;
    } else if (m_bArmed && m_bStarted) {
        m_pDropTarget = FindDropTarget(x, y);
        // Without a target the image returns to the press point less the grab offset.
        QPoint destination = m_ptStart - m_ptGrab;
        if (m_pDropTarget) {
            const QRect r(m_pDropTarget->mapToGlobal(QPoint(0, 0)), m_pDropTarget->size());
            const int right = r.x() + r.width(), bottom = r.y() + r.height();
            destination = QPoint((r.x() + right) / 2 - m_rcItem.Width() / 2, (r.y() + bottom) / 2 - m_rcItem.Height() / 2);
        }
        StartGlide(destination);
    }
    m_bArmed = 0;
    m_bStarted = 0;
    m_bJustStarted = 0;
}

void CDragCellMoveWnd::StartGlide(const QPoint& destination)
{
    const QRect w = frameGeometry();
    // Steps shrink by one pixel per tick, so a first step s covers s(s+1)/2, close to the distance
    // when s is the root of twice that. For 200 pixels s is 20, and 20+19+...+1 gives 210.
    int sx = static_cast<int>(std::sqrt(2.0 * std::abs(w.x() - destination.x())));
    int sy = static_cast<int>(std::sqrt(2.0 * std::abs(w.y() - destination.y())));
    // The test also keeps the division from a zero step. With a longer axis of 20 the fade is 70 /
    // 20 = 3 percent per tick.
    if (sx != 0 || sy != 0)
        m_nFadeStep = kFadeStart / std::max(sx, sy);
    if (w.x() > destination.x())
        sx = -sx;
    if (w.y() > destination.y())
        sy = -sy;
    m_ptStep = QPoint(sx, sy);
    m_nTicks = 0;
    m_timers.Set(kGlideTimer, kGlidePeriodMs);
}

void CDragCellMoveWnd::GlideTick()
{
    if (m_ptStep.isNull()) {
        hide();
        SetAlpha(kDragAlpha);
        m_timers.Kill(kGlideTimer);
        // The member is cleared before the call, so the handler finds no pending target left here.
        // The pointer is null if the pane was destroyed during the glide.
        if (QPointer<QWidget> target = m_pDropTarget) {
            m_pDropTarget = nullptr;
            if (m_pHandler)
                m_pHandler->DropOn(target);
        }
        return;
    }
    move(pos() + m_ptStep);
    show();
    raise();
    auto closer = [](int step) { return step > 0 ? step - 1 : step < 0 ? step + 1 : 0; };
    m_ptStep = QPoint(closer(m_ptStep.x()), closer(m_ptStep.y()));
    SetAlpha((kFadeStart - m_nFadeStep * m_nTicks) * 255 / 100);
    // The count stops before the opacity could go below zero: at 3 percent per tick it ends at 23,
    // which leaves 1 percent.
    if (kFadeStart - m_nFadeStep * (m_nTicks + 1) >= 0)
        ++m_nTicks;
}
