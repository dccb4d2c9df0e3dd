#pragma once
// The shape renderer of a chart pane: paints the pane's drawn objects in
// pixels, keeps their pixel copies, and holds the line geometry the tool
// painters share. One implementation serves the three chart kinds; what
// differs between them is a DrawKindRules row. UI thread only.

#include "chart/draw/draw_model.h"
#include "chart/draw/invert_image_cache.h"
#include "chart/draw/shape_regression.h"
#include "chart/kline/chart_draw_managers.h"
#include "platform/paint/dc.h"
#include "platform/paint/gdi_rect.h"

#include <QFont>
#include <QHash>
#include <QPoint>

#include <array>
#include <vector>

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
    using PainterTable = std::array<Painter, kToolCodes>;
    // A row of the dispatch table of one chart kind; codes outside 0..34 are
    // refused. Returns the row's previous painter.
    static Painter RegisterPainter(ChartKind kind, int code, Painter painter);
    static void RegisterPainterAllKinds(int code, Painter painter);

    explicit CShapeRenderer(ChartKind kind);
    virtual ~CShapeRenderer() = default;

    void SetOwner(const IChartDrawHost* host, int pane);
    const IChartDrawHost* Owner() const { return m_pOwner; }
    int Pane() const { return m_nPane; }
    const DrawKindRules& Rules() const { return *m_rules; }

    // The pane's plot rectangle by the kind's rule; the manager stores it
    // before it paints. Storing it also forgets the regressions fitted
    // since the last paint: the chart's data may have changed.
    paint::Rect ComputePlotRect() const;
    void UpdatePlotRect() { SetPlotRect(ComputePlotRect()); }
    void SetPlotRect(const paint::Rect& rect)
    {
        m_rcPlot = rect;
        InvalidateRegressions();
    }
    const paint::Rect& PlotRect() const { return m_rcPlot; }

    void DrawObject(paint::Dc* dc, const DrawShape& shape);
    void DrawAll(paint::Dc* dc);

    // Appends a shape; textAndFont null leaves the text empty.
    void AddShape(QPoint p1, QPoint p2, int type, COLORREF colour, uint8_t hasText, const DrawShape* textAndFont);
    // Takes out the first shape with equal type and pixels.
    void RemoveShape(const DrawShape& shape);
    void ClearShapes()
    {
        m_shapes.clear();
        InvalidateRegressions();
    }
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
    // Truncation toward zero of a double that may not fit an int (or is
    // NaN): out-of-range values land far outside any plot rectangle.
    static int Trunc(double v)
    {
        constexpr int lim = 1 << 28;  // far outside, and sums of two stay in range
        if (!(v > -lim))              // also NaN
            return -lim;
        if (v > lim)
            return lim;
        return int(v);
    }

    // Hit testing (shape_hit_test.cpp). HitTest: false outside the plot
    // rectangle; else the first shape of the list hit is copied into the
    // hit shape and the kind's selected shape. A miss keeps both.
    bool HitTest(int x, int y);
    bool HitTestShape(const DrawShape& shape, int x, int y) const;
    // Computes the two handle squares of the shape and paints them hollow
    // in magenta; arrows and text have none and keep the old squares.
    void DrawHandles(paint::Dc* dc, const DrawShape& shape);
    // The same with NOTXOR, so a second call takes the handles away.
    void DrawHandlesXor(paint::Dc* dc, const DrawShape& shape);
    // On one of the squares of the last DrawHandles (left and top edges
    // inside, right and bottom outside): which is 0 or 1.
    bool HitHandle(int& which, const DrawShape& shape, int x, int y) const;

    // Regression of the chart's closes from x1 up to x2, in DC pixels:
    // y = trunc(x * slope) + intercept. False, outputs untouched, when the
    // chart has no point there (none when x1 > x2) or all share one x.
    bool ComputeRegression(int x1, int x2, float& slope, int& upper, int& middle, int& lower) const;
    // The fit itself, in double precision. A mouse move tests every
    // regression shape, so fits are kept per range until the next paint,
    // shape-list rebuild or owner change, or until this is called.
    bool FitRegressionOf(int x1, int x2, RegressionFit& fit) const;
    void InvalidateRegressions() const { m_regressions.clear(); }

    // Line painters (line_painters.cpp); they test the plot rectangle
    // themselves, the DC clip is the caller's.
    void DrawSegment(paint::Dc& dc, COLORREF colour, int x1, int y1, int x2, int y2);
    void DrawStraightLine(paint::Dc& dc, QPoint p1, QPoint p2, COLORREF colour);
    void DrawHorizontalLine(paint::Dc& dc, paint::PenStyle style, COLORREF colour, int x, int y) const;
    void DrawVerticalLine(paint::Dc& dc, paint::PenStyle style, COLORREF colour, int x, int y) const;
    void DrawUp45Line(paint::Dc& dc, COLORREF colour, int x1, int y1, int x2, int y2);
    void DrawDown45Line(paint::Dc& dc, QPoint p1, QPoint p2, COLORREF colour);
    void DrawParallelLines(paint::Dc& dc, QPoint p1, QPoint p2, COLORREF colour);
    void DrawRectangle(paint::Dc& dc, QPoint p1, QPoint p2, COLORREF colour) const;
    void DrawRegressionBand(paint::Dc& dc, QPoint p1, QPoint p2, COLORREF colour);
    void DrawRegressionChannel(paint::Dc& dc, QPoint p1, QPoint p2, COLORREF colour);
    // The line tools' rows of a kind's dispatch table.
    static void AddLinePainterRows(PainterTable& table);

    // Arrows and texts (mark_painters.cpp), painted by an exclusive-or copy
    // of a small image: painting the same thing twice restores the pane.
    // An arrow is painted only when its point is inside the plot rectangle
    // (left and top edges in, right and bottom out); the clip cuts the rest.
    void DrawArrow(paint::Dc& dc, int code, QPoint point, COLORREF colour);
    void DrawUpArrow(paint::Dc& dc, QPoint point, COLORREF colour) { DrawArrow(dc, ToolUpArrow, point, colour); }
    void DrawDownArrow(paint::Dc& dc, QPoint point, COLORREF colour) { DrawArrow(dc, ToolDownArrow, point, colour); }
    void DrawUpRightArrow(paint::Dc& dc, QPoint point, COLORREF colour)
    {
        DrawArrow(dc, ToolUpRightArrow, point, colour);
    }
    void DrawUpLeftArrow(paint::Dc& dc, QPoint point, COLORREF colour) { DrawArrow(dc, ToolUpLeftArrow, point, colour); }
    void DrawDownRightArrow(paint::Dc& dc, QPoint point, COLORREF colour)
    {
        DrawArrow(dc, ToolDownRightArrow, point, colour);
    }
    void DrawDownLeftArrow(paint::Dc& dc, QPoint point, COLORREF colour)
    {
        DrawArrow(dc, ToolDownLeftArrow, point, colour);
    }
    // One line of text with its top-left at pos, in the font of the record
    // (the default text font for null). The time-sharing and tick kinds
    // write the colour given; the K-line kind combines it with the chart
    // background first. Only the part inside the plot rectangle is copied.
    void DrawTextObject(paint::Dc& dc, QPoint pos, const QString& text, const LogFontRecord* font, COLORREF colour);
    // The same in a font already made (the label font of the level tools).
    void DrawTextInFont(paint::Dc& dc, QPoint pos, const QString& text, const QFont& font, COLORREF colour);
    // The font a text object is written in: the record's, its height
    // bounded to the pane so an absurd record cannot ask for a huge image.
    QFont TextObjectFont(const LogFontRecord* font) const;
    // The extent of the text as written (one line), measured once per text
    // and font. The text hit rule uses the same extent.
    QSize TextExtent(const QString& text, const QFont& font) const;
    // The skin's chart background the inverting copy is combined with.
    static COLORREF ChartBackground();
    const InvertImageCache& MarkImages() const { return m_markImages; }

    // Ratio tools (ratio_painters.cpp): solid lines at both points, then
    // per level inside the plot its label, its price and a dotted line.
    void DrawGoldenSection(paint::Dc& dc, QPoint p1, QPoint p2, COLORREF colour);
    void DrawPercentageLines(paint::Dc& dc, QPoint p1, QPoint p2, COLORREF colour);
    void DrawComplexPercentage(paint::Dc& dc, QPoint p1, QPoint p2, COLORREF colour);
    // The price at a pixel row of the pane, as the level labels write it.
    float LevelPrice(int y) const;
    // Rays from the first point at multiples of the slope to the second.
    void DrawGannFan(paint::Dc& dc, COLORREF colour, int x1, int y1, int x2, int y2);
    void DrawSpeedLines(paint::Dc& dc, COLORREF colour, int x1, int y1, int x2, int y2);
    static void AddMarkPainterRows(PainterTable& table);
    static void AddRatioPainterRows(PainterTable& table);

    // Time cycles and curves (cycle_painters.cpp). Cycle lines: solid
    // verticals every (x2 - x1) from the first point up to the right border.
    void DrawCycleLines(paint::Dc& dc, QPoint p1, QPoint p2, COLORREF colour);
    // Fibonacci cycle: reads the chart's element pitch into the renderer,
    // then a solid "0" line at x and dotted, labelled lines at x + F pitch.
    void DrawFibCycle(paint::Dc& dc, COLORREF colour, int x, int y);
    // A sine across the whole plot width through the first point, reaching
    // the second a quarter period later.
    void DrawSineCurve(paint::Dc& dc, QPoint p1, QPoint p2, COLORREF colour);
    // Half an ellipse from the first point through the second.
    void DrawArc(paint::Dc& dc, QPoint p1, QPoint p2, COLORREF colour);
    static void AddCyclePainterRows(PainterTable& table);
    // The K-line price pane's astronomical cycle table (astro_cycle_table.cpp)
    // at the plot's top-left corner; start 0 is now. Painted only where the
    // chart repaints layer 1.
    void DrawAstroCycles(paint::Dc* dc, int64_t startTime, COLORREF colour);

    // Last hit-test result and handle rectangles (hit testing fills them).
    DrawShape m_hitShape;
    paint::Rect m_rcHandle[2];
    // Scratch of ExtendLine: crossings with the left, top, right, bottom edge.
    QPoint m_ptCross[4];
    QFont m_labelFont;

private:
    // One object's painter, inside a clip the caller set.
    void PaintObject(paint::Dc& dc, const DrawShape& shape);
    void DrawRegressionLines(paint::Dc& dc, QPoint p1, QPoint p2, COLORREF colour, bool channel);
    void DrawLevels(paint::Dc& dc, QPoint p1, QPoint p2, COLORREF colour, int tool);
    void DrawFan(paint::Dc& dc, COLORREF colour, QPoint p1, QPoint p2, int tool);
    // From the inside end of p1-p2 to the border (one end inside); false
    // when neither end is inside.
    bool ClipSegmentToPlot(QPoint& p1, QPoint& p2);

    const DrawKindRules* m_rules;
    const IChartDrawHost* m_pOwner = nullptr;
    int m_nPane = 0;
    std::vector<DrawShape> m_shapes;
    paint::Rect m_rcPlot;
    double m_dPitch = 8.0;
    struct KeptRegression {
        int x1;
        int x2;
        bool fitted;
        RegressionFit fit;
    };
    mutable std::vector<KeptRegression> m_regressions;
    mutable InvertImageCache m_markImages;
    // A font's number in the image cache's keys: one per QFont::key(), so
    // a look-up hashes the text and a few integers only.
    int FontKeyOf(const QFont& font) const;
    QSize TextExtentIn(const QString& text, const QFont& font, int fontKey) const;
    // The keys of the last two fonts asked for: the level labels' font and
    // a text object's take turns on a busy pane.
    struct KeyedFont {
        QFont font;
        int key = 0;
        bool valid = false;
    };
    mutable std::array<KeyedFont, 2> m_keyedFonts;
    mutable size_t m_nextKeyedFont = 0;
    // Numbers are never reused, so forgetting them only costs misses.
    mutable QHash<QString, int> m_fontNumbers;
    mutable int m_nextFontNumber = 0;
    // The last text object's font and the record it was made from.
    mutable LogFontRecord m_textFontRecord{};
    mutable QFont m_textFont;
    mutable bool m_textFontValid = false;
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
