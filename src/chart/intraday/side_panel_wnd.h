#pragma once
// CTradeWnd: the chart side panel, a container pane that stacks the depth
// panel, a 1-pixel border, the market panel, a second border and the small
// tick list from top to bottom, sized by the depth panel's rows and the
// market panel's height. It paints nothing itself. The three panels belong
// to its owner, who sets them before adding the side panel to a host.
// UI thread only.

#include "platform/paint/gdi_rect.h"
#include "ui/virtual/virtual_controls.h"
#include "ui/virtual/virtual_wnd.h"

#include <array>

class CPriceWnd;
class CMarketWnd;
class CFenBiWnd;

class CTradeWnd : public CVirtualWnd {
public:
    CTradeWnd();
    ~CTradeWnd() override;

    void Create(CVirtualScreen* host, int width, int height) override;
    void OnSize(int width, int height) override;
    bool WantsFocus() override { return false; }

    // Moves the children; also after a product change, which may change the
    // depth rows and the market panel's height.
    void RecalcLayout();
    // The rectangles of depth panel, border, market panel, border and tick
    // list for a size, the depth rows and the market height.
    static std::array<paint::Rect, 5> Layout(int width, int height, int depthRows, int marketHeight);

    CPriceWnd* m_pPriceWnd = nullptr;
    CVirtualBorderWnd m_border1;
    CMarketWnd* m_pMarketWnd = nullptr;
    CVirtualBorderWnd m_border2;
    CFenBiWnd* m_pFenBiWnd = nullptr;
    CVirtualScreen* m_pHost = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;

private:
    std::array<CVirtualWnd*, 5> Children();
    std::array<paint::Rect, 5> CurrentLayout() const;
};
