/*
 * Lets a pane float in its own window and be dragged between that window and its docked place. The
 * tracker gets mouse events through TrackMouseMessage, moves the floating window itself, and shows
 * a marker and a preview strip as the drop target. It does not dock or float a pane directly: it
 * posts a layout message to the pane manager, as the window's own buttons do. Create must succeed
 * before a drag can start, since the press and move handlers return without a floating window. The
 * window shows only while a flag set by AttachPane and cleared by DetachPane allows it.
 */
#include "shell/pane_drag_tracker.h"

#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/lang/lang_public.h"
#include "platform/colorref_qcolor.h"
#include "platform/paint/fonts.h"
#include "platform/paint/images.h"
#include "shell/pane_manager.h"
#include "ui/controls/skin_button.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <cstdlib>

namespace {

// All four are greys with equal bytes, so COLORREF's blue-green-red order makes no difference
// here; a coloured value would have to be written as 0x00BBGGRR.
constexpr COLORREF kDragWndDarkButtonBack = 0x1A1A1A, kDragWndLightButtonBack = 0xDDDDDD;
constexpr COLORREF kDragWndDarkButtonText = 0xFFFFFF, kDragWndLightButtonText = 0x333333;
constexpr int kDragWndButtonLayout = 8;
constexpr int kDragWndTitleLineLength = 242;

// A top-level window that never takes the focus when shown.
void DragWndPreparePopup(QWidget* w, double opacity)
{
    w->setAttribute(Qt::WA_ShowWithoutActivating);
    w->setFocusPolicy(Qt::NoFocus);
    w->setWindowOpacity(opacity);
}

// Win32-style edges (right and bottom exclusive) of a rectangle.
int DragWndRightOf(const QRect& r) { return r.x() + r.width(); }
// QRect::bottom() gives the last row inside, one less than this: a rectangle at y 0 with height
// 420 gives 420 here and 419 there.
int DragWndBottomOf(const QRect& r) { return r.y() + r.height(); }

}  // namespace

// --- CDragWnd --------------------------------------------------------------

CDragWnd::CDragWnd(QWidget* parent)
    : platform::MessageWindow<QWidget>(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("paneFloatWindow"));
    DragWndPreparePopup(this, 1.0);
    // Qt does not clear the background before painting, so paintEvent has to fill the whole
    // rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves must arrive with no button held, or the resize cursors in mouseMoveEvent would not
    // follow the pointer.
    setMouseTracking(true);
    m_titleFont = paint::MakeFont(QStringLiteral("宋体"), 13, 700);
}

CDragWnd::~CDragWnd()
{
    // A pane floats here: the size it floats at is remembered.
    const CPaneManager* manager = GetPaneManager();
    // Without a manager, a hosted pane stands for the floating state. A window that was not set up
    // by CreateFloatWindow saves no size.
    const bool floating = manager ? manager->State() == CPaneManager::kFloating : !m_pPane.isNull();
    if (m_bCreated && floating)
        GetUserUsageHabit()->SetFloatWindowSize(width(), height());
}

bool CDragWnd::CreateFloatWindow(QWidget* parent)
{
    if (!parent || m_bCreated)
        return false;
    // The flags are passed again because setParent with a parent alone drops the window type,
    // which would turn this into a child widget inside the frame.
    setParent(parent, windowFlags());
    setGeometry(0, 0, 1040, 420);
    m_pFloatButton = new CSkinButton;
    m_pCloseButton = new CSkinButton;
    m_pFloatButton->Create(QStringLiteral("▽"), QRect(0, 5, 30, 20), this, kFloatButtonId, kFloatButtonMessage);
    // The empty rectangle is a placeholder; LayoutChildren places both buttons from the window's
    // width.
    m_pCloseButton->Create(QStringLiteral("×"), QRect(), this, kCloseButtonId, kCloseButtonMessage);
    m_bCreated = true;
    ApplyMinimumSize();
    UpdateSkin();
    return true;
}

QSize CDragWnd::MinimumTrackingSize() const
{
    // The compact flag picks the smaller height. The result is applied again on attach and on each
    // permitted show, so a changed flag takes effect then.
    return QSize(kMinWidth, m_bCompact ? kMinCompactHeight : kMinHeight);
}

void CDragWnd::ApplyMinimumSize() { setMinimumSize(MinimumTrackingSize()); }

void CDragWnd::CentreOnOwner()
{
    const QWidget* owner = parentWidget();
    if (!owner)
        return;
    // The owner's client area in screen coordinates, as move() on a top-level window expects. An
    // owner of 1920 x 1080 at the origin has its centre at (959, 539), which puts a 1040 x 420
    // window at (439, 329).
    const QRect o(owner->mapToGlobal(QPoint(0, 0)), owner->size());
    move(o.center() - QPoint(width() / 2, height() / 2));
}

void CDragWnd::AttachPane(QWidget* pane, const QRect& paneRect)
{
    // One pane at a time: while a pane is hosted, another is ignored until DetachPane has run.
    if (!pane || m_pPane)
        return;
    m_pPane = pane;
    pane->setParent(this);
    // Must be set before show(), because setVisible drops the request while the flag is 0.
    m_bMayShow = 1;
    ApplyMinimumSize();
    show();
    pane->setGeometry(rect());
    // Only the height of paneRect is used; the window keeps its width, and the minimum size still
    // bounds the result. An empty rectangle leaves size and position as they were.
    if (!paneRect.isEmpty()) {
        const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
        // True when the window would reach more than 100 pixels below the usable screen: with the
        // usable bottom at 1040, a window at y 800 and a pane height of 400, 1140 is less than
        // 1200.
        if (s && DragWndBottomOf(s->availableGeometry()) + 100 < y() + paneRect.height())
            CentreOnOwner();
        resize(width(), paneRect.height());
        CentreOnOwner();
    }
    // Qt hides a widget when its parent changes, so the pane has to be shown again.
    pane->show();
    // Needed even when no resize took place: it moves the pane from the full rectangle set above
    // to its place under the title band.
    LayoutChildren();
}

void CDragWnd::DetachPane()
{
    if (!m_pPane)
        return;
    // The pane is only forgotten, not moved: it remains a child of this window until the caller
    // gives it another parent.
    m_pPane = nullptr;
    m_bMayShow = 0;
    hide();
}

void CDragWnd::setVisible(bool visible)
{
    // show() arrives here as well, so this one test covers it. Hiding is not restricted.
    if (visible && !m_bMayShow)
        return;
    if (visible)
        ApplyMinimumSize();
    platform::MessageWindow<QWidget>::setVisible(visible);
}

bool CDragWnd::event(QEvent* e)
{
    // A window manager that maps the owner's pop-ups again with the owner
    // does not bring back an empty floating window.
    if (e->type() == QEvent::Show && !m_bMayShow)
        QMetaObject::invokeMethod(this, &QWidget::hide, Qt::QueuedConnection);
    // The Show event is still handled as usual; the queued hide runs later from the event loop,
    // not in the middle of showing.
    return platform::MessageWindow<QWidget>::event(e);
}

void CDragWnd::LayoutChildren()
{
    const int w = width(), h = height();
    // Leaves 3 pixels free at the left and right and none at the bottom.
    if (m_pPane)
        m_pPane->setGeometry(3, kTitleHeight, w - 6, h - kTitleHeight);
    // The buttons are placed from the right edge and stay there as the window widens. At width
    // 1040 the close button starts at x 1009 and the float button at 976, with 5 pixels between
    // them. Either may still be null, as a resize can come before CreateFloatWindow.
    if (m_pCloseButton) {
        m_pCloseButton->setGeometry(w - 31, 6, 28, 22);
        m_pCloseButton->update();
    }
    if (m_pFloatButton) {
        m_pFloatButton->setGeometry(w - 64, 6, 28, 22);
        m_pFloatButton->update();
    }
}

void CDragWnd::resizeEvent(QResizeEvent* event)
{
    platform::MessageWindow<QWidget>::resizeEvent(event);
    LayoutChildren();
}

void CDragWnd::UpdateSkin()
{
    const CColorManager* colours = GetColorManager();
    const bool light = GetConfig()->m_nSkin == 1;
    if (light) {
        const QString path = colours->GetSkinBitmapPath(kLightButtonBitmapKind);
        // An empty path gives a null image, which the button loop below tests before using.
        m_buttonBitmap = path.isEmpty() ? QImage() : paint::LoadImageFile(path);
    } else {
        m_buttonBitmap = paint::LoadBitmapResource(kButtonBitmap);
    }
    // Both buttons share the one image member. When it is null their bitmap setting is left alone
    // and only the colours change.
    for (CSkinButton* button : {m_pFloatButton, m_pCloseButton}) {
        if (!button)
            continue;
        button->m_crText = button->m_crDisabledText = light ? kDragWndLightButtonText : kDragWndDarkButtonText;
        button->m_crBack = light ? kDragWndLightButtonBack : kDragWndDarkButtonBack;
        if (!m_buttonBitmap.isNull())
            button->SetBitmap(&m_buttonBitmap, kDragWndButtonLayout, kDragWndButtonLayout, true);
        button->update();
    }
    update();
}

void CDragWnd::paintEvent(QPaintEvent*)
{
    const CColorManager* colours = GetColorManager();
    QPainter p(this);
    const QRect c = rect();
    p.fillRect(c, platform::ToQColor(colours->GetColor(CLR_BAR_BACK)));
    p.setFont(m_titleFont);
    p.setPen(platform::ToQColor(colours->GetColor(CLR_BAR_TEXT)));
    p.drawText(QRect(10, 5, 80, 20), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, LoadTextRes(kTextTitle));
    p.setPen(platform::ToQColor(colours->GetColor(CLR_BORDER)));
    p.drawLine(c.left(), c.top() + kTitleHeight, c.left() + kDragWndTitleLineLength, c.top() + kTitleHeight);
    p.drawLine(c.left(), DragWndBottomOf(c), c.left() + kDragWndTitleLineLength, DragWndBottomOf(c));
}

Qt::Edges CDragWnd::ResizeEdges(const QPoint& pos) const
{
    // The tests are independent, so a corner sets two edges: (0, 0) gives left and top, which
    // resizes diagonally.
    Qt::Edges edges;
    if (pos.x() < kResizeBorder)
        edges |= Qt::LeftEdge;
    if (pos.x() >= width() - kResizeBorder)
        edges |= Qt::RightEdge;
    if (pos.y() < kResizeBorder)
        edges |= Qt::TopEdge;
    if (pos.y() >= height() - kResizeBorder)
        edges |= Qt::BottomEdge;
    return edges;
}

void CDragWnd::mousePressEvent(QMouseEvent* event)
{
    // The native window handle is null until Qt has created the window; the system move and resize
    // calls need it.
    QWindow* handle = windowHandle();
    if (event->button() != Qt::LeftButton || !handle) {
        platform::MessageWindow<QWidget>::mousePressEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    // The thick frame sizes the window, the title band moves it.
    if (const Qt::Edges edges = ResizeEdges(pos); edges && handle->startSystemResize(edges))
        return;
    // Also reached when the platform refused the resize, so a press on the top border can still
    // move the window. If the move is refused too, the base class gets the event.
    if (pos.y() < kTitleHeight && handle->startSystemMove())
        return;
    platform::MessageWindow<QWidget>::mousePressEvent(event);
}

void CDragWnd::mouseMoveEvent(QMouseEvent* event)
{
    const Qt::Edges edges = ResizeEdges(event->position().toPoint());
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge), vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    // Top-left and bottom-right share one diagonal cursor, the other two corners the opposite one.
    if (horizontal && vertical)
        setCursor(edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge)
                      ? Qt::SizeFDiagCursor
                      : Qt::SizeBDiagCursor);
    else if (horizontal)
        setCursor(Qt::SizeHorCursor);
    else if (vertical)
        setCursor(Qt::SizeVerCursor);
    else
        unsetCursor();
    platform::MessageWindow<QWidget>::mouseMoveEvent(event);
}

platform::LRESULT CDragWnd::OnWindowMessage(const platform::WindowMessage& m)
{
    switch (m.message) {
    case WM_SIZE:
        LayoutChildren();
        return 0;
    // Works as a toggle: a floating pane asks to dock and a docked one asks to float. In any other
    // state no layout request is posted, though the size messages below still are.
    case kFloatButtonMessage: {
        CPaneManager* manager = GetPaneManager();
        QWidget* panel = RegisteredTradePanel();
        const auto lParam = reinterpret_cast<platform::LPARAM>(panel);
        if (manager && manager->State() == CPaneManager::kFloating)
            platform::PostWindowMessage(manager, platform::msg::TradePanelLayout, CPaneManager::kCodeDock, lParam);
        else if (manager && manager->State() == CPaneManager::kDocked)
            platform::PostWindowMessage(manager, platform::msg::TradePanelLayout, CPaneManager::kCodeFloat, lParam);
        if (panel)
            platform::PostWindowMessage(panel, WM_SIZE);
        // Posted after the layout request, and handled by the WM_SIZE case above, which places the
        // pane and buttons again.
        platform::PostWindowMessage(this, WM_SIZE);
        return 1;
    }
    case kCloseButtonMessage:
        if (CPaneManager* manager = GetPaneManager())
            platform::PostWindowMessage(manager, platform::msg::TradePanelLayout, CPaneManager::kCodeClose, 0);
        return 0;
    default:
        return 0;
    }
}

// --- CDragAimWnd and CDragShadowWnd -----------------------------------------

CDragAimWnd::CDragAimWnd(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("paneDockMarker"));
    DragWndPreparePopup(this, kOpacity);
    // The marker lies under the cursor during a drag but gets no mouse events itself; OnMove and
    // OnRelease compare the cursor with its rectangle instead.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_marker = paint::LoadBitmapResource(kMarkerBitmap, paint::kKeyMagenta);
    m_pattern = paint::LoadBitmapResource(kPatternBitmap);
    setGeometry(0, 0, 200, 200);
}

void CDragAimWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect c = rect();
    // An image brush repeats across the strip, so the pattern need not match the frame's width;
    // plain dark grey stands in when it could not be loaded.
    if (m_pattern.isNull())
        p.fillRect(c, Qt::darkGray);
    else
        p.fillRect(c, QBrush(m_pattern));
    // Centred by the constant width, not the image's own, so a replacement image of another width
    // would sit off centre.
    if (!m_marker.isNull())
        p.drawImage(QPoint((c.width() - kMarkerWidth) / 2, c.top()), m_marker);
}

CDragShadowWnd::CDragShadowWnd(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("paneDockPreview"));
    DragWndPreparePopup(this, kOpacity);
    // As with the marker, clicks and moves pass through the preview to whatever lies below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 200, 200);
}

void CDragShadowWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), platform::ToQColor(kColour));
}

// --- CPaneDragTracker -------------------------------------------------------

CPaneDragTracker::~CPaneDragTracker()
{
    // Before the frame's children go: the floating window still finds the
    // manager and remembers its size.
    delete m_pShadow.data();
    // The marker is a child of the floating window, which would delete it too; it goes first here.
    delete m_pAim.data();
    delete m_pFloat.data();
}

bool CPaneDragTracker::Create(QWidget* frame, CPaneManager* manager)
{
    // A second call is refused while the floating window exists, so windows and manager link are
    // set up once.
    if (!frame || m_pFloat)
        return false;
    m_pFrame = frame;
    auto* wnd = new CDragWnd;
    if (!wnd->CreateFloatWindow(frame)) {
        delete wnd;
        return false;
    }
    m_pFloat = wnd;
    wnd->CentreOnOwner();
    wnd->hide();
    m_pManager = manager;
    // The manager may be null; the post functions then do nothing and a drag can only start from
    // the floating window's title.
    if (manager)
        manager->SetFloatWindow(wnd);
    // Owned by the floating window, while the preview is owned by the frame.
    m_pAim = new CDragAimWnd(wnd);
    m_pAim->hide();
    m_pShadow = new CDragShadowWnd(frame);
    m_pShadow->hide();
    Reposition();
    return true;
}

void CPaneDragTracker::Reposition()
{
    if (!m_pFrame)
        return;
    // Both strips are top-level windows in screen coordinates and do not follow the frame by
    // themselves, so this must run again after the frame moves or changes size. They share the
    // same bottom edge, kBottomGap above the frame's.
    const QRect f(m_pFrame->mapToGlobal(QPoint(0, 0)), m_pFrame->size());
    const int bottom = DragWndBottomOf(f) - kBottomGap;
    if (m_pShadow)
        m_pShadow->setGeometry(f.x(), bottom - kPreviewHeight, f.width(), kPreviewHeight);
    if (m_pAim)
        m_pAim->setGeometry(f.x(), bottom - kMarkerHeight, f.width(), kMarkerHeight);
}

void CPaneDragTracker::PostFloat()
{
    if (m_pManager)
        platform::PostWindowMessage(m_pManager, platform::msg::TradePanelLayout, CPaneManager::kCodeFloat, 0);
}

void CPaneDragTracker::PostDock(QWidget* pane)
{
    if (m_pManager)
        platform::PostWindowMessage(m_pManager, platform::msg::TradePanelLayout, CPaneManager::kCodeDock,
                                    reinterpret_cast<platform::LPARAM>(pane));
}

bool CPaneDragTracker::TrackMouseMessage(QObject* watched, QEvent* event, QWidget* handle)
{
    // Every event of the program passes here: the common case leaves at once.
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress) {
        // The event is cast only once its type is known. A drag starts from the handle alone, but
        // later moves and releases count from any object, since the floating window may have
        // grabbed the mouse by then.
        if (handle && watched == handle && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            OnPress(watched, static_cast<QMouseEvent*>(event)->globalPosition().toPoint(), handle);
    } else if (m_bDragging) {
        if (type == QEvent::MouseMove)
            OnMove(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        else if (type == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            OnRelease(static_cast<QMouseEvent*>(event)->globalPosition().toPoint(), handle);
    }
    // The result is true for every event, so it does not tell whether the tracker used this one.
    return true;
}

void CPaneDragTracker::OnPress(QObject*, const QPoint& p, QWidget*)
{
    if (!m_pFloat)
        return;
    const QRect w = m_pFloat->frameGeometry();
    const QRect title(w.x(), w.y(), w.width(), CDragWnd::kTitleHeight);
    // First case: the pane already floats and its title band was pressed. The grab point is then
    // simply the cursor's offset inside the window.
    if (m_pFloat->HostedPane() && title.contains(p)) {
        m_bDragging = 1;
        // Qt lets only visible widgets grab the mouse; for a hidden window OnMove takes the grab
        // once it shows.
        if (m_pFloat->isVisible())
            m_pFloat->grabMouse();
        m_ptGrab = m_pFloat->mapFromGlobal(p);
        return;
    }
    // Second case: the pane is docked, so the press must fall inside the visible manager.
    if (!m_pManager || !m_pManager->isVisible())
        return;
    const QRect mr(m_pManager->mapToGlobal(QPoint(0, 0)), m_pManager->size());
    if (!mr.contains(p) || mr.width() <= 0 || mr.height() <= 0)
        return;
    m_bDragging = 1;
    // Remembered for the distance test in OnMove, which decides when a docked pane breaks loose.
    m_ptPress = p;
    if (m_pFloat->isVisible())
        m_pFloat->grabMouse();
    const QPoint q = p - mr.topLeft();
    // The floating window has another size than the manager, so the grab point is scaled to keep
    // its relative place: a press at x 500 of a 1000-pixel manager becomes 520 in a 1040-pixel
    // window.
    m_ptGrab = QPoint(static_cast<int>(q.x() / static_cast<double>(mr.width()) * w.width()),
                      static_cast<int>(q.y() / static_cast<double>(mr.height()) * w.height()));
}

void CPaneDragTracker::OnMove(const QPoint& p)
{
    if (!m_pFloat)
        return;
    const QRect w = m_pFloat->frameGeometry();
    // The floating window holds the mouse from the moment it shows.
    if (m_pFloat->isVisible() && QWidget::mouseGrabber() != m_pFloat)
        m_pFloat->grabMouse();
    // Over the marker the preview appears and the floating window stays where it is; moving off
    // the marker hides the preview and lets the window follow again.
    if (m_pAim && m_pAim->isVisible() && m_pAim->frameGeometry().contains(p)) {
        if (!m_bShadowShown && m_pShadow)
            m_pShadow->show();
        m_bShadowShown = true;
        return;
    }
    if (m_pShadow)
        m_pShadow->hide();
    m_bShadowShown = false;
    const bool managerShown = m_pManager && m_pManager->isVisible();
    // The marker is offered only while the manager is hidden; a docked pane needs no dock target.
    if (!managerShown && m_pAim) {
        m_pAim->show();
        m_pAim->raise();
    }
    const QScreen* screen = QGuiApplication::screenAt(p);
    // Outside the usable area, such as over a taskbar, the window keeps its last position.
    if (screen && screen->availableGeometry().contains(p)) {
        const QRect r = screen->availableGeometry();
        QRect n(p - m_ptGrab, w.size());
        // Keeps a strip within reach at the bottom, left or right; the first edge that matches
        // wins. With the usable bottom at 1040, a top of 1035 becomes 1010. With the left edge at
        // 0 and a width of 1040, the window goes no further than x -1025, leaving 15 pixels on
        // screen.
        if (n.y() + 10 >= DragWndBottomOf(r))
            n.moveTop(DragWndBottomOf(r) - 30);
        else if (DragWndRightOf(n) - 10 <= r.x())
            n.moveLeft(r.x() + 15 - w.width());
        else if (n.x() + 10 >= DragWndRightOf(r))
            n.moveLeft(DragWndRightOf(r) - 15);
        m_pFloat->move(n.topLeft());
    }
    // Applies to a docked pane only. Either axis alone is enough, but the distance must be
    // exceeded: a move of exactly kFloatDistance does not float the pane.
    if (managerShown && m_pManager->HostedPane() &&
        (std::abs(p.x() - m_ptPress.x()) > kFloatDistance || std::abs(p.y() - m_ptPress.y()) > kFloatDistance))
        PostFloat();
}

void CPaneDragTracker::OnRelease(const QPoint& p, QWidget* handle)
{
    m_bDragging = 0;
    if (m_pFloat && QWidget::mouseGrabber() == m_pFloat)
        m_pFloat->releaseMouse();
    // Must come before the marker is hidden below, since a drop counts only on a visible marker.
    // Released elsewhere, the pane keeps its current state and place. The pane sent is the
    // handle's parent, or null without a handle.
    if (m_pAim && m_pAim->isVisible() && m_pAim->frameGeometry().contains(p))
        PostDock(handle ? handle->parentWidget() : nullptr);
    if (m_pAim)
        m_pAim->hide();
    if (m_pShadow)
        m_pShadow->hide();
    m_bShadowShown = false;
}
