#pragma once
// The translucent window that shows a dragged grid item under the mouse,
// and the interface through which a grid hands a row drag leaving it to its
// owner. The shell's cell-drag window reuses the image and tracking code.

#include "platform/paint/dc.h"
#include "platform/paint/gdi_rect.h"

#include <QImage>
#include <QPoint>
#include <QWidget>

class QObject;

// What an owner does with a row dragged out of its grid.
class IDragMoveCellHander {
public:
    virtual ~IDragMoveCellHander() = default;
    virtual int BeginDrag(int x, int y, int grabX, int grabY) = 0;
    // True while the owner's drag window follows the mouse: the grid then
    // leaves that move alone. The rectangle is the dragged row's, on screen.
    virtual bool MoveDrag(int x, int y, int left, int top, int right, int bottom) = 0;
    virtual void EndDrag(int x, int y, bool onDataRow) = 0;
    virtual bool IsDragging() const = 0;
    virtual void DropOn(QObject* target) = 0;
};

// Image capture and following of the mouse, shared by the drag windows.
class CDragImageWnd : public QWidget {
public:
    static constexpr int kStartDistance = 5;
    static constexpr int kTrackStep = 3;
    static constexpr double kOpacity = 178.0 / 255.0;

    explicit CDragImageWnd(QWidget* parent = nullptr);

    // Copies the area of the source to the window's picture; false without a source.
    bool SetDragImage(paint::Dc* src, const paint::Rect& area);
    bool SetDragImage(const QImage& src, const paint::Rect& area);
    const QImage& DragImage() const { return m_image; }
    // Stores the item rectangle (screen) and moves the window onto it, hidden.
    void PlaceAt(const paint::Rect& rect);
    // Arms a drag: the press point and the grab offset, screen coordinates.
    void Arm(QPoint screenPoint, QPoint itemTopLeft);

    paint::Rect m_rcItem;
    QPoint m_ptGrab;      // cursor less the item's top-left at the press
    int m_bArmed = 0;
    int m_bStarted = 0;   // moved more than the start distance
    int m_bJustStarted = 0;  // from the start until the next track: capture the image
    QPoint m_ptStart;
    QPoint m_ptLast;

protected:
    // Shared tracking: false while not armed or not yet far enough.
    bool Track(int x, int y);
    void paintEvent(QPaintEvent* e) override;

private:
    QImage m_image;
};

class CDragShowWnd : public CDragImageWnd {
public:
    CDragShowWnd() = default;
    void ShowAt(const paint::Rect& rect) { PlaceAt(rect); }
    bool TrackDrag(int x, int y) { return Track(x, y); }
    void EndDrag();
};
