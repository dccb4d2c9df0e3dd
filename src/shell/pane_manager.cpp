/*
 * Moves the trade panel between the docked band, the floating window and the closed state, in
 * answer to posted layout requests. A request enters at OnWindowMessage, has its lParam resolved
 * against the registered panel, and reaches OnLayoutRequest, which records the new state before it
 * calls the float, dock or close step. m_pPane is set only while the panel is docked, and the
 * steps branch on it. The panel must be registered through its drag handle first, since otherwise
 * a request resolves to a null pane and nothing can be docked.
 */
#include "shell/pane_manager.h"

#include "app/config/user_usage_habit.h"
#include "data/market_stores.h"
#include "shell/main_view.h"
#include "shell/pane_drag_tracker.h"

#include <QPainter>

namespace {

CPaneManager* g_paneManager = nullptr;

// The QPointer turns null by itself when the widget is destroyed, so a later request finds no
// panel instead of a dangling pointer.
QPointer<QWidget>& PaneManagerHandle()
{
    static QPointer<QWidget> handle;
    return handle;
}

QPointer<QWidget>& PaneManagerPanel()
{
    static QPointer<QWidget> panel;
    return panel;
}

// A child's rectangle in screen coordinates.
QRect PaneManagerScreenRect(const QWidget* w)
{
    // A top-level window's frameGeometry is already in screen coordinates and includes its border,
    // while a child's position is relative to its parent and has to be mapped.
    return w->isWindow() ? w->frameGeometry() : QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

}  // namespace

CPaneManager* GetPaneManager() { return g_paneManager; }

void SetTradePanelDragHandle(QWidget* handle)
{
    PaneManagerHandle() = handle;
    PaneManagerPanel() = handle ? handle->parentWidget() : nullptr;
}

QWidget* TradePanelDragHandle() { return PaneManagerHandle(); }

QWidget* RegisteredTradePanel() { return PaneManagerPanel(); }

QSize GetPaneFrameExtra()
{
    const CPaneManager* manager = GetPaneManager();
    const CDragWnd* wnd = manager ? manager->FloatWindow() : nullptr;
    if (!wnd)
        return QSize(0, 0);
    // With an outer frame of 1146 x 639 around a client area of 1130 x 600 the result is 16 x 69,
    // that is 39 of frame height plus the 30 of the title band.
    const QRect outer = wnd->frameGeometry(), inner = wnd->geometry();
    return QSize(outer.width() - inner.width(), outer.height() - inner.height() + CDragWnd::kTitleHeight);
}

QSize StoredFloatSize(bool compact)
{
    const CUserUsageHabit* habit = GetUserUsageHabit();
    const QString section = QStringLiteral("IndentInfo");
    const int width = habit->ReadInt(section, QStringLiteral("FloatWidth"), habit->m_nFloatWidth);
    const int height = habit->ReadInt(section, QStringLiteral("FloatHeight"), habit->m_nFloatHeight);
    // Width and height are raised separately: a stored 900 x 500 becomes 1130 x 500 in normal
    // mode, and 1200 x 300 becomes 1200 x 320 in compact mode.
    return QSize(width, height).expandedTo(
        QSize(CDragWnd::kMinWidth, compact ? CDragWnd::kMinCompactHeight : CDragWnd::kMinHeight));
}

QObject* PaneManagerLayoutWindow::Window() { return GetPaneManager(); }

int PaneManagerLayoutWindow::State()
{
    const CPaneManager* manager = GetPaneManager();
    return manager ? manager->State() : 0;
}

CPaneManager::CPaneManager(QWidget* parent) : platform::MessageWindow<IBottomPane>(parent)
{
    setObjectName(QStringLiteral("paneManager"));
    // Qt does not clear the background under this attribute, so paintEvent has to fill the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    g_paneManager = this;
}

CPaneManager::~CPaneManager()
{
    // A manager made later has already replaced the pointer, and destroying the older one must not
    // clear it.
    if (g_paneManager == this)
        g_paneManager = nullptr;
}

CPaneManager* CPaneManager::Create(CMainView* view)
{
    if (!view)
        return nullptr;
    auto* manager = new CPaneManager(view);
    view->SetBottomPane(manager);
    return manager;
}

void CPaneManager::SetFloatWindow(CDragWnd* wnd) { m_pFloatWnd = wnd; }

CDragWnd* CPaneManager::FloatWindow() const { return m_pFloatWnd; }

QWidget* CPaneManager::RequestPane(platform::LPARAM lParam) const
{
    QWidget* panel = PaneManagerPanel();
    if (!panel || lParam == 0)
        return nullptr;
    const auto* named = reinterpret_cast<const void*>(lParam);
    // The number is only compared, never dereferenced. Both the QWidget and the QObject address of
    // the panel match, since the pointer to a base class may differ from the pointer to the
    // object.
    return named == static_cast<const void*>(panel) || named == static_cast<const void*>(static_cast<QObject*>(panel))
               ? panel
               : nullptr;
}

platform::LRESULT CPaneManager::OnWindowMessage(const platform::WindowMessage& m)
{
    if (m.message != platform::msg::TradePanelLayout)
        return 0;
    OnLayoutRequest(static_cast<int>(m.wParam), RequestPane(m.lParam));
    return 1;
}

// Reaches only a docked pane, because m_pPane is null otherwise. Callers therefore post before
// undocking and after docking.
void CPaneManager::PostStateNotice(int state)
{
    if (m_pPane)
        platform::PostWindowMessage(m_pPane, platform::msg::Notify, kNoticePaneState, state);
}

void CPaneManager::OnLayoutRequest(int code, QWidget* pane)
{
    // A reskin moves nothing and must leave both states alone. Any other code becomes the state as
    // it is, so the codes have to agree with kFloating, kDocked and kClosed. This happens before
    // the move because FloatPane and DockPane read m_nPrevState.
    if (code != kCodeReskin) {
        m_nPrevState = m_nState;
        m_nState = code;
    }
    switch (code) {
    case kCodeFloat:
        PostStateNotice(kFloating);
        FloatPane(m_pPane ? nullptr : pane);
        break;
    case kCodeDock:
        DockPane(pane);
        PostStateNotice(kDocked);
        break;
    case kCodeClose:
        ClosePane();
        break;
    case kCodeReskin:
        if (m_pFloatWnd && m_pFloatWnd->isVisible())
            m_pFloatWnd->UpdateSkin();
        break;
    default:
        break;
    }
    if (m_pFloatWnd && m_pFloatWnd->isVisible()) {
        platform::PostWindowMessage(m_pFloatWnd, CDragWnd::WM_SIZE);
        m_pFloatWnd->UpdateSkin();
    }
}

void CPaneManager::ClosePane()
{
    // Cleared before anything else so that the floating window cannot be shown again until
    // FloatPane sets the flag back to 1.
    if (m_pFloatWnd)
        m_pFloatWnd->m_bMayShow = 0;
    if (m_pFloatWnd && m_pFloatWnd->isVisible()) {
        if (m_pPane) {
            PostStateNotice(kClosed);
        } else {
            CUserUsageHabit* habit = GetUserUsageHabit();
            const int net = GetState()->m_nQuoteState.load();
            const QString section = QStringLiteral("IndentInfo"), key = QStringLiteral("ClosePane");
            if (habit->ReadInt(section, key, 0) != 1 && (net == 1 || net == 3))
                habit->WriteInt(section, key, 1);
        }
        // Closing a floating panel ends here: the band is already empty and needs no undocking.
        m_pFloatWnd->DetachPane();
        return;
    }
    PostStateNotice(kClosed);
    UndockFromView();
}

// A docked pane takes precedence and the argument is then ignored; the argument counts only when
// nothing is docked.
void CPaneManager::FloatPane(QWidget* pane)
{
    if (m_pPane) {
        if (m_pFloatWnd) {
            // The compact flag travels with the panel: the band hands it to the window here, and
            // DockPane takes it back when the panel returns from floating.
            if (m_nPrevState == kDocked)
                m_pFloatWnd->m_bCompact = m_bCompact;
            m_pFloatWnd->AttachPane(m_pPane, m_rcSaved);
            m_pFloatWnd->m_bMayShow = 1;
            m_pFloatWnd->show();
        }
        // Comes last because it clears m_pPane, which AttachPane still needs above.
        UndockFromView();
        return;
    }
    if (!m_pFloatWnd || !pane)
        return;
    // Measured before AttachPane, while the pane still has its old place on the screen.
    m_rcSaved = PaneManagerScreenRect(pane);
    m_pFloatWnd->move(m_rcSaved.topLeft());
    m_pFloatWnd->AttachPane(pane, m_rcSaved);
    m_pFloatWnd->m_bMayShow = 1;
    m_pFloatWnd->show();
}

void CPaneManager::DockPane(QWidget* pane)
{
    if (!pane || m_pPane)
        return;
    m_pPane = pane;
    pane->setParent(this);
    pane->setGeometry(rect());
    // setParent hides a widget, so the pane has to be shown again explicitly.
    pane->show();
    if (m_nPrevState != kDocked)
        m_rcSaved = PaneManagerScreenRect(pane);
    if (m_pFloatWnd) {
        if (m_nPrevState == kFloating)
            m_bCompact = m_pFloatWnd->m_bCompact;
        m_pFloatWnd->m_bMayShow = 0;
        m_pFloatWnd->hide();
        m_pFloatWnd->DetachPane();
    }
    // The compact flag must be up to date by now, as it picks the band height: 220 when compact
    // and 420 when normal, with the default sizes.
    if (CMainView* view = GetMainView(); view && parentWidget() == view)
        view->SetBottomBandHeight(m_bCompact ? m_sizeCompact.height() : m_sizeNormal.height());
    else
        show();
    // The band may keep its size: the pane is laid out all the same.
    if (m_pPane)
        m_pPane->setGeometry(rect());
}

void CPaneManager::UndockFromView()
{
    if (!m_pPane)
        return;
    // Cleared before the band shrinks, so that resizeEvent no longer squeezes the pane to the
    // band's size. The pane is not reparented here: one closed from the dock stays a child of the
    // manager and is hidden with it.
    m_pPane = nullptr;
    // Placing the band leaves a floating manager where it was: it hides here.
    hide();
    if (CMainView* view = GetMainView(); view && parentWidget() == view)
        view->SetBottomBandHeight(0);
}

void CPaneManager::resizeEvent(QResizeEvent* event)
{
    IBottomPane::resizeEvent(event);
    if (m_pPane) {
        m_pPane->setGeometry(rect());
        m_pPane->update();
    }
}

void CPaneManager::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect c = rect();
    p.fillRect(c, Qt::black);
    const QPalette& pal = palette();
    p.fillRect(QRect(c.left(), c.top(), c.width(), 5), pal.color(QPalette::Button));
    p.setPen(pal.color(QPalette::Shadow));
    p.drawLine(c.left(), c.top(), c.right(), c.top());
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(c.left(), c.top() + 1, c.right(), c.top() + 1);
}
