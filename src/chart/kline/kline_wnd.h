#pragma once
// CKLineWnd: the K-line chart of a chart view, a windowless pane of the
// view's host. It shows one product at one period in up to five panes (the
// price pane with the time axis under it, four sub-panes), keeps an anchor
// time instead of a scroll position and asks the bar store for the bars
// around it on every move; bars the store lacks arrive later with notice 6,
// which the view passes to UpdateData. The layout and mapping arithmetic is
// in kline_geometry.h. UI thread only.

#include "chart/kline/chart_cursor_pieces.h"
#include "chart/kline/chart_draw_managers.h"
#include "chart/kline/chart_indicator.h"
#include "chart/kline/chart_state.h"
#include "chart/kline/kline_geometry.h"
#include "chart/kline/kline_paint_rules.h"
#include "chart/kline/kline_paint_style.h"
#include "chart/kline/kline_period_table.h"
#include "data/kline_store.h"
#include "data/quote_store.h"
#include "platform/paint/gdi_rect.h"
#include "ui/controls/gif_player.h"
#include "ui/virtual/virtual_controls.h"
#include "ui/virtual/virtual_wnd.h"

#include <QCursor>
#include <QFont>
#include <QFontMetrics>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class LayerFills;
class QRegion;
struct VirtualLayerInfo;

class CFormularContent;
class CVirtualScreen;
class IChartIndicatorStrip;
class IChartViewLink;
class IKLineOrderLines;
struct ChartViewLinks;
class IKLineTitleStrip;

// One item of a pane's title band: a formula's name (its parameters button)
// or the value of one of its lines. The layout places them; the mouse sets
// hot and flips toggle; the painter draws them and skips the curve of a line
// whose toggle is 0.
struct TitleItem {
    paint::Rect rect;
    uint8_t hot = 0;
    uint8_t parametersButton = 0;
    uint8_t withImages = 1;
    uint8_t toggle = 1;
    QString text;  // as laid out
    int line = -1;  // value items: the line's index in the formula's lines
};

struct KLinePane {
    int visible = 0;
    int height = 0;
    double weight = 0.8;
    int hasSplitter = 0;
    int splitterY = 0;  // the 1-pixel bar above the pane
    std::unique_ptr<CVirtualSplitterWnd> splitter;
    double minValue = 0.0;  // axis units
    double maxValue = 0.0;
    int gridCount = 3;
    double gridFirst = 0.0;  // pane 0
    double gridStep = 0.0;   // pane 0
    // -1 the whole pane, a bar offset from there on, -2 nothing pending.
    int repaintFrom = -2;
    std::vector<TitleItem> titleItems;
};

struct KLineOverlay {
    int32_t codeId = 0;
    KLineBuffer buffer;
    uint32_t requestId = 0;
};

class CKLineWnd : public CVirtualWnd, public CVirtualSplitterWndEventHandler, public IChartDrawHost {
public:
    static constexpr int kPaneCount = kline_geometry::kPaneCount;
    static constexpr int kDefaultRightSpace = 20;
    // A value item's text starts after its check box (3 + 10 + 1 pixels).
    static constexpr int kTitleCheckBoxWidth = 14;
    enum ChartStyle { kCandles = 0, kOhlcBars, kTower, kOpenLine, kCloseLine, kHighLine, kLowLine };

    CKLineWnd();
    ~CKLineWnd() override;
    CKLineWnd(const CKLineWnd&) = delete;
    CKLineWnd& operator=(const CKLineWnd&) = delete;

    // --- pane slots ---
    void Create(CVirtualScreen* host, int width, int height) override;
    void Detach() override;  // leaves the list of K-line charts
    void OnSize(int width, int height) override;
    void OnDraw(int layer, paint::Dc* dc) override;
    void OnTimer(uint32_t localId) override;
    void OnSplitterMoved(int id) override;

    // --- model and settings ---
    void SetActive(int active);
    void SetProduct(int32_t codeId, int keepDrawings);
    void SetPeriod(int code, int takeMultiple);
    void SetChartStyle(int style);
    void SetCoordinateType(int type);
    void SetReverseAxis(int on);
    void SetReverseSubPanes(int on);
    void SetOverlayProduct(int32_t codeId);
    void RemoveSelectedOverlay();
    // Every overlaid product goes: the price axis again, the slot's overlay habit 0.
    void RemoveAllOverlays();
    void LoadReferenceLines();
    void Redraw();
    int GetPeriodIndex() const { return kline_period::GetPeriodIndex(uint32_t(m_nPeriod)); }
    kline_period::CustomMultiples Multiples() const { return {m_nCustomMinutes, m_nCustomHours, m_nCustomDays}; }
    // Every created chart, in creation order.
    static const std::vector<CKLineWnd*>& AllCharts();

    // --- layout, mapping, hit testing ---
    int GetLeftMargin() const override;
    int GetPlotRight() const override;
    int GetAxisLeft() const;
    int GetAxisRight() const;
    // Pixels the price axis is wider than its 60 because a label needs them
    // in the axis font; FitAxisWidth sets them from the shown ranges and
    // quote and tells whether they changed.
    int AxisExtra() const { return m_nAxisExtra; }
    bool FitAxisWidth();
    int BarToX(int barIndex) const override;
    int XToBar(int x) const override;
    int GetCapacity() const;
    int GetPaneTop(int pane) const override;
    int GetPaneBottom(int pane) const override;
    int GetPlotTop(int pane) const override;
    int GetPlotBottom(int pane) const override;
    int GetPlotHeight(int pane) const;
    double ValueToAxis(float value, int raw, int bufferIndex) const override;
    double PriceToY(float axisValue, int pane) const override;
    // PriceToY as a pixel row (a NaN value gives the pane's base row).
    int PriceToPixel(float axisValue, int pane) const;
    // The price pane's row of a bar price, as the price points give it.
    int PricePointRow(float price) const { return PriceToPixel(static_cast<float>(ValueToAxis(price, 0, -1)), 0); }
    // The bars of the price points from x1 up to x2: false when the window
    // shows none of them or the range leaves the loaded bars.
    bool PricePointRange(int x1, int x2, int& first, int& last) const;
    float YToAxis(double y, int pane) const override;
    float YToPrice(double y, int pane) const override;
    // The same in double precision (a dropped order line's price).
    double YToPriceExact(double y, int pane) const;
    bool HitTest(int x, int y, int& pane, int& zone) const;
    void LayoutPanes();
    void SetSplitterLimits();
    void SetPaneVisible(int pane, int visible);
    int CompareBarTime(uint32_t a, uint32_t b) const;
    int GetValueDigits(int pane, int upper) const;
    // A horizontal run straight into the host's layer, only over pixels of
    // the chart background; style 2 dashes 3 on, 3 off. With a drawing
    // context, only inside its clip. The number of positions visited.
    int DrawLineBehindBars(int layer, int xFrom, int xTo, int y, COLORREF colour, int style,
                           paint::Dc* clip = nullptr);
    void DrawBackground(paint::Dc* dc);
    void GetPricePoints(int x1, int x2, int kind, std::vector<QPoint>& points) const override;
    void GetPriceBandPoints(int x1, int x2, std::vector<QPoint>& closes, std::vector<QPoint>& highs,
                            std::vector<QPoint>& lows) const override;
    // The drawing tools' plot rectangle: the title band is inside the
    // insets the tools add, so the offset is 0; the data count is the index
    // past the last shown bar, as BarToX counts.
    int GetPaneTitleOffset(int pane) const override;
    int GetChartWidth() const override { return m_nWidth; }
    int GetDataCount() const override;
    double GetElementPitch() const override { return m_nBarWidth + m_nGap; }
    int GetBarWidth() const override { return m_nBarWidth; }
    // The drawing tools' element axis: the visible bars.
    int GetFirstVisible() const override { return m_buffer.windowStart; }
    int GetVisibleCount() const override { return HasBars() ? m_buffer.count : 0; }
    uint32_t GetElementTime(int index) const override
    {
        return HasBars() && index >= 0 && index < m_buffer.windowStart + m_buffer.count ? BarTime(index) : 0;
    }
    int GetCoordinateType() const override { return m_nCoordinateType; }
    float GetFirstVisibleOpen() const override { return HasBars() ? m_buffer.bars[m_buffer.windowStart].open : 0.0f; }
    int32_t GetCodeId() const override { return m_nCodeId; }
    int GetPeriodCode() const override { return m_nPeriod; }
    int GetCustomMultiple() const override { return kline_period::MultipleOf(uint32_t(m_nPeriod), Multiples()); }
    CVirtualWnd* GetDrawWindow() const override { return const_cast<CKLineWnd*>(this); }
    CVirtualScreen* GetDrawScreen() const override { return m_pHost; }
    QObject* GetDrawView() const override;

    // --- loading, ranges, refresh ---
    // mode 1 is the flipped second pass; 1 when bars are present.
    int RequestBars(int mode, uint8_t newId, int overlayNewId, int zoom);
    int RequestOverlayBars(int32_t codeId, uint8_t newId);
    // The view's notices: -1 refresh, the shown product, or an overlay.
    void UpdateData(int32_t codeId, int active);
    void ComputePaneRange(int pane);
    void SetDefaultLineColours(ChartIndicator& indicator) const;
    void RecalcRanges();
    void MeasureInfoWidth();
    void ArmLinkage();

    // --- mouse, keys and the cross cursor ---
    bool OnSetCursor(int x, int y) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnMouseMove(int x, int y) override;
    void OnMouseWheel(int delta) override;
    void OnLButtonDblClk(int x, int y) override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnRButtonDown(int x, int y) override;
    void OnRButtonUp(int x, int y) override;
    void OnKeyDown(uint32_t key) override;
    void SetViewLinks(const ChartViewLinks& links);
    // Invalidates what the cross cursor, its labels, the data box and, with
    // the cursor shown, the title strips cover.
    void RepaintCursorLayer();
    // The data box's items for the bar under the cross cursor.
    void BuildCursorInfo();
    // Rise, fall or flat colour of value against reference, within a tenth
    // of the product's last digit.
    COLORREF GetChangeColour(float value, float reference) const;
    // The day of the bar under the cross cursor on day, week and month
    // charts; 0 otherwise.
    uint32_t GetCursorDay() const;

    // --- title strips ---
    // The price pane's items, one vector per main formula; with keepFlags
    // and the same counts the old items' flags carry over.
    void LayoutMainTitle(bool keepFlags);
    void LayoutPaneTitle(bool keepFlags, int pane);
    // The price pane and every visible sub-pane.
    void LayoutTitles(bool keepFlags);
    // The formula's name with its parameters of the chart's period: "MACD(12,26,9)".
    QString IndicatorLabel(const QString& name) const;
    // The text of a line's value at bar b.
    QString LineValueText(const ChartIndicator& indicator, int line, int bar) const;
    // The bar whose values the titles show: under the cross cursor, else the newest shown.
    int TitleBar() const;
    static bool IsValueLine(const IndicatorLine& line);
    void CollectMainTitleRects(std::vector<paint::Rect>& rects) const;
    void CollectTitleRects(std::vector<paint::Rect>& rects, int pane) const;
    QString OverlayTitleName(int overlay) const;
    // "K", "BAR", "TWR", "OPEN", "CLOSE", "HIGH", "LOW" by chart style.
    static QString ChartStyleTitle(int style);

    // --- picking ---
    // Main formula whose laid-out name item holds the point; null when none.
    ChartIndicator* HitMainTitle(int x, int y) const;
    bool HitPaneTitle(int pane, int x, int y) const;
    KLineOverlay* HitOverlayTitle(int x, int y) const;
    bool HitOverlayBars(int overlay, int x, int y) const;
    // A curve, stick or dot of the formula within 5 pixels of the point.
    bool HitIndicatorLine(const ChartIndicator& indicator, int pane, int x, int y) const;
    // Presses: the formula or overlay under the point becomes the picked one.
    void PickIndicator(int x, int y);

    // --- formulas ---
    int GetPaneCount() const;
    uint32_t BarTimeAt(int index) const { return BarTime(index); }
    QStringList GetMainIndicators() const;
    QString GetActiveSubIndicator() const;
    QString GetSelectedIndicator() const;
    // A main-chart formula joins the price pane (alone unless the overlay
    // mode is on); another goes to the selected sub-pane.
    void SetIndicator(const QString& name);
    void RemoveMainIndicator(const QString& name);
    void DeleteSelectedIndicator();  // command 33415
    void RecalcIndicators();
    void SetIndicatorOverlay(int on);
    // Hides panes from pane 4 down, or shows hidden panes from pane 0 up with
    // the next sub-chart formulas not shown yet.
    void SetPaneCount(int n);
    void SaveMainIndicators();
    void LoadSubPaneIndicators();
    // Notice 24: the formula list changed.
    void ReloadFormulas();
    // The sub-chart flag of a formula record.
    static bool IsSubChartFormula(const CFormularContent* formula);

    // --- the chart-state snapshot ---
    // The main formulas from the slot's habit, when it holds one: names the
    // formula list lacks and empty parts are dropped.
    void LoadMainIndicators();
    // "MACD" when it is a sub-chart formula, else the first usable; empty when none.
    static QString DefaultSubFormula();
    // The state as records; full adds overlays and drawn objects.
    chart_state::ChartState CaptureState(int full) const;
    int GetStateSize(int full) const;
    // With a buffer of GetStateSize(1) bytes: the full snapshot into it.
    // Without: replaces the program-wide snapshot (no overlays, no objects).
    void SaveState(uint8_t* buffer);
    QByteArray SaveStateBytes(int full) const;
    // A page's snapshot: the main formulas go, the records apply, the
    // program-wide snapshot is written again.
    void LoadState(const uint8_t* data, size_t length);
    // Data given: its records; else the program-wide snapshot; else the
    // defaults (which write the program-wide snapshot).
    void ApplyState(const uint8_t* data, size_t length);
    static const QByteArray& ProgramState();
    // Tests start each chart without the state an earlier chart left.
    static void ResetProgramState();

    // --- painting ---
    // Layer 0: the reference lines, the bars and the main formulas or the
    // overlays' bars, the bar marks.
    void DrawPricePane(paint::Dc* dc);
    // The bars of the product (overlay -1) or of overlay k in the chart style.
    void DrawBars(paint::Dc* dc, const KLineBuffer& buffer, int overlay);
    void DrawBarMarks(paint::Dc* dc);
    void DrawReferenceLines(paint::Dc* dc);
    void DrawOverlaySelection(paint::Dc* dc);
    void DrawIndicatorSelection(paint::Dc* dc);
    void DrawLoading(paint::Dc* dc);
    // The curves of a formula on a pane (layer 0), and the price pane's and a
    // sub-pane's title strips (layer 2).
    void DrawIndicator(paint::Dc* dc, ChartIndicator& indicator, int pane, int item);
    void DrawMainTitle(paint::Dc* dc);
    void DrawPaneTitle(paint::Dc* dc, int pane);
    // The configured chart text font the title strips are laid out and painted in.
    QFont ChartTextFont() const;
    // The bitmap resource of a formula icon's text: 468 + n - 1, n - 1
    // held to 0..13; text that is not a number shows the first.
    static int IconResource(const QString& text);
    // The title strips' pictures and the time axis's cursor, once per program.
    static void LoadResources();
    static const QCursor& TimeAxisCursor();
    void SetStripState(int value);
    void OnTradeDataChanged();
    void ApplySkinToSplitters();
    // Value axes and price labels.
    void DrawValueAxis(paint::Dc* dc, int pane);
    void DrawHighLowLabels(paint::Dc* dc);
    void DrawPriceLines(paint::Dc* dc);
    void DrawLastPriceLabel(paint::Dc* dc);
    void DrawBidAskLabels(paint::Dc* dc);
    void CollectHighLowRects(std::vector<paint::Rect>& rects);
    void CollectPriceLabelRects(std::vector<paint::Rect>& rects);
    // The boxes painted over the price pane's axis: the last, ask and bid
    // tags as drawn and the order lines' tags.
    void CollectPriceTagBoxes(std::vector<paint::Rect>& boxes);
    // Time axis, cross cursor and data box.
    void DrawTimeAxis(paint::Dc* dc);
    void DrawCrossCursor(paint::Dc* dc);
    void DrawCursorLabels(paint::Dc* dc);
    void DrawInfoBox(paint::Dc* dc);
    void DrawInfoBoxAt(paint::Dc* dc);
    // The data box's top-left corner; mode 0 moves it away from the cursor.
    QPoint GetInfoBoxOrigin(int mode);
    void CollectCursorLabelRects(std::vector<paint::Rect>& rects);
    void CollectCursorRects(std::vector<paint::Rect>& rects) const;
    void CollectInfoBoxRects(std::vector<paint::Rect>& rects);
    void CollectRangeSelectRects(std::vector<paint::Rect>& rects) const;

    // --- scrolling and zoom ---
    int SetAnchor(uint32_t time, int include, int direction);
    void ClearAnchor();
    void ScrollHalfLeft();
    void ScrollHalfRight();
    void ScrollPageLeft();
    void ScrollPageRight();
    void ZoomIn();
    void ZoomOut();
    void SetRightSpace(int n);
    void BeginTimeAxisDrag(int x);
    void DragTimeAxis(int x);
    void EndTimeAxisDrag();

    // --- fields ---
    // Links, set by the view before Create; not owned.
    IKLineOrderLines* m_pOrderLines = nullptr;
    IChartViewLink* m_pView = nullptr;
    IChartIndicatorStrip* m_pIndicatorStrip = nullptr;
    IKLineTitleStrip* m_pTitleStrip = nullptr;
    IChartDrawManager* const* m_pDrawManagers = nullptr;  // five, by pane
    CVirtualScreen* m_pHost = nullptr;
    int m_nSlot = 1;  // the view's chart slot 1..4: habit section "Chart<n>"
    int m_nWidth = 0;
    int m_nHeight = 0;

    int m_bActive = 0;
    int m_bHasProduct = 0;
    int32_t m_nCodeId = 0;
    uint32_t m_nMarketKey = 0;
    int m_nDigits = 3;
    int m_nPeriod = 5;
    int m_nCustomMinutes = 8;
    int m_nCustomHours = 2;
    int m_nCustomDays = 5;

    int m_bLinkage = 0;
    int m_bLinkagePending = 0;
    int m_bOtherPeriod = 0;
    uint32_t m_nAnchorTime = 0;
    int m_bIncludeAnchor = 0;
    int m_nDirection = 0;  // 1 forward from the anchor, 0 ending at it
    int m_bSavedOtherPeriod = 0;
    uint32_t m_nSavedAnchorTime = 0;
    int m_bSavedIncludeAnchor = 0;

    // count -1: no bars (before the first load, inactive, failed).
    KLineBuffer m_buffer;
    MarketInfo m_quote;
    bool m_bQuoteValid = false;
    uint32_t m_nRequestId = 0;

    std::vector<std::unique_ptr<KLineOverlay>> m_overlays;
    KLineOverlay* m_pPickedOverlay = nullptr;

    int m_nBarWidth = 5;
    int m_nGap = 2;
    int m_nChartStyle = kCandles;
    int m_nCoordinateType = 0;  // 0 prices, 1 percent, 2 log10
    int m_bReverseAxis = 0;
    int m_bReverseSubPanes = 0;
    int m_bIndicatorOverlay = 0;
    int m_bCrossCursor = 0;
    int m_nCursorX = -1;
    int m_nCursorY = -1;
    double m_dCursorY = -1.0;
    int m_nRightSpace = kDefaultRightSpace;
    int m_bBidLine = 1;
    int m_bAskLine = 1;
    int m_nInfoWidth = 0;
    int m_nAxisExtra = 0;
    bool m_bRefitting = false;

    std::array<KLinePane, kPaneCount> m_panes;
    std::array<ChartIndicator, kPaneCount - 1> m_subIndicators;  // panes 1..4
    std::vector<std::unique_ptr<ChartIndicator>> m_mainIndicators;
    std::vector<std::vector<TitleItem>> m_mainTitleItems;  // by main formula
    std::vector<CursorInfoItem> m_cursorInfo;
    int m_nPickedPane = -1;
    ChartIndicator* m_pPickedIndicator = nullptr;
    int m_nSelectedSubPane = -1;
    int m_nRequestedPaneCount = 0;
    int m_nTimeAxisTop = 0;

    // Mouse.
    int m_bPointerInside = 0;
    int m_bButtonDown = 0;
    int m_bRubberBand = 0;
    QPoint m_rubberStart;
    QPoint m_rubberCurrent;

    // Time-axis drag.
    int m_bAxisDragging = 0;
    int m_nDragReferenceX = 0;
    int m_nDragLastDirection = -1;
    int64_t m_nDragLastFirstTime = -1;

    int m_bDeferredReload = 0;
    CGifPlayer m_loading;
    std::vector<float> m_referencePrices;
    QFont m_textFont;
    uint8_t m_bFirstData = 0;

    // Painting state: the tower line's carry of the product (0) and of each
    // overlay (k + 1), saved at the second-to-last bar; the indicator strip's
    // state; the data box's side (1 left) and mode.
    std::vector<kline_paint::TowerState> m_towerCarry = std::vector<kline_paint::TowerState>(2);
    int m_nStripState = 0;
    int m_nInfoBoxSide = 1;
    int m_nInfoBoxMode = 0;
    kline_paint::TextExtentCache m_textExtents;
    std::vector<QPoint> m_polyline;  // reused by the line styles
    int m_nTitleBar = -1;            // the bar whose values the strips were laid out with

    // Rectangles a quote's refresh invalidates, per layer (0 data, 1 drawn
    // objects, 2 labels), from the last UpdateData.
    std::array<std::vector<paint::Rect>, 3> m_changeRects;

private:
    IChartDrawManager* DrawManager(int pane) const;
    kline_geometry::PaneBox PaneBoxOf(int pane) const;
    kline_geometry::PaneSlot SlotOf(int pane) const;
    kline_geometry::HeldBars Held() const;
    uint32_t BarTime(int index) const;
    bool HasBars() const { return m_buffer.count > 0; }
    double OverlayBaseOpen(int overlay) const;
    int RangeDigits() const;
    void ApplyDefaults();
    void ComputeIndicators();
    void ComputeIndicator(ChartIndicator& indicator);
    void RunAnchorPlan(const kline_geometry::AnchorPlan& plan);
    void StartLoadingAnimation();
    void StopLoadingAnimation();
    void CancelRequest();
    void FollowLinkedCharts();
    // Hooks of the later parts: the painter's change collectors, the data
    // box and the program-wide snapshot.
    void CollectChangeRects();
    void SaveGlobalState() { SaveState(nullptr); }
    void ApplyRecords(const uint8_t* data, size_t length);
    void ApplySettingsRecord(const chart_state::Settings& settings);
    void ApplyPaneDefaults();
    // Sub-pane 1 with the default formula, when there is one; the requested
    // pane count becomes the visible panes.
    void ShowDefaultSubPane();
    void ClearMainIndicators();
    void RemoveMainAt(size_t index);
    void HideCrossCursor();
    // Left walks back, right forward; at the window's edge the chart scrolls one bar.
    void StepCursor(bool left);
    void MoveCursorToClose(int bar, bool scrolled);  // unpicks it when picked
    bool HasProductBars() const;
    int PaneDigits(int pane) const;
    void LayoutMainTitle(bool keepFlags, const QFontMetrics& metrics);
    void LayoutPaneTitle(bool keepFlags, int pane, const QFontMetrics& metrics);
    // Mouse helpers.
    bool InTimeAxisStrip(int x, int y) const;
    bool OfferPressToManagers(int x, int y);
    void TrackTitleHot(int x, int y);
    void ClearTitleHot();
    // Title buttons under a press: toggles flip; a name item picks its formula
    // and asks the view for the parameter dialog.
    void PressTitleButtons(int x, int y);
    paint::Rect RubberBandRect() const;
    void InvalidateLayer(int layer, const paint::Rect& rect);
    // The hit of a double click; the found formula is picked and its dialog asked for.
    void PickOnDoubleClick();
    // Painting helpers.
    bool HasPricePaneBars() const;
    int PriceRow(float price, int overlay) const;
    bool QuotePrice(size_t offset, float& price) const;
    bool PriceLinesShown(float& last) const;
    kline_paint::AxisSide AxisSideNow() const;
    void PlaceLastPriceBox(float last, const QFont& font, paint::Rect& box, QString& text);
    bool PlaceBidAskBox(float price, bool above, const QFont& font, paint::Rect& box, QString& text);
    void DrawLabelBox(paint::Dc* dc, const paint::Rect& box, const QString& text);
    bool CursorInPlot(int& pane) const;
    bool CursorLabelBoxes(paint::Rect& valueBox, QString& valueText, paint::Rect& timeBox, QString& timeText,
                          bool& withTime);
    bool InfoBoxShown() const;
    int InfoBoxLineHeight();
    // Curves: the first bar a pane's pass draws (its partial-repaint start
    // when the clip allows), a value's row in a pane, one line of style 0 by
    // its drawing kind, a plain one-pixel line written into the layer's
    // pixels, anti-aliased when the option is on (false when the paint does
    // not go to the host's layer 0).
    int CurveStartBar(int pane, paint::Dc* dc) const;
    int CurveRow(double value, int pane) const;
    void DrawCurveKind(paint::Dc* dc, const IndicatorLine& line, int pane, int s, int e);
    bool DrawLayerCurve(paint::Dc* dc, const IndicatorLine& line, int pane, int s, int e);
    // Whether this paint goes to the host's layer 0: its pixels with this
    // pane's place in them, and the painter's clip in buffer pixels.
    bool HostLayerTarget(paint::Dc* dc, VirtualLayerInfo& layer, QRegion& region, bool& clipped);
    // Fills straight into that layer when the paint goes there opaque, else
    // through dc; layer and clip hold what the fills write by.
    LayerFills HostLayerFills(paint::Dc* dc, VirtualLayerInfo& layer, QRegion& clip);
    void DrawTitleItems(paint::Dc* dc, const ChartIndicator& indicator, const std::vector<TitleItem>& items);
    // Lays the strips out again when the bar whose values they show moved,
    // with the old and new items' rectangles.
    void FollowCursorInTitles(std::vector<paint::Rect>& rects);
};
