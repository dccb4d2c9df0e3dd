// CTickWnd: the window, its pane stack and coordinates.
#include "chart/intraday/tick_wnd.h"

#include "app/config/config.h"
#include "app/log/log_writer.h"
#include "chart/kline/kline_geometry.h"
#include "data/market_data_interface.h"
#include "data/market_stores.h"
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

CTickWnd::CTickWnd() : m_stack(TickStackStyle())
{
    m_ticks.items.reset(new DetailItem[size_t(kBufferCapacity)]());
    m_ticks.capacity = kBufferCapacity;
    m_ticks.count = -1;
}

CTickWnd::~CTickWnd()
{
    if (!m_bHasProduct || m_nRequestId == 0)
        return;
    SymbolInfo info;
    if (GetData()->Dict().GetSymbolInfo(m_nCodeId, info)) {
        WriteLog(3, "REQ Cancel, ID:%d, CodeID:%d.", static_cast<int>(m_nRequestId), m_nCodeId);
        GetDataInterface()->RequestCancel(m_nRequestId, info.MarketKey(), static_cast<uint32_t>(m_nCodeId));
    }
}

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

void CTickWnd::OnSize(int width, int height)
{
    const bool widthChanged = width != m_nWidth;
    m_nWidth = width;
    m_nHeight = height;
    m_stack.SetSize(width, height);
    LayoutPanes();
    if (m_bHasProduct && widthChanged)
        m_bReloadPending = true;
    const int slotCount = GetTickSlots();
    if (slotCount > 1 && slotCount - m_nRightSpace <= 0)
        m_nRightSpace = slotCount - 2;
}

void CTickWnd::OnDraw(int, paint::Dc*)
{
    // The chart's painting comes with its painting step.
}

void CTickWnd::OnTimer(uint32_t localId)
{
    if (localId != kReloadTimer || !m_bReloadPending)
        return;
    m_bReloadPending = false;
    if (LoadTicks(0, true))
        BuildCursorInfo();
    Redraw();
}

void CTickWnd::SetViewLinks(const ChartViewLinks& links)
{
    m_pView = links.view;
    m_nSlot = links.slot;
    m_pIndicatorStrip = links.indicatorStrip;
    m_pDrawManagers = links.drawManagers;
}

void CTickWnd::ApplySettings()
{
    if (m_stack.IsCreated())
        m_stack.SetBarColour(GetConfig()->DisplayOption(354) == 1 ? 0x1A1A1A : 0xFFFFFF);
}

IChartDrawManager* CTickWnd::DrawManager(int pane) const
{
    static IChartDrawManager none;
    if (m_pDrawManagers && ChartPaneStack::IsPane(pane) && m_pDrawManagers[pane])
        return m_pDrawManagers[pane];
    return &none;
}

void CTickWnd::UpdatePanePixels(int fromPane)
{
    for (int i = std::max(0, fromPane); i < kPaneCount; ++i)
        if (m_stack[i].visible)
            DrawManager(i)->UpdatePixelCoords();
}

void CTickWnd::Redraw()
{
    if (m_pHost)
        m_pHost->InvalidateVirtualWnd(0, this);
}

void CTickWnd::InvalidateLayer(int layer, const paint::Rect& rect)
{
    if (m_pHost && !rect.IsEmpty())
        m_pHost->InvalidateVirtualWnd(layer, this, &rect);
}

void CTickWnd::MeasureAxisText()
{
    const QFont font = FontFromLogFont(GetConfig()->m_fonts[size_t(kAxisFontRecord)]);
    m_nRightStripWidth = QFontMetrics(font).horizontalAdvance(QStringLiteral("8888.88"));
}

bool CTickWnd::AxisOnRight() const { return GetConfig()->DisplayOption(kAxisRightOption) != 0; }

int CTickWnd::GetLeftMargin() const { return AxisOnRight() ? 0 : kMargin; }

int CTickWnd::GetPlotRight() const { return AxisOnRight() ? m_nWidth - kMargin : m_nWidth; }

int CTickWnd::GetAxisLeft() const { return AxisOnRight() ? m_nWidth - kAxisWidth : 0; }

int CTickWnd::GetAxisRight() const { return AxisOnRight() ? m_nWidth : kAxisWidth; }

int CTickWnd::GetTickSlots() const
{
    const int extra =
        !AxisOnRight() && GetConfig()->DisplayOption(kRightStripOption) != 0 ? m_nRightStripWidth : 0;
    if (m_nWidth < kMargin + extra || !(m_dPixelsPerTick > 0.0))
        return 1;
    const double slotCount = (m_nWidth - kMargin - extra) / m_dPixelsPerTick;
    return slotCount >= 1.0 ? int(std::min(slotCount, 1e9)) : 1;
}

int CTickWnd::XToIndex(double x) const
{
    const float t = float((x - GetLeftMargin()) / m_dPixelsPerTick);
    // The slot whose edge lies within 0.01 of the point counts.
    return First() + kline_geometry::RoundFloat(t);
}

uint32_t CTickWnd::GetElementTime(int index) const
{
    if (!HasTicks() || index < m_ticks.oldestIndex || index >= First() + Count())
        return 0;
    return TickAt(index).time;
}

void CTickWnd::LayoutPanes()
{
    m_stack.LayoutPanes();
    m_nTimeStripY = m_stack.Origin(0) + m_stack[0].height + 1;
    UpdatePanePixels(0);
}

void CTickWnd::OnSplitterMoved(int id)
{
    const int above = m_stack.OnSplitterMoved(id);
    if (above < 0)
        return;
    m_nTimeStripY = m_stack.Origin(0) + m_stack[0].height + 1;
    WriteGlobalSnapshot();
    UpdatePanePixels(above);
    Redraw();
}

void CTickWnd::SelectFirstVisibleSubPane()
{
    m_nSelectedSubPane = -1;
    for (int i = 1; i < kPaneCount && m_nSelectedSubPane < 0; ++i)
        if (m_stack[i].visible)
            m_nSelectedSubPane = i;
}

void CTickWnd::SetPaneVisible(int pane, bool visible)
{
    if (!m_stack.SetPaneVisible(pane, visible))
        return;
    WriteGlobalSnapshot();
    if (!visible) {
        if (m_nPickedPane == pane) {
            m_nPickedPane = -1;
            m_pPickedIndicator = nullptr;
        }
        if (m_nSelectedSubPane == pane)
            SelectFirstVisibleSubPane();
    }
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

bool CTickWnd::HitTest(int x, int y, int* pane, int* zone) const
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

int CTickWnd::GetPaneBottom(int pane) const
{
    return ChartPaneStack::IsPane(pane) ? m_stack.Origin(pane) + m_stack[pane].height : 0;
}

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
        points.emplace_back(int(IndexToX(i)),
                            std::isfinite(y) ? kline_geometry::RoundFloat(float(y)) : GetPlotBottom(0));
    }
}
