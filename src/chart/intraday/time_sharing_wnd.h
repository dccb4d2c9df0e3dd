#pragma once
// CFenShiWnd: the time-sharing chart, a windowless pane of the chart view
// showing one to six trading days of minute prices over a five-pane stack
// (prices, then up to four formula panes). It loads its minutes from the
// trend store with at most one outstanding request, derives the sessions,
// the scale, the running average and each pane's value range, and offers
// the drawing managers its coordinates. UI thread only.

#include "app/config/config.h"
#include "chart/intraday/intraday_chart_pane_base.h"
#include "chart/intraday/intraday_minutes.h"
#include "chart/intraday/intraday_paint_pieces.h"
#include "chart/intraday/sub_pane_title_strip.h"
#include "chart/intraday/time_sharing_paint_rules.h"
#include "chart/kline/chart_cursor_pieces.h"
#include "chart/kline/chart_draw_managers.h"
#include "chart/kline/chart_indicator.h"
#include "chart/kline/chart_state.h"
#include "chart/kline/chart_view_link.h"
#include "chart/kline/chart_view_panes.h"
#include "chart/kline/kline_paint_style.h"
#include "data/quote_store.h"
#include "data/trend_store.h"

#include <QByteArray>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class CFenShiWnd : public IntradayChartPaneBase {
public:
    static constexpr int kMaxDays = 6;
    static constexpr uint32_t kRefreshTimer = 0;
    static constexpr int kRefreshMs = 60000;

    CFenShiWnd();
    ~CFenShiWnd() override;

    // --- the host ---
    void Create(CVirtualScreen* host, int width, int height) override;
    void OnSize(int width, int height) override;
    void OnDraw(int layer, paint::Dc* dc) override;
    void OnTimer(uint32_t localId) override;
    void OnSplitterMoved(int id) override;

    // --- input: the host's pointer events and the view's keys ---
    void OnMouseMove(int x, int y) override;
    void OnMouseWheel(int delta) override;
    void OnLButtonDblClk(int x, int y) override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnKeyDown(uint32_t key) override;
    // 33443: the cross cursor on or off.
    bool OnChartCommand(int id) override;
    // The data box's entries for the minute under the cross cursor.
    void BuildCursorInfo() override;

    // --- the view ---
    void SetProduct(int32_t codeId, bool keepDrawings) override;
    // Re-reads the store when the notice is about the shown product or -1.
    void UpdateData(int32_t codeId, bool unused) override;
    void SetDayCount(int count);
    bool ShowDay(uint32_t day) override;
    bool ShowDays(uint32_t day, int count) override;
    int LatestDayCount() const override
    {
        return HasShownDays() && m_days.days[0].dayWord3 == 0 ? m_nDayCount : 0;
    }
    void ShowMoreDays();
    void ShowFewerDays();
    // True when days are loaded.
    bool RequestData(bool newRequest, int keepDate);

    // --- minute data ---
    void LoadSessions();
    void CalcScale();
    void CalcAveragePrice();
    void ComputeRange(int pane);
    int GetPaneDigits(int pane) const;
    // Every visible sub-pane's formula over the loaded days again.
    void RecomputeSubPaneFormulas();

    // --- panes ---
    void LayoutPanes();
    void UpdateSplitterLimits() { m_stack.UpdateSplitterLimits(); }
    void SetPaneVisible(int pane, bool visible) override;
    int GetAxisLeft(int leftSide) const { return leftSide ? 0 : m_nWidth - m_nAxisWidth; }
    int XToMinute(double x) const { return intraday_minutes::XToMinute(x, m_dPixelsPerMinute, PlotLeft()); }
    // Each price axis is 65 pixels wide unless its widest label needs more
    // in the axis font; minute 0 lies one pixel right of the left axis.
    int AxisWidth() const { return m_nAxisWidth; }
    int PlotLeft() const { return m_nAxisWidth + 1; }
    // The axes' width for the labels of the shown range, last price and
    // quote; true when it changed.
    bool FitAxisWidth();

    // --- what the drawing managers map through ---
    int GetLeftMargin() const override { return PlotLeft(); }
    int GetPlotRight() const override { return m_nWidth - PlotLeft(); }
    int BarToX(int minute) const override;
    int XToBar(int x) const override { return XToMinute(x); }
    void GetPricePoints(int x1, int x2, int kind, std::vector<QPoint>& points) const override;
    int GetDataCount() const override { return int(m_shownPoints.size()); }
    double GetElementPitch() const override { return m_dPixelsPerMinute; }
    // The drawing tools' element axis: every minute of the shown days.
    uint32_t GetElementTime(int index) const override
    {
        return index >= 0 && size_t(index) < m_shownPoints.size() ? m_shownPoints[size_t(index)]->time : 0;
    }

    // --- formulas on the panes ---
    void SetIndicator(const QString& name) override;
    void ToggleMainIndicator(const QString& name);
    void SetIndicatorOverlay(int on) override;
    bool IndicatorOverlay() const override { return m_bOverlay; }
    void SetPaneCount(int n) override;
    void DeleteSelectedIndicator() override;
    void RecalcIndicators() override;
    void RecalcRanges() override;
    void ReloadFormulas() override;
    // Picks the formula under (x, y) in the pane of the last pointer position.
    void PickIndicator(int x, int y) override;
    ChartIndicator* HitMainTitle(int x, int y) const;
    bool HitIndicator(const ChartIndicator& indicator, int pane, int x, int y) const override;

    // --- painting (layer 0 steps in their order) ---
    void PaintBackground(paint::Dc* dc);
    void PaintTimeAxis(paint::Dc* dc);
    void PaintPriceGrid(paint::Dc* dc);
    void PaintLastPriceLine(paint::Dc* dc);
    void PaintPriceLines(paint::Dc* dc);
    void PaintBidAskTags(paint::Dc* dc);
    // One formula's outputs on one pane (the price pane or its sub-pane).
    void PaintIndicatorLines(paint::Dc* dc, const ChartIndicator* indicator, int pane);
    void PaintSubPaneGrid(paint::Dc* dc, int pane);
    // Selection marks (layer 0) and the layer-2 steps: the pane titles, the
    // cursor's labels, cross lines and info box.
    void PaintSelectionMarks(paint::Dc* dc);
    void PaintPriceTitle(paint::Dc* dc);
    void PaintSubPaneTitle(paint::Dc* dc, const ChartIndicator* indicator, int pane);
    // What a sub-pane's title strip shows now.
    SubPaneTitleTexts SubPaneTitleTextsOf(const ChartIndicator* indicator) const;
    void PaintCursorLabels(paint::Dc* dc);
    void PaintCrossLines(paint::Dc* dc);
    void PaintCursorInfo(paint::Dc* dc);
    void DrawInfoBox(paint::Dc* dc);
    // The box's top-left corner; mode 0 moves it away from the cursor.
    QPoint GetInfoBoxOrigin(int mode);
    // Rise, fall or flat colour of a value against a reference.
    COLORREF GetValueColor(float value, float reference) const;
    // The sub-pane's title buttons again; keepFlags keeps the pressed and
    // hover flags when the number of buttons stays.
    void LayoutSubPaneTitle(const ChartIndicator* indicator, int pane, bool keepFlags);
    // What the layer-2 steps cover now (pane-local rectangles), collected
    // before and after a pointer move.
    void InvalidatePriceTitle(std::vector<paint::Rect>& rects);
    void InvalidateSubPaneTitle(std::vector<paint::Rect>& rects, const ChartIndicator* indicator, int pane) const;
    void InvalidateCursorLabels(std::vector<paint::Rect>& rects);
    void InvalidateCrossCursor(std::vector<paint::Rect>& rects) const;
    void InvalidateCursorInfo(std::vector<paint::Rect>& rects);
    // The fonts of the configuration's records 0 (titles, cursor info) and
    // 1 (axis labels, price tags), made again only when a record changes.
    const QFont& TitleFont() const { return m_titleFont.Get(0); }
    const QFont& AxisFont() const { return m_axisFont.Get(1); }
    // A text's width and height in a font, kept while the text is shown.
    QSize TextExtent(const QFont& font, const QString& text) const { return m_textExtents.Extent(font, text); }

    // --- state snapshot and settings ---
    int GetStateSize(bool withDrawings) const override;
    // toDefault: into the process-wide snapshot (no drawings), returns
    // nothing; else the whole snapshot with drawings for the view's page.
    QByteArray SaveState(bool toDefault) override;
    void LoadState(const QByteArray& state) override;
    void LoadState(const uint8_t* data, size_t size);
    // Null: the process-wide snapshot, or the defaults without one.
    void ApplyState(const uint8_t* data, size_t size);
    void ApplyStateRecords(const uint8_t* data, size_t size);
    static const QByteArray& GlobalSnapshot();
    static void ResetGlobalSnapshot();

    // --- state the view and the later parts read ---
    uint32_t m_nShownDate = 0;  // 0: the latest trading day
    int m_nDayCount = 1;

    TrendDays m_days;         // index 0 the newest day
    int m_nDaysLoaded = -1;   // -1: nothing shown
    float m_fPrevClose = 0.0f;
    float m_fHighest = 0.0f;
    float m_fLowest = 0.0f;
    float m_fMaxVolume = 0.0f;

    std::vector<UptrendItem*> m_shownPoints;  // oldest first
    double m_dPixelsPerMinute = 0.0;
    int m_nAxisWidth = intraday_minutes::kAxisWidth;
    std::vector<intraday_minutes::TradingSession> m_sessions;
    int m_nSeason = -1;
    bool m_bFirstData = false;

    bool m_bOverlay = false;
    std::vector<std::unique_ptr<ChartIndicator>> m_mainIndicators;

    int m_nInfoBoxSide = 1;  // 1 at the left axis, 0 at the right one
    int m_nInfoBoxMode = 0;

protected:
    int ChartKind() const override { return kChartTimeSharing; }
    bool HasShownData() const override { return HasShownMinutes(); }
    ChartPaneColumns Columns() const override;
    void WriteGlobalSnapshot() override;
    bool LoadShownData() override { return RequestData(true, 1); }
    void ComputeIndicator(ChartIndicator& indicator) override;

private:
    bool HasShownMinutes() const { return m_bHasProduct && !m_shownPoints.empty(); }
    void CollectCursorLayer(std::vector<paint::Rect>& rects, bool withTitles = true);
    void StepCursor(bool left);
    void LayoutSubPaneTitles(bool keepFlags);
    // Whether the painted cursor labels stand over a plot: their pane, the
    // cursor minute, texts and rectangles.
    bool CursorLabelBoxes(paint::Rect& valueBox, QString& valueText, paint::Rect& timeBox, QString& timeText);
    bool CursorInPlot(int* pane) const;
    bool CursorMinuteShown() const;
    int InfoBoxRowHeight();
    // The tick path: what the last full look at the data showed, and the
    // layer-0 and layer-2 rectangles a new look repaints when only the
    // newest minutes changed; false when the whole chart must repaint.
    struct PaintedLine {
        int drawWord = 0;
        int kind = 0;
        int colour = 0;
        int first = 0;
        int end = 0;
        size_t valueAt = 0;  // its values in PaintedData::values
        std::vector<LooseValue> points;
    };
    struct PaintedData {
        bool valid = false;
        int daysLoaded = -1;
        double pixelsPerMinute = 0.0;
        float prevClose = 0.0f;
        uint32_t days[TrendDays::kMaxDays] = {};
        int visible[kPaneCount] = {};
        int heights[kPaneCount] = {};
        double minValue[kPaneCount] = {};
        double maxValue[kPaneCount] = {};
        std::vector<uint8_t> pressed;  // every title button's flag, by pane
        std::vector<QString> formulas;
        std::vector<UptrendItem> minutes;
        std::vector<PaintedLine> lines;
        std::vector<double> values;
        std::vector<paint::Rect> quoteRects;  // layer 0: dotted rows and tags
        std::vector<paint::Rect> cursorRects;  // layer 2
    };
    void CapturePaintedData(PaintedData& into);
    // The shown formulas' lines in painting order.
    template <typename F>
    void ForEachShownLine(F&& f) const;
    void CollectQuoteRects(std::vector<paint::Rect>& rects);
    bool InvalidateChangedMinutes(PaintedData& before);
    PaintedData m_painted;  // kept for its buffers
    void StepToDay(uint32_t date);

    bool HasShownDays() const { return m_bHasProduct && m_nDaysLoaded > 0; }
    // Painting: the row of a value on a pane (bounded, never NaN), whether
    // the last paint's clip reaches a rectangle, the minutes it reaches.
    int RowOf(double value, int pane) const;
    int XOf(int minute) const;
    // What RowOf and XOf read, taken once per layer-0 paint.
    void PreparePaint();
    bool ClipReaches(const paint::Rect& rect) const;
    // The pen's column x from row top towards, not including, bottom.
    void DrawColumnInClip(paint::Dc* dc, int x, int top, int bottom);
    time_sharing_paint::MinuteSpan ClipMinutes() const;
    // The minutes whose marks can reach the clip's rectangles between rows
    // top and bottom: a partial repaint's full-width rows leave the other
    // rows' minutes out.
    time_sharing_paint::MinuteSpan ClipMinutesBetween(int top, int bottom) const;
    // The rows values[first, end) reach on a pane (with the zero row for
    // sticks); false when none is drawn.
    bool RowsReached(const double* values, int first, int end, int pane, bool withZero, int& top, int& bottom) const;
    void DrawAxisLabel(paint::Dc* dc, const QString& text, int y, bool leftAxis);
    void DrawPriceTag(paint::Dc* dc, const QString& text, const paint::Rect& tag, uint32_t align);
    void DrawPlainLine(paint::Dc* dc, const IndicatorLine& line, int pane, int first, int end);
    void DrawStickBoxes(paint::Dc* dc, const IndicatorLine& line, int pane, int first, int end);
    void DrawSticks(paint::Dc* dc, const double* values, int pane, int first, int end, bool twoColours);
    bool LineHiddenByTitle(int pane, int titleIndex) const;
    void RemoveMainAt(size_t index);
    void ClearMainIndicators();
    chart_state::TimeSharingState CaptureState(bool withDrawings) const;
    void ApplyPaneRecord();
    void ApplyViewRecord(int32_t crossCursor, int32_t overlay);
    void ApplyMainFormulaRecord(const QString& name);
    void ApplyDrawingRecord(const chart_state::DrawnObjectRecord& record);

    // A configuration font kept while its record stays the same.
    using KeptFont = intraday_paint::KeptConfigFont;
    mutable KeptFont m_titleFont;
    mutable KeptFont m_axisFont;
    mutable kline_paint::TextExtentCache m_textExtents;
    std::vector<QPoint> m_polyline;  // reused by every curve
    std::vector<double> m_barValues;  // the VOL or AMOUNT bars of the paint running
    QRect m_paintClip;               // the painter's clip of the step running
    std::vector<QRect> m_paintRects;  // and its rectangles
    // Each pane's value-to-row mapping as PriceToY computes it, and the x of
    // the minutes the clip reaches, for the paint running.
    struct PaneRows {
        double bottom = 0.0;
        double span = 0.0;
        double minValue = 0.0;
        double range = 0.0;
        bool flat = true;
    };
    PaneRows m_paneRows[kPaneCount];
    // The price and average lines' rows, kept between paints while the
    // price pane's mapping stays: a tick's full-width last-price rows reach
    // every minute, and mostly only the newest minute's value changed.
    struct KeptRows {
        PaneRows mapping;
        int height = -1;
        std::vector<float> values;
        std::vector<int> rows;
        std::vector<uint8_t> known;
    };
    KeptRows m_lineRows[2];
    // The widest price grid label FitAxisWidth measured, and for what grid.
    struct GridLabelsKey {
        bool visible = false;
        int digits = 0;
        float prevClose = 0.0f;
        double minValue = 0.0;
        double maxValue = 0.0;
        QFont font;
        bool operator==(const GridLabelsKey&) const = default;
    };
    struct {
        GridLabelsKey key;
        int widest = -1;
    } m_gridLabels;
    // RowOf(value, 0) for minute i of a kept line.
    int KeptRow(KeptRows& kept, size_t i, float value);
    std::vector<int> m_minuteX;
    int m_minuteXFirst = 0;
};
