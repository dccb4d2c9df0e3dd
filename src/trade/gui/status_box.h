#pragma once
// The session hub's own window: a small frameless status box with a caption
// strip, five label buttons, a size toggle, the session's status line and
// the re-login button. Shown only on request (copy-data command 1).
#include "platform/paint/gdi_rect.h"

#include <QPoint>
#include <QWidget>

#include <functional>

namespace paint {
class Dc;
}
class CPelmoraDlg;
class HubSmallHandlers;
class IHubLoginView;
class QPushButton;
class CPelmoraWnd;

// What the status line shows, read from the hub.
struct StatusBoxState {
    int sessionState = 0;
    bool autoRelogin = false;
    int reloginCountdown = 0;
    bool serverEnded = false;
    int endReason = 0;
    QString loginText;
};
StatusBoxState ReadStatusBoxState(const CPelmoraDlg* hub, const IHubLoginView* login);
QString StatusLineFor(const StatusBoxState& state);

class CHubStatusBox : public QWidget {
public:
    static constexpr int kWidth = 501;
    static constexpr int kExpandedHeight = 164;
    static constexpr int kCollapsedHeight = 90;
    static constexpr int kCaptionHeight = 20;

    CHubStatusBox(CPelmoraDlg* hub, HubSmallHandlers* handlers, const IHubLoginView* login,
                  QWidget* parent = nullptr);

    // The status line the session's state gives.
    QString StatusLine() const;
    // Where the state comes from; the hub by default.
    void SetStateSource(std::function<StatusBoxState()> source) { stateSource_ = std::move(source); }
    int HoverButton() const { return hover_; }
    // The button rectangle (paint::Rect); empty for an unknown button.
    paint::Rect ButtonRect(int button) const;
    int ButtonAt(const QPoint& p) const;
    // Right edge on the screen's right edge, top at y 50; then shown on top.
    void ShowAtRightEdge();
    // After the size toggle or a language change.
    void Relayout();
    QPushButton* ReloginButton() const { return relogin_; }
    // The trade window below the label buttons (hidden until the lists are in).
    CPelmoraWnd* TradeWindow() const { return tradeWnd_; }
    QRect TradeWindowRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void SetHover(int button);
    void PaintButtonLabel(paint::Dc& dc, int button, int textId);

    CPelmoraDlg* hub_;
    HubSmallHandlers* handlers_;
    const IHubLoginView* login_;
    QPushButton* relogin_ = nullptr;
    CPelmoraWnd* tradeWnd_ = nullptr;
    int hover_ = -1;
    bool pressed_ = false;
    bool dragging_ = false;
    QPoint dragOffset_;
    std::function<StatusBoxState()> stateSource_;
};
