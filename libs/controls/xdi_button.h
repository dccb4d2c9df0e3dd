#pragma once
// CXDIButton: a windowless image button drawn by the window it is attached
// to (its host). It watches the host's mouse events for its own rectangle,
// keeps a state (0 normal, 1 pressed, 2 mouse over), draws one picture of a
// three-state strip (normal, hover, pressed) for that state, carries a tip
// text for the host to show and posts its click to the host as
// kClickMessage with its id in wParam. The host paints it from its own
// paint handler (Paint) and moves it (MoveWindow).

#include "libs/controls/image_obj.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include <cstdint>

class QPainter;
class QWidget;

// The rectangle of a windowless control in its host's client coordinates.
class CXDICtrl {
public:
    virtual ~CXDICtrl() = default;
    void GetWindowRect(QRect& out) const { out = m_rect; }
    QRect WindowRect() const { return m_rect; }

protected:
    QRect m_rect;
};

class CXDIButton : public QObject, public CXDICtrl {
public:
    static constexpr uint32_t kClickMessage = 0x0400 + 101;
    static constexpr int kStateNormal = 0, kStatePressed = 1, kStateHover = 2;

    CXDIButton() = default;
    ~CXDIButton() override;
    CXDIButton(const CXDIButton&) = delete;
    CXDIButton& operator=(const CXDIButton&) = delete;

    // Binds the button to its host: the host's mouse events drive it and
    // its clicks go there. False without a host.
    virtual bool Attach(QWidget* host);
    // frames pictures of the strip; direction 1 lays them side by side,
    // any other value one below the other. False when the file is unusable
    // (the button then draws nothing).
    virtual bool SetImage(const QString& path, int frames, int direction);
    virtual bool SetImage(const QImage& image, int frames, int direction);
    void SetToolTipInfo(const QString& text, int delayMs);
    QString GetToolTip() const { return m_tip; }
    int ToolTipDelay() const { return m_nTipDelay; }
    // Draws the picture of the current state into the host's painter.
    virtual void Paint(QPainter& painter) const;
    // Rectangle in the host's client coordinates.
    virtual void MoveWindow(const QRect& rect);
    // The host's mouse events; true when the event was this button's.
    virtual bool RelayEvent(QEvent* event);
    // Back to the normal state (the mouse left the host).
    void Reset();

    int m_nId = 0;
    int m_nState = kStateNormal;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetState(int state);

    QPointer<QWidget> m_pHost;
    CImageObj m_image;
    QString m_tip;
    int m_nTipDelay = 0;
    bool m_bDown = false;
};
