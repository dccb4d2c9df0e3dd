#include "chart/intraday/intraday_paint_pieces.h"

#include "chart/kline/chart_colour_roles.h"
#include "chart/kline/kline_geometry.h"
#include "chart/kline/kline_paint_style.h"
#include "platform/paint/dc_shapes.h"
#include "ui/controls/log_font.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace intraday_paint {

int BoundedRow(double y, int fallback, int height)
{
    const int row = std::isfinite(y) ? kline_geometry::RoundFloat(float(std::clamp(y, -1e9, 1e9))) : fallback;
    return std::clamp(row, -height - kRowMargin, 2 * height + kRowMargin);
}

const QFont& KeptConfigFont::Get(int slot)
{
    const LogFontRecord& now = GetConfig()->m_fonts[size_t(slot)];
    if (!made || std::memcmp(&now, &record, sizeof record) != 0) {
        record = now;
        font = FontFromLogFont(now);
        made = true;
    }
    return font;
}

void DrawPriceTag(paint::Dc* dc, const QString& text, const paint::Rect& tag, uint32_t align)
{
    const COLORREF fill = GetConfig()->m_colors[20];
    const paint::Pen oldPen =
        dc->SelectPen(paint::Pen{paint::PenStyle::Solid, 1, ChartRoleColour(ChartColourRole::TagFrame)});
    paint::RoundRect(*dc, tag, 2, 2, fill);
    dc->SelectPen(oldPen);
    // White text on a light fill (the default yellow) would not read.
    const COLORREF oldText =
        dc->SetTextColor(kline_paint::ReadableTextOn(fill, ChartRoleColour(ChartColourRole::TagText)));
    dc->DrawText(text, tag, align | paint::DT_NOCLIP | paint::DT_VCENTER | paint::DT_SINGLELINE);
    dc->SetTextColor(oldText);
}

void AddPriceTagSpill(std::vector<paint::Rect>& rects, size_t from)
{
    for (size_t i = from; i < rects.size(); ++i)
        rects[i].Inflate(kPriceTagSpill, kPriceTagSpill);
}

void StickColumns::Add(int x, int row, COLORREF colour)
{
    if (x != m_x)
        Flush();
    m_x = x;
    Reach& r = row < m_zero ? m_up : m_down;
    if (row == m_zero)
        return;
    if (r.used && r.colour != colour)
        Draw(r);
    if (!r.used || (row < m_zero ? row < r.row : row > r.row))
        r.row = row;
    r.used = true;
    r.colour = colour;
}

void StickColumns::Draw(Reach& r)
{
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
