// CKLineOrderLines: the pointer. A move within 2 pixels of a line arms it
// (handles, tip, cursor); a click picks it (a menu chooses among pending
// lines at the same height), a move drags its ghost, a second click drops
// it into its order dialog with the price under the pointer. A press on a
// handle moves the label sideways instead. The pointer is not grabbed: the
// points the ghost and the drop use are held inside the plot.
#include "chart/kline/order_lines.h"

#include "chart/kline/kline_wnd.h"
#include "chart/kline/order_lines_resources.h"

#include "app/lang/lang_public.h"
#include "data/price_format.h"
#include "ui/controls/popup_menu.h"
#include "ui/virtual/virtual_screen.h"

#include <algorithm>

namespace {

// Within 2 pixels of the line's row, right of its start.
bool NearLine(int x, int y, int lineX, int lineY) { return y >= lineY - 2 && y <= lineY + 2 && x >= lineX; }

// The right and bottom edges count as inside, unlike in ClampToPlot, which stops one pixel before
// them.
bool InPlotWithEdges(const paint::Rect& plot, int x, int y)
{
    return x >= plot.left && x <= plot.right && y >= plot.top && y <= plot.bottom;
}

// Takes its rectangle by value, so the caller's handle is unchanged. The extra pixel on each side
// makes a handle easier to press.
paint::Rect Enlarged(paint::Rect r)
{
    r.Inflate(1, 1);
    return r;
}

}  // namespace

// ---- hit tests ----

OrderLineInfo* CKLineOrderLines::HitTestIcon(int x, int y) const
{
    // Tests the rectangles left by the last Draw. A line that was outside the plot then has an
    // empty label and is not meant to be found.
    for (const auto& line : m_lines)
        if (IconRect(line->labelRect).Contains(x, y))
            return line.get();
    return nullptr;
}

AverageLineInfo* CKLineOrderLines::HitTestAverageIcon(int x, int y)
{
    for (AverageLineInfo& average : m_averages)
        if (IconRect(average.labelRect).Contains(x, y))
            return &average;
    return nullptr;
}

// Not a pure test: a hit copies the line into m_hoveredLine with fresh coordinates, which the
// handles, the tip and the next click use. A miss leaves the earlier copy in place.
bool CKLineOrderLines::HitTestLine(int x, int y)
{
    const paint::Rect plot = PlotRect();
    if (!InPlotWithEdges(plot, x, y))
        return false;
    for (const auto& line : m_lines) {
        const int lineY = PriceY(line->price);
        if (!InLineBand(lineY))
            continue;
        const int lineX = LabelX(*line);
        if (!NearLine(x, y, lineX, lineY))
            continue;
        // A copy rather than a pointer, so the hovered line stays usable if m_lines changes later.
        // FindLine gets back to the real one by ticket and type.
        m_hoveredLine = *line;
        m_hoveredLine.lineStart = QPoint(lineX, lineY);
        m_hoveredLine.lineEnd = QPoint(plot.right, lineY);
        return true;
    }
    return false;
}

// 2: fewer than two pending lines there (the hovered line stays); 3: one
// was chosen from the menu; 0: the menu was dismissed.
int CKLineOrderLines::PickLine(int x, int y)
{
    const paint::Rect plot = PlotRect();
    std::vector<OrderLineInfo> candidates;
    for (const auto& line : m_lines) {
        // A position line cannot be dragged to a new price, so it is no choice for the menu.
        if (line->type == kOrderLinePosition)
            continue;
        const int lineY = PriceY(line->price);
        const int lineX = LabelX(*line);
        if (!InLineBand(lineY) || !NearLine(x, y, lineX, lineY))
            continue;
        candidates.push_back(*line);
        candidates.back().lineStart = QPoint(lineX, lineY);
        candidates.back().lineEnd = QPoint(plot.right, lineY);
    }
    if (candidates.size() < 2)
        return 2;
    CPopupMenu menu;
    for (size_t i = 0; i < candidates.size(); ++i) {
        const OrderLineInfo& line = candidates[i];
        const QString text = LoadTextRes(line.type <= 3 ? kTextPosition : kTextOrder) + QLatin1Char('|') +
                             CellText(line) + QLatin1Char('|') + QString::number(line.lots, 'f', 2) +
                             QLatin1Char('|') + QStringLiteral("#%1").arg(line.ticket);
        // Commands start at 1 because 0 stands for a dismissed menu. Command 2 therefore picks
        // candidates[1].
        menu.AppendItem(int(i) + 1, text);
    }
    // The menu opens at m_pressPoint, which OnLButtonDown must have set before calling here.
    const int chosen = TrackMenu(menu, m_pressPoint);
    if (chosen < 1 || chosen > int(candidates.size()))
        return 0;
    // Replaces the line found by hovering. The caller goes on with m_hoveredLine and tests its
    // handles.
    m_hoveredLine = m_dragLine = candidates[size_t(chosen - 1)];
    return 3;
}

// ---- moves ----

QPoint CKLineOrderLines::ClampToPlot(int x, int y) const
{
    const paint::Rect plot = PlotRect();
    // The max keeps the bounds in order for an empty plot. On a plot ending at row 291, a pointer
    // at 400 gives 290.
    return QPoint(std::clamp(x, plot.left, std::max(plot.left, plot.right - 1)),
                  std::clamp(y, plot.top, std::max(plot.top, plot.bottom - 1)));
}

int CKLineOrderLines::ClampToLabelSegment(int x) const
{
    const paint::Rect plot = PlotRect();
    // Leaves 100 pixels on the left for the label and 100 on the right for the line. On plot
    // 10..810 the x stays within 110..710; a plot too narrow for both gives left + 100.
    return std::clamp(x, plot.left + 100, std::max(plot.left + 100, plot.right - 100));
}

void CKLineOrderLines::MoveLabelTo(int x)
{
    // The line may have gone since it was picked, and then there is nothing to move.
    OrderLineInfo* line = FindLine(m_hoveredLine.ticket, m_hoveredLine.type);
    if (!line)
        return;
    const paint::Rect plot = PlotRect();
    const paint::Rect before = line->labelRect;
    line->labelMoved = 1;
    // The position is kept relative to the plot's width, so the label keeps its proportion when
    // the window is resized. LabelX multiplies by the same width, without adding the plot's left
    // edge; both places must agree.
    line->labelRatio = float(DividePrice(0, x, plot.Width()));
    // The label and its ticket text above it, from the plot's left edge on.
    const int y = PriceY(line->price);
    const paint::Rect band(plot.left, y - 30, plot.right, y + 11);
    // The old rectangle is invalidated as well, because the price may have moved to another row
    // since the label was painted.
    InvalidateLayer(1, &band);
    if (!before.IsEmpty())
        InvalidateLayer(1, &before);
}

void CKLineOrderLines::OnMouseMove(int x, int y)
{
    // Cleared on each move; UpdateTooltip sets it again if the pointer is on a handle. OnSetCursor
    // reads the result.
    m_bOverHandle = false;
    if (!m_pOwner || !m_pOwner->m_pHost)
        return;
    OrderLineInfo* icon = HitTestIcon(x, y);
    const bool sameIcon = icon && m_bHoverIcon && icon->type == m_nHoverIconType && icon->ticket == m_nHoverIconTicket;
    // Repaints just when the hovered icon changes. ClearHoverIcon goes first, as it needs the old
    // type and ticket to find the icon to be redrawn.
    if (!sameIcon) {
        ClearHoverIcon();
        if (icon) {
            m_bHoverIcon = true;
            m_nHoverIconType = icon->type;
            m_nHoverIconTicket = icon->ticket;
            const paint::Rect r = IconRect(icon->labelRect);
            InvalidateLayer(1, &r);
        }
    }
    if (!m_bDragging) {
        if (HitTestLine(x, y)) {
            // The old area has to be computed before m_dragLine is overwritten, or the handles of
            // the line just left would stay on screen.
            const paint::Rect old = m_bHandlesShown ? HandlesRect(m_dragLine) : paint::Rect();
            m_bArmed = true;
            m_bHandlesShown = true;
            // While nothing is dragged, m_dragLine follows the hovered line, since DrawHandles
            // draws the handles from it.
            m_dragLine = m_hoveredLine;
            const paint::Rect now = HandlesRect(m_dragLine);
            if (old != now) {
                InvalidateOverlay(old);
                InvalidateOverlay(now);
            }
            UpdateTooltip(true, x, y);
        } else {
            if (m_bArmed) {
                m_bArmed = false;
                UpdateTooltip(false);
            }
            if (m_bHandlesShown) {
                InvalidateOverlay(HandlesRect(m_dragLine));
                m_bHandlesShown = false;
            }
        }
        return;
    }
    if (m_bLabelMove) {
        MoveLabelTo(ClampToLabelSegment(x));
    } else {
        // The ghost's area depends on m_currentPoint, so the old one is taken before the point
        // changes. Both are invalidated, one to erase and one to draw.
        const paint::Rect old = m_bGhostShown ? GhostRect(GhostLine()) : paint::Rect();
        m_currentPoint = ClampToPlot(x, y);
        const paint::Rect now = GhostRect(GhostLine());
        if (old != now) {
            InvalidateOverlay(old);
            InvalidateOverlay(now);
        }
        // The handles disappear with the first move of a drag, leaving just the ghost.
        if (m_bHandlesShown) {
            InvalidateOverlay(HandlesRect(m_dragLine));
            m_bHandlesShown = false;
        }
    }
    UpdateTooltip(false);
    // Set by the first move after the pick, not by the pick itself, so a click without a move
    // shows no ghost. DrawDragFeedback ignores it while a label is moved.
    m_bGhostShown = true;
}

void CKLineOrderLines::OnMouseLeave()
{
    ClearHoverIcon();
    // A drag survives the pointer leaving the window, since it ends with a second click and not
    // with a release.
    if (m_bDragging)
        return;
    if (m_bHandlesShown)
        InvalidateOverlay(HandlesRect(m_dragLine));
    m_bHandlesShown = false;
    m_bArmed = false;
    UpdateTooltip(false);
}

void CKLineOrderLines::ClearHoverIcon()
{
    if (!m_bHoverIcon)
        return;
    // The flag is cleared before the repaint, so the icon is drawn in its normal state.
    m_bHoverIcon = false;
    if (const OrderLineInfo* line = FindLine(m_nHoverIconTicket, m_nHoverIconType)) {
        const paint::Rect r = IconRect(line->labelRect);
        InvalidateLayer(1, &r);
    }
}

// ---- clicks ----

bool CKLineOrderLines::OnLButtonDown(int x, int y)
{
    if (!m_pOwner)
        return false;
    // Icons open their menus when no line is armed. An armed line takes the click instead, and as
    // it stays armed through a drag, the drop cannot open a menu.
    if (!m_bArmed) {
        if (const OrderLineInfo* line = HitTestIcon(x, y)) {
            ShowLineMenu(*line);
            return true;
        }
        if (AverageLineInfo* average = HitTestAverageIcon(x, y)) {
            ShowAverageMenu(*average);
            return true;
        }
    }
    // Taken before both points are overwritten: GhostLine works from their difference, so
    // afterwards the drawn ghost could no longer be located.
    const paint::Rect oldGhost = m_bGhostShown ? GhostRect(GhostLine()) : paint::Rect();
    m_pressPoint = m_currentPoint = QPoint(x, y);
    if (!m_bArmed)
        return false;
    // The parity of m_nClickCount tells the two clicks apart: even is a pick, odd a drop. From 2,
    // a pick makes it 3 and the drop 4, ready for the next pick.
    if (m_nClickCount % 2 == 0) {
        const int picked = PickLine(x, y);
        if (picked == 0 || picked == 1) {
            if (m_bHandlesShown)
                InvalidateOverlay(HandlesRect(m_dragLine));
            // A dismissed menu leaves the count even, so the next click is a pick again.
            m_bDragging = m_bGhostShown = m_bLabelMove = m_bArmed = m_bHandlesShown = false;
            return true;
        }
    }
    if (m_nClickCount++ % 2 == 0) {
        // The pick: on a handle the label moves; a position line itself stays.
        m_bLabelMove = Enlarged(HandleA(m_hoveredLine)).Contains(x, y) || Enlarged(HandleB(m_hoveredLine)).Contains(x, y);
        if (!m_bLabelMove && m_hoveredLine.type == kOrderLinePosition) {
            // Takes back the increment above, because nothing was picked. Without this the next
            // click would count as a drop.
            --m_nClickCount;
            return true;
        }
        // From here on m_dragLine is a snapshot of the line at the pick. Cancel reads the label's
        // old place from it.
        m_dragLine = m_hoveredLine;
        m_bDragging = true;
        // The handles are no longer drawn during a label move, so their area must be repainted to
        // remove them.
        if (m_bLabelMove && m_bHandlesShown)
            InvalidateOverlay(HandlesRect(m_dragLine));
        return true;
    }
    // The drop applies to the line picked by the first click.
    const bool labelMove = m_bLabelMove;
    const OrderLineInfo dropped = m_dragLine;
    InvalidateOverlay(oldGhost);
    if (m_bHandlesShown)
        InvalidateOverlay(HandlesRect(m_dragLine));
    // The state is reset before the action is called, so whatever the action triggers finds no
    // drag in progress. The values still needed were copied above.
    m_bLabelMove = m_bDragging = m_bGhostShown = m_bArmed = m_bHandlesShown = false;
    if (labelMove) {
        MoveLabelTo(ClampToLabelSegment(x));
        return true;
    }
    // A drop outside the plot counts as one at its nearest edge. The price comes from the
    // pointer's own row, whereas the ghost keeps the offset of the press from the line, which is
    // up to 2 pixels.
    const QPoint at = ClampToPlot(x, y);
    const double price = RoundPrice(m_nDigits, m_pOwner->YToPriceExact(at.y(), 0));
    if (m_actions.applyDrag)
        m_actions.applyDrag(m_pOwner->m_nCodeId, dropped.ticket, dropped.type, price);
    return true;
}

// Releasing the button does nothing, since a drag runs from one click to the next.
void CKLineOrderLines::OnLButtonUp(int, int) {}

bool CKLineOrderLines::OnRButtonUp(int, int)
{
    // The line stays armed while it is dragged, so this covers both a hovered line and a running
    // drag. Otherwise the click is left to the caller.
    if (!m_bArmed)
        return false;
    Cancel(true);
    return true;
}

void CKLineOrderLines::Cancel(bool restoreLabel)
{
    // Both areas are computed while the flags and points still describe what is on screen; the
    // flags are cleared after that.
    const paint::Rect ghost = m_bGhostShown && m_bDragging ? GhostRect(GhostLine()) : paint::Rect();
    const paint::Rect handles = m_bHandlesShown ? HandlesRect(m_dragLine) : paint::Rect();
    m_bDragging = m_bGhostShown = m_bArmed = m_bHandlesShown = false;
    // Any even value would do: the next click must be a pick, whether or not a line was being
    // dragged.
    m_nClickCount = 2;
    InvalidateOverlay(ghost);
    InvalidateOverlay(handles);
    if (restoreLabel && m_bLabelMove) {
        if (OrderLineInfo* line = FindLine(m_hoveredLine.ticket, m_hoveredLine.type)) {
            // MoveLabelTo changed the line in the list, while m_dragLine still holds the ratio and
            // flag from the pick. Both are needed, as a label that stood in a slot has to return
            // to it.
            line->labelRatio = m_dragLine.labelRatio;
            line->labelMoved = m_dragLine.labelMoved;
        }
        InvalidateLayer(1);
    }
    // Cleared last because the restore above depends on it.
    m_bLabelMove = false;
    UpdateTooltip(false);
}

// ---- cursor and tip ----

bool CKLineOrderLines::OnSetCursor(int, int)
{
    const order_lines_resources::Resources& r = order_lines_resources::Get();
    const QCursor* cursor = nullptr;
    // The order decides: a handle or a running label move comes before a drag, and a drag before
    // mere hovering. An armed position line gets no cursor of its own, as just its label can be
    // moved.
    if (m_bLabelMove || m_bOverHandle)
        cursor = &r.cursors[order_lines_resources::kSelect];
    else if (m_bDragging)
        cursor = &r.cursors[order_lines_resources::kMove];
    else if (m_bArmed && m_hoveredLine.type != kOrderLinePosition)
        cursor = &r.cursors[order_lines_resources::kHover];
    if (!cursor)
        return false;
    LoadResources();
    if (m_pOwner && m_pOwner->m_pHost)
        m_pOwner->m_pHost->SetCursor(*cursor);
    return true;
}

void CKLineOrderLines::UpdateTooltip(bool show, int x, int y)
{
    // Stays empty when the tip is to be hidden or the pointer is on a position line away from its
    // handles; sending the empty text removes the tip.
    QString text;
    if (show && InPlotWithEdges(PlotRect(), x, y)) {
        if (HandleA(m_hoveredLine).Contains(x, y) || HandleB(m_hoveredLine).Contains(x, y)) {
            text = LoadTextRes(kTextTipHandle);
            m_bOverHandle = true;
        } else if (m_hoveredLine.type != kOrderLinePosition) {
            text = LoadTextRes(kTextTipLine);
        }
    }
    // The host is told only when the text changes, so moving along a line does not send the same
    // tip again and again.
    if (text != m_lastTooltipText && m_pOwner && m_pOwner->m_pHost)
        m_pOwner->m_pHost->UpdateTipText(text);
    m_lastTooltipText = text;
}

// ---- menus ----

int CKLineOrderLines::TrackMenu(const CPopupMenu& menu, QPoint at) const
{
    CVirtualScreen* host = m_pOwner ? m_pOwner->m_pHost : nullptr;
    // The point is in the owner's coordinates and goes through the host's to the screen's. Without
    // a host it is used as it is.
    const QPoint global = host ? host->mapToGlobal(host->VirtualToHost(m_pOwner, at)) : at;
    return menu.Track(global, host, true);
}

namespace {

// "Place" with left, middle and right, the current slot checked.
std::unique_ptr<CPopupMenu> PlaceMenu(int slot)
{
    auto place = std::make_unique<CPopupMenu>();
    place->AppendItem(CKLineOrderLines::kMenuLeft, LoadTextRes(CKLineOrderLines::kTextLeft));
    place->AppendItem(CKLineOrderLines::kMenuMiddle, LoadTextRes(CKLineOrderLines::kTextMiddle));
    place->AppendItem(CKLineOrderLines::kMenuRight, LoadTextRes(CKLineOrderLines::kTextRight));
    // The three commands must stay consecutive in the order left, middle, right: slot 1 checks the
    // middle one, and the menu methods turn a command back into a slot by subtracting kMenuLeft.
    place->CheckCommand(CKLineOrderLines::kMenuLeft + slot, true);
    return place;
}

}  // namespace

void CKLineOrderLines::ShowLineMenu(const OrderLineInfo& shown)
{
    // The menu's loop may let trade events change the lines: copy first.
    const OrderLineInfo line = shown;
    CPopupMenu menu;
    // Stop-loss and take-profit lines get no such entry, just the change of stops and the
    // placement.
    if (line.type == kOrderLinePendingOrder)
        menu.AppendItem(kMenuCloseOrCancel, LoadTextRes(kTextCancelOrder));
    else if (line.type == kOrderLinePosition)
        menu.AppendItem(kMenuCloseOrCancel, LoadTextRes(kTextClosePosition));
    menu.AppendItem(kMenuModify, LoadTextRes(kTextModifyStops));
    menu.AppendPopup(LoadTextRes(kTextPlace), PlaceMenu(line.labelSlot));
    const int chosen = TrackMenu(menu, QPoint(line.labelRect.left + 1, line.labelRect.bottom));
    const int32_t codeId = m_pOwner ? m_pOwner->m_nCodeId : m_nCodeId;
    if (chosen >= kMenuLeft && chosen <= kMenuRight) {
        // The line is looked up again after the menu, since it may have been removed while the
        // menu was open.
        if (OrderLineInfo* current = FindLine(line.ticket, line.type)) {
            current->labelSlot = chosen - kMenuLeft;
            // LabelX prefers a moved label's ratio to its slot, so the flag must be cleared for
            // the chosen slot to take effect.
            current->labelMoved = 0;
            InvalidateLayer(1);
        }
    } else if (chosen == kMenuCloseOrCancel && m_actions.closeOrCancel) {
        m_actions.closeOrCancel(codeId, line.ticket, line.type);
    } else if (chosen == kMenuModify && m_actions.openDialog) {
        m_actions.openDialog(codeId, line.ticket, line.type);
    }
}

void CKLineOrderLines::ShowAverageMenu(AverageLineInfo& average)
{
    CPopupMenu menu;
    menu.AppendPopup(LoadTextRes(kTextPlace), PlaceMenu(average.labelSlot));
    const int chosen = TrackMenu(menu, QPoint(average.labelRect.left + 1, average.labelRect.bottom));
    if (chosen >= kMenuLeft && chosen <= kMenuRight) {
        // The averages are entries of m_averages, not of the list of lines, so the reference is
        // used directly. They have no dragged position to clear; the slot alone places them.
        average.labelSlot = chosen - kMenuLeft;
        InvalidateLayer(1);
    }
}
