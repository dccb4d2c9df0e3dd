/*
 * Stacks five child panes in one column and keeps their rectangles in step with the container.
 * Create and OnSize store the size, CurrentLayout asks the depth and market panels for their row
 * count and height, and Layout turns these numbers into rectangles. Children and Layout are paired
 * by index, so their orders must agree.
 */
#include "chart/intraday/side_panel_wnd.h"

#include "chart/intraday/depth_panel_wnd.h"
#include "chart/intraday/fen_bi_wnd.h"
#include "chart/intraday/market_panel_wnd.h"
#include "ui/virtual/virtual_screen.h"

#include <algorithm>

CTradeWnd::CTradeWnd() = default;
CTradeWnd::~CTradeWnd() = default;

std::array<CVirtualWnd*, 5> CTradeWnd::Children()
{
    return {m_pPriceWnd, &m_border1, m_pMarketWnd, &m_border2, m_pFenBiWnd};
}

std::array<paint::Rect, 5> CTradeWnd::Layout(int width, int height, int depthRows, int marketHeight)
{
    // With 5 rows and a market height of 100, depth is 240, the market panel runs from 241 to 341,
    // the second border to 342 and the list starts there.
    const int depth = depthRows * 40 + 40;
    const int market = depth + 1;
    const int list = market + marketHeight + 1;
    // The max gives the list an empty rectangle, not an inverted one, when the pane is too short.
    return {paint::Rect(0, 0, width, depth), paint::Rect(0, depth, width, market),
            paint::Rect(0, market, width, market + marketHeight), paint::Rect(0, list - 1, width, list),
            paint::Rect(0, list, width, std::max(list, height))};
}

std::array<paint::Rect, 5> CTradeWnd::CurrentLayout() const
{
    const int rows = m_pPriceWnd ? m_pPriceWnd->GetRowCount() : CPriceWnd::kLevels;
    const int market = m_pMarketWnd ? m_pMarketWnd->GetPanelHeight() : 0;
    return Layout(m_nWidth, m_nHeight, rows, market);
}

void CTradeWnd::Create(CVirtualScreen* host, int width, int height)
{
    m_pHost = host;
    m_nWidth = width;
    m_nHeight = height;
    if (!host)
        return;
    const auto rects = CurrentLayout();
    const auto children = Children();
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i])
            host->AddVirtualWnd(children[i], this, true, rects[i]);
}

void CTradeWnd::OnSize(int width, int height)
{
    m_nWidth = width;
    m_nHeight = height;
    RecalcLayout();
}

void CTradeWnd::RecalcLayout()
{
    if (!m_pHost)
        return;
    const auto rects = CurrentLayout();
    const auto children = Children();
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i])
            m_pHost->MoveVirtualWnd(children[i], rects[i]);
}
