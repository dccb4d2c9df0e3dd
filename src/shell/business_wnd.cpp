/*
 * Gives the panes their shared behaviour: caption button, skin, activation, stored state and
 * command routing. Clicks, keys and menu commands mostly become page commands sent to the parent
 * with the pane attached, so the page, not the pane, carries out maximising, splitting or closing.
 * One file-level pointer names the active pane, and the static Activate moves it, repaints both
 * panes and tells the main view. Create must have succeeded before Layout, Show or the
 * argument-free Activate does anything to the window.
 */
#include "shell/business_wnd.h"

#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "platform/clock.h"
#include "platform/colorref_qcolor.h"
#include "platform/command_ids.h"
#include "platform/notice_codes.h"
#include "shell/main_view.h"
#include "ui/controls/log_font.h"
#include "ui/controls/png_button.h"
#include "ui/controls/skin_button.h"

#include <QChildEvent>
#include <QHash>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstring>

namespace {

// A QPointer turns null by itself when its pane is destroyed.
QPointer<IBusinessWnd> g_active;
uint64_t g_nextSerial = 0;
IBusinessWnd::TickSource g_tickSource = &platform::TickCount;

constexpr int kShowHide = 0;

// Every pane re-reads its caption picture whenever a record is applied: the
// few files are read once.
const QImage& CaptionImage(const QString& path)
{
    // The path is the key, so each skin's picture has its own entry. A file that fails to load is
    // remembered as a null image and not tried again. A later insert can move the entries, so the
    // returned reference is for immediate use.
    static QHash<QString, QImage> pictures;
    auto it = pictures.find(path);
    if (it == pictures.end())
        it = pictures.insert(path, QImage(path, "png"));
    return *it;
}
constexpr int kVirtualEscape = 27;

}  // namespace

IBusinessWnd* ActiveBusinessWnd()
{
    return g_active.data();
}

void IBusinessWnd::SetTickSourceForTesting(TickSource source)
{
    g_tickSource = source ? source : &platform::TickCount;
}

IBusinessWnd::IBusinessWnd(CSeparateBar* parentNode) : ITreeNode(parentNode), m_serial(++g_nextSerial)
{
    m_font = FontFromLogFont(MakeLogFont(QStringLiteral("宋体"), 13, 400, 136));
    // Counts as a refresh, so the first CanRefresh that succeeds comes a full interval after
    // construction.
    m_dwLastRefresh = g_tickSource();
    // Qt no longer clears the background, so paintEvent has to cover the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
}

IBusinessWnd::~IBusinessWnd()
{
    // Clears the pointer while this is still a complete pane; the QPointer alone would do so only
    // once the base destructors run.
    if (g_active == this)
        Activate(nullptr);
    m_bCreated = false;
}

bool IBusinessWnd::Create(QWidget* parent, const QRect& rect, int id)
{
    if (!parent || m_bCreated)
        return false;
    setParent(parent);
    setGeometry(rect);
    m_nWindowId = id;
    setFont(m_font);

    m_pMaxButton = new CPngButtonEx(this);
    // A button that fails leaves m_bCreated false, so the pane stays inert.
    if (!m_pMaxButton->Create(QString(), QRect(0, 0, 14, 14), this, kCaptionButtonId, platform::msg::ToggleMaximize))
        return false;
    m_pCloseButton = new CSkinButton(this);
    if (!m_pCloseButton->Create(QString(), QRect(0, 0, 12, 12), this, kCloseButtonId, platform::msg::CaptionClose))
        return false;
    m_pCloseButton->hide();
    m_bCreated = true;
    UpdateSkin();
    PlaceCaption();
    // Shown last, with the skin loaded and the button in place before the first paint.
    show();
    return true;
}

PageParamPtr IBusinessWnd::GetPageParam()
{
    return PageParam::Make(0, PageParam::kHeaderSize, m_bMaximized, m_bLinked);
}

void IBusinessWnd::SetPageParam(const PageParam* record)
{
    if (!record)
        return;
    // Only the two header flags are read here. They are set before the calls below because the
    // button picture and the geometry both depend on m_bMaximized.
    const PageParam header = record->Header();
    m_bLinked = header.Linked();
    m_bMaximized = header.Maximized();
    UpdateSkin();
    Layout();
}

int IBusinessWnd::CanRefresh()
{
    const uint32_t now = g_tickSource();
    // A refusal leaves the stamp alone, so the interval runs from the last granted refresh. A
    // grant restarts it, so a caller that gets 1 should do its refresh.
    if (platform::TickElapsed(m_dwLastRefresh, now) < kRefreshIntervalMs)
        return 0;
    m_dwLastRefresh = now;
    return 1;
}

void IBusinessWnd::UpdateSkin()
{
    // The button is missing until Create has run, while SetPageParam may call this earlier.
    if (m_pMaxButton) {
        const bool light = GetConfig()->m_nSkin == 1;
        // The picture shows what a click will do: restore for a maximised pane, maximise
        // otherwise.
        const QString image = GetConfig()->GetSkinImageDir() + (m_bMaximized ? QStringLiteral("BusinessWnd_Restore.png")
                                                                             : QStringLiteral("BusinessWnd_Max.png"));
        // Three states (idle, pressed, hovered), so the glyph stays under the mouse.
        m_pMaxButton->m_image.SetImage(CaptionImage(image), 3, 1);
        m_pMaxButton->m_crText = light ? 0x000000 : 0xFFFFFF;
        m_pMaxButton->m_crArrow = light ? 0x000000 : 0xFFFFFF;
        m_pMaxButton->m_crBack = light ? 0xFFFFFF : 0x1A1A1A;
        m_pMaxButton->m_crPressedBack = light ? 0xF5F5F5 : 0x141414;
        m_pMaxButton->m_crArrowFrame = light ? 0x000000 : 0xFFFFFF;
        m_pMaxButton->m_crDisabledText = light ? 0x646464 : 0xC8C8C8;
        m_pMaxButton->m_crFrame = light ? 0xCBC4B9 : 0x4C4C4C;
        m_pMaxButton->update();
    }
    update();
}

void IBusinessWnd::Layout()
{
    if (!m_bCreated)
        return;
    // Maximising fills the parent but leaves m_rect untouched, so a later layout returns the pane
    // to its old place.
    if (m_bMaximized && parentWidget())
        setGeometry(parentWidget()->rect());
    else
        setGeometry(m_rect.ToQRect());
    update();
}

int IBusinessWnd::Show(int showCommand)
{
    if (m_bCreated)
        setVisible(showCommand != kShowHide);
    return 1;
}

int IBusinessWnd::Size()
{
    switch (GetType()) {
    case 1: return 105;
    case 2: return 125;
    case 3: return 37;
    default: return 25;
    }
}

int IBusinessWnd::Serialize(std::span<uint8_t> out, int* counter)
{
    PageParamPtr record = GetPageParam();
    // One byte more than the record is needed for the leading 1: a 24-byte record takes 25. On
    // failure the counter does not advance, so no node number is used up.
    if (!record || !counter || out.size() < static_cast<size_t>(record->Size()) + 1)
        return 0;
    // Numbered before the copy, so that the written bytes carry the index.
    record->SetNodeIndex((*counter)++);
    out[0] = 1;
    std::memcpy(out.data() + 1, record->Bytes().data(), record->Bytes().size());
    // The size is read out before the record is released.
    const int written = record->Size() + 1;
    FreePageParam(record);
    return written;
}

int IBusinessWnd::Activate()
{
    if (!m_bCreated)
        return 0;
    Activate(this);
    return 1;
}

IBusinessWnd* IBusinessWnd::Activate(IBusinessWnd* wnd)
{
    IBusinessWnd* previous = g_active.data();
    if (!wnd) {
        g_active = nullptr;
        return previous;
    }
    // Activating the active pane again does nothing, except for type 2, which takes the focus and
    // notifies the main view once more.
    if (previous == wnd && wnd->GetType() != 2)
        return previous;
    // Set before the repaints, the focus change and the notification, so that code they trigger
    // already sees the new active pane.
    g_active = wnd;
    if (previous && previous != wnd)
        previous->update();
    if (wnd->m_bCreated) {
        wnd->setFocus(Qt::OtherFocusReason);
        wnd->update();
        if (auto* view = dynamic_cast<CMainView*>(wnd->parentWidget()))
            view->OnActiveWndChanged(wnd);
    }
    return previous;
}

void IBusinessWnd::PostPageCommand(int code)
{
    // The pane's own address goes along as the second parameter, which tells the page which of its
    // panes asked.
    platform::PostWindowMessage(parentWidget(), platform::msg::PageCommand, static_cast<platform::WPARAM>(code),
                                reinterpret_cast<platform::LPARAM>(this));
}

platform::LRESULT IBusinessWnd::OnWindowMessage(const platform::WindowMessage& m)
{
    switch (m.message) {
    case platform::msg::ToggleMaximize:
        // The flag is only read here; the page gets a request and the pane's state stays as it is.
        PostPageCommand(m_bMaximized ? page_cmd::Restore : page_cmd::Maximize);
        return 0;
    case platform::msg::CaptionClose: PostPageCommand(page_cmd::Close); return 0;
    case WM_KEYDOWN:
        if (m.wParam == kVirtualEscape)
            PostPageCommand(page_cmd::Back);
        return 0;
    case WM_COMMAND: OnCommand(static_cast<int>(m.wParam)); return 0;
    case platform::msg::Notify:
        if (m.wParam == platform::notice::ConfigChanged)
            update();
        return 0;
    default: return 0;
    }
}

bool IBusinessWnd::OnCommand(int id)
{
    namespace cmd = platform::cmd;
    switch (id) {
    case cmd::QuoteTable: PostPageCommand(page_cmd::QuoteWindow); return true;
    case cmd::QuoteList:
        // A type 1 pane is itself the list, so it sends itself a refresh rather than asking the
        // page for one.
        if (GetType() == 1)
            platform::PostWindowMessage(this, platform::msg::QuoteListRefresh);
        else
            PostPageCommand(page_cmd::QuoteList);
        return true;
    case cmd::ChartKLine: PostPageCommand(page_cmd::KLine); return true;
    case cmd::ChartTimeSharing: PostPageCommand(page_cmd::TimeSharing); return true;
    case cmd::ChartTick: PostPageCommand(page_cmd::Tick); return true;
    case cmd::SplitHorizontal: PostPageCommand(page_cmd::SplitHorizontal); return true;
    case cmd::SplitVertical: PostPageCommand(page_cmd::SplitVertical); return true;
    case cmd::ClosePane: PostPageCommand(page_cmd::Close); return true;
    case cmd::FloatingToolbar:
        platform::PostWindowMessage(parentWidget(), WM_COMMAND, static_cast<platform::WPARAM>(id));
        return true;
    case cmd::News: return true;
    default:
        // Relies on the new-window ids being consecutive, with NewWindowLeft the lowest and
        // NewWindowTop the highest.
        if (id >= cmd::NewWindowLeft && id <= cmd::NewWindowTop) {
            platform::PostWindowMessage(parentWidget(), WM_COMMAND, static_cast<platform::WPARAM>(id));
            return true;
        }
        return false;
    }
}

void IBusinessWnd::PlaceCaption()
{
    if (!m_bShowCaptionButton) {
        // An empty rectangle contains no point, so CaptionAt cannot report a hidden button.
        m_rcCaption[0] = QRect();
        if (m_pMaxButton)
            m_pMaxButton->hide();
        return;
    }
    m_rcCaption[0] = QRect(width() - 18, 1, 14, 14);  // (W-18, 1)-(W-4, 15)
    if (m_pMaxButton) {
        m_pMaxButton->setGeometry(m_rcCaption[0]);
        m_pMaxButton->show();
        // Keeps the button above the pane's other child widgets, which could otherwise cover it.
        m_pMaxButton->raise();
    }
}

int IBusinessWnd::CaptionAt(const QPoint& p) const
{
    // Index 0 is maximise or restore and index 1 is close; mouseReleaseEvent depends on this
    // order.
    for (int i = 0; i < 2; ++i)
        if (m_rcCaption[i].contains(p))
            return i;
    return -1;
}

void IBusinessWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(m_font);
    CColorManager* colors = GetColorManager();
    p.fillRect(rect(), platform::ToQColor(colors->GetColor(CLR_VIEW_BACK)));
    // Drawn after the background and before the frame and drop marker, so those two stay on top of
    // the content.
    PaintView(p);
    const bool highlight = m_bActiveHighlight && g_active == this;
    if (m_bDrawBorder) {
        p.setPen(platform::ToQColor(colors->GetColor(highlight ? CLR_VIEW_FRAME_ACTIVE : CLR_VIEW_FRAME)));
        p.setBrush(Qt::NoBrush);
        // A one-pixel outline reaches one pixel past the rectangle's size, so a 100 x 50 pane
        // draws 99 x 49 to keep its right and bottom edges visible.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    if (m_bDropMarker && GetType() == 1) {
        p.setPen(QPen(platform::ToQColor(colors->GetColor(CLR_GRID_MARK)), 2));
        p.drawLine(m_ptMarkFrom, m_ptMarkTo);
    }
}

void IBusinessWnd::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    PlaceCaption();
}

void IBusinessWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)
        return;
    Activate(this);
    // A right press activates the pane but records -1, so its release can never trigger a caption
    // command.
    m_nPressed = event->button() == Qt::LeftButton ? CaptionAt(event->position().toPoint()) : -1;
}

void IBusinessWnd::mouseReleaseEvent(QMouseEvent* event)
{
    const int pressed = m_nPressed;
    // Reset before the tests, so an abandoned press cannot pair with a later release. A click
    // counts only when press and release hit the same caption rectangle.
    m_nPressed = -1;
    if (event->button() != Qt::LeftButton || pressed < 0 || CaptionAt(event->position().toPoint()) != pressed)
        return;
    if (pressed == 0)
        PostPageCommand(m_bMaximized ? page_cmd::Restore : page_cmd::Maximize);
    else
        PostPageCommand(page_cmd::Close);
}

void IBusinessWnd::mouseMoveEvent(QMouseEvent* event)
{
    m_bTracking = true;
    const int hover = CaptionAt(event->position().toPoint());
    // Repaints only when the hovered caption changes, not on each mouse move.
    if (hover != m_nHover) {
        m_nHover = hover;
        update();
    }
}

void IBusinessWnd::leaveEvent(QEvent*)
{
    m_bTracking = false;
    m_nHover = -1;
    m_nPressed = -1;
    update();
}

void IBusinessWnd::keyPressEvent(QKeyEvent* event)
{
    // Esc that no control of the pane took goes back, then on as usual.
    if (event->key() == Qt::Key_Escape)
        PostPageCommand(page_cmd::Back);
    QWidget::keyPressEvent(event);
}

void IBusinessWnd::focusInEvent(QFocusEvent*)
{
    update();
}

void IBusinessWnd::focusOutEvent(QFocusEvent*)
{
    update();
}

// A press anywhere in the pane, its controls included, activates it.
void IBusinessWnd::childEvent(QChildEvent* event)
{
    QWidget::childEvent(event);
    // Qt may report a child that is still being constructed, so only QObject calls are made on it.
    // Children it gains later arrive through eventFilter.
    if (event->added())
        WatchDescendants(event->child());
}

void IBusinessWnd::WatchDescendants(QObject* object)
{
    if (!object || !object->isWidgetType())
        return;
    // Qt does not install the same filter twice on an object, so visiting a widget again does no
    // harm.
    object->installEventFilter(this);
    // Covers a subtree that was put together before it was attached to the pane.
    for (QObject* child : object->children())
        WatchDescendants(child);
}

bool IBusinessWnd::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ChildAdded)
        WatchDescendants(static_cast<QChildEvent*>(event)->child());
    else if (event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton || mouse->button() == Qt::RightButton)
            Activate(this);
    }
    // The press is only observed: the base class returns false, so the control still receives it.
    return QWidget::eventFilter(watched, event);
}
