#pragma once
// The common ground of the owner-drawn child controls: creation as a visible
// child with a caption, control id and notify message; hover from mouse
// moves and leaving; press and release routed to the control's own rules;
// painting through one memory surface. UI thread only.

#include "platform/paint/dc.h"
#include "platform/paint/gdi_rect.h"
#include "platform/window_message.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>

class COwnerDrawnControl : public QWidget {
public:
    explicit COwnerDrawnControl(QWidget* parent = nullptr);

    // Makes this a visible child of parent at rect with the caption; false
    // without a parent or when already created.
    bool Create(const QString& caption, const QRect& rect, QWidget* parent, int id, uint32_t notifyMessage);
    bool IsCreated() const { return created_; }
    // False before Create.
    bool SetTipText(const QString& text);

    int m_nId = 0;
    uint32_t m_nNotifyMessage = 0;
    QPointer<QObject> m_pNotifyTarget;  // where the notify goes; null: the parent
    bool m_bPressed = false;
    bool m_bHover = false;

protected:
    void PostNotify(platform::WPARAM wParam = 0);
    paint::Rect ClientRect() const { return paint::Rect(0, 0, width(), height()); }

    // Paints the whole control into the memory surface.
    virtual void Paint(paint::Dc& dc) = 0;
    // Called for left presses of an enabled control and every left release.
    virtual void OnPress(const QPoint& pos);
    virtual void OnRelease(const QPoint& pos) = 0;
    // A move inside sets hover, one outside clears it; both repaint.
    virtual void OnHoverMove(bool inside);

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool created_ = false;
};
