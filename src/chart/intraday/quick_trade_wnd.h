#pragma once
// CTradeWndEx: the quick-trade panel at the top of the tick-list page. From
// top to bottom: the product's name; the last price with its arrow, the
// change and the change percentage; the sell and buy price buttons; the
// trade-mode toggle, the lots edit with its spin arrows and label; eight
// quick-lot buttons; a grid of quote values and the symbol's swap rates;
// optionally the contract's expiry time. A price click opens the order
// dialog (mode 0) or sends a one-click market order (mode 1; mode 2 on a
// double click) through IQuickOrders. A windowless pane with two real edits
// attached through its host; UI thread only.

#include "chart/intraday/price_buttons.h"
#include "chart/intraday/tick_list_paint.h"
#include "data/quote_store.h"
#include "platform/colorref.h"
#include "platform/paint/gdi_rect.h"
#include "ui/virtual/virtual_controls.h"
#include "ui/virtual/virtual_wnd.h"

#include <QFont>
#include <QImage>
#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>

class CFenBiWnd;
class CTradeEdit2;
struct QMR7_DATA_SYMBOL;

class CTradeWndEx : public CVirtualWnd, public CVirtualButtonEventHandler, public CPriceButtonExEventHandler {
public:
    // The product name the title shows (dictionary name of the language).
    QString TitleText() const;
    int32_t CodeId() const { return m_nCodeId; }
    static constexpr int kSellButtonId = 6500, kBuyButtonId = 6501, kModeButtonId = 6502;
    static constexpr int kFirstLotButtonId = 6601;
    static constexpr int kLotButtons = 8;
    static constexpr uint32_t kLotsEditId = 6510, kSlippageEditId = 6511;
    static constexpr int kModeImage = 585;                       // 65 x 40, two frames
    static constexpr int kLotImageTheme = 586, kLotImage = 637;  // 30 x 42, three frames
    static constexpr int kSpinUpBitmap = 690, kSpinDownBitmap = 689;
    // Mode texts: 0 order dialog, 1 one click, 2 double click; the lots label.
    static constexpr int kTextMode0 = 64000, kTextMode2 = 64003, kTextMode1 = 64006, kTextLots = 64009;
    static constexpr int kTextSell = 23561, kTextBuy = 23558;
    // The stand-in disclaimer question and its caption.
    static constexpr int kTextDisclaimerQuestion = 64012, kTextDisclaimerCaption = 64013;
    static constexpr int kSideBuy = 0, kSideSell = 1;

    // The rectangles of the panel for a size, as RecalcLayout places them.
    struct Layout {
        paint::Rect border1, tickList, border2;
        paint::Rect lastPrice, arrow, change, changePercent;
        paint::Rect sellButton, buyButton, modeButton, lotsLabel, lotsEdit, spinUp, spinDown;
        std::array<paint::Rect, kLotButtons> lotButtons;
        // Per row: label, value, label, value.
        std::array<std::array<paint::Rect, 4>, 3> grid;
        paint::Rect expiryLabel, expiryValue;
    };
    static Layout ComputeLayout(int width, int height);

    CTradeWndEx();
    ~CTradeWndEx() override;

    void Create(CVirtualScreen* host, int width, int height) override;
    void OnSize(int width, int height) override;
    void OnDraw(int layer, paint::Dc* dc) override;
    void OnLButtonDown(int x, int y) override;
    bool WantsFocus() override { return false; }

    void SetProduct(int32_t codeId);
    // A quote notice: the product's code or -1 reloads the quote.
    void UpdateData(int32_t codeId);
    // Makes the panel active and renews the quote request.
    void Refresh();
    void SetShowExpiry(bool show);
    // The quick-lot images of the user's theme.
    void UpdateSkin();
    void RecalcLayout();

    bool LoadQuote(bool newRequest);
    void LoadProductInfo();
    void UpdatePriceButtons();
    // 0 none (unchanged); else the rise or fall bitmap of the theme and colour mode.
    int GetPriceTickBitmap(float price, float previous) const;
    // The rise, fall or flat colour of a price against a reference at the
    // dictionary's decimals; direction 1 up, 2 down, 0 unchanged.
    COLORREF GetCompareColor(float price, float reference, int* direction) const;

    // --- trade modes and orders ---
    void OnButtonClicked(int) override {}
    void OnPriceButtonClicked(int id) override;
    void OnPriceButtonDblClk(int id) override;
    void LoadTradeModeTexts();
    // The toggle's text only (the language changed).
    void UpdateModeText();
    void UpdateEnableState();
    void LoadOrderInputs();
    // A trade symbol changed: a slippage above its maximum is cut to it.
    void ClampSlippage(uint32_t symbolId);
    void ToggleTradeMode();
    void CycleTradeMode();
    void PlaceClickOrder(int side);
    void PlaceDoubleClickOrder(int side);
    // The spin's down arrow: never below the minimum lots.
    void StepLots(bool down);
    // "%.2f" of a quick-lot value, "1" for 1.00.
    static QString QuickLotLabel(double lots);

    // The shown product's trade symbol; null without one.
    const QMR7_DATA_SYMBOL* TradeSymbol() const;

    // --- state the view, the tests and the tools read ---
    CVirtualBorderWnd m_border1;
    CVirtualBorderWnd m_border2;
    CPriceButtonEx m_sellButton;
    CPriceButtonEx m_buyButton;
    CPriceButtonEx m_modeButton;
    std::array<CPriceButtonEx, kLotButtons> m_lotButtons;
    QPointer<CTradeEdit2> m_pLotsEdit;
    QPointer<CTradeEdit2> m_pSlippageEdit;
    CFenBiWnd* m_pFenBiWnd = nullptr;  // the view's small tick list; not owned
    CVirtualScreen* m_pHost = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int32_t m_nCodeId = 0;
    int m_nPriceDigits = 0;
    bool m_bHasProduct = false;
    bool m_bActive = false;
    MarketInfo m_quote;
    uint32_t m_nRequestId = 0;
    float m_fPrevBuy = 0.0f;
    float m_fPrevSell = 0.0f;
    QString m_strBuyInterest;   // "%.2f%%" of the symbol's two swap rates
    QString m_strSellInterest;
    double m_dLotStep = 0.01;
    double m_dMinLots = 0.01;
    int m_nQuickLotCount = 0;
    bool m_bShowExpiry = false;
    QString m_strExpiry;
    Layout m_layout{};

private:
    void Redraw();
    // The parts a new quote changes: the last-price row and the grid.
    void RedrawQuote();
    void SetModeTexts(int mode, bool tips);
    void DrawTitle(paint::Dc* dc);
    void DrawLastPrice(paint::Dc* dc);
    void DrawLotsLabel(paint::Dc* dc);
    void DrawExpiry(paint::Dc* dc);
    void DrawQuoteGrid(paint::Dc* dc);
    void DrawEditFrame(paint::Dc* dc);
    void DrawSpinArrow(paint::Dc* dc, const QImage& bitmap, const paint::Rect& rect, bool enabled);
    void DrawArrow(paint::Dc* dc, int direction);
    void PlaceLotsEdit();
    void LoadImages();

    tick_list::TickListText m_text;  // kept lines of the texts drawn
    QFont m_titleFont, m_lastFont, m_smallFont, m_editFont, m_buttonFont, m_gridFont, m_changeFont;
    // Arrows 5644, 5646, 587, 588, 707, 708, 709, 710 in that order.
    std::array<QImage, 8> m_arrows;
    QImage m_spinUp, m_spinDown;
};
