/*
 * Draws choice pictures in code, each as an image of two equal cells, the unchecked state above
 * the checked one. SettingsPictures pairs file names with drawing functions and hands them to
 * TwoStates, which calls the function once per cell and then lays the state frame over the result.
 * Both cells share one painter without saving its state, so a drawing function must set the pen
 * and brush it uses and place everything relative to the cell it receives.
 */
#include "ui/images/settings_pictures.h"

#include <QPainter>

namespace images {

namespace {

const QColor kAccent(0x25, 0x9A, 0xE9);
const QColor kNeutral(0x8C, 0x96, 0xA5);
// Red marks a rise and green a fall in the skin previews; DrawRiseFall swaps the two when redRises
// is false.
const QColor kRise(0xE0, 0x48, 0x48);
const QColor kFall(0x3C, 0xB8, 0x6C);

// The state frame: a faint outline unchecked, the accent frame and a check
// badge in the top-right corner checked.
void DrawStateFrame(QPainter& p, const QRect& cell, bool checked)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(checked ? kAccent : QColor(0x8C, 0x96, 0xA5, 90), checked ? 2 : 1));
    // The inset of one pixel keeps the two-pixel checked outline inside the cell: in a 62-wide
    // cell the line runs along x = 1 and x = 61 and covers 0 to 62. Without it the stroke would
    // spill into the other state's cell.
    const QRectF frame = QRectF(cell).adjusted(1, 1, -1, -1);
    p.drawRoundedRect(frame, 3, 3);
    if (!checked)
        return;
    // QRect::right() is left + width - 1, so in a 62-wide cell the badge spans x = 47 to 59. The
    // tick's offsets below are measured inside this 12-pixel square.
    const QRectF badge(cell.right() - 14, cell.top() + 2, 12, 12);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawEllipse(badge);
    p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({badge.topLeft() + QPointF(3, 6.2), badge.topLeft() + QPointF(5.2, 8.5),
                              badge.topLeft() + QPointF(9, 3.8)}));
}

// A small workspace: title strip, quote rows on the left, a candle chart on
// the right, in the colours of one skin.
void DrawSkinPreview(QPainter& p, const QRect& cell, bool light)
{
    const QRect screen = cell.adjusted(8, 8, -8, -8);
    const QColor back = light ? QColor(0xF7, 0xF7, 0xF5) : QColor(0x17, 0x1B, 0x22);
    const QColor strip = light ? QColor(0xE4, 0xE6, 0xEA) : QColor(0x2A, 0x30, 0x3A);
    const QColor line = light ? QColor(0xC8, 0xCC, 0xD2) : QColor(0x3A, 0x42, 0x4E);
    p.setPen(line);
    p.setBrush(back);
    // drawRect with a one-pixel pen covers one pixel more than the rectangle's size, hence the
    // shrink by one to end on the screen's last row and column.
    p.drawRect(screen.adjusted(0, 0, -1, -1));
    p.fillRect(QRect(screen.left() + 1, screen.top() + 1, screen.width() - 2, 9), strip);
    // For the 169 x 84 cell the screen is 153 x 68 at (8, 8), so the divider stands at 8 + 153 * 2
    // / 5 = 69 with integer division.
    const int listRight = screen.left() + screen.width() * 2 / 5;
    p.drawLine(listRight, screen.top() + 10, listRight, screen.bottom() - 1);
    for (int row = 0; row < 5; ++row) {
        const int y = screen.top() + 15 + row * 10;
        // Stops rows before they touch the bottom edge. In the 84-high cell the rows start at y =
        // 23 to 63 against a limit of 71, so all five appear.
        if (y > screen.bottom() - 4)
            break;
        p.fillRect(QRect(screen.left() + 4, y, 18, 3), line);
        p.fillRect(QRect(listRight - 20, y, 14, 3), row % 2 ? kFall : kRise);
    }
    // Heights above the base line, in pixels. Each candle opens where the one before it closed (30
    // to 26, 26 to 22, 22 to 27), so keep the two arrays shifted by one when editing them.
    static const int kOpen[] = {30, 26, 22, 27, 18, 20, 14, 17, 12};
    static const int kClose[] = {26, 22, 27, 18, 20, 14, 17, 12, 16};
    const int base = screen.bottom() - 6;
    for (int i = 0; i < 9; ++i) {
        const int x = listRight + 6 + i * 9;
        if (x + 5 > screen.right() - 2)
            break;
        // Two pixels are added at either end so that equal open and close would still give a
        // visible body. The first candle, 30 to 26 over a base of 69, has its body from y = 37 to
        // 45, and the wick reaches three pixels further each way.
        const int top = base - std::max(kOpen[i], kClose[i]) - 2;
        const int bottom = base - std::min(kOpen[i], kClose[i]) + 2;
        const QColor c = kClose[i] >= kOpen[i] ? kRise : kFall;
        p.setPen(c);
        p.drawLine(x + 2, top - 3, x + 2, bottom + 3);
        p.fillRect(QRect(x, top, 5, bottom - top), c);
    }
}

// One, two or four chart panes in the picture's upper part.
void DrawChartPanes(QPainter& p, const QRect& cell, int count)
{
    // Centred across the 62-pixel cell (15 + 32 + 15) and ending 34 pixels down, which stays clear
    // of the caption space.
    const QRect area(cell.left() + 15, cell.top() + 8, 32, 26);
    p.setPen(QPen(kNeutral, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(area.adjusted(0, 0, -1, -1));
    const int midX = area.left() + area.width() / 2;
    const int midY = area.top() + area.height() / 2;
    if (count >= 2)
        p.drawLine(area.left(), midY, area.right(), midY);
    if (count == 4)
        p.drawLine(midX, area.top(), midX, area.bottom());
    // A price line in each pane.
    p.setPen(QPen(kAccent, 1.2));
    // Two charts are stacked in one column; four make a 2 x 2 grid. These counts must agree with
    // the dividers drawn above.
    const int rows = count >= 2 ? 2 : 1;
    const int cols = count == 4 ? 2 : 1;
    const int w = area.width() / cols, h = area.height() / rows;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const QRect pane(area.left() + c * w, area.top() + r * h, w, h);
            const int x0 = pane.left() + 3, x1 = pane.right() - 3;
            const int y0 = pane.bottom() - 3, y1 = pane.top() + 3;
            // The middle point is pushed two pixels down so the line bends instead of running
            // straight. With four panes the first line goes (18, 17), (22, 16), (27, 11).
            p.drawPolyline(QPolygon({QPoint(x0, y0), QPoint((x0 + x1) / 2, (y0 + y1) / 2 + 2), QPoint(x1, y1)}));
        }
}

// A rising and a falling candle: red for the rise when redRises, else red for the fall.
void DrawRiseFall(QPainter& p, const QRect& cell, bool redRises)
{
    const QColor rise = redRises ? kRise : kFall;
    const QColor fall = redRises ? kFall : kRise;
    // The body is 9 pixels wide, so x + 4 is its centre column; the wick extends four pixels past
    // both ends.
    auto candle = [&p](int x, int top, int bottom, const QColor& c) {
        p.setPen(c);
        p.drawLine(x + 4, top - 4, x + 4, bottom + 4);
        p.fillRect(QRect(x, top, 9, bottom - top), c);
    };
    candle(cell.left() + 18, cell.top() + 14, cell.top() + 30, rise);
    candle(cell.left() + 35, cell.top() + 12, cell.top() + 26, fall);
    // The upward arrow at the left takes the rise colour, so it matches the first candle under
    // either setting.
    p.setPen(QPen(rise, 1.4));
    p.drawLine(cell.left() + 8, cell.top() + 32, cell.left() + 8, cell.top() + 12);
    p.drawLine(cell.left() + 5, cell.top() + 15, cell.left() + 8, cell.top() + 12);
    p.drawLine(cell.left() + 11, cell.top() + 15, cell.left() + 8, cell.top() + 12);
}

// Makes a w x 2h image, for example 169 x 168 from a 169 x 84 cell. No clipping is set, so a draw
// function that leaves its cell would mark the other state.
template <class DrawCell>
QImage TwoStates(int w, int h, DrawCell draw)
{
    QImage img(w, h * 2, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    for (int state = 0; state < 2; ++state) {
        const QRect cell(0, state * h, w, h);
        draw(p, cell);
        // Drawn after the content so that the frame and badge lie on top of it.
        DrawStateFrame(p, cell, state == 1);
    }
    return img;
}

}  // namespace

std::vector<std::pair<QString, QImage>> SettingsPictures()
{
    std::vector<std::pair<QString, QImage>> pictures;
    for (const bool light : {true, false})
        pictures.emplace_back(light ? QStringLiteral("img/white-skin-setting.png")
                                    : QStringLiteral("img/black-skin-setting.png"),
                              TwoStates(169, 84, [light](QPainter& p, const QRect& c) { DrawSkinPreview(p, c, light); }));
    for (const int count : {1, 2, 4})
        pictures.emplace_back(QStringLiteral("img/chart%1.png").arg(count),
                              TwoStates(62, 62, [count](QPainter& p, const QRect& c) { DrawChartPanes(p, c, count); }));
    for (const bool redRises : {true, false})
        pictures.emplace_back(redRises ? QStringLiteral("img/redup.png") : QStringLiteral("img/reddown.png"),
                              TwoStates(62, 62, [redRises](QPainter& p, const QRect& c) { DrawRiseFall(p, c, redRises); }));
    return pictures;
}

}  // namespace images
