#include "chart/intraday/sub_pane_title_strip.h"

#include "app/config/config.h"
#include "chart/intraday/price_title_layout.h"
#include "chart/kline/chart_colour_roles.h"
#include "chart/kline/chart_cursor_pieces.h"
#include "libs/controls/image_obj.h"

namespace {

constexpr uint32_t kTitleTextFormat = paint::DT_LEFT | paint::DT_VCENTER | paint::DT_SINGLELINE;
constexpr int kTitleGap = PriceTitleLayout::kGap;
constexpr int kTitleRows = PriceTitleLayout::kRows;
constexpr int kValueButtonStep = 100;
constexpr int kCheckBoxSize = 10;

paint::Rect ButtonRect(const PaneTitleButton& b) { return paint::Rect(b.left, b.top, b.right, b.bottom); }

}  // namespace

void LayoutSubPaneTitleButtons(std::vector<PaneTitleButton>& buttons, const ChartIndicator& indicator,
                               int nameWidth, bool withLines, const SubPaneTitleGeometry& g, bool keepFlags)
{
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
            if (!HasPriceTitleEntry(indicator.lines->lines[l]))
                continue;
            PaneTitleButton b;
            b.left = x;
            b.top = g.top;
            b.right = g.lineWidth < 0 ? g.right : x + g.lineWidth;
            b.bottom = g.top + kTitleRows;
            b.placed = b.pressed = 1;
            buttons.push_back(b);
            x += kValueButtonStep;
        }
    }
    if (keepFlags && old.size() == buttons.size())
        for (size_t i = 0; i < buttons.size(); ++i) {
            buttons[i].hover = old[i].hover;
            buttons[i].parameter = old[i].parameter;
            buttons[i].placed = old[i].placed;
            buttons[i].pressed = old[i].pressed;
        }
}

void PaintSubPaneTitleStrip(paint::Dc* dc, const QFont& font, kline_paint::TextExtentCache& extents,
                            const ChartIndicator& indicator, const std::vector<PaneTitleButton>& buttons,
                            const SubPaneTitleGeometry& g, int origin, const SubPaneTitleTexts& texts,
                            intraday_paint::KeptLines* kept)
{
    const auto drawText = [dc, kept](const QString& text, const paint::Rect& r) {
        intraday_paint::DrawKeptLine(dc, kept, text, r, kTitleTextFormat);
    };
    const QFont oldFont = dc->SelectFont(font);
    const int oldMode = dc->SetBkMode(paint::TRANSPARENT);
    const COLORREF oldText = dc->GetTextColor();
    // The title pictures by option [354]: the white folder's when it is 1.
    const int skin = GetConfig()->DisplayOption(354) == 1 ? 1 : 0;
    const CImageObj& frame = ChartTitleFramePicture(skin);
    const CImageObj& check = ChartTitleCheckPicture(skin);
    const auto placed = [&buttons](size_t k) { return k < buttons.size() && buttons[k].placed; };
    const int o = origin;

    const QString name = PriceTitleFormulaText(indicator.name);
    dc->SetTextColor(ChartRoleColour(ChartColourRole::TitleText));
    if (placed(0)) {
        const paint::Rect r = ButtonRect(buttons[0]);
        if (buttons[0].hover)
            frame.DrawPng(dc, r, 0);
        drawText(name, r);
    } else {
        drawText(name, paint::Rect(g.left, o, g.right, o + kTitleRows));
    }
    int x = g.left + extents.Extent(font, name).width() + kTitleGap;

    const int c = texts.bar;
    if (c >= 0) {
        size_t k = 1;
        for (int l = 0; l < indicator.LineCount(); ++l) {
            const IndicatorLine& line = indicator.lines->lines[l];
            if (!HasPriceTitleEntry(line))
                continue;
            const bool valued = line.value.values && c >= LineFirstBar(line) && c < LineEndBar(line) &&
                                c < line.capacity;
            QString text = valued || !texts.dashOutside ? PriceTitleValueText(indicator, l, c, texts.digits)
                                                        : line.value.text + QStringLiteral(":---");
            dc->SetTextColor(COLORREF(line.colour) & 0xFFFFFF);
            if (placed(k)) {
                const PaneTitleButton& b = buttons[k];
                if (b.hover)
                    frame.DrawPng(dc, ButtonRect(b), 0);
                const int left = b.left + 3;
                const int top = b.top + (b.bottom - b.top - kCheckBoxSize) / 2 + 1;
                check.DrawPng(dc, paint::Rect(left, top, left + kCheckBoxSize, top + kCheckBoxSize), b.pressed ? 1 : 0);
                if (!b.pressed)
                    text = line.value.text + QStringLiteral(":---");
                drawText(text, paint::Rect(left + kCheckBoxSize + 1, b.top, b.right, b.bottom));
            } else {
                drawText(text, paint::Rect(x, o, g.right, o + kTitleRows));
            }
            x += extents.Extent(font, text).width() + kTitleGap;
            ++k;
        }
        if (indicator.LineCount() == 0 && !texts.volumeText.isEmpty()) {
            dc->SetTextColor(GetConfig()->m_colors[12]);
            drawText(texts.volumeText, paint::Rect(x, o, g.right, o + kTitleRows));
        }
    }
    dc->SetTextColor(oldText);
    dc->SetBkMode(oldMode);
    dc->SelectFont(oldFont);
}
