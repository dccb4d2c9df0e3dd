#pragma once
// CFenBiWnd: the small tick list of one product, a windowless pane under a
// 25-pixel header showing the newest ticks as 24-pixel rows of time, price
// with a direction arrow, and volume. It copies rows + 1 ticks from the tick
// store when its host passes a product, an activation or a data notice (and
// once after a change of height); the extra, oldest tick is the first row's
// reference. It holds the product's quote subscription and at most one tick
// request. UI thread only.

#include "chart/intraday/tick_list_paint.h"
#include "data/tick_store.h"
#include "ui/virtual/virtual_wnd.h"

#include <cstdint>
#include <functional>

class CFenBiWnd : public CVirtualWnd {
public:
    static constexpr int kHeaderHeight = 25;
    static constexpr int kRowHeight = 24;
    static constexpr uint32_t kReloadTimer = 0;
    static constexpr int kReloadMs = 500;

    CFenBiWnd();
    ~CFenBiWnd() override;

    void Create(CVirtualScreen* host, int width, int height) override;
    void OnSize(int width, int height) override;
    void OnDraw(int layer, paint::Dc* dc) override;
    bool WantsFocus() override { return false; }
    bool OnSetCursor(int, int) override { return false; }
    void OnLButtonDblClk(int x, int y) override;
    void OnTimer(uint32_t localId) override;

    void SetActive(bool active);
    void SetProduct(int32_t codeId);
    // A data notice: codeId -1 or the list's own product reloads.
    void UpdateData(int32_t codeId, bool newRequest);
    // What a double click does, given by the owner; none does nothing.
    void SetFullListToggle(std::function<void()> toggle) { m_toggleFullList = std::move(toggle); }

    bool LoadTicks(bool newRequest);
    int GetRowCount() const;
    // Top of the row of the tick at buffer index i.
    int GetRowTop(int index) const;

    // --- state the tests and the tools read ---
    CVirtualScreen* m_pHost = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
    bool m_bActive = false;
    bool m_bProductSet = false;
    int32_t m_nCodeId = 0;
    int m_nPriceDigits = 3;
    DetailBuffer m_ticks;  // windowStart the first shown tick, count the shown ones (-1 none)
    bool m_bOlderTick = false;
    uint32_t m_nRequestId = 0;
    bool m_bReloadPending = false;

private:
    void DrawBackground(paint::Dc* dc);
    void DrawHeader(paint::Dc* dc);
    void DrawRows(paint::Dc* dc);
    void CancelRequest();
    void Redraw();

    tick_list::TickArrows m_arrows;
    tick_list::TickListText m_text;
    std::function<void()> m_toggleFullList;
};
