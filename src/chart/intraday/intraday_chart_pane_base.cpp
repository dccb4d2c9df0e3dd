/*
 * Handles what an intraday chart can do without knowing its data or horizontal axis, and calls
 * virtual methods for the rest. Pointer events go pane by pane to the drawing managers of the
 * visible panes, while presses and keys change the picked formula, the selected sub-pane and the
 * cross cursor. These share m_stack, which knows the visible panes, and m_subIndicators, where
 * pane n has entry n - 1 because pane 0 has no formula there. The picked pointer points into that
 * array, so it is set and cleared together with the picked pane's number. Changes end in
 * invalidated layers rather than in direct painting.
 */
#include "chart/intraday/intraday_chart_pane_base.h"

#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/log/log_writer.h"
#include "chart/intraday/intraday_product_digits.h"
#include "chart/intraday/intraday_sub_formulas.h"
#include "data/market_data_interface.h"
#include "data/market_stores.h"
#include "ui/virtual/virtual_screen.h"

#include <algorithm>
#include <cmath>

IntradayChartPaneBase::IntradayChartPaneBase(const ChartPaneStackStyle& style) : m_stack(style) {}

// Without a product or a request id there is nothing to cancel. The cancel needs the market key
// from the dictionary, so a symbol missing there sends none; the same holds for CancelRequest.
IntradayChartPaneBase::~IntradayChartPaneBase()
{
    if (!m_bHasProduct || m_nRequestId == 0)
        return;
    SymbolInfo info;
    if (GetData()->Dict().GetSymbolInfo(m_nCodeId, info)) {
        WriteLog(3, "REQ Cancel, ID:%d, CodeID:%d.", static_cast<int>(m_nRequestId), m_nCodeId);
        GetDataInterface()->RequestCancel(m_nRequestId, info.MarketKey(), static_cast<uint32_t>(m_nCodeId));
    }
}

void IntradayChartPaneBase::CancelRequest()
{
    SymbolInfo info;
    if (GetData()->Dict().GetSymbolInfo(m_nCodeId, info))
        GetDataInterface()->RequestCancel(m_nRequestId, info.MarketKey(), static_cast<uint32_t>(m_nCodeId));
}

// The flag is set even without a product, so it is already right when one is taken later. With a
// product the chart repaints whether or not the load succeeded, but the cursor info is built only
// over loaded data.
void IntradayChartPaneBase::SetActive(bool active)
{
    m_bActive = active;
    if (!m_bHasProduct)
        return;
    if (active) {
        if (LoadShownData())
            BuildCursorInfo();
        Redraw();
    } else {
        CancelRequest();
    }
}

// A lost formula hides its pane through the virtual SetPaneVisible, not through the stack, so that
// the chart's own handling of a hidden pane runs as well.
void IntradayChartPaneBase::ReloadSubPaneFormulas()
{
    const auto& formulas = GetData()->KLineData();
    for (int pane = 1; pane < kPaneCount; ++pane) {
        if (!m_stack[pane].visible)
            continue;
        ChartIndicator& sub = m_subIndicators[pane - 1];
        if (formulas.FindFormular(sub.name))
            ComputeIndicator(sub);
        else
            SetPaneVisible(pane, false);
    }
}

void IntradayChartPaneBase::AssignSubPaneColours()
{
    for (int pane = 1; pane < kPaneCount; ++pane)
        if (m_stack[pane].visible)
            AssignDefaultLineColors(m_subIndicators[pane - 1]);
}

// The links are borrowed: nothing here frees them, and they must outlive their use. A non-null
// drawManagers must hold kPaneCount entries, since DrawManager indexes it by pane; single entries
// may be null.
void IntradayChartPaneBase::SetViewLinks(const ChartViewLinks& links)
{
    m_pView = links.view;
    m_nSlot = links.slot;
    m_pIndicatorStrip = links.indicatorStrip;
    m_pDrawManagers = links.drawManagers;
}

void IntradayChartPaneBase::ApplySettings()
{
    // Before the stack is created this does nothing, so the colour has to be applied once it
    // exists.
    if (m_stack.IsCreated())
        m_stack.SetBarColour(GetConfig()->DisplayOption(354) == 1 ? 0x1A1A1A : 0xFFFFFF);
}

QString IntradayChartPaneBase::GetActiveSubIndicator() const
{
    if (m_nSelectedSubPane < 1 || m_nSelectedSubPane >= kPaneCount)
        return {};
    return m_subIndicators[m_nSelectedSubPane - 1].name;
}

QString IntradayChartPaneBase::GetSelectedIndicator() const
{
    return m_pPickedIndicator ? m_pPickedIndicator->name : QString();
}

// A kept name is taken only while the formula list still has it; otherwise the pane keeps the name
// it has. Only names change here, nothing is computed.
void IntradayChartPaneBase::LoadSettings()
{
    const CUserUsageHabit* habits = GetUserUsageHabit();
    const auto& formulas = GetData()->KLineData();
    for (int pane = 1; pane < kPaneCount; ++pane) {
        if (!habits->HasSubChartIndicator(ChartKind(), m_nSlot, pane))
            continue;
        const QString name = habits->GetSubChartIndicator(ChartKind(), m_nSlot, pane);
        if (!name.isEmpty() && formulas.FindFormular(name))
            m_subIndicators[pane - 1].name = name;
    }
}

// The code is stored before the drawings load, because the managers can ask this object for it
// through GetCodeId. Hidden panes load theirs too, so a pane shown later has them.
void IntradayChartPaneBase::TakeProduct(int32_t codeId, bool keepDrawings)
{
    m_bHasProduct = true;
    m_nCodeId = codeId;
    m_nDigits = GetProductPriceDigits(codeId);
    if (!keepDrawings)
        for (int i = 0; i < kPaneCount; ++i)
            DrawManager(i)->LoadDrawLines();
}

// Never returns null: a bad pane number, absent links or an empty entry give one shared default
// manager, so callers need no check.
IChartDrawManager* IntradayChartPaneBase::DrawManager(int pane) const
{
    static IChartDrawManager none;
    if (m_pDrawManagers && ChartPaneStack::IsPane(pane) && m_pDrawManagers[pane])
        return m_pDrawManagers[pane];
    return &none;
}

// While an object is drawn or moved, a pointer that leaves the plot is held at its edge. At other
// times the point stays raw, or a press on an axis would be pulled onto an object at the plot's
// edge.
QPoint IntradayChartPaneBase::ManagerPoint(int pane, int x, int y) const
{
    if (!DrawManager(pane)->IsDrawingOrMoving())
        return QPoint(x, y);
    return m_stack.ClampToPlot(pane, GetLeftMargin(), GetPlotRight(), QPoint(x, y));
}

bool IntradayChartPaneBase::OnSetCursor(int x, int y)
{
    // Each visible pane may set one; the last that does wins.
    bool set = false;
    for (int pane = 0; pane < kPaneCount; ++pane) {
        if (!m_stack[pane].visible)
            continue;
        const QPoint at = ManagerPoint(pane, x, y);
        set = DrawManager(pane)->OnSetCursor(at.x(), at.y()) || set;
    }
    return set;
}

void IntradayChartPaneBase::ManagersMouseMove(int x, int y)
{
    for (int pane = 0; pane < kPaneCount; ++pane) {
        if (!m_stack[pane].visible)
            continue;
        const QPoint at = ManagerPoint(pane, x, y);
        DrawManager(pane)->OnMouseMove(at.x(), at.y());
    }
}

bool IntradayChartPaneBase::ManagersLButtonDown(int x, int y)
{
    bool taken = false;
    for (int pane = 0; pane < kPaneCount; ++pane) {
        if (!m_stack[pane].visible)
            continue;
        const QPoint at = ManagerPoint(pane, x, y);
        // The call stands left of the || on purpose: with the operands swapped, the panes after
        // the one that took the press would no longer see it.
        taken = DrawManager(pane)->OnLButtonDown(at.x(), at.y()) || taken;
    }
    return taken;
}

void IntradayChartPaneBase::ManagersLButtonUp(int x, int y)
{
    for (int pane = 0; pane < kPaneCount; ++pane) {
        if (!m_stack[pane].visible)
            continue;
        const QPoint at = ManagerPoint(pane, x, y);
        DrawManager(pane)->OnLButtonUp(at.x(), at.y());
    }
}

void IntradayChartPaneBase::ManagersDeleteSelected()
{
    for (int pane = 0; pane < kPaneCount; ++pane)
        if (m_stack[pane].visible)
            DrawManager(pane)->DeleteSelected();
}

void IntradayChartPaneBase::OnMouseEnter() { m_bHover = true; }

void IntradayChartPaneBase::OnMouseLeave()
{
    m_bHover = false;
    // No title button stays framed once the pointer is gone.
    for (int pane = 1; pane < kPaneCount; ++pane)
        for (PaneTitleButton& b : m_stack[pane].buttons)
            b.hover = 0;
    // The visible rectangle is in the host's coordinates, and only layer 2, which holds the title
    // buttons, is repainted.
    if (m_pHost && m_pHost->IsVirtualWndVisible(this))
        m_pHost->InvalidateLayerRect(2, m_pHost->GetVisibleRect(this));
}

void IntradayChartPaneBase::OnRButtonDown(int x, int y)
{
    PickIndicator(x, y);
    Redraw();
}

// Unlike a left press, the first manager that takes the release ends the walk, so at most one menu
// opens. Without shown data the view's menu comes at once, its point converted to host coordinates
// when there is a host.
void IntradayChartPaneBase::OnRButtonUp(int x, int y)
{
    if (HasShownData())
        for (int pane = 0; pane < kPaneCount; ++pane) {
            if (!m_stack[pane].visible)
                continue;
            const QPoint at = ManagerPoint(pane, x, y);
            if (DrawManager(pane)->OnRButtonUp(at.x(), at.y()))
                return;
        }
    if (m_pView)
        m_pView->ShowContextMenu(m_pHost ? m_pHost->VirtualToHost(this, QPoint(x, y)) : QPoint(x, y));
}

void IntradayChartPaneBase::UpdatePanePixels(int fromPane)
{
    for (int i = std::max(0, fromPane); i < kPaneCount; ++i)
        if (m_stack[i].visible)
            DrawManager(i)->UpdatePixelCoords();
}

void IntradayChartPaneBase::DrawManagersLayer(paint::Dc* dc, bool selection) const
{
    for (int i = 0; i < kPaneCount; ++i) {
        if (!m_stack[i].visible)
            continue;
        if (selection)
            DrawManager(i)->DrawSelection(dc);
        else
            DrawManager(i)->Draw(dc);
    }
}

void IntradayChartPaneBase::Redraw()
{
    if (m_pHost)
        m_pHost->InvalidateVirtualWnd(0, this);
}

void IntradayChartPaneBase::InvalidateLayer(int layer, const paint::Rect& rect)
{
    if (m_pHost && !rect.IsEmpty())
        m_pHost->InvalidateVirtualWnd(layer, this, &rect);
}

// Leaves -1 when no sub-pane is visible, which GetActiveSubIndicator answers with an empty name.
void IntradayChartPaneBase::SelectFirstVisibleSubPane()
{
    m_nSelectedSubPane = -1;
    for (int i = 1; i < kPaneCount && m_nSelectedSubPane < 0; ++i)
        if (m_stack[i].visible)
            m_nSelectedSubPane = i;
}

void IntradayChartPaneBase::SetCrossCursor(bool on, bool writeSnapshot)
{
    m_bCrossCursor = on;
    // Written after the flag is set, so that the snapshot holds the new state.
    if (writeSnapshot)
        WriteGlobalSnapshot();
    BuildCursorInfo();
}

// The exact position is kept beside the whole pixels, which are cut and not rounded: 120.7 gives
// 120. The pointer moves last, so whatever that sets off finds the position and the info already
// in place.
void IntradayChartPaneBase::PlaceCursor(double x, double y)
{
    m_dCursorX = x;
    m_dCursorY = y;
    m_nCursorX = int(x);
    m_nCursorY = int(y);
    BuildCursorInfo();
    Redraw();
    MovePointerToPane(m_pHost, this, QPoint(m_nCursorX, m_nCursorY));
}

// The view gets the key first, and the flag passed along tells it whether Escape has a cross
// cursor to hide. Delete goes to a picked formula before drawn objects, and with one picked the
// drawings stay untouched even if there is no view to post to.
bool IntradayChartPaneBase::OnSharedKey(uint32_t key)
{
    if (HandleChartViewKey(m_pView, key, m_bHasProduct && m_bCrossCursor))
        return true;
    if (key == chart_keys::kEscape) {  // a shown cursor hides
        SetCrossCursor(false, true);
        Redraw();
        return true;
    }
    if (key != chart_keys::kDelete)
        return false;
    if (m_pPickedIndicator) {
        if (m_pView)
            m_pView->PostCommand(IChartViewLink::kDeleteSelectedIndicator);
    } else {
        ManagersDeleteSelected();
    }
    return true;
}

// The pane becomes selected even on a miss, and a miss leaves an earlier pick as it was, so
// clearing that is the caller's part. The selection is set before the strip updates, so that
// GetActiveSubIndicator already names the new pane.
bool IntradayChartPaneBase::PickSubPane(int pane, int x, int y)
{
    if (pane < 1 || pane >= kPaneCount)
        return false;
    ChartIndicator& sub = m_subIndicators[pane - 1];
    const bool hit = HitIndicator(sub, pane, x, y);
    if (hit) {
        m_nPickedPane = pane;
        m_pPickedIndicator = &sub;
    }
    m_nSelectedSubPane = pane;
    if (m_pIndicatorStrip)
        m_pIndicatorStrip->UpdateIndicatorList();
    return hit;
}

// Only buttons whose state changes are repainted: going from one button to its neighbour
// invalidates two small rectangles, and moving within a button none.
void IntradayChartPaneBase::TrackTitleHover(int x, int y)
{
    for (int pane = 1; pane < kPaneCount; ++pane) {
        if (!m_stack[pane].visible)
            continue;
        std::vector<PaneTitleButton>& buttons = m_stack[pane].buttons;
        const int owner = PaneTitleButtonAt(buttons, x, y);
        for (size_t i = 0; i < buttons.size(); ++i) {
            PaneTitleButton& b = buttons[i];
            const uint8_t hover = int(i) == owner ? 1 : 0;
            if (hover == b.hover)
                continue;
            b.hover = hover;
            InvalidateLayer(2, paint::Rect(b.left, b.top, b.right, b.bottom));
        }
    }
}

// False does not mean that nothing was hit: an ordinary button toggles, repaints its frame and the
// whole of layer 0, and the walk goes on. Only a parameter button returns true, at once and
// without a repaint here.
bool IntradayChartPaneBase::PressTitleButtons(int x, int y)
{
    for (int pane = 1; pane < kPaneCount; ++pane) {
        if (!m_stack[pane].visible)
            continue;
        std::vector<PaneTitleButton>& buttons = m_stack[pane].buttons;
        const int owner = PaneTitleButtonAt(buttons, x, y);
        if (owner < 0)
            continue;
        PaneTitleButton& b = buttons[size_t(owner)];
        b.pressed ^= 1;
        if (b.parameter) {
            m_nPickedPane = pane;
            m_pPickedIndicator = &m_subIndicators[pane - 1];
            if (m_pView)
                m_pView->PostCommand(IChartViewLink::kIndicatorParameters);
            return true;
        }
        InvalidateLayer(2, paint::Rect(b.left, b.top, b.right, b.bottom));
        InvalidateLayer(0, paint::Rect(0, 0, m_nWidth, m_nHeight));
    }
    return false;
}

// The outputs are written only on a hit, and either pointer may be null.
bool IntradayChartPaneBase::HitTest(int x, int y, int* pane, int* zone) const
{
    int p = 0;
    int z = 0;
    if (!m_stack.HitTest(x, y, Columns(), p, z))
        return false;
    if (pane)
        *pane = p;
    if (zone)
        *zone = z;
    return true;
}

int IntradayChartPaneBase::GetPaneBottom(int pane) const
{
    return ChartPaneStack::IsPane(pane) ? m_stack.Origin(pane) + m_stack[pane].height : 0;
}

// The stack reports true only for a changed flag, so panes already in the wanted state are not
// counted. With panes 0 and 2 visible and n = 4, panes 1 and 3 are shown and take the first two
// candidates. When the candidates run out, a pane keeps its old name and is not marked. Marks are
// only ever set, so the caller passes fresh cleared and computes the marked formulas.
bool IntradayChartPaneBase::ApplyPaneCount(int n, bool (&fresh)[kPaneCount])
{
    int visible = m_stack.VisibleCount();
    if (visible == n)
        return false;
    if (visible > n) {
        for (int pane = kPaneCount - 1; pane >= 0 && visible > n; --pane)
            if (m_stack.SetPaneVisible(pane, false))
                --visible;
    } else {
        QStringList shown;
        for (int pane = 1; pane < kPaneCount; ++pane)
            if (m_stack[pane].visible)
                shown << m_subIndicators[pane - 1].name;
        // One walk over the list: each newly shown pane takes the next
        // qualifying formula, so two panes never get the same one.
        const QStringList candidates = SubPaneFormulaCandidates(shown);
        qsizetype next = 0;
        for (int pane = 0; pane < kPaneCount && visible < n; ++pane) {
            if (!m_stack.SetPaneVisible(pane, true))
                continue;
            ++visible;
            if (pane > 0 && next < candidates.size()) {
                m_subIndicators[pane - 1].name = candidates[next++];
                fresh[pane] = true;
            }
        }
    }
    // The pick is dropped, not handed to another pane; the selection, in contrast, passes to the
    // first visible sub-pane.
    if (m_nPickedPane >= 0 && !m_stack[m_nPickedPane].visible) {
        m_nPickedPane = -1;
        m_pPickedIndicator = nullptr;
    }
    if (m_nSelectedSubPane >= 1 && !m_stack[m_nSelectedSubPane].visible)
        m_nSelectedSubPane = -1;
    if (m_nSelectedSubPane < 1)
        SelectFirstVisibleSubPane();
    return true;
}

bool IntradayChartPaneBase::ApplyPaneVisible(int pane, bool visible)
{
    if (!m_stack.SetPaneVisible(pane, visible))
        return false;
    if (!visible) {
        if (m_nPickedPane == pane) {
            m_nPickedPane = -1;
            m_pPickedIndicator = nullptr;
        }
        // The stack has already hidden the pane, so this search cannot choose it again.
        if (m_nSelectedSubPane == pane)
            SelectFirstVisibleSubPane();
    }
    return true;
}

// The pane must be 1 to 4, as nothing checks the index. Lines win over the volume, even for VOL;
// without them a maxVolume of 1200 gives [0, 1200]. Each end that is not finite becomes 0 by
// itself.
void IntradayChartPaneBase::SubPaneRange(int pane, float maxVolume, double& lo, double& hi) const
{
    lo = hi = 0.0;
    const ChartIndicator& sub = m_subIndicators[pane - 1];
    double subLo = 0.0;
    double subHi = 0.0;
    if (IndicatorValueRange(sub, subLo, subHi)) {
        lo = std::isfinite(subLo) ? subLo : 0.0;
        hi = std::isfinite(subHi) ? subHi : 0.0;
    } else if (sub.name == QLatin1String("VOL")) {
        hi = maxVolume;
    }
}

void IntradayChartPaneBase::DrawCursorInfo(paint::Dc* dc, const QFont& font, int rowHeight, QPoint origin, int width)
{
    // This small struct lives for one call and only points to the caches, which are members so
    // that their contents last from one paint to the next.
    const GridKeptText kept{m_infoLines, m_infoGlyphs, &m_infoPictures, true};
    DrawCursorInfoBox(dc, font, rowHeight, origin, width, m_cursorInfo, &kept);
}
