/*
 * Converts drawn objects between model points (element time, offset in elements, price) and pane
 * pixels. A converter reads its window of elements, a first index and a count, once from the host
 * when it is built, so a scrolled or refilled chart needs a new one. UpdatePixelCoords runs the
 * forward path: fold the offset into the time, test visibility, count from the first element,
 * compute and snap the pixels, refill the renderer. ShapeToModel goes back from pixels.
 * UpdatePixelCoords and RescaleCycles also move the kind's shared selected shape, which they
 * recognise by its old pixels.
 */
#include "chart/draw/pixel_conversion.h"

#include "chart/draw/draw_kind_state.h"
#include "chart/draw/shape_renderer.h"
#include "chart/kline/kline_geometry.h"
#include "data/market_stores.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

bool IsCycleTool(int code) { return code == ToolCycleLines || code == ToolFibCycle; }

// The whole part of an offset as an element count; offsets far outside any
// data saturate instead of overflowing.
int WholeElements(double offset)
{
    // NaN and infinities count as no whole element, because converting them to int is undefined.
    if (!std::isfinite(offset))
        return 0;
    // Truncates toward zero: 3.9 gives 3 and -3.9 gives -3. The lower limit is INT_MIN + 1, so the
    // result can still be negated.
    return int(std::clamp(std::trunc(offset), double(INT_MIN + 1), double(INT_MAX)));
}

}  // namespace

CDrawPixelConverter::CDrawPixelConverter(ChartKind kind, const IChartDrawHost* host, int pane, CKLineData* store)
    : m_kind(kind), m_host(host), m_pane(pane), m_store(store)
{
    // Without a host the count stays 0, which makes HasElements false.
    if (!m_host)
        return;
    // The time-sharing chart considers all its data from index 0; the other kinds consider only
    // the visible window.
    if (m_kind == kChartTimeSharing) {
        m_first = 0;
        m_count = std::max(0, m_host->GetDataCount());
    } else {
        m_first = m_host->GetFirstVisible();
        m_count = std::max(0, m_host->GetVisibleCount());
    }
}

bool CDrawPixelConverter::HasElements() const { return m_host != nullptr && m_count > 0; }

uint32_t CDrawPixelConverter::TimeOf(int index) const
{
    if (!m_host || index < 0 || index >= m_count)
        return 0;
    return m_host->GetElementTime(m_first + index);
}

double CDrawPixelConverter::LeftEdge() const
{
    if (!m_host)
        return 0.0;
    switch (m_kind) {
    case kChartTimeSharing: return kFenShiLeftEdge;
    case kChartKLine: return m_host->GetLeftMargin();
    default: return m_host->BarToX(m_first);
    }
}

double CDrawPixelConverter::Pitch() const
{
    if (!m_host)
        return 0.0;
    const double p = m_host->GetElementPitch();
    // The K-line pitch drops its fraction (7.6 becomes 7), so a positive K-line pitch is at least
    // 1 and can be used as an integer divisor.
    return m_kind == kChartKLine ? double(int(p)) : p;
}

int CDrawPixelConverter::IndexOfTime(uint32_t t) const
{
    // The element times rise; several ticks may share a second, the first
    // of them is the one found.
    int lo = 0, hi = m_count;
    // Elements before lo are earlier than t and those from hi on are not, so the loop ends on the
    // first element at or after t.
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (TimeOf(mid) < t)
            lo = mid + 1;
        else
            hi = mid;
    }
    // lo equals m_count when all elements are earlier than t, so the range is tested before the
    // time is compared.
    return lo < m_count && TimeOf(lo) == t ? lo : -1;
}

// Needs a host on the K-line chart. There the bar store does the counting and may know bars
// outside the window; the other kinds find both times only among the considered elements.
int CDrawPixelConverter::CountBetween(uint32_t t1, uint32_t t2) const
{
    if (m_kind == kChartKLine) {
        CKLineData& store = m_store ? *m_store : GetData()->KLineData();
        const int32_t code = m_host->GetCodeId();
        const uint32_t period = uint32_t(m_host->GetPeriodCode());
        const uint32_t multiple = uint32_t(m_host->GetCustomMultiple());
        // The store counts from the earlier time; -1 is its "unknown".
        const bool backward = t2 < t1;
        const int n = store.GetBarCountBetween(code, period, backward ? t2 : t1, backward ? t1 : t2, multiple);
        if (n < 0)
            return -1;
        return backward ? -n : n;
    }
    const int a = IndexOfTime(t1);
    const int b = IndexOfTime(t2);
    if (a < 0 || b < 0)
        return -1;
    return b - a;
}

bool CDrawPixelConverter::Step(uint32_t t, int n, uint32_t& out) const
{
    if (n == 0) {
        out = t;
        return true;
    }
    if (m_kind == kChartKLine) {
        CKLineData& store = m_store ? *m_store : GetData()->KLineData();
        const uint32_t stepped = store.GetBarTimeByOffset(m_host->GetCodeId(), uint32_t(m_host->GetPeriodCode()), t,
                                                          n, uint32_t(m_host->GetCustomMultiple()));
        // The store answers an unknown time (or -1) with the time itself.
        if (stepped == t || stepped == UINT32_MAX)
            return false;
        out = stepped;
        return true;
    }
    const int at = IndexOfTime(t);
    if (at < 0)
        return false;
    // Summed in 64 bits, since n can be as large as INT_MAX after saturation in WholeElements.
    const int64_t target = int64_t(at) + n;
    if (m_kind == kChartTimeSharing) {
        if (target < 0 || target >= m_count)
            return false;
    } else {
        if (target < 0)
            return false;
        // A forward walk past the last visible tick stops there.
    }
    // Only the tick chart can still be past the end here. With 100 ticks, 10 steps from index 95
    // stop at index 99.
    out = TimeOf(int(std::min<int64_t>(target, m_count - 1)));
    return true;
}

bool CDrawPixelConverter::FoldPoint(uint32_t& time, double& offset) const
{
    if (offset == 0.0)
        return true;
    // The fraction is dropped, not kept: an offset of 2.7 steps two elements and becomes 0, and
    // 0.7 leaves the time as it is. Both values are written only after the step has succeeded.
    const int n = WholeElements(offset);
    uint32_t stepped = time;
    if (n != 0 && !Step(time, n, stepped))
        return false;
    time = stepped;
    offset = 0.0;
    return true;
}

bool CDrawPixelConverter::IsVisibleTime(uint32_t time) const
{
    // Without elements FirstTime and LastTime are both 0, so a time of 0 would pass if HasElements
    // were not asked first. A time between two elements passes too; CountBetween decides later
    // whether it is known.
    return HasElements() && time >= FirstTime() && time <= LastTime();
}

double CDrawPixelConverter::XOfElement(int index) const
{
    // Kept as a double so that the caller truncates once, after the fractional pitch has been
    // multiplied out.
    if (m_kind == kChartTimeSharing)
        return LeftEdge() + index * Pitch();
    // Bars and ticks far outside the window land far outside any pane.
    const int64_t i = std::clamp<int64_t>(int64_t(m_first) + index, INT_MIN / 2, INT_MAX / 2);
    return m_host->BarToX(int(i));
}

int CDrawPixelConverter::SnapX(int x) const
{
    if (!m_host)
        return x;
    switch (m_kind) {
    case kChartTimeSharing: {
        const double p = Pitch();
        if (p == 0.0)
            return kFenShiLeftEdge;
        // The left edge of the minute column under x, within 0.01 of a
        // whole minute counted as that minute.
        const float f = float((x - kFenShiLeftEdge) / p);
        int i = kline_geometry::RoundFloat(f);
        // The truncated left edge of the next column is that column's: a
        // minute's own x snaps to itself, so converting again never moves
        // an object a minute to the left.
        if (CShapeRenderer::Trunc(kFenShiLeftEdge + (i + 1) * p) == x)
            ++i;
        // With a pitch of 2.5, x = 68 lies 0.8 columns in, which is column 0. Column 1 starts at
        // 68.5, truncated to 68, so i moves on to 1 and 68 comes back unchanged.
        return CShapeRenderer::Trunc(kFenShiLeftEdge + i * p);
    }
    case kChartKLine: return m_host->BarToX(m_host->XToBar(x)) + m_host->GetBarWidth() / 2;
    default: return m_host->BarToX(m_host->XToBar(x));
    }
}

int CDrawPixelConverter::PriceToY(float price) const
{
    if (m_kind == kChartKLine) {
        // Only the price pane has a coordinate type.
        const float axis = m_pane == 0 ? float(m_host->ValueToAxis(price, 0, -1)) : price;
        return kline_geometry::RoundFloatInclusive(float(m_host->PriceToY(axis, m_pane)));
    }
    return kline_geometry::RoundFloat(float(m_host->PriceToY(price, m_pane)));
}

float CDrawPixelConverter::YToPrice(int y) const { return m_host->YToPrice(y, m_pane); }

DrawModelPoint CDrawPixelConverter::PixelToModel(int x, int y) const
{
    // Without elements this default point, all zeros, is the answer.
    DrawModelPoint p;
    if (!HasElements())
        return p;
    // The point is always anchored to the first element and the distance goes into the offset;
    // FoldPoint later turns that into the time of the element itself.
    p.time = FirstTime();
    const double pitch = Pitch();
    if (pitch > 0.0) {
        if (m_kind == kChartKLine)
            p.offset = double((x - m_host->BarToX(m_first)) / int(pitch));  // whole bars
        else
            p.offset = (x - LeftEdge()) / pitch;
    }
    p.price = YToPrice(y);
    return p;
}

int CDrawPixelConverter::LeftBound() const
{
    if (m_kind == kChartTimeSharing)
        return kFenShiLeftEdge;
    return m_host->BarToX(m_first);
}

int CDrawPixelConverter::RightBound() const
{
    switch (m_kind) {
    // The left edge of the last column, whereas DataEndX is one pitch further. With 240 elements
    // at a pitch of 2.5 they are 663 and 666.
    case kChartTimeSharing: return CShapeRenderer::Trunc(LeftEdge() + (m_count - 1) * Pitch());
    case kChartKLine: return DataEndX();
    default: return m_host->BarToX(m_first + std::max(0, m_count - 1));
    }
}

int CDrawPixelConverter::DataEndX() const
{
    switch (m_kind) {
    case kChartTimeSharing: return CShapeRenderer::Trunc(LeftEdge() + m_count * Pitch());
    case kChartKLine: return m_host->BarToX(m_first + m_count) - m_host->GetBarWidth();
    default: return m_host->BarToX(m_first + m_count);
    }
}

// The step is in seconds: a minute, an hour or a day. A period code outside the list gives 0,
// which leaves a typed time where it is.
int64_t CDrawPixelConverter::TypedTimeStep(ChartKind kind, int periodCode)
{
    if (kind == kChartTimeSharing)
        return 60;
    if (kind == kChartTick)
        return 1;
    switch (periodCode) {
    case 1: case 2: case 3: case 4: case 16: case 35: case 36: return 60;
    case 5: case 6: case 7: case 15: return 86400;
    case 17: case 37: case 38: return 3600;
    default: return 0;
    }
}

uint32_t CDrawPixelConverter::TypedTime(uint32_t time) const
{
    if (!HasElements())
        return time;
    const uint32_t first = FirstTime();
    const uint32_t last = LastTime();
    if (time > last)
        return last;
    if (time < first)
        return first;
    const int64_t step = TypedTimeStep(m_kind, m_host->GetPeriodCode());
    // 64 bits keep t + step from wrapping round before it is compared with the last time.
    int64_t t = time;
    // If 660 is typed with a step of 60 and the next element is at 720, the second round finds it.
    // The search ends at the last time or after kTypedTimeSteps rounds, and the time reached is
    // then returned even if no element has it.
    for (int i = 0; i < kTypedTimeSteps; ++i) {
        if (IndexOfTime(uint32_t(t)) >= 0)
            return uint32_t(t);
        if (t + step > int64_t(last))
            break;
        t += step;
    }
    return uint32_t(t);
}

bool UpdatePixelCoords(const CDrawPixelConverter& conv, std::vector<DrawLineItem>& items, CShapeRenderer& renderer,
                       std::vector<uint8_t>* shown)
{
    if (!conv.HasElements())
        return false;
    renderer.ClearShapes();
    // Flags start at 0 and are set only at the end of the loop body, so an object skipped on the
    // way counts as hidden and keeps its earlier pixels.
    if (shown)
        shown->assign(items.size(), 0);
    DrawShape& selected = GetDrawKindState(conv.Kind()).selectedShape;
    const uint32_t baseTime = conv.FirstTime();
    const double pitch = conv.Pitch();
    for (size_t k = 0; k < items.size(); ++k) {
        DrawLineItem& item = items[k];
        const bool onePoint = IsOnePointTool(item.tool);
        // The fold is written into the object itself, so its stored time moves to the element and
        // its offset becomes 0.
        if (!conv.FoldPoint(item.beginTime, item.beginOffset))
            continue;
        if (!onePoint && !conv.FoldPoint(item.endTime, item.endOffset))
            continue;
        if (!conv.IsVisibleTime(item.beginTime) || (!onePoint && !conv.IsVisibleTime(item.endTime)))
            continue;
        // Taken before the pixels are overwritten, because the selected shape can only be matched
        // by the old ones.
        const DrawShape before = PixelShapeOf(item);

        const int nBegin = conv.CountBetween(baseTime, item.beginTime);
        // The visible time is not earlier than baseTime, so the count cannot be negative and -1
        // can only mean an unknown time.
        if (nBegin == -1)
            continue;
        int x1 = CShapeRenderer::Trunc(conv.XOfElement(nBegin) + item.beginOffset * pitch);
        const int y1 = conv.PriceToY(item.beginPrice);
        // A one-point tool has no end in the model, so it goes on with the end pixels it already
        // has.
        int x2 = item.endX;
        int y2 = item.endY;
        if (!onePoint) {
            const int nEnd = conv.CountBetween(baseTime, item.endTime);
            if (nEnd == -1)
                continue;
            x2 = CShapeRenderer::Trunc(conv.XOfElement(nEnd) + item.endOffset * pitch);
            y2 = conv.PriceToY(item.endPrice);
        }
        x1 = conv.SnapX(x1);
        x2 = conv.SnapX(x2);
        // Shifted after the snap, which would otherwise pull the arrow back onto an element. The
        // point is the left edge of a 16-pixel image, so 8 pixels centre it on the element.
        if (IsArrowTool(item.tool))
            x1 -= CDrawPixelConverter::kArrowShift;
        // An object never converted has all-zero pixels, as has the
        // selection before anything was hovered: that is no match.
        const bool converted = (before.x1 | before.y1 | before.x2 | before.y2) != 0;
        if (converted && selected.SameObject(before)) {
            selected.x1 = x1;
            selected.y1 = y1;
            selected.x2 = x2;
            selected.y2 = y2;
        }
        item.beginX = x1;
        item.beginY = y1;
        item.endX = x2;
        item.endY = y2;
        DrawShape textAndFont;
        textAndFont.text = item.text;
        textAndFont.font = item.font;
        renderer.AddShape({x1, y1}, {x2, y2}, item.tool, item.colour1, item.text.isEmpty() ? 0 : 1, &textAndFont);
        if (shown)
            (*shown)[k] = 1;
    }
    return true;
}

void BoundMovedShape(const CDrawPixelConverter& conv, DrawShape& shape, bool move)
{
    if (!conv.HasElements())
        return;
    const int left = conv.LeftBound();
    const int right = conv.RightBound();
    if (IsOnePointTool(shape.type)) {
        // std::clamp needs its limits in order, hence the min and max.
        shape.x1 = std::clamp(shape.x1, std::min(left, right), std::max(left, right));
        return;
    }
    // Takes x1 as the left end and x2 as the right one. With right = 500, a move of 450..520
    // becomes 430..500, while a reshape becomes 450..500.
    if (shape.x2 > right) {
        const int d = shape.x2 - right;
        shape.x2 = right;
        if (move)
            shape.x1 -= d;
    } else if (shape.x1 < left) {
        const int d = left - shape.x1;
        shape.x1 = left;
        if (move)
            shape.x2 += d;
    }
}

void KeepShapeInsideData(const CDrawPixelConverter& conv, DrawShape& shape, bool move)
{
    if (!conv.HasElements())
        return;
    const int end = conv.DataEndX();
    if (shape.x1 <= end)
        return;
    // The other end is shifted first, while x1 still holds the overshoot. With the end at 600, a
    // move of 630..700 becomes 600..670.
    if (move)
        shape.x2 -= shape.x1 - end;
    shape.x1 = end;
}

namespace {

// A point on an element's own pixel column is that element: with a
// fractional pitch (x - L) / P of the truncated x falls just short of it,
// and folding would put the point one element to the left.
double OffsetOnElement(const CDrawPixelConverter& conv, int x, double offset)
{
    // K-line offsets are whole already. The negated comparison also turns NaN away, and the limit
    // keeps the conversion to int in range.
    if (conv.Kind() == kChartKLine || !conv.HasElements() || !(std::abs(offset) < 1e7))
        return offset;
    const double n = std::round(offset);
    // With a pitch of 2.3, element 3 lies at 72.9, drawn at 72. Going back gives 6 / 2.3 = 2.61,
    // which would fold to element 2; rounding to 3 and finding the same x keeps the element.
    return CShapeRenderer::Trunc(conv.XOfElement(int(n))) == x ? n : offset;
}

}  // namespace

// Both ends are stored relative to the first element with unfolded offsets, and the object's
// pixels are not touched. UpdatePixelCoords has to follow to fold the offsets and place the
// object.
void ShapeToModel(const CDrawPixelConverter& conv, const DrawShape& shape, DrawLineItem& item)
{
    DrawModelPoint b = conv.PixelToModel(shape.x1, shape.y1);
    DrawModelPoint e = conv.PixelToModel(shape.x2, shape.y2);
    b.offset = OffsetOnElement(conv, shape.x1, b.offset);
    e.offset = OffsetOnElement(conv, shape.x2, e.offset);
    item.beginTime = b.time;
    item.beginOffset = b.offset;
    item.beginPrice = b.price;
    item.endTime = e.time;
    item.endOffset = e.offset;
    item.endPrice = e.price;
}

void RescaleCycles(const CDrawPixelConverter& conv, std::vector<DrawLineItem>& items, CShapeRenderer& renderer,
                   std::vector<uint8_t>& shown)
{
    if (conv.Kind() != kChartKLine || !conv.HasElements() || renderer.Shapes().empty())
        return;
    const IChartDrawHost& host = *conv.Host();
    const int pitch = int(conv.Pitch());
    if (pitch <= 0)
        return;
    const int margin = host.GetLeftMargin();
    const int half = host.GetBarWidth() / 2;
    DrawShape& selected = GetDrawKindState(kChartKLine).selectedShape;

    // The shapes: spacing in whole bars, the begin on its bar centre.
    std::vector<DrawShape> shapes = renderer.Shapes();
    bool changed = false;
    for (DrawShape& s : shapes) {
        if (!IsCycleTool(s.type))
            continue;
        const DrawShape before = s;
        // The spacing is cut to whole bars: 30 pixels at a pitch of 8 are 3 bars, so the end lands
        // 24 pixels after the snapped begin.
        const int k = (s.x2 - s.x1) / pitch;
        s.x1 = conv.SnapX(s.x1);
        s.x2 = s.x1 + k * pitch;
        if (selected.SameObject(before)) {
            selected.x1 = s.x1;
            selected.y1 = s.y1;
            selected.x2 = s.x2;
            selected.y2 = s.y2;
        }
        changed = changed || !before.SameObject(s);
    }
    // The renderer's list is refilled from the copy in the same order, and only when a cycle shape
    // has really moved.
    if (changed) {
        renderer.ClearShapes();
        for (const DrawShape& s : shapes)
            renderer.AddShape({s.x1, s.y1}, {s.x2, s.y2}, s.type, s.colour, s.hasText, &s);
    }

    // The objects shown by the last conversion, rebuilt against the first
    // visible bar. Hidden objects' pixels are stale: they stay as they are.
    const uint32_t base = conv.FirstTime();
    // Turns a y back into a price. In the price pane, type 1 is a percentage over the first
    // visible open (5 with an open of 200 gives 210) and type 2 a base-10 logarithm (2 gives 100).
    auto axisToPrice = [&](int y) {
        const double v = host.YToAxis(y, conv.Pane());
        if (conv.Pane() != 0)
            return float(v);
        switch (host.GetCoordinateType()) {
        case 1: return float((v / 100.0 + 1.0) * host.GetFirstVisibleOpen());
        case 2: return float(std::pow(10.0, v));
        default: return float(v);
        }
    };
    for (size_t i = 0; i < items.size() && i < shown.size(); ++i) {
        DrawLineItem& item = items[i];
        // An object beyond the end of the flags is left alone as well, by the loop's second bound.
        if (!shown[i] || !IsCycleTool(item.tool))
            continue;
        const int k = (item.endX - item.beginX) / pitch;
        // With margin 10, pitch 8 and half 3, a begin of 37 gives 27 / 8 = 3 bars and returns to
        // 10 + 24 + 3 = 37. An end of 61 is 3 bars on, so the stored offsets are 3 and 6.
        const int x1 = margin + pitch * ((item.beginX - margin) / pitch) + half;
        const int x2 = x1 + k * pitch;
        item.beginTime = base;
        item.beginOffset = double((x1 - margin) / pitch);
        item.beginPrice = axisToPrice(item.beginY);
        item.endTime = base;
        item.endOffset = double((x2 - margin) / pitch);
        item.endPrice = axisToPrice(item.endY);
    }
    // Folds the new offsets into bar times and rebuilds the shapes from the objects, replacing the
    // list refilled above and rewriting the flags.
    UpdatePixelCoords(conv, items, renderer, &shown);
    renderer.SetPitch(conv.Pitch());
}
