#pragma once
// What the K-line painters take from the settings, chosen in one place: the
// skin's colour of a dark / light pair, the chart's background, grid, frame
// and axis-text colours, the axis font and the chart text font (slots of the
// configuration's font table), and a cache of text extents so that a paint
// measures no text twice.

#include "platform/colorref.h"

#include <QFont>
#include <QHash>
#include <QSize>
#include <QString>

namespace kline_paint {

// The dark-skin or the light-skin value by the colour table's current skin.
COLORREF SkinColour(COLORREF dark, COLORREF light);
COLORREF ChartBackColour();
COLORREF GridColour();
COLORREF FrameColour();
COLORREF AxisTextColour();

// The configuration's font table: the axis font is slot 3, the chart text
// font slot 2 (the title strips' font). An empty face falls back to the
// program's default face.
constexpr int kAxisFontSlot = 3;
constexpr int kChartTextFontSlot = 2;
QFont ConfigFont(int slot);

// Width and height of texts per font; bounded, cleared when full.
class TextExtentCache {
public:
    QSize Extent(const QFont& font, const QString& text);
    void Clear() { m_extents.clear(); }

private:
    QHash<QString, QSize> m_extents;  // font key + '\x1f' + text
    QString m_key;                    // reused key buffer
    QFont m_font;                     // the last font asked and its key + '\x1f'
    QString m_keyFont;
};

}  // namespace kline_paint

namespace kline_paint {

// The bar-mark setting (0 none, 1 picture 269, 2 picture 268): program-wide,
// 0 until set.
int BarMarkSetting();
void SetBarMarkSetting(int setting);

}  // namespace kline_paint

namespace kline_paint {

// The text colour for a label on `fill`: `wanted` unless it would be hard to
// read there (a light box fill under white text), then black or white.
COLORREF ReadableTextOn(COLORREF fill, COLORREF wanted);

}  // namespace kline_paint
