// The astronomical cycle table: its texts, and its painter on the K-line
// renderer of the price pane.
#include "chart/draw/astro_cycle_table.h"

#include "chart/draw/line_pen_scope.h"
#include "chart/draw/shape_renderer.h"
#include "chart/kline/kline_wnd.h"
#include "platform/paint/dc.h"
#include "ui/virtual/virtual_screen.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>

namespace {

constexpr int64_t kAstroSecondsPerDay = 86400;

// The last date of a table counted from start, in days.
int AstroTableLastDay()
{
    int most = 0;
    for (const AstroCycleColumn& column : kAstroCycleColumns) {
        int days = 0;
        for (int step : column.daySteps)
            days += step;
        most = std::max(most, days);
    }
    return most;
}

// Whether every date of a table counted from start can be had.
bool AstroTableRepresentable(int64_t start)
{
    int64_t last = 0;
    if (__builtin_add_overflow(start, int64_t(AstroTableLastDay()) * kAstroSecondsPerDay, &last))
        return false;
    return !AstroDateText(start).isEmpty() && !AstroDateText(last).isEmpty();
}

// The region the chart repaints on layer 1 meets the frame. A renderer on a
// chart without a screen (a picture painted whole) always paints it.
bool AstroFrameRepainted(const IChartDrawHost* owner, const paint::Rect& frame)
{
    const auto* chart = dynamic_cast<const CKLineWnd*>(owner);
    if (!chart || !chart->m_pHost)
        return true;
    return chart->m_pHost->IsWindowDirty(1, const_cast<CKLineWnd*>(chart), &frame);
}

// The table counts from the start, or from now when the start is 0 or has
// no dates.
int64_t ResolveAstroStart(int64_t start, int64_t now, bool& fromNow)
{
    fromNow = start == 0 || !AstroTableRepresentable(start);
    return fromNow ? now : start;
}

// The texts of the last table painted. Each date asks the zone rules of
// the local time: a repaint of an unchanged table asks nothing. The time
// zone setting is part of the key, so a changed zone counts anew.
const AstroCycleTexts& AstroTextsFor(int64_t start, int64_t now)
{
    struct Kept {
        bool valid = false;
        bool fromNow = false;
        int64_t start = 0;
        int64_t now = 0;
        QByteArray zone;
        AstroCycleTexts texts;
    };
    static Kept kept;
    QByteArray zone = qgetenv("TZ");
    if (kept.valid && kept.start == start && kept.zone == zone && (!kept.fromNow || kept.now == now))
        return kept.texts;
    kept.texts = MakeAstroCycleTexts(start, now);
    ResolveAstroStart(start, now, kept.fromNow);
    kept.valid = true;
    kept.start = start;
    kept.now = now;
    kept.zone = std::move(zone);
    return kept.texts;
}

// The frame and the texts of a table at (0, 0) of the DC.
void PaintAstroTable(paint::Dc& dc, const AstroCycleTexts& texts, COLORREF colour, const QFont& font)
{
    {
        LinePenScope pen(dc, paint::PenStyle::Solid, colour);
        dc.SelectNullBrush();
        dc.Rectangle(paint::Rect(0, 0, kAstroTableWidth, kAstroTableHeight));
    }
    dc.SetBkMode(paint::TRANSPARENT);
    dc.SetTextColor(colour);
    dc.SelectFont(font);
    constexpr uint32_t format = paint::DT_CENTER | paint::DT_VCENTER | paint::DT_SINGLELINE;
    dc.DrawText(texts.title, paint::Rect(0, 0, kAstroTableWidth, kAstroRowHeight), format);
    for (int c = 0; c < 4; ++c) {
        const int left = kAstroCellWidth * c;
        int top = kAstroRowHeight;
        dc.DrawText(texts.headings[size_t(c)], paint::Rect(left, top, left + kAstroCellWidth, top + kAstroRowHeight),
                    format);
        for (const auto& row : texts.rows) {
            top += kAstroRowHeight;
            dc.DrawText(row[size_t(c)], paint::Rect(left, top, left + kAstroCellWidth, top + kAstroRowHeight), format);
        }
    }
}

// The table as a picture with a transparent ground, copied over the chart:
// laying out its 41 texts costs several times the whole drawing layer's
// paint, and a repaint of an unchanged table lays out none. The label font
// draws whole pixels, so the copy shows exactly the colour.
const QImage& AstroTableImage(int64_t start, int64_t now, COLORREF colour, const QFont& font)
{
    struct Kept {
        AstroCycleTexts shown;
        COLORREF colour = 0;
        QFont font;
        QImage image;
    };
    static Kept kept;
    const AstroCycleTexts& texts = AstroTextsFor(start, now);
    if (!kept.image.isNull() && kept.colour == colour && kept.font == font &&
        kept.font.styleStrategy() == font.styleStrategy() && kept.shown.title == texts.title &&
        kept.shown.rows == texts.rows)
        return kept.image;
    QImage image(kAstroTableWidth, kAstroTableHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        paint::Dc mem(&image);
        PaintAstroTable(mem, texts, colour, font);
    }
    kept.shown = texts;
    kept.colour = colour;
    kept.font = font;
    kept.image = std::move(image);
    return kept.image;
}

}  // namespace

QString AstroDateText(int64_t seconds)
{
    const QDateTime time = QDateTime::fromSecsSinceEpoch(seconds);
    if (!time.isValid())
        return QString();
    const QDate date = time.date();
    if (!date.isValid())
        return QString();
    return QString::asprintf("%d-%02d-%02d", date.year(), date.month(), date.day()).right(8);
}

AstroCycleTexts MakeAstroCycleTexts(int64_t start, int64_t now)
{
    bool fromNow = false;
    start = ResolveAstroStart(start, now, fromNow);
    AstroCycleTexts texts;
    texts.title = AstroDateText(start);
    for (size_t c = 0; c < kAstroCycleColumns.size(); ++c) {
        const AstroCycleColumn& column = kAstroCycleColumns[c];
        texts.headings[c] = QString::fromLatin1(column.heading);
        int64_t t = start;
        for (size_t r = 0; r < column.daySteps.size(); ++r) {
            t += column.daySteps[r] * kAstroSecondsPerDay;
            texts.rows[r][c] = AstroDateText(t);
        }
    }
    return texts;
}

void CShapeRenderer::DrawAstroCycles(paint::Dc* dc, int64_t startTime, COLORREF colour)
{
    if (!dc || !dc->IsValid())
        return;
    const paint::Rect plot = m_pOwner ? ComputePlotRect() : m_rcPlot;
    const paint::Rect frame(plot.left, plot.top, plot.left + kAstroTableWidth, plot.top + kAstroTableHeight);
    if (!AstroFrameRepainted(m_pOwner, frame))
        return;
    const QImage& table = AstroTableImage(startTime, QDateTime::currentSecsSinceEpoch(), colour, m_labelFont);
    dc->DrawImage(frame.left, frame.top, table);
}
