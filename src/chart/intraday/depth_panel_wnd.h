#pragma once
// CPriceWnd: the depth panel at the top of the chart side panel: the
// product's name, then up to five sell levels above up to five buy levels,
// each row a side label, a level price button and a volume. The quote store
// delivers the best buy and sell prices only: level 1 is filled, the other
// levels and every volume keep their zero. A click on a level price opens
// the order dialog on that level's side. A windowless pane driven by its
// host; UI thread only.

#include "chart/intraday/price_buttons.h"
#include "chart/intraday/tick_list_paint.h"
#include "data/quote_store.h"
#include "ui/virtual/virtual_wnd.h"

#include <cstdint>

class CPriceWnd : public CVirtualWnd, public CPriceButtonEventHandler {
public:
    static constexpr int kLevels = 5;
    static constexpr int kTitleHeight = 40;
    static constexpr int kRowHeight = 20;
    static constexpr int kButtonWidth = 54;
    static constexpr int kDarkBitmap = 442;   // three 54 x 20 frames
    static constexpr int kLightBitmap = 580;
    static constexpr int kButtonFont = 3;
    static constexpr int kMarketPriceText = 6114;  // a price of 1e9
    static constexpr COLORREF kLineColour = 0x474747;

    struct Level {
        float price = 0.0f;
        float volume = 0.0f;
    };

    CPriceWnd();
    ~CPriceWnd() override;

    void Create(CVirtualScreen* host, int width, int height) override;
    void OnSize(int width, int height) override;
    void OnDraw(int layer, paint::Dc* dc) override;
    bool WantsFocus() override { return false; }

    void Refresh();
    void SetProduct(int32_t codeId);
    // A data notice: codeId -1 or the shown product reloads the levels.
    void UpdateData(int32_t codeId, bool newRequest);
    // Settings changed: the buttons and the panel repaint.
    void UpdateLayout();
    // Skin changed: the buttons' bitmaps of the skin.
    void ApplySettings();
    // 1 for products of kind 4 and 8, else 5 (also unknown products).
    int GetRowCount() const;
    // The height the panel needs for its rows.
    int GetPanelHeight() const { return GetRowCount() * 2 * kRowHeight + kTitleHeight; }

    void OnPriceButtonClicked(int id) override;

    void ShowRows();
    void PlaceButtons();
    bool LoadQuote(bool newRequest);
    void LoadLevels();
    // 35, 36 or 37 against the reference at the dictionary's decimals.
    int GetCompareColorIndex(float price, float reference) const;

    // --- state the side panel, the tests and the tools read ---
    CVirtualScreen* m_pHost = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
    bool m_bActive = false;
    bool m_bHasProduct = false;
    int32_t m_nCodeId = 0;
    int m_nPriceDigits = 3;
    MarketInfo m_quote;
    uint32_t m_nRequestId = 0;
    Level m_buy[kLevels];
    Level m_sell[kLevels];
    CPriceButton m_buyButtons[kLevels];   // ids 0 to 4, level 1 first
    CPriceButton m_sellButtons[kLevels];  // ids 5 to 9, level 1 first

private:
    void Redraw();
    int DigitsOfDay() const;
    // Text and colour of one level price; market byte tests 1e9.
    void SetLevelText(CPriceButton& button, float price, bool marketPriceKind, int digits);

    tick_list::TickListText m_text;
};
