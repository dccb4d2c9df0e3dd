/*
 * Renders the pictures described by an ImageSpec: panels, button strips, glyph strips, check
 * boxes, drawing tools, the logo and cursors. RenderImage is the way in: it picks the skin's
 * colours, fills the canvas with the key or background colour, sets the edge smoothing and
 * branches on the style. Strips with several states are cut into equal cells by StateRect, and
 * each cell is drawn on its own. The helpers share one painter and mostly leave their pen and
 * brush set, so each drawing step sets what it needs first.
 */
#include "ui/images/image_painters.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace images {

namespace {

// The colours of one skin. PaletteOf fills them by position, so the order of the members here and
// of the values there must change together.
struct Palette {
    QColor back, panel, panelHi, border, text, dim, accent, up, down, pressed;
};

// Any skin other than Light gets the dark colours, the common one included; styles that must suit
// both skins choose their own colours instead.
Palette PaletteOf(Skin skin)
{
    if (skin == Skin::Light)
        return {QColor(0xF9, 0xF6, 0xF1), QColor(0xFF, 0xFF, 0xFF), QColor(0xEE, 0xF3, 0xFA), QColor(0xB9, 0xC4, 0xCB),
                QColor(0x33, 0x33, 0x33), QColor(0xA8, 0xA8, 0xA8), QColor(0x2F, 0x7F, 0xD8), QColor(0xE0, 0x3E, 0x3E),
                QColor(0x2A, 0xA0, 0x5A), QColor(0xD5, 0xE2, 0xF2)};
    return {QColor(0x1A, 0x1A, 0x1A), QColor(0x2E, 0x2E, 0x30), QColor(0x3A, 0x3E, 0x44), QColor(0x50, 0x50, 0x50),
            QColor(0xE0, 0xE0, 0xE0), QColor(0x70, 0x70, 0x70), QColor(0x4E, 0x82, 0xCC), QColor(0xFF, 0x50, 0x50),
            QColor(0x3C, 0xC8, 0x6C), QColor(0x24, 0x2A, 0x33)};
}

// The colour that stands for see-through in a keyed picture. Other keys give real transparency;
// RenderImage handles the opaque case before it asks here.
QColor KeyColor(Key key)
{
    switch (key) {
    case Key::Magenta: return QColor(255, 0, 255);
    case Key::White: return QColor(255, 255, 255);
    case Key::Black: return QColor(0, 0, 0);
    default: return Qt::transparent;
    }
}

// The colour of an accent; neutral when the picture has none.
QColor ToneColor(const Palette& pal, Tone tone, const QColor& neutral)
{
    switch (tone) {
    case Tone::Up: return pal.up;
    case Tone::Down: return pal.down;
    case Tone::Accent: return pal.accent;
    // Fixed for all skins, unlike the tones above, which come from the palette.
    case Tone::Yellow: return QColor(0xD9, 0xA4, 0x1E);
    default: return neutral;
    }
}

// Keyed pictures must not blend into the key colour at their edges: no
// anti-aliasing there, so every pixel is either the key or the picture.
void SetupPainter(QPainter& p, Key key)
{
    p.setRenderHint(QPainter::Antialiasing, key == Key::Alpha || key == Key::Opaque);
}

// Draws one symbol centred in r and scaled to its shorter side: h, about half the symbol's size,
// is 0.3 of that side and the pen a ninth of it, but at least 1. A side of 18 gives h = 5.4 and a
// pen of 2. The tick arrows and the frame follow the whole rectangle instead. Pen and brush are
// left changed.
void DrawGlyph(QPainter& p, const QRectF& r, Glyph glyph, const QColor& color)
{
    const double s = std::min(r.width(), r.height());
    const QPointF c = r.center();
    const double h = s * 0.3;
    QPen pen(color, std::max(1.0, s / 9.0), Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Switches the painter from stroking to filling, so a glyph that also has lines must draw them
    // before it calls this.
    auto triangle = [&](QPointF a, QPointF b, QPointF d) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPolygon(QPolygonF({a, b, d}));
    };
    switch (glyph) {
    case Glyph::TickUp:
    case Glyph::TickDown: {
        // Whole pixels: a head as wide as the picture over a shaft of a third.
        const QRect px = r.toAlignedRect();
        // At width 7 the head takes (7 + 1) / 2 = 4 rows and the shaft is (7 / 3) | 1 = 3 pixels
        // wide; the | 1 makes the shaft width odd.
        const int w = px.width(), head = (w + 1) / 2, shaft = std::max(1, (w / 3) | 1);
        QImage mask(px.size(), QImage::Format_ARGB32_Premultiplied);
        mask.fill(Qt::transparent);
        for (int row = 0; row < px.height(); ++row) {
            // Rows are counted from the tip, so the down arrow is the same shape read from the
            // bottom.
            const int fromTip = glyph == Glyph::TickUp ? row : px.height() - 1 - row;
            const int half = fromTip < head ? fromTip : -1;
            for (int col = 0; col < w; ++col) {
                // Doubling keeps the distance a whole number for even widths too. At width 7 the
                // tip row keeps just column 3, where the value is 0, and the fourth row reaches 6
                // on both sides and so fills all 7 columns.
                const int centre2 = 2 * col - (w - 1);  // twice the distance from the middle
                const bool inHead = half >= 0 && std::abs(centre2) <= 2 * half;
                const bool inShaft = fromTip >= head && std::abs(centre2) <= shaft - 1;
                if (inHead || inShaft)
                    mask.setPixelColor(col, row, color);
            }
        }
        // The shape was set pixel by pixel and is placed at a whole-pixel position, so smoothing
        // does not soften its steps.
        p.drawImage(px.topLeft(), mask);
        break;
    }
    // The four arrows share one shape: the tip lies 0.6 h from the centre, the base as far on the
    // other side, and the base is 2 h long.
    case Glyph::ArrowLeft: triangle({c.x() - h * 0.6, c.y()}, {c.x() + h * 0.6, c.y() - h}, {c.x() + h * 0.6, c.y() + h}); break;
    case Glyph::ArrowRight: triangle({c.x() + h * 0.6, c.y()}, {c.x() - h * 0.6, c.y() - h}, {c.x() - h * 0.6, c.y() + h}); break;
    case Glyph::ArrowUp: triangle({c.x(), c.y() - h * 0.6}, {c.x() - h, c.y() + h * 0.6}, {c.x() + h, c.y() + h * 0.6}); break;
    case Glyph::ArrowDown: triangle({c.x(), c.y() + h * 0.6}, {c.x() - h, c.y() - h * 0.6}, {c.x() + h, c.y() - h * 0.6}); break;
    case Glyph::Check:
        p.drawPolyline(QPolygonF({{c.x() - h, c.y()}, {c.x() - h * 0.25, c.y() + h * 0.75}, {c.x() + h, c.y() - h * 0.8}}));
        break;
    case Glyph::Cross:
        p.drawLine(QPointF(c.x() - h, c.y() - h), QPointF(c.x() + h, c.y() + h));
        p.drawLine(QPointF(c.x() - h, c.y() + h), QPointF(c.x() + h, c.y() - h));
        break;
    case Glyph::Plus:
        p.drawLine(QPointF(c.x() - h, c.y()), QPointF(c.x() + h, c.y()));
        p.drawLine(QPointF(c.x(), c.y() - h), QPointF(c.x(), c.y() + h));
        break;
    case Glyph::Minus: p.drawLine(QPointF(c.x() - h, c.y()), QPointF(c.x() + h, c.y())); break;
    case Glyph::Dot:
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(c, h * 0.6, h * 0.6);
        break;
    case Glyph::Lines:
        for (int i = -1; i <= 1; ++i)
            p.drawLine(QPointF(c.x() - h, c.y() + i * h * 0.7), QPointF(c.x() + h, c.y() + i * h * 0.7));
        break;
    // The hook is two joined curves, stroked while the brush is still empty. The pen is then
    // switched off and the dot filled, with a radius that follows the pen width so that both parts
    // keep the same weight.
    case Glyph::Question: {
        QPainterPath path;
        path.moveTo(c.x() - h * 0.6, c.y() - h * 0.5);
        path.cubicTo(c.x() - h * 0.6, c.y() - h * 1.3, c.x() + h * 0.8, c.y() - h * 1.3, c.x() + h * 0.6, c.y() - h * 0.4);
        path.cubicTo(c.x() + h * 0.5, c.y(), c.x(), c.y(), c.x(), c.y() + h * 0.4);
        p.drawPath(path);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QPointF(c.x(), c.y() + h * 0.95), pen.widthF() * 0.6, pen.widthF() * 0.6);
        break;
    }
    case Glyph::Exclamation:
        p.drawLine(QPointF(c.x(), c.y() - h), QPointF(c.x(), c.y() + h * 0.4));
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QPointF(c.x(), c.y() + h * 0.95), pen.widthF() * 0.6, pen.widthF() * 0.6);
        break;
    case Glyph::Stop:
        p.drawLine(QPointF(c.x() - h * 0.8, c.y() - h * 0.8), QPointF(c.x() + h * 0.8, c.y() + h * 0.8));
        p.drawLine(QPointF(c.x() - h * 0.8, c.y() + h * 0.8), QPointF(c.x() + h * 0.8, c.y() - h * 0.8));
        break;
    case Glyph::Folder: {
        QRectF body(c.x() - h * 1.3, c.y() - h * 0.7, h * 2.6, h * 1.8);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRect(QRectF(body.left(), body.top() - h * 0.35, h * 1.1, h * 0.4));
        p.drawRect(body);
        break;
    }
    case Glyph::Formula:
        p.drawPolyline(QPolygonF({{c.x() - h * 1.2, c.y() + h}, {c.x() - h * 0.4, c.y() - h * 0.2},
                                   {c.x() + h * 0.3, c.y() + h * 0.4}, {c.x() + h * 1.2, c.y() - h}}));
        break;
    case Glyph::Star: {
        QPolygonF star;
        // Ten corners, 36 degrees apart and starting at the top, alternate between the outer
        // radius 1.1 h and the inner 0.5 h, which gives five points.
        for (int i = 0; i < 10; ++i) {
            double rad = (i % 2 ? h * 0.5 : h * 1.1);
            double a = -M_PI / 2 + i * M_PI / 5;
            star << QPointF(c.x() + rad * std::cos(a), c.y() + rad * std::sin(a));
        }
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPolygon(star);
        break;
    }
    case Glyph::Frame:
        // Moved in by a full pen width, so the stroke, which lies half outside its path, stays
        // within r.
        p.drawRect(r.adjusted(pen.widthF(), pen.widthF(), -pen.widthF(), -pen.widthF()));
        break;
    // A window square with its title edge, and two of them stacked.
    case Glyph::Maximize: {
        const QRectF box(c.x() - h, c.y() - h, 2 * h, 2 * h);
        p.drawRect(box);
        p.drawLine(QPointF(box.left(), box.top() + pen.widthF()), QPointF(box.right(), box.top() + pen.widthF()));
        break;
    }
    case Glyph::Restore: {
        const double d = h * 0.5;
        const QRectF back(c.x() - h + d, c.y() - h, 2 * h - d, 2 * h - d);
        const QRectF front(c.x() - h, c.y() - h + d, 2 * h - d, 2 * h - d);
        // The back window is an open line that stops where the front one covers it. With h = 4 and
        // the centre at 0 it starts at (-2, -2) and ends at (2, 2), both on the front square's
        // edge, so no hidden corner shows through.
        p.drawPolyline(QPolygonF({{back.left(), front.top()}, back.topLeft(), back.topRight(),
                                  back.bottomRight(), {front.right(), back.bottom()}}));
        p.drawRect(front);
        break;
    }
    case Glyph::Panes: {
        const QRectF box(c.x() - h * 1.2, c.y() - h * 1.2, 2.4 * h, 2.4 * h);
        p.drawRect(box);
        p.drawLine(QPointF(c.x(), box.top()), QPointF(c.x(), box.bottom()));
        p.drawLine(QPointF(box.left(), c.y()), QPointF(box.right(), c.y()));
        break;
    }
    case Glyph::Refresh: {
        const QRectF ring(c.x() - h, c.y() - h, 2 * h, 2 * h);
        // Starts at 60 degrees and sweeps 280 anticlockwise, which leaves a gap of 80 degrees at
        // the right for the arrow head.
        p.drawArc(ring, 60 * 16, 280 * 16);
        // The arc's starting point: 0.5 and 0.87 are the cosine and sine of 60 degrees, so a
        // change of the start angle must change these as well. The head comes last because
        // triangle drops the pen.
        const QPointF tip(c.x() + h * 0.5, c.y() - h * 0.87);
        triangle(tip + QPointF(h * 0.55, -h * 0.1), tip + QPointF(-h * 0.35, -h * 0.55), tip + QPointF(-h * 0.2, h * 0.5));
        break;
    }
    case Glyph::RightSpace: {
        // Two bars at the left, an empty dashed slot at the right.
        const double w = h * 0.5;
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRect(QRectF(c.x() - h * 1.2, c.y() - h * 0.6, w, h * 1.4));
        p.drawRect(QRectF(c.x() - h * 0.45, c.y() - h, w, h * 1.5));
        // The bars were filled without a pen, so the slot gets its own copy of the stroke pen,
        // with the style changed.
        QPen dashed = pen;
        dashed.setStyle(Qt::DotLine);
        p.setPen(dashed);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(c.x() + h * 0.35, c.y() - h, h * 0.85, h * 2));
        break;
    }
    case Glyph::Crosshair:
        p.drawLine(QPointF(c.x() - h * 1.3, c.y()), QPointF(c.x() + h * 1.3, c.y()));
        p.drawLine(QPointF(c.x(), c.y() - h * 1.3), QPointF(c.x(), c.y() + h * 1.3));
        p.drawEllipse(c, h * 0.55, h * 0.55);
        break;
    case Glyph::Link:
        // Two chain links across each other.
        p.drawRoundedRect(QRectF(c.x() - h * 1.3, c.y() - h * 0.45, h * 1.5, h * 0.9), h * 0.45, h * 0.45);
        p.drawRoundedRect(QRectF(c.x() - h * 0.2, c.y() - h * 0.45, h * 1.5, h * 0.9), h * 0.45, h * 0.45);
        break;
    case Glyph::Eye:
    case Glyph::EyeClosed: {
        // An almond outline with the pupil; closed: the lower lid and a stroke across.
        QPainterPath lid;
        lid.moveTo(c.x() - h * 1.4, c.y());
        // A curve of this kind reaches half way to its control point at the middle, so the lid
        // comes down to 0.75 h, not 1.5 h.
        lid.quadTo(c.x(), c.y() + h * 1.5, c.x() + h * 1.4, c.y());
        if (glyph == Glyph::Eye) {
            lid.quadTo(c.x(), c.y() - h * 1.5, c.x() - h * 1.4, c.y());
            p.drawPath(lid);
            p.setBrush(color);
            p.drawEllipse(c, h * 0.4, h * 0.4);
        } else {
            p.drawPath(lid);
            p.drawLine(QPointF(c.x() - h * 1.2, c.y() - h), QPointF(c.x() + h * 1.2, c.y() + h));
        }
        break;
    }
    case Glyph::None: break;
    }
}

// Relative luminance as the web accessibility guidelines define it, from 0 for black to 1 for
// white. The channels are made linear before they are weighted, since stored colour values are not
// proportional to light.
double Luminance(const QColor& c)
{
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// Toned buttons carry white captions and glyphs: the face is deepened until
// white reads at least 3:1 on its lighter end (the dark skin's green and
// the yellow read about 2.2:1 as they were).
void DeepenForWhiteText(QColor& top, QColor& bottom)
{
    constexpr double kCaptionContrast = 3.0;
    // The contrast ratio of white, whose luminance is 1, against the lighter end of the face. A
    // ratio of 3 is reached once that end's luminance is at most 1.05 / 3 - 0.05 = 0.30.
    const auto whiteOn = [&] { return 1.05 / (std::max(Luminance(top), Luminance(bottom)) + 0.05); };
    // Both ends darken by the same factor, so the gradient keeps its character. The step limit
    // makes the loop end for any colour; 40 steps of 4 percent leave about a fifth of the
    // brightness.
    for (int step = 0; step < 40 && whiteOn() < kCaptionContrast; ++step) {
        top = top.darker(104);
        bottom = bottom.darker(104);
    }
}

// State 0 normal, 1 hover, 2 pressed, 3 disabled.
void DrawButton(QPainter& p, const QRect& r, int state, const Palette& pal, const ImageSpec& spec)
{
    QColor top = pal.panelHi, bottom = pal.panel, border = pal.border;
    // A toned button derives its whole face from the tone: a lighter top, the tone itself below
    // and a darker border.
    if (spec.tone != Tone::Neutral) {
        QColor t = ToneColor(pal, spec.tone, pal.border);
        top = t.lighter(115);
        bottom = t;
        border = t.darker(130);
    }
    if (state == 1) { top = top.lighter(112); bottom = bottom.lighter(112); border = pal.accent; }
    // Swapping the ends puts the light at the bottom, which makes the face look pushed in.
    if (state == 2) { std::swap(top, bottom); top = top.darker(112); bottom = bottom.darker(112); border = pal.accent; }
    // Disabled comes last and replaces the tone altogether with a flat face. The other states of a
    // toned button are deepened after the hover and pressed changes, because the hover lightening
    // could take the white text below its contrast again.
    if (state == 3) { top = bottom = pal.back; border = pal.dim; }
    else if (spec.tone != Tone::Neutral) DeepenForWhiteText(top, bottom);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    // Small cells get smaller corners: a button 8 pixels wide has a radius of 2 instead of 3.
    const double radius = std::min({3.0, r.width() / 4.0, r.height() / 4.0});
    p.setPen(border);
    p.setBrush(g);
    // Keyed pictures are drawn without smoothing, and get square corners. An outline of one pixel
    // reaches one beyond the size given to drawRect, so 1 is taken off; otherwise the frame would
    // run into the next state's cell.
    if (spec.key == Key::Alpha || spec.key == Key::Opaque)
        p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    else
        p.drawRect(r.adjusted(0, 0, -1, -1));
    if (spec.glyph != Glyph::None) {
        // Matches the faces above: dim on a disabled one, white on a toned one, the normal text
        // colour otherwise.
        QColor gc = state == 3 ? pal.dim : (spec.tone != Tone::Neutral ? QColor(Qt::white) : pal.text);
        DrawGlyph(p, r, spec.glyph, gc);
    }
}

// The cell of state i, counted downwards in a vertical strip and to the right in the others. A
// state count below 1 is taken as 1, which avoids a division by zero. The division drops the
// remainder: 50 pixels for 3 states give cells of 16, and the last 2 pixels keep the fill colour.
QRect StateRect(const ImageSpec& spec, int i)
{
    const int n = std::max(1, spec.states);
    if (spec.vertical) {
        const int h = spec.height / n;
        return QRect(0, i * h, spec.width, h);
    }
    const int w = spec.width / n;
    return QRect(i * w, 0, w, spec.height);
}

// One drawing tool in a 16 x 16 cell, by its place in the palette.
void DrawTool(QPainter& p, const QRectF& r, int tool, const Palette& pal)
{
    const QColor ink = pal.accent;
    // A margin of 2.5 on each side: in a 16 x 16 cell the shapes span 2.5 to 13.5, with the centre
    // at 8.
    const double l = r.left() + 2.5, t = r.top() + 2.5, w = r.width() - 5, h = r.height() - 5;
    const double rr = l + w, b = t + h, cx = l + w / 2, cy = t + h / 2;
    p.setPen(QPen(ink, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    auto line = [&](double x1, double y1, double x2, double y2) { p.drawLine(QPointF(x1, y1), QPointF(x2, y2)); };
    // Restores the painter afterwards, so lines drawn after a dot still have the stroke pen and an
    // empty brush.
    auto dot = [&](double x, double y) {
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawEllipse(QPointF(x, y), 1.6, 1.6);
        p.restore();
    };
    // Draws an arrow through the centre along (dx, dy), where a negative dy points up. The two
    // must not both be 0, since their length is a divisor.
    auto arrow = [&](double dx, double dy, const QColor& c) {
        p.save();
        p.setPen(QPen(c, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF tip(cx + dx * w / 2, cy + dy * h / 2), tail(cx - dx * w / 2, cy - dy * h / 2);
        p.drawLine(tail, tip);
        const double len = std::hypot(dx, dy);
        // Reduced to length 1, so the head's strokes go 5 back and 3.5 sideways in every
        // direction; without it the diagonal arrows would get larger heads.
        const double ux = dx / len, uy = dy / len;
        p.drawLine(tip, tip - QPointF(ux * 5 - uy * 3.5, uy * 5 + ux * 3.5));
        p.drawLine(tip, tip - QPointF(ux * 5 + uy * 3.5, uy * 5 - ux * 3.5));
        p.restore();
    };
    // The number is the cell's place in the strip, so a case put in the middle would shift the
    // pictures of the tools after it. Places from 29 on stay empty.
    switch (tool) {
    case 0: line(l, b, rr, t); break;                                   // trend line
    case 1: line(l + 1, b - 2, rr - 1, t + 2); dot(l + 1, b - 2); dot(rr - 1, t + 2); break;  // segment
    case 2: line(l, cy + 1, rr - 4, t); line(l + 4, b, rr, cy - 1); break;  // parallel lines
    case 3: line(l, cy, rr, cy); break;                                  // horizontal
    case 4: line(cx, t, cx, b); break;                                   // vertical
    case 5: p.drawRect(QRectF(l, t + 2, w, h - 4)); break;               // rectangle
    case 6: line(l, b, rr, t); line(l, b, rr, b); break;                 // up 45
    case 7: line(l, t, rr, b); line(l, t, rr, t); break;                 // down 45
    case 8: {                                                            // sine curve
        QPainterPath path;
        path.moveTo(l, cy);
        // One full sine period in 22 short pieces, starting from the middle of the left edge; the
        // subtraction makes the first half go up on screen.
        for (int i = 1; i <= 22; ++i)
            path.lineTo(l + w * i / 22.0, cy - std::sin(i / 22.0 * 2 * M_PI) * h / 2.4);
        p.drawPath(path);
        break;
    }
    // The box is 1.6 h high but just its upper half is drawn. With h = 11 the arc runs from 4.5
    // down to 13.3, still above the lower edge at 13.5.
    case 9: p.drawArc(QRectF(l, t + 2, w, h * 1.6), 0, 180 * 16); break;  // arc
    case 10: for (double f : {0.33, 0.66, 1.0}) line(l, b, rr, b - h * f); break;  // speed lines
    case 11:                                                             // Gann fan
        line(l, b, rr, t);
        line(l, b, rr, cy);
        line(l, b, cx, t);
        line(l, b, rr, b - h * 0.2);
        break;
    case 12: for (double f : {0.0, 0.382, 0.618, 1.0}) line(l, t + h * f, rr, t + h * f); break;  // golden section
    case 13: for (double f : {0.0, 0.5, 1.0}) line(l, t + h * f, rr, t + h * f); break;  // percentage
    // The middle level runs the full width and the others start 3 pixels further in, which tells
    // this picture from the plain percentage one.
    case 14: for (double f : {0.0, 0.25, 0.5, 0.75, 1.0}) line(l + (f == 0.5 ? 0 : 3), t + h * f, rr, t + h * f); break;
    case 15: for (double f : {0.0, 0.33, 0.66, 1.0}) line(l + w * f, t, l + w * f, b); break;  // cycle lines
    case 16: for (double f : {0.0, 0.1, 0.25, 0.5, 1.0}) line(l + w * f, t, l + w * f, b); break;  // fibonacci cycle
    case 17:                                                             // regression band
        line(l, cy + 2, rr, t + 2);
        p.save();
        p.setPen(QPen(ink, 1, Qt::DotLine));
        line(l, b, rr, cy + 1);
        // Ends 2 above the drawing box, which the margin of 2.5 just allows: in a 16 pixel cell
        // that is y = 0.5.
        line(l, cy - 3, rr, t - 2);
        p.restore();
        break;
    case 18: line(l, b - 3, rr, t + 1); line(l, b, rr, t + 4); line(l, cy + 1, rr, t + 2.5 - 1); break;  // channel
    case 19: {                                                           // text
        QFont f;
        // A size in pixels keeps the letter within the cell at any screen resolution; with h = 11
        // it is 13.
        f.setPixelSize(int(h + 2));
        f.setBold(true);
        p.setFont(f);
        p.drawText(r, Qt::AlignCenter, QStringLiteral("A"));
        break;
    }
    case 20: {                                                           // spiral calendar
        QPainterPath path;
        path.moveTo(cx, cy);
        for (int i = 1; i <= 40; ++i) {
            // 40 steps of 0.42 radians make a little over two and a half turns and end at radius
            // 6.8. These are fixed pixel sizes, fitted to a cell of 16 with its half of 8.
            const double a = i * 0.42, rad = i * 0.17;
            path.lineTo(cx + rad * std::cos(a), cy + rad * std::sin(a));
        }
        p.drawPath(path);
        break;
    }
    case 21: arrow(0, -1, pal.up); break;
    case 22: arrow(1, -1, pal.up); break;
    case 23: arrow(-1, -1, pal.up); break;
    case 24: arrow(0, 1, pal.down); break;
    case 25: arrow(1, 1, pal.down); break;
    case 26: arrow(-1, 1, pal.down); break;
    case 27:                                                             // eraser
        p.save();
        p.translate(cx, cy);
        // The turn applies to both rectangles, the outline and its filled third, and is undone
        // before the next cell is drawn.
        p.rotate(-45);
        p.drawRect(QRectF(-w / 2, -h / 4, w, h / 2));
        p.setBrush(ink);
        p.drawRect(QRectF(-w / 2, -h / 4, w / 3, h / 2));
        p.restore();
        break;
    case 28:                                                             // delete all: a bin
        p.drawRect(QRectF(l + 2, t + 3, w - 4, h - 3));
        line(l, t + 2, rr, t + 2);
        line(cx - 2, t, cx + 2, t);
        line(cx - 2, t + 5, cx - 2, b - 2);
        line(cx + 2, t + 5, cx + 2, b - 2);
        break;
    default: break;
    }
}

// The logo: three candles in a rounded square and the word mark.
void DrawLogo(QPainter& p, const QRect& all, const Palette& pal, Skin skin)
{
    // The mark is a square as high as the picture; the text takes the rest of the width, 8 pixels
    // further on.
    const int side = all.height();
    const QRectF mark(0.5, 0.5, side - 1, side - 1);
    p.setPen(Qt::NoPen);
    p.setBrush(pal.accent);
    p.drawRoundedRect(mark, 5, 5);
    const double body = side / 6.0;
    const double xs[] = {side * 0.25, side * 0.5, side * 0.75};
    // Tops and bottoms of the candle bodies as fractions of the height, measured from above. At a
    // height of 48 the first body runs from 21.6 to 37.4 and is 8 wide.
    const double tops[] = {0.45, 0.22, 0.35}, bottoms[] = {0.78, 0.62, 0.7};
    const QColor colours[] = {pal.up, Qt::white, pal.down};
    for (int i = 0; i < 3; ++i) {
        p.setPen(QPen(Qt::white, 1.2));
        // The wick reaches past the body at both ends and is drawn first, so the body covers its
        // middle.
        p.drawLine(QPointF(xs[i], side * (tops[i] - 0.1)), QPointF(xs[i], side * (bottoms[i] + 0.08)));
        p.setPen(Qt::NoPen);
        p.setBrush(colours[i]);
        p.drawRect(QRectF(xs[i] - body / 2, side * tops[i], body, side * (bottoms[i] - tops[i])));
    }
    QFont f;
    f.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans")});
    f.setPixelSize(int(side * 0.58));
    f.setBold(true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
    p.setFont(f);
    p.setPen(skin == Skin::Light ? QColor(0x33, 0x33, 0x33) : QColor(0xDD, 0xDD, 0xDD));
    p.drawText(QRect(side + 8, 0, all.width() - side - 8, side), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("DEMO TRADER"));
}

}  // namespace

// White shapes with a black outline read on both chart backgrounds.
void DrawCursorPicture(QPainter& p, CursorPicture which)
{
    const QPen outline(Qt::black, 1.0);
    const auto arrow = [&] {  // tip at (0, 0): the hot spot
        const QPointF pts[] = {{0.5, 0.5}, {0.5, 17}, {4.5, 13}, {7.5, 19.5}, {10, 18.5}, {7, 12.5}, {12.5, 12.5}};
        p.setPen(outline);
        p.setBrush(Qt::white);
        p.drawPolygon(pts, 7);
    };
    const auto cross = [&](double gap) {  // centre (16, 16): the hot spot
        p.setPen(QPen(Qt::black, 3.0));
        for (int pass = 0; pass < 2; ++pass) {
            p.drawLine(QPointF(16, 3), QPointF(16, 16 - gap));
            p.drawLine(QPointF(16, 16 + gap), QPointF(16, 29));
            p.drawLine(QPointF(3, 16), QPointF(16 - gap, 16));
            p.drawLine(QPointF(16 + gap, 16), QPointF(29, 16));
            p.setPen(QPen(Qt::white, 1.0));
        }
    };
    switch (which) {
    case CursorPicture::Hover:  // a pointer over a drawn line
        arrow();
        p.setPen(QPen(Qt::black, 3.0));
        p.drawLine(QPointF(14, 29), QPointF(29, 17));
        p.setPen(QPen(Qt::white, 1.0));
        p.drawLine(QPointF(14, 29), QPointF(29, 17));
        break;
    case CursorPicture::Move: {  // four arrow heads round the centre
        cross(0);
        p.setPen(outline);
        p.setBrush(Qt::white);
        // Painted after the cross, so the filled heads cover the outer ends of its arms.
        const QPointF heads[4][3] = {{{16, 1}, {11, 7}, {21, 7}},
                                     {{16, 31}, {11, 25}, {21, 25}},
                                     {{1, 16}, {7, 11}, {7, 21}},
                                     {{31, 16}, {25, 11}, {25, 21}}};
        for (const auto& h : heads)
            p.drawPolygon(h, 3);
        break;
    }
    case CursorPicture::Select:  // a crosshair on a handle square
        cross(4);
        p.setPen(outline);
        p.setBrush(Qt::white);
        // A square of 5 about (16, 16), inside the opening from 12 to 20 that the cross leaves.
        p.drawRect(QRectF(13.5, 13.5, 5, 5));
        break;
    case CursorPicture::Erase:  // a pointer with a red cross
        arrow();
        // Black at width 4 under red at width 2 gives the red cross an edge that shows on both
        // backgrounds.
        p.setPen(QPen(Qt::black, 4.0));
        p.drawLine(QPointF(17, 18), QPointF(28, 29));
        p.drawLine(QPointF(28, 18), QPointF(17, 29));
        p.setPen(QPen(QColor(0xE0, 0x3E, 0x3E), 2.0));
        p.drawLine(QPointF(17, 18), QPointF(28, 29));
        p.drawLine(QPointF(28, 18), QPointF(17, 29));
        break;
    case CursorPicture::Draw:  // a thin crosshair with an open centre
        cross(3);
        break;
    case CursorPicture::LeftRight: {  // a double arrow across a bar, centre (16, 16)
        // The arrow and the bar form a single polygon, so the outline runs round the joined shape
        // with no seam where they meet. The points are symmetric about (16, 16).
        const QPointF shaft[] = {{2, 16}, {8, 10}, {8, 14}, {14, 14}, {14, 6}, {18, 6}, {18, 14}, {24, 14},
                                 {24, 10}, {30, 16}, {24, 22}, {24, 18}, {18, 18}, {18, 26}, {14, 26},
                                 {14, 18}, {8, 18}, {8, 22}};
        p.setPen(outline);
        p.setBrush(Qt::white);
        p.drawPolygon(shaft, int(std::size(shaft)));
        break;
    }
    }
}

// Returns a null image when the width or height is not positive, so callers must expect one.
QImage RenderImage(const ImageSpec& spec)
{
    if (spec.width <= 0 || spec.height <= 0)
        return {};
    const Palette pal = PaletteOf(spec.skin);
    QImage img(spec.width, spec.height, QImage::Format_ARGB32);
    // The fill must come first, as the pixels of a new image are undefined. Whatever the style
    // leaves unpainted keeps this colour.
    img.fill(spec.key == Key::Opaque ? pal.back : KeyColor(spec.key));
    QPainter p(&img);
    SetupPainter(p, spec.key);
    const QRect all(0, 0, spec.width, spec.height);
    switch (spec.style) {
    case Style::Panel: {
        QLinearGradient g(all.topLeft(), all.bottomLeft());
        g.setColorAt(0, pal.panelHi);
        g.setColorAt(1, pal.panel);
        p.setBrush(g);
        p.setPen(ToneColor(pal, spec.tone, pal.border));
        p.drawRect(all.adjusted(0, 0, -1, -1));
        // The glyph sits in the middle third each way: a panel of 300 x 150 gives it 100 x 50.
        if (spec.glyph != Glyph::None)
            DrawGlyph(p, QRectF(all).adjusted(all.width() / 3.0, all.height() / 3.0, -all.width() / 3.0, -all.height() / 3.0),
                      spec.glyph, pal.dim);
        break;
    }
    case Style::Tile: {
        const QColor tone = ToneColor(pal, spec.tone, pal.border);
        p.setPen(Qt::NoPen);
        p.setBrush(pal.panel);
        p.drawRect(all);
        // An eighth of the height, but at least 8 pixels: a tile 40 high gets 8, one 160 high gets
        // 20.
        const int band = std::max(8, spec.height / 8);
        QLinearGradient g(0, 0, 0, band);
        g.setColorAt(0, tone.lighter(120));
        g.setColorAt(1, tone);
        p.setBrush(g);
        p.drawRect(QRect(1, 1, spec.width - 2, band));
        p.setPen(tone);
        p.setBrush(Qt::NoBrush);
        p.drawRect(all.adjusted(0, 0, -1, -1));
        break;
    }
    case Style::Buttons:
        // A cell's look comes from spec.looks where that has an entry. Otherwise the cell's place
        // is its look, held at 3, so a fifth cell is drawn disabled like the fourth.
        for (int i = 0; i < spec.states; ++i)
            DrawButton(p, StateRect(spec, i),
                       i < static_cast<int>(spec.looks.size()) ? spec.looks[static_cast<size_t>(i)] : std::min(i, 3),
                       pal, spec);
        break;
    case Style::Glyphs:
        for (int i = 0; i < spec.states; ++i) {
            Glyph g = i < static_cast<int>(spec.glyphs.size()) ? spec.glyphs[i] : spec.glyph;
            // An explicit ink goes before the tone, and without either the glyph takes the text
            // colour.
            QColor color = spec.ink.isValid() ? spec.ink : ToneColor(pal, spec.tone, pal.text);
            // Without per-state glyphs, the states are normal, hover, pressed
            // (or dimmed then normal for two-state strips).
            if (spec.glyphs.empty()) {
                // These replace the colour chosen above, even an explicit ink. In longer strips
                // the first cell and those from the fourth on keep that colour.
                if (spec.states == 2 && i == 0) color = pal.dim;
                if (spec.states >= 3 && i == 1) color = pal.accent;
                if (spec.states >= 3 && i == 2) color = pal.accent.darker(130);
            }
            // Pure black is the see-through colour here, so a black glyph would vanish; one step
            // lighter looks the same and stays visible.
            if (spec.key == Key::Black && color == QColor(Qt::black)) color = QColor(1, 1, 1);
            DrawGlyph(p, StateRect(spec, i), g, color);
        }
        break;
    case Style::Icon: {
        // One pixel is left free all round, so the disc's smoothed edge is not cut off at the
        // picture's border.
        QRectF r = QRectF(all).adjusted(1, 1, -1, -1);
        QColor fill = ToneColor(pal, spec.tone, pal.accent);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(r);
        DrawGlyph(p, r, spec.glyph, Qt::white);
        break;
    }
    case Style::Bar: {
        QLinearGradient g(all.topLeft(), all.bottomLeft());
        g.setColorAt(0, pal.panelHi);
        g.setColorAt(1, pal.panel.darker(spec.skin == Skin::Light ? 104 : 115));
        p.fillRect(all, g);
        // The last pixel row is the separating line, painted over the gradient.
        p.fillRect(QRect(0, spec.height - 1, spec.width, 1), pal.border);
        break;
    }
    case Style::Check:
        for (int i = 0; i < spec.states; ++i) {
            QRect r = StateRect(spec, i).adjusted(0, 0, -1, -1);
            // The third box is the disabled one, whatever glyphs the spec gives.
            bool disabled = i == 2;
            // A box of both skins (the common folder's) stands on light and
            // dark dialogs alike: its own white face, as the radio's disc.
            if (spec.skin == Skin::Common) {
                p.setPen(disabled ? QColor(0xB4, 0xB4, 0xB4) : QColor(0x78, 0x78, 0x78));
                p.setBrush(disabled ? QColor(0xE6, 0xE6, 0xE6) : QColor(Qt::white));
            } else {
                p.setPen(disabled ? pal.dim : pal.border);
                p.setBrush(disabled ? pal.back : pal.panel);
            }
            p.drawRect(r);
            // Default order: checked, unchecked, disabled; or the glyphs given.
            Glyph g = spec.glyphs.empty() ? (i == 0 ? Glyph::Check : Glyph::None)
                                          : (i < static_cast<int>(spec.glyphs.size()) ? spec.glyphs[i] : Glyph::None);
            // This changes the pen and brush, which is why the box colours are set anew for each
            // cell.
            DrawGlyph(p, r, g, pal.accent);
        }
        break;
    case Style::DrawTools:
        // The cell's index doubles as the tool number, so a strip needs 29 states to show the
        // whole set.
        for (int i = 0; i < spec.states; ++i)
            DrawTool(p, StateRect(spec, i), i, pal);
        break;
    case Style::Logo:
        DrawLogo(p, all, pal, spec.skin);
        break;
    case Style::Cursor:
        DrawCursorPicture(p, spec.cursor);
        break;
    case Style::Radio: {
        // Drawn on either skin's dialog background: its own white disc.
        const bool locked = spec.tone == Tone::Neutral;
        const QRectF disc = QRectF(all).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(locked ? QColor(0xB4, 0xB4, 0xB4) : QColor(0x78, 0x78, 0x78), 1));
        p.setBrush(locked ? QColor(0xE6, 0xE6, 0xE6) : QColor(Qt::white));
        p.drawEllipse(disc);
        if (spec.glyph == Glyph::Dot) {
            // A quarter of the width on each side: at 16 pixels the dot is 8 across.
            const qreal inset = spec.width / 4.0;
            p.setPen(Qt::NoPen);
            p.setBrush(locked ? QColor(0x96, 0x96, 0x96) : QColor(0x2F, 0x7F, 0xD8));
            p.drawEllipse(QRectF(all).adjusted(inset, inset, -inset, -inset));
        }
        break;
    }
    }
    // Painting has to be finished before the image is handed to the caller.
    p.end();
    return img;
}

}  // namespace images
