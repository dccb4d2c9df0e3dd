// CMainView: dragging the page's separators and its bottom edge, the bottom
// band, panes added at a page edge and the chart tool strip's hover zone.
#include "shell/main_view.h"

#include "app/config/user_usage_habit.h"
#include "platform/command_ids.h"
#include "ui/virtual/separate_bar.h"

#include <QChildEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace {

// The tracker line: inverts what lies under it, so it shows on both skins
// (the screen XOR line of old does not exist for child windows).
class MainViewTrackerLine : public QWidget {
public:
    explicit MainViewTrackerLine(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("splitTracker"));
        // The line lies under the cursor during a drag, so mouse events must fall through to the
        // view.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // The XOR needs the pixels of the widgets below as its destination; a filled background
        // would replace them.
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // XOR with white turns each channel into 255 minus itself, so 0x20 becomes 0xDF; painting
        // the same spot twice would cancel out.
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.fillRect(rect(), Qt::white);
    }
};

// lo wins over hi, so an area too small for both limits gives lo.
int MainViewClampLow(int value, int lo, int hi)
{
    // With value 50, lo 30 and hi 10 the inner min gives 10 and the outer max 30; std::clamp is
    // undefined when lo exceeds hi.
    return std::max(lo, std::min(value, hi));
}

// Edge numbers and bar directions share this parity: even ones are dragged along x and show an
// upright line, odd ones along y.
bool MainViewEvenDirection(int direction)
{
    return direction % 2 == 0;
}

}  // namespace

// Null is accepted and leaves the band without a pane. The former pane is neither hidden nor
// deleted here.
void CMainView::SetBottomPane(IBottomPane* pane)
{
    m_pBottomPane = pane;
    PlaceBottomBand();
}

void CMainView::SetBottomBandHeight(int height)
{
    // A negative height becomes 0, which also hides a pane that is not floating.
    m_layout.m_nBottomBand = std::max(height, 0);
    PlaceBottomBand();
}

// Derives the four edge strips from the present size and band height, so they are out of date
// after either changes until this runs again. The layout is recalculated last, once the band is in
// place.
void CMainView::PlaceBottomBand()
{
    const int band = m_layout.m_nBottomBand;
    const int L = 0, T = 0, R = width() - 1, B = height() - band - 1;
    m_edgeStrips[kEdgeLeft] = paint::Rect(L + 1, T + 3, L + 3, B - 3);
    // The strip sits just above the band: at 800 x 600 with a band of 100, R is 799 and B is 499,
    // which gives (3, 496, 796, 498).
    m_edgeStrips[kEdgeBottom] = paint::Rect(L + 3, B - 3, R - 3, B - 1);
    m_edgeStrips[kEdgeRight] = paint::Rect(R - 3, T + 3, R - 1, B - 3);
    m_edgeStrips[kEdgeTop] = paint::Rect(L + 3, T + 1, R - 3, T + 3);
    if (m_pBottomPane && m_pBottomPane->State() != IBottomPane::kFloating) {
        // One pixel more at the left, right and bottom puts the pane's outermost columns and last
        // row outside the view, where they are clipped.
        m_pBottomPane->setGeometry(-1, height() - band, width() + 2, band + 1);
        m_pBottomPane->setVisible(band > 0);
        m_pBottomPane->update();
    }
    m_layout.RecalcLayout();
}

QPoint CMainView::ClampToClient(const QPoint& p) const
{
    // The inner max keeps the upper bound from going below 0 in a view without size, as std::clamp
    // needs lo <= hi.
    return QPoint(std::clamp(p.x(), 0, std::max(width() - 1, 0)), std::clamp(p.y(), 0, std::max(height() - 1, 0)));
}

void CMainView::ClearHover()
{
    m_nHoverEdge = -1;
    m_pHoverBar = nullptr;
}

// Finds what a press at this point would drag and sets the cursor to match. During a drag it does
// nothing, so the target and cursor stay as they were at the press. A maximised pane leaves
// nothing to drag.
void CMainView::UpdateHover(const QPoint& clientPoint)
{
    if (m_bDragging)
        return;
    ClearHover();
    const bool maximised = m_layout.m_pMaxWnd && m_layout.m_pMaxWnd->HasHandle();
    if (!maximised) {
        const int x = clientPoint.x(), y = clientPoint.y();
        const bool inStrip = std::any_of(m_edgeStrips.begin(), m_edgeStrips.end(),
                                         [x, y](const paint::Rect& strip) { return strip.Contains(x, y); });
        // Edge strips come before separators: a bar lying under a strip cannot be picked. Only
        // inner nodes of the tree are bars, which the cast below relies on.
        if (!inStrip && m_layout.m_pRoot) {
            ITreeNode* node = m_layout.m_pRoot->HitTest(x, y);
            if (node && !node->IsLeaf())
                m_pHoverBar = static_cast<CSeparateBar*>(node);
        }
        // Of the four strips only the bottom one becomes a drag target, and only with a docked
        // bottom pane; the others merely keep separators from being picked.
        if (m_pBottomPane && m_pBottomPane->State() == IBottomPane::kDocked &&
            m_edgeStrips[kEdgeBottom].Contains(x, y))
            m_nHoverEdge = kEdgeBottom;
    }
    QRect target;
    const int direction = GetDragTarget(target);
    if (direction < 0) {
        // The attribute tells whether the view has a cursor of its own, which saves resetting it
        // on every mouse move.
        if (testAttribute(Qt::WA_SetCursor))
            unsetCursor();
        return;
    }
    const Qt::CursorShape shape = MainViewEvenDirection(direction) ? Qt::SplitHCursor : Qt::SplitVCursor;
    if (!testAttribute(Qt::WA_SetCursor) || cursor().shape() != shape)
        setCursor(shape);
}

// Returns the direction of the hovered edge or bar, the edge first, and its rectangle in out. With
// -1 out is left untouched, so callers must test the result before using it.
int CMainView::GetDragTarget(QRect& out) const
{
    if (m_nHoverEdge >= 0 && m_nHoverEdge < 4) {
        out = m_edgeStrips[static_cast<size_t>(m_nHoverEdge)].ToQRect();
        return m_nHoverEdge;
    }
    // The bar may have left the page since the mouse was last here.
    if (m_pHoverBar && m_layout.m_pRoot && m_layout.m_pRoot->Find(m_pHoverBar)) {
        out = m_pHoverBar->m_rcBar.ToQRect();
        return m_pHoverBar->m_nDirection;
    }
    return -1;
}

void CMainView::MoveTracker(int position)
{
    // DropSeparator and DropBottomEdge read this position after the release; the tracker widget
    // itself is only for show.
    m_nTrackerPos = position;
    if (!m_pTracker)
        m_pTracker = new MainViewTrackerLine(this);
    const QRect& r = m_rcDragTarget;
    if (MainViewEvenDirection(m_nDragDirection))
        m_pTracker->setGeometry(position - 1, r.top(), kTrackerWidth, r.height());
    else
        m_pTracker->setGeometry(r.left(), position - 1, r.width(), kTrackerWidth);
    m_pTracker->show();
    // Panes are siblings of the tracker and may have been raised since, so it goes to the top on
    // every move.
    m_pTracker->raise();
}

// Leaves m_nTrackerPos alone on purpose of the release handler, which calls the drop functions
// after this.
void CMainView::EndDrag()
{
    m_bDragging = false;
    m_nDragEdge = -1;
    m_pDragBar = nullptr;
    if (m_pTracker)
        m_pTracker->hide();
}

void CMainView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (!m_bDragging) {
        UpdateHover(ClampToClient(p));
        // Taken here: passed on, the move went up to the frame, through
        // every filter of the application a second time.
        event->accept();
        return;
    }
    const bool even = MainViewEvenDirection(m_nDragDirection);
    // Keeps the line inside the view: at a width of 800 the position runs from 0 to 798.
    const int limit = (even ? width() : height()) - 2;
    MoveTracker(MainViewClampLow(even ? p.x() : p.y(), 0, limit));
    event->accept();
}

void CMainView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_bDragging) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A press can come without a move before it, so the hover state is worked out afresh from the
    // press point.
    UpdateHover(ClampToClient(event->position().toPoint()));
    QRect target;
    const int direction = GetDragTarget(target);
    if (direction < 0) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_bDragging = true;
    m_nDragEdge = m_nHoverEdge;
    // Either the edge or the bar is set for a drag, not both; the release tells the two cases
    // apart by this.
    m_pDragBar = m_nHoverEdge >= 0 ? nullptr : m_pHoverBar;
    m_nDragDirection = direction;
    m_rcDragTarget = target;
    // Starting at the target's own edge means that a click on the bottom edge without a move is
    // dropped where it began, and DropBottomEdge ignores it.
    MoveTracker(MainViewEvenDirection(direction) ? target.left() : target.top());
    event->accept();
}

void CMainView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_bDragging) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Copied first, because EndDrag clears both members.
    const int edge = m_nDragEdge;
    CSeparateBar* bar = m_pDragBar;
    EndDrag();
    // The bar is looked up in the tree again, since the page may have changed during the drag; a
    // bar no longer found is not touched.
    if (edge == kEdgeBottom)
        DropBottomEdge();
    else if (edge < 0 && bar && m_layout.m_pRoot && m_layout.m_pRoot->Find(bar))
        DropSeparator(bar);
    // The layout may have moved under a resting mouse, so hover and cursor are brought up to date.
    UpdateHover(ClampToClient(event->position().toPoint()));
    event->accept();
}

void CMainView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    // A drag may go outside the view; its cursor and hover state stay until the release.
    if (m_bDragging)
        return;
    if (testAttribute(Qt::WA_SetCursor))
        unsetCursor();
    ClearHover();
}

void CMainView::childEvent(QChildEvent* event)
{
    platform::MessageWindow<QWidget>::childEvent(event);
    // The child may still be under construction here, so only its QObject part is used. The filter
    // lets eventFilter see the mouse enter it.
    if (event->added() && event->child()->isWidgetType())
        event->child()->installEventFilter(this);
}

// A child given another parent later still has the filter, hence the parent test. The event is not
// consumed here; the base class decides.
bool CMainView::eventFilter(QObject* watched, QEvent* event)
{
    // The mouse going into a pane leaves the view's own area (Qt tells the
    // pane only).
    if (event->type() == QEvent::Enter && !m_bDragging && watched->parent() == this) {
        if (testAttribute(Qt::WA_SetCursor))
            unsetCursor();
        ClearHover();
    }
    return platform::MessageWindow<QWidget>::eventFilter(watched, event);
}

// Turns the tracker position into the bar's ratio, measured from the side its direction names. In
// an area 1000 wide starting at 0, a drop at 300 gives 0.3 for FirstLeft and 0.7 otherwise, if the
// margins allow that position.
void CMainView::DropSeparator(CSeparateBar* bar)
{
    const paint::Rect r = bar->m_rect;
    const int direction = bar->m_nDirection;
    if (MainViewEvenDirection(direction)) {
        const int width = r.Width();
        if (width <= kMinDragArea)
            return;
        const int p = MainViewClampLow(m_nTrackerPos, r.left + kDragMargin, r.right - kDragMargin);
        const int size = direction == CSeparateBar::FirstLeft ? p - r.left : r.right - p;
        bar->SetRatio(double(size) / width, true);
        if (IBusinessWnd* quotes = m_layout.m_pQuoteList) {
            const int stored = std::max(quotes->m_nFixedWidth, kMinLeftFrameWidth);
            CUserUsageHabit* habit = GetUserUsageHabit();
            // The setting is written only when the width, raised to the minimum if need be,
            // differs from the stored one.
            if (stored != habit->m_nMainViewValue) {
                habit->m_nMainViewValue = stored;
                habit->WriteInt(QStringLiteral("MainGrid"), QStringLiteral("LeftFrameWidth"), stored);
            }
        }
    } else {
        const int height = r.Height();
        if (height <= kMinDragArea)
            return;
        const int p = MainViewClampLow(m_nTrackerPos, r.top + kDragMargin, r.bottom - kDragMargin);
        const int size = direction == CSeparateBar::FirstBottom ? r.bottom - p : p - r.top;
        bar->SetRatio(double(size) / height, false);
    }
    m_layout.RecalcLayout(bar);
}

// With a band showing, the drag resizes it; without one, it splits off a new empty pane at the
// bottom of the page.
void CMainView::DropBottomEdge()
{
    const int pos = m_nTrackerPos;
    // A drop within two pixels of where the strip starts counts as a click and changes nothing.
    if (std::abs(pos - m_edgeStrips[kEdgeBottom].top) <= 2)
        return;
    const int clientBottom = height();
    if (m_layout.m_nBottomBand > 0) {
        // At a height of 600 a drop at 450 gives 600 - 450 - 2 = 148. The upper limit of 587
        // leaves a band of at least 11, unless kMinBandTop is larger and wins.
        const int band = clientBottom - MainViewClampLow(pos, kMinBandTop, clientBottom - 13) - 2;
        SetBottomBandHeight(band);
        if (m_pBottomPane)
            m_pBottomPane->SetCompactHeight(m_layout.m_nBottomBand);
        return;
    }
    const int top = CPageLayout::kPageInset, bottom = clientBottom - CPageLayout::kPageInset;
    // Without this a very low view would divide by zero or a negative height below.
    if (bottom <= top)
        return;
    const int at = MainViewClampLow(pos, kMinDragArea, bottom - kMinDragArea);
    // The ratio is the share above the drop: three quarters of the way down gives 0.75 to the old
    // page and the rest to the new pane.
    AddEdgeWnd(kEdgeBottom, double(at - top) / (bottom - top));
}

// Puts an empty pane beside the whole page by making the old root and the pane children of a new
// root bar. On an empty page the pane becomes the root and the ratio is not used. An unknown side
// or a failed creation returns null with the tree unchanged.
IBusinessWnd* CMainView::AddEdgeWnd(int side, double ratio)
{
    if (side < kEdgeLeft || side > kEdgeTop)
        return nullptr;
    const QRect page = PageRect();
    IBusinessWnd* pane = CreatePane(BusinessWindowType::Empty, page, IBusinessWnd::kWindowId);
    if (!pane)
        return nullptr;
    ITreeNode* old = m_layout.m_pRoot;
    if (!old) {
        m_layout.m_pRoot = pane;
    } else {
        // The new pane goes to the side it is named after: first and left
        // or top for sides 0 and 3, second and right or bottom for 1 and 2.
        const bool newFirst = side == kEdgeLeft || side == kEdgeTop;
        const int direction = MainViewEvenDirection(side) ? CSeparateBar::FirstLeft : CSeparateBar::FirstTop;
        m_layout.m_pRoot = new CSeparateBar(ratio, paint::Rect::FromQRect(page), direction, newFirst ? pane : old,
                                            newFirst ? old : pane, nullptr, 0);
    }
    // Another pane is maximised, so the new one joins the tree hidden rather than covering it.
    if (m_layout.m_pMaxWnd && m_layout.m_pMaxWnd->HasHandle())
        pane->Show(ITreeNode::kHide);
    m_layout.RecalcLayout();
    return pane;
}

void CMainView::OnEdgeWndCommand(int id)
{
    const int side = id - platform::cmd::NewWindowLeft;
    // The ratio belongs to the first child. A left or top pane is first and takes 0.3; a right or
    // bottom pane is second and gets what 0.7 leaves.
    AddEdgeWnd(side, side == kEdgeLeft || side == kEdgeTop ? 0.3 : 0.7);
}

QWidget* CMainView::GetToolStripWindow() const
{
    auto* tools = dynamic_cast<IToolStripWnd*>(m_pToolStrip.data());
    return tools ? tools->StripWindow() : nullptr;
}

// Brings the event's position into view coordinates. Receivers inside the view are mapped through
// their parents, which mapTo allows only for an ancestor; all others go by the screen point.
void CMainView::CheckToolStripHover(const QObject* receiver, const QMouseEvent& event)
{
    const QPoint at = event.position().toPoint();
    if (receiver == this) {
        CheckToolStripHoverAt(at, event.globalPosition().toPoint());
        return;
    }
    const auto* widget = receiver && receiver->isWidgetType() ? static_cast<const QWidget*>(receiver) : nullptr;
    if (widget && isAncestorOf(widget))
        CheckToolStripHoverAt(widget->mapTo(this, at), event.globalPosition().toPoint());
    else
        CheckToolStripHover(event.globalPosition().toPoint());
}

void CMainView::CheckToolStripHover(const QPoint& screenPoint)
{
    // The empty point is a filler: with mapped false the screen point is used instead.
    CheckToolStripHoverAt(QPoint(), screenPoint, false);
}

void CMainView::CheckToolStripHoverAt(const QPoint& viewPoint, const QPoint& screenPoint, bool mapped)
{
    auto* tools = dynamic_cast<IToolStripWnd*>(m_pToolStrip.data());
    QWidget* strip = tools ? tools->StripWindow() : nullptr;
    if (!strip)
        return;
    QRect hot;
    IBusinessWnd* max = m_layout.m_pMaxWnd;
    if (max && max->HasHandle()) {
        if (max->GetType() != BusinessWindowType::ChartView)
            return;
        hot = max->geometry();
        tools->PlaceStrip(QRect(mapToGlobal(hot.topLeft()), QSize(hot.width(), 3)));
        // setTop moves only the top edge, so the zone grows upwards by five pixels and still
        // covers the whole maximised chart.
        hot.setTop(hot.top() - 5);
    } else {
        hot = strip->geometry().adjusted(0, -5, 0, 1);
    }
    const int inside = hot.contains(mapped ? viewPoint : mapFromGlobal(screenPoint)) ? 1 : 0;
    // A message is posted only when the mouse crosses the zone's border, not on each move within
    // or outside it.
    if (inside == m_nStripHover)
        return;
    m_nStripHover = inside;
    // On leaving, a strip that is already hidden needs no message; the new hover state is kept
    // either way.
    if (inside || strip->isVisible())
        platform::PostWindowMessage(m_pToolStrip, platform::msg::ToolStripShow, inside ? 0 : 1);
}
