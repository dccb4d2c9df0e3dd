#include "platform/paint/dc.h"

#include "platform/colorref_qcolor.h"
#include "platform/paint/dc_shapes.h"
#include "platform/paint/fonts.h"

#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QPen>
#include <QTextLayout>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace paint {

namespace {
// The default font measures a cell on every build: kept per thread (a font
// is not shared across threads) and never destroyed, since it may outlive
// the application object.
const QFont& DefaultFont()
{
    thread_local const QFont* font = new QFont(MakeFont(QStringLiteral("宋体"), 12));
    return *font;
}

// Widths and ink of single-line texts by font, kept per thread: a text
// drawn centred or to the right is measured on every paint, and shaping it
// costs as much as drawing it. Fonts compare by value; bounded, cleared
// when full.
struct TextMeasure {
    int width = 0;
    QRect ink;  // the glyphs' own bounds, from the baseline's left end
    bool inkKnown = false;
};

TextMeasure& MeasureOf(const QFontMetrics& fm, const QFont& font, const QString& text, bool withInk)
{
    struct Measures {
        QFont font;
        QHash<QString, TextMeasure> byText;
    };
    thread_local std::vector<Measures> kept;
    auto it = std::find_if(kept.begin(), kept.end(), [&](const Measures& m) { return m.font == font; });
    if (it == kept.end()) {
        if (kept.size() >= 16)
            kept.clear();
        kept.push_back(Measures{font, {}});
        it = kept.end() - 1;
    }
    auto found = it->byText.find(text);
    if (found == it->byText.end()) {
        if (it->byText.size() >= 4096)
            it->byText.clear();
        found = it->byText.insert(text, TextMeasure{fm.horizontalAdvance(text), QRect(), false});
    }
    if (withInk && !found->inkKnown) {
        found->ink = fm.tightBoundingRect(text);
        found->inkKnown = true;
    }
    return *found;
}
}  // namespace

Dc::Dc(QPainter* painter) : font_(DefaultFont()) { Attach(painter); }

Dc::Dc(QPaintDevice* device) : font_(DefaultFont())
{
    if (device && device->width() > 0 && device->height() > 0) {
        owned_ = std::make_unique<QPainter>(device);
        if (owned_->isActive())
            Attach(owned_.get());
    }
}

Dc::~Dc() = default;

void Dc::Attach(QPainter* painter)
{
    painter_ = painter;
    pixelClip_.known = false;
    if (painter_) {
        painter_->setRenderHint(QPainter::Antialiasing, false);
        painter_->setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter_->setRenderHint(QPainter::TextAntialiasing, true);
    }
}

COLORREF Dc::SetTextColor(COLORREF color) { return std::exchange(textColor_, color); }
COLORREF Dc::SetBkColor(COLORREF color) { return std::exchange(bkColor_, color); }
int Dc::SetBkMode(int mode) { return std::exchange(bkMode_, mode); }
QFont Dc::SelectFont(const QFont& font) { return std::exchange(font_, font); }
Pen Dc::SelectPen(const Pen& pen) { return std::exchange(pen_, pen); }
QPoint Dc::MoveTo(int x, int y) { return std::exchange(pos_, QPoint(x, y)); }

void Dc::LineTo(int x, int y)
{
    QPoint to(x, y);
    if (painter_ && pen_.style != PenStyle::Null)
        StrokeLine(pos_, to);
    pos_ = to;
}

void Dc::StrokeLine(QPoint from, QPoint to)
{
    if (from == to)
        return;
    const QColor color = platform::ToQColor(pen_.color);
    if (antialias_ && pen_.width <= 1 && pen_.style == PenStyle::Solid) {
        QPen pen(color, 1.0);
        pen.setCapStyle(Qt::FlatCap);
        painter_->save();
        painter_->setRenderHint(QPainter::Antialiasing, true);
        painter_->setOpacity(1.0);
        painter_->setPen(pen);
        painter_->drawLine(QPointF(from.x() + 0.5, from.y() + 0.5), QPointF(to.x() + 0.5, to.y() + 0.5));
        painter_->restore();
        return;
    }
    if (pen_.width <= 1 && pen_.style == PenStyle::Solid) {
        // Straight lines as rectangles, others with Bresenham: every pixel
        // from the start up to, not including, the end.
        // [first, last) of the pixels from a towards b, b left out.
        const auto span = [](int a, int b) { return b < a ? std::pair(b + 1, a + 1) : std::pair(a, b); };
        if (from.y() == to.y()) {
            const auto [x0, x1] = span(from.x(), to.x());
            if (!SetRowPixels(painter_, pen_.color, x0, x1, from.y(), &pixelClip_))
                painter_->fillRect(QRect(x0, from.y(), x1 - x0, 1), color);
            return;
        }
        if (from.x() == to.x()) {
            const auto [y0, y1] = span(from.y(), to.y());
            if (!SetColumnPixels(painter_, pen_.color, from.x(), y0, y1, &pixelClip_))
                painter_->fillRect(QRect(from.x(), y0, 1, y1 - y0), color);
            return;
        }
        const QPoint ends[2] = {from, to};
        Polyline(*this, ends, 2);
        return;
    }
    const bool dotted = pen_.style == PenStyle::Dot;
    if (pen_.width <= 1 && ((pen_.style == PenStyle::Dash && pen_.dashOn > 0) || dotted) &&
        (from.y() == to.y() || from.x() == to.x())) {
        // A dash pattern along a row or column, from the start point on,
        // pixel for pixel (as points, so that a raster operation applies).
        // Dots: every third pixel, where the raster engine puts those of a
        // dotted 1-pixel pen (from the second pixel rightwards or down, from
        // the first leftwards or up).
        const bool across = from.y() == to.y();
        const int length = across ? std::abs(to.x() - from.x()) : std::abs(to.y() - from.y());
        const int step = (across ? to.x() - from.x() : to.y() - from.y()) < 0 ? -1 : 1;
        const int on = pen_.dashOn;
        const int period = pen_.dashOn + std::max(1, pen_.dashOff);
        // Set straight in the image when the painter allows: a list of
        // points through the raster engine cost most of a dotted level.
        const QPoint stepXY = across ? QPoint(step, 0) : QPoint(0, step);
        if (dotted ? SetPatternPixels(painter_, pen_.color, from, stepXY, step > 0 ? 1 : 0,
                                      step > 0 ? length : length - 1, 3, 1, &pixelClip_)
                   : SetPatternPixels(painter_, pen_.color, from, stepXY, 0, length, period, on, &pixelClip_))
            return;
        static thread_local QVector<QPoint> points;
        points.clear();  // keeps the capacity
        points.reserve(length);
        const auto put = [&](int i) {
            points.append(across ? QPoint(from.x() + i * step, from.y()) : QPoint(from.x(), from.y() + i * step));
        };
        if (dotted) {
            for (int i = step > 0 ? 1 : 0, end = step > 0 ? length : length - 1; i < end; i += 3)
                put(i);
        } else {
            for (int start = 0; start < length; start += period)
                for (int i = start, end = std::min(length, start + on); i < end; ++i)
                    put(i);
        }
        SetPixels(painter_, pen_.color, points, &pixelClip_);
        return;
    }
    // Wide or styled pens: shorten by one pixel along the line's direction.
    QPointF a(from.x() + 0.5, from.y() + 0.5), b(to.x() + 0.5, to.y() + 0.5);
    QPointF d = b - a;
    double len = std::hypot(d.x(), d.y());
    b -= d / len;
    if (pen_.width <= 1 && pen_.style != PenStyle::Solid) {
        // Dots and dashes straight into the image where the painter allows:
        // the raster engine's stroker spends a span per pixel on them.
        const int period = pen_.style == PenStyle::Dot ? 3
                           : pen_.dashOn > 0           ? pen_.dashOn + std::max(1, pen_.dashOff)
                                                       : 6;
        const int on = pen_.style == PenStyle::Dot ? 1 : pen_.dashOn > 0 ? pen_.dashOn : 4;
        if (SetDashedLinePixels(painter_, pen_.color, a, b, from, to, period, on, &pixelClip_))
            return;
    }
    QPen pen(color, std::max(1, pen_.width));
    pen.setCapStyle(Qt::FlatCap);
    if (pen_.style == PenStyle::Dash && pen_.dashOn > 0)
        pen.setDashPattern({qreal(pen_.dashOn) / pen.width(), qreal(std::max(1, pen_.dashOff)) / pen.width()});
    else if (pen_.style == PenStyle::Dash)
        pen.setStyle(Qt::DashLine);
    else if (pen_.style == PenStyle::Dot)
        pen.setStyle(Qt::DotLine);
    painter_->save();
    painter_->setPen(pen);
    painter_->drawLine(a, b);
    painter_->restore();
}

void Dc::FillSolidRect(const Rect& rect, COLORREF color)
{
    if (painter_ && !rect.IsEmpty())
        painter_->fillRect(rect.ToQRect(), platform::ToQColor(color));
}

void Dc::FrameRect(const Rect& r, COLORREF color)
{
    if (!painter_ || r.IsEmpty())
        return;
    FillSolidRect(Rect(r.left, r.top, r.right, r.top + 1), color);
    FillSolidRect(Rect(r.left, r.bottom - 1, r.right, r.bottom), color);
    FillSolidRect(Rect(r.left, r.top, r.left + 1, r.bottom), color);
    FillSolidRect(Rect(r.right - 1, r.top, r.right, r.bottom), color);
}

void Dc::Rectangle(const Rect& r)
{
    if (!painter_ || r.IsEmpty())
        return;
    const int w = pen_.style == PenStyle::Null ? 0 : std::max(1, pen_.width);
    if (hasBrush_) {
        Rect inner = r;
        inner.Deflate(w, w);
        FillSolidRect(inner, brush_);
    }
    for (int i = 0; i < w; ++i) {
        Rect ring = r;
        ring.Deflate(i, i);
        FrameRect(ring, pen_.color);
    }
}

namespace {

struct TextLine {
    QString text;
    int start = 0;   // index of the line's first character in the whole text
    int length = 0;  // characters of the whole text this line consumed
};

// Splits at line breaks ("\r\n", "\n", "\r") and, with a width, at word
// boundaries so no line is wider than the width (a single long word is
// broken where it must).
QVector<TextLine> LayoutLines(const QString& text, const QFont& font, int width, bool wordBreak)
{
    QVector<TextLine> lines;
    int pos = 0;
    const int n = static_cast<int>(text.size());
    while (pos <= n) {
        int end = pos;
        while (end < n && text[end] != u'\n' && text[end] != u'\r')
            ++end;
        int next = end;
        if (next < n && text[next] == u'\r') ++next;
        if (next < n && text[next] == u'\n' && (next == end || text[next - 1] == u'\r')) ++next;
        if (next == end && end < n) ++next;
        const QString para = text.mid(pos, end - pos);
        if (wordBreak && !para.isEmpty()) {
            QTextLayout layout(para, font);
            QTextOption option;
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            layout.beginLayout();
            for (;;) {
                QTextLine line = layout.createLine();
                if (!line.isValid())
                    break;
                line.setLineWidth(std::max(1, width));
                TextLine tl;
                tl.start = pos + line.textStart();
                tl.length = line.textLength();
                tl.text = para.mid(line.textStart(), line.textLength());
                while (tl.text.endsWith(u' '))
                    tl.text.chop(1);
                lines.append(tl);
            }
            layout.endLayout();
            lines.last().length += next - end;
        } else {
            lines.append(TextLine{para, pos, next - pos});
        }
        if (next >= n)
            break;
        pos = next;
    }
    return lines;
}

}  // namespace

int Dc::DrawText(const QString& text, Rect& rect, uint32_t format, int* charsDrawn)
{
    if (charsDrawn)
        *charsDrawn = 0;
    const QFontMetrics fm(font_);
    const int lineHeight = fm.height() + ((format & DT_EXTERNALLEADING) ? std::max(0, fm.leading()) : 0);
    const bool single = format & DT_SINGLELINE;
    const bool ellipsis = format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS);

    QVector<TextLine> lines;
    if (single) {
        QString flat = text;
        flat.replace(u'\r', u' ').replace(u'\n', u' ');
        lines.append(TextLine{flat, 0, static_cast<int>(text.size())});
    } else {
        lines = LayoutLines(text, font_, rect.Width(), format & DT_WORDBREAK);
    }
    if (text.isEmpty())
        lines.clear();

    if (format & DT_CALCRECT) {
        int width = 0;
        for (const TextLine& l : lines)
            width = std::max(width, fm.horizontalAdvance(l.text));
        if (ellipsis)
            width = std::min(width, rect.Width());
        const int height = single ? fm.height() : lineHeight * static_cast<int>(lines.size());
        rect.right = rect.left + width;
        rect.bottom = rect.top + height;
        if (charsDrawn)
            *charsDrawn = static_cast<int>(text.size());
        return height;
    }

    // Which lines show: with DT_EDITCONTROL a partly visible last line is
    // left out (and not counted as drawn).
    int visible = static_cast<int>(lines.size());
    if (!single && (format & DT_EDITCONTROL)) {
        visible = 0;
        while (visible < lines.size() && (visible + 1) * lineHeight <= rect.Height())
            ++visible;
    }
    int y = rect.top;
    int height = single ? fm.height() : lineHeight * visible;
    if (single) {
        if (format & DT_VCENTER)
            y = (rect.top + rect.bottom - fm.height()) / 2;
        else if (format & DT_BOTTOM)
            y = rect.bottom - fm.height();
    }

    // A single line whose ink (and background) lies a pixel inside the
    // rectangle needs no clip: setting one on a clip region, and the
    // painter's save and restore around it, cost more than the drawing.
    bool clip = !(format & DT_NOCLIP);
    if (clip && painter_ && visible == 1 && !ellipsis) {
        const TextMeasure& m = MeasureOf(fm, font_, lines[0].text, true);
        int x = rect.left;
        if (format & DT_CENTER)
            x = (rect.left + rect.right - m.width) / 2;
        else if (format & DT_RIGHT)
            x = rect.right - m.width;
        const QRect inside = rect.ToQRect().adjusted(1, 1, -1, -1);
        clip = !inside.contains(m.ink.translated(x, y + fm.ascent())) ||
               (bkMode_ == OPAQUE && !inside.contains(QRect(x, y, m.width, fm.height())));
    }
    QFont keptFont;
    QPen keptPen;
    if (painter_) {
        if (clip) {
            painter_->save();
            painter_->setClipRect(rect.ToQRect(), Qt::IntersectClip);
        } else {
            keptFont = painter_->font();
            keptPen = painter_->pen();
        }
        painter_->setFont(font_);
        painter_->setPen(platform::ToQColor(textColor_));
    }
    int drawn = 0;
    for (int i = 0; i < visible; ++i) {
        QString shown = lines[i].text;
        if (ellipsis && fm.horizontalAdvance(shown) > rect.Width())
            shown = fm.elidedText(shown, Qt::ElideRight, std::max(0, rect.Width()));
        // Left-aligned text on a transparent background needs no measure.
        const bool measured = (format & (DT_CENTER | DT_RIGHT)) || bkMode_ == OPAQUE;
        const int w = measured ? MeasureOf(fm, font_, shown, false).width : 0;
        int x = rect.left;
        if (format & DT_CENTER)
            x = (rect.left + rect.right - w) / 2;
        else if (format & DT_RIGHT)
            x = rect.right - w;
        if (painter_) {
            if (bkMode_ == OPAQUE)
                painter_->fillRect(QRect(x, y, w, fm.height()), platform::ToQColor(bkColor_));
            painter_->drawText(QPoint(x, y + fm.ascent()), shown);
        }
        drawn += lines[i].length;
        y += lineHeight;
    }
    if (painter_ && clip) {
        painter_->restore();
    } else if (painter_) {
        painter_->setFont(keptFont);
        painter_->setPen(keptPen);
    }
    if (charsDrawn)
        *charsDrawn = std::min(drawn, static_cast<int>(text.size()));
    return height;
}

QSize Dc::GetTextExtent(const QString& text) const
{
    const QFontMetrics fm(font_);
    return QSize(fm.horizontalAdvance(text), fm.height());
}

void Dc::BitBlt(int x, int y, int w, int h, const QImage& src, int sx, int sy)
{
    if (!painter_ || src.isNull() || w <= 0 || h <= 0)
        return;
    // Only the part of the source that exists is copied.
    QRect source = QRect(sx, sy, w, h).intersected(src.rect());
    if (source.isEmpty())
        return;
    painter_->save();
    painter_->setCompositionMode(QPainter::CompositionMode_Source);
    painter_->drawImage(QPoint(x + source.x() - sx, y + source.y() - sy), src, source);
    painter_->restore();
}

void Dc::DrawImage(const Rect& dst, const QImage& src, const QRect& srcRect)
{
    if (!painter_ || src.isNull() || dst.IsEmpty() || srcRect.isEmpty())
        return;
    if (dst.Width() == srcRect.width() && dst.Height() == srcRect.height())
        painter_->drawImage(dst.TopLeft(), src, srcRect);
    else
        painter_->drawImage(dst.ToQRect(), src, srcRect);
}

void Dc::DrawImage(int x, int y, const QImage& src)
{
    if (painter_ && !src.isNull())
        painter_->drawImage(QPoint(x, y), src);
}

void Dc::SetClipRect(const Rect& rect)
{
    pixelClip_.known = false;
    if (painter_)
        painter_->setClipRect(rect.ToQRect());
}

void Dc::ClearClip()
{
    pixelClip_.known = false;
    if (painter_)
        painter_->setClipping(false);
}

}  // namespace paint

namespace paint {

void Dc::SaveClip()
{
    if (!painter_)
        return;
    const bool on = painter_->hasClipping();
    clips_.push_back({on, on ? painter_->clipRegion() : QRegion()});
}

void Dc::IntersectClipRect(const Rect& rect)
{
    if (!painter_)
        return;
    pixelClip_.known = false;
    // An empty rectangle clips everything away.
    const QRect r = rect.IsEmpty() ? QRect() : rect.ToQRect();
    painter_->setClipRect(r, painter_->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

void Dc::RestoreClip()
{
    if (!painter_ || clips_.empty())
        return;
    pixelClip_.known = false;
    SavedClip saved = std::move(clips_.back());
    clips_.pop_back();
    if (saved.enabled)
        painter_->setClipRegion(saved.region);
    else
        painter_->setClipping(false);
}

bool Dc::SetAntialias(bool on) { return std::exchange(antialias_, on); }

int Dc::SetROP2(int rop)
{
    const int old = rop2_;
    rop2_ = rop == R2_NOTXORPEN ? R2_NOTXORPEN : R2_COPYPEN;
    if (painter_)
        painter_->setCompositionMode(rop2_ == R2_NOTXORPEN ? QPainter::RasterOp_NotSourceXorDestination
                                                           : QPainter::CompositionMode_SourceOver);
    return old;
}

void Dc::Polygon(const QPoint* points, int count)
{
    if (!painter_ || !points || count < 2)
        return;
    painter_->save();
    if (pen_.style == PenStyle::Null)
        painter_->setPen(Qt::NoPen);
    else
        painter_->setPen(QPen(platform::ToQColor(pen_.color), std::max(1, pen_.width)));
    painter_->setBrush(hasBrush_ ? QBrush(platform::ToQColor(brush_)) : QBrush(Qt::NoBrush));
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->drawPolygon(points, count);
    painter_->restore();
}

void Dc::BitBltInvert(int x, int y, int w, int h, const QImage& src, int sx, int sy)
{
    if (!painter_ || src.isNull() || w <= 0 || h <= 0)
        return;
    const QRect source = QRect(sx, sy, w, h).intersected(src.rect());
    if (source.isEmpty())
        return;
    if (XorImagePixels(painter_, QPoint(x + source.x() - sx, y + source.y() - sy), src, source, &pixelClip_))
        return;
    // Only the mode changes: a save and restore of the whole painter state
    // cost more than the copy of a small mark.
    const QPainter::CompositionMode mode = painter_->compositionMode();
    painter_->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter_->drawImage(QPoint(x + source.x() - sx, y + source.y() - sy), src, source);
    painter_->setCompositionMode(mode);
}

}  // namespace paint
