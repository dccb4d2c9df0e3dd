#pragma once
// A sub-pane's title strip as both intraday charts lay it out and paint it:
// the formula's name (with its parameters) as the parameter button, then
// per line with a title entry a button with a check box that shows or
// hides the line, the line's value at one bar in the line's colour, and a
// VOL or AMOUNT without lines showing the bar's volume or amount.

#include "chart/intraday/chart_pane_stack.h"
#include "chart/intraday/intraday_paint_pieces.h"
#include "chart/kline/chart_indicator.h"
#include "chart/kline/kline_paint_style.h"
#include "platform/paint/dc.h"

#include <QFont>
#include <QString>

#include <vector>

struct SubPaneTitleGeometry {
    int left = 0;        // the strip's first column
    int top = 0;         // the buttons' top row
    int right = 0;       // texts end here
    int lineWidth = -1;  // a line button's width; -1: to `right`
};

// The name button and, with `withLines`, one button per titled line, 100
// columns apart; keepFlags keeps the old buttons' flags when their number
// stays.
void LayoutSubPaneTitleButtons(std::vector<PaneTitleButton>& buttons, const ChartIndicator& indicator,
                               int nameWidth, bool withLines, const SubPaneTitleGeometry& g, bool keepFlags);

// What the strip shows at bar `bar` (-1: the name alone): `dashOutside`
// writes "name:---" for a line outside its valid bars (else the name);
// `volumeText` is the value of a VOL or AMOUNT without lines. With `kept`
// the texts come from kept lines (the same pixels).
struct SubPaneTitleTexts {
    int bar = -1;
    int digits = 3;
    bool dashOutside = false;
    QString volumeText;
};
void PaintSubPaneTitleStrip(paint::Dc* dc, const QFont& font, kline_paint::TextExtentCache& extents,
                            const ChartIndicator& indicator, const std::vector<PaneTitleButton>& buttons,
                            const SubPaneTitleGeometry& g, int origin, const SubPaneTitleTexts& texts,
                            intraday_paint::KeptLines* kept = nullptr);

// The column up to which the strip's texts and check boxes at `texts` can
// leave pixels (their ink, at most each text's rectangle): a strip whose
// values change repaints up to the farther of the old and new reach.
int SubPaneTitleReach(const QFont& font, kline_paint::TextExtentCache& extents, const ChartIndicator& indicator,
                      const std::vector<PaneTitleButton>& buttons, const SubPaneTitleGeometry& g, int origin,
                      const SubPaneTitleTexts& texts, intraday_paint::KeptLines& kept);
