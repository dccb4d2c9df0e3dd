/*
 * Runs a frameless popup in two forms: a small one with start time, title and link, and a large
 * one with a page view or, while m_startNotice is set, a painted notice with two buttons.
 * LayoutFor supplies the rectangles for painting, child placement and hover tests, so the three
 * agree. An application-wide event filter turns mouse moves into m_hover, and a button release
 * acts on it. Code that changes m_collapsed must call ApplyExpandState afterwards to bring images,
 * view and geometry in line. LiveRoomPopupHost creates the window on first demand.
 */
#include "dialogs/settings/live_room_popup.h"

#include "app/config/client_config.h"
#include "app/lang/lang_public.h"
#include "platform/app_paths.h"
#include "platform/paint/dc_shapes.h"
#include "platform/paint/fonts.h"
#include "platform/paint/images.h"
#include "ui/controls/skin_button.h"
#include "ui/controls/window_stays_on_top.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace {

// A COLORREF has red in its lowest byte, so 0xFF0000 is pure blue, and 0x308FBB means red BB,
// green 8F, blue 30.
constexpr COLORREF kLiveBack = 0xFFFFFF, kLiveFrame = 0x999999, kLiveText = 0x484848;
constexpr COLORREF kLiveLink = 0x308FBB, kLiveHot = 0xFF0000;
constexpr COLORREF kLiveStrip = 0x308FBB, kLivePanelFrame = 0x3091B5, kLiveHeading = 0x000000;
constexpr COLORREF kLiveNoticeTitle = 0x84709B, kLiveNoticeButton = 0x0064DF;
constexpr int kLiveScreenGap = 25;
constexpr int kLiveLeft = 5;
constexpr int kLiveEdge = 5;  // the sizing zones inside the expanded client area
constexpr uint32_t kLiveTextFormat = paint::DT_SINGLELINE | paint::DT_VCENTER | paint::DT_END_ELLIPSIS | paint::DT_LEFT;
constexpr uint32_t kLiveCentredFormat =
    paint::DT_SINGLELINE | paint::DT_VCENTER | paint::DT_END_ELLIPSIS | paint::DT_CENTER;

// Shared by all popups; while it is empty, the primary screen's area is used.
std::optional<QRect>& FixedScreenArea()
{
    static std::optional<QRect> area;
    return area;
}

// A rounded rectangle of corner ellipse 3 x 3 over the whole window: only
// the corner pixels fall outside.
QRegion LiveRoomRegion(const QSize& size)
{
    QRegion region(0, 0, size.width(), size.height());
    const int r = size.width() - 1, b = size.height() - 1;
    for (const QPoint& p : {QPoint(0, 0), QPoint(r, 0), QPoint(0, b), QPoint(r, b)})
        region -= QRegion(p.x(), p.y(), 1, 1);
    return region;
}

// The strips leave the face around their glyph transparent: it is filled
// with the popup's back there, white, or the caption strip's colour while a
// start notice is up.
class LiveRoomButton : public CSkinButton {
public:
    explicit LiveRoomButton(CDlgLiveRoom* popup) : CSkinButton(popup), m_popup(popup) {}

protected:
    void Paint(paint::Dc& dc) override
    {
        if (HasStrip())
            dc.FillSolidRect(ClientRect(), m_popup->StartNotice() ? kLiveStrip : kLiveBack);
        CSkinButton::Paint(dc);
    }

private:
    const CDlgLiveRoom* m_popup;
};

}  // namespace

CDlgLiveRoom::Layout CDlgLiveRoom::LayoutFor(int w, int h)
{
    // Centres a text row 20 pixels high: a height of 120 gives m = 50, so the first row spans 50
    // to 70 and the second 80 to 100.
    const int m = (h - 20) / 2;
    const int a = (w - kNoticeWidth) / 2;
    // The notice panel sits 26 pixels below the exact centre.
    const int t = (h - kNoticeHeight) / 2 + 26;
    Layout l;
    l.caption = {10, 5, w / 2 + 10, 31};
    // Toggle and close are squares of 23 pixels side by side, ending 5 pixels before the right
    // edge.
    l.toggle = {w - 51, 5, w - 28, 28};
    l.close = {w - 28, 5, w - 5, 28};
    l.label = {10, m, 80, m + 20};
    l.startTime = {80, m, 140, m + 20};
    l.link = {w - 105, m, w - 5, m + 20};
    l.secondLabel = {10, m + 30, 50, m + 50};
    l.title = {50, m + 30, w - 10, m + 50};
    l.view = {5, 36, w - 5, h - 5};
    l.strip = {0, 0, w, 31};
    l.panel = {a, t, a + kNoticeWidth, t + kNoticeHeight};
    l.heading = {a, t, a + kNoticeWidth, t + 28};
    l.noticeLabel = {a + 10, t + 48, a + 86, t + 73};
    l.noticeTitle = {a + 87, t + 48, a + 338, t + 73};
    // The two notice buttons are each 98 pixels wide with 20 between them.
    l.watch = {a + 73, t + 113, a + 171, t + 144};
    l.later = {a + 191, t + 113, a + 289, t + 144};
    return l;
}

int CDlgLiveRoom::HoverStateAt(const Layout& l, bool collapsed, QPoint p)
{
    if (l.close.Contains(p))
        return collapsed ? HoverCloseCollapsed : HoverCloseExpanded;
    if (l.toggle.Contains(p))
        return collapsed ? HoverToggleCollapsed : HoverToggleExpanded;
    // The third and fourth places stand for different things in the two forms, so only the
    // rectangles of the current form are tested.
    if ((collapsed ? l.title : l.watch).Contains(p))
        return collapsed ? HoverTitle : HoverWatch;
    if ((collapsed ? l.link : l.later).Contains(p))
        return collapsed ? HoverLink : HoverLater;
    return HoverNone;
}

CDlgLiveRoom::DragZone CDlgLiveRoom::DragZoneAt(bool collapsed, int w, int h, QPoint p)
{
    // The small form can be moved but not resized. The zone ends two pixels before the toggle
    // button, which starts at w - 51.
    if (collapsed)
        return paint::Rect(2, 2, w - 53, 31).Contains(p) ? DragZone::Move : DragZone::None;
    const int e = kLiveEdge;
    // At 800 by 600 the right zone covers x 795 to 799 and y 5 to 594, which leaves the corners to
    // their own zones. There is no zone for sizing the top edge alone: the top strip moves the
    // window, and the top left corner belongs to the left zone.
    const std::pair<paint::Rect, DragZone> zones[] = {
        {{e, 0, w - e, 31}, DragZone::Move},           {{0, 0, e, h - e}, DragZone::Left},
        {{w - e, e, w, h - e}, DragZone::Right},       {{e, h - e, w - e, h}, DragZone::Bottom},
        {{w - e, h - e, w, h}, DragZone::BottomRight}, {{0, h - e, e, h}, DragZone::BottomLeft},
        {{w - e, 0, w, e}, DragZone::TopRight},
    };
    for (const auto& [rect, zone] : zones)
        if (rect.Contains(p))
            return zone;
    return DragZone::None;
}

QRect CDlgLiveRoom::CalcWindowRect(bool collapsed, const QRect& available)
{
    const int w = collapsed ? kCollapsedWidth : kExpandedWidth;
    const int h = collapsed ? kCollapsedHeight : kExpandedHeight;
    // The task bar is what the screen's bottom loses to the available area.
    const int bottom = available.y() + available.height();
    // With an available area that ends at y 1040, the popup ends at 1015 in either form, because
    // its own height is subtracted too.
    return QRect(available.x() + kLiveLeft, bottom - h - kLiveScreenGap, w, h);
}

QRect CDlgLiveRoom::AvailableScreenArea()
{
    if (FixedScreenArea())
        return *FixedScreenArea();
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the result is an empty rectangle.
    return screen ? screen->availableGeometry() : QRect();
}

void CDlgLiveRoom::SetAvailableScreenAreaForTesting(std::optional<QRect> area)
{
    FixedScreenArea() = area;
}

QString CDlgLiveRoom::BlankPageUrl()
{
    return platform::InstallPath(QStringLiteral("htmlpage/blank.html"));
}

CDlgLiveRoom::CDlgLiveRoom(QWidget* parent)
    : platform::MessageWindow<QWidget>(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    // The popup can appear without taking the activation from the window in which the user is
    // working.
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_boldFont = paint::MakeFont(QStringLiteral("宋体"), 14, 700);
    m_normalFont = paint::MakeFont(QStringLiteral("宋体"), 13, 400);
    m_imgCollapsed = paint::LoadBitmapResource(kBitmapCollapsed);
    m_imgExpanded = paint::LoadBitmapResource(kBitmapExpanded);
    m_imgClose = paint::LoadBitmapResource(kBitmapClose);

    m_toggle = new LiveRoomButton(this);
    m_toggle->Create(QString(), QRect(), this, kToggleId, kToggleMessage);
    m_close = new LiveRoomButton(this);
    m_close->Create(QString(), QRect(), this, kCloseId, kCloseMessage);
    // Needs both buttons and the three pictures, so it comes after them; true matches the
    // collapsed size set below.
    SetButtonImages(true);

    m_view = CreateSettingsPageView(SettingsPageKind::LiveRoom, this);
    m_view->Widget()->setObjectName(QStringLiteral("live-room-view-%1").arg(kViewPlaceholderId));
    m_view->Widget()->hide();

    // Both labels are hidden at once: Paint draws the link and the title itself at the same
    // rectangles, where it can change their colour under the mouse.
    m_linkStatic = new QLabel(LoadLangString(kTextLink), this);
    m_linkStatic->setObjectName(QStringLiteral("static-%1").arg(kLinkStaticId));
    m_titleStatic = new QLabel(this);
    m_titleStatic->setObjectName(QStringLiteral("static-%1").arg(kTitleStaticId));
    m_linkStatic->hide();
    m_titleStatic->hide();

    // Every mouse move over the popup or anything inside it reaches the
    // hover state first; only the application's filter also sees the moves
    // of widgets that do not track the mouse.
    qApp->installEventFilter(this);
    resize(kCollapsedWidth, kCollapsedHeight);
    // Qt holds back the resize event of a hidden widget until it is shown, so the children are
    // placed here directly.
    LayoutControls();
}

// Qt drops a destroyed object from the application's filter list by itself, so the filter needs no
// removal here.
CDlgLiveRoom::~CDlgLiveRoom() = default;

void CDlgLiveRoom::SetButtonImages(bool collapsed)
{
    const QImage& toggle = collapsed ? m_imgCollapsed : m_imgExpanded;
    m_toggle->SetBitmap(&toggle, 0, 0, true);
    m_close->SetBitmap(&m_imgClose, 0, 0, true);
    m_toggle->update();
    m_close->update();
}

void CDlgLiveRoom::ApplyExpandState(bool expanded)
{
    m_collapsed = !expanded;
    ApplyExpandState();
}

// Reads m_collapsed and m_startNotice, so callers must set both before the call.
void CDlgLiveRoom::ApplyExpandState()
{
    SetButtonImages(m_collapsed);
    if (m_collapsed) {
        m_view->Widget()->hide();
        // Hiding alone would leave the room's page loaded in the view.
        ShowBlankPage();
    } else {
        m_linkStatic->hide();
        m_titleStatic->hide();
        // The notice is painted on the popup itself, and a visible view, being a child widget,
        // would cover it.
        const bool showView = !m_startNotice;
        m_view->Widget()->setVisible(showView);
        if (showView) {
            const QString link = GetClientConfig()->ReadWebUrl(QStringLiteral("LiveRoom"));
            // Without a configured address the view is shown but keeps the page it has.
            if (!link.isEmpty())
                m_view->Navigate(link);
        }
    }
    // Every change of form puts the popup back at its default place and size, even after the user
    // has dragged it.
    setGeometry(CalcWindowRect());
    LayoutControls();
}

QRect CDlgLiveRoom::CalcWindowRect() const
{
    return CalcWindowRect(m_collapsed, AvailableScreenArea());
}

void CDlgLiveRoom::Repaint()
{
    update();
}

void CDlgLiveRoom::ShowOnTop()
{
    show();
    raise();
}

void CDlgLiveRoom::SetTopmost(bool on)
{
    SetStaysOnTop(this, on);
}

void CDlgLiveRoom::SetLiveRoomInfo(const LiveRoomInfo& info, bool linkHidden, bool startNotice)
{
    m_info = info;
    m_linkHidden = linkHidden;
    m_startNotice = startNotice;
    m_startTime = QString::fromStdString(info.startTime);
    m_title = QString::fromStdString(info.title);
    m_titleStatic->setText(m_title);
    // A notice needs the large form and forces it; otherwise the current form stays and only the
    // texts change. The popup is not shown from here, which is left to ShowOnTop.
    if (startNotice) {
        m_collapsed = false;
        ApplyExpandState();
    }
    update();
}

void CDlgLiveRoom::ShowBlankPage()
{
    m_view->Navigate(BlankPageUrl());
}

void CDlgLiveRoom::UpdateHoverState(QPoint clientPoint)
{
    const int state = HoverStateAt(LayoutFor(width(), height()), m_collapsed, clientPoint);
    // Moves within one area end here, so the popup is not repainted for each of them.
    if (state == m_hover)
        return;
    m_hover = state;
    update();
}

platform::LRESULT CDlgLiveRoom::OnWindowMessage(const platform::WindowMessage& m)
{
    if (m.message == kToggleMessage) {
        m_collapsed = !m_collapsed;
        ApplyExpandState();
    } else if (m.message == kCloseMessage) {
        // Closing only hides the popup. The blank page replaces the room first, as it does on
        // collapsing.
        ShowBlankPage();
        hide();
    }
    return 0;
}

void CDlgLiveRoom::LayoutControls()
{
    const Layout l = LayoutFor(width(), height());
    m_toggle->setGeometry(l.toggle.ToQRect());
    m_toggle->show();
    m_close->setGeometry(l.close.ToQRect());
    m_close->show();
    m_linkStatic->setGeometry(l.link.ToQRect());
    m_titleStatic->setGeometry(l.title.ToQRect());
    m_view->Widget()->setGeometry(l.view.ToQRect());
    // The mask has to follow each new size, or the one for the small form would cut off most of
    // the large one.
    setMask(LiveRoomRegion(size()));
    update();
}

void CDlgLiveRoom::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutControls();
}

void CDlgLiveRoom::paintEvent(QPaintEvent*)
{
    // The off-screen buffer is kept between paints: a new one of the
    // expanded size costs more than the drawing.
    if (m_buffer.size() != size())
        m_buffer = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    {
        // The inner block ends this painter before the finished picture is drawn on the window.
        QPainter painter(&m_buffer);
        paint::Dc buffer(&painter);
        Paint(buffer);
    }
    QPainter target(this);
    target.drawImage(0, 0, m_buffer);
}

void CDlgLiveRoom::Paint(paint::Dc& dc)
{
    const Layout l = LayoutFor(width(), height());
    const paint::Rect client(0, 0, width(), height());
    // Covers the whole area first, because the buffer still holds the previous picture.
    dc.FillSolidRect(client, kLiveBack);
    dc.FrameRect(client, kLiveFrame);
    dc.SetBkMode(paint::TRANSPARENT);

    const QString caption = LoadLangString(kTextCaption);
    dc.SelectFont(m_boldFont);
    dc.SetTextColor(kLiveText);
    dc.DrawText(caption, l.caption, kLiveTextFormat);

    if (m_collapsed) {
        dc.SelectFont(m_normalFont);
        dc.DrawText(LoadLangString(kTextStartLabel), l.label, kLiveTextFormat);
        dc.DrawText(m_startTime, l.startTime, kLiveTextFormat);
        if (!m_linkHidden) {
            dc.SelectFont(m_boldFont);
            dc.SetTextColor(m_hover == HoverLink ? kLiveHot : kLiveLink);
            dc.DrawText(LoadLangString(kTextLink), l.link, kLiveTextFormat);
        }
        dc.SelectFont(m_normalFont);
        dc.SetTextColor(kLiveText);
        dc.DrawText(LoadLangString(kTextTitleLabel), l.secondLabel, kLiveTextFormat);
        dc.SetTextColor(m_hover == HoverTitle ? kLiveHot : kLiveText);
        dc.DrawText(m_title, l.title, kLiveTextFormat);
    }

    if (!m_startNotice)
        return;
    // The caption again over the strip, in the font and colour left by the
    // lines above.
    dc.FillSolidRect(l.strip, kLiveStrip);
    dc.DrawText(caption, l.caption, kLiveTextFormat);
    dc.FrameRect(l.panel, kLivePanelFrame);
    dc.SetTextColor(kLiveHeading);
    dc.DrawText(LoadLangString(kTextNoticeHeading), l.heading, kLiveCentredFormat);
    dc.SetTextColor(kLiveText);
    dc.DrawText(LoadLangString(kTextNoticeLabel), l.noticeLabel, kLiveTextFormat);
    dc.SetTextColor(kLiveNoticeTitle);
    dc.DrawText(m_title, l.noticeTitle, kLiveTextFormat);
    const paint::Pen previous = dc.SelectPen({paint::PenStyle::Solid, 1, kLiveNoticeButton});
    dc.SetTextColor(kLiveText);
    for (const auto& [rect, text] : {std::pair{l.watch, kTextWatch}, std::pair{l.later, kTextLater}}) {
        paint::RoundRect(dc, rect, 3, 3, kLiveNoticeButton);
        dc.DrawText(LoadLangString(text), rect, kLiveCentredFormat);
    }
    // The earlier pen goes back, so the caller gets the drawing context with the pen it had
    // selected.
    dc.SelectPen(previous);
}

void CDlgLiveRoom::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const DragZone zone = DragZoneAt(m_collapsed, width(), height(), event->position().toPoint());
    // A press outside the zones is no drag and goes the normal way; its release may still count as
    // a click.
    if (zone == DragZone::None)
        return QWidget::mousePressEvent(event);
    QWindow* window = windowHandle();
    Qt::Edges edges;
    switch (zone) {
    case DragZone::Left: edges = Qt::LeftEdge; break;
    case DragZone::Right: edges = Qt::RightEdge; break;
    case DragZone::Bottom: edges = Qt::BottomEdge; break;
    case DragZone::BottomRight: edges = Qt::BottomEdge | Qt::RightEdge; break;
    case DragZone::BottomLeft: edges = Qt::BottomEdge | Qt::LeftEdge; break;
    case DragZone::TopRight: edges = Qt::TopEdge | Qt::RightEdge; break;
    default: break;
    }
    // The window system is asked first to do the move or resize. It can refuse, and there may be
    // no native window yet; the drag is then followed by hand.
    const bool bySystem =
        window && (zone == DragZone::Move ? window->startSystemMove() : window->startSystemResize(edges));
    if (bySystem)
        return;
    // From here eventFilter passes each move to DragTo until the left button is released.
    m_drag = zone;
    m_dragStart = event->globalPosition().toPoint();
    m_dragGeometry = geometry();
}

void CDlgLiveRoom::DragTo(QPoint global)
{
    // The offset is counted from the press, not from the last move, so nothing adds up over a long
    // drag. With an offset of (30, -10), the left zone makes the window 30 narrower, while the top
    // right zone makes it 30 wider and 10 higher.
    const QPoint d = global - m_dragStart;
    QRect g = m_dragGeometry;
    switch (m_drag) {
    case DragZone::Move: g.translate(d); break;
    case DragZone::Left: g.setLeft(g.left() + d.x()); break;
    case DragZone::Right: g.setRight(g.right() + d.x()); break;
    case DragZone::Bottom: g.setBottom(g.bottom() + d.y()); break;
    case DragZone::BottomRight: g.setBottomRight(g.bottomRight() + d); break;
    case DragZone::BottomLeft:
        g.setLeft(g.left() + d.x());
        g.setBottom(g.bottom() + d.y());
        break;
    case DragZone::TopRight:
        g.setTop(g.top() + d.y());
        g.setRight(g.right() + d.x());
        break;
    case DragZone::None: return;
    }
    // An edge pulled past the opposite one would give a zero or negative size, so one pixel always
    // remains.
    g.setWidth(std::max(g.width(), 1));
    g.setHeight(std::max(g.height(), 1));
    setGeometry(g);
}

void CDlgLiveRoom::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    // The release that ends a drag must not count as a click on whatever lies under the pointer.
    if (m_drag != DragZone::None) {
        m_drag = DragZone::None;
        return;
    }
    // Worked out again from the release point, since the layout may have changed under a mouse
    // that did not move.
    UpdateHoverState(event->position().toPoint());
    if (m_collapsed && (m_hover == HoverTitle || m_hover == HoverLink)) {
        m_linkHidden = m_startNotice = false;
        m_collapsed = false;
        ApplyExpandState();
    } else if (!m_collapsed && m_hover == HoverWatch) {
        // The notice flag must be cleared before the call, which otherwise would keep the view
        // hidden and load no page.
        m_linkHidden = m_startNotice = false;
        ApplyExpandState();
    } else if (!m_collapsed && m_hover == HoverLater) {
        m_linkHidden = m_startNotice = false;
        hide();
    } else {
        QWidget::mouseReleaseEvent(event);
    }
}

bool CDlgLiveRoom::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees every event of the application, so all but mouse moves of widgets leave at
    // once; the type test also makes the cast below valid.
    if (event->type() != QEvent::MouseMove || !watched->isWidgetType())
        return QWidget::eventFilter(watched, event);
    auto* widget = static_cast<QWidget*>(watched);
    // Moves in other windows pass on untouched.
    if (widget->window() != this)
        return false;
    const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
    if (m_drag != DragZone::None)
        DragTo(global);
    // The event's own position is relative to the watched widget, so the global one is mapped to
    // the popup, whose coordinates the layout uses.
    UpdateHoverState(mapFromGlobal(global));
    // Returning true ends the event here, so the watched widget does not receive the move.
    return true;
}

LiveRoomPopupHost::LiveRoomPopupHost() = default;
LiveRoomPopupHost::~LiveRoomPopupHost() = default;

void LiveRoomPopupHost::SetTopmost(bool on)
{
    // Remembered even without a window, so that Window can apply it when it creates one.
    topmost_ = on;
    if (window_)
        window_->SetTopmost(on);
}

// The host keeps ownership, so the reference is good only as long as the host lives.
CDlgLiveRoom& LiveRoomPopupHost::Window()
{
    if (!window_) {
        window_ = std::make_unique<CDlgLiveRoom>();
        if (topmost_)
            window_->SetTopmost(true);
    }
    return *window_;
}
