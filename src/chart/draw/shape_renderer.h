#pragma once
// The shape renderer of a chart pane: paints the pane's drawn objects in
// pixels, keeps their pixel copies, and holds the line geometry the tool
// painters share. One implementation serves the three chart kinds; what
// differs between them is a DrawKindRules row. UI thread only.

#include "chart/draw/draw_model.h"
#include "chart/kline/chart_draw_managers.h"
#include "platform/paint/gdi_rect.h"

#include <QFont>
#include <QPoint>

#include <array>
#include <vector>

namespace paint {
class Dc;
}

// What differs between the chart kinds' renderers.
struct DrawKindRules {
    ChartKind kind;
    // Title-strip offset to plot top, and pane height to plot bottom.
    int topInset;
    int bottomInset;
    int topInsetPriceKline;     // K-line pane 0 only
    int bottomInsetPriceKline;
    // The K-line chart paints these tools from their leftmost point.
    bool ordersPointsByX(int tool) const;
    // The element pitch is an int on the K-line chart (bar width + gap).
    bool intPitch;
    // The K-line text painter combines the colour with the background
    // itself; the other kinds get the ink from their caller.
    bool textPainterCombinesBackground;

    paint::Rect PlotRect(const IChartDrawHost& host, int pane) const;
    // x of the end of the chart's data: fans and speed lines starting right
    // of it are not painted.
    int DataEndX(const IChartDrawHost& host) const;
};
const DrawKindRules& RulesOfKind(ChartKind kind);

class CShapeRenderer {
public:
    // A tool painter: the DC (clip already set), copies of the two points and
    // the shape (colour, text, font).
    using Painter = void (*)(CShapeRenderer& renderer, paint::Dc& dc, QPoint p1, QPoint p2, const DrawShape& shape);
    static constexpr int kToolCodes = 35;  // 0..34
    // A row of the dispatch table of one chart kind; codes outside 0..34 are
    // refused.
    static void RegisterPainter(ChartKind kind, int code, Painter painter);
    static void RegisterPainterAllKinds(int code, Painter painter);

    explicit CShapeRenderer(ChartKind kind);
    virtual ~CShapeRenderer() = default;

    void SetOwner(const IChartDrawHost* host, int pane);
    const IChartDrawHost* Owner() const { return m_pOwner; }
    int Pane() const { return m_nPane; }
    const DrawKindRules& Rules() const { return *m_rules; }

    // The pane's plot rectangle by the kind's rule; the manager stores it
    // before it paints.
    paint::Rect ComputePlotRect() const;
    void UpdatePlotRect() { m_rcPlot = ComputePlotRect(); }
    void SetPlotRect(const paint::Rect& rect) { m_rcPlot = rect; }
    const paint::Rect& PlotRect() const { return m_rcPlot; }

    void DrawObject(paint::Dc* dc, DrawShape shape);
    void DrawAll(paint::Dc* dc);

    // Appends a shape; textAndFont null leaves the text empty.
    void AddShape(QPoint p1, QPoint p2, int type, COLORREF colour, uint8_t hasText, const DrawShape* textAndFont);
    // Takes out the first shape with equal type and pixels.
    void RemoveShape(const DrawShape& shape);
    void ClearShapes() { m_shapes.clear(); }
    const std::vector<DrawShape>& Shapes() const { return m_shapes; }

    bool PtInPlotRect(int x, int y) const;

    // Mode 0: the line through p1 and p2; 1 and -1: through p1 at +45 and
    // -45 degrees. The points become the line's crossings with the plot
    // rectangle; a line that misses it leaves two equal points.
    void ExtendLine(QPoint& p1, QPoint& p2, int mode);
    // The same for a plot-local line y = k x + b.
    void ExtendLineWithSlope(QPoint& p1, QPoint& p2, int b, float k);
    // Plot-local points (x - left, bottom - y) and their slope; 0 for equal x.
    float ToLocalWithSlope(QPoint& p1, QPoint& p2) const;
    // Moves both points by the mouse delta and keeps them vertically inside
    // (one-point tools judged by the hit shape's type limit the first only).
    void MoveShape(QPoint& p1, QPoint& p2, int oldX, int oldY, int newX, int newY) const;

    // Pixels between two data elements (truncated on the K-line chart).
    double Pitch() const { return m_rules->intPitch ? double(int(m_dPitch)) : m_dPitch; }
    void SetPitch(double pitch) { m_dPitch = pitch; }

    static const std::array<int, 20>& FibonacciTable();

    // Last hit-test result and handle rectangles (hit testing fills them).
    DrawShape m_hitShape;
    paint::Rect m_rcHandle[2];
    // Scratch of ExtendLine: crossings with the left, top, right, bottom edge.
    QPoint m_ptCross[4];
    QFont m_labelFont;

private:
    const DrawKindRules* m_rules;
    const IChartDrawHost* m_pOwner = nullptr;
    int m_nPane = 0;
    std::vector<DrawShape> m_shapes;
    paint::Rect m_rcPlot;
    double m_dPitch = 8.0;
};

// The three chart kinds' renderers.
class CFenShiDrawLine : public CShapeRenderer {
public:
    CFenShiDrawLine() : CShapeRenderer(kChartTimeSharing) {}
};
class CKlineDrawLine : public CShapeRenderer {
public:
    CKlineDrawLine() : CShapeRenderer(kChartKLine) {}
};
class CTickDrawLine : public CShapeRenderer {
public:
    CTickDrawLine() : CShapeRenderer(kChartTick) {}
};
