// CTickWnd: the pointer, the wheel, the keys and the cursor info box. Every
// pointer event goes to the drawing manager of each visible pane; a press
// in the time strip under the price pane drags the tick window instead.
#include "chart/intraday/tick_wnd.h"

#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/lang/lang_public.h"
#include "data/price_format.h"
#include "data/server_clock.h"
#include "ui/virtual/virtual_screen.h"


using namespace chart_keys;

namespace {

constexpr COLORREF kChangePercentLabelColour = 0x1F8EC7;
constexpr int kPlainValueColour = 36;

}  // namespace

QPoint CTickWnd::ManagerPoint(int pane, int x, int y) const
{
    if (!DrawManager(pane)->IsDrawingOrMoving())
        return QPoint(x, y);
    return m_stack.ClampToPlot(pane, GetLeftMargin(), GetPlotRight(), QPoint(x, y));
}

bool CTickWnd::OnSetCursor(int x, int y)
{
    if ((!m_bButtonDown && InTimeStrip(x, y)) || m_bDraggingTimeStrip) {
        if (m_pHost)
            m_pHost->SetCursorShape(Qt::SizeHorCursor);
        return true;
    }
    bool set = false;
    for (int pane = 0; pane < kPaneCount; ++pane) {
        if (!m_stack[pane].visible)
            continue;
        const QPoint at = ManagerPoint(pane, x, y);
        set = DrawManager(pane)->OnSetCursor(at.x(), at.y()) || set;
    }
    return set;
}

void CTickWnd::OnMouseEnter() { m_bHover = true; }

void CTickWnd::OnMouseLeave()
{
    m_bHover = false;
    for (int pane = 1; pane < kPaneCount; ++pane)
        for (PaneTitleButton& b : m_stack[pane].buttons)
            b.hover = 0;
    if (m_pHost && m_pHost->IsVirtualWndVisible(this))
        m_pHost->InvalidateLayerRect(2, m_pHost->GetVisibleRect(this));
}

void CTickWnd::TrackTitleHover(int x, int y)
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

void CTickWnd::OnMouseMove(int x, int y)
{
    if (!HasTicks() || (x == m_nCursorX && y == m_nCursorY))
        return;
    if (m_bDraggingTimeStrip) {
        DragTimeStrip(x);
        return;
    }
    if (m_bRubberBand) {
        m_rubberEnd = QPoint(x, y);
        InvalidateLayer(2, paint::Rect(0, 0, m_nWidth, m_nHeight));
        return;
    }
    for (int pane = 0; pane < kPaneCount; ++pane) {
        if (!m_stack[pane].visible)
            continue;
        const QPoint at = ManagerPoint(pane, x, y);
        DrawManager(pane)->OnMouseMove(at.x(), at.y());
    }
    TrackTitleHover(x, y);
    m_nCursorX = x;
    m_nCursorY = y;
    m_dCursorX = x;
    m_dCursorY = y;
    BuildCursorInfo();
    // The cursor's overlays are painted on layer 2.
    InvalidateLayer(2, paint::Rect(0, 0, m_nWidth, m_nHeight));
}

void CTickWnd::OnMouseWheel(int delta)
{
    const int16_t low = int16_t(delta & 0xFFFF);
    if (low > 0)
        ZoomIn();
    else if (delta < 0 || low < 0)
        ZoomOut();
}

void CTickWnd::SetCrossCursor(bool on, bool writeSnapshot)
{
    m_bCrossCursor = on;
    if (writeSnapshot)
        WriteGlobalSnapshot();
    BuildCursorInfo();
}

void CTickWnd::OnLButtonDblClk(int x, int y)
{
    SetCrossCursor(!m_bCrossCursor, true);
    m_nPickedPane = -1;
    m_pPickedIndicator = nullptr;
    int pane = -1;
    if (HasTicks() && HitTest(m_nCursorX, m_nCursorY, &pane, nullptr) && pane >= 1) {
        ChartIndicator& sub = m_subIndicators[pane - 1];
        if (HitIndicator(sub, pane, x, y)) {
            m_nPickedPane = pane;
            m_pPickedIndicator = &sub;
            if (m_pView)
                m_pView->PostCommand(IChartViewLink::kIndicatorParameters);
        }
        m_nSelectedSubPane = pane;
        if (m_pIndicatorStrip)
            m_pIndicatorStrip->UpdateIndicatorList();
    }
    Redraw();
}

bool CTickWnd::PressTitleButtons(int x, int y)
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
        Redraw();
    }
    return false;
}

void CTickWnd::OnLButtonDown(int x, int y)
{
    m_bButtonDown = true;
    if (!HasTicks())
        return;
    if (InTimeStrip(x, y)) {
        m_bDraggingTimeStrip = true;
        m_nDragX = x;
        m_nDragFirstId = 0;
        m_bDragWasRight = false;
        return;
    }
    PickIndicator(x, y);
    bool taken = false;
    for (int pane = 0; pane < kPaneCount; ++pane) {
        if (!m_stack[pane].visible)
            continue;
        const QPoint at = ManagerPoint(pane, x, y);
        taken = DrawManager(pane)->OnLButtonDown(at.x(), at.y()) || taken;
    }
    if (PressTitleButtons(x, y))
        return;
    if (!taken) {
        m_bRubberBand = true;
        m_rubberStart = m_rubberEnd = QPoint(x, y);
        Redraw();
    }
}

void CTickWnd::OnLButtonUp(int x, int y)
{
    m_bButtonDown = false;
    if (m_bDraggingTimeStrip) {
        m_bDraggingTimeStrip = false;
        Redraw();
        return;
    }
    if (!HasTicks())
        return;
    if (m_bRubberBand) {
        // The band only shows where the button went; it selects nothing.
        m_bRubberBand = false;
        InvalidateLayer(2, paint::Rect(0, 0, m_nWidth, m_nHeight));
        return;
    }
    for (int pane = 0; pane < kPaneCount; ++pane) {
        if (!m_stack[pane].visible)
            continue;
        const QPoint at = ManagerPoint(pane, x, y);
        DrawManager(pane)->OnLButtonUp(at.x(), at.y());
    }
}

void CTickWnd::OnRButtonDown(int x, int y)
{
    PickIndicator(x, y);
    Redraw();
}

void CTickWnd::OnRButtonUp(int x, int y)
{
    if (HasTicks())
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

void CTickWnd::StepCursor(bool left)
{
    const int first = First();
    const int last = First() + Count() - 1;
    int c = last;
    if (!m_bCrossCursor) {
        SetCrossCursor(true, true);
        c = left ? last : first;
    } else {
        c = XToIndex(m_dCursorX);
        if (left) {
            if (c < first || c > last) {
                c = last;
            } else if (c == first) {
                // At the left edge the window moves one tick back.
                if (m_nAnchorId == 0)
                    return;
                const bool loaded = Count() > 1 ? SetAnchor(TickId(last - 1), false, false)
                                                : SetAnchor(TickId(last), true, false);
                if (!loaded)
                    return;
                c = First();
            } else {
                --c;
            }
        } else {
            if (c < first || c > last) {
                c = last;
            } else if (c == last) {
                if (m_nAnchorId == -1)
                    return;
                const bool loaded = Count() > 1 ? SetAnchor(TickId(first + 1), false, true)
                                                : SetAnchor(TickId(first), true, true);
                if (!loaded)
                    return;
                c = First() + Count() - 1;
            } else {
                ++c;
            }
        }
    }
    if (!HasTicks())
        return;
    m_dCursorX = IndexToX(c);
    m_dCursorY = PriceToY(TickAt(c).price, 0);
    m_nCursorX = int(m_dCursorX);
    m_nCursorY = int(m_dCursorY);
    BuildCursorInfo();
    Redraw();
    MovePointerToPane(m_pHost, this, QPoint(m_nCursorX, m_nCursorY));
}

void CTickWnd::OnKeyDown(uint32_t key)
{
    if (HandleChartViewKey(m_pView, key, m_bHasProduct && m_bCrossCursor))
        return;
    switch (key) {
    case kEscape:  // a shown cursor hides
        SetCrossCursor(false, true);
        Redraw();
        break;
    case kUp:
        ZoomIn();
        break;
    case kDown:
        ZoomOut();
        break;
    case kLeft:
    case kRight:
        if (HasTicks())
            StepCursor(key == kLeft);
        break;
    case kDelete:
        if (m_pPickedIndicator) {
            if (m_pView)
                m_pView->PostCommand(IChartViewLink::kDeleteSelectedIndicator);
        } else {
            for (int pane = 0; pane < kPaneCount; ++pane)
                if (m_stack[pane].visible)
                    DrawManager(pane)->DeleteSelected();
        }
        break;
    default:
        break;
    }
}

bool CTickWnd::OnChartCommand(int id)
{
    switch (id) {
    case kCommandScrollRight:
        ScrollRight();
        return true;
    case kCommandScrollLeft:
        ScrollLeft();
        return true;
    case kCommandZoomOut:
        ZoomOut();
        return true;
    case kCommandZoomIn:
        ZoomIn();
        return true;
    case kCommandCrossCursor:
        SetCrossCursor(!m_bCrossCursor, true);
        Redraw();
        return true;
    default:
        return false;
    }
}

void CTickWnd::BuildCursorInfo()
{
    m_cursorInfo.clear();
    int pane = -1;
    int zone = -1;
    if (!HasTicks() || !m_bCrossCursor || !HitTest(m_nCursorX, m_nCursorY, &pane, &zone) ||
        zone != ChartPaneStack::kZonePlot)
        return;
    const int i = XToIndex(m_dCursorX);
    if (i < First() || i >= First() + Count())
        return;
    const DetailItem& tick = TickAt(i);
    const CColorManager* colours = GetColorManager();
    const COLORREF label = colours->GetColor(CLR_CHART_2);
    const COLORREF plain = GetConfig()->m_colors[kPlainValueColour];
    const float p = tick.price;
    const float c = m_fPrevClose;
    const bool usable = IsUsableTickPrice(c);
    const COLORREF compare = usable ? GetConfig()->GetPriceCompareColor(2, p, c) : plain;
    auto add = [this](QString text, COLORREF colour) { m_cursorInfo.push_back({std::move(text), colour}); };

    add(LoadLangString(6108), colours->GetColor(CLR_CHART_1));
    add(m_ticks.name, label);
    TimeInfo t;
    GetDisplayTimeFields(int64_t(tick.time), t);
    add(LoadLangString(6025), label);
    add(QString::asprintf("%02d:%02d", t.hour, t.minute), label);
    add(LoadLangString(6026), label);
    add(FormatPrice(p, m_nDigits, false), compare);
    add(LoadLangString(6109), label);
    add(usable ? FormatPrice(p - c, m_nDigits, true) : QStringLiteral("---"), compare);
    add(LoadLangString(6110), kChangePercentLabelColour);
    add(usable ? QString::asprintf("%.2f%%", (double(p) - double(c)) * 100.0 / double(c)) : QStringLiteral("---"),
        compare);

    const int kind = ProductKind();
    if (kind == 4 || kind == 8)
        return;
    add(LoadLangString(6027), label);
    add(FormatVolume(tick.volume), label);
    // Kinds 2 and 3 name the amount otherwise; any other kind as kind 1.
    add(LoadLangString(kind == 2 || kind == 3 ? 6112 : 6111), label);
    add(FormatAmount(tick.volume * tick.price), label);
}
