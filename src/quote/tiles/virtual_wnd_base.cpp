/*
 * Keeps a tree of lightweight elements inside one real host widget and routes painting, mouse
 * input and invalidation through it. Drawing and mouse events go down from parent to child, with
 * coordinates shifted by each child's rectangle, while changes of look climb the parent pointers
 * to the top element. Mouse moves choose the hover child, a press turns it into the pressed child,
 * and the release goes to that one. Position and visibility are worked out along the parent chain,
 * so an element needs both Create with its parent and AddChild on that parent.
 */
#include "quote/tiles/virtual_wnd_base.h"

#include "quote/tiles/trade_virtual_wnd.h"

#include <QPainter>

#include <algorithm>

paint::Rect TileHostVisibleArea(const QWidget* host)
{
    if (!host)
        return {};
    // Only this host type reports a narrower visible area; any other host counts as visible in
    // full.
    if (auto* tiles = dynamic_cast<const CTradeVirtualWnd*>(host))
        return tiles->VisibleClientRect();
    return paint::Rect(0, 0, host->width(), host->height());
}

namespace {
uint64_t NextLookSerial()
{
    // One counter serves all elements, so two never share a serial: the first element gets 1, the
    // next 2, and a later change to the first gives it 3. It has no lock and relies on the UI
    // thread.
    static uint64_t serial = 0;
    return ++serial;
}
}  // namespace

CVirtualWndBase::CVirtualWndBase() : m_nLookSerial(NextLookSerial()) {}

void CVirtualWndBase::MarkLookChanged()
{
    CVirtualWndBase* top = this;
    while (top->m_pParent)
        top = top->m_pParent;
    // Only the top element's serial moves. A child's own LookSerial stays as it was, so a kept
    // picture must be compared with the tile's serial.
    top->m_nLookSerial = NextLookSerial();
}

// Frees the embedded records but neither the child elements nor the real windows; those go only
// through DestroyChildren.
CVirtualWndBase::~CVirtualWndBase() = default;

void CVirtualWndBase::Create(QWidget* host, int width, int height, CVirtualWndBase* parent)
{
    m_pHost = host;
    m_nWidth = width;
    m_nHeight = height;
    m_pParent = parent;
}

void CVirtualWndBase::DestroyChildren()
{
    // Deleting a null pointer does nothing, so a window that was destroyed elsewhere needs no test
    // here.
    for (auto& record : m_embedded)
        delete record->window.data();
    m_embedded.clear();
    m_embeddedByWindow.clear();
    m_pPressedChild = m_pHoverChild = nullptr;
    std::vector<CVirtualWndBase*> children;
    // The list is emptied before the deletes, so code reached from a child's destructor does not
    // find half-deleted siblings in it.
    children.swap(m_children);
    for (CVirtualWndBase* child : children)
        delete child;
}

void CVirtualWndBase::SetSize(int width, int height)
{
    m_nWidth = width;
    m_nHeight = height;
    // Each child gets its own size again, not the new one: the call gives overrides a chance to
    // lay themselves out. Neither this nor Create touches m_rect, which SetRect and AddChild set.
    for (CVirtualWndBase* child : m_children)
        child->SetSize(child->m_nWidth, child->m_nHeight);
}

void CVirtualWndBase::OnDraw(paint::Dc* dc)
{
    QPainter* painter = dc ? dc->painter() : nullptr;
    if (!painter)
        return;
    // The painter's origin is this element's corner: a child's rectangle is
    // relative to it, so the child lands on its absolute corner.
    for (CVirtualWndBase* child : m_children) {
        if (!child->m_bVisible)
            continue;
        painter->save();
        painter->translate(child->m_rect.left, child->m_rect.top);
        child->OnDraw(dc);
        painter->restore();
    }
}

void CVirtualWndBase::InvalidateRect(const paint::Rect& rect, bool)
{
    // Counted before the host test, so an element without a host still gets a new serial.
    MarkLookChanged();
    if (!m_pHost)
        return;
    const paint::Rect onHost = LocalRectToHost(rect);
    if (!onHost.IsEmpty())
        m_pHost->update(onHost.ToQRect());
}

void CVirtualWndBase::Invalidate(bool erase)
{
    // A hidden element repaints nothing but must still outdate its kept picture. When visible,
    // InvalidateRect counts again, which is harmless because only a difference in the serial
    // matters.
    MarkLookChanged();
    if (IsVisibleInTree())
        InvalidateRect(paint::Rect(0, 0, m_rect.Width(), m_rect.Height()), erase);
}

int CVirtualWndBase::Select() { return 1; }

int CVirtualWndBase::Deselect() { return 1; }

void CVirtualWndBase::OnMouseEnter() {}

void CVirtualWndBase::OnMouseLeave()
{
    if (m_pHoverChild) {
        CVirtualWndBase* child = m_pHoverChild;
        // Cleared before the call, so a handler that comes back here finds no hover child and
        // cannot send a second leave.
        m_pHoverChild = nullptr;
        child->OnMouseLeave();
    }
}

void CVirtualWndBase::OnMouseMove(int x, int y)
{
    if (m_pHoverChild && !m_pHoverChild->m_rect.Contains(x, y)) {
        CVirtualWndBase* child = m_pHoverChild;
        m_pHoverChild = nullptr;
        child->OnMouseLeave();
    }
    for (CVirtualWndBase* child : m_children) {
        if (!child->m_bVisible || !child->m_rect.Contains(x, y))
            continue;
        // The child gets its move before its enter when the pointer has just arrived.
        child->OnMouseMove(x - child->m_rect.left, y - child->m_rect.top);
        if (child == m_pHoverChild)
            continue;
        m_pHoverChild = child;
        child->OnMouseEnter();
        break;
    }
}

void CVirtualWndBase::OnLButtonDblClk(int x, int y)
{
    if (!m_pHoverChild)
        return;
    // The target is the hover child, so a move must have come first. It is remembered here too,
    // because the release that ends a double click would otherwise reach nobody.
    m_pPressedChild = m_pHoverChild;
    m_pPressedChild->OnLButtonDblClk(x - m_pPressedChild->m_rect.left, y - m_pPressedChild->m_rect.top);
}

void CVirtualWndBase::OnLButtonDown(int x, int y)
{
    if (!m_pHoverChild)
        return;
    m_pPressedChild = m_pHoverChild;
    m_pPressedChild->OnLButtonDown(x - m_pPressedChild->m_rect.left, y - m_pPressedChild->m_rect.top);
}

void CVirtualWndBase::OnLButtonUp(int x, int y)
{
    if (!m_pPressedChild)
        return;
    // The release goes to the child that took the press, even if the pointer has left it.
    // Coordinates can then be outside it: for a child at left 50, a release at x 30 arrives as
    // -20.
    CVirtualWndBase* child = m_pPressedChild;
    m_pPressedChild = nullptr;
    child->OnLButtonUp(x - child->m_rect.left, y - child->m_rect.top);
}

void CVirtualWndBase::OnRButtonDown(int x, int y)
{
    if (!m_pHoverChild)
        return;
    m_pPressedChild = m_pHoverChild;
    m_pPressedChild->OnRButtonDown(x - m_pPressedChild->m_rect.left, y - m_pPressedChild->m_rect.top);
}

void CVirtualWndBase::OnRButtonUp(int x, int y)
{
    if (!m_pPressedChild)
        return;
    CVirtualWndBase* child = m_pPressedChild;
    m_pPressedChild = nullptr;
    child->OnRButtonUp(x - child->m_rect.left, y - child->m_rect.top);
}

void CVirtualWndBase::OnTimer(int) {}

void CVirtualWndBase::OnMessage(uint32_t, platform::WPARAM, platform::LPARAM) {}

void CVirtualWndBase::OnLanguageChanged()
{
    for (CVirtualWndBase* child : m_children)
        child->OnLanguageChanged();
}

int CVirtualWndBase::CanStartDrag(int, int) { return 1; }

int CVirtualWndBase::OnSetCursor(QWidget*, int, uint32_t) { return 0; }

int CVirtualWndBase::Show(int show, int withEmbedded)
{
    const int previous = m_bVisible;
    for (auto& record : m_embedded) {
        if (!record->window)
            continue;
        record->window->setVisible(show != 0 && record->shown != 0 && withEmbedded != 0);
    }
    // The flag is pushed down the whole subtree, replacing whatever each child had before.
    for (CVirtualWndBase* child : m_children)
        child->Show(show, 1);
    if (m_bVisible != show)
        MarkLookChanged();
    m_bVisible = show;
    return previous;
}

int CVirtualWndBase::AddChild(CVirtualWndBase* child, const paint::Rect& rect)
{
    if (!child || std::find(m_children.begin(), m_children.end(), child) != m_children.end())
        return 0;
    // The parent pointer is not set here. It comes from the child's Create, and without it the
    // child's absolute position and look changes stop at the child itself.
    child->m_rect = rect;
    m_children.push_back(child);
    return 1;
}

void CVirtualWndBase::AddEmbeddedWindow(QWidget* window, const paint::Rect& rect)
{
    if (!window || m_embeddedByWindow.count(window))
        return;
    auto record = std::make_unique<EmbeddedWindow>();
    record->window = window;
    record->rect = rect;
    // The map points into the record owned by m_embedded. A new record has shown at 0, so placing
    // keeps the window hidden until someone marks it shown.
    m_embeddedByWindow[window] = record.get();
    m_embedded.push_back(std::move(record));
}

CVirtualWndBase::EmbeddedWindow* CVirtualWndBase::FindEmbeddedWindow(QWidget* window) const
{
    const auto it = m_embeddedByWindow.find(window);
    // A record whose window has been destroyed counts as not found.
    return it == m_embeddedByWindow.end() || !it->second->window ? nullptr : it->second;
}

void CVirtualWndBase::PlaceEmbeddedWindow(QWidget* window, const paint::Rect& rect)
{
    EmbeddedWindow* record = FindEmbeddedWindow(window);
    if (!record)
        return;
    record->rect = rect;
    const paint::Rect target = LocalRectToHost(rect);
    // Tested in host coordinates: with a tile at (0,100), a box at (10,5) is looked for at
    // (10,105).
    if (IsVisibleInTree() && record->shown && !target.Intersected(TileHostVisibleArea(m_pHost)).IsEmpty()) {
        if (window->geometry() != target.ToQRect())
            window->setGeometry(target.ToQRect());
        // isHidden asks for the window's own flag, so a window already shown inside a host that is
        // not visible yet is not shown again.
        if (window->isHidden())
            window->show();
        return;
    }
    if (!window->isHidden())
        window->hide();
}

void CVirtualWndBase::PlaceEmbeddedWindows()
{
    for (auto& record : m_embedded)
        if (record->window)
            PlaceEmbeddedWindow(record->window, record->rect);
}

QPoint CVirtualWndBase::AbsoluteTopLeft() const
{
    QPoint at;
    // Adds up the corners to the top: a child at (30,10) in a tile at (0,200) gives (30,210), so
    // host point (35,215) is (5,5) in the child.
    for (const CVirtualWndBase* e = this; e; e = e->m_pParent)
        at += e->m_rect.TopLeft();
    return at;
}

QPoint CVirtualWndBase::HostToLocal(QPoint point) const { return point - AbsoluteTopLeft(); }

QPoint CVirtualWndBase::LocalToHost(QPoint point) const { return point + AbsoluteTopLeft(); }

paint::Rect CVirtualWndBase::LocalRectToHost(paint::Rect rect) const
{
    const QPoint at = AbsoluteTopLeft();
    rect.Offset(at.x(), at.y());
    return rect;
}

void CVirtualWndBase::GetClientRect(paint::Rect* out) const
{
    if (out)
        *out = paint::Rect(0, 0, m_rect.Width(), m_rect.Height());
}

int CVirtualWndBase::IsVisibleInTree() const
{
    // One hidden ancestor hides the element, whatever its own flag says.
    for (const CVirtualWndBase* e = m_pParent; e; e = e->m_pParent)
        if (!e->m_bVisible)
            return 0;
    return m_bVisible;
}

int CVirtualWndBase::IsOnBareSurface(int x, int y) const
{
    for (const auto& record : m_embedded)
        if (record->window && record->shown && record->rect.Contains(x, y))
            return 0;
    // Children block the surface even while hidden, unlike embedded windows, which count only when
    // alive and marked shown.
    for (const CVirtualWndBase* child : m_children)
        if (child->m_rect.Contains(x, y))
            return 0;
    return 1;
}
