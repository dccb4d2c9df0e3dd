#pragma once
// CKLineOrderLines: the account's positions, pending orders, their stop-loss
// and take-profit levels and the lots-weighted average open prices drawn as
// horizontal lines on the price pane of one chart view's K-line chart. The
// lines are a cache of the trade store for the shown product: Rebuild
// replaces them, OnTradeEvent patches one ticket. The pointer arms a line
// under it, picks it with a click, drags a ghost of it and drops it into the
// matching order dialog; the handles move its label sideways; the label's
// icon opens its menu. Drag feedback is drawn from state in the host's
// overlay pass, so a move repaints no layer. UI thread only.

#include "chart/kline/kline_view_links.h"
#include "platform/colorref.h"
#include "platform/paint/gdi_rect.h"

#include <QFontMetrics>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CKLineWnd;
class CPopupMenu;
class TradeProduct;
struct QMR7_CHICANG_INDENT;
struct QMR7_DATA_ORDER;

enum OrderLineType : uint16_t {
    kOrderLinePosition = 0,
    kOrderLinePositionStopLoss = 1,
    kOrderLinePositionTakeProfit = 2,
    kOrderLinePendingOrder = 4,
    kOrderLineOrderStopLoss = 5,
    kOrderLineOrderTakeProfit = 6,
};

// Trade event kinds and events as the hub passes them.
namespace order_line_event {
constexpr uint16_t kPosition = 3;
constexpr uint16_t kOrder = 7;
constexpr uint16_t kRemoved = 0;
constexpr uint16_t kAdded = 1;
constexpr uint16_t kChanged = 2;
}  // namespace order_line_event

struct OrderLineInfo {
    uint16_t direction = 0;  // 1 buy, anything else sell
    uint16_t type = 0;       // OrderLineType
    uint32_t ticket = 0;
    double lots = 0;
    int labelSlot = 0;       // 0 left, 1 middle, 2 right
    float labelRatio = 0;    // x / plot width, while labelMoved
    uint8_t labelMoved = 0;
    double price = 0;
    uint64_t openTime = 0;   // orders the lines only
    QPoint lineStart;        // from the last paint
    QPoint lineEnd;
    paint::Rect labelRect;
    uint8_t ghost = 0;       // a drag copy being drawn
};

struct AverageLineInfo {
    uint16_t side = 0;  // 1 buy positions, 2 sell positions
    double lots = 0;
    int labelSlot = 0;
    double price = 0;
    QPoint lineStart;
    QPoint lineEnd;
    paint::Rect labelRect;
};

// The trade actions a line starts; the hub's chart trade actions unless a
// test records them.
struct OrderLineActions {
    std::function<void(int32_t codeId, uint32_t ticket, int type, double price)> applyDrag;
    std::function<void(int32_t codeId, uint32_t ticket, int type)> openDialog;
    std::function<void(int32_t codeId, uint32_t ticket, int type)> closeOrCancel;
};

class CKLineOrderLines : public IKLineOrderLines {
public:
    // Texts of the labels, tips and menus.
    static constexpr int kTextPosition = 16003;
    static constexpr int kTextOrder = 16009;
    static constexpr int kTextSell = 23410;
    static constexpr int kTextBuy = 23413;
    static constexpr int kTextStopLoss = 30015;
    static constexpr int kTextTakeProfit = 30018;
    static constexpr int kTextTipLine = 33466;
    static constexpr int kTextTipHandle = 33475;
    static constexpr int kTextCancelOrder = 69170;
    static constexpr int kTextClosePosition = 69171;
    static constexpr int kTextModifyStops = 69172;
    static constexpr int kTextPlace = 69173;
    static constexpr int kTextLeft = 69174;
    static constexpr int kTextMiddle = 69175;
    static constexpr int kTextRight = 69176;
    // Menu ids of the line menu.
    enum : int { kMenuCloseOrCancel = 1, kMenuModify = 2, kMenuPlace = 3, kMenuLeft = 4, kMenuMiddle = 5, kMenuRight = 6 };

    static constexpr COLORREF kLineColour = RGB(236, 122, 0);
    static constexpr COLORREF kGhostColour = RGB(255, 0, 255);
    static constexpr COLORREF kAverageColour = RGB(255, 128, 192);
    static constexpr COLORREF kBuyColour = RGB(224, 77, 77);
    static constexpr COLORREF kSellColour = RGB(58, 113, 144);

    // The three show flags from [ChartParas] as the shell loaded them.
    CKLineOrderLines();
    ~CKLineOrderLines() override;
    CKLineOrderLines(const CKLineOrderLines&) = delete;
    CKLineOrderLines& operator=(const CKLineOrderLines&) = delete;

    // Cursors and label pictures, shared by every chart view.
    static void LoadResources();
    static void FreeResources();

    void SetOwner(CKLineWnd* owner) { m_pOwner = owner; }
    CKLineWnd* Owner() const { return m_pOwner; }
    void SetActions(OrderLineActions actions);

    // "JYX" of the chart slot, "DealLine" as default.
    void LoadShowFlag(int slot);
    // Position lines on or off, rebuilt and written to the slot's "JYX";
    // the caller repaints.
    void SetShowTradeLines(int show);
    // The view's toggles; the caller rebuilds.
    void SetShowAverageLines(int show) { m_bShowAverageLines = show != 0; }
    void SetShowPendingLines(int show) { m_bShowPendingLines = show != 0; }
    bool ShowPositionLines() const { return m_bShowPositionLines; }
    bool ShowAverageLines() const { return m_bShowAverageLines; }
    bool ShowPendingLines() const { return m_bShowPendingLines; }

    // Every line of the product from the trade store, moved labels kept in
    // place; no repaint.
    void Rebuild(int32_t codeId) override;
    // One order (kind 7) or position (kind 3) of the shown product was
    // removed (0), added (1) or changed (2); repaints layer 1.
    void OnTradeEvent(uint32_t ticket, uint16_t kind, uint16_t event, int32_t codeId);
    // The lines of one ticket appended; a kept copy of the same ticket and
    // type gives its label place to the new line.
    void AddLines(int32_t codeId, uint32_t ticket, uint16_t kind, const std::vector<OrderLineInfo>* kept);
    // The label place of the kept line of the same ticket and type, if any;
    // `movedOnly`: only a label the trader moved sideways, not its slot.
    static void KeepLabelPlace(OrderLineInfo& line, const std::vector<OrderLineInfo>& kept, bool movedOnly);
    // Colours and pictures are chosen at paint time.
    void UpdateSkin() {}

    const std::vector<std::unique_ptr<OrderLineInfo>>& Lines() const { return m_lines; }
    const AverageLineInfo& Average(int side) const { return m_averages[side == 2 ? 1 : 0]; }
    int Digits() const { return m_nDigits; }
    OrderLineInfo* FindLine(uint32_t ticket, uint16_t type) const;

    // --- painting ---
    void Draw(paint::Dc* dc) override;
    void DrawPriceTags(paint::Dc* dc) override;
    void CollectPriceTagRects(std::vector<paint::Rect>& rects) const override;
    void DrawDragFeedback(paint::Dc* dc) override;

    // --- pointer ---
    bool OnSetCursor(int x, int y) override;
    void OnMouseEnter() override {}
    void OnMouseLeave() override;
    void OnMouseMove(int x, int y) override;
    bool OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    bool OnRButtonUp(int x, int y) override;
    bool IsDragging() const override { return m_bDragging; }
    void ClearHoverIcon();
    bool IsArmed() const { return m_bArmed; }
    bool IsLabelMove() const { return m_bLabelMove; }
    const OrderLineInfo& DragLine() const { return m_dragLine; }

    // --- geometry of the price pane (from the owner chart) ---
    paint::Rect PlotRect() const;
    // The row of a price, rounded as the chart rounds.
    int PriceY(double price) const;
    // Inside the band where lines are painted (tags: bottom included).
    bool InLineBand(int y) const;
    bool InTagBand(int y) const;
    // A line's price tag: its box (text box and 5 pixels) and text; false
    // outside the tag band.
    bool PlaceTag(const OrderLineInfo& line, const QFontMetrics& metrics, paint::Rect& tag, QString& text) const;
    int LabelX(const OrderLineInfo& line) const;
    int AverageLabelX(const AverageLineInfo& average) const;
    static paint::Rect IconRect(const paint::Rect& label);
    // Handle squares A (near the start) and B (near the end) of a line.
    static paint::Rect HandleA(const OrderLineInfo& line);
    static paint::Rect HandleB(const OrderLineInfo& line);

private:
    bool MatchesProduct(const TradeProduct* product, int32_t codeId) const;
    void AppendPositionLines(const QMR7_CHICANG_INDENT& row, std::vector<OrderLineInfo>& out) const;
    void AppendOrderLines(const QMR7_DATA_ORDER& order, std::vector<OrderLineInfo>& out) const;
    void ComputeAverages(int32_t codeId);
    void InvalidateLayer(int layer, const paint::Rect* rect = nullptr) const;
    void InvalidateOverlay(const paint::Rect& rect) const;

    // Painting helpers.
    void DrawLine(paint::Dc* dc, OrderLineInfo& line, COLORREF colour, bool ghost);
    void DrawLabelCells(paint::Dc* dc, const paint::Rect& label, const QString& first, COLORREF firstFill,
                        const QString& second, bool ghost) const;
    struct GhostPictures {
        QImage label;
        uint32_t ticketNo = 0;
        uint16_t type = 0;
        bool white = false;
    };
    const QImage& GhostLabelOf(const OrderLineInfo& line);
    void DrawAverageLine(paint::Dc* dc, AverageLineInfo& average);
    void DrawHandles(paint::Dc* dc, const OrderLineInfo& line) const;
    OrderLineInfo GhostLine() const;
    paint::Rect GhostRect(const OrderLineInfo& ghost) const;
    paint::Rect HandlesRect(const OrderLineInfo& line) const;
    QString CellText(const OrderLineInfo& line) const;

    // Pointer helpers.
    OrderLineInfo* HitTestIcon(int x, int y) const;
    AverageLineInfo* HitTestAverageIcon(int x, int y);
    bool HitTestLine(int x, int y);
    int PickLine(int x, int y);
    void ShowLineMenu(const OrderLineInfo& line);
    void ShowAverageMenu(AverageLineInfo& average);
    int TrackMenu(const CPopupMenu& menu, QPoint at) const;
    void UpdateTooltip(bool show, int x = 0, int y = 0);
    void Cancel(bool restoreLabel);
    QPoint ClampToPlot(int x, int y) const;
    int ClampToLabelSegment(int x) const;
    void MoveLabelTo(int x);

    CKLineWnd* m_pOwner = nullptr;
    OrderLineActions m_actions;
    int32_t m_nCodeId = 0;
    int m_nDigits = 5;
    std::vector<std::unique_ptr<OrderLineInfo>> m_lines;
    AverageLineInfo m_averages[2];
    bool m_bShowPositionLines = false;
    bool m_bShowAverageLines = false;
    bool m_bShowPendingLines = false;
    paint::Rect m_plotRect;

    // Pointer state.
    QPoint m_pressPoint;
    QPoint m_currentPoint;
    bool m_bArmed = false;
    bool m_bDragging = false;
    bool m_bHandlesShown = false;
    bool m_bGhostShown = false;
    bool m_bLabelMove = false;
    bool m_bOverHandle = false;
    int m_nClickCount = 0;
    bool m_bHoverIcon = false;
    uint16_t m_nHoverIconType = 0;
    uint32_t m_nHoverIconTicket = 0;
    OrderLineInfo m_dragLine;
    OrderLineInfo m_hoveredLine;
    QString m_lastTooltipText;
    GhostPictures m_ghostPictures;
};
