/*
 * Paints the drawing palette's tool pictures and close button for the dark and the light skin.
 * DrawToolPictures walks the skins and the tool numbers; ToolStrip paints each tool twice through
 * Glyph, plain on the left and on a plate on the right. Glyph picks the shape by number and builds
 * it from Line, Dot, Seg and Arrow. These share one painter, so the pen, brush and transform one
 * step leaves behind are what the next one starts from.
 */
#include "ui/images/draw_tool_pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>
#include <numbers>

namespace images {

namespace {

// The coordinates in Glyph and the centre in Arrow are written for a cell of 20, so another value
// here would move the cells without scaling the shapes.
constexpr int kCell = 20;

// The colours of one skin: lines, the tool's own points, the pressed
// cell's plate, and the arrows.
struct Ink {
    QColor line;
    QColor accent;
    QColor plate;
    QColor plateFrame;
    QColor up;
    QColor down;
    // The cross of the normal state; closeHot is the plate behind the white cross of the hovered
    // one.
    QColor close;
    QColor closeHot;
};

// Dark skin: the palette is 0x13 0x1B 0x20 (navy); light skin: white.
const Ink kDarkInk{QColor(0xCB, 0xD3, 0xDE), QColor(0xF5, 0x9A, 0x36), QColor(0x2C, 0x47, 0x6B),
                   QColor(0x55, 0x84, 0xC0), QColor(0xEE, 0x5A, 0x5A), QColor(0x3C, 0xC0, 0x6C),
                   QColor(0xA8, 0xB2, 0xC0), QColor(0xE8, 0x55, 0x4E)};
const Ink kLightInk{QColor(0x36, 0x3E, 0x4A), QColor(0xDB, 0x6E, 0x0B), QColor(0xD3, 0xE2, 0xF4),
                    QColor(0x78, 0xA2, 0xD4), QColor(0xD8, 0x33, 0x33), QColor(0x1E, 0x9A, 0x4C),
                    QColor(0x70, 0x78, 0x84), QColor(0xD8, 0x3B, 0x35)};

// Qt measures dash patterns in pen widths, so a dashed pen of width 0.8 draws dashes of 1.6 pixels
// and gaps of 1.28, before the round caps lengthen each dash.
QPen Line(const QColor& c, qreal width = 1.2, Qt::PenStyle style = Qt::SolidLine)
{
    QPen pen(c, width, style, Qt::RoundCap, Qt::RoundJoin);
    if (style == Qt::DashLine)
        pen.setDashPattern({2.0, 1.6});
    return pen;
}

// Leaves the painter with no pen and no brush. A shape drawn after it must set its pen again,
// while an outline drawn later stays unfilled.
void Dot(QPainter& p, const QColor& c, QPointF at, qreal r = 1.7)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(at, r, r);
    p.setBrush(Qt::NoBrush);
}

// Sets the pen and leaves it set, so direct painter calls that follow use it too.
void Seg(QPainter& p, const QPen& pen, QPointF a, QPointF b)
{
    p.setPen(pen);
    p.drawLine(a, b);
}

// A block arrow pointing up, turned by degrees clockwise about the centre.
void Arrow(QPainter& p, const QColor& c, qreal degrees)
{
    // The shift and the turn must not outlast the arrow: ToolStrip moves on to the second cell
    // from the transform it finds here.
    p.save();
    p.translate(10, 10);
    p.rotate(degrees);
    // The tip lies 8 above the centre. Turned by 45 degrees it lands at about (15.7, 4.3) in the
    // cell, the upper right.
    const QPolygonF shape({QPointF(0, -8), QPointF(6.5, -1), QPointF(2.6, -1), QPointF(2.6, 8), QPointF(-2.6, 8),
                           QPointF(-2.6, -1), QPointF(-6.5, -1)});
    p.setPen(QPen(c.darker(125), 0.8));
    p.setBrush(c);
    p.drawPolygon(shape);
    p.restore();
}

// Draws one tool into the 20 x 20 cell at the painter's current origin; a number without a case
// draws nothing. It expects no brush on entry, since outlines such as the rectangle and the bin
// would otherwise be filled, and it must leave the transform as it found it.
void Glyph(QPainter& p, int number, const Ink& ink)
{
    const QPen line = Line(ink.line);
    const QPen thin = Line(ink.line, 1.0);
    const QPen accent = Line(ink.accent, 1.3);
    switch (number) {
    case 31:  // straight line: through two points, edge to edge
        Seg(p, line, QPointF(1, 17), QPointF(19, 3));
        // The dots are computed to lie on the line, which falls 14 over a run of 18: at x = 6 that
        // gives 17 - 5 * 14 / 18 = 13.1.
        Dot(p, ink.accent, QPointF(6, 13.1));
        Dot(p, ink.accent, QPointF(14, 6.9));
        break;
    case 32:  // segment: between two points
        Seg(p, line, QPointF(4, 15), QPointF(16, 5));
        Dot(p, ink.accent, QPointF(4, 15));
        Dot(p, ink.accent, QPointF(16, 5));
        break;
    case 33:  // parallel lines
        // Both lines run by (12.5, -7.5), which is what keeps them parallel; move the ends of both
        // together.
        Seg(p, line, QPointF(2.5, 10), QPointF(15, 2.5));
        Seg(p, line, QPointF(5, 17.5), QPointF(17.5, 10));
        Dot(p, ink.accent, QPointF(2.5, 10), 1.4);
        Dot(p, ink.accent, QPointF(5, 17.5), 1.4);
        break;
    case 34:  // horizontal line
        Seg(p, line, QPointF(2, 10.5), QPointF(18, 10.5));
        Dot(p, ink.accent, QPointF(10, 10.5));
        break;
    case 35:  // vertical line
        Seg(p, line, QPointF(10.5, 2), QPointF(10.5, 18));
        Dot(p, ink.accent, QPointF(10.5, 10));
        break;
    case 36:  // rectangle
        p.setPen(line);
        p.drawRect(QRectF(3.5, 5.5, 13, 9));
        Dot(p, ink.accent, QPointF(3.5, 5.5), 1.4);
        Dot(p, ink.accent, QPointF(16.5, 14.5), 1.4);
        break;
    case 37: {  // linear regression band: a shaded band about the fitted line
        QColor fill = ink.line;
        // A faint fill, painted first so that the three lines drawn afterwards stay crisp on top
        // of it.
        fill.setAlpha(70);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawPolygon(QPolygonF({QPointF(2, 10), QPointF(18, 2.5), QPointF(18, 10), QPointF(2, 17.5)}));
        p.setBrush(Qt::NoBrush);
        Seg(p, thin, QPointF(2, 10), QPointF(18, 2.5));
        Seg(p, thin, QPointF(2, 17.5), QPointF(18, 10));
        // The fitted line runs midway between the bounds: (10 + 17.5) / 2 = 13.75 at the left and
        // (2.5 + 10) / 2 = 6.25 at the right.
        Seg(p, accent, QPointF(2, 13.75), QPointF(18, 6.25));
        break;
    }
    case 38:  // regression channel: the fitted line between two dashed bounds
        Seg(p, Line(ink.line, 1.0, Qt::DashLine), QPointF(2, 9.5), QPointF(18, 2.5));
        Seg(p, Line(ink.line, 1.0, Qt::DashLine), QPointF(2, 17.5), QPointF(18, 10.5));
        Seg(p, accent, QPointF(2, 13.5), QPointF(18, 6.5));
        break;
    case 39: {  // eraser
        // The body is drawn in turned coordinates, with the filled part from -7 to -1 and the open
        // part from -1 to 7. The restore comes before the ground line, which has to stay level.
        p.save();
        p.translate(10, 9);
        p.rotate(-40);
        p.setPen(QPen(ink.line, 1.0));
        p.setBrush(ink.accent);
        p.drawRoundedRect(QRectF(-7, -3.5, 6, 7), 1, 1);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(-1, -3.5, 8, 7), 1, 1);
        p.restore();
        Seg(p, thin, QPointF(3, 17.5), QPointF(17, 17.5));
        break;
    }
    case 40:  // delete all: a bin
        p.setPen(line);
        p.drawLine(QPointF(4, 5.5), QPointF(16, 5.5));
        p.drawRect(QRectF(8, 3, 4, 2.5));
        p.drawPolygon(QPolygonF({QPointF(5.5, 7), QPointF(14.5, 7), QPointF(13.5, 17.5), QPointF(6.5, 17.5)}));
        Seg(p, thin, QPointF(8.5, 9), QPointF(8.8, 15.5));
        Seg(p, thin, QPointF(11.5, 9), QPointF(11.2, 15.5));
        break;
    case 50:  // up 45 degrees
        Seg(p, thin, QPointF(2.5, 16.5), QPointF(18, 16.5));
        Seg(p, line, QPointF(3, 16.5), QPointF(16, 3.5));
        p.setPen(Line(ink.accent, 1.0));
        // The box is centred on the corner (3, 16.5) with radius 7, so the arc marks the angle
        // between the two lines. Qt counts arc angles in sixteenths of a degree, anticlockwise
        // from three o'clock.
        p.drawArc(QRectF(-4, 9.5, 14, 14), 0, 45 * 16);
        Dot(p, ink.accent, QPointF(3, 16.5), 1.4);
        break;
    case 51:  // down 45 degrees
        Seg(p, thin, QPointF(2.5, 3.5), QPointF(18, 3.5));
        Seg(p, line, QPointF(3, 3.5), QPointF(16, 16.5));
        p.setPen(Line(ink.accent, 1.0));
        // Starts 45 degrees below the horizontal and sweeps back up to it, about the corner (3,
        // 3.5).
        p.drawArc(QRectF(-4, -3.5, 14, 14), -45 * 16, 45 * 16);
        Dot(p, ink.accent, QPointF(3, 3.5), 1.4);
        break;
    case 52: {  // sine curve
        QPainterPath wave;
        for (int i = 0; i <= 32; ++i) {
            const qreal x = 2 + i * 0.5;
            // One full period over x from 2 to 18. The sine is subtracted because y grows
            // downwards: at x = 6 it is 1, which puts the crest at y = 4.
            const qreal y = 10 - 6 * std::sin((x - 2) / 16 * 2 * std::numbers::pi);
            if (i == 0)
                wave.moveTo(x, y);
            else
                wave.lineTo(x, y);
        }
        Seg(p, Line(ink.line, 0.8, Qt::DashLine), QPointF(2, 10), QPointF(18, 10));
        p.setPen(Line(ink.accent, 1.4));
        p.drawPath(wave);
        break;
    }
    case 53:  // arc
        Seg(p, thin, QPointF(2, 15.5), QPointF(18, 15.5));
        p.setPen(Line(ink.line, 1.4));
        // The upper half of a circle of radius 7 about (10, 15.5), so its ends fall on the base
        // line exactly where the two dots go.
        p.drawArc(QRectF(3, 8.5, 14, 14), 0, 180 * 16);
        Dot(p, ink.accent, QPointF(3, 15.5), 1.5);
        Dot(p, ink.accent, QPointF(17, 15.5), 1.5);
        break;
    case 54:  // speed lines: three rays from the low point
        for (qreal y : {3.0, 8.0, 12.5})
            Seg(p, y == 3.0 ? line : thin, QPointF(3, 17), QPointF(18, y));
        Seg(p, Line(ink.line, 0.8, Qt::DashLine), QPointF(18, 3), QPointF(18, 17));
        Dot(p, ink.accent, QPointF(3, 17));
        break;
    case 55:  // Gann fan: rays at the Gann angles
        // The ray to (18, 2) rises 15.5 over a run of 15.5; this 45 degree line gets the accent,
        // with two steeper and two flatter rays around it.
        for (QPointF end : {QPointF(6, 2), QPointF(10, 2), QPointF(18, 2), QPointF(18, 10), QPointF(18, 14)})
            Seg(p, end == QPointF(18, 2) ? accent : thin, QPointF(2.5, 17.5), end);
        Dot(p, ink.accent, QPointF(2.5, 17.5));
        break;
    case 56:  // golden section: levels 0, 0.382, 0.618 and 1
        Seg(p, Line(ink.line, 0.8, Qt::DashLine), QPointF(3, 16.5), QPointF(17, 3.5));
        // The outer levels are 13 apart, so 8.5 lies at 5 / 13 = 0.385 and the accented 11.5 at 8
        // / 13 = 0.615. Rows at .5 let a pen of width 1 cover one pixel row instead of half of
        // two.
        for (qreal y : {3.5, 8.5, 16.5})
            Seg(p, thin, QPointF(2, y), QPointF(18, y));
        Seg(p, accent, QPointF(2, 11.5), QPointF(18, 11.5));
        break;
    case 57:  // percentage lines: even levels
        Seg(p, Line(ink.line, 0.8, Qt::DashLine), QPointF(3, 18.5), QPointF(17, 2.5));
        // Steps of 4 from 2.5 to 18.5 give quarters; 10.5 is the half and takes the accent.
        for (qreal y : {2.5, 6.5, 10.5, 14.5, 18.5})
            Seg(p, y == 10.5 ? accent : thin, QPointF(2, y), QPointF(18, y));
        break;
    case 58:  // complex percentage lines: even levels with the halves between them
        for (qreal y : {2.5, 6.5, 10.5, 14.5, 18.5})
            Seg(p, thin, QPointF(2, y), QPointF(18, y));
        for (qreal y : {4.5, 8.5, 12.5, 16.5})
            Seg(p, Line(ink.accent, 1.0), QPointF(9, y), QPointF(18, y));
        break;
    case 59:  // cycle lines: evenly spaced verticals
        for (qreal x : {2.5, 7.5, 12.5, 17.5})
            Seg(p, thin, QPointF(x, 3), QPointF(x, 17));
        Dot(p, ink.accent, QPointF(2.5, 17), 1.5);
        Dot(p, ink.accent, QPointF(7.5, 17), 1.5);
        break;
    case 60:  // Fibonacci cycle: verticals drawing apart
        // The gaps are 2, 2, 3, 4 and 5, so the lines spread out to the right.
        for (qreal x : {2.5, 4.5, 6.5, 9.5, 13.5, 18.5})
            Seg(p, thin, QPointF(x, 3), QPointF(x, 17));
        Dot(p, ink.accent, QPointF(2.5, 17), 1.5);
        break;
    case 61: {  // astronomical cycles: a spiral of the calendar
        QPainterPath spiral;
        for (int i = 0; i <= 80; ++i) {
            const qreal a = i * 4 * std::numbers::pi / 80;
            // The radius grows with the angle. After two turns it is 0.62 * 4 * pi = 7.8, which
            // still fits the half cell of 10.
            const qreal r = 0.62 * a;
            const QPointF at(10 + r * std::cos(a), 10 - r * std::sin(a));
            if (i == 0)
                spiral.moveTo(at);
            else
                spiral.lineTo(at);
        }
        p.setPen(Line(ink.accent, 1.3));
        p.drawPath(spiral);
        Dot(p, ink.line, QPointF(10, 10), 1.3);
        break;
    }
    case 70: Arrow(p, ink.up, 0); break;      // up arrow
    case 71: Arrow(p, ink.up, 45); break;     // north-east arrow
    case 72: Arrow(p, ink.up, -45); break;    // north-west arrow
    case 74: Arrow(p, ink.down, 180); break;  // down arrow
    case 75: Arrow(p, ink.down, 135); break;  // south-east arrow
    case 76: Arrow(p, ink.down, 225); break;  // south-west arrow
    case 73:                                  // text: the letter A
        p.setPen(Line(ink.line, 2.0));
        p.drawPolyline(QPolygonF({QPointF(4, 17), QPointF(10, 3), QPointF(16, 17)}));
        Seg(p, Line(ink.accent, 1.8), QPointF(6.6, 12), QPointF(13.4, 12));
        break;
    default: break;
    }
}

QImage ToolStrip(int number, const Ink& ink)
{
    QImage image(2 * kCell, kCell, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it must be cleared before anything is blended onto it.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    Glyph(p, number, ink);
    // The pressed state sits on a plate.
    p.translate(kCell, 0);
    p.setPen(QPen(ink.plateFrame, 1));
    p.setBrush(ink.plate);
    p.drawRoundedRect(QRectF(0.5, 0.5, kCell - 1, kCell - 1), 2.5, 2.5);
    // Without this the second glyph's outlines would be filled with the plate colour.
    p.setBrush(Qt::NoBrush);
    Glyph(p, number, ink);
    return image;
}

QImage CloseStrip(const Ink& ink)
{
    QImage image(22, 12, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Draws one cross in an 11 wide cell starting at left, with its centre at (left + 5.5, 6),
    // which is also the centre of the hover plate.
    auto cross = [&p](qreal left, const QColor& c) {
        p.setPen(QPen(c, 1.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(left + 2.5, 3), QPointF(left + 8.5, 9));
        p.drawLine(QPointF(left + 8.5, 3), QPointF(left + 2.5, 9));
    };
    cross(0, ink.close);
    p.setPen(Qt::NoPen);
    p.setBrush(ink.closeHot);
    p.drawRoundedRect(QRectF(11, 0.5, 11, 11), 2, 2);
    cross(11, Qt::white);
    return image;
}

}  // namespace

// Renders the whole set anew on each call: 29 tools and one close button per skin, 60 pictures in
// all.
std::vector<std::pair<QString, QImage>> DrawToolPictures()
{
    std::vector<std::pair<QString, QImage>> pictures;
    for (const auto& [dir, ink] :
         {std::pair{QStringLiteral("img/black/"), &kDarkInk}, std::pair{QStringLiteral("img/white/"), &kLightInk}}) {
        for (int first : {31, 50, 70}) {
            // The numbers come in three runs with gaps between them: 31 to 40, 50 to 61 and 70 to
            // 76. A number added here also needs a case in Glyph, or its strip shows just an empty
            // cell and a bare plate.
            const int last = first == 31 ? 40 : first == 50 ? 61 : 76;
            for (int number = first; number <= last; ++number)
                pictures.emplace_back(dir + QStringLiteral("tool-%1.png").arg(number), ToolStrip(number, *ink));
        }
        pictures.emplace_back(dir + QStringLiteral("close-11x11.png"), CloseStrip(*ink));
    }
    return pictures;
}

}  // namespace images
