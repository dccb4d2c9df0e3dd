/*
 * Turns presses, moves and releases over one chart pane into drawn objects that can be placed,
 * moved, reshaped, edited and deleted. Moves, reshapes and two-point placements take two clicks,
 * told apart by parity counters; in between, MouseMove updates the points that DrawSelection
 * previews. A finished change goes into the item list, then through UpdatePixelCoords to the
 * renderer and through Save to the pane's file. The current tool, the selected pane and the
 * hovered shape are shared by the panes of a chart kind, so selectedPane decides whose object is
 * meant.
 */
#include "chart/draw/draw_manager.h"

#include "app/config/config.h"
#include "app/lang/lang_public.h"
#include "chart/draw/draw_files.h"
#include "chart/draw/draw_object_dialogs.h"
#include "ui/controls/popup_menu.h"
#include "ui/virtual/virtual_screen.h"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// Pointer positions from the host may lie anywhere (a capture, a pane far
// off): far enough outside any pane, and sums of two stay in range.
constexpr int kPointerLimit = 1 << 20;

// Room around the plot rectangle for the handles (6 x 6 on a point).
constexpr int kOverlayMargin = 4;

constexpr int kEraserCommand = 726;
// The object menu's commands, handled by the chart view.
constexpr int kCommandRemoveSelected = 727;
constexpr int kCommandProperties = 728;
constexpr int kCommandDeleteAll = 729;

// A time from the properties dialog on the files' 32-bit clock; the typed
// time rule then brings it into the data.
uint32_t DialogTime(int64_t t)
{
    // The clamp must come before the cast, which would wrap: -1 would become 4294967295 instead of
    // 0, and 4294967296 would become 0 instead of 4294967295.
    return uint32_t(std::clamp<int64_t>(t, 0, std::numeric_limits<uint32_t>::max()));
}

// A price from the dialog as the objects keep it: beyond the float range it
// saturates; what is no number keeps the old price.
float DialogPrice(double price, float old)
{
    // std::clamp lets NaN through, as each comparison with it is false, so it is caught first. An
    // entry of 1e40 ends as about 3.4e38, the largest float.
    if (std::isnan(price))
        return old;
    const double limit = std::numeric_limits<float>::max();
    return float(std::clamp(price, -limit, limit));
}

void SetPoints(DrawShape& s, QPoint p1, QPoint p2)
{
    s.x1 = p1.x();
    s.y1 = p1.y();
    s.x2 = p2.x();
    s.y2 = p2.y();
}

bool IsRegressionTool(int tool)
{
    return tool == ToolRegressionBand || tool == ToolRegressionChannel || tool == ToolReserved13;
}

// Two-point counters run even-odd-even: a press starts (even before) or
// ends (odd before) what it counts.
bool WasEven(int& counter) { return (counter++ & 1) == 0; }

}  // namespace

CDrawManagerBase::CDrawManagerBase(ChartKind kind, IChartDrawHost* host, int pane,
                                   std::unique_ptr<CShapeRenderer> renderer) :
    m_kind(kind), m_pHost(host), m_pRenderer(std::move(renderer))
{
    m_nPane = pane;
    m_crColor = 0xFF00FF;
    m_pRenderer->SetOwner(host, pane);
}

CDrawPixelConverter CDrawManagerBase::Converter() const
{
    return CDrawPixelConverter(m_kind, m_pHost, m_nPane, m_pStore);
}

// Kept per chart kind, not per manager: arming or dropping a tool in one pane does so for the
// other panes of the kind too.
int CDrawManagerBase::CurrentTool() const { return GetChartDrawState().currentTool[int(m_kind)]; }

void CDrawManagerBase::SetCurrentTool(int tool) const { GetChartDrawState().currentTool[int(m_kind)] = tool; }

DrawShape& CDrawManagerBase::SelectedShape() const { return GetDrawKindState(m_kind).selectedShape; }

void CDrawManagerBase::RefreshPlotRect()
{
    if (!m_pHost)
        return;
    const paint::Rect now = m_pRenderer->ComputePlotRect();
    if (!(now == m_pRenderer->PlotRect()))
        m_pRenderer->SetPlotRect(now);
}

// After Confine the point is also held inside the plot, edges included: with a plot from 50 to
// 400, x = 430 becomes 400. std::max keeps the upper bound from falling below the lower one for an
// inverted rectangle, which std::clamp does not allow.
QPoint CDrawManagerBase::Limit(int x, int y) const
{
    x = std::clamp(x, -kPointerLimit, kPointerLimit);
    y = std::clamp(y, -kPointerLimit, kPointerLimit);
    if (m_bConfined) {
        const paint::Rect& plot = m_pRenderer->PlotRect();
        x = std::clamp(x, plot.left, std::max(plot.left, plot.right));
        y = std::clamp(y, plot.top, std::max(plot.top, plot.bottom));
    }
    return QPoint(x, y);
}

bool CDrawManagerBase::TakePointer(int& x, int& y)
{
    if (!m_pHost)
        return false;
    RefreshPlotRect();
    const QPoint at = Limit(x, y);
    x = at.x();
    y = at.y();
    return true;
}

void CDrawManagerBase::Confine() { m_bConfined = true; }

void CDrawManagerBase::ReleaseConfinement() { m_bConfined = false; }

void CDrawManagerBase::ClipCursorToPane()
{
    if (m_bPlacing || m_bMoving || m_bReshaping)
        Confine();
}

void CDrawManagerBase::InvalidateLayer1() const
{
    CVirtualScreen* screen = m_pHost ? m_pHost->GetDrawScreen() : nullptr;
    if (!screen)
        return;
    paint::Rect r = m_pRenderer->PlotRect();
    r.Inflate(kOverlayMargin, kOverlayMargin);
    screen->InvalidateVirtualWnd(1, m_pHost->GetDrawWindow(), &r);
}

// MouseMove asks for this alone while a gesture runs, so previews can follow the pointer without a
// repaint request for layer 1.
void CDrawManagerBase::InvalidateOverlay() const
{
    CVirtualScreen* screen = m_pHost ? m_pHost->GetDrawScreen() : nullptr;
    if (!screen)
        return;
    paint::Rect r = m_pRenderer->PlotRect();
    r.Inflate(kOverlayMargin, kOverlayMargin);
    screen->InvalidateOverlay(m_pHost->GetDrawWindow(), r);
}

void CDrawManagerBase::Post(uint32_t message, platform::WPARAM wParam,
                            std::unique_ptr<platform::MessagePayload> payload) const
{
    if (QObject* view = m_pHost ? m_pHost->GetDrawView() : nullptr)
        platform::PostWindowMessage(view, message, wParam, 0, std::move(payload));
}

void CDrawManagerBase::Save() const
{
    if (m_pHost)
        SavePaneDrawLines(m_kind, *m_pHost, m_nPane, m_items);
}

// There is no object id: an item is known by its pixel shape, and of several equal ones the first
// is taken. The pointer goes into m_items, so it holds only until that vector changes.
DrawLineItem* CDrawManagerBase::FindSelectedItem()
{
    const DrawShape& selected = SelectedShape();
    for (DrawLineItem& item : m_items)
        if (PixelShapeOf(item).SameObject(selected))
            return &item;
    return nullptr;
}

// The :: is needed, as this member hides the free function of the same name. Run it after a change
// to m_items, so that the renderer and m_shown follow the list.
void CDrawManagerBase::UpdatePixelCoords()
{
    if (m_pHost)
        ::UpdatePixelCoords(Converter(), m_items, *m_pRenderer, &m_shown);
}

void CDrawManagerBase::LoadDrawLines()
{
    if (!m_pHost)
        return;
    LoadPaneDrawLines(m_kind, *m_pHost, m_nPane, m_items, *m_pRenderer, &m_shown, m_pStore);
    InvalidateLayer1();
}

// ---- painting

void CDrawManagerBase::Draw(paint::Dc* dc)
{
    if (!dc || !dc->IsValid() || !m_pHost)
        return;
    m_pRenderer->UpdatePlotRect();
    BeforeDraw();
    m_pRenderer->DrawAll(dc);
}

// The band is drawn with R2_NOTXORPEN, where the screen gets NOT(screen xor pen). On white the
// pen's own colour comes out: NOT(FFFFFF xor FF00FF) = FF00FF. On black its inverse would, so the
// pen is inverted to 00FF00 first, which again shows as FF00FF.
COLORREF CDrawManagerBase::RubberBandColour() const
{
    return GetConfig()->IsWhiteSkin() ? m_crColor : XorColor(m_crColor, 0xFFFFFF);
}

// Shifts a copy of the hovered shape by the way from the press point to the pointer, both in
// m_ptPlace. m_hoverCopy stays as it was, so each preview starts from the original and the shifts
// do not add up.
void CDrawManagerBase::PaintMovePreview(paint::Dc* dc)
{
    DrawShape outline = m_hoverCopy;
    outline.colour = m_crColor;
    QPoint p1(outline.x1, outline.y1), p2(outline.x2, outline.y2);
    m_pRenderer->MoveShape(p1, p2, m_ptPlace[0], m_ptPlace[1], m_ptPlace[2], m_ptPlace[3]);
    SetPoints(outline, p1, p2);
    m_pRenderer->DrawObject(dc, outline);
}

void CDrawManagerBase::PaintReshapePreview(paint::Dc* dc)
{
    DrawShape outline = m_hoverCopy;
    outline.colour = m_crColor;
    SetPoints(outline, {m_ptDrag[0], m_ptDrag[1]}, {m_ptDrag[2], m_ptDrag[3]});
    m_pRenderer->DrawObject(dc, outline);
}

void CDrawManagerBase::DrawSelection(paint::Dc* dc)
{
    if (!dc || !dc->IsValid() || !m_pHost)
        return;
    RefreshPlotRect();
    const int tool = CurrentTool();
    const bool band = m_bPlacing && !m_bReshaping && tool != ToolNone && !IsOnePointTool(tool)
        && (m_ptPlace[0] != m_ptPlace[2] || m_ptPlace[1] != m_ptPlace[3]);
    if (!m_bPreviewShown && !band && !m_bHandlesShown)
        return;
    const int rop = dc->SetROP2(paint::R2_NOTXORPEN);
    if (m_bPreviewShown && m_bMoving)
        PaintMovePreview(dc);
    else if (m_bPreviewShown && m_bReshaping)
        PaintReshapePreview(dc);
    if (band) {
        dc->SaveClip();
        dc->IntersectClipRect(m_pRenderer->PlotRect());
        m_pRenderer->DrawSegment(*dc, RubberBandColour(), m_ptPlace[0], m_ptPlace[1], m_ptPlace[2], m_ptPlace[3]);
        dc->RestoreClip();
    }
    dc->SetROP2(rop);
    // The selected shape is shared across the kind's panes; without the pane test another pane
    // could paint handles for an object that is not in it.
    if (m_bHandlesShown && GetChartDrawState().selectedPane[int(m_kind)] == m_nPane)
        m_pRenderer->DrawHandlesXor(dc, SelectedShape());
}

// ---- pointer

bool CDrawManagerBase::OnLButtonDown(int x, int y)
{
    if (!TakePointer(x, y))
        return false;
    const int tool = CurrentTool();
    if (tool == ToolNone && !m_bHovered && !m_bReshaping)
        return false;
    InvalidateLayer1();
    const CDrawPixelConverter conv = Converter();
    // A press that places a new object is drawn back to the end of the data: with DataEndX at 500,
    // a press at 620 counts as 500. Presses on an object or handle keep their x, so a grab is not
    // displaced.
    if (!m_bHovered && !m_bReshaping && conv.HasElements())
        x = std::min(x, conv.DataEndX());
    if (!m_pRenderer->PtInPlotRect(x, y) && !m_bHovered && !m_bReshaping)
        return false;

    // Tested before the hover state, so an armed one-point tool places its object even on top of
    // another one. Text only marks the place: m_bPlacing stays set until InputText calls
    // FinishDrawing or gives up.
    if (IsOnePointTool(tool)) {
        m_ptPlace[0] = m_ptPlace[2] = conv.SnapX(x);
        m_ptPlace[1] = m_ptPlace[3] = y;
        m_bPlacing = true;
        if (tool == ToolText)
            Post(platform::msg::DrawToolTextInput, platform::WPARAM(m_nPane));
        else
            FinishDrawing();
        return true;
    }

    // The first press opens a gesture, the second closes it. When placing, the closing press does
    // not store its own point: FinishDrawing works with the end that the last MouseMove left in
    // m_ptPlace[2] and m_ptPlace[3].
    if (WasEven(m_nClickCount)) {
        if (m_nPane != 0 && IsRegressionTool(tool)) {
            // WasEven has already counted this press; taking it back (0, 1, then 0 again) makes
            // the next press a first one. The tool stays armed.
            --m_nClickCount;
            Post(platform::msg::DrawToolText, 0,
                 std::make_unique<platform::ValuePayload<QString>>(LoadLangString(kTextInputPrompt)));
            return true;
        }
        m_bPlacing = true;
        Confine();
    } else if (!m_bHovered) {
        FinishDrawing();
        return true;
    }
    m_ptPlace[0] = m_ptPlace[2] = x;
    m_ptPlace[1] = m_ptPlace[3] = y;
    if (!m_bHovered)
        return true;

    // On a hovered object the first press grabs it and the second drops it. m_ptDrag keeps the
    // grab point apart from m_ptPlace, which the dropping press has just overwritten with its own
    // position.
    if (WasEven(m_nMoveCount)) {
        if (tool == ToolEraser) {
            RemoveSelected();
            Post(platform::msg::DrawToolReleased, kEraserCommand);
            return false;
        }
        Confine();
        m_ptDrag[0] = x;
        m_ptDrag[1] = y;
        m_bMoving = true;
    } else if (!DropMovedObject(x, y)) {
        return false;
    }
    // The first press on an object set m_bPlacing above. Left on, it would let MouseMove and
    // DrawSelection show the band of an armed tool during the move.
    m_bPlacing = false;
    return true;
}

// Common end of a move and a reshape: replaces the shape in the renderer, then writes the new
// place into the item and the file. FindSelectedItem must run while the item still has its old
// pixel coordinates, as these are compared with the shared selection.
void CDrawManagerBase::PutSelectedAt(DrawShape shape, bool move)
{
    const CDrawPixelConverter conv = Converter();
    const DrawShape selected = SelectedShape();
    const auto& shapes = m_pRenderer->Shapes();
    // This has to be asked before RemoveShape takes the shape out. An object the renderer was not
    // showing is not added back here, though its item is still updated below.
    const bool shown = std::any_of(shapes.begin(), shapes.end(), [&](const DrawShape& s) { return s.SameObject(selected); });
    m_pRenderer->RemoveShape(selected);
    if (shown) {
        KeepShapeInsideData(conv, shape, move);
        m_pRenderer->AddShape({shape.x1, shape.y1}, {shape.x2, shape.y2}, shape.type, shape.colour, shape.hasText,
                              &shape);
    }
    DrawLineItem* item = FindSelectedItem();
    if (!item)
        return;
    // An arrow is shown 8 pixels left of its point: its model point is
    // where it was put, or every move would carry it further left.
    if (IsArrowTool(shape.type))
        shape.x1 += CDrawPixelConverter::kArrowShift;
    BoundMovedShape(conv, shape, move);
    ShapeToModel(conv, shape, *item);
    item->beginX = shape.x1;
    item->beginY = shape.y1;
    item->endX = shape.x2;
    item->endY = shape.y2;
    UpdatePixelCoords();
    Save();
}

bool CDrawManagerBase::DropMovedObject(int x, int y)
{
    const CDrawPixelConverter conv = Converter();
    m_ptDrag[2] = x;
    m_ptDrag[3] = y;
    // Both x values go through SnapX before the shift is taken, while y stays as pointed. The
    // preview used the unsnapped pointer, so the object can settle a little to the side of its
    // outline.
    m_ptDrag[0] = conv.SnapX(m_ptDrag[0]);
    m_ptDrag[2] = conv.SnapX(m_ptDrag[2]);
    QPoint p1(m_hoverCopy.x1, m_hoverCopy.y1), p2(m_hoverCopy.x2, m_hoverCopy.y2);
    m_pRenderer->MoveShape(p1, p2, m_ptDrag[0], m_ptDrag[1], m_ptDrag[2], m_ptDrag[3]);
    const bool keep = m_pRenderer->PtInPlotRect(p1.x(), p1.y()) || m_pRenderer->PtInPlotRect(p2.x(), p2.y());
    m_bMoving = false;
    m_bPreviewShown = false;
    m_bHovered = false;
    ReleaseConfinement();
    InvalidateOverlay();
    if (!keep) {
        // Both points would leave the plot: the object stays where it was.
        m_bPlacing = false;
        return false;
    }
    DrawShape moved = m_hoverCopy;
    SetPoints(moved, p1, p2);
    PutSelectedAt(moved, true);
    return true;
}

void CDrawManagerBase::HoverDetection(int x, int y)
{
    const bool wasReshaping = m_bReshaping;
    // The shared shape is read right after a hit, and nothing in the manager sets it: HitTest
    // leaves the found object there. The copy holds its original points for the previews and for
    // the final change.
    if (m_pRenderer->HitTest(x, y)) {
        GetChartDrawState().selectedPane[int(m_kind)] = m_nPane;
        DrawShape& selected = SelectedShape();
        m_hoverCopy = selected;
        m_bHovered = true;
        m_bHandlesShown = true;
        m_pRenderer->DrawHandles(nullptr, selected);  // the squares HitHandle reads
        int which = 0;
        // Handle and body exclude each other: on a handle m_bReshaping is set and m_bHovered
        // cleared, so OnLButtonDown takes the press as a grab of one end. m_ptDrag begins with
        // both ends, so that the untouched one keeps its place.
        m_bReshaping = m_pRenderer->HitHandle(which, selected, x, y);
        if (m_bReshaping) {
            m_nMovingEnd = which;
            m_bHovered = false;
            m_nReshapeReleaseCount = 0;
            Confine();
            m_ptDrag[0] = m_hoverCopy.x1;
            m_ptDrag[1] = m_hoverCopy.y1;
            m_ptDrag[2] = m_hoverCopy.x2;
            m_ptDrag[3] = m_hoverCopy.y2;
        } else if (wasReshaping) {
            ReleaseConfinement();
        }
        ShowTip(true, x, y);
        InvalidateOverlay();
        return;
    }
    if (m_bHovered) {
        m_bHovered = false;
        ShowTip(false, x, y);
    }
    if (m_bReshaping) {
        m_bReshaping = false;
        ReleaseConfinement();
    }
    if (m_bHandlesShown) {
        m_bHandlesShown = false;
        InvalidateLayer1();
        InvalidateOverlay();
    }
}

bool CDrawManagerBase::MouseMove(int x, int y)
{
    if (!TakePointer(x, y))
        return false;
    // No new hit test during a placement or move, or crossing another object would change the
    // shared selection that the gesture ends on.
    if (!m_bPlacing && !m_bMoving)
        HoverDetection(x, y);
    if (m_bPlacing) {
        if (m_bReshaping) {
            // Index 0 is the begin point's x and 2 the end point's; each y follows its x. Handle 1
            // thus writes m_ptDrag[2] and m_ptDrag[3].
            const int end = m_nMovingEnd == 0 ? 0 : 2;
            m_ptDrag[end] = x;
            m_ptDrag[end + 1] = y;
            m_lastPointer = QPoint(x, y);
            m_bHandlesShown = false;
            ShowTip(false, x, y);
            m_bPreviewShown = true;
            InvalidateOverlay();
            return true;
        }
        const int tool = CurrentTool();
        if (tool != ToolNone && !IsOnePointTool(tool)) {
            m_ptPlace[2] = x;
            m_ptPlace[3] = y;
            InvalidateOverlay();
        }
    }
    if (m_bMoving) {
        m_ptPlace[2] = x;
        m_ptPlace[3] = y;
        m_bHandlesShown = false;
        ShowTip(false, x, y);
        m_bPreviewShown = true;
        InvalidateOverlay();
    }
    m_lastPointer = QPoint(x, y);
    return m_bPlacing || m_bMoving || m_bReshaping || m_bHovered;
}

bool CDrawManagerBase::LButtonUp(int, int)
{
    if (!m_pHost)
        return false;
    if (CurrentTool() == ToolNone && !m_bHovered && !m_bReshaping)
        return false;
    RefreshPlotRect();
    // The order of the tests matters: releases are counted only during a reshape. The first (count
    // 0) belongs to the press that grabbed the handle and keeps the grab; the second (count 1)
    // calls ApplyReshape, whose success is repainted by the InvalidateLayer1 below.
    if (m_bReshaping && !WasEven(m_nReshapeReleaseCount) && !ApplyReshape())
        return false;
    if (!m_bMoving)
        InvalidateLayer1();
    return true;
}

bool CDrawManagerBase::ApplyReshape()
{
    const bool beginIn = m_pRenderer->PtInPlotRect(m_ptDrag[0], m_ptDrag[1]);
    const bool endIn = m_pRenderer->PtInPlotRect(m_ptDrag[2], m_ptDrag[3]);
    // For a horizontal or vertical line only the begin point counts, so an end lying inside the
    // plot does not save the change; for other types one end inside is enough.
    const bool line = m_hoverCopy.type == ToolHorizontal || m_hoverCopy.type == ToolVertical;
    m_bPreviewShown = false;
    InvalidateOverlay();
    if ((!beginIn && !endIn) || (line && !beginIn)) {
        m_bReshaping = false;
        m_bPlacing = false;
        ReleaseConfinement();
        InvalidateLayer1();
        --m_nReshapeReleaseCount;
        return false;
    }
    const CDrawPixelConverter conv = Converter();
    m_ptDrag[0] = conv.SnapX(m_ptDrag[0]);
    m_ptDrag[2] = conv.SnapX(m_ptDrag[2]);
    DrawShape reshaped = m_hoverCopy;
    SetPoints(reshaped, {m_ptDrag[0], m_ptDrag[1]}, {m_ptDrag[2], m_ptDrag[3]});
    m_bPlacing = false;
    PutSelectedAt(reshaped, false);
    m_bReshaping = false;
    ReleaseConfinement();
    return true;
}

void CDrawManagerBase::FinishDrawing()
{
    if (!m_bPlacing) {
        InvalidateLayer1();
        return;
    }
    const int tool = CurrentTool();
    const auto end = [this] {
        m_bPlacing = false;
        ReleaseConfinement();
        if (!m_bMoving)
            InvalidateLayer1();
        InvalidateOverlay();
    };
    if (m_bReshaping) {
        // The second press of a reshape ends the grab; an armed tool stays
        // armed and places nothing from the grab's points.
        end();
        return;
    }
    // Values outside 0 to ToolDownLeftArrow draw nothing; the eraser is one of them, and its
    // second press on empty ground just ends the tool.
    if (tool < 0 || tool > ToolDownLeftArrow) {
        if (tool == ToolEraser)
            Post(platform::msg::DrawToolReleased, kEraserCommand);
        SetCurrentTool(ToolNone);
        end();
        return;
    }
    const CDrawPixelConverter conv = Converter();
    QPoint begin(m_ptPlace[0], m_ptPlace[1]), finish(m_ptPlace[2], m_ptPlace[3]);
    if (IsOnePointTool(tool)) {
        finish = begin;
    } else {
        begin.setX(conv.SnapX(begin.x()));
        finish.setX(conv.SnapX(finish.x()));
    }
    if (LimitsEndToLastElement() && conv.HasElements())
        finish.setX(std::min(finish.x(), conv.RightBound()));
    // With begin at x 300 and finish at 120 the whole points change places, y included, so such a
    // tool is stored from left to right.
    if (SwapsReversedPoints(tool) && begin.x() > finish.x())
        std::swap(begin, finish);

    DrawLineItem item;
    item.tool = tool;
    item.beginX = begin.x();
    item.beginY = begin.y();
    item.endX = finish.x();
    item.endY = finish.y();
    item.colour1 = item.colour2 = m_crColor;
    if (tool == ToolText) {
        item.colour1 = NewTextColour();
        item.text = m_strText;
        item.font = m_textFont;
    } else if (IsArrowTool(tool)) {
        item.colour1 = NewArrowColour();
    }
    // PixelShapeOf reads the item built so far, so its tool, pixel points and colours must be set
    // before this call.
    ShapeToModel(conv, PixelShapeOf(item), item);
    m_items.push_back(item);
    UpdatePixelCoords();
    Save();
    Post(platform::msg::DrawToolReleased, platform::WPARAM(ToolToCommand(tool)));
    SetCurrentTool(ToolNone);
    end();
}

void CDrawManagerBase::RemoveSelected()
{
    ReleaseConfinement();
    m_bPlacing = m_bMoving = m_bReshaping = false;
    m_bPreviewShown = false;
    m_bHandlesShown = false;
    SetCurrentTool(ToolNone);
    // Zeroed counters make the next press a first one. Without this the eraser's press, already
    // counted in OnLButtonDown, would make the following click look like a second.
    m_nClickCount = m_nMoveCount = m_nReshapeReleaseCount = 0;
    ShowTip(false, 0, 0);
    // The view sends the menu's delete to every pane of the kind: only the
    // pane of the hovered object removes it, so an equal object (same type
    // and pixels) in another pane stays, and no other file is rewritten.
    if (GetChartDrawState().selectedPane[int(m_kind)] == m_nPane) {
        const DrawShape selected = SelectedShape();
        m_pRenderer->RemoveShape(selected);
        const auto it = std::find_if(m_items.begin(), m_items.end(),
                                     [&](const DrawLineItem& item) { return PixelShapeOf(item).SameObject(selected); });
        if (it != m_items.end()) {
            m_items.erase(it);
            Save();
        }
    }
    InvalidateLayer1();
    InvalidateOverlay();
}

// ---- commands on whole objects

QWidget* CDrawManagerBase::DialogOwner() const
{
    return qobject_cast<QWidget*>(m_pHost ? m_pHost->GetDrawView() : nullptr);
}

// Completes a text placement that OnLButtonDown left open, relying on m_ptPlace and m_bPlacing
// being untouched since. The chosen font becomes the next dialog's default, while the colour
// starts at 0x0000FF, red in a COLORREF, each time. On cancel the tool is released and no object
// is made.
void CDrawManagerBase::InputText()
{
    DrawTextDialogValues values;
    values.font = m_textFont;
    values.colour = 0x0000FF;
    if (RunDrawTextDialog(DialogOwner(), values)) {
        m_strText = values.text;
        m_textFont = values.font;
        m_crTextColor = values.colour;
        FinishDrawing();
        return;
    }
    const int tool = CurrentTool();
    if (tool >= 0 && tool <= ToolDownLeftArrow)
        Post(platform::msg::DrawToolReleased, platform::WPARAM(ToolToCommand(tool)));
    SetCurrentTool(ToolNone);
    m_bPlacing = false;
    ReleaseConfinement();
    InvalidateOverlay();
}

bool CDrawManagerBase::OnRButtonUp(int x, int y)
{
    if (!m_pHost || (!m_bHovered && !m_bReshaping))
        return false;
    QPoint global(x, y);
    CVirtualScreen* screen = m_pHost->GetDrawScreen();
    if (screen)
        global = screen->mapToGlobal(screen->VirtualToHost(m_pHost->GetDrawWindow(), global));
    // Texts loaded each time: the language may have changed since.
    CPopupMenu menu;
    menu.AppendItem(kCommandRemoveSelected, LoadLangString(kTextDeleteSelected) + QStringLiteral("(&E)"));
    menu.AppendItem(kCommandDeleteAll, LoadLangString(kTextDeleteAll) + QStringLiteral("(&A)"));
    menu.AppendSeparator();
    menu.AppendItem(kCommandProperties, LoadLangString(kTextProperties) + QStringLiteral("(&P)"));
    // The chart view owns the menu: the choice reaches its command table.
    menu.Track(global, m_pHost->GetDrawView(), false);
    return true;
}

void CDrawManagerBase::DeleteSelected()
{
    if (!m_bHovered && !m_bMoving && !m_bReshaping)
        return;
    RemoveSelected();
    Post(platform::msg::DrawToolReleased, kEraserCommand);
}

void CDrawManagerBase::DeleteAll()
{
    m_bPlacing = m_bMoving = m_bReshaping = false;
    m_bPreviewShown = false;
    m_bHandlesShown = false;
    ReleaseConfinement();
    SetCurrentTool(ToolNone);
    m_pRenderer->ClearShapes();
    if (DeleteAllHidesAstroCycles())
        SetAstroCyclesShown(false);
    // List and m_shown are emptied together so that they stay in step. Save then writes an empty
    // list, so the pane's objects do not come back with the next load.
    m_items.clear();
    m_shown.clear();
    Save();
    InvalidateLayer1();
    InvalidateOverlay();
}

void CDrawManagerBase::EditProperties()
{
    const DrawLineItem* found = FindSelectedItem();
    if (!found || !m_pHost)
        return;
    // A copy, not the pointer, is used across the dialog, since a change to the list meanwhile
    // could leave the pointer dangling. For the same reason the item is searched again afterwards,
    // and the edit is dropped if it has gone.
    const DrawLineItem before = *found;
    const CDrawPixelConverter conv = Converter();
    const bool twoPoints = !IsOnePointTool(before.tool);
    DrawPropertiesDialogValues values;
    values.tool = before.tool;
    uint32_t time = before.beginTime;
    double offset = before.beginOffset;
    // Only the folded time goes into the dialog's values; a confirmed edit sets the item's offset
    // to 0 to match.
    conv.FoldPoint(time, offset);
    values.beginTime = time;
    values.beginPrice = before.beginPrice;
    if (twoPoints) {
        time = before.endTime;
        offset = before.endOffset;
        conv.FoldPoint(time, offset);
        values.endTime = time;
    }
    values.endPrice = before.endPrice;
    // The colour the user chose, as the file keeps it.
    values.colour = before.colour2;
    values.periodKind = PropertiesPeriodKind();
    if (!RunDrawPropertiesDialog(DialogOwner(), values))
        return;
    DrawLineItem* item = FindSelectedItem();
    if (!item)
        return;
    item->beginTime = conv.TypedTime(DialogTime(values.beginTime));
    item->beginOffset = 0.0;
    item->beginPrice = DialogPrice(values.beginPrice, item->beginPrice);
    item->endPrice = DialogPrice(values.endPrice, item->endPrice);
    if (twoPoints) {
        item->endTime = conv.TypedTime(DialogTime(values.endTime));
        item->endOffset = 0.0;
    }
    // An unchanged colour keeps both colours: a text's or arrow's display
    // colour differs from its base colour, and must not become the saved one.
    if (values.colour != before.colour2) {
        item->colour1 = item->colour2 = values.colour;
        if (item->tool == ToolText && m_kind != kChartKLine)
            item->colour1 = XorColor(values.colour, CShapeRenderer::ChartBackground());
    }
    UpdatePixelCoords();
    Save();
    InvalidateLayer1();
}

// Starts from colour2, not from the colour shown, so a repeated call on the same background gives
// the same result. Nothing is saved, as the base colours do not change.
void CDrawManagerBase::ShowTextsInBaseColour()
{
    const COLORREF background = CShapeRenderer::ChartBackground();
    for (DrawLineItem& item : m_items)
        if (item.tool == ToolText)
            item.colour1 = XorColor(item.colour2, background);
    UpdatePixelCoords();
    InvalidateLayer1();
}

// ---- cursor and tip

void CDrawManagerBase::SetCursorOf(DrawCursor which) const
{
    if (CVirtualScreen* screen = m_pHost ? m_pHost->GetDrawScreen() : nullptr)
        screen->SetCursor(DrawCursorOf(m_kind, which));
}

// The order decides: a grabbed handle comes first, then the eraser over an object, a running move,
// a hovered object and last an armed drawing tool. On -1 OnSetCursor returns false and sets
// nothing, as with an eraser away from any object.
int CDrawManagerBase::CursorChoice() const
{
    const int tool = CurrentTool();
    if (m_bReshaping)
        return kCursorSelect;
    if (tool == ToolEraser && m_bHovered)
        return kCursorErase;
    if (m_bMoving)
        return kCursorMove;
    if (m_bHovered)
        return kCursorHover;
    if (tool >= 0 && tool <= ToolDownLeftArrow)
        return kCursorDraw;
    return -1;
}

bool CDrawManagerBase::OnSetCursor(int, int)
{
    const int which = CursorChoice();
    if (which < 0)
        return false;
    SetCursorOf(DrawCursor(which));
    return true;
}

QString CDrawManagerBase::TipText(int tool, float price)
{
    const DrawToolInfo* info = FindDrawTool(tool);
    const QString name = info && info->tipTextId ? LoadLangString(info->tipTextId) : QString();
    return name + QStringLiteral("（") + LoadLangString(kTextPriceInTip) + QStringLiteral("）\r\n")
        + QString::asprintf("%.4f", double(price));
}

void CDrawManagerBase::ShowTip(bool on, int x, int y)
{
    const QString text = on && m_pHost ? TipText(m_hoverCopy.type, m_pHost->YToPrice(y, m_nPane)) : QString();
    QString& last = GetDrawKindState(m_kind).lastTip;
    // The last text is shared by the kind's panes. An equal text ends here, so m_tipRect stays put
    // while the pointer moves at an unchanged price; the price is taken from y, so vertical moves
    // bring a new text.
    if (text == last)
        return;
    last = text;
    m_strTip = text;
    CVirtualScreen* screen = m_pHost ? m_pHost->GetDrawScreen() : nullptr;
    constexpr int kTipReach = 100;
    m_tipRect = QRect();
    if (!text.isEmpty() && screen) {
        const QPoint at = screen->VirtualToHost(m_pHost->GetDrawWindow(), QPoint(x, y));
        m_tipRect = QRect(at - QPoint(kTipReach, kTipReach), at + QPoint(kTipReach, kTipReach));
    }
    if (screen)
        screen->UpdateTipText(text);
}

// ---- colours of new objects

COLORREF CDrawManagerBase::NewTextColour() const { return XorColor(m_crColor, CShapeRenderer::ChartBackground()); }

COLORREF CDrawManagerBase::NewArrowColour() const { return XorColor(m_crColor, CShapeRenderer::ChartBackground()); }

// ---- the three kinds

CFenShiDrawManager::CFenShiDrawManager(IChartDrawHost* host, int pane) :
    CDrawManagerBase(kChartTimeSharing, host, pane, std::make_unique<CFenShiDrawLine>())
{
}

CKlineDrawManager::CKlineDrawManager(IChartDrawHost* host, int pane) :
    CDrawManagerBase(kChartKLine, host, pane, std::make_unique<CKlineDrawLine>()),
    m_crMarker(CShapeRenderer::ChartBackground())
{
}

// These five tools are kept from left to right; the others keep the order in which they were
// drawn.
bool CKlineDrawManager::SwapsReversedPoints(int tool) const
{
    return tool == ToolSpeedLines || tool == ToolGannFan || tool == ToolRegressionBand
        || tool == ToolRegressionChannel || tool == ToolCycleLines;
}

int CKlineDrawManager::PropertiesPeriodKind() const { return m_pHost ? m_pHost->GetPeriodCode() : 0; }

void CKlineDrawManager::ApplyMarkerColor()
{
    // Texts are seen in their own colour, as after a load: the marker colour
    // is the background of the skin the manager was made on, so a text in it
    // would vanish once the trader switched back to that skin.
    for (DrawLineItem& item : m_items) {
        if (IsArrowTool(item.tool))
            item.colour1 = m_crMarker;
        else if (item.tool == ToolText)
            item.colour1 = item.colour2;
    }
    UpdatePixelCoords();
    InvalidateLayer1();
}

// The flag lives in the shared chart state, not in this manager. The reference time is cleared
// before the marks are switched on, so no earlier value carries over.
void CKlineDrawManager::ToggleAstroCycles()
{
    if (GetChartDrawState().astroMarksShown) {
        SetAstroCyclesShown(false);
        InvalidateLayer1();
        return;
    }
    // Pane 0's renderer paints the marks from the next repaint on.
    InvalidateLayer1();
    GetChartDrawState().astroReferenceTime = 0;
    SetAstroCyclesShown(true);
}

void CKlineDrawManager::BeforeDraw() { RescaleCycles(Converter(), m_items, *m_pRenderer, m_shown); }

CTickDrawManager::CTickDrawManager(IChartDrawHost* host, int pane) :
    CDrawManagerBase(kChartTick, host, pane, std::make_unique<CTickDrawLine>())
{
}

// The caller owns the result and gets null for an unknown kind, so it must check before use.
std::unique_ptr<IChartDrawManager> DrawManagerFactory::Create(int chartKind, IChartDrawHost* host, int pane)
{
    switch (chartKind) {
    case kChartKLine: return std::make_unique<CKlineDrawManager>(host, pane);
    case kChartTimeSharing: return std::make_unique<CFenShiDrawManager>(host, pane);
    case kChartTick: return std::make_unique<CTickDrawManager>(host, pane);
    default: return nullptr;
    }
}
