/*
 * Builds a sub-pane's title row from one shared geometry: the layout step makes the button
 * rectangles, the paint step draws texts and check boxes, and the reach step measures how far
 * right they go. Painting and measuring both walk the strip through ForEachStripText, so given the
 * same arguments they see the same texts and rectangles. Buttons and lines are matched by
 * counting: button 0 is the name, and the titled lines follow in order.
 */
#include "chart/intraday/sub_pane_title_strip.h"

#include "app/config/config.h"
#include "chart/intraday/price_title_layout.h"
#include "chart/kline/chart_colour_roles.h"
#include "chart/kline/chart_cursor_pieces.h"
#include "libs/controls/image_obj.h"

#include <algorithm>

namespace {

constexpr uint32_t kTitleTextFormat = paint::DT_LEFT | paint::DT_VCENTER | paint::DT_SINGLELINE;
constexpr int kTitleGap = PriceTitleLayout::kGap;
constexpr int kTitleRows = PriceTitleLayout::kRows;
constexpr int kValueButtonStep = 100;
constexpr int kCheckBoxSize = 10;
// Pixels a glyph's smoothed edge may stand beyond its measured ink.
constexpr int kInkSpill = 2;

paint::Rect ButtonRect(const PaneTitleButton& b) { return paint::Rect(b.left, b.top, b.right, b.bottom); }

}  // namespace

void LayoutSubPaneTitleButtons(std::vector<PaneTitleButton>& buttons, const ChartIndicator& indicator,
                               int nameWidth, bool withLines, const SubPaneTitleGeometry& g, bool keepFlags)
{
    // The old buttons are moved aside because their flags are read after the new list is complete;
    // clear() brings the moved-from vector to a known state.
    const std::vector<PaneTitleButton> old = std::move(buttons);
    buttons.clear();
    const int nameRight = g.left + nameWidth + kTitleGap;
    PaneTitleButton name;
    name.left = g.left;
    name.top = g.top;
    name.right = nameRight;
    name.bottom = g.top + kTitleRows;
    name.parameter = name.placed = name.pressed = 1;
    buttons.push_back(name);
    if (withLines) {
        int x = nameRight;
        for (int l = 0; l < indicator.LineCount(); ++l) {
            // A line without a title entry gets no button and uses up no column. ForEachStripText
            // skips by the same test; if the two differed, texts would land on other lines'
            // buttons.
            if (!HasPriceTitleEntry(indicator.lines->lines[l]))
                continue;
            PaneTitleButton b;
            b.left = x;
            b.top = g.top;
            // With a negative width the rectangles overlap: they start 100 columns apart but end
            // at the same right edge.
            b.right = g.lineWidth < 0 ? g.right : x + g.lineWidth;
            b.bottom = g.top + kTitleRows;
            b.placed = b.pressed = 1;
            buttons.push_back(b);
            x += kValueButtonStep;
        }
    }
    // Flags are carried over by position, so an equal count is taken as the same set of titles.
    // With another count the buttons keep the fresh flags set above.
    if (keepFlags && old.size() == buttons.size())
        for (size_t i = 0; i < buttons.size(); ++i) {
            buttons[i].hover = old[i].hover;
            buttons[i].parameter = old[i].parameter;
            buttons[i].placed = old[i].placed;
            buttons[i].pressed = old[i].pressed;
        }
}

namespace {

// Each text of the strip at texts.bar in the order it is painted: its
// rectangle and colour, and the button it stands on (null: none) with
// whether that is a line's button (a check box before the text).
template <typename Fn>
void ForEachStripText(const QFont& font, kline_paint::TextExtentCache& extents, const ChartIndicator& indicator,
                      const std::vector<PaneTitleButton>& buttons, const SubPaneTitleGeometry& g, int origin,
                      const SubPaneTitleTexts& texts, Fn&& fn)
{
    // A text stands on its button only if that button exists and is placed; otherwise it flows
    // from x. An empty button list therefore gives a strip of flowing texts.
    const auto placed = [&buttons](size_t k) { return k < buttons.size() && buttons[k].placed; };
    const int o = origin;
    const QString name = PriceTitleFormulaText(indicator.name);
    const COLORREF title = ChartRoleColour(ChartColourRole::TitleText);
    if (placed(0))
        fn(name, ButtonRect(buttons[0]), title, &buttons[0], false);
    else
        fn(name, paint::Rect(g.left, o, g.right, o + kTitleRows), title, nullptr, false);
    int x = g.left + extents.Extent(font, name).width() + kTitleGap;

    const int c = texts.bar;
    // A negative bar ends the strip after the name, before the line values and the volume text.
    if (c < 0)
        return;
    size_t k = 1;
    for (int l = 0; l < indicator.LineCount(); ++l) {
        const IndicatorLine& line = indicator.lines->lines[l];
        if (!HasPriceTitleEntry(line))
            continue;
        // The end bar is exclusive, and the bar must also lie below the line's capacity to count
        // as having a value.
        const bool valued =
            line.value.values && c >= LineFirstBar(line) && c < LineEndBar(line) && c < line.capacity;
        QString text = valued || !texts.dashOutside ? PriceTitleValueText(indicator, l, c, texts.digits)
                                                    : line.value.text + QStringLiteral(":---");
        // Only the low 24 bits are the colour: 0xFF0000FF becomes 0x0000FF.
        const COLORREF colour = COLORREF(line.colour) & 0xFFFFFF;
        if (placed(k)) {
            const PaneTitleButton& b = buttons[k];
            // An unpressed button shows dashes even where the line has a value at this bar.
            if (!b.pressed)
                text = line.value.text + QStringLiteral(":---");
            // The text starts 14 columns into the button: at left 100 the box takes 103 to 113 and
            // the text begins at 114.
            fn(text, paint::Rect(b.left + 3 + kCheckBoxSize + 1, b.top, b.right, b.bottom), colour, &b, true);
        } else {
            fn(text, paint::Rect(x, o, g.right, o + kTitleRows), colour, nullptr, false);
        }
        // Moves on by the text's width even when it stood on a button, so a later text without a
        // button still has a start column.
        x += extents.Extent(font, text).width() + kTitleGap;
        ++k;
    }
    if (indicator.LineCount() == 0 && !texts.volumeText.isEmpty())
        fn(texts.volumeText, paint::Rect(x, o, g.right, o + kTitleRows), GetConfig()->m_colors[12], nullptr, false);
}

}  // namespace

void PaintSubPaneTitleStrip(paint::Dc* dc, const QFont& font, kline_paint::TextExtentCache& extents,
                            const ChartIndicator& indicator, const std::vector<PaneTitleButton>& buttons,
                            const SubPaneTitleGeometry& g, int origin, const SubPaneTitleTexts& texts,
                            intraday_paint::KeptLines* kept)
{
    // Font, background mode and text colour are kept here and put back at the end, so the caller's
    // context comes out as it went in.
    const QFont oldFont = dc->SelectFont(font);
    const int oldMode = dc->SetBkMode(paint::TRANSPARENT);
    const COLORREF oldText = dc->GetTextColor();
    // The title pictures by option [354]: the white folder's when it is 1.
    const int skin = GetConfig()->DisplayOption(354) == 1 ? 1 : 0;
    const CImageObj& frame = ChartTitleFramePicture(skin);
    const CImageObj& check = ChartTitleCheckPicture(skin);
    ForEachStripText(font, extents, indicator, buttons, g, origin, texts,
                     [&](const QString& text, const paint::Rect& r, COLORREF colour, const PaneTitleButton* b,
                         bool lineButton) {
                         dc->SetTextColor(colour);
                         // The hover frame is drawn first, so the check box and the text lie on
                         // top of it.
                         if (b && b->hover)
                             frame.DrawPng(dc, ButtonRect(*b), 0);
                         if (b && lineButton) {
                             const int left = b->left + 3;
                             // Centres the box and lowers it by one row: in a button 16 high it
                             // starts 4 rows below the top.
                             const int top = b->top + (b->bottom - b->top - kCheckBoxSize) / 2 + 1;
                             check.DrawPng(dc, paint::Rect(left, top, left + kCheckBoxSize, top + kCheckBoxSize),
                                           b->pressed ? 1 : 0);
                         }
                         intraday_paint::DrawKeptLine(dc, kept, text, r, kTitleTextFormat);
                     });
    dc->SetTextColor(oldText);
    dc->SetBkMode(oldMode);
    dc->SelectFont(oldFont);
}

int SubPaneTitleReach(const QFont& font, kline_paint::TextExtentCache& extents, const ChartIndicator& indicator,
                      const std::vector<PaneTitleButton>& buttons, const SubPaneTitleGeometry& g, int origin,
                      const SubPaneTitleTexts& texts, intraday_paint::KeptLines& kept)
{
    int reach = g.left;
    ForEachStripText(font, extents, indicator, buttons, g, origin, texts,
                     [&](const QString& text, const paint::Rect& r, COLORREF, const PaneTitleButton* b,
                         bool lineButton) {
                         // The box is counted apart from the text, so it is covered even when the
                         // text's rectangle is too narrow to reach past it.
                         if (b && lineButton)
                             reach = std::max(reach, b->left + 3 + kCheckBoxSize);
                         // Ink past the advance (a slanted font) reaches at most the text's rectangle.
                         const intraday_paint::KeptLines::Line& line = kept.Get(text, font);
                         // Takes the wider of advance and ink: from column 50, with width 40 and
                         // last ink column 43, the reach is 50 + 44 + 2 = 96, unless the rectangle
                         // ends earlier.
                         const int right = r.left + std::max(line.width, line.ink.right() + 1) + kInkSpill;
                         reach = std::max(reach, std::min(r.right, right));
                     });
    return reach;
}
