#pragma once
// Painting pieces the time-sharing and the tick chart share: a
// configuration font kept while its record stays, a price tag (rounded box
// in the tag colours), a value's row cut to a bounded band around the chart
// (formula outputs are user-written: NaN and huge values must not walk
// millions of pixels), and the sticks from values to a zero row drawn once
// per column.

#include "app/config/config.h"
#include "platform/colorref.h"
#include "platform/paint/dc.h"
#include "platform/paint/gdi_rect.h"

#include "chart/intraday/time_sharing_paint_rules.h"
#include "chart/kline/chart_indicator.h"
#include "platform/paint/dc_shapes.h"

#include <QFont>
#include <QHash>
#include <QPoint>
#include <QRect>
#include <QStaticText>
#include <QString>

#include <cstddef>
#include <vector>

namespace intraday_paint {

// VOL and AMOUNT bars of a formula without lines.
constexpr COLORREF kVolumeBarColour = 0x00C0C0;

// Rows far outside the chart are cut this far beyond it.
constexpr int kRowMargin = 256;

// A pixel row from a value's exact row: `fallback` when it is not finite,
// else rounded and kept within kRowMargin (plus the height) of the chart.
int BoundedRow(double y, int fallback, int height);

// The configuration's font `slot`, made again only when its record changes.
struct KeptConfigFont {
    LogFontRecord record;
    QFont font;
    bool made = false;
    const QFont& Get(int slot);
};

// Single lines of text laid out once and kept between paints: a chart's
// titles, tags and axis labels show the same few texts paint after paint
// (a pointer move or a tick paints them again), and shaping a text is most
// of its cost. Bounded: all lines go when 2,048 are kept.
class KeptLines {
public:
    struct Line {
        QStaticText text;
        int width = 0;   // advance
        int height = 0;  // of the font's line
        int ascent = 0;
        QRect ink;       // tight, from the baseline's origin
    };
    const Line& Get(const QString& text, const QFont& font);
    std::size_t Size() const;

private:
    struct FontLines {
        QFont font;
        QHash<QString, Line> byText;
    };
    std::vector<FontLines> m_fonts;
    std::size_t m_size = 0;
};

// The single line in rect with the DT_* format in the dc's font and text
// colour, with the pixels of dc->DrawText (placed and clipped as it places
// and clips): from `kept` when given and the text is plain ASCII (a
// fallback font's glyphs, texts in Chinese, land otherwise from a kept line
// than drawn), else drawn.
void DrawKeptLine(paint::Dc* dc, KeptLines* kept, const QString& text, const paint::Rect& rect, uint32_t format);
// Off: every text drawn directly (to compare the two).
void SetKeptLinesForTesting(bool on);

// A rounded 2 x 2 box with the tag-frame pen and chart colour [20], the text
// in the tag-text colour (or one that reads on a light fill).
void DrawPriceTag(paint::Dc* dc, const QString& text, const paint::Rect& tag, uint32_t align,
                  KeptLines* kept = nullptr);

// The text is not clipped to the tag: a repaint of a tag reaches this far
// past its box for what of a glyph may stand outside it.
constexpr int kPriceTagSpill = 3;

// Rectangles from `from` on, grown by the tags' spill.
void AddPriceTagSpill(std::vector<paint::Rect>& rects, size_t from);

// Sticks from a value's row to the zero row, drawn as LineTo draws them (the
// zero row left out). The sticks of many points share a column: on each
// column only the tallest stick up and the tallest down of a colour are
// drawn, which covers the same pixels as drawing them all.
class StickColumns {
public:
    StickColumns(paint::Dc* dc, int zeroRow) : m_dc(dc), m_zero(zeroRow) {}
    ~StickColumns() { Flush(); }
    StickColumns(const StickColumns&) = delete;
    StickColumns& operator=(const StickColumns&) = delete;

    void Add(int x, int row, COLORREF colour);

private:
    struct Reach {
        bool used = false;
        int row = 0;
        COLORREF colour = 0;
    };
    void Draw(Reach& r);
    void Flush();

    paint::Dc* m_dc;
    int m_zero;
    int m_x = 0;
    Reach m_up;
    Reach m_down;
};

// A formula's plain line over points [first, end): one polyline per run of
// paintable values, through (x(i), row(value)); `points` is reused.
template <typename XFn, typename RowFn>
void DrawCurve(paint::Dc* dc, const double* values, int first, int end, XFn x, RowFn row,
               std::vector<QPoint>& points)
{
    points.clear();
    for (int i = first; i <= end; ++i) {
        if (i < end && time_sharing_paint::IsPaintableValue(values[i])) {
            points.emplace_back(x(i), row(values[i]));
            continue;
        }
        if (points.size() >= 2)
            paint::Polyline(*dc, points.data(), int(points.size()));
        points.clear();
    }
}

// A stick line's boxes (each from its own pair of values) over points
// [first, end), filled or hollow in the line's colour; `reaches` tells
// whether a box can show in the running paint.
template <typename XFn, typename RowFn, typename ReachFn>
void DrawStickBoxes(paint::Dc* dc, const IndicatorLine& line, int first, int end, XFn x, RowFn row,
                    ReachFn reaches)
{
    using time_sharing_paint::IsPaintableValue;
    const ARRAY_BE& v = line.value;
    const COLORREF colour = COLORREF(line.colour) & 0xFFFFFF;
    dc->SelectNullBrush();
    for (const LooseValue& p : v.points) {
        if (p.bar < first || p.bar >= end || !IsPaintableValue(p.value) || !IsPaintableValue(v.values[p.bar]))
            continue;
        const float width = v.stickWidths ? v.stickWidths[p.bar] : 0.0f;
        // Normalised: the rows in either order give the same box.
        const paint::Rect box = time_sharing_paint::StickBox(x(p.bar), width, row(p.value), row(v.values[p.bar]));
        if (!reaches(box))
            continue;
        if (!v.hollow) {
            dc->FillSolidRect(box, colour);
        } else if (box.Width() == 1) {
            dc->MoveTo(box.left, box.top);
            dc->LineTo(box.left, box.bottom);
        } else if (box.Height() == 1) {
            dc->MoveTo(box.left, box.top);
            dc->LineTo(box.right, box.top);
        } else {
            dc->Rectangle(box);
        }
    }
}

}  // namespace intraday_paint
