/*
 * Shows a short text with an optional icon in a balloon whose pointer touches an anchor point.
 * Show only stores text and anchor and starts a timer; the timer handler sizes, masks and places
 * the window, then polls the cursor to decide when to hide it. Sizing, masking, placing and
 * painting all derive from GetWindowRegion, so they agree as long as text, icon and font stay the
 * same.
 */
#include "ui/controls/info_tip.h"

#include "platform/paint/fonts.h"

#include <QCursor>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include <algorithm>

CXInfoTip::CXInfoTip(QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      timers_([this](int id) { OnTimer(id); })
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    font_ = paint::MakeFont(QStringLiteral("Microsoft Sans Serif"), -12, 400);
}

void CXInfoTip::SetIcon(const QImage& icon)
{
    icon_ = icon;
    if (icon.isNull()) {
        iconWidth_ = iconHeight_ = 0;
    } else {
        // The hot spot is the centre: twice it is the size, kept to 8 bits.
        iconWidth_ = ((icon.width() / 2) * 2) & 0xFF;
        iconHeight_ = ((icon.height() / 2) * 2) & 0xFF;
    }
    if (isVisible()) {
        setMask(GetWindowRegion());
        repaint();
    }
}

// The margins are 12 at each side and 10 above and below: text of 100 x 14 without an icon gives a
// box of 124 x 34 and a pointer tip at (112, 49).
QRegion CXInfoTip::GetWindowRegion(QSize* box) const
{
    const QFontMetrics fm(font_);
    QRect text = fm.boundingRect(QRect(0, 0, 4000, 4000), Qt::AlignLeft | Qt::AlignTop, text_);
    int w = text.width() + 24;
    int h = text.height() + 20;
    if (iconWidth_ > 0) {
        w += iconWidth_ + 5;
        h = std::max(h, iconHeight_);
    }
    if (box)
        *box = QSize(w, h);
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, w, h), 6, 5);
    QPolygonF pointer({QPointF(w - 12, h - 10), QPointF(w - 12, h + 15), QPointF(w - 37, h - 10)});
    path.addPolygon(pointer);
    // Box and pointer overlap by 10 pixels; an odd-even fill would leave a hole there.
    path.setFillRule(Qt::WindingFill);
    return QRegion(path.toFillPolygon().toPolygon(), Qt::WindingFill);
}

QPoint CXInfoTip::PointerTip() const
{
    QSize box;
    GetWindowRegion(&box);
    // Must stay the same point as the lowest vertex of the pointer in GetWindowRegion.
    return QPoint(box.width() - 12, box.height() + 15);
}

QPoint CXInfoTip::CursorPos() const { return QCursor::pos(); }

void CXInfoTip::Show(const QString& text, const QPoint& anchor)
{
    text_ = text;
    anchor_ = anchor;
    timers_.Set(kShowTimer, delay_);
}

void CXInfoTip::Hide()
{
    timers_.KillAll();
    hide();
}

void CXInfoTip::OnTimer(int id)
{
    if (id == kShowTimer) {
        timers_.Kill(kShowTimer);
        QSize box;
        const QRegion region = GetWindowRegion(&box);
        // The pointer reaches 15 pixels below the box, so the window needs the extra height.
        resize(box.width(), box.height() + 25);
        setMask(region);
        move(anchor_ - PointerTip());
        show();
        raise();
        timers_.Set(kHideTimer, 500);
    } else if (id == kHideTimer) {
        // The anchor should be the cursor position at the time of Show; otherwise the first check
        // already hides the balloon.
        if (CursorPos() != anchor_) {
            timers_.Kill(kHideTimer);
            hide();
        }
    }
}

void CXInfoTip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QSize box;
    const QRegion region = GetWindowRegion(&box);
    QPainterPath path;
    path.addRegion(region);
    p.fillPath(path, palette().color(QPalette::Base));
    p.setClipRegion(region);
    p.setPen(QPen(palette().color(QPalette::Mid), 3));
    p.drawPath(path.simplified());
    p.setPen(QPen(palette().color(QPalette::Text), 1));
    p.drawPath(path.simplified());
    int x = 12;
    if (!icon_.isNull()) {
        p.drawImage(QRect(12, 10, iconWidth_, iconHeight_), icon_);
        // The left margin of 12 plus the 5 pixel gap that GetWindowRegion adds beside an icon.
        x = iconWidth_ + 17;
    }
    p.setFont(font_);
    p.drawText(QRect(x, 10, box.width() - x, box.height() - 10), Qt::AlignLeft | Qt::AlignTop, text_);
}
