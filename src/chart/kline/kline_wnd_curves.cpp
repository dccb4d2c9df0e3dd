// CKLineWnd: the curves of a formula on a pane (layer 0): the volume bars
// of VOL and AMOUNT, and every output line by its style and, for plain
// lines, its drawing kind. Formulas are user-written, so every value, bar
// index, stick width, icon text and colour read here is checked or clamped:
// nothing is drawn for a value that is not a number, a point outside the
// shown bars or the line's buffer.
#include "chart/kline/kline_wnd.h"

#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "chart/kline/chart_colour_roles.h"
#include "chart/kline/kline_line_drawer.h"
#include "data/price_format.h"
#include "platform/paint/dc_shapes.h"
#include "platform/paint/images.h"
#include "ui/virtual/virtual_screen.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

using kline_paint::SkinColour;

namespace {

// Rows far outside the chart are cut this far beyond it, so a segment
// walks a bounded number of pixels and the integer extensions stay in range.
constexpr int kCurveRowMargin = 256;

// The finite test comes first, so NaN and infinities are rejected before the cast to float.
bool CurveUsable(double v) { return std::isfinite(v) && !IsMissingValue(float(v)); }

// Icons 468..481 of the drawing function, keyed magenta at load.
const QImage& CurveIcon(int index)
{
    // A function-local static: the 14 bitmaps are loaded on the first call and shared by later
    // ones.
    static const std::array<QImage, 14> icons = [] {
        std::array<QImage, 14> out;
        for (int i = 0; i < 14; ++i)
            out[size_t(i)] = paint::LoadBitmapResource(468 + i, paint::kKeyMagenta);
        return out;
    }();
    return icons[size_t(std::clamp(index, 0, 13))];
}

// The line's pen width: the thickness words give 1..7; dotted lines carry
// 100 more.
int CurvePenWidth(int thickness) { return std::clamp(thickness % 100, 1, 16); }

}  // namespace

// The text is a number counted from 1: "1" gives 468, "3" gives 470 and "14" gives 481. Numbers
// outside that range take the nearest end, so "0" gives 468 and "99" gives 481.
int CKLineWnd::IconResource(const QString& text)
{
    bool ok = false;
    const long long n = text.trimmed().toLongLong(&ok);
    const long long index = ok ? n - 1 : 0;  // not a number: the first icon
    return 468 + int(std::clamp(index, 0LL, 13LL));
}

// Gives the first bar a pass has to draw. repaintFrom counts from the window's start: with
// windowStart 100, count 50 and repaintFrom 48, drawing starts at bar 148 if the clip begins at or
// right of that bar's left edge, and at bar 100 otherwise.
int CKLineWnd::CurveStartBar(int pane, paint::Dc* dc) const
{
    const int first = m_buffer.windowStart;
    const int end = first + m_buffer.count;
    const int from = m_panes[size_t(pane)].repaintFrom;
    if (from <= 0)
        return first;
    // A partial pass only while the dirty region lies right of the first
    // repainted bar; a wider repaint draws every bar.
    const QPainter* painter = dc ? dc->painter() : nullptr;
    // Rounding down errs towards a full pass: a clip from 199.5 counts as 199 and fails against a
    // bar at 200. Without clipping the left edge counts as 0.
    const int clipLeft =
        painter && painter->hasClipping() ? int(std::floor(painter->clipBoundingRect().left())) : 0;
    // Held to end, so a repaintFrom beyond the window gives an empty range and not an index past
    // the bars.
    const int start = std::min(end, first + from);
    return clipLeft >= BarToX(start) ? start : first;
}

int CKLineWnd::CurveRow(double value, int pane) const
{
    // Pane 0 plots on the price axis, so its values are first converted to axis values; sub-panes
    // use the formula's value as it is.
    const double axis = pane == 0 ? ValueToAxis(float(value), 0, -1) : value;
    // With a chart height of 400, rows stay within -656 to 1056.
    return std::clamp(PriceToPixel(float(axis), pane), -m_nHeight - kCurveRowMargin, 2 * m_nHeight + kCurveRowMargin);
}

// Draws one formula in order: the frame of the selected sub-pane, the bars of VOL or AMOUNT, then
// the lines one by one. item is the formula's position among the main titles and matters for pane
// 0 alone. Plain lines go on to DrawCurveKind, which relies on the pen selected here.
void CKLineWnd::DrawIndicator(paint::Dc* dc, ChartIndicator& indicator, int pane, int item)
{
    if (!dc || !m_bHasProduct || pane < 0 || pane >= kPaneCount || !m_panes[size_t(pane)].visible || !HasBars() ||
        !m_buffer.bars || indicator.name.isEmpty())
        return;
    CConfig* config = GetConfig();
    CColorManager* colours = GetColorManager();
    const int mode = GetUserUsageHabit()->m_nUpDownColorMode;
    const COLORREF rise = colours->GetUpColor(mode);
    const COLORREF fall = colours->GetDownColor(mode);
    const COLORREF flat = ChartRoleColour(ChartColourRole::Flat);
    const int first = m_buffer.windowStart;
    const int end = first + m_buffer.count;
    const int w = m_nBarWidth;
    const int paneTop = GetPaneTop(pane);
    // Pen, background mode and text colour are put back at the end; the line styles and
    // DrawCurveKind change them freely in between.
    const paint::Pen oldPen = dc->GetPen();
    const int oldMode = dc->SetBkMode(paint::TRANSPARENT);
    const COLORREF oldText = dc->GetTextColor();
    // Bars and sticks are fills: straight into the host's layer when the
    // paint goes there, taken afresh for each run (curves between them may
    // clip the painter for a while).
    VirtualLayerInfo layer;
    // HostLayerFills passes the addresses of layer and layerClip to LayerFills. Both are declared
    // before fills, and locals are destroyed in reverse order, so they outlive it.
    QRegion layerClip;
    std::optional<LayerFills> fills;
    const auto outline = [&](const paint::Rect& r, COLORREF colour) {
        // An outline two pixels wide or high covers the rectangle: one fill.
        if (r.Width() <= 2 || r.Height() <= 2) {
            // fills is still empty when the pane frame is drawn, so a very flat frame goes through
            // the dc.
            if (fills)
                fills->Fill(r, colour);
            else
                dc->FillSolidRect(r, colour);
            return;
        }
        // This replaces the selected pen. The line loop copes with that by selecting its own pen
        // for each line it draws.
        dc->SelectPen(paint::Pen{paint::PenStyle::Solid, 1, colour});
        dc->SelectNullBrush();
        dc->Rectangle(r);
    };
    // The rows may come in either order, so bars below zero work too. The extra 1 includes the
    // lower row: rows 80 and 120 give 41 rows, and a value on the zero row still shows as one.
    const auto slotRect = [](int left, int width, int yA, int yB) {
        return paint::Rect(left, std::min(yA, yB), left + width, std::max(yA, yB) + 1);
    };

    // The selected sub-pane's frame, while more than one sub-pane shows.
    if (pane == m_nSelectedSubPane && pane > 0 && m_panes[2].visible)
        outline(paint::Rect(0, paneTop, m_nWidth, paneTop + m_panes[size_t(pane)].height), kline_paint::FrameColour());

    const int start = CurveStartBar(pane, dc);
    const bool volume = indicator.name == QLatin1String("VOL");
    const bool amount = indicator.name == QLatin1String("AMOUNT");
    // The common base of the volume bars and of line styles 4 and 6. It passes through CurveRow,
    // so it stays bounded even when zero is far off the pane's range.
    const int zeroRow = CurveRow(0.0, pane);
    if (volume || amount) {
        fills.emplace(HostLayerFills(dc, layer, layerClip));
        for (int k = start; k < end; ++k) {
            const KLineItem& bar = m_buffer.bars[k];
            const float v = volume ? bar.volume : bar.amount;
            if (!CurveUsable(v))
                continue;
            const paint::Rect r = slotRect(BarToX(k), w, CurveRow(v, pane), zeroRow);
            // Rising and unchanged bars are hollow and falling ones solid. The choice follows the
            // bar's own open and close, not the previous bar.
            if (bar.close > bar.open)
                outline(r, rise);
            else if (bar.close < bar.open)
                fills->Fill(r, fall);
            else
                outline(r, flat);
        }
    }

    // items stays null when item matches no main title; the switches are then ignored and the
    // lines are drawn.
    const std::vector<TitleItem>* items = nullptr;
    if (pane == 0) {
        if (item >= 0 && size_t(item) < m_mainTitleItems.size())
            items = &m_mainTitleItems[size_t(item)];
    } else {
        items = &m_panes[size_t(pane)].titleItems;
    }
    int valueLine = 0;
    for (int l = 0; l < indicator.LineCount(); ++l) {
        const IndicatorLine& line = indicator.lines->lines[l];
        const ARRAY_BE& v = line.value;
        // The count must advance before any check that can skip the line. If a value line without
        // a buffer were passed over first, the lines after it would read their neighbour's switch.
        if (IsValueLine(line)) {
            // The k-th value line has the item after the name item.
            const size_t at = size_t(++valueLine);
            if (items && at < items->size() && (*items)[at].toggle == 0)
                continue;
        }
        if (!v.values)
            continue;
        // The range is where the pass, the line's own bars, the window and the buffer's capacity
        // overlap. Start 100, line bars 120 to 150, window end 160 and capacity 140 give bars 120
        // to 139. The loops below index v.values and m_buffer.bars on the strength of this.
        const int s = std::max({start, LineFirstBar(line), 0});
        const int e = std::min({LineEndBar(line), end, line.capacity});
        if (s >= e)
            continue;
        // The mask keeps the three colour bytes and drops whatever the formula left in the top
        // byte.
        const COLORREF colour = COLORREF(line.colour) & 0xFFFFFF;
        // The remainder by 100 drops the dotted mark, so 103 gives a solid pen 3 wide; 0 is raised
        // to 1.
        const paint::Pen pen{paint::PenStyle::Solid, CurvePenWidth(line.drawWord2), colour};
        dc->SelectPen(pen);
        const auto centre = [&](int k) { return BarToX(k) + w / 2; };
        switch (line.drawWord) {
        case 0: {
            // A partial pass draws a plain curve from one bar early: the
            // segment into its first bar has pixels in the repainted columns.
            const bool early = v.kind == kLineCurve && s > std::max({first, LineFirstBar(line), 0});
            // The bar before s must still belong to both window and line: with the window from 100
            // and the line from 120, s = 148 starts at 147, but s = 120 stays. Kinds built from
            // points skip this, since for them s is a filter on each point.
            DrawCurveKind(dc, line, pane, early ? s - 1 : s, e);
            break;
        }
        case 1:
            if (volume || amount)
                break;  // the volume bars above are this line
            fills.emplace(HostLayerFills(dc, layer, layerClip));
            for (int k = s; k < e; ++k) {
                if (!CurveUsable(v.values[k]))
                    continue;
                const KLineItem& bar = m_buffer.bars[k];
                // These bars stand on the bottom of the plot, not on the zero row, so they keep a
                // body when zero is out of view.
                const paint::Rect r(BarToX(k), CurveRow(v.values[k], pane), BarToX(k) + w, GetPlotBottom(pane));
                if (bar.close > bar.open)
                    outline(r, rise);
                else if (bar.close < bar.open)
                    fills->Fill(r, config->OptionColor(25));
                else
                    outline(r, flat);
            }
            break;
        case 3:
            dc->SelectNullBrush();
            for (int k = s; k < e; ++k) {
                if (!CurveUsable(v.values[k]))
                    continue;
                const int c = centre(k), y = CurveRow(v.values[k], pane);
                // Equal start and end points ask for a full ellipse, following GDI's rule for
                // arcs: a small ring around the value.
                paint::Arc(*dc, paint::Rect(c - 2, y - 2, c + 2, y + 2), QPoint(c + 2, y + 2), QPoint(c + 2, y + 2));
            }
            break;
        case 4:
            for (int k = s; k < e; ++k) {
                if (!CurveUsable(v.values[k]))
                    continue;
                dc->MoveTo(centre(k), CurveRow(v.values[k], pane));
                dc->LineTo(centre(k), zeroRow);
            }
            break;
        case 6:
            fills.emplace(HostLayerFills(dc, layer, layerClip));
            for (int k = s; k < e; ++k) {
                const double value = v.values[k];
                if (!CurveUsable(value))
                    continue;
                // The sign of the value picks the colour here, not the bar's open and close. A
                // value of exactly 0 gets one row in the fall colour.
                fills->Fill(slotRect(BarToX(k), w, CurveRow(value, pane), zeroRow), value > 0 ? rise : fall);
            }
            break;
        default:  // 2, 5, 107, 108 and unknown styles draw nothing
            break;
        }
    }
    dc->SetTextColor(oldText);
    dc->SetBkMode(oldMode);
    dc->SelectPen(oldPen);
}

// Draws bars s up to but not including e. The caller has selected the line's pen and made sure
// that the range lies within the line's buffer; the point kinds bring their own bar numbers and
// must pass inRange before those index anything.
void CKLineWnd::DrawCurveKind(paint::Dc* dc, const IndicatorLine& line, int pane, int s, int e)
{
    const ARRAY_BE& v = line.value;
    const int w = m_nBarWidth;
    const COLORREF colour = COLORREF(line.colour) & 0xFFFFFF;
    const auto centre = [&](int k) { return BarToX(k) + w / 2; };
    const auto inRange = [&](const LooseValue& p) { return p.bar >= s && p.bar < e && CurveUsable(p.value); };
    const auto pointAt = [&](const LooseValue& p) { return QPoint(centre(p.bar), CurveRow(p.value, pane)); };
    switch (v.kind) {
    case kLineCurve: {
        // Pens one pixel wide are tried on the layer's pixels first. DrawLayerCurve returns false
        // before drawing anything, so falling through to the polyline never draws the curve twice.
        if (CurvePenWidth(line.drawWord2) == 1 && DrawLayerCurve(dc, line, pane, s, e))
            break;
        // Runs of usable values, one polyline each.
        m_polyline.clear();
        // The loop runs one step past the last bar to flush the final run; k < e is tested first,
        // so v.values[e] is not read. With bars 10 and 11 usable, 12 missing and 13 to 15 usable,
        // two polylines result. A run of one point draws nothing.
        for (int k = s; k <= e; ++k) {
            if (k < e && CurveUsable(v.values[k])) {
                m_polyline.emplace_back(centre(k), CurveRow(v.values[k], pane));
                continue;
            }
            if (m_polyline.size() >= 2)
                paint::Polyline(*dc, m_polyline.data(), int(m_polyline.size()));
            m_polyline.clear();
        }
        break;
    }
    case kLineSegments: {
        // The text says how far to extend: "10" to the first shown bar, "1" to the last, "11" to
        // both. Any other text leaves the segment as given.
        const bool fromFirst = v.text == QLatin1String("10") || v.text == QLatin1String("11");
        const bool toLast = v.text == QLatin1String("1") || v.text == QLatin1String("11");
        const int64_t xFirst = centre(m_buffer.windowStart);
        const int64_t xLast = centre(m_buffer.windowStart + m_buffer.count - 1);
        // Points are taken in pairs, and an odd one at the end is left out. A pair with one
        // unusable end is skipped whole.
        for (size_t i = 0; i + 1 < v.points.size(); i += 2) {
            if (!inRange(v.points[i]) || !inRange(v.points[i + 1]))
                continue;
            const QPoint a = pointAt(v.points[i]);
            const QPoint b = pointAt(v.points[i + 1]);
            QPoint from = a, to = b;
            // Two points on one bar give no direction: drawn unextended.
            if (a.x() != b.x()) {
                const int64_t dy = int64_t(a.y()) - b.y();
                const int64_t dx = int64_t(a.x()) - b.x();
                const auto along = [&](int64_t x) {
                    // Linear extension in 64 bits, as the product can exceed an int. For a = (100,
                    // 50) and b = (200, 100), x = 300 gives 50 + (-50 * 200) / -100 = 150.
                    const int64_t y = a.y() + dy * (x - a.x()) / dx;
                    return QPoint(int(x), int(std::clamp<int64_t>(y, -m_nHeight - kCurveRowMargin,
                                                                  2 * m_nHeight + kCurveRowMargin)));
                };
                if (fromFirst)
                    from = along(xFirst);
                if (toLast)
                    to = along(xLast);
            }
            dc->MoveTo(from.x(), from.y());
            dc->LineTo(to.x(), to.y());
        }
        break;
    }
    case kLinePolyline: {
        m_polyline.clear();
        // An unusable point is dropped and its neighbours are joined across the gap, whereas
        // kLineCurve breaks there.
        for (const LooseValue& p : v.points)
            if (inRange(p))
                m_polyline.push_back(pointAt(p));
        if (m_polyline.size() >= 2)
            paint::Polyline(*dc, m_polyline.data(), int(m_polyline.size()));
        break;
    }
    case kLineSticks: {
        for (const LooseValue& p : v.points) {
            // inRange must come first, as it makes p.bar a valid index. A stick needs both ends:
            // one from the value buffer, the other from the point.
            if (!inRange(p) || !CurveUsable(v.values[p.bar]))
                continue;
            const float wide = v.stickWidths ? v.stickWidths[p.bar] : 0.0f;
            // Converting a float beyond int's range is undefined, so the width is cut to 10000
            // either way first. NaN and infinity become 0.
            const int width = std::isfinite(wide) ? int(std::clamp(wide, -1e4f, 1e4f)) : 0;
            const int left = BarToX(p.bar);
            const int yA = CurveRow(v.values[p.bar], pane);
            const int yB = CurveRow(p.value, pane);
            paint::Rect r(std::min(left, left + width), std::min(yA, yB), std::max(left, left + width),
                          std::max(yA, yB) + 1);
            // Centres the stick in its bar slot: for a slot of 9 at 100 and a width of 5, the
            // shift is 2 and the stick covers 102 to 106. A stick wider than the slot gets a
            // negative shift and sticks out on both sides.
            const int shift = (w - r.Width()) / 2;
            r.left += shift;
            r.right += shift;
            // Width 0 still shows as one pixel, which also keeps the branches below from meeting
            // an empty rectangle.
            if (r.right <= r.left)
                r.right = r.left + 1;
            if (!v.hollow) {
                dc->FillSolidRect(r, colour);
            } else if (r.Width() == 1) {
                dc->MoveTo(r.left, r.top);
                dc->LineTo(r.left, r.bottom);
            } else if (r.Height() == 1) {
                dc->MoveTo(r.left, r.top);
                dc->LineTo(r.right, r.top);
            } else {
                dc->SelectNullBrush();
                dc->Rectangle(r);
            }
        }
        break;
    }
    case kLineIcon: {
        // IconResource returns 468 to 481; subtracting 468 gives the position in the icon array.
        // The point becomes the icon's top left corner, not its centre.
        const QImage& icon = CurveIcon(IconResource(v.text) - 468);
        for (const LooseValue& p : v.points)
            if (inRange(p)) {
                const QPoint at = pointAt(p);
                dc->DrawImage(paint::Rect(at.x(), at.y(), at.x() + 15, at.y() + 15), icon, QRect(0, 0, 15, 15));
            }
        break;
    }
    case kLineText: {
        // Left before the font is selected, so there is nothing to restore.
        if (v.text.isEmpty())
            break;
        const QFont font = ChartTextFont();
        const QFont oldFont = dc->SelectFont(font);
        dc->SetTextColor(colour);
        // The text is the same at each point, so it is measured once for the whole line.
        const QSize size = m_textExtents.Extent(font, v.text);
        for (const LooseValue& p : v.points)
            if (inRange(p)) {
                const QPoint at = pointAt(p);
                dc->DrawText(v.text, paint::Rect(at.x(), at.y(), at.x() + size.width(), at.y() + size.height()),
                             paint::DT_LEFT | paint::DT_VCENTER | paint::DT_SINGLELINE | paint::DT_NOCLIP);
            }
        dc->SelectFont(oldFont);
        break;
    }
    case kLineParts: {
        for (size_t i = 0; i + 1 < v.points.size(); i += 2) {
            if (!inRange(v.points[i]) || !inRange(v.points[i + 1]))
                continue;
            const int k2 = v.points[i + 1].bar;
            // The colour belongs to the second point of the pair: a part from bar 10 to bar 14
            // takes the entry of bar 14. inRange has already checked that index.
            const COLORREF part = v.partColours ? COLORREF(v.partColours[k2]) & 0xFFFFFF : colour;
            dc->SelectPen(paint::Pen{paint::PenStyle::Solid, 1, part});
            const QPoint a = pointAt(v.points[i]);
            const QPoint b = pointAt(v.points[i + 1]);
            dc->MoveTo(a.x(), a.y());
            dc->LineTo(b.x(), b.y());
        }
        break;
    }
    default:  // 6: the price distribution has its own painter
        break;
    }
}

// Tells whether dc paints into the host's layer 0, so that pixels can be written directly. On
// success layer is filled in, clipped is set, and region holds the clip if there is one; callers
// must not use region otherwise.
bool CKLineWnd::HostLayerTarget(paint::Dc* dc, VirtualLayerInfo& layer, QRegion& region, bool& clipped)
{
    if (!m_pHost)
        return false;
    m_pHost->GetLayerInfo(0, &layer);
    QPainter* painter = dc->painter();
    // The device type has to be checked before the cast below, as a painter can also paint on
    // devices that are not a QImage.
    if (!layer.pixels || !painter || !painter->device() || painter->device()->devType() != QInternal::Image)
        return false;
    const QImage* target = static_cast<const QImage*>(painter->device());
    // Equal pixel addresses show that it is the same picture. constBits does not detach the image;
    // a detached copy would have another address. Format and size must agree too, since direct
    // writes depend on the pixel layout.
    if (target->constBits() != layer.pixels || target->format() != QImage::Format_RGB32 ||
        target->width() != layer.width || target->height() != layer.height)
        return false;
    const QPoint offset = m_pHost->GetVirtualWndOffset(this);
    // The window's position within the layer travels in two reserved fields, so the layer is
    // enough for the drawing helpers to place window coordinates.
    layer.reserved1 = offset.x();
    layer.reserved2 = offset.y();
    clipped = painter->hasClipping();
    // Direct writes bypass the painter and its clipping, so the clip is handed over, mapped to
    // device coordinates to match the layer's pixels.
    if (clipped)
        region = painter->deviceTransform().map(painter->clipRegion());
    return true;
}

LayerFills CKLineWnd::HostLayerFills(paint::Dc* dc, VirtualLayerInfo& layer, QRegion& clip)
{
    bool clipped = false;
    const QPainter* painter = dc->painter();
    // The order matters: a true HostLayerTarget proves that painter is not null. Opacity and mode
    // are tested because direct fills would not blend as the painter does; otherwise a null layer
    // is passed.
    const bool direct = HostLayerTarget(dc, layer, clip, clipped) && painter->opacity() == 1.0 &&
                        painter->compositionMode() == QPainter::CompositionMode_SourceOver;
    return LayerFills(dc, direct ? &layer : nullptr, direct && clipped ? &clip : nullptr);
}

// Returns false, with nothing drawn, when the paint goes elsewhere; the caller then uses its pen.
// Once the target is accepted it returns true, even if no usable value was found.
bool CKLineWnd::DrawLayerCurve(paint::Dc* dc, const IndicatorLine& line, int pane, int s, int e)
{
    // Straight into the layer's pixels, only when this paint goes to the
    // host's layer 0 (a paint into another picture takes the pen).
    VirtualLayerInfo layer;
    QRegion region;
    bool clipped = false;
    if (!HostLayerTarget(dc, layer, region, clipped))
        return false;
    LayerClip clip;
    if (clipped)
        clip = LayerClip(&region);
    const ARRAY_BE& v = line.value;
    const COLORREF colour = COLORREF(line.colour) & 0xFFFFFF;
    const int w = m_nBarWidth;
    // Anti-aliased while the option is on and the chart is not dragged.
    if (GetConfig()->DisplayOption(292) != 0 && !m_bAxisDragging) {
        const CTGraphics drawer;
        // Each bar's point is found once and serves both its segments.
        bool have = false;
        QPoint from;
        for (int k = s; k < e; ++k) {
            if (!CurveUsable(v.values[k])) {
                // A missing value ends the run, so the next usable bar starts afresh and no
                // segment bridges the gap.
                have = false;
                continue;
            }
            const QPoint to(BarToX(k) + w / 2, CurveRow(v.values[k], pane));
            if (have)
                drawer.DrawLine(layer, from.x(), from.y(), to.x(), to.y(), colour, clip);
            from = to;
            have = true;
        }
        return true;
    }
    // The pen's pixels, run by run of usable values.
    m_polyline.clear();
    // The same run splitting as in DrawCurveKind, with the extra step at e for the last run. Runs
    // of 0 or 1 points are passed on too, so DrawLayerPolyline has to accept them.
    for (int k = s; k <= e; ++k) {
        if (k < e && CurveUsable(v.values[k])) {
            m_polyline.emplace_back(BarToX(k) + w / 2, CurveRow(v.values[k], pane));
            continue;
        }
        DrawLayerPolyline(layer, m_polyline.data(), int(m_polyline.size()), colour, clip);
        m_polyline.clear();
    }
    return true;
}
