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
    if (start == 0 || !AstroTableRepresentable(start))
        start = now;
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
    const int left = plot.left, top = plot.top;
    const paint::Rect frame(left, top, left + kAstroTableWidth, top + kAstroTableHeight);
    if (!AstroFrameRepainted(m_pOwner, frame))
        return;
    const AstroCycleTexts texts = MakeAstroCycleTexts(startTime, QDateTime::currentSecsSinceEpoch());
    {
        LinePenScope pen(*dc, paint::PenStyle::Solid, colour);
        dc->SelectNullBrush();
        dc->Rectangle(frame);
    }
    const int oldBkMode = dc->SetBkMode(paint::TRANSPARENT);
    const COLORREF oldText = dc->SetTextColor(colour);
    const QFont oldFont = dc->SelectFont(m_labelFont);
    constexpr uint32_t format = paint::DT_CENTER | paint::DT_VCENTER | paint::DT_SINGLELINE;
    dc->DrawText(texts.title, paint::Rect(left, top, left + kAstroTableWidth, top + kAstroRowHeight), format);
    for (int c = 0; c < 4; ++c) {
        const int cellLeft = left + kAstroCellWidth * c;
        const int cellRight = cellLeft + kAstroCellWidth;
        int cellTop = top + kAstroRowHeight;
        dc->DrawText(texts.headings[size_t(c)], paint::Rect(cellLeft, cellTop, cellRight, cellTop + kAstroRowHeight),
                     format);
        for (size_t r = 0; r < texts.rows.size(); ++r) {
            cellTop += kAstroRowHeight;
            dc->DrawText(texts.rows[r][size_t(c)], paint::Rect(cellLeft, cellTop, cellRight, cellTop + kAstroRowHeight),
                         format);
        }
    }
    dc->SelectFont(oldFont);
    dc->SetTextColor(oldText);
    dc->SetBkMode(oldBkMode);
}
