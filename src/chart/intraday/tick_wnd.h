#pragma once
// CTickWnd: the tick chart of the chart view, a windowless pane showing one
// product's ticks side by side, one tick per slot of pixelsPerTick pixels,
// without a time scale. It keeps a window of consecutive ticks around an
// anchor tick (a sequence id; -1 follows the newest tick), loads it from the
// tick store, moves it by scrolling, dragging the time strip and the arrow
// keys, and zooms by doubling or halving the slot width. Pane 0 shows the
// prices; panes 1 to 4 one formula each, run over the visible ticks. UI
// thread only.

#include "chart/intraday/intraday_chart_pane_base.h"
#include "chart/intraday/intraday_paint_pieces.h"
#include "chart/intraday/tick_paint_rules.h"
#include "chart/kline/kline_paint_style.h"
#include "chart/kline/chart_state.h"
#include "data/tick_store.h"

#include <QByteArray>
#include <QFont>
#include <QRegion>
#include <QPoint>
#include <QString>

#include <cstdint>
#include <vector>

// A price that is neither the unset marker nor zero at 4 decimals: the live
// price that widens the range, the reference of the change figures.
bool IsUsableTickPrice(float price);

class CTickWnd : public IntradayChartPaneBase {
public:
    static constexpr uint32_t kReloadTimer = 0;
    static constexpr int kReloadMs = 500;
    static constexpr int kMargin = 66;          // price axis and its gap
    static constexpr int kAxisWidth = 65;
    static constexpr int kTimeStripRows = 15;
    static constexpr int kDefaultRightSpace = 20;
    static constexpr int kFewestZoomInTicks = 30;    // at or below: no zoom in
    static constexpr int kMostZoomOutTicks = 7999;   // above: no zoom out
    static constexpr int kBufferCapacity = 2048;
    // The title strip's buttons and the view's cross-cursor command.
    static constexpr int kCommandScrollRight = 28;
    static constexpr int kCommandScrollLeft = 29;
    static constexpr int kCommandZoomOut = 30;
    static constexpr int kCommandZoomIn = 31;
    static constexpr int kCommandCrossCursor = 33443;

    CTickWnd();
    ~CTickWnd() override;

    // --- the host ---
    void Create(CVirtualScreen* host, int width, int height) override;
    void OnSize(int width, int height) override;
    void OnDraw(int layer, paint::Dc* dc) override;
    void OnTimer(uint32_t localId) override;
    void OnSplitterMoved(int id) override;

    // --- input ---
    bool OnSetCursor(int x, int y) override;
    void OnMouseMove(int x, int y) override;
    void OnMouseWheel(int delta) override;
    void OnLButtonDblClk(int x, int y) override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnKeyDown(uint32_t key) override;
    bool OnChartCommand(int id) override;
    void BuildCursorInfo() override;

    // --- the view ---
    void SetProduct(int32_t codeId, bool keepDrawings) override;
    // newRequest after the tick store was cleared; a notice about another
    // product than the shown one (or -1) does nothing.
    void UpdateData(int32_t codeId, bool newRequest) override;

    // --- the tick window ---
    int GetTickSlots() const;
    // False when the anchor is unchanged (nothing loaded); else the load's result.
    bool SetAnchor(int id, bool exclusive, bool forward);
    // pass 0 an ordinary load, pass 1 the refill from the other side.
    bool LoadTicks(int pass, bool newRequest);
    void ScrollLeft();
    void ScrollRight();
    void ZoomIn();
    void ZoomOut();
    // The view's right-space toggle: 20 or 0 empty slots at the right edge.
    void SetRightSpace(int n) override;
    void ComputeRange(int pane);
    int GetPaneDigits(int pane) const;
    bool HasTicks() const { return m_bHasProduct && m_ticks.count > 0; }
    int First() const { return m_ticks.windowStart; }
    int Count() const { return m_ticks.count; }
    // Sequence id of the tick at a buffer index of the window.
    int TickId(int index) const { return m_ticks.items[size_t(index)].fromQuote; }
    const DetailItem& TickAt(int index) const { return m_ticks.items[size_t(index)]; }
    // The product kind: the third market byte.
    int ProductKind() const { return m_ticks.marketKey[2]; }

    // --- panes and coordinates ---
    void LayoutPanes();
    void UpdateSplitterLimits() { m_stack.UpdateSplitterLimits(); }
    void SetPaneVisible(int pane, bool visible) override;
    bool AxisOnRight() const;
    // The display option of the strip right of a left axis (shown or not).
    bool RightStripOption() const;
    int GetAxisLeft() const;
    int GetAxisRight() const;
    // The price axis: kAxisWidth unless its widest label needs more in the
    // axis font; the plot keeps one more pixel of margin.
    int AxisWidth() const { return m_nAxisWidth; }
    int Margin() const { return m_nAxisWidth + kMargin - kAxisWidth; }
    // The axis' width for the shown ranges and quote; true when it changed.
    bool FitAxisWidth();
    double IndexToX(int index) const { return (index - First()) * m_dPixelsPerTick + GetLeftMargin(); }
    int XToIndex(double x) const;
    // The text "8888.88" in the axis font: the right strip beside a left axis.
    void MeasureAxisText();

    // --- what the drawing managers map through ---
    int GetLeftMargin() const override;
    int GetPlotRight() const override;
    int BarToX(int index) const override { return int(IndexToX(index)); }
    int XToBar(int x) const override { return XToIndex(x); }
    void GetPricePoints(int x1, int x2, int kind, std::vector<QPoint>& points) const override;
    int GetDataCount() const override { return HasTicks() ? First() + Count() : 0; }
    double GetElementPitch() const override { return m_dPixelsPerTick; }
    int GetFirstVisible() const override { return HasTicks() ? First() : 0; }
    int GetVisibleCount() const override { return HasTicks() ? Count() : 0; }
    uint32_t GetElementTime(int index) const override;

    // --- sub-pane formulas ---
    void SetPaneCount(int n) override;
    void SetIndicator(const QString& name) override;
    void DeleteSelectedIndicator() override;
    void RecalcIndicators() override;
    void RecalcRanges() override;
    void ReloadFormulas() override;
    void RecomputeSubPaneFormulas();
    void PickIndicator(int x, int y) override;
    bool HitIndicator(const ChartIndicator& indicator, int pane, int x, int y) const override;

    // --- painting: layer 0 steps in their order ---
    void PaintBackground(paint::Dc* dc);
    void PaintTimeAxis(paint::Dc* dc);
    void PaintPriceTitle(paint::Dc* dc);
    void PaintPaneGrid(paint::Dc* dc, int pane);
    void PaintLastPriceLine(paint::Dc* dc);
    void PaintPriceLine(paint::Dc* dc);
    void PaintBidAskTags(paint::Dc* dc);
    void PaintIndicatorLines(paint::Dc* dc, const ChartIndicator* indicator, int pane);
    void PaintSelectionMarks(paint::Dc* dc);
    // A grid row written into layer 0's pixels where they still hold the
    // background, inside the running paint's clip.
    void DrawGridRow(int xFrom, int xTo, int y, COLORREF colour);
    // --- layer 2 ---
    void PaintRubberBand(paint::Dc* dc);
    void PaintSubPaneTitle(paint::Dc* dc, const ChartIndicator* indicator, int pane);
    void PaintCursorLabels(paint::Dc* dc);
    void PaintCrossLines(paint::Dc* dc);
    void PaintCursorInfo(paint::Dc* dc);
    void DrawInfoBox(paint::Dc* dc);
    // The box's top-left corner; mode 0 moves it away from the cursor.
    QPoint GetInfoBoxOrigin(int mode);
    // The sub-pane's title buttons again; keepFlags keeps the flags when
    // the number of buttons stays.
    void LayoutSubPaneTitle(const ChartIndicator* indicator, int pane, bool keepFlags);
    void LayoutSubPaneTitles(bool keepFlags);
    // What the layer-2 steps cover now, collected before and after a move.
    void InvalidateSubPaneTitle(std::vector<paint::Rect>& rects, int pane) const;
    void InvalidateCursorLabels(std::vector<paint::Rect>& rects);
    void InvalidateCrossCursor(std::vector<paint::Rect>& rects) const;
    void InvalidateCursorInfo(std::vector<paint::Rect>& rects);
    void InvalidateRubberBand(std::vector<paint::Rect>& rects) const;
    // The price axis side and strip options with the plot's edges.
    tick_paint::TagSide TagPlacement() const;
    const QFont& TitleFont() { return m_titleFont.Get(0); }
    const QFont& AxisFont() { return m_axisFont.Get(1); }
    // The tick the sub-pane titles show: the cursor's while the cross
    // cursor is on it, else the last visible one.
    int TitleTick() const;

    // --- state snapshot ---
    int GetStateSize(bool withDrawings) const override;
    // toDefault: into the process-wide snapshot (no drawings), returns
    // nothing; else the whole snapshot with drawings for the view's page.
    QByteArray SaveState(bool toDefault) override;
    void LoadState(const QByteArray& state) override;
    // Null: the process-wide snapshot, or the defaults without one.
    void LoadState(const uint8_t* data, size_t size);
    void ApplyState(const uint8_t* data, size_t size);
    static const QByteArray& GlobalSnapshot();
    static void ResetGlobalSnapshot();

    // --- state the view, the painting and the tests read ---
    int m_nRightSpace = kDefaultRightSpace;
    int m_nInfoBoxOnLeft = 1;
    bool m_bFormulasPrimed = false;

    int m_nAnchorId = -1;
    bool m_bAnchorExclusive = false;
    bool m_bAnchorForward = false;
    int m_nSavedAnchorId = -1;
    bool m_bSavedAnchorExclusive = false;
    DetailBuffer m_ticks;  // the window: items[windowStart .. windowStart + count)
    float m_fPrevClose = 0.0f;
    float m_fMaxPrice = 0.0f;
    float m_fMinPrice = 0.0f;
    float m_fMaxVolume = 0.0f;
    double m_dPixelsPerTick = 1.0;
    bool m_bReloadPending = false;
    int m_nRightStripWidth = 0;

    int m_nTimeStripY = 0;

    // The time-strip drag.
    bool m_bButtonDown = false;
    bool m_bDraggingTimeStrip = false;
    int m_nDragX = 0;
    bool m_bDragWasRight = false;
    int m_nDragFirstId = 0;

    bool m_bRubberBand = false;
    QPoint m_rubberStart;
    QPoint m_rubberEnd;

protected:
    int ChartKind() const override { return kChartTick; }
    bool HasShownData() const override { return HasTicks(); }
    ChartPaneColumns Columns() const override;
    void WriteGlobalSnapshot() override;
    bool LoadShownData() override { return LoadTicks(0, true); }
    void ComputeIndicator(ChartIndicator& indicator) override;

private:
    bool InTimeStrip(int x, int y) const;
    // Painting: a tick's x and a value's row (bounded, never NaN).
    int XOf(int index) const;
    int RowOf(double value, int pane) const;
    // The cross cursor stands on a plot (its pane), with loaded ticks.
    bool CursorOnPlot(int* pane) const;
    bool CursorTickShown() const;
    bool CursorLabelBoxes(paint::Rect& valueBox, QString& valueText, paint::Rect& timeBox, QString& timeText);
    paint::Rect RubberBandRect() const;
    void CollectCursorLayer(std::vector<paint::Rect>& rects);
    void DrawPlainLine(paint::Dc* dc, const double* values, int pane, int first, int end);
    intraday_paint::KeptConfigFont m_titleFont;
    intraday_paint::KeptConfigFont m_axisFont;
    kline_paint::TextExtentCache m_textExtents;
    int m_nAxisWidth = kAxisWidth;
    bool m_bRefitting = false;
    std::vector<QPoint> m_polyline;  // reused by every curve
    QRegion m_paintClip;             // layer 0's clip while it paints
    bool m_bPaintClipped = false;
    void DragTimeStrip(int x);
    // Doubles (factor 2) or halves the slot width, keeping the right edge
    // or following the newest tick.
    void Zoom(double factor);
    void StepCursor(bool left);
    chart_state::TickChartState CaptureState(bool withDrawings) const;
    // The price pane alone with the default weights; then sub-pane 1 with MACD.
    void ApplyDefaultPanes();
    void ShowDefaultSubPane();
};
