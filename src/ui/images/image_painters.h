#pragma once
// The drawing styles of the generated skin pictures. Every picture of the
// installation is one row of the table in image_table.cpp naming a style.

#include <QColor>
#include <QImage>
#include <QString>

#include <vector>

namespace images {

enum class Skin { Common, Dark, Light };

// What a transparent pixel becomes: a key colour for 24-bit bitmaps (drawn
// with that key), or real alpha for PNGs.
enum class Key { Alpha, Magenta, White, Black, Opaque };

enum class Style {
    Panel,      // framed, rounded, gently shaded panel (nine-grid friendly)
    Tile,       // quote tile: caption band and body
    Buttons,    // a strip of button states (normal, hover, pressed, disabled)
    Glyphs,     // a strip of glyphs on the transparent colour, one per state
    Icon,       // one round icon with a glyph
    Bar,        // vertical gradient band (status bar, header cells)
    Check,      // check boxes: checked, unchecked, disabled side by side
    DrawTools,  // the drawing-tool palette's glyphs, side by side in palette order
    Logo,       // the title bar's logo: a candle mark and the word mark
    Cursor,     // a 32 x 32 pointer picture; `cursor` says which
    Radio,      // a radio mark on a white disc: glyph Dot checked, tone Neutral locked
};

// The chart drawing tools' pointers, in the order the charts load them.
enum class CursorPicture { Hover, Move, Select, Erase, Draw, LeftRight };

enum class Glyph { None, ArrowLeft, ArrowRight, ArrowUp, ArrowDown, Check, Cross, Question, Stop,
                   Exclamation, Folder, Formula, Dot, Plus, Minus, Lines, Star, Frame, Maximize, Restore,
                   // the chart tool strip's: four panes, a data refresh, empty room right of bars
                   Panes, Refresh, RightSpace,
                   // the tick lists' price arrows: a head over a shaft, filling the picture
                   TickUp, TickDown,
                   // the chart title strip's: the cross cursor, linked charts
                   Crosshair, Link,
                   // the mini window's figures shown or masked
                   Eye, EyeClosed };

// Accent of a picture: neutral, rise, fall, highlight or the yellow of
// the trade panel's action buttons.
enum class Tone { Neutral, Up, Down, Accent, Yellow };

struct ImageSpec {
    QString file;        // relative to the installation directory
    int width = 0;
    int height = 0;
    Skin skin = Skin::Common;
    Style style = Style::Panel;
    Key key = Key::Magenta;
    int states = 1;      // pictures in the strip
    bool vertical = true;  // states stacked top to bottom, else side by side
    Glyph glyph = Glyph::None;
    Tone tone = Tone::Neutral;
    // Glyph strips: one glyph per state instead of the same glyph dimmed.
    std::vector<Glyph> glyphs = {};
    // Button strips: the look of each state (0 normal, 1 hover, 2 pressed,
    // 3 disabled) when the strip's owner orders them otherwise.
    std::vector<int> looks = {};
    CursorPicture cursor = CursorPicture::Hover;
    // Glyph strips: this colour instead of the tone's when valid.
    QColor ink = {};
};

QImage RenderImage(const ImageSpec& spec);

// Every picture the program uses.
const std::vector<ImageSpec>& ImageTable();

}  // namespace images
