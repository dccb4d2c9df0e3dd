/*
 * Draws and runs a small frameless window that shows the session state as one line of text, with a
 * row of text buttons, a relogin button and an embedded trade window. State is pulled: painting
 * asks for the status text each time, and Relayout reads the hub and the handlers for the size,
 * the relogin button and the trade window's mode. Mouse events turn a position into a button id
 * kept in hover_, which together with pressed_ picks the highlight; a release hands that id to the
 * handlers. Drawing and hit testing share ButtonRect, so they cannot drift apart.
 */
#include "trade/gui/status_box.h"

#include "trade/hub/hub_small_handlers.h"
#include "trade/hub/session_hub.h"
#include "trade/hub/trading_module.h"

#include "app/lang/lang_public.h"
#include "libs/controls/trade_window.h"
#include "platform/paint/dc.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

namespace {

constexpr COLORREF kFrameColor = RGB(212, 208, 199);
constexpr COLORREF kCaptionColor = RGB(50, 73, 165);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kLabelColor = RGB(0, 0, 0);
constexpr COLORREF kHoverColor = RGB(236, 233, 216);
constexpr COLORREF kPressColor = RGB(180, 176, 168);
constexpr COLORREF kStatusColor = RGB(0, 0, 128);

constexpr int kTextTitle = 12000;
// This text carries a %d that StatusLineFor replaces with the countdown.
constexpr int kTextCountdown = 23221;
constexpr int kTextServerEnded = 12012;
constexpr int kTextConnecting = 12015;
constexpr int kTextConnected = 12018;
constexpr int kTextLoggedIn = 8839;
constexpr int kTextMiniMode = 40360;
constexpr int kTextFullMode = 40363;

constexpr int kTradeWindowId = 1361;
constexpr int kReloginWidth = 69;
constexpr int kReloginHeight = 23;

// Label buttons 11 to 15 in a row below the caption, with the size toggle
// (16) at the row's right end.
constexpr int kLabelTop = 26;
constexpr int kLabelHeight = 20;
constexpr int kLabelLeft = 8;
constexpr int kLabelWidth = 88;
constexpr int kLabelGap = 4;

struct LabelButton {
    int button;
    int textId;
};
// The order here is the order on screen, since ButtonRect takes the position from the index. The
// size toggle is not listed: it is placed from the right edge and draws an arrow instead of a text
// resource.
constexpr LabelButton kLabels[] = {
    {kButtonTradePanel, 12003}, {kButtonLabel12, 12006}, {kButtonReport, 12009}, {kButtonAccount, 12066},
    {kButtonMiniMode, kTextMiniMode},
};

}  // namespace

CHubStatusBox::CHubStatusBox(CPelmoraDlg* hub, HubSmallHandlers* handlers, const IHubLoginView* login,
                             QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), hub_(hub), handlers_(handlers), login_(login)
{
    // Without tracking, move events arrive only while a button is held, and hovering would
    // highlight nothing.
    setMouseTracking(true);
    // Qt no longer clears the background, so paintEvent has to cover the whole window itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The size must be set before TradeWindowRect is used below. A widget not yet shown gets its
    // resize event later, so resizeEvent does not run here while relogin_ and tradeWnd_ are still
    // unset.
    resize(kWidth, kExpandedHeight);
    relogin_ = new QPushButton(this);
    relogin_->setFixedSize(kReloginWidth, kReloginHeight);
    relogin_->setStyleSheet(QStringLiteral("QPushButton{background:rgb(50,73,165);color:rgb(255,255,0);border:1px solid "
                                           "black}QPushButton:disabled{color:rgb(128,128,128)}"));
    relogin_->hide();
    tradeWnd_ = new CPelmoraWnd(this);
    tradeWnd_->Create(kTextTitle, TradeWindowRect(), this, kTradeWindowId, platform::msg::TradeWindowPick, hub_);
    connect(relogin_, &QPushButton::clicked, this, [this] {
        if (hub_)
            hub_->OnReloginButton();
    });
    Relayout();
}

// Takes a snapshot of session 0 and the login text. A null hub or login leaves its fields at their
// defaults.
StatusBoxState ReadStatusBoxState(const CPelmoraDlg* hub, const IHubLoginView* login)
{
    StatusBoxState s;
    if (hub) {
        s.sessionState = hub->sessionState(0);
        s.autoRelogin = hub->autoRelogin();
        s.reloginCountdown = hub->reloginCountdown();
        s.serverEnded = hub->serverEnded();
        s.endReason = hub->endReason();
    }
    if (login)
        s.loginText = login->StatusText();
    return s;
}

// Depends on the snapshot alone. When idle, a pending automatic relogin wins over an ended server,
// which wins over the login text; an ended server with a reason other than 2 gives a blank line,
// not the login text.
QString StatusLineFor(const StatusBoxState& s)
{
    switch (s.sessionState) {
    case Idle:
        if (s.autoRelogin)
            return LoadTextRes(kTextCountdown).replace(QLatin1String("%d"), QString::number(s.reloginCountdown));
        if (s.serverEnded)
            return s.endReason == 2 ? LoadTextRes(kTextServerEnded) : QString();
        return s.loginText;
    case Connecting:
        return LoadTextRes(kTextConnecting);
    case Connected:
        return LoadTextRes(kTextConnected);
    case LoggedIn:
        return LoadTextRes(kTextLoggedIn);
    default:
        return {};
    }
}

QString CHubStatusBox::StatusLine() const
{
    // A state source, when set, replaces the hub and the login entirely.
    return StatusLineFor(stateSource_ ? stateSource_() : ReadStatusBoxState(hub_, login_));
}

// Computed from the current width, so the close button and the toggle follow the right edge. An id
// that matches nothing gets a default rectangle.
paint::Rect CHubStatusBox::ButtonRect(int button) const
{
    if (button == kButtonClose) {
        const int right = width() - 4;
        return paint::Rect(right - 16, 4, right, 20);
    }
    if (button == kButtonExpand) {
        const int right = width() - kLabelLeft;
        return paint::Rect(right - kLabelHeight, kLabelTop, right, kLabelTop + kLabelHeight);
    }
    for (size_t i = 0; i < std::size(kLabels); ++i) {
        if (kLabels[i].button == button) {
            // Each label starts 88 + 4 = 92 pixels after the one before: index 2 spans 8 + 2 * 92
            // = 192 to 280.
            const int left = kLabelLeft + static_cast<int>(i) * (kLabelWidth + kLabelGap);
            return paint::Rect(left, kLabelTop, left + kLabelWidth, kLabelTop + kLabelHeight);
        }
    }
    return {};
}

int CHubStatusBox::ButtonAt(const QPoint& p) const
{
    int found = ButtonRect(kButtonClose).ToQRect().contains(p) ? kButtonClose : kButtonNone;
    // Walks the ids as numbers, so the labels and the toggle must keep consecutive values from
    // kButtonTradePanel to kButtonExpand.
    for (int b = kButtonTradePanel; b <= kButtonExpand; ++b) {
        if (ButtonRect(b).ToQRect().contains(p))
            return b;
    }
    return found;
}

// The width loses 8 + 10 = 18 and the height 45 + 10 = 55. It follows the current size, so it must
// be asked again after each resize.
QRect CHubStatusBox::TradeWindowRect() const
{
    // Inset 8 left, 45 top, 10 right and bottom.
    return QRect(8, 45, width() - 18, height() - 55);
}

void CHubStatusBox::ShowAtRightEdge()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect desk = screen ? screen->geometry() : QRect(0, 0, 1920, 1080);
    // QRect::right() is the last pixel inside, hence the + 1: on a desk from 0 to 1919 the box
    // ends flush at 1920.
    move(desk.right() + 1 - width(), 50);
    show();
    raise();
}

// Call this after anything it reads has changed: the expanded state, or the relogin button's
// visibility or text. Without handlers the box counts as expanded.
void CHubStatusBox::Relayout()
{
    const bool expanded = !handlers_ || handlers_->statusBoxExpanded();
    resize(kWidth, expanded ? kExpandedHeight : kCollapsedHeight);
    // The frameless window has no system title bar to show this; the visible caption is painted
    // separately from kTextTitle.
    setWindowTitle(LoadTextRes(7111));
    // Also done in resizeEvent, but that does not run when the size stays the same or the box is
    // still hidden.
    relogin_->move((width() - kReloginWidth) / 2, height() / 2 + 9);
    const bool show = hub_ && hub_->reloginButtonVisible();
    // A text id of 0 or less keeps the button's previous text.
    if (show && hub_->reloginButtonText() > 0)
        relogin_->setText(LoadTextRes(hub_->reloginButtonText()));
    relogin_->setVisible(show);
    // The trade window was created later and would otherwise be stacked above this button.
    relogin_->raise();
    tradeWnd_->SetWndMode(expanded ? 0 : 1);
    update();
}

void CHubStatusBox::PaintButtonLabel(paint::Dc& dc, int button, int textId)
{
    const paint::Rect r = ButtonRect(button);
    if (hover_ == button)
        dc.FillSolidRect(r, pressed_ ? kPressColor : kHoverColor);
    dc.SetTextColor(kLabelColor);
    dc.DrawText(LoadTextRes(textId), r, paint::DT_CENTER | paint::DT_VCENTER | paint::DT_SINGLELINE);
}

void CHubStatusBox::paintEvent(QPaintEvent*)
{
    paint::Dc dc(this);
    const paint::Rect all(0, 0, width(), height());
    // Fills every pixel first, as the opaque paint attribute requires; the null brush below then
    // keeps Rectangle from painting over this fill.
    dc.FillSolidRect(all, kFrameColor);
    dc.SelectPen(paint::Pen{paint::PenStyle::Solid, 1, RGB(0, 0, 0)});
    dc.SelectNullBrush();
    dc.Rectangle(all);
    dc.SetBkMode(paint::TRANSPARENT);

    const paint::Rect caption(2, 2, width() - 2, 2 + 19);
    dc.FillSolidRect(caption, kCaptionColor);
    dc.SetTextColor(kWhite);
    // Ends at width() - 26, clear of the close button, which starts at width() - 20.
    paint::Rect title(caption.left + 6, caption.top, caption.right - 24, caption.bottom);
    dc.DrawText(LoadTextRes(kTextTitle), title, paint::DT_LEFT | paint::DT_VCENTER | paint::DT_SINGLELINE);

    // Close button: a cross, highlighted under the mouse.
    const paint::Rect close = ButtonRect(kButtonClose);
    if (hover_ == kButtonClose)
        dc.FillSolidRect(close, pressed_ ? RGB(160, 40, 40) : RGB(200, 60, 60));
    dc.SelectPen(paint::Pen{paint::PenStyle::Solid, 2, kWhite});
    dc.MoveTo(close.left + 4, close.top + 4);
    dc.LineTo(close.right - 4, close.bottom - 4);
    dc.MoveTo(close.right - 4, close.top + 4);
    dc.LineTo(close.left + 4, close.bottom - 4);

    for (const LabelButton& l : kLabels) {
        const int textId = l.button == kButtonMiniMode && TradingModule().miniMode ? kTextFullMode : l.textId;
        PaintButtonLabel(dc, l.button, textId);
    }
    const paint::Rect expand = ButtonRect(kButtonExpand);
    if (hover_ == kButtonExpand)
        dc.FillSolidRect(expand, pressed_ ? kPressColor : kHoverColor);
    dc.SetTextColor(kLabelColor);
    const bool expanded = !handlers_ || handlers_->statusBoxExpanded();
    dc.DrawText(expanded ? QStringLiteral("\u25B2") : QStringLiteral("\u25BC"), expand,
                paint::DT_CENTER | paint::DT_VCENTER | paint::DT_SINGLELINE);

    dc.SetTextColor(kStatusColor);
    // Runs from y = 26 + 20 + 6 = 52 to 72, just below the label row.
    const paint::Rect status(4, kLabelTop + kLabelHeight + 6, width() - 4, kLabelTop + kLabelHeight + 26);
    dc.DrawText(StatusLine(), status, paint::DT_CENTER | paint::DT_VCENTER | paint::DT_SINGLELINE);
}

// Repaints only on a change, because mouse tracking calls this for every small move.
void CHubStatusBox::SetHover(int button)
{
    if (button == hover_)
        return;
    hover_ = button;
    update();
}

void CHubStatusBox::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (dragging_ && (event->buttons() & Qt::LeftButton)) {
        // dragOffset_ is the press point inside the window, so that point stays under the mouse:
        // pressed at (30, 10) with the mouse now at (530, 210), the window goes to (500, 200).
        // Returning here leaves hover_ at none during a drag.
        move(event->globalPosition().toPoint() - dragOffset_);
        return;
    }
    SetHover(ButtonAt(p));
    // The hand only over the label buttons, not the close button or the toggle.
    if (hover_ >= kButtonTradePanel && hover_ <= kButtonMiniMode)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void CHubStatusBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    pressed_ = true;
    // Hit tests again, since a press need not follow a move; a drag starts only on caption space
    // that holds no button.
    SetHover(ButtonAt(p));
    if (hover_ == kButtonNone && p.y() < kCaptionHeight) {
        dragging_ = true;
        dragOffset_ = p;
    }
    // SetHover does not repaint when the button is unchanged, yet the pressed colour still has to
    // appear.
    update();
}

void CHubStatusBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !pressed_)
        return;
    pressed_ = false;
    dragging_ = false;
    // The button under the mouse at release counts, so sliding off to an empty spot cancels the
    // click, and ending a drag triggers nothing. The copy keeps the id steady while the handler
    // runs.
    const int button = hover_;
    update();
    if (handlers_ && button != kButtonNone) {
        handlers_->OnStatusBoxButton(button);
        // Relayout reads the expanded state from the handlers, so it has to come after the handler
        // call.
        if (button == kButtonExpand)
            Relayout();
    }
}

// No move event arrives once the mouse is outside, so the highlight is cleared here.
void CHubStatusBox::leaveEvent(QEvent*) { SetHover(kButtonNone); }

void CHubStatusBox::resizeEvent(QResizeEvent*)
{
    // The mask must follow the size, or a box that grows would stay clipped to its old outline.
    setMask(QRegion(rect()));
    tradeWnd_->setGeometry(TradeWindowRect());
    relogin_->move((width() - kReloginWidth) / 2, height() / 2 + 9);
}
