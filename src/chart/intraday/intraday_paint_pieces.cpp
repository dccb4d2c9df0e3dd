/*
 * Draws the text, tags and sticks of the intraday charts while sparing repeated work. A price tag
 * paints its box and hands its text to DrawKeptLine, which takes a laid-out line from KeptLines or
 * falls back to the dc's own DrawText. StickColumns gathers sticks and paints them when the column
 * changes, so points should arrive column by column. Font and line caches live in objects the
 * callers hold, while the switch for kept lines is shared by the whole process.
 */
#include "chart/intraday/intraday_paint_pieces.h"

#include "chart/kline/chart_colour_roles.h"
#include "chart/kline/kline_geometry.h"
#include "chart/kline/kline_paint_style.h"
#include "platform/colorref_qcolor.h"
#include "platform/paint/dc_shapes.h"
#include "ui/controls/log_font.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace intraday_paint {

namespace {

bool& KeptLinesOn()
{
    static bool on = true;
    return on;
}

}  // namespace

// The reference returned points into a hash that a later call may grow or clear, so use it before
// calling again.
const KeptLines::Line& KeptLines::Get(const QString& text, const QFont& font)
{
    auto fonts = std::find_if(m_fonts.begin(), m_fonts.end(), [&](const FontLines& f) { return f.font == font; });
    if (fonts == m_fonts.end()) {
        m_fonts.push_back(FontLines{font, {}});
        fonts = m_fonts.end() - 1;
    }
    if (auto found = fonts->byText.constFind(text); found != fonts->byText.constEnd())
        return *found;
    // m_size counts lines over all fonts, so the limit is shared. The font entries themselves
    // stay, which keeps `fonts` valid for the insert below.
    if (m_size >= 2048) {
        for (FontLines& f : m_fonts)
            f.byText.clear();
        m_size = 0;
    }
    const QFontMetrics fm(font);
    Line line;
    line.width = fm.horizontalAdvance(text);
    line.height = fm.height();
    line.ascent = fm.ascent();
    line.ink = fm.tightBoundingRect(text);
    line.text.setText(text);
    line.text.setTextFormat(Qt::PlainText);
    line.text.setPerformanceHint(QStaticText::ModerateCaching);
    // Lays the text out now for an untransformed painter, so the first draw does not pay for it.
    line.text.prepare(QTransform(), font);
    ++m_size;
    return *fonts->byText.insert(text, std::move(line));
}

std::size_t KeptLines::Size() const { return m_size; }

void DrawKeptLine(paint::Dc* dc, KeptLines* kept, const QString& text, const paint::Rect& rect, uint32_t format)
{
    // Formats that wrap, measure, expand or shorten the text need DrawText, as a kept line is only
    // placed.
    constexpr uint32_t kDrawnOnly = paint::DT_WORDBREAK | paint::DT_CALCRECT | paint::DT_EXPANDTABS |
                                    paint::DT_END_ELLIPSIS | paint::DT_WORD_ELLIPSIS | paint::DT_PATH_ELLIPSIS;
    QPainter* p = dc->painter();
    const bool plain = std::all_of(text.begin(), text.end(), [](QChar c) {
        return c.unicode() < 0x80 && c != QLatin1Char('\n') && c != QLatin1Char('\r');
    });
    if (!kept || !KeptLinesOn() || !p || !plain || !(format & paint::DT_SINGLELINE) || (format & kDrawnOnly) ||
        dc->GetBkMode() != paint::TRANSPARENT) {
        dc->DrawText(text, rect, format);
        return;
    }
    if (text.isEmpty())
        return;
    // Placed as the drawing layer places a single line; clipped to the
    // rectangle unless its ink stays a pixel inside it.
    const QFont& font = dc->GetFont();
    const KeptLines::Line& line = kept->Get(text, font);
    int x = rect.left;
    if (format & paint::DT_CENTER)
        x = (rect.left + rect.right - line.width) / 2;
    else if (format & paint::DT_RIGHT)
        x = rect.right - line.width;
    int y = rect.top;
    if (format & paint::DT_VCENTER)
        y = (rect.top + rect.bottom - line.height) / 2;
    else if (format & paint::DT_BOTTOM)
        y = rect.bottom - line.height;
    // The ink is measured from the baseline, so it is moved down by the ascent before the test.
    // Skipping the clip when it is not needed saves a painter save and restore.
    const bool clip = !(format & paint::DT_NOCLIP) &&
                      !rect.ToQRect().adjusted(1, 1, -1, -1).contains(line.ink.translated(x, y + line.ascent));
    if (p->font() != font)
        p->setFont(font);
    const QColor colour = platform::ToQColor(dc->GetTextColor());
    if (p->pen().style() != Qt::SolidLine || p->pen().color() != colour)
        p->setPen(colour);
    if (clip) {
        p->save();
        p->setClipRect(rect.ToQRect(), Qt::IntersectClip);
    }
    p->drawStaticText(QPoint(x, y), line.text);
    if (clip)
        p->restore();
}

void SetKeptLinesForTesting(bool on) { KeptLinesOn() = on; }

int BoundedRow(double y, int fallback, int height)
{
    // The clamp comes before the conversion, since a value beyond int's range has no defined
    // result there.
    const int row = std::isfinite(y) ? kline_geometry::RoundFloat(float(std::clamp(y, -1e9, 1e9))) : fallback;
    // With a height of 200 the row stays within -456 and 656.
    return std::clamp(row, -height - kRowMargin, 2 * height + kRowMargin);
}

const QFont& KeptConfigFont::Get(int slot)
{
    const LogFontRecord& now = GetConfig()->m_fonts[size_t(slot)];
    // `made` is tested first, so the record is not compared before it has been filled.
    if (!made || std::memcmp(&now, &record, sizeof record) != 0) {
        record = now;
        font = FontFromLogFont(now);
        made = true;
    }
    return font;
}

void DrawPriceTag(paint::Dc* dc, const QString& text, const paint::Rect& tag, uint32_t align, KeptLines* kept)
{
    const COLORREF fill = GetConfig()->m_colors[20];
    const paint::Pen oldPen =
        dc->SelectPen(paint::Pen{paint::PenStyle::Solid, 1, ChartRoleColour(ChartColourRole::TagFrame)});
    paint::RoundRect(*dc, tag, 2, 2, fill);
    dc->SelectPen(oldPen);
    // White text on a light fill (the default yellow) would not read.
    const COLORREF oldText =
        dc->SetTextColor(kline_paint::ReadableTextOn(fill, ChartRoleColour(ChartColourRole::TagText)));
    DrawKeptLine(dc, kept, text, tag, align | paint::DT_NOCLIP | paint::DT_VCENTER | paint::DT_SINGLELINE);
    dc->SetTextColor(oldText);
}

void AddPriceTagSpill(std::vector<paint::Rect>& rects, size_t from)
{
    for (size_t i = from; i < rects.size(); ++i)
        rects[i].Inflate(kPriceTagSpill, kPriceTagSpill);
}

// With the zero row at 100, rows 90, 80 and 95 of one colour in a column end as a single stick
// from 80. A move to another x paints what the last column holds.
void StickColumns::Add(int x, int row, COLORREF colour)
{
    if (x != m_x)
        Flush();
    m_x = x;
    Reach& r = row < m_zero ? m_up : m_down;
    if (row == m_zero)
        return;
    // A colour change paints the gathered stick first, so the later colour lies on top, as it
    // would if each stick were drawn in turn.
    if (r.used && r.colour != colour)
        Draw(r);
    if (!r.used || (row < m_zero ? row < r.row : row > r.row))
        r.row = row;
    r.used = true;
    r.colour = colour;
}

void StickColumns::Draw(Reach& r)
{
    // The pen stays selected afterwards. The destructor may also draw through here, so the dc must
    // outlive this object.
    m_dc->SelectPen(paint::Pen{paint::PenStyle::Solid, 1, r.colour});
    m_dc->MoveTo(m_x, r.row);
    m_dc->LineTo(m_x, m_zero);
    r.used = false;
}

void StickColumns::Flush()
{
    if (m_up.used)
        Draw(m_up);
    if (m_down.used)
        Draw(m_down);
}

}  // namespace intraday_paint
