/*
 * Runs a tree of windowless panes inside one Qt widget. Each pane's rectangle is relative to its
 * parent, and nearly every operation converts it to window coordinates through Offset and
 * VisibleRect. Invalidating marks a rectangle on a layer and on those above it; paintEvent then
 * rebuilds from the lowest marked layer upward, shows the topmost image and lets the panes draw an
 * overlay pass. Mouse input finds its pane by hit testing or from the pressed pane, while keys and
 * the wheel go to the focused one. A pane must be added, and a layer created, before calls that
 * name them take effect.
 */
#include "ui/virtual/virtual_screen.h"

#include "platform/id_timers.h"
#include "ui/virtual/virtual_wnd.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cstring>

namespace {

QRect ToQ(const paint::Rect& r) { return r.ToQRect(); }

}  // namespace

CVirtualScreen::CVirtualScreen(QWidget* parent) : platform::MessageWindow<QWidget>(parent)
{
    // Qt then skips erasing the background, so paintEvent has to cover what it is asked for, which
    // it does with the topmost layer.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, Qt reports moves only while a button is down, and hover, enter and leave
    // calls depend on moves without one.
    setMouseTracking(true);
    // Only a left press gives the host the keyboard focus (set by hand).
    setFocusPolicy(Qt::NoFocus);
    m_timers = std::make_unique<platform::IdTimers>([this](int id) { OnHostTimer(id); });
    m_titleTip.Create(this);
}

CVirtualScreen::~CVirtualScreen()
{
    // Controls are children of this widget and are deleted by the base class, after the members
    // here are gone. The filter and connections are cut first so that no late event or signal
    // reaches the maps. A control destroyed earlier reads as null through its QPointer.
    for (auto& node : m_nodes)
        for (auto& c : node->controls)
            if (c->control) {
                c->control->removeEventFilter(this);
                c->control->disconnect(this);
            }
}

// Gives null for a pane that was not added. The public methods rely on this to ignore unknown
// panes or return an empty value.
VirtualWndNode* CVirtualScreen::NodeOf(CVirtualWnd* pane) const
{
    auto it = m_nodeOf.find(pane);
    return it == m_nodeOf.end() ? nullptr : it->second;
}

CVirtualScreen::Layer* CVirtualScreen::FindLayer(int index)
{
    for (auto& l : m_layers)
        if (l.index == index)
            return &l;
    return nullptr;
}

const CVirtualScreen::Layer* CVirtualScreen::FindLayer(int index) const
{
    return const_cast<CVirtualScreen*>(this)->FindLayer(index);
}

// Sums the top-left corners from the node up to its root, the node's own included. A root at
// (10,20) with a child at (5,5) gives (15,25) for the child; a null node gives (0,0).
QPoint CVirtualScreen::Offset(const VirtualWndNode* node) const
{
    QPoint p;
    for (; node; node = node->parent)
        p += node->rect.TopLeft();
    return p;
}

// Clips the pane by each ancestor and then by the window. With a window 100 wide, a parent
// spanning x 10 to 110 and a child 50 wide at x 80, the child spans 90 to 140, is cut to 110 by
// the parent and to 100 by the window. Visibility flags play no part here, so callers test
// IsVisible themselves.
paint::Rect CVirtualScreen::VisibleRect(const VirtualWndNode* node) const
{
    auto hostRect = [this](const VirtualWndNode* n) {
        paint::Rect r = n->rect;
        // The rectangle already holds the pane's own position within its parent, so only the
        // parent's offset is added; the pane's own would count that position twice.
        const QPoint o = n->parent ? Offset(n->parent) : QPoint();
        r.Offset(o.x(), o.y());
        return r;
    };
    paint::Rect r = hostRect(node);
    for (const VirtualWndNode* a = node->parent; a; a = a->parent)
        r = r.Intersected(hostRect(a));
    return r.Intersected(paint::Rect(0, 0, width(), height()));
}

// A pane shows only if its whole chain of ancestors does. The flags stay separate, so showing a
// parent again brings back just those children that were not hidden themselves.
bool CVirtualScreen::IsVisible(const VirtualWndNode* node) const
{
    for (; node; node = node->parent)
        if (!node->visible)
            return false;
    return true;
}

QPoint CVirtualScreen::GetVirtualWndOffset(CVirtualWnd* pane) const
{
    const VirtualWndNode* n = NodeOf(pane);
    return n ? Offset(n) : QPoint();
}

paint::Rect CVirtualScreen::GetVisibleRect(CVirtualWnd* pane) const
{
    const VirtualWndNode* n = NodeOf(pane);
    return n ? VisibleRect(n) : paint::Rect();
}

bool CVirtualScreen::IsVirtualWndVisible(CVirtualWnd* pane) const
{
    const VirtualWndNode* n = NodeOf(pane);
    return n && IsVisible(n);
}

// A parent that is null or unknown makes the pane a root. The pane object itself is not owned
// here, only its node, which stays in m_nodes for the life of the screen so that raw node pointers
// elsewhere remain valid.
void CVirtualScreen::AddVirtualWnd(CVirtualWnd* pane, CVirtualWnd* parent, bool visible, const paint::Rect& rect)
{
    if (!pane)
        return;
    auto node = std::make_unique<VirtualWndNode>();
    node->pane = pane;
    node->parent = parent ? NodeOf(parent) : nullptr;
    node->rect = rect;
    node->visible = visible;
    VirtualWndNode* n = node.get();
    m_nodes.push_back(std::move(node));
    m_nodeOf.emplace(pane, n);  // a pane added twice keeps its first node
    auto& list = n->parent ? n->parent->children : m_roots;
    // Front insertion keeps lists newest first. Hit testing walks them forward and drawing walks
    // them backward, so the newest sibling is both on top and first to get the pointer.
    list.insert(list.begin(), n);
    // The node is already in the map and the tree, so calls that the pane makes to the screen from
    // Create can find it.
    pane->Create(this, rect.Width(), rect.Height());
    if (IsVisible(n))
        InvalidateLayerRect(0, VisibleRect(n));
}

void CVirtualScreen::MoveVirtualWnd(CVirtualWnd* pane, const paint::Rect& rect)
{
    VirtualWndNode* n = NodeOf(pane);
    if (!n)
        return;
    // Taken before the rectangle changes: the place the pane leaves must be redrawn as well as the
    // one it moves to.
    const paint::Rect old = VisibleRect(n);
    n->rect = rect;
    pane->OnSize(rect.Width(), rect.Height());
    if (IsVisible(n)) {
        InvalidateLayerRect(0, old);
        InvalidateLayerRect(0, VisibleRect(n));
    }
    // Done for hidden panes too, so that their controls stand in the right place when they are
    // shown later.
    MoveChildControls(n);
}

void CVirtualScreen::ShowVirtualWnd(CVirtualWnd* pane, bool show)
{
    VirtualWndNode* n = NodeOf(pane);
    if (!n)
        return;
    const bool wasVisible = IsVisible(n);
    n->visible = show;
    if (!show) {
        // IsVisible looks at the ancestors, so hiding a pane also drops the press, click, focus
        // and hover held by panes beneath it.
        for (VirtualWndNode** ref : {&m_pressed, &m_lastClick, &m_focus, &m_hover})
            if (*ref && !IsVisible(*ref))
                *ref = nullptr;
    }
    // Compares the effective visibility, not the flag: showing a pane under a hidden parent
    // changes nothing on the window and marks nothing.
    if (wasVisible != IsVisible(n))
        InvalidateLayerRect(0, VisibleRect(n));
    ShowChildControls(n);
}

// Sets the focus only when no pane has it. Afterwards it moves by a press on a pane that wants it,
// and hiding the focused pane frees it again.
void CVirtualScreen::SetFocusWnd(CVirtualWnd* pane)
{
    if (!m_focus)
        m_focus = NodeOf(pane);
}

CVirtualWnd* CVirtualScreen::GetFocusWnd() const { return m_focus ? m_focus->pane : nullptr; }

void CVirtualScreen::CreateLayer(int index)
{
    if (FindLayer(index))
        return;
    Layer layer;
    layer.index = index;
    // At least one pixel each way, because a QImage with a zero side is null and cannot be painted
    // on.
    layer.image = QImage(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    layer.image.fill(Qt::black);
    // Keeps the layers in ascending index, which composing and back() as the topmost layer depend
    // on. With layers 0 and 5 present, 3 goes in before 5.
    auto at = std::find_if(m_layers.begin(), m_layers.end(), [&](const Layer& l) { return l.index > index; });
    m_layers.insert(at, std::move(layer));
    InvalidateLayerRect(index, paint::Rect(0, 0, width(), height()));
}

// The optional rectangle is pane-local and is cut to the visible part; null marks all of the
// visible part.
void CVirtualScreen::InvalidateVirtualWnd(int layer, CVirtualWnd* pane, const paint::Rect* rect)
{
    VirtualWndNode* n = NodeOf(pane);
    if (!n || !IsVisible(n))
        return;
    paint::Rect r = VisibleRect(n);
    if (rect) {
        paint::Rect local = *rect;
        const QPoint o = Offset(n);
        local.Offset(o.x(), o.y());
        r = local.Intersected(r);
    }
    InvalidateLayerRect(layer, r);
}

void CVirtualScreen::InvalidateOverlay(CVirtualWnd* pane, const paint::Rect& rect)
{
    VirtualWndNode* n = NodeOf(pane);
    if (!n || !IsVisible(n))
        return;
    paint::Rect local = rect;
    const QPoint o = Offset(n);
    local.Offset(o.x(), o.y());
    const paint::Rect r = local.Intersected(VisibleRect(n));
    if (!r.IsEmpty())
        update(ToQ(r));
}

// Lets a pane ask whether a part of itself, or all of it when the rectangle is null, needs drawing
// on the layer. A hidden or unknown pane is not dirty.
bool CVirtualScreen::IsWindowDirty(int layer, CVirtualWnd* pane, const paint::Rect* rect) const
{
    const VirtualWndNode* n = NodeOf(pane);
    if (!n || !IsVisible(n))
        return false;
    paint::Rect r = VisibleRect(n);
    if (rect) {
        paint::Rect local = *rect;
        const QPoint o = Offset(n);
        local.Offset(o.x(), o.y());
        r = local.Intersected(r);
    }
    return IsLayerRectDirty(layer, r);
}

// Marks the rectangle on the given layer and every higher one, since each higher image starts as a
// copy of the one below. With layers 0, 1 and 2, marking 1 leaves 0 alone and marks 1 and 2. An
// index without a layer is ignored.
void CVirtualScreen::InvalidateLayerRect(int index, const paint::Rect& rect)
{
    if (!FindLayer(index))
        return;
    const QRect q = ToQ(rect);
    // A rectangle inside one already marked on every layer it reaches adds
    // nothing (a pane often marks where its overlay stood and stands).
    const auto marked = [&](const Layer& l) {
        return l.index < index ||
               std::any_of(l.rects.begin(), l.rects.end(), [&](const QRect& r) { return r.contains(q); });
    };
    if (m_lowestDirty != -1 && m_lowestDirty <= index && std::all_of(m_layers.begin(), m_layers.end(), marked))
        return;
    // The value -1 means that nothing is dirty, so it cannot serve as a layer index.
    if (m_lowestDirty == -1 || m_lowestDirty > index)
        m_lowestDirty = index;
    for (auto& l : m_layers) {
        if (l.index < index)
            continue;
        // The region merges all marks and serves for clipping and copying; the list keeps each
        // rectangle as it was given, for the containment and intersection tests.
        l.dirty += q;
        l.rects.push_back(q);
    }
    update(q);
}

bool CVirtualScreen::IsLayerRectDirty(int index, const paint::Rect& rect) const
{
    const Layer* l = FindLayer(index);
    if (!l)
        return false;
    // A layer with no marks counts as dirty all over, in line with DrawLayerPanes and
    // CopyLayerPixels, which take an empty region to mean the whole layer.
    if (l->rects.empty())
        return true;
    const QRect q = ToQ(rect);
    return std::any_of(l->rects.begin(), l->rects.end(), [&](const QRect& r) { return r.intersects(q); });
}

// The pixel pointer leads into the layer's own image, so it must be fetched again after a resize,
// which replaces that image. An unknown layer gives null and zero sizes; the reserved fields are
// not touched.
void CVirtualScreen::GetLayerInfo(int index, VirtualLayerInfo* info)
{
    if (!info)
        return;
    Layer* l = FindLayer(index);
    info->pixels = l ? l->image.bits() : nullptr;
    info->width = l ? width() : 0;
    info->height = l ? height() : 0;
}

paint::Rect CVirtualScreen::GetVirtualWndRect(CVirtualWnd* pane) const
{
    const VirtualWndNode* n = NodeOf(pane);
    return n ? n->rect : paint::Rect();
}

// For a pane at offset (15,25), local (3,4) becomes (18,29), and HostToVirtual goes back. For an
// unknown pane the offset is zero and the point comes back unchanged.
QPoint CVirtualScreen::VirtualToHost(CVirtualWnd* pane, QPoint point) const
{
    return point + GetVirtualWndOffset(pane);
}

QPoint CVirtualScreen::HostToVirtual(CVirtualWnd* pane, QPoint point) const
{
    return point - GetVirtualWndOffset(pane);
}

// Hands out a shared, counted context, so each call needs a matching ReleaseLayerDC with the same
// index. For a layer, the clip and origin come from the first caller only; nested calls get the
// context as it stands. An index with no layer falls back to the topmost one.
paint::Dc* CVirtualScreen::GetLayerDC(int index, CVirtualWnd* pane)
{
    const VirtualWndNode* n = NodeOf(pane);
    const QRect clip = n ? ToQ(VisibleRect(n)) : QRect();
    const QPoint origin = n ? Offset(n) : QPoint();
    if (index == -1) {
        if (m_screenUse++ == 0) {
            if (m_screen.size() != size()) {
                m_screen = QImage(size(), QImage::Format_ARGB32_Premultiplied);
                m_screen.fill(Qt::transparent);
            }
            m_screenDc = std::make_unique<paint::Dc>(&m_screen);
        }
        QPainter* p = m_screenDc->painter();
        // The painter is shared by all callers, and a clip is read in current coordinates. The
        // previous pane's translation must go first, or it would shift this pane's clip.
        p->resetTransform();
        p->setClipRect(clip);
        p->translate(origin);
        // Records the area as drawn on purpose, so that the repaint requested next keeps the
        // drawing instead of clearing it.
        m_screenFresh += clip;
        update(clip);
        return m_screenDc.get();
    }
    if (m_layers.empty())
        return nullptr;
    Layer* l = FindLayer(index);
    if (!l)
        l = &m_layers.back();
    if (l->useCount++ == 0) {
        l->dc = std::make_unique<paint::Dc>(&l->image);
        // The clip is in window coordinates and therefore has to be set before the origin moves to
        // the pane.
        l->dc->painter()->setClipRect(clip);
        l->dc->painter()->translate(origin);
    }
    return l->dc.get();
}

// The last release destroys the context and ends its painter. Until then paintEvent leaves a
// layer's image out of its rebuild, so a missing release freezes that layer. The fallback to the
// topmost layer mirrors GetLayerDC.
void CVirtualScreen::ReleaseLayerDC(int index, paint::Dc*)
{
    if (index == -1) {
        if (m_screenUse > 0 && --m_screenUse == 0)
            m_screenDc.reset();
        return;
    }
    Layer* l = FindLayer(index);
    if (!l && !m_layers.empty())
        l = &m_layers.back();
    if (l && l->useCount > 0 && --l->useCount == 0)
        l->dc.reset();
}

// Host ids count up across all panes, so panes may reuse each other's local ids: if two panes both
// ask for timer 7 first, they get host ids 1 and 2, and each is called back with 7. Returns 0,
// which is not a valid host id, for an unknown pane.
int CVirtualScreen::SetVirtualTimer(CVirtualWnd* pane, uint32_t localId, int periodMs)
{
    VirtualWndNode* n = NodeOf(pane);
    if (!n)
        return 0;
    const int hostId = m_nextTimerId++;
    n->localToHostTimer.emplace(localId, hostId);
    n->hostToLocalTimer[hostId] = localId;
    m_timerNode[hostId] = n;
    m_timers->Set(hostId, periodMs);
    return hostId;
}

// Finds the pane by host id and calls it with the local id that it chose.
void CVirtualScreen::OnHostTimer(int hostId)
{
    auto it = m_timerNode.find(hostId);
    if (it == m_timerNode.end())
        return;
    VirtualWndNode* n = it->second;
    auto local = n->hostToLocalTimer.find(hostId);
    if (local != n->hostToLocalTimer.end())
        n->pane->OnTimer(local->second);
}

void CVirtualScreen::RegisterPrivateMessage(CVirtualWnd* pane, uint32_t& message)
{
    VirtualWndNode* n = NodeOf(pane);
    if (!n || message < platform::WM_USER)
        return;
    // A message number has one receiver: registering it again hands it to the later pane.
    m_privateMessages[message] = n;
    m_privateBound = message + 1;
}

platform::LRESULT CVirtualScreen::OnWindowMessage(const platform::WindowMessage& m)
{
    if (m.message >= platform::WM_USER && m.message < m_privateBound) {
        auto it = m_privateMessages.find(m.message);
        if (it != m_privateMessages.end())
            it->second->pane->OnMessage(m.message, m.wParam, m.lParam);
    }
    return 0;
}

// Attached controls.

void CVirtualScreen::PlaceControl(VirtualChildControl* c)
{
    if (!c->control)
        return;
    const QPoint o = Offset(c->node);
    QRect r = ToQ(c->rect);
    // The control is a real child of the window and not of the pane, so its geometry needs the
    // pane's offset added.
    r.translate(o);
    c->control->setGeometry(r);
}

// Ids share one map for the whole screen, and both notifications and filtered events find their
// pane through it, so an id must be unique across all panes. The record belongs to the pane's
// node; the control itself is held weakly.
void CVirtualScreen::AttachChildControl(CVirtualWnd* pane, QWidget* control, uint32_t id, bool visible,
                                        const QString& tip, const paint::Rect& rect)
{
    VirtualWndNode* n = NodeOf(pane);
    if (!n || !control)
        return;
    auto rec = std::make_unique<VirtualChildControl>();
    rec->node = n;
    rec->control = control;
    rec->id = id;
    rec->rect = rect;
    rec->visible = visible;
    rec->tipText = tip;
    VirtualChildControl* c = rec.get();
    n->controls.push_back(std::move(rec));
    n->controlByWindow[control] = c;
    m_controlById[id] = c;
    // Comes before placing and showing: geometry is relative to the parent, and setParent hides a
    // widget.
    if (control->parentWidget() != this)
        control->setParent(this);
    PlaceControl(c);
    control->setVisible(visible && IsVisible(n));
    WireControl(c);
}

void CVirtualScreen::MoveChildControl(CVirtualWnd* pane, QWidget* control, const paint::Rect& rect)
{
    VirtualWndNode* n = NodeOf(pane);
    if (!n)
        return;
    auto it = n->controlByWindow.find(control);
    if (it == n->controlByWindow.end())
        return;
    it->second->rect = rect;
    PlaceControl(it->second);
}

// Control positions are stored in window coordinates, so moving a pane means placing the controls
// of its whole subtree again.
void CVirtualScreen::MoveChildControls(VirtualWndNode* node)
{
    for (auto& c : node->controls)
        PlaceControl(c.get());
    for (VirtualWndNode* child : node->children)
        MoveChildControls(child);
}

// Combines the pane's effective visibility with the control's own flag, so a control attached as
// hidden stays hidden when its pane appears.
void CVirtualScreen::ShowChildControls(VirtualWndNode* node)
{
    const bool visible = IsVisible(node);
    for (auto& c : node->controls)
        if (c->control)
            c->control->setVisible(c->visible && visible);
    for (VirtualWndNode* child : node->children)
        ShowChildControls(child);
}

// Turns Qt signals into the notification codes that panes expect. A widget of another kind gets
// just the event filter.
void CVirtualScreen::WireControl(VirtualChildControl* c)
{
    QWidget* w = c->control;
    const uint32_t id = c->id;
    w->installEventFilter(this);
    if (auto* sb = qobject_cast<QScrollBar*>(w)) {
        connect(sb, &QAbstractSlider::actionTriggered, this, [this, c](int action) { OnScrollAction(c, action); });
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        connect(button, &QAbstractButton::clicked, this, [this, id] { OnCommand(id, vnotify::BN_CLICKED); });
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // The change signals of combo boxes and line edits also fire when code changes them, so a
        // pane that sets an index or text itself receives the command too.
        connect(combo, &QComboBox::currentIndexChanged, this, [this, id] { OnCommand(id, vnotify::CBN_SELCHANGE); });
        connect(combo, &QComboBox::editTextChanged, this, [this, id] { OnCommand(id, vnotify::CBN_EDITCHANGE); });
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        connect(edit, &QLineEdit::textChanged, this, [this, id] { OnCommand(id, vnotify::EN_CHANGE); });
    }
}

void CVirtualScreen::OnCommand(uint32_t id, int code)
{
    auto it = m_controlById.find(id);
    if (it != m_controlById.end())
        it->second->node->pane->OnCmdMsg(id, code);
}

// Works out the new position itself, so that a single step is one unit and the end of the range
// allows for the page. The signal comes before Qt updates value(), which therefore still holds the
// old position, also inside OnScroll; the pane must use the position passed to it.
void CVirtualScreen::OnScrollAction(VirtualChildControl* c, int action)
{
    auto* sb = qobject_cast<QScrollBar*>(c->control.data());
    if (!sb)
        return;
    const int pos = sb->value(), page = sb->pageStep();
    int next = pos;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: next = pos - 1; break;
    case QAbstractSlider::SliderSingleStepAdd: next = pos + 1; break;
    case QAbstractSlider::SliderPageStepSub: next = pos - page; break;
    case QAbstractSlider::SliderPageStepAdd: next = pos + page; break;
    case QAbstractSlider::SliderMove: next = sb->sliderPosition(); break;
    case QAbstractSlider::SliderToMinimum: next = sb->minimum(); break;
    case QAbstractSlider::SliderToMaximum: next = sb->maximum(); break;
    default: break;
    }
    // The last position is the maximum less one page. With range 0 to 100 and page 10, a page down
    // from 85 gives 95 and is cut to 90. If the page exceeds the range, the outer max holds the
    // result at the minimum.
    next = std::max(std::min(next, sb->maximum() - page), sb->minimum());
    // Qt takes the slider position as the new value once this handler returns, so the corrected
    // position is stored there.
    sb->setSliderPosition(next);
    if (next != pos)
        c->node->pane->OnScroll(c->id, next);
}

// Offers each event of an attached control to its pane first; a true result keeps the event from
// the control.
bool CVirtualScreen::eventFilter(QObject* watched, QEvent* e)
{
    auto* w = qobject_cast<QWidget*>(watched);
    if (w && w->parentWidget() == this) {
        for (auto& [id, c] : m_controlById) {
            if (c->control == w)
                return c->node->pane->PreTranslateMessage(w, e);
        }
    }
    return QWidget::eventFilter(watched, e);
}

void CVirtualScreen::UpdateTipText(const QString& text)
{
    // With no pane under the pointer the tip is cleared, whatever text is passed.
    const QString next = m_hover ? text : QString();
    if (next == m_tipText)
        return;
    m_tipText = next;
    setToolTip(m_tipText);
    // Clearing the property does not close a tip already on display.
    if (m_tipText.isEmpty())
        QToolTip::hideText();
}

void CVirtualScreen::SetCursorShape(Qt::CursorShape shape) { setCursor(shape); }

void CVirtualScreen::SetCursor(const QCursor& cursor) { setCursor(cursor); }

// Painting.

void CVirtualScreen::resizeEvent(QResizeEvent*)
{
    // Contexts go before the images they paint on. Counts return to zero with them, so a release
    // arriving after the resize finds nothing to count down. The old marks go too, as they
    // describe the old size, and everything is then marked afresh.
    for (auto& l : m_layers) {
        l.dc.reset();
        l.useCount = 0;
        l.image = QImage(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
        l.image.fill(Qt::black);
        l.dirty = QRegion();
        l.rects.clear();
    }
    m_screenDc.reset();
    m_screenUse = 0;
    m_screen = QImage();
    m_screenFresh = QRegion();
    m_lowestDirty = -1;
    InvalidateLayerRect(0, paint::Rect(0, 0, width(), height()));
}

// Draws siblings oldest first and each pane before its children, so newer panes and children end
// up on top. Skipping a clean pane skips its subtree as well, which works because a child's
// visible rectangle lies within its parent's.
void CVirtualScreen::DrawLayerPanes(Layer& layer, QPainter& painter, const std::vector<VirtualWndNode*>& list)
{
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        VirtualWndNode* n = *it;
        if (!n->visible || !IsWindowDirty(layer.index, n->pane))
            continue;
        QRegion clip(ToQ(VisibleRect(n)));
        // Pixels outside the marked region were not refreshed from the layer below, so drawing
        // there again would pile onto old output.
        if (!layer.dirty.isEmpty())
            clip &= layer.dirty;
        painter.save();
        painter.setClipRegion(clip);
        painter.translate(Offset(n));
        paint::Dc dc(&painter);
        n->pane->OnDraw(layer.index, &dc);
        // Children compute their offset from the window's origin, so this pane's translation must
        // be undone before the recursion.
        painter.restore();
        DrawLayerPanes(layer, painter, n->children);
    }
}

// Runs over every visible pane at each paint, with no dirty test. The clip is intersected so that
// panes stay within the region that paintEvent has set.
void CVirtualScreen::DrawOverlayPanes(QPainter& painter, const std::vector<VirtualWndNode*>& list)
{
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        VirtualWndNode* n = *it;
        if (!n->visible)
            continue;
        painter.save();
        painter.setClipRect(ToQ(VisibleRect(n)), Qt::IntersectClip);
        painter.translate(Offset(n));
        paint::Dc dc(&painter);
        n->pane->OnDraw(-1, &dc);
        painter.restore();
        DrawOverlayPanes(painter, n->children);
    }
}

namespace {
// The layer below copied into a layer of the same size and format, row by
// row over the dirty rectangles (all of it when nothing is marked): what a
// painter's source copy does, without the raster engine splitting a tall
// region over its thread pool on every tick.
void CopyLayerPixels(const QImage& from, QImage& to, const QRegion& dirty)
{
    const QRect whole = to.rect();
    auto copy = [&](const QRect& area) {
        const QRect r = area & whole & from.rect();
        if (r.isEmpty())
            return;
        // Four bytes per pixel: for an area with left 10 and width 5, each row copies 20 bytes
        // from byte 40 on. QRect's bottom is inclusive, hence the comparison below.
        const size_t bytes = size_t(r.width()) * 4;
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::memcpy(to.scanLine(y) + size_t(r.left()) * 4, from.constScanLine(y) + size_t(r.left()) * 4, bytes);
    };
    // Raw bytes can be copied only between equal 32-bit formats. Otherwise a painter converts
    // them, in source mode so that the pixels replace the old ones instead of blending.
    if (from.format() != to.format() || from.depth() != 32) {
        QPainter painter(&to);
        if (!dirty.isEmpty())
            painter.setClipRegion(dirty);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, from);
        return;
    }
    if (dirty.isEmpty()) {
        copy(whole);
        return;
    }
    for (const QRect& r : dirty)
        copy(r);
}
}  // namespace

void CVirtualScreen::paintEvent(QPaintEvent* e)
{
    if (m_lowestDirty != -1) {
        const Layer* below = nullptr;
        for (auto& l : m_layers) {
            // Layers under the lowest dirty one are still valid and serve only as the base to
            // copy. A layer with an open context is passed over because Qt allows one active
            // painter per image.
            if (l.index < m_lowestDirty || l.useCount > 0) {
                below = &l;
                continue;
            }
            if (below)
                CopyLayerPixels(below->image, l.image, l.dirty);
            QPainter painter(&l.image);
            DrawLayerPanes(l, painter, m_roots);
            below = &l;
        }
        m_lowestDirty = -1;
        // Cleared only after all layers are drawn, since the pane drawing and IsWindowDirty read
        // these marks.
        for (auto& l : m_layers) {
            l.dirty = QRegion();
            l.rects.clear();
        }
    }
    QPainter painter(this);
    // Only the asked rectangles of the picture: a small repaint (the
    // overlay's feedback) then costs what it covers. Each is clipped to
    // itself alone: under a clip of many rectangles the copy leaves the
    // direct blit for span filling, which hands tall areas to Qt's paint
    // threads (most of a pointer move's cost).
    if (!m_layers.empty())
        for (const QRect& r : e->region()) {
            painter.setClipRect(r);
            painter.drawImage(r.topLeft(), m_layers.back().image, r);
        }
    // The loop leaves the clip at its last rectangle, so it is widened again for the overlay.
    painter.setClipRegion(e->region());
    DrawOverlayPanes(painter, m_roots);
    if (!m_screen.isNull()) {
        // While a context is open its painter is active on this image, so clearing waits until it
        // is released.
        if (m_screenUse == 0) {
            // A repaint the screen drawing did not ask for covers it.
            const QRegion stale = e->region() - m_screenFresh;
            if (!stale.isEmpty()) {
                QPainter clear(&m_screen);
                clear.setCompositionMode(QPainter::CompositionMode_Clear);
                for (const QRect& r : stale)
                    clear.fillRect(r, Qt::transparent);
            }
        }
        painter.drawImage(0, 0, m_screen);
        // The protection lasts for one paint: the next repaint of the same place, unless drawn on
        // again, counts as stale and clears it.
        m_screenFresh -= e->region();
    }
}

// Input.

VirtualWndNode* CVirtualScreen::HitTestIn(const std::vector<VirtualWndNode*>& list, QPoint point) const
{
    // The list runs from topmost to lowest, and children are tried before their parent because
    // they are drawn over it. A hidden pane rules out its whole subtree.
    for (VirtualWndNode* n : list) {
        if (!n->visible)
            continue;
        if (VirtualWndNode* child = HitTestIn(n->children, point))
            return child;
        if (VisibleRect(n).Contains(point))
            return n;
    }
    return nullptr;
}

VirtualWndNode* CVirtualScreen::HitTest(QPoint point) const { return HitTestIn(m_roots, point); }

void CVirtualScreen::UpdateCursor(QPoint point)
{
    // During a press the pressed pane keeps control of the cursor, wherever the pointer is. A pane
    // that declines passes the question to its parent, and the arrow is used if none accepts.
    VirtualWndNode* n = (m_leftDown || m_rightDown) ? m_pressed : HitTest(point);
    for (; n; n = n->parent) {
        const QPoint local = point - Offset(n);
        if (n->pane->OnSetCursor(local.x(), local.y()))
            return;
    }
    setCursor(Qt::ArrowCursor);
}

void CVirtualScreen::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pt = e->position().toPoint();
    const bool inClient = rect().contains(pt);
    m_titleTip.OnOwnerMouseMove(e->globalPosition().toPoint());
    // The window system holds the pointer for us during a press: leaving the
    // window with a button down ends the press as a leave would.
    if (!inClient && (m_leftDown || m_rightDown)) {
        EndPointer(true);
        return;
    }
    m_tracking = true;
    if (!m_inside) {
        if (!inClient)
            return;
        m_inside = true;
        // No point inside the window equals (-1,-1), so the first move after entering is delivered
        // even at the place where the pointer was last seen.
        m_lastPoint = QPoint(-1, -1);
    }
    VirtualWndNode* hit = HitTest(pt);
    if (hit != m_hover) {
        if (m_hover)
            m_hover->pane->OnMouseLeave();
        m_hover = hit;
        if (m_hover)
            m_hover->pane->OnMouseEnter();
    }
    if (pt != m_lastPoint) {
        // The pressed pane gets the moves until release, also over other panes, so local
        // coordinates can be negative or beyond its size. Hover is still updated above.
        VirtualWndNode* target = (m_leftDown || m_rightDown) ? m_pressed : m_hover;
        if (target) {
            const QPoint local = pt - Offset(target);
            target->pane->OnMouseMove(local.x(), local.y());
        }
        m_lastPoint = pt;
    }
    if (!inClient && !m_leftDown && !m_rightDown)
        m_inside = false;
    UpdateCursor(pt);
}

void CVirtualScreen::mousePressEvent(QMouseEvent* e)
{
    const QPoint pt = e->position().toPoint();
    m_titleTip.OnOwnerPress();
    if (e->button() == Qt::LeftButton) {
        setFocus(Qt::MouseFocusReason);
        // One button at a time: a second button pressed while the first is held is not passed on.
        if (!m_leftDown && !m_rightDown) {
            m_leftDown = true;
            m_pressed = HitTest(pt);
            if (m_pressed) {
                // A press on a pane that does not want the focus leaves the keyboard with the pane
                // that had it.
                if (m_pressed->pane->WantsFocus())
                    m_focus = m_pressed;
                const QPoint local = pt - Offset(m_pressed);
                m_pressed->pane->OnLButtonDown(local.x(), local.y());
            }
        }
    } else if (e->button() == Qt::RightButton) {
        if (m_inside && !m_leftDown && !m_rightDown) {
            m_rightDown = true;
            m_pressed = HitTest(pt);
            if (m_pressed) {
                if (m_pressed->pane->WantsFocus())
                    m_focus = m_pressed;
                const QPoint local = pt - Offset(m_pressed);
                m_pressed->pane->OnRButtonDown(local.x(), local.y());
            }
        }
    }
    UpdateCursor(pt);
}

void CVirtualScreen::mouseReleaseEvent(QMouseEvent* e)
{
    const QPoint pt = e->position().toPoint();
    bool* down = e->button() == Qt::LeftButton ? &m_leftDown : e->button() == Qt::RightButton ? &m_rightDown : nullptr;
    // Ignores a release whose press was not recorded, such as the one that ends a double click.
    if (down && *down) {
        *down = false;
        if (m_pressed) {
            const QPoint local = pt - Offset(m_pressed);
            if (e->button() == Qt::LeftButton)
                m_pressed->pane->OnLButtonUp(local.x(), local.y());
            else
                m_pressed->pane->OnRButtonUp(local.x(), local.y());
        }
        // Read again after the call: a pane hidden by its own button handler has already been
        // cleared from m_pressed and must not be remembered for a double click.
        m_lastClick = m_pressed;
        m_pressed = nullptr;
        if (!rect().contains(pt) && !m_leftDown && !m_rightDown)
            m_inside = false;
    }
    UpdateCursor(pt);
}

void CVirtualScreen::mouseDoubleClickEvent(QMouseEvent* e)
{
    // Never a press: the second click reaches the panes only as this call.
    if (e->button() != Qt::LeftButton || !m_lastClick)
        return;
    const QPoint local = e->position().toPoint() - Offset(m_lastClick);
    m_lastClick->pane->OnLButtonDblClk(local.x(), local.y());
}

// The wheel goes to the pane with the focus, not to the one under the pointer.
void CVirtualScreen::wheelEvent(QWheelEvent* e)
{
    if (m_focus)
        m_focus->pane->OnMouseWheel(e->angleDelta().y());
}

// Ends a press and the hover when the pointer is lost. The m_inside test lets only the first of
// several causes act, for example an ungrab followed by a leave. State is reset before the panes
// are called, so a nested call returns at once.
void CVirtualScreen::EndPointer(bool clearTracking)
{
    if (clearTracking)
        m_tracking = false;
    if (!m_inside)
        return;
    m_inside = false;
    if (m_leftDown || m_rightDown) {
        const bool left = m_leftDown;
        m_leftDown = m_rightDown = false;
        if (m_pressed) {
            // The real release point is unknown here, so the pane receives (-1,-1), which lies
            // outside it.
            if (left)
                m_pressed->pane->OnLButtonUp(-1, -1);
            else
                m_pressed->pane->OnRButtonUp(-1, -1);
        }
        m_lastClick = m_pressed;
        m_pressed = nullptr;
    }
    if (m_hover) {
        VirtualWndNode* old = m_hover;
        m_hover = nullptr;
        old->pane->OnMouseLeave();
    }
}

void CVirtualScreen::leaveEvent(QEvent*) { EndPointer(true); }

bool CVirtualScreen::event(QEvent* e)
{
    // Losing the pointer grab ends a press as the capture change did.
    if (e->type() == QEvent::UngrabMouse)
        EndPointer(false);
    return platform::MessageWindow<QWidget>::event(e);
}

void CVirtualScreen::keyPressEvent(QKeyEvent* e)
{
    m_titleTip.OnOwnerKey();
    const QString text = e->text();
    // Keys without text, such as arrows, send nothing. A character outside the basic plane arrives
    // as two calls, one per UTF-16 unit.
    if (m_focus && !text.isEmpty())
        for (QChar ch : text)
            m_focus->pane->OnChar(ch.unicode());
    QWidget::keyPressEvent(e);
}

void CVirtualScreen::keyReleaseEvent(QKeyEvent* e)
{
    // Qt reports a release for every auto-repeat step; skipping those gives the pane one key-up
    // when the key is really let go.
    if (m_focus && !e->isAutoRepeat())
        m_focus->pane->OnKeyUp(VirtualKeyFromQtKey(e->key()));
    QWidget::keyReleaseEvent(e);
}
