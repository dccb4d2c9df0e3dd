/*
 * Paints the login window's artwork in code and hands it over as a list of file-style names paired
 * with finished QImages. LoginPictures is the single entry point: it calls one painting function
 * per picture and fixes the sizes, colours and glyphs each gets. Most painters follow the same
 * path: Blank gives a transparent canvas, Smooth sets up a QPainter on it, and the shapes go down
 * from back to front. Pictures with several states hold them as equal cells in one image, so the
 * cell sizes and order here must match whatever cuts them up. Nothing is cached, so each call
 * paints the whole set again.
 */
#include "ui/images/login_pictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace images {

namespace {

// These colours, apart from kAccent, are used only by ClassicBackground, so changing them leaves
// the new style alone.
const QColor kNavy(0x1F, 0x3A, 0x5F);
const QColor kBlue(0x2B, 0x52, 0x83);
const QColor kDeep(0x17, 0x31, 0x52);
// Shared by the logo mark, the orange push buttons, the checked box, the link icon and the
// disclaimer's top strip, so a change here recolours all of them.
const QColor kAccent(0xF0, 0x8A, 0x24);
const QColor kFrame(0xAF, 0xC0, 0xD6);

QImage Blank(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // QImage does not initialise its pixels, so without this fill the areas left unpainted, such
    // as rounded corners, would show garbage.
    image.fill(Qt::transparent);
    return image;
}

// Render hints belong to one QPainter and not to the image, so every new painter needs this call
// before it draws curves or text.
void Smooth(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
}

// A little chart of candles and a rising line over a rectangle.
void DrawChartMotif(QPainter& p, const QRectF& area, QColor up, QColor down, int candles)
{
    // Candles share the width equally: 162 pixels over 12 candles gives a step of 13.5, of which
    // the body takes 60 percent.
    const qreal step = area.width() / candles;
    qreal price = area.bottom() - area.height() * 0.25;
    // The fixed seed makes the sequence repeatable, so the picture comes out the same on every
    // run. Unsigned arithmetic lets the multiplication below wrap without undefined behaviour.
    uint32_t seed = 7;
    QPainterPath line;
    for (int i = 0; i < candles; ++i) {
        seed = seed * 1103515245u + 12345u;
        // The remainder 0 to 20 less 8 gives -8 to 12, so the price drifts upwards on average. It
        // is scaled by the height: the first step yields remainder 0, which in a 150 pixel high
        // area is a move of -13.3 pixels. The cast to int must come before the subtraction, or
        // negative moves would wrap round.
        const qreal move = (static_cast<int>((seed >> 16) % 21) - 8) * area.height() / 90.0;
        const qreal open = price;
        // Y grows downwards, so a positive move is subtracted to rise. The 8 pixel margin leaves
        // room for the 5 pixel wicks inside the area. std::clamp needs its low bound not above its
        // high one, so the area must be at least 16 pixels high.
        const qreal close = std::clamp(price - move, area.top() + 8, area.bottom() - 8);
        const qreal x = area.left() + i * step + step / 2;
        // A smaller y is a higher price, hence close < open means a rise. The first candle of the
        // classic panel opens at 262.5 and closes at about 275.8, so it gets the falling colour.
        const QColor c = close < open ? up : down;
        p.setPen(QPen(c, 1));
        p.drawLine(QPointF(x, std::min(open, close) - 5), QPointF(x, std::max(open, close) + 5));
        // The minimum height of 2 keeps a candle visible when open and close coincide, as they can
        // when both sit on the clamp limit.
        p.fillRect(QRectF(x - step * 0.3, std::min(open, close), step * 0.6, std::max(2.0, std::abs(close - open))), c);
        if (i == 0)
            line.moveTo(x, close);
        else
            line.lineTo(x, close);
        // Each candle opens where the previous one closed, which keeps the series continuous.
        price = close;
    }
    p.setPen(QPen(QColor(255, 255, 255, 150), 1.5));
    // drawPath also fills with the painter's current brush, so callers must come here with no
    // brush set, as both do, or the area under the line would be filled.
    p.drawPath(line);
}

// Everything is a fraction of the rectangle, so one routine serves the 18 pixel title icon and the
// 110 x 64 panel mark. Corner radius and stroke follow the width alone: 22 and 11 pixels for the
// large one. The painter is left with the thick white pen, so callers must set their own pen
// before stroking again.
void DrawLogoMark(QPainter& p, const QRectF& r)
{
    QPainterPath body;
    body.addRoundedRect(r, r.width() / 5, r.width() / 5);
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, kAccent.lighter(115));
    g.setColorAt(1, kAccent.darker(120));
    p.fillPath(body, g);
    p.setPen(QPen(Qt::white, r.width() / 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(r.left() + r.width() * 0.2, r.top() + r.height() * 0.7),
                              QPointF(r.left() + r.width() * 0.45, r.top() + r.height() * 0.45),
                              QPointF(r.left() + r.width() * 0.6, r.top() + r.height() * 0.58),
                              QPointF(r.left() + r.width() * 0.82, r.top() + r.height() * 0.28)}));
}

QImage ClassicBackground()
{
    const int w = 516, h = 320;
    QImage image = Blank(w, h);
    QPainter p(&image);
    Smooth(p);
    QPainterPath outline;
    // The half pixel inset puts the centre of a 1 pixel pen on pixel centres, so the border fills
    // exactly one row or column instead of blurring over two.
    outline.addRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 8, 8);
    // Clipping to the outline lets the plain rectangular fills below stop at the rounded corners,
    // which stay transparent.
    p.setClipPath(outline);
    p.fillRect(image.rect(), QColor(0xF7, 0xF9, 0xFC));
    QLinearGradient band(0, 0, 0, 40);
    band.setColorAt(0, kBlue);
    band.setColorAt(1, kNavy);
    p.fillRect(QRect(0, 0, w, 40), band);
    QLinearGradient side(0, 40, 190, 320);
    side.setColorAt(0, kBlue);
    side.setColorAt(1, kDeep);
    p.fillRect(QRect(0, 40, 190, h - 40), side);
    DrawChartMotif(p, QRectF(14, 150, 162, 150), QColor(0x5F, 0xD3, 0x8B), QColor(0xF2, 0x6D, 0x6D), 12);
    DrawLogoMark(p, QRectF(40, 64, 110, 64));
    p.setPen(QPen(QColor(0xE1, 0xE7, 0xEF), 1));
    p.drawLine(206, 205, w - 12, 205);
    p.drawLine(206, 255, w - 12, 255);
    // The border is centred on the clip path itself, so with the clip still on its outer half
    // would be cut away.
    p.setClipping(false);
    p.setPen(QPen(kFrame, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);
    // Centred in the 40 pixel title band: 11 plus half of 18 is 20.
    DrawLogoMark(p, QRectF(10, 11, 18, 18));
    return image;
}

QImage NewStyleBackground()
{
    const int w = 654, h = 400;
    QImage image = Blank(w, h);
    QPainter p(&image);
    Smooth(p);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 10, 10);
    p.setClipPath(outline);
    QLinearGradient body(0, 0, 0, h);
    body.setColorAt(0, QColor(0x10, 0x22, 0x3F));
    body.setColorAt(1, QColor(0x1B, 0x3A, 0x66));
    p.fillRect(image.rect(), body);
    // The advertisement band: a banner shown when no advertisement covers it.
    QPainterPath banner;
    banner.addRoundedRect(QRectF(7, 60, 640, 60), 6, 6);
    QLinearGradient bannerFill(7, 60, 647, 60);
    bannerFill.setColorAt(0, QColor(0x22, 0x4C, 0x86));
    bannerFill.setColorAt(1, QColor(0x14, 0x2E, 0x55));
    p.fillPath(banner, bannerFill);
    // setClipPath replaces the current clip rather than narrowing it, so the outline clip has to
    // be saved and brought back for the glow painted further down.
    p.save();
    p.setClipPath(banner);
    DrawChartMotif(p, QRectF(360, 62, 280, 56), QColor(0x5F, 0xD3, 0x8B), QColor(0xF2, 0x6D, 0x6D), 18);
    p.restore();
    DrawLogoMark(p, QRectF(18, 72, 36, 36));
    DrawLogoMark(p, QRectF(16, 14, 28, 28));
    // A soft glow behind the form.
    QRadialGradient glow(QPointF(w / 2.0, 250), 300);
    // The glow fades to nothing 300 pixels from its centre at y 250. The fill starts at y 130,
    // below the banner, where straight above the centre the alpha is still about 17 of 255.
    glow.setColorAt(0, QColor(255, 255, 255, 28));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(QRect(0, 130, w, h - 130), glow);
    p.setClipping(false);
    p.setPen(QPen(QColor(0x3C, 0x5E, 0x8E), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);
    return image;
}

// A caption button's glyph, drawn about the centre of its cell.
using TitleGlyph = std::function<void(QPainter& p, QPointF centre)>;

// White round-capped strokes of `width`: a minimise bar `half` either side
// of the centre and `drop` below it; a close cross `half` from it each way.
TitleGlyph MinimiseBar(qreal half, qreal drop, qreal width)
{
    // The sizes are captured by value because the glyph is called after this function has
    // returned. The same holds for the other glyph makers.
    return [=](QPainter& p, QPointF c) {
        p.setPen(QPen(Qt::white, width, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c + QPointF(-half, drop), c + QPointF(half, drop));
    };
}
TitleGlyph CloseCross(qreal half, qreal width)
{
    return [=](QPainter& p, QPointF c) {
        p.setPen(QPen(Qt::white, width, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c + QPointF(-half, -half), c + QPointF(half, half));
        p.drawLine(c + QPointF(half, -half), c + QPointF(-half, half));
    };
}

// The caption's network button: a globe.
void DrawGlobe(QPainter& p, QPointF c, qreal r, qreal width)
{
    p.setPen(QPen(Qt::white, width));
    // drawEllipse fills with the current brush, and a filled globe would hide its own lines.
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, r, r);
    // The narrow ellipse reads as a pair of meridians; the two lines after it add the equator and
    // the axis.
    p.drawEllipse(c, r * 0.45, r);
    p.drawLine(c + QPointF(-r, 0), c + QPointF(r, 0));
    p.drawLine(c + QPointF(0, -r), c + QPointF(0, r));
}
TitleGlyph Globe(qreal r, qreal width)
{
    return [=](QPainter& p, QPointF c) { DrawGlobe(p, c, r, width); };
}

// Classic caption buttons: normal and hovered (on `hoverBack`) side by side.
QImage TitleButtons(QColor hoverBack, const TitleGlyph& glyph)
{
    QImage image = Blank(42, 21);
    QPainter p(&image);
    Smooth(p);
    for (int state = 0; state < 2; ++state) {
        // The cell centres fall at x 10.5 and 31.5. The normal cell gets no plate, so the window
        // background shows through behind the glyph.
        const QRectF cell(state * 21, 0, 21, 21);
        if (state == 1) {
            QPainterPath back;
            back.addRoundedRect(cell.adjusted(1, 1, -1, -1), 3, 3);
            p.fillPath(back, hoverBack);
        }
        glyph(p, cell.center());
    }
    return image;
}

// Caption buttons of the new style: idle, hovered (on `hoverBack`) and
// pressed (on it darkened) stacked.
QImage NewTitleButton(QColor hoverBack, const TitleGlyph& glyph)
{
    const int s = 34;
    QImage image = Blank(s, s * 3);
    QPainter p(&image);
    Smooth(p);
    for (int state = 0; state < 3; ++state) {
        const QRectF cell(0, state * s, s, s);
        if (state > 0) {
            QPainterPath back;
            back.addRoundedRect(cell.adjusted(3, 3, -3, -3), 5, 5);
            // darker divides the brightness and keeps the alpha, so a translucent white of alpha
            // 50 becomes grey 204 at the same alpha when pressed.
            p.fillPath(back, state == 2 ? hoverBack.darker(125) : hoverBack);
        }
        glyph(p, cell.center());
    }
    return image;
}

// A push-button strip of four rows: normal, hovered, pressed, disabled.
QImage ButtonStrip(int w, int rowHeight, QColor top, QColor bottom, qreal radius)
{
    QImage image = Blank(w, rowHeight * 4);
    QPainter p(&image);
    Smooth(p);
    for (int row = 0; row < 4; ++row) {
        // With the half pixel inset, neighbouring rows do not touch: for 32 pixel rows the first
        // border ends at y 32 and the next starts there.
        const QRectF cell(0.5, row * rowHeight + 0.5, w - 1, rowHeight - 1);
        QColor a = top, b = bottom;
        if (row == 1) {
            a = a.lighter(112);
            b = b.lighter(112);
        } else if (row == 2) {
            // Pressed swaps the two colours as well as darkening them, which turns the shading
            // upside down. The second line reads top, not a, because a has already been
            // overwritten.
            a = b.darker(110);
            b = top.darker(110);
        } else if (row == 3) {
            // The disabled row ignores the colours passed in, so all strips share one grey.
            a = QColor(0xC8, 0xCC, 0xD2);
            b = QColor(0xB4, 0xB9, 0xC0);
        }
        QLinearGradient g(cell.topLeft(), cell.bottomLeft());
        g.setColorAt(0, a);
        g.setColorAt(1, b);
        QPainterPath path;
        path.addRoundedRect(cell, radius, radius);
        p.fillPath(path, g);
        p.setPen(QPen(b.darker(118), 1));
        p.drawPath(path);
    }
    return image;
}

// A white rounded input background, or its greyed form.
QImage InputBackground(int w, int h, bool disabled)
{
    QImage image = Blank(w, h);
    QPainter p(&image);
    Smooth(p);
    QPainterPath path;
    path.addRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 5, 5);
    p.fillPath(path, disabled ? QColor(0xDD, 0xE1, 0xE7) : QColor(0xFF, 0xFF, 0xFF));
    p.setPen(QPen(disabled ? QColor(0xB5, 0xBC, 0xC6) : QColor(0x8F, 0xB0, 0xDA), 1));
    p.drawPath(path);
    // The divider between the label picture and the control.
    p.setPen(QPen(QColor(0xD5, 0xDC, 0xE6), 1));
    // The divider sits at a fixed x whatever the width, filling pixel column 43 and leaving room
    // on its left for a 30 pixel label picture.
    p.drawLine(QPointF(43.5, 8), QPointF(43.5, h - 8));
    return image;
}

QImage AccountLabel()
{
    QImage image = Blank(30, 30);
    QPainter p(&image);
    Smooth(p);
    const QColor c(0x4A, 0x6F, 0xA5);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QRectF(10, 5, 10, 10));
    QPainterPath shoulders;
    shoulders.moveTo(5, 25);
    // The curve peaks at y 18.25, halfway between its ends, which leaves a gap of about 3 pixels
    // below the head ending at y 15.
    shoulders.cubicTo(5, 16, 25, 16, 25, 25);
    shoulders.closeSubpath();
    p.drawPath(shoulders);
    return image;
}

QImage PasswordLabel()
{
    QImage image = Blank(30, 30);
    QPainter p(&image);
    Smooth(p);
    const QColor c(0x4A, 0x6F, 0xA5);
    p.setPen(QPen(c, 2.2));
    p.setBrush(Qt::NoBrush);
    // Qt measures arc angles in sixteenths of a degree, anticlockwise from three o'clock, so this
    // is the upper half of the ellipse. It ends at y 11, where the two straight legs begin.
    p.drawArc(QRectF(9.5, 4, 11, 14), 0, 180 * 16);
    p.drawLine(QPointF(9.5, 11), QPointF(9.5, 14));
    p.drawLine(QPointF(20.5, 11), QPointF(20.5, 14));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // Painted after the shackle so that it covers the lower ends of the legs, which run 1 pixel
    // into it.
    p.drawRoundedRect(QRectF(6, 13, 18, 13), 2, 2);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(13, 17, 4, 4));
    return image;
}

// Two 16 x 16 states stacked: unchecked, checked.
QImage CheckBoxStates()
{
    QImage image = Blank(16, 32);
    QPainter p(&image);
    Smooth(p);
    for (int state = 0; state < 2; ++state) {
        const QRectF box(1.5, state * 16 + 1.5, 13, 13);
        p.setPen(QPen(QColor(0xDE, 0xE7, 0xFF), 1.2));
        p.setBrush(state ? kAccent : QColor(255, 255, 255, 30));
        p.drawRoundedRect(box, 2.5, 2.5);
        if (state) {
            p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            // These coordinates already lie in the lower cell, y 16 to 32, so they must move if
            // the cell height changes.
            p.drawPolyline(QPolygonF({QPointF(4.5, 24), QPointF(7, 26.5), QPointF(11.5, 21)}));
        }
    }
    return image;
}

QImage PasswordCue()
{
    QImage image = Blank(300, 25);
    QPainter p(&image);
    Smooth(p);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xC4, 0xCC, 0xD8));
    // Six dots, 6 pixels wide with 6 pixel gaps, span x 5 to 71; the rest of the 300 pixel width
    // stays transparent.
    for (int i = 0; i < 6; ++i)
        p.drawEllipse(QPointF(8 + i * 12, 12.5), 3, 3);
    return image;
}

QImage ComboArrow()
{
    QImage image = Blank(12, 8);
    QPainter p(&image);
    Smooth(p);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x4A, 0x6F, 0xA5));
    p.drawPolygon(QPolygonF({QPointF(1, 1.5), QPointF(11, 1.5), QPointF(6, 7)}));
    return image;
}

QImage ItemClose()
{
    QImage image = Blank(12, 12);
    QPainter p(&image);
    Smooth(p);
    p.setPen(QPen(QColor(0x8A, 0x93, 0xA0), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(2.5, 2.5), QPointF(9.5, 9.5));
    p.drawLine(QPointF(9.5, 2.5), QPointF(2.5, 9.5));
    return image;
}

QImage ClassicComboBack()
{
    QImage image(120, 23, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QColor(0xA9, 0xB8, 0xCC));
    // Without antialiasing, a 1 pixel outline drawn by drawRect covers one pixel more than the
    // given size, so 119 x 22 reaches the last column and row of the 120 x 23 image.
    p.drawRect(0, 0, 119, 22);
    return image;
}

// The language button: normal and hovered halves stacked.
QImage LanguageButton()
{
    QImage image = Blank(75, 46);
    QPainter p(&image);
    Smooth(p);
    for (int state = 0; state < 2; ++state) {
        QPainterPath path;
        path.addRoundedRect(QRectF(0.5, state * 23 + 0.5, 74, 22), 4, 4);
        p.fillPath(path, state ? QColor(0xE6, 0xEE, 0xF8) : QColor(0xFF, 0xFF, 0xFF));
        p.setPen(QPen(state ? QColor(0x7F, 0x9D, 0xC6) : QColor(0xC7, 0xD2, 0xE0), 1));
        p.drawPath(path);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x70, 0x80, 0x95));
        // Middle of the 23 pixel half, 11.5 or 34.5, on which the drop-down arrow is centred.
        const qreal y = state * 23 + 11.5;
        p.drawPolygon(QPolygonF({QPointF(63, y - 2), QPointF(69, y - 2), QPointF(66, y + 2)}));
    }
    return image;
}

// A language badge: a coloured tile with the language's mark.
QImage LanguageFlag(const QString& mark, QColor back)
{
    QImage image = Blank(20, 14);
    QPainter p(&image);
    Smooth(p);
    QPainterPath path;
    path.addRoundedRect(QRectF(0.5, 0.5, 19, 13), 2, 2);
    p.fillPath(path, back);
    // Fonts in Qt need a QGuiApplication, so the pictures can only be made once one exists. If
    // this family is not installed, Qt substitutes another.
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    // Two letters such as EN get 8 pixels to fit the 20 pixel tile, while a single character can
    // take 10.
    font.setPixelSize(mark.size() > 1 ? 8 : 10);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, 20, 14), Qt::AlignCenter, mark);
    return image;
}

QImage LinkIcon()
{
    QImage image = Blank(12, 12);
    QPainter p(&image);
    Smooth(p);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawEllipse(QRectF(0.5, 0.5, 11, 11));
    p.setPen(QPen(Qt::white, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(5, 3.5), QPointF(7.5, 6), QPointF(5, 8.5)}));
    return image;
}

// The post-login disclaimer window (680 x 580): a title band with the mark,
// a framed well where the page sits (32, 65, W - 64, H - 157), a quiet
// footer for the check box and the buttons.
QImage DisclaimerBackground(bool white)
{
    const int w = 680, h = 580;
    // This picture has no alpha channel and is not cleared first, so the full-size gradient fill
    // below must stay the first thing painted.
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    Smooth(p);
    QLinearGradient body(0, 0, 0, h);
    // The footer meets the controls' back colour (white, or black on the dark skin).
    body.setColorAt(0, white ? QColor(0xEE, 0xF1, 0xF5) : QColor(0x26, 0x28, 0x2D));
    // The gradient ends at y 464 and stays flat beyond it. The well ends at y 489, so the whole
    // footer has one solid colour for the controls to blend into.
    body.setColorAt(0.8, white ? Qt::white : Qt::black);
    p.fillRect(image.rect(), body);
    p.fillRect(QRect(0, 0, w, 4), kAccent);
    DrawLogoMark(p, QRectF(14, 31, 18, 18));
    const QColor line = white ? QColor(0xD5, 0xDA, 0xE1) : QColor(0x3A, 0x3E, 0x45);
    p.setPen(QPen(line, 1));
    p.drawLine(QPointF(32, 57.5), QPointF(w - 32, 57.5));
    // One pixel larger on each side than the page area, and the frame drawn next runs just outside
    // it, so the page does not cover the frame.
    p.fillRect(QRect(31, 64, w - 62, h - 155), white ? Qt::white : QColor(0x10, 0x11, 0x13));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(30.5, 63.5, w - 61, h - 154));
    p.setPen(QPen(white ? QColor(0xB8, 0xC0, 0xCB) : QColor(0x55, 0x5A, 0x63), 1));
    p.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
    return image;
}

}  // namespace

// The names are lookup keys and differ in small ways: login_btn.png is the 62 pixel wide pale
// button, login-btn.png the 193 pixel orange one. Keep their spelling exactly.
std::vector<std::pair<QString, QImage>> LoginPictures()
{
    const QString img = QStringLiteral("img/");
    const QString skin = QStringLiteral("res/img/skin/");
    // The two translucent whites lighten whatever lies behind the button, while the close colour
    // is opaque and hides it.
    const QColor kClassicHover(255, 255, 255, 60), kNewHover(255, 255, 255, 50), kCloseHover(0xD9, 0x4B, 0x4B);
    return {
        {img + QStringLiteral("login_bk.png"), ClassicBackground()},
        {img + QStringLiteral("new_login_bk.png"), NewStyleBackground()},
        {img + QStringLiteral("mzsm_bk.png"), DisclaimerBackground(false)},
        {img + QStringLiteral("mzsm_bk_white.png"), DisclaimerBackground(true)},
        {img + QStringLiteral("login_min.png"), TitleButtons(kClassicHover, MinimiseBar(5, 3, 1.6))},
        {img + QStringLiteral("login_close.png"), TitleButtons(kCloseHover, CloseCross(4.5, 1.6))},
        {img + QStringLiteral("btn-min.png"), NewTitleButton(kNewHover, MinimiseBar(7, 5, 2))},
        {img + QStringLiteral("btn-close.png"), NewTitleButton(kCloseHover, CloseCross(6, 2))},
        {img + QStringLiteral("login_net.png"), TitleButtons(kClassicHover, Globe(5.5, 1.2))},
        {img + QStringLiteral("btn-net.png"), NewTitleButton(kNewHover, Globe(7.5, 1.6))},
        {img + QStringLiteral("login_btn.png"), ButtonStrip(62, 32, QColor(0xFD, 0xFE, 0xFF), QColor(0xDD, 0xE5, 0xEF), 4)},
        {img + QStringLiteral("login-btn.png"), ButtonStrip(193, 32, QColor(0xF7, 0xA3, 0x4B), kAccent.darker(108), 4)},
        {img + QStringLiteral("login-btn2.png"), ButtonStrip(320, 50, QColor(0xF7, 0xA3, 0x4B), kAccent.darker(108), 6)},
        {img + QStringLiteral("cue-pwd.png"), PasswordCue()},
        {img + QStringLiteral("lable-account.png"), AccountLabel()},
        {img + QStringLiteral("lable-pwd.png"), PasswordLabel()},
        {img + QStringLiteral("checkbox.png"), CheckBoxStates()},
        {img + QStringLiteral("pwd-edit-bk.png"), InputBackground(374, 40, false)},
        {img + QStringLiteral("pwd-edit-bk-disable.png"), InputBackground(374, 40, true)},
        {img + QStringLiteral("cmb-bk.png"), InputBackground(374, 40, false)},
        {img + QStringLiteral("cmb-bk-disable.png"), InputBackground(374, 40, true)},
        {img + QStringLiteral("cmb_arrow.png"), ComboArrow()},
        {img + QStringLiteral("cmb_close.png"), ItemClose()},
        {img + QStringLiteral("login-lang.png"), LanguageButton()},
        {skin + QStringLiteral("117.png"), ClassicComboBack()},
        {skin + QStringLiteral("261.png"), LanguageFlag(QStringLiteral("简"), QColor(0xD2, 0x3B, 0x3B))},
        {skin + QStringLiteral("260.png"), LanguageFlag(QStringLiteral("繁"), QColor(0x2F, 0x6D, 0xB5))},
        {skin + QStringLiteral("259.png"), LanguageFlag(QStringLiteral("EN"), QColor(0x2E, 0x8B, 0x57))},
        {skin + QStringLiteral("505.png"), LinkIcon()},
    };
}

}  // namespace images
