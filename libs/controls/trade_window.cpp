/*
 * Shows a grid of product tiles with sell and buy prices and reports the product the user clicks.
 * Mode 0 has a header with title and clock above scrolling rows of tiles; mode 1 drops the header
 * and shows one row as high as the window. Columns, TileHeight and VisibleRows derive the grid
 * from the current size and mode, and TileRect turns an index into a place for both painting and
 * hit testing. hover_, pressed_ and firstRow_ refer to positions in items_, so code that reorders
 * or empties the list must reset them.
 */
#include "libs/controls/trade_window.h"

#include "libs/langtext/text_res.h"
#include "platform/price_text.h"
#include "platform/window_message.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kTextSell = 23561;
constexpr int kTextBuy = 23558;

const QColor kBackground(212, 208, 199);
const QColor kTile(255, 255, 255);
const QColor kTileHover(236, 233, 216);
const QColor kTilePressed(180, 176, 168);
const QColor kTileBorder(150, 146, 138);
const QColor kName(0, 0, 0);
const QColor kLabel(110, 110, 110);
const QColor kPrice(0, 0, 160);

QString Text(int id) { return CTextRes::GetInstance()->LoadStringW(id); }

QFont PixelFont(const QFont& base, int pixels, bool bold)
{
    QFont f(base);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

}  // namespace

CPelmoraWnd::CPelmoraWnd(QWidget* parent) : QWidget(parent)
{
    // Without tracking, move events arrive only while a button is held and tiles would not light
    // up under the pointer.
    setMouseTracking(true);
    // Qt does not clear the background with this attribute, so paintEvent has to fill the whole
    // area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    hide();
}

bool CPelmoraWnd::Create(int titleTextId, const QRect& rect, QWidget* parent, int id, uint32_t pickMessage,
                         QObject* receiver)
{
    if (!parent)
        return false;
    setParent(parent);
    setGeometry(rect);
    id_ = id;
    titleTextId_ = titleTextId;
    pickMessage_ = pickMessage;
    receiver_ = receiver;
    // Needs titleTextId_ already set, as it loads the title from it.
    ChangeLange();
    hide();
    return true;
}

void CPelmoraWnd::SetTradeWnd(const TradeWndItem& item)
{
    // The product is the key: a known one is replaced in place and keeps its tile, a new one goes
    // to the end until the next sort.
    auto it = std::find_if(items_.begin(), items_.end(),
                           [&](const TradeWndItem& i) { return i.product == item.product; });
    if (it != items_.end())
        *it = item;
    else
        items_.push_back(item);
    update();
}

void CPelmoraWnd::RemoveAllTradeWnd()
{
    items_.clear();
    hover_ = pressed_ = -1;
    firstRow_ = 0;
    update();
}

void CPelmoraWnd::SortAllTradeWnd()
{
    std::stable_sort(items_.begin(), items_.end(), [](const TradeWndItem& a, const TradeWndItem& b) {
        // Case-sensitive comparison goes by character code, so upper case sorts before lower case.
        return QString::compare(a.product, b.product, Qt::CaseSensitive) < 0;
    });
    hover_ = pressed_ = -1;
    firstRow_ = 0;
    update();
}

void CPelmoraWnd::SetSvrTime(uint64_t ms)
{
    // The clock moves in whole seconds; repaint only when the text changes.
    const bool changed = ms / 1000 != svrTimeMs_ / 1000;
    svrTimeMs_ = ms;
    // The time is stored in both modes, but mode 1 has no header to repaint.
    if (changed && mode_ == 0)
        update(0, 0, width(), kHeaderHeight);
}

// Has to be called again after a language change, because the texts are kept as loaded. A title id
// of 0 or less gives an empty title.
void CPelmoraWnd::ChangeLange()
{
    title_ = titleTextId_ > 0 ? Text(titleTextId_) : QString();
    sellText_ = Text(kTextSell);
    buyText_ = Text(kTextBuy);
    setWindowTitle(title_);
    update();
}

void CPelmoraWnd::SetWndMode(int mode)
{
    mode_ = mode == 1 ? 1 : 0;
    // The number of visible rows depends on the mode, so the scroll position is clamped again.
    ScrollTo(firstRow_);
    update();
}

QString CPelmoraWnd::FormatPrice(double price, int digits) { return platform::FormatPriceText(price, digits); }

QString CPelmoraWnd::FormatClock(uint64_t ms)
{
    // Zero means no time has been received and shows as dashes.
    if (ms == 0)
        return QStringLiteral("--:--:--");
    // Keeps the time of day and drops the date, with no time zone shift: 90061000 ms is 90061 s,
    // less 86400 leaves 3661, shown as 01:01:01.
    const uint64_t s = (ms / 1000) % 86400;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02u:%02u:%02u", static_cast<unsigned>(s / 3600),
                  static_cast<unsigned>(s / 60 % 60), static_cast<unsigned>(s % 60));
    return QString::fromLatin1(buf);
}

// n tiles need n minimum widths and n + 1 gaps. Taking one gap off first leaves n equal steps of
// tile plus gap. The floor of 1 keeps the callers from dividing by zero in a narrow window.
int CPelmoraWnd::Columns() const { return std::max(1, (width() - kGap) / (kTileMinWidth + kGap)); }

int CPelmoraWnd::TileHeight() const
{
    return mode_ == 0 ? kTileHeight : std::max(1, height() - 2 * kGap);
}

int CPelmoraWnd::VisibleRows() const
{
    if (mode_ == 1)
        return 1;
    // Counts rows that fit completely, but at least one, so a very low window still shows a row,
    // cut off.
    return std::max(1, (height() - TilesTop() - kGap) / (TileHeight() + kGap));
}

int CPelmoraWnd::RowCount() const
{
    const int cols = Columns();
    // Rounds up: 7 items in 3 columns give 9 / 3 = 3 rows, and an empty list gives 0.
    return (static_cast<int>(items_.size()) + cols - 1) / cols;
}

void CPelmoraWnd::ScrollTo(int row)
{
    // The last position still fills the window: 5 rows with 3 visible stop at row 2, and a list
    // that fits stays at 0.
    const int last = std::max(0, RowCount() - VisibleRows());
    const int clamped = std::clamp(row, 0, last);
    if (clamped != firstRow_) {
        firstRow_ = clamped;
        // Other tiles now lie under the pointer, so the old marks are dropped until the next mouse
        // move.
        hover_ = pressed_ = -1;
        update();
    }
}

QRect CPelmoraWnd::TileRect(int index) const
{
    if (index < 0 || index >= static_cast<int>(items_.size()))
        return {};
    const int cols = Columns();
    // Row relative to the scroll position: with 3 columns and firstRow_ 1, index 7 lands in row 7
    // / 3 - 1 = 1, column 1. Tiles scrolled out of view get an empty rectangle.
    const int row = index / cols - firstRow_;
    if (row < 0 || row >= VisibleRows())
        return {};
    const int col = index % cols;
    // Tiles share the width left after the gaps; the remainder of the division stays blank at the
    // right edge.
    const int tileWidth = (width() - kGap * (cols + 1)) / cols;
    const int top = TilesTop() + kGap + row * (TileHeight() + kGap);
    return QRect(kGap + col * (tileWidth + kGap), top, tileWidth, TileHeight());
}

// Gives -1 for the gaps, the header and the empty space after the last tile.
int CPelmoraWnd::TileAt(const QPoint& p) const
{
    const int cols = Columns();
    const int first = firstRow_ * cols;
    const int end = std::min(static_cast<int>(items_.size()), first + VisibleRows() * cols);
    for (int i = first; i < end; ++i) {
        if (TileRect(i).contains(p))
            return i;
    }
    return -1;
}

void CPelmoraWnd::PaintTile(QPainter& p, const TradeWndItem& item, const QRect& r, int index)
{
    // The pressed colour needs the pointer on the pressed tile: dragging off removes it, and
    // dragging back restores it while the button is held.
    const QColor fill = index == hover_ ? (index == pressed_ ? kTilePressed : kTileHover) : kTile;
    p.fillRect(r, fill);
    p.setPen(kTileBorder);
    p.drawRect(r.adjusted(0, 0, -1, -1));

    const QRect inner = r.adjusted(4, 1, -4, -1);
    p.setPen(kName);
    p.setFont(PixelFont(font(), 12, true));
    const QRect nameRect(inner.left(), inner.top(), inner.width(), 14);
    p.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(item.name.isEmpty() ? item.product : item.name, Qt::ElideRight,
                                          nameRect.width()));

    const int rowTop = nameRect.bottom() + 1;
    // A price of exactly 0 stands for no price and shows as dashes.
    auto price = [&](double v) { return v != 0 ? FormatPrice(v, item.digits) : QStringLiteral("--"); };
    if (mode_ == 0) {
        // A row per side: its label on the left, the price right-aligned.
        const QString labels[2] = {sellText_, buyText_};
        const double values[2] = {item.sell, item.buy};
        for (int i = 0; i < 2; ++i) {
            const QRect row(inner.left(), rowTop + i * 13, inner.width(), 13);
            p.setPen(kLabel);
            // Set on each pass because DrawFitted leaves its own font on the painter, and the
            // label's width below must be measured in this one.
            p.setFont(PixelFont(font(), 11, false));
            p.drawText(row, Qt::AlignLeft | Qt::AlignVCenter, labels[i]);
            const int labelWidth = p.fontMetrics().horizontalAdvance(labels[i]) + 4;
            p.setPen(kPrice);
            DrawFitted(p, row.adjusted(labelWidth, 0, 0, 0), price(values[i]), Qt::AlignRight);
        }
        return;
    }
    // One line: sell on the left half, buy on the right.
    const QRect line(inner.left(), rowTop, inner.width(), std::max(1, inner.bottom() + 1 - rowTop));
    // The sides keep 4 pixels between them: a line of 101 gives half 50, so sell gets 48 and buy
    // 49.
    const int half = line.width() / 2;
    p.setPen(kPrice);
    DrawFitted(p, QRect(line.left(), line.top(), half - 2, line.height()), price(item.sell), Qt::AlignLeft);
    DrawFitted(p, QRect(line.left() + half + 2, line.top(), line.width() - half - 2, line.height()), price(item.buy),
               Qt::AlignRight);
}

void CPelmoraWnd::DrawFitted(QPainter& p, const QRect& r, const QString& text, Qt::Alignment align)
{
    // Long prices take a smaller font before they lose digits.
    for (int pixels = 12; pixels >= 8; --pixels) {
        p.setFont(PixelFont(font(), pixels, true));
        // Stops at the first size that fits. At 8 pixels it stops regardless, and the text is
        // elided if still too wide.
        if (p.fontMetrics().horizontalAdvance(text) <= r.width() || pixels == 8)
            break;
    }
    p.drawText(r, align | Qt::AlignVCenter, p.fontMetrics().elidedText(text, Qt::ElideRight, r.width()));
}

void CPelmoraWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), kBackground);
    if (mode_ == 0) {
        const QRect header(kGap, 0, width() - 2 * kGap, kHeaderHeight);
        p.setPen(kName);
        p.setFont(PixelFont(font(), 12, true));
        p.drawText(header, Qt::AlignLeft | Qt::AlignVCenter, title_);
        p.setFont(PixelFont(font(), 12, false));
        p.drawText(header, Qt::AlignRight | Qt::AlignVCenter, FormatClock(svrTimeMs_));
    }
    const int cols = Columns();
    const int first = firstRow_ * cols;
    const int end = std::min(static_cast<int>(items_.size()), first + VisibleRows() * cols);
    for (int i = first; i < end; ++i)
        PaintTile(p, items_[static_cast<size_t>(i)], TileRect(i), i);
}

void CPelmoraWnd::mouseMoveEvent(QMouseEvent* event)
{
    const int tile = TileAt(event->position().toPoint());
    if (tile != hover_) {
        hover_ = tile;
        update();
    }
    if (tile >= 0)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void CPelmoraWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Setting the hover too shows the pressed colour even when no move event came before the
    // press. A press between tiles stores -1, which no later release can match.
    pressed_ = hover_ = TileAt(event->position().toPoint());
    update();
}

void CPelmoraWnd::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int tile = TileAt(event->position().toPoint());
    // Kept aside because the mark is cleared even when the release turns out not to be a pick.
    const int pressed = pressed_;
    pressed_ = -1;
    update();
    // A pick is a press and a release on the same tile.
    if (tile < 0 || tile != pressed || !receiver_)
        return;
    // Sends the product and not the tile's index, which a later sort would make point elsewhere.
    platform::PostWindowMessage(receiver_.data(), pickMessage_, 0, 0,
                                std::make_unique<platform::ValuePayload<QString>>(items_[static_cast<size_t>(tile)].product));
}

void CPelmoraWnd::leaveEvent(QEvent*)
{
    hover_ = pressed_ = -1;
    update();
}

void CPelmoraWnd::wheelEvent(QWheelEvent* event)
{
    // One wheel notch is 120 units and turning away from the user is positive, so -240 moves two
    // rows down. Smaller deltas round to 0 and are not added up.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0)
        ScrollTo(firstRow_ - steps);
    // Accepted even when nothing scrolls, so the parent does not scroll instead.
    event->accept();
}
