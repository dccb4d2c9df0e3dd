#pragma once
// Help texts in pop-ups.
//
// CTaiTestTipWin: a light-yellow tip of a few lines near a point of its
// owner, shown 200 ms after it is asked for (a new request within that time
// restarts the wait) and gone at the next key or mouse press; it never
// takes the focus. A key pressed while it shows still reaches the owner; a
// press on the tip reaches the widget beneath it. Only lines ended by "\n"
// are shown, so callers end every line, the last one too, with one. The
// formula editor shows function help with it.
//
// The dialog tool-tip registry gives one control of a dialog one tool tip
// with a text that can change later, a close box and a long display time
// (the trade panel's). UI thread only.

#include <QBasicTimer>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>

class QLabel;

class CTaiTestTipWin : public QWidget {
public:
    static constexpr int kShowDelayMs = 200;
    static constexpr int kOffset = 15;
    static constexpr int kMaxLines = 64;
    static constexpr int kMaxLineWidth = 600;
    static constexpr unsigned kFill = 0xDCFFFF;  // COLORREF

    CTaiTestTipWin();
    ~CTaiTestTipWin() override;

    // Remembers the owner; the window stays hidden. False without an owner.
    bool Create(QWidget* owner);
    // pt in the owner's client coordinates. Nothing while no widget of the
    // program has the keyboard focus.
    void ShowTipAt(const QString& text, const QPoint& pt);
    void SetText(const QString& text);
    // Line height, width and height of the tip for the current lines.
    void Measure();
    void Hide();

    const QStringList& Lines() const { return m_lines; }
    int TipWidth() const { return m_nWidth; }
    int TipHeight() const { return m_nHeight; }
    int LineHeight() const { return m_nLineHeight; }
    QPoint Anchor() const { return m_anchor; }
    bool IsPending() const { return m_timer.isActive(); }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void PassMouseOn(QMouseEvent* event);

    QPointer<QWidget> m_pOwner;
    QPointer<QWidget> m_pPressTarget;
    QStringList m_lines;
    QPoint m_anchor;
    QFont m_font;
    QBasicTimer m_timer;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nLineHeight = 0;
    bool m_bWatching = false;
};

// One control's tool tip: shown 100 ms after the mouse comes onto the
// control (again 100 ms after it moved to it from another shown tip), for
// 65,534 ms, at most 150 pixels wide, with a close box.
class CDialogToolTip : public QObject {
public:
    static constexpr int kInitialMs = 100;
    static constexpr int kReshowMs = 100;
    static constexpr int kAutoPopMs = 65534;
    static constexpr int kMaxWidth = 150;

    CDialogToolTip(QWidget* dialog, QWidget* control, const QString& text);
    ~CDialogToolTip() override;

    void SetText(const QString& text);
    QString Text() const { return m_text; }
    // An inactive tip does not show (the trade panel switches it).
    void SetActive(bool active);
    bool IsActive() const { return m_bActive; }
    QWidget* Control() const { return m_pControl; }
    QWidget* Dialog() const { return m_pDialog; }
    // The tip's window; null until it was first shown.
    QWidget* Popup() const { return m_pPopup.get(); }
    bool IsShown() const;
    void ShowNow();
    void HideNow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    QPointer<QWidget> m_pDialog;
    QPointer<QWidget> m_pControl;
    QString m_text;
    bool m_bActive = true;
    std::unique_ptr<QWidget> m_pPopup;
    QLabel* m_pLabel = nullptr;
    QBasicTimer m_showTimer;
    QBasicTimer m_popTimer;
};

// The registry: one tool tip per control; each call answers 1. Adding
// replaces the control's tip; updating or removing without one does nothing.
int AddToolTip(QWidget* dialog, QWidget* control, const QString& text);
int UpdateToolTipText(QWidget* dialog, QWidget* control, const QString& text);
int RemoveToolTip(QWidget* dialog, QWidget* control);
// The control's tool tip, or null.
CDialogToolTip* ToolTipFor(QWidget* control);
// Controls with a tool tip.
int ToolTipCount();
