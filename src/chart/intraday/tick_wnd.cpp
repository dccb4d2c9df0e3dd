// CTickWnd: the window, its pane stack and coordinates.
#include "chart/intraday/tick_wnd.h"

#include "app/config/config.h"
#include "chart/kline/kline_geometry.h"
#include "ui/controls/log_font.h"
#include "ui/virtual/virtual_screen.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

namespace {

// The tick chart keeps a time strip under the price pane, 16 free rows
// under the stack, and sets each pane's grid rows by its height.
ChartPaneStackStyle TickStackStyle()
{
    ChartPaneStackStyle style;
    style.rowsUnderMain = CTickWnd::kTimeStripRows;
    style.rowsUnderStack = 16;
    style.mainGridRows = 4;
    style.subGridRows = 3;
    style.gridRowsByHeight = true;
    return style;
}

constexpr int kAxisFontRecord = 1;
constexpr int kRightStripOption = 286;
constexpr int kAxisRightOption = 290;

}  // namespace

// A count of -1 marks a window that was never loaded; HasTicks() wants more than 0, so it reads as
// empty.
CTickWnd::CTickWnd() : IntradayChartPaneBase(TickStackStyle())
{
    m_ticks.items.reset(new DetailItem[size_t(kBufferCapacity)]());
    m_ticks.capacity = kBufferCapacity;
    m_ticks.count = -1;
}

CTickWnd::~CTickWnd() = default;

// Resets the pane for a host. LoadState runs after the resets and after the stack has its size, so
// the snapshot or the defaults it applies are not wiped again. Without a host no timer is set, and
// a pending reload then has nothing here to start it.
void CTickWnd::Create(CVirtualScreen* host, int width, int height)
{
    m_pHost = host;
    m_nWidth = width;
    m_nHeight = height;
    m_bActive = false;
    m_bHasProduct = false;
    m_nRequestId = 0;
    m_stack.Create(host, this, this);
    m_stack.SetSize(width, height);
    for (ChartIndicator& sub : m_subIndicators)
        sub.ClearLines();
    m_nCursorX = m_nCursorY = -1;
    m_dCursorX = m_dCursorY = -1.0;
    m_nPickedPane = -1;
    m_pPickedIndicator = nullptr;
    m_nSelectedSubPane = -1;
    m_bCrossCursor = false;
    LoadState(nullptr, 0);
    if (host)
        host->SetVirtualTimer(this, kReloadTimer, kReloadMs);
    MeasureAxisText();
}

// Lays the panes out at once but leaves the loading to the timer, so a run of width changes costs
// at most one load per 500 ms tick. A change of height alone loads nothing.
void CTickWnd::OnSize(int width, int height)
{
    const bool widthChanged = width != m_nWidth;
    m_nWidth = width;
    m_nHeight = height;
    m_stack.SetSize(width, height);
    LayoutPanes();
    if (m_bHasProduct && widthChanged)
        m_bReloadPending = true;
    // Keeps two slots for ticks in a narrow window: with 15 slots and a right space of 20, the
    // space becomes 13. The test for more than one slot keeps it from going negative.
    const int slotCount = GetTickSlots();
    if (slotCount > 1 && slotCount - m_nRightSpace <= 0)
        m_nRightSpace = slotCount - 2;
}

void CTickWnd::OnTimer(uint32_t localId)
{
    if (localId != kReloadTimer || !m_bReloadPending)
        return;
    // Cleared before loading, so a reload asked for during the load stays pending for the next
    // tick.
    m_bReloadPending = false;
    if (LoadTicks(0, true))
        BuildCursorInfo();
    Redraw();
}

// The result is the width GetTickSlots takes off beside a left axis when the strip option is on.
void CTickWnd::MeasureAxisText()
{
    const QFont font = FontFromLogFont(GetConfig()->m_fonts[size_t(kAxisFontRecord)]);
    m_nRightStripWidth = QFontMetrics(font).horizontalAdvance(QStringLiteral("8888.88"));
}

bool CTickWnd::AxisOnRight() const { return GetConfig()->DisplayOption(kAxisRightOption) != 0; }
bool CTickWnd::RightStripOption() const { return GetConfig()->DisplayOption(kRightStripOption) != 0; }

int CTickWnd::GetLeftMargin() const { return AxisOnRight() ? 0 : Margin(); }

// Margin() is one pixel more than the axis width, which leaves a free column between plot and
// axis: at width 800 with a 65-pixel axis on the right, the plot ends at 734 and the axis starts
// at 735.
int CTickWnd::GetPlotRight() const { return AxisOnRight() ? m_nWidth - Margin() : m_nWidth; }

int CTickWnd::GetAxisLeft() const { return AxisOnRight() ? m_nWidth - m_nAxisWidth : 0; }

int CTickWnd::GetAxisRight() const { return AxisOnRight() ? m_nWidth : m_nAxisWidth; }

// Whole slots that fit beside the axis, at least 1. Width 800, margin 66 and 4 pixels per tick
// give 183.5, so 183.
int CTickWnd::GetTickSlots() const
{
    const int extra =
        !AxisOnRight() && RightStripOption() ? m_nRightStripWidth : 0;
    // Written as a negated comparison so that a NaN slot width is caught along with zero and
    // negative ones.
    if (m_nWidth < Margin() + extra || !(m_dPixelsPerTick > 0.0))
        return 1;
    const double slotCount = (m_nWidth - Margin() - extra) / m_dPixelsPerTick;
    // The cap keeps the conversion to int in range when the slot width is tiny.
    return slotCount >= 1.0 ? int(std::min(slotCount, 1e9)) : 1;
}

// The index is not clamped to the window; callers check it, as GetPricePoints does.
int CTickWnd::XToIndex(double x) const
{
    const float t = float((x - GetLeftMargin()) / m_dPixelsPerTick);
    // The slot whose edge lies within 0.01 of the point counts.
    return First() + kline_geometry::RoundFloat(t);
}

uint32_t CTickWnd::GetElementTime(int index) const
{
    // Ticks held before the window's start count too, down to oldestIndex; 0 means no time is
    // known.
    if (!HasTicks() || index < m_ticks.oldestIndex || index >= First() + Count())
        return 0;
    return TickAt(index).time;
}

void CTickWnd::LayoutPanes()
{
    m_stack.LayoutPanes();
    // Read from pane 0 after the stack has placed it; an earlier read would give the old position.
    m_nTimeStripY = m_stack.Origin(0) + m_stack[0].height + 1;
    UpdatePanePixels(0);
    LayoutSubPaneTitles(true);
}

void CTickWnd::OnSplitterMoved(int id)
{
    const int above = m_stack.OnSplitterMoved(id);
    if (above < 0)
        return;
    // LayoutPanes does not run on this path, so the time strip has to follow the price pane here.
    m_nTimeStripY = m_stack.Origin(0) + m_stack[0].height + 1;
    WriteGlobalSnapshot();
    UpdatePanePixels(above);
    LayoutSubPaneTitles(true);
    Redraw();
}

void CTickWnd::SetPaneVisible(int pane, bool visible)
{
    // When nothing was applied, neither the snapshot nor the layout is touched.
    if (!ApplyPaneVisible(pane, visible))
        return;
    WriteGlobalSnapshot();
    LayoutPanes();
}

ChartPaneColumns CTickWnd::Columns() const
{
    ChartPaneColumns c;
    c.axisLeft[0] = c.axisLeft[1] = GetAxisLeft();
    c.axisRight[0] = c.axisRight[1] = GetAxisRight();
    c.plotLeft = GetLeftMargin();
    c.plotRight = GetPlotRight();
    return c;
}

// Appends one point per tick from x1's tick up to, but not including, x2's. With the axis on the
// right, 2 pixels per tick and First() at 100, x 10 to 20 gives ticks 105 to 109. If either end
// lies outside the window, nothing is added.
void CTickWnd::GetPricePoints(int x1, int x2, int, std::vector<QPoint>& points) const
{
    if (!m_bHasProduct || !m_stack[0].visible || !HasTicks())
        return;
    const int first = First();
    const int end = First() + Count();
    const int i1 = XToIndex(x1);
    const int i2 = XToIndex(x2);
    if (i1 < first || i1 >= end || i2 < first || i2 >= end || i1 >= i2)
        return;
    for (int i = i1; i < i2; ++i) {
        const double y = PriceToY(TickAt(i).price, 0);
        // A price without a finite row is put on the pane's bottom, so the run keeps one point per
        // tick.
        points.emplace_back(int(IndexToX(i)),
                            std::isfinite(y) ? kline_geometry::RoundFloat(float(y)) : GetPlotBottom(0));
    }
}
