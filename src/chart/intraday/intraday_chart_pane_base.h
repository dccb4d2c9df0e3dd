#pragma once
// What the time-sharing and the tick chart share as panes of the chart
// view: the five-pane stack with one formula per sub-pane, the view's links
// and drawing managers, the picked and the selected sub-pane, the cross
// cursor's position and info lines, the outstanding data request, and the
// pointer events every visible pane's drawing manager sees first. Each
// chart adds its data, its horizontal axis and its snapshot. UI thread only.

#include "chart/intraday/chart_pane_stack.h"
#include "chart/intraday/intraday_paint_pieces.h"
#include "chart/kline/chart_cursor_pieces.h"
#include "chart/kline/chart_draw_managers.h"
#include "chart/kline/chart_indicator.h"
#include "chart/kline/chart_view_link.h"
#include "chart/kline/chart_view_panes.h"
#include "data/quote_store.h"
#include "platform/paint/gdi_rect.h"
#include "ui/grid/grid_kept_text.h"

#include <QPoint>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class IntradayChartPaneBase : public IIntradayChartPane,
                              public CVirtualSplitterWndEventHandler,
                              public IChartDrawHost {
public:
    static constexpr int kPaneCount = ChartPaneStack::kPaneCount;
    // The change-ratio line of both charts' cursor info.
    static constexpr COLORREF kChangePercentLabelColour = 0x1F8EC7;

    explicit IntradayChartPaneBase(const ChartPaneStackStyle& style = {});
    // Cancels the outstanding request of the shown product.
    ~IntradayChartPaneBase() override;

    // --- the view ---
    // On: the shown product's data with a new request; off: the request cancelled.
    void SetActive(bool active) override;
    virtual void SetPaneVisible(int pane, bool visible) = 0;
    void SetViewLinks(const ChartViewLinks& links) override;
    IChartDrawHost* DrawHost() override { return this; }
    void ApplySettings() override;
    int GetPaneCount() const override { return m_stack.VisibleCount(); }
    QString GetActiveSubIndicator() const override;
    QString GetSelectedIndicator() const override;
    // The sub-pane formulas the usage habits keep for this chart kind and view.
    void LoadSettings() override;

    // --- the drawing managers see every pointer event first ---
    bool OnSetCursor(int x, int y) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnRButtonDown(int x, int y) override;
    // A manager's object menu, else the view's context menu.
    void OnRButtonUp(int x, int y) override;
    // The formula under (x, y) in the sub-pane of the last pointer position.
    virtual void PickIndicator(int x, int y) = 0;
    // Whether (x, y) lies on what the formula draws in the pane.
    virtual bool HitIndicator(const ChartIndicator& indicator, int pane, int x, int y) const = 0;

    // --- panes ---
    int GetPaneOrigin(int pane) const { return m_stack.Origin(pane); }
    bool HitTest(int x, int y, int* pane, int* zone) const;
    int GetPaneTop(int pane) const override { return m_stack.Origin(pane); }
    int GetPaneBottom(int pane) const override;
    int GetPlotTop(int pane) const override { return m_stack.PlotTop(pane); }
    int GetPlotBottom(int pane) const override { return m_stack.PlotBottom(pane); }
    double PriceToY(float value, int pane) const override { return m_stack.PriceToY(value, pane); }
    float YToPrice(double y, int pane) const override { return m_stack.YToPrice(y, pane); }
    double ValueToAxis(float value, int, int) const override { return value; }
    int GetPaneTitleOffset(int) const override { return ChartPaneStack::kTitleRows + 1; }
    int GetChartWidth() const override { return m_nWidth; }
    int32_t GetCodeId() const override { return m_nCodeId; }
    CVirtualWnd* GetDrawWindow() const override { return const_cast<IntradayChartPaneBase*>(this); }
    CVirtualScreen* GetDrawScreen() const override { return m_pHost; }
    QObject* GetDrawView() const override { return m_pView ? m_pView->ViewWindow() : nullptr; }

    // --- state the view, the painting and the tests read ---
    CVirtualScreen* m_pHost = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
    IChartViewLink* m_pView = nullptr;
    int m_nSlot = 1;
    IChartIndicatorStrip* m_pIndicatorStrip = nullptr;

    bool m_bActive = false;
    bool m_bHasProduct = false;
    int32_t m_nCodeId = 0;
    int m_nDigits = 3;
    MarketInfo m_quote;
    bool m_bQuoteValid = false;
    uint32_t m_nRequestId = 0;

    ChartPaneStack m_stack;
    ChartIndicator m_subIndicators[kPaneCount - 1];  // panes 1 to 4

    int m_nCursorX = -1;
    int m_nCursorY = -1;
    double m_dCursorX = -1.0;
    double m_dCursorY = -1.0;
    bool m_bHover = false;
    int m_nPickedPane = -1;
    ChartIndicator* m_pPickedIndicator = nullptr;
    int m_nSelectedSubPane = -1;
    std::vector<CursorInfoItem> m_cursorInfo;
    // The titles', tags' and axis labels' texts (see DrawKeptLine).
    mutable intraday_paint::KeptLines m_keptLines;

protected:
    // The data box beside the cross cursor, its texts from kept lines and
    // pictures: a pointer move paints the box again.
    void DrawCursorInfo(paint::Dc* dc, const QFont& font, int rowHeight, QPoint origin, int width);

    // The chart kind of the usage habits and drawing tools.
    virtual int ChartKind() const = 0;
    // A product is shown with data to point at.
    virtual bool HasShownData() const = 0;
    // The price-axis zones and the plot for a hit test.
    virtual ChartPaneColumns Columns() const = 0;
    // Into the process-wide snapshot that charts created later start from.
    virtual void WriteGlobalSnapshot() = 0;
    // The shown product's data again with a new request; true when shown.
    virtual bool LoadShownData() = 0;
    // A formula over the shown data (no lines when it fails), default colours.
    virtual void ComputeIndicator(ChartIndicator& indicator) = 0;

    IChartDrawManager* DrawManager(int pane) const;
    // Each visible pane's drawing objects (layer 1) or their selection marks (layer -1).
    void DrawManagersLayer(paint::Dc* dc, bool selection) const;
    // The product, its digits and, unless kept, the drawings of its panes.
    void TakeProduct(int32_t codeId, bool keepDrawings);
    // The point a pane's manager gets: kept on the pane's plot while the
    // manager draws, moves or resizes an object.
    QPoint ManagerPoint(int pane, int x, int y) const;
    void ManagersMouseMove(int x, int y);
    // True when a manager took the press.
    bool ManagersLButtonDown(int x, int y);
    void ManagersLButtonUp(int x, int y);
    // Delete without a picked formula: each manager's selected object.
    void ManagersDeleteSelected();
    void UpdatePanePixels(int fromPane);
    void Redraw();
    void InvalidateLayer(int layer, const paint::Rect& rect);
    void CancelRequest();
    void SelectFirstVisibleSubPane();
    // The widest text a price axis must hold, measured by `width`: both ends
    // of every shown pane's range as the axis and the cursor label write
    // them, and the quote's last, ask and bid.
    int WidestAxisText(const std::function<int(const QString&)>& width) const;
    // A price axis holding text that wide: the 65 pixels of the layout unless
    // the text with its gap and padding needs more.
    static int AxisWidthFor(int widestText);
    void SetCrossCursor(bool on, bool writeSnapshot);
    // The cross cursor at a point the keys chose, the pointer moved onto it.
    void PlaceCursor(double x, double y);
    // The keys both charts answer alike: the view's keys (Enter, PageUp,
    // PageDown, Escape unless it hides the cross cursor), Escape hiding it
    // and Delete. True when the key was one of these.
    bool OnSharedKey(uint32_t key);
    // A press in sub-pane `pane`: its formula is picked when (x, y) lies on
    // it, the pane becomes the selected one. True when picked.
    bool PickSubPane(int pane, int x, int y);
    // Title buttons under the pointer framed, the frames repainted.
    void TrackTitleHover(int x, int y);
    // A title button under (x, y) toggles; true when it was a formula's
    // parameter button, which picks the formula and asks the view for its
    // parameters.
    bool PressTitleButtons(int x, int y);
    // Shows or hides panes until n are visible: hidden from the bottom,
    // shown from the top with the next unshown sub-chart formulas (fresh
    // marks them). A pick or a selection on a hidden pane moves. False when
    // n panes were shown already.
    bool ApplyPaneCount(int n, bool (&fresh)[kPaneCount]);
    // Shows or hides one pane; a pick or a selection on a hidden pane
    // moves. False when the flag is unchanged.
    bool ApplyPaneVisible(int pane, bool visible);
    // Each visible sub-pane looks its formula up again: computed when the
    // list still has it, the pane hidden when not.
    void ReloadSubPaneFormulas();
    void AssignSubPaneColours();
    // A sub-pane's range from its formula's lines, or [0, maxVolume] for a
    // "VOL" without lines, or [0, 0].
    void SubPaneRange(int pane, float maxVolume, double& lo, double& hi) const;

    GridTextCache m_infoLines{256};
    GridPriceGlyphs m_infoGlyphs;
    GridTextImageCache m_infoPictures{1u << 19};
};
