#pragma once
// Drawn objects are kept in chart coordinates (an element's time, an offset
// in elements, a price) so they stay on their minutes, bars and ticks when
// the chart scrolls, zooms or gets new data. CDrawPixelConverter is one
// pane's element axis of one chart kind, read through IChartDrawHost: it
// counts and steps elements, maps both ways between model points and
// pixels, snaps x to the elements and bounds moved shapes. The free
// functions convert a pane's whole object list. UI thread only.

#include "chart/draw/draw_model.h"
#include "chart/kline/chart_draw_managers.h"

#include <cstdint>
#include <vector>

class CKLineData;
class CShapeRenderer;

// A point of the pane in model coordinates, as placing or moving makes it.
struct DrawModelPoint {
    uint32_t time = 0;
    double offset = 0.0;
    float price = 0.0f;
};

class CDrawPixelConverter {
public:
    static constexpr int kFenShiLeftEdge = 66;
    static constexpr int kArrowShift = 8;
    static constexpr int kTypedTimeSteps = 1000;

    // The K-line chart counts and steps bars in `store` (null: the market
    // data's bar store).
    CDrawPixelConverter(ChartKind kind, const IChartDrawHost* host, int pane, CKLineData* store = nullptr);

    ChartKind Kind() const { return m_kind; }
    const IChartDrawHost* Host() const { return m_host; }
    int Pane() const { return m_pane; }

    // False without a chart or without elements (nothing is converted).
    bool HasElements() const;
    int First() const { return m_first; }
    int Count() const { return m_count; }
    uint32_t TimeOf(int index) const;  // index from the first considered element
    uint32_t FirstTime() const { return TimeOf(0); }
    uint32_t LastTime() const { return TimeOf(m_count - 1); }
    // L and P of the kind (the K-line pitch as whole pixels).
    double LeftEdge() const;
    double Pitch() const;

    // Elements from t1 to t2 (negative when t2 is earlier); -1 when either
    // time is unknown.
    int CountBetween(uint32_t t1, uint32_t t2) const;
    // The time n elements after t; false when the step fails.
    bool Step(uint32_t t, int n, uint32_t& out) const;
    // Folds the whole part of the offset into the time; false (point
    // unchanged) when the step fails.
    bool FoldPoint(uint32_t& time, double& offset) const;
    bool IsVisibleTime(uint32_t time) const;

    // x of the element `index` after the first considered one, as a double.
    double XOfElement(int index) const;
    int SnapX(int x) const;
    int PriceToY(float price) const;
    float YToPrice(int y) const;

    DrawModelPoint PixelToModel(int x, int y) const;
    // Bounds of a moved or reshaped shape, and the end of the data.
    int LeftBound() const;
    int RightBound() const;
    int DataEndX() const;

    // A typed time made an element time: clamped to the considered
    // elements, else stepped by the kind's step until it names one.
    uint32_t TypedTime(uint32_t time) const;
    // The typed-time step of the kind (K-line: of the period code).
    static int64_t TypedTimeStep(ChartKind kind, int periodCode);

private:
    int IndexOfTime(uint32_t t) const;  // from the first considered; -1 when absent

    ChartKind m_kind;
    const IChartDrawHost* m_host;
    int m_pane;
    CKLineData* m_store;
    int m_first = 0;
    int m_count = 0;
};

// Model to pixels for a pane's list: folds, hides, places and snaps every
// object, keeps the kind's selected shape on its object and rebuilds the
// renderer's shape list. `shown` (optional) gets one flag per object.
// False, with nothing changed, when the pane has no chart or no elements.
bool UpdatePixelCoords(const CDrawPixelConverter& conv, std::vector<DrawLineItem>& items, CShapeRenderer& renderer,
                       std::vector<uint8_t>* shown = nullptr);

// Bounds the pixel points of a moved (move) or reshaped shape to the
// pane's elements; a move shifts the other end with it.
void BoundMovedShape(const CDrawPixelConverter& conv, DrawShape& shape, bool move);
// Keeps a moved or reshaped shape inside the data: a begin x right of the
// end of the data comes back to it (a move brings the end along).
void KeepShapeInsideData(const CDrawPixelConverter& conv, DrawShape& shape, bool move);
// The shape's pixel points as the object's model points.
void ShapeToModel(const CDrawPixelConverter& conv, const DrawShape& shape, DrawLineItem& item);

// The K-line cycle tools kept in whole bars at the current pitch: the
// renderer's cycle shapes, then the cycle objects shown by the last
// conversion (`shown`, as UpdatePixelCoords filled it) rebuilt from their
// pixels, then the conversion again and the pitch stored in the renderer.
void RescaleCycles(const CDrawPixelConverter& conv, std::vector<DrawLineItem>& items, CShapeRenderer& renderer,
                   std::vector<uint8_t>& shown);
