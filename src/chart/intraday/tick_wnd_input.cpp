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

constexpr int kPlainValueColour = 36;

}  // namespace

bool CTickWnd::OnSetCursor(int x, int y)
{
    // The resize shape shows over the strip while no button is down, and during a strip drag
    // wherever the pointer goes. A press that began elsewhere does not change the shape when it
    // crosses the strip.
    if ((!m_bButtonDown && InTimeStrip(x, y)) || m_bDraggingTimeStrip) {
        if (m_pHost)
            m_pHost->SetCursorShape(Qt::SizeHorCursor);
        return true;
    }
    return IntradayChartPaneBase::OnSetCursor(x, y);
}

void CTickWnd::OnMouseMove(int x, int y)
{
    if (!HasTicks() || (x == m_nCursorX && y == m_nCursorY))
        return;
    // A strip drag takes the whole move: neither the drawing managers nor the cross cursor hear of
    // it.
    if (m_bDraggingTimeStrip) {
        DragTimeStrip(x);
        return;
    }
    std::vector<paint::Rect> rects;
    // While the band is open the cursor fields stay as they were, so the labels and the data box
    // stand still and only the band's edges need repainting, at the old end point and the new one.
    if (m_bRubberBand) {
        InvalidateRubberBand(rects);
        m_rubberEnd = QPoint(x, y);
        InvalidateRubberBand(rects);
    } else {
        ManagersMouseMove(x, y);
        TrackTitleHover(x, y);
        // The order matters: the old rectangles are collected while the cursor fields and the info
        // rows still describe the old place, then both change, then the new ones are collected.
        // When the pointer leaves the plot the second call adds no data box, and the first one
        // wipes it.
        CollectCursorLayer(rects);
        m_nCursorX = x;
        m_nCursorY = y;
        m_dCursorX = x;
        m_dCursorY = y;
        BuildCursorInfo();
        CollectCursorLayer(rects);
    }
    // Only what the cursor's overlays covered and cover now repaints.
    for (const paint::Rect& r : rects)
        InvalidateLayer(2, r);
}

void CTickWnd::OnMouseWheel(int delta)
{
    // The step is read as a signed 16-bit value from the low word: 120 zooms in and -120 zooms
    // out. A delta of 0xFF88 is positive as an int but its low word is -120, so it zooms out too.
    // Zero does nothing.
    const int16_t low = int16_t(delta & 0xFFFF);
    if (low > 0)
        ZoomIn();
    else if (delta < 0 || low < 0)
        ZoomOut();
}

void CTickWnd::OnLButtonDblClk(int x, int y)
{
    SetCrossCursor(!m_bCrossCursor, true);
    m_nPickedPane = -1;
    m_pPickedIndicator = nullptr;
    int pane = -1;
    // The parameter command is posted only when the double click picked a sub-pane formula and a
    // view is attached; the cross cursor is switched in any case.
    if (HasTicks() && HitTest(m_nCursorX, m_nCursorY, &pane, nullptr) && PickSubPane(pane, x, y) && m_pView)
        m_pView->PostCommand(IChartViewLink::kIndicatorParameters);
    Redraw();
}

void CTickWnd::OnLButtonDown(int x, int y)
{
    // Set even without ticks, because OnSetCursor reads it to tell hovering over the strip from a
    // press begun elsewhere.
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
    // The pick and the drawing managers see the press before the title buttons do. A press on a
    // title button returns here, and one taken by a manager starts no rubber band.
    PickIndicator(x, y);
    const bool taken = ManagersLButtonDown(x, y);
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
    // Tested before HasTicks, so a drag ends even if the ticks went away while the button was
    // held.
    if (m_bDraggingTimeStrip) {
        m_bDraggingTimeStrip = false;
        Redraw();
        return;
    }
    if (!HasTicks())
        return;
    if (m_bRubberBand) {
        // The band only shows where the button went; it selects nothing.
        std::vector<paint::Rect> rects;
        // The edges are collected while the flag is still set, since InvalidateRubberBand adds
        // nothing afterwards. The managers are not told of this release: a band starts only when
        // none of them took the press.
        InvalidateRubberBand(rects);
        m_bRubberBand = false;
        for (const paint::Rect& r : rects)
            InvalidateLayer(2, r);
        return;
    }
    ManagersLButtonUp(x, y);
}

// Moves the cross cursor by one tick and scrolls the window by one when it stands at the edge.
// With the cross cursor off, the first step only switches it on, at the last tick for left and the
// first for right. A cursor outside the window goes to the last tick.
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
                // With ids 100 to 149 on show, a window ending at 148 is loaded, 99 to 148, and
                // the cursor goes to its first tick. A single tick has no neighbour to anchor on,
                // so it anchors on itself and is left out.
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
                // An anchor of -1 means the window already ends at the newest tick. Otherwise 100
                // to 149 becomes 101 to 150 and the cursor goes to the last tick.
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
    // The cursor is placed at the height of the tick's price in the price pane, whichever pane it
    // was in before.
    PlaceCursor(IndexToX(c), PriceToY(TickAt(c).price, 0));
}

void CTickWnd::OnKeyDown(uint32_t key)
{
    // The keys shared with the other charts go first; a key taken there never reaches the cases
    // below.
    if (OnSharedKey(key))
        return;
    switch (key) {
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

// Fills the data box's rows, a label followed by its value. The list is cleared first, so a cursor
// off the plot or beside the ticks leaves it empty. It has to run after each change of the cursor
// or the window, since painting and invalidation only read the list.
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
    // Without a usable previous close, the change and the percentage show dashes in the plain
    // colour and the division is never reached. With a price of 10.5 and a close of 10 the
    // percentage reads 5.00%.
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
    // These kinds end with ten rows, the others go on to fourteen; the box's height follows from
    // the size of the list.
    if (kind == 4 || kind == 8)
        return;
    add(LoadLangString(6027), label);
    add(FormatVolume(tick.volume), label);
    // Kinds 2 and 3 name the amount otherwise; any other kind as kind 1.
    add(LoadLangString(kind == 2 || kind == 3 ? 6112 : 6111), label);
    add(FormatAmount(tick.volume * tick.price), label);
}
