#include "ui/grid/grid_kept_text.h"

#include "platform/colorref_qcolor.h"

#include <QPaintEngine>
#include <QPainter>
#include <QStaticText>

int GridPixelRatioForPictures(const QPainter* p)
{
    if (!p->paintEngine() || p->paintEngine()->type() != QPaintEngine::Raster ||
        p->compositionMode() != QPainter::CompositionMode_SourceOver || p->opacity() != 1.0)
        return 0;
    const QTransform& t = p->deviceTransform();
    const qreal ratio = t.m11();
    if (t.type() > QTransform::TxScale || ratio != t.m22() || ratio < 1 || ratio > 4 || ratio != int(ratio) ||
        t.dx() != int(t.dx()) || t.dy() != int(t.dy()))
        return 0;
    return int(ratio);
}

// The line comes laid out from the kept lines, without the drawing layer's
// per-call clip: a text that fits (after the ellipsis) needs none, and the
// clip costs most of a repaint. The painter's font and pen are set only when
// they change. Over a solid fill the glyphs come pre-blended (a picture of
// the whole text, or a price's glyph pictures) when they stay inside it.
void DrawKeptText(paint::Dc* dc, const GridKeptText& kept, const QString& text, const paint::Rect& rect,
                  uint32_t format, const GridTextUnder* under)
{
    constexpr uint32_t kLayout = paint::DT_WORDBREAK | paint::DT_CALCRECT | paint::DT_EXPANDTABS;
    if (!(format & paint::DT_SINGLELINE) || (format & kLayout) || dc->GetBkMode() != paint::TRANSPARENT ||
        text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))) {
        dc->DrawText(text, rect, format);
        return;
    }
    if (text.isEmpty())
        return;
    const bool ellipsis = format & (paint::DT_END_ELLIPSIS | paint::DT_WORD_ELLIPSIS | paint::DT_PATH_ELLIPSIS);
    const QFont& font = dc->GetFont();
    QPainter* p = dc->painter();
    const auto placed = [&](int width, int height) {
        int x = rect.left;
        if (format & paint::DT_CENTER)
            x = (rect.left + rect.right - width) / 2;
        else if (format & paint::DT_RIGHT)
            x = rect.right - width;
        int y = rect.top;
        if (format & paint::DT_VCENTER)
            y = (rect.top + rect.bottom - height) / 2;
        else if (format & paint::DT_BOTTOM)
            y = rect.bottom - height;
        return QPoint(x, y);
    };
    const QColor colour = platform::ToQColor(dc->GetTextColor());
    // A price over a fill may be composed of glyph pictures; a paint of most
    // of the window first looks for a picture of the whole text, one copy.
    GridPriceGlyphs& glyphs = kept.glyphs;
    const bool composable =
        under && glyphs.Enabled() && GridPriceGlyphs::IsPriceText(text) && GridPixelRatioForPictures(p) == 1;
    const auto drawComposed = [&] {
        if (p->font() != font)
            p->setFont(font);
        const GridPriceGlyphs::Set* set =
            glyphs.Find(p->font(), colour.rgb(), platform::ToQColor(under->colour).rgb(), p->renderHints());
        if (!set)
            return false;
        // A text too wide or too tall takes the normal way to its ellipsis or clip.
        const int width = GridPriceGlyphs::Width(*set, text);
        return width <= rect.Width() && (set->height <= rect.Height() || (format & paint::DT_NOCLIP)) &&
               glyphs.Draw(p, *set, text, placed(width, set->height), under->rect);
    };
    if (composable && !kept.addPictures && drawComposed())
        return;
    const GridTextCache::Line& line = kept.lines.Get(text, font, rect.Width(), ellipsis);
    // Unclipped, a text wider than its rectangle is simply placed; clipped
    // or cut to an ellipsis, the drawing layer does it.
    const bool noClip = format & paint::DT_NOCLIP;
    if ((line.height > rect.Height() && !noClip) || (!line.fits && (ellipsis || !noClip))) {
        dc->DrawText(text, rect, format);
        return;
    }
    const QPoint at = placed(line.width, line.height);
    if (p->font() != font)
        p->setFont(font);
    if (under && kept.pictures) {
        if (const int ratio = GridPixelRatioForPictures(p)) {
            const GridTextImageCache::Ink* ink =
                kept.pictures->Get(line, text, p->font(), rect.Width(), ellipsis, colour.rgb(),
                                   platform::ToQColor(under->colour).rgb(), ratio, p->renderHints(), kept.addPictures);
            if (ink && ink->ready && under->rect.contains(ink->area.translated(at))) {
                if (!ink->image.isNull())
                    p->drawImage(ink->area.topLeft() + at, ink->image);
                return;
            }
        }
    }
    if (composable && kept.addPictures && drawComposed())
        return;
    if (p->pen().style() != Qt::SolidLine || p->pen().color() != colour)
        p->setPen(colour);
    p->drawStaticText(at, line.text);
}
