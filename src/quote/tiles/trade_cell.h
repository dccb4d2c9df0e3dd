#pragma once
// One quick-trade tile of the quote list's tile panel: a windowless element
// of the tile host that keeps one product's last two quotes, the price
// direction of each side, the lots of a one-click order, and trades from its
// sell and buy buttons (the order dialog, or a one-click market order on a
// single or double click, by the trade mode). 198 x 130. UI thread only.

#include "quote/tiles/virtual_skin_button.h"
#include "quote/tiles/virtual_wnd_base.h"
#include "ui/grid/trade_combobox.h"

#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

struct MarketInfo;
class TradeProduct;

// A tile's copy of one quote snapshot.
struct TileQuote {
    int32_t codeId = 0;
    QString code;
    QString code2;  // always the same code
    QString name = QStringLiteral("---");
    int64_t time = 0;  // seconds
    double bid = 0;
    double ask = 0;
    double last = 0;
    double high = 0;
    double low = 0;
    double reference = 0;  // previous close; high and low are coloured against it
    double spread = 0;     // in points
    uint32_t flags = 0;    // byte 0 buy-side hint, byte 1 sell-side hint
};

// Where a tile's trades go: the trading module's order dialog and one-click
// market order. Tests record them instead.
struct TileTradeActions {
    std::function<void(int32_t codeId, int side, double value)> openOrderDialog;
    std::function<bool(int32_t codeId, int side, int slippage, double lots)> sendQuickMarketOrder;
};
// Empty functions restore the module's.
void SetTileTradeActionsForTesting(TileTradeActions actions);

// The tile's lots box: the trade combo with its text put without a report.
class CTileLotsBox : public CTradeCombobox {
public:
    using CTradeCombobox::CTradeCombobox;
    void PutQuietly(const QString& text)
    {
        PutText(text);
        SetLastValidText(text);
    }
};

class CTradeCell : public CVirtualWndBase, public ISkinBtnEventHandler, public ITradeComboboxMessageHandler {
public:
    static constexpr int kWidth = 198;
    static constexpr int kHeight = 130;
    static constexpr int kSellId = 2;
    static constexpr int kBuyId = 1;
    static constexpr int kLotsBoxId = kEmbeddedWindowId;
    static constexpr uint32_t kQuoteMessage = 53024;
    // Rectangles of Layout, by index.
    enum : int {
        kTitle = 0, kBand = 4, kLotsLabel = 5, kLotsBox = 6, kLastRow = 8, kTimeRow = 9, kSellArea = 10,
        kBuyArea = 11, kSellCaption = 12, kBuyCaption = 13, kSellPrice = 14, kBuyPrice = 15, kSellButton = 16,
        kBuyButton = 17, kBottom = 18, kLowBox = 19, kHighBox = 20, kSpreadBadge = 21, kCentre = 22, kRectCount = 23
    };

    CTradeCell();
    ~CTradeCell() override;

    using CVirtualWndBase::Create;
    void Create(QWidget* host, int width, int height);
    void SetSize(int width, int height) override;
    void OnDraw(paint::Dc* dc) override;
    int Select() override;
    int Deselect() override;
    void OnMessage(uint32_t message, platform::WPARAM wParam, platform::LPARAM lParam) override;
    void OnLanguageChanged() override;
    void OnMouseMove(int x, int y) override;
    void OnMouseLeave() override;
    void OnLButtonDown(int x, int y) override;
    int CanStartDrag(int x, int y) override;
    int OnSetCursor(QWidget* window, int hitTest, uint32_t message) override;
    uint64_t SharedLookKey() const override;

    void Layout();
    void ResetQuote();
    bool IsOpenAllowed(const QString& code) const;
    void UpdateButtons(int enable);
    void UpdateLotsEnabled();
    void ApplyTradeSettings();
    void LoadDefaultLots();
    void FillLotsList(const QString& code);
    void ApplyButtonImages();
    void OnDirectionTimer();
    bool HitTestButtons(QPoint point) const;
    void ApplyQuote(const MarketInfo& record);
    // Marks the lots box's record shown (placed when the tile is on screen) or hidden.
    void SetLotsBoxShown(bool shown);

    void OnClick(int id) override;
    void OnDblClick(int id) override;
    void OnComboChanged(int id) override;
    void OnComboKillFocus(int) override {}

    // The image kind of a side's direction (table of the tile's buttons):
    // a skin bitmap kind in the light skin, a shared bitmap kind in the dark.
    static int ButtonImageKind(int id, int direction, bool light, bool colourFlag);

    const TileQuote& Quote() const { return m_cur; }
    const TileQuote& PreviousQuote() const { return m_prev; }
    const paint::Rect& LayoutRect(int index) const { return m_rc[static_cast<size_t>(index)]; }
    CVirtualSkinButton& SellButton() { return m_btnSell; }
    CVirtualSkinButton& BuyButton() { return m_btnBuy; }
    CTileLotsBox* LotsBox() const { return m_pLotsBox.data(); }
    int Digits() const { return m_nDigits; }
    int PipFactor() const { return m_nPipFactor; }
    double Lots() const { return m_dLots; }
    int TradeMode() const { return m_nTradeMode; }
    int IsSelected() const { return m_bSelected; }
    int IsProductTradable() const { return m_bTradable; }
    int SellDirection() const { return m_nSellDir; }
    int BuyDirection() const { return m_nBuyDir; }
    int LastDirection() const { return m_nLastDir; }
    // The image kind each button shows now.
    int SellImageKind() const { return m_nSellImage; }
    int BuyImageKind() const { return m_nBuyImage; }

    int m_nListKey = -1;

private:
    void ApplySideImage(int id);
    void InvalidateLayoutRect(int index);
    bool OnTradeButtonArea(QPoint point) const;
    void Trade(int id, bool doubleClick);
    void DrawBigPrice(paint::Dc* dc, double price, const paint::Rect& rect, COLORREF colour);
    void DrawLowHigh(paint::Dc* dc, bool light, bool colourFlag);
    TradeProduct* Product() const;

    TileQuote m_prev;
    TileQuote m_cur;
    std::array<paint::Rect, kRectCount> m_rc{};
    CVirtualSkinButton m_btnSell;
    CVirtualSkinButton m_btnBuy;
    QPointer<CTileLotsBox> m_pLotsBox;
    int m_bNeedsInit = 1;
    int m_nBuyDir = 0;
    int m_nSellDir = 0;
    int m_bBuyChanged = 0;
    int m_bSellChanged = 0;
    int m_nDigits = 3;
    int m_nPipFactor = 10;
    double m_dLots = 0;
    int m_nTradeMode = 0;
    int m_bSelected = 0;
    int m_bTradable = 0;
    int m_nLastDir = 0;
    double m_dLastRef = 0;
    int m_nSellImage = -1;
    int m_nBuyImage = -1;
    QPoint m_lastMouse{-1, -1};
    int m_nLotsBoxSkin = -1;  // the skin the lots box has its colours for
};
