#pragma once
// CDragCellMoveWnd: the quote list's drag image. While a product cell or
// tile is dragged, a translucent copy of it follows the mouse; released over
// a drop target among the main view's panes (a chart view) it glides onto
// the target's centre, fades and then tells the owner (the handler's
// DropOn); released elsewhere it glides back to where the drag started.
// Each quote list owns one. UI thread only.
#include "platform/id_timers.h"
#include "ui/grid/drag_show_wnd.h"

#include <QPointer>

#include <functional>
#include <vector>

class CDragCellMoveWnd : public CDragImageWnd {
public:
    static constexpr int kGlideTimer = 100, kGlidePeriodMs = 15;
    static constexpr int kFadeStart = 70;  // percent opacity when the glide starts
    static constexpr int kDragAlpha = 178;
    // Accepts a pane of the main view as a drop target.
    using DropTargetTest = std::function<bool(const QWidget*)>;

    CDragCellMoveWnd();

    // The owner's window; the window itself stays hidden until a drag starts.
    bool Create(QWidget* parent);
    void AddDropTarget(DropTargetTest test) { m_dropTargets.push_back(std::move(test)); }
    void SetHandler(IDragMoveCellHander* handler) { m_pHandler = handler; }

    // Arms a drag at the owner's press; a glide under way stops.
    void Arm(QPoint screenPoint, QPoint itemTopLeft);
    // True while the drag is under way (false before the 5-pixel start).
    bool TrackDrag(int x, int y);
    // Ends the drag: a cancel hides at once, else the glide starts.
    void EndDrag(bool cancelled, int x, int y);
    // The visible, enabled child of the main view under the screen point
    // that a registered test accepts, first registered first; else null.
    QWidget* FindDropTarget(int x, int y) const;

    // One tick of the glide (timer 100).
    void GlideTick();
    bool IsGliding() const { return m_timers.IsActive(kGlideTimer); }

    QPoint m_ptStep;       // pixels per tick, signed
    int m_nFadeStep = 0;   // percent per tick
    int m_nTicks = 0;
    int m_nAlpha = kDragAlpha;
    QPointer<QWidget> m_pDropTarget;

private:
    void StartGlide(const QPoint& destination);
    void SetAlpha(int alpha);

    std::vector<DropTargetTest> m_dropTargets;
    IDragMoveCellHander* m_pHandler = nullptr;  // not owned
    platform::IdTimers m_timers;
};
