#include "ui/grid/grid_price_glyphs.h"

#include "ui/grid/grid_text_cache.h"
#include "ui/grid/grid_text_image_cache.h"

#include <QFontMetrics>
#include <QFontMetricsF>

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

constexpr char16_t kPriceChars[GridPriceGlyphs::kGlyphs + 1] = u"0123456789.,-+%";

}  // namespace

int GridPriceGlyphs::IndexOf(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    switch (u) {
    case u'.': return 10;
    case u',': return 11;
    case u'-': return 12;
    case u'+': return 13;
    case u'%': return 14;
    default: return -1;
    }
}

bool GridPriceGlyphs::IsPriceText(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (IndexOf(c) < 0)
            return false;
    return true;
}

int GridPriceGlyphs::Width(const Set& set, const QString& text)
{
    int width = 0;
    for (const QChar c : text)
        width += set.glyphs[IndexOf(c)].advance;
    return width;
}

QRect GridPriceGlyphs::InkArea(const Set& set, const QString& text, bool* shared)
{
    QRect area;
    int x = 0, inkEnd = INT_MIN;
    *shared = false;
    for (const QChar c : text) {
        const Glyph& g = set.glyphs[IndexOf(c)];
        if (g.inkRight > g.inkLeft) {
            // Where two glyphs cover one pixel the second blends over the
            // first, which pictures made over the plain fill cannot give.
            if (x + g.inkLeft < inkEnd) {
                *shared = true;
                return QRect();
            }
            inkEnd = x + g.inkRight;
        }
        if (!g.image.isNull())
            area |= g.area.translated(x, 0);
        x += g.advance;
    }
    return area;
}

void GridPriceGlyphs::Compose(const Set& set, const QString& text, const QRect& area, QImage& into)
{
    if (into.width() < area.width() || into.height() < area.height())
        into = QImage(std::max(into.width(), area.width() + 32), std::max(into.height(), area.height() + 8),
                      QImage::Format_ARGB32_Premultiplied);
    uchar* const bits = into.bits();
    const qsizetype stride = into.bytesPerLine();
    for (int y = 0; y < area.height(); ++y)
        std::memset(bits + y * stride, 0, static_cast<std::size_t>(area.width()) * sizeof(QRgb));
    int x = 0;
    for (const QChar c : text) {
        const Glyph& g = set.glyphs[IndexOf(c)];
        if (!g.image.isNull()) {
            // No two glyphs' ink shares a column, so rows copy whole.
            const int left = x + g.area.left() - area.left(), top = g.area.top() - area.top();
            const std::size_t bytes = static_cast<std::size_t>(g.area.width()) * sizeof(QRgb);
            const uchar* from = g.image.constBits();
            const qsizetype fromStride = g.image.bytesPerLine();
            uchar* to = bits + top * stride + left * qsizetype(sizeof(QRgb));
            for (int y = 0; y < g.area.height(); ++y, from += fromStride, to += stride)
                std::memcpy(to, from, bytes);
        }
        x += g.advance;
    }
}

bool GridPriceGlyphs::Draw(QPainter* p, const Set& set, const QString& text, QPoint at, const QRect& fill)
{
    bool shared = false;
    const QRect area = InkArea(set, text, &shared);
    if (shared || !fill.contains(area.translated(at)))
        return false;
    if (area.isEmpty())
        return true;
    Compose(set, text, area, m_scratch);
    // A view of the scratch at the text's size draws as a whole picture does.
    const QImage view(m_scratch.constBits(), area.width(), area.height(), m_scratch.bytesPerLine(),
                      QImage::Format_ARGB32_Premultiplied);
    p->drawImage(at + area.topLeft(), view);
    return true;
}

const GridPriceGlyphs::Set* GridPriceGlyphs::Find(const QFont& font, QRgb colour, QRgb background,
                                                  QPainter::RenderHints hints)
{
    const auto same = [&](const Set& s) {
        return s.colour == colour && s.background == background && s.hints == hints && s.font == font;
    };
    if (m_last < m_sets.size() && same(*m_sets[m_last]))
        return m_sets[m_last]->usable ? m_sets[m_last].get() : nullptr;
    for (std::size_t i = 0; i < m_sets.size(); ++i)
        if (same(*m_sets[i])) {
            m_last = i;
            return m_sets[i]->usable ? m_sets[i].get() : nullptr;
        }
    // Making a set costs about as much as a few ticks; past the bound (more
    // colours than a quote grid shows) texts take the normal way until the
    // grid's fonts or skin change, never rebuilding sets over and over.
    if (m_sets.size() >= kMostSets)
        return nullptr;
    m_sets.push_back(Make(font, colour, background, hints));
    m_last = m_sets.size() - 1;
    return m_sets.back()->usable ? m_sets.back().get() : nullptr;
}

void GridPriceGlyphs::Clear()
{
    m_sets.clear();
    m_last = 0;
}

std::unique_ptr<GridPriceGlyphs::Set> GridPriceGlyphs::Make(const QFont& font, QRgb colour, QRgb background,
                                                            QPainter::RenderHints hints)
{
    auto set = std::make_unique<Set>();
    set->font = font;
    set->colour = colour;
    set->background = background;
    set->hints = hints;
    const QFontMetricsF metrics(font);
    set->height = QFontMetrics(font).height();
    for (int i = 0; i < kGlyphs; ++i) {
        const QString text = QString(QChar(kPriceChars[i]));
        const qreal advance = metrics.horizontalAdvance(text);
        const GridTextCache::Line line = GridTextCache::Layout(text, font, INT_MAX, false);
        if (advance != qreal(line.width))
            return set;  // glyphs at fractions of a pixel are blended differently by position
        const GridTextImageCache::Ink ink = GridTextImageCache::Blend(line, font, colour, background, 1, hints);
        // White over black changes every pixel a glyph covers at all.
        const GridTextImageCache::Ink cover = GridTextImageCache::Blend(line, font, 0xFFFFFFFF, 0xFF000000, 1, hints);
        if (!ink.ready || !cover.ready)
            return set;
        Glyph& g = set->glyphs[i];
        g.advance = line.width;
        g.image = ink.image;
        g.area = ink.image.isNull() ? QRect() : ink.area;
        if (!cover.image.isNull()) {
            g.inkLeft = cover.area.left();
            g.inkRight = cover.area.right() + 1;
        }
    }

    // Every ordered pair of glyphs, drawn and composed: kerning, a ligature
    // or any blend that depends on the neighbours shows as a difference.
    QImage composed;
    for (int a = 0; a < kGlyphs; ++a) {
        QString probe;
        for (int b = 0; b < kGlyphs; ++b) {
            probe += QChar(kPriceChars[a]);
            probe += QChar(kPriceChars[b]);
        }
        const GridTextCache::Line line = GridTextCache::Layout(probe, font, INT_MAX, false);
        if (line.width != Width(*set, probe))
            return set;
        const GridTextImageCache::Ink drawn = GridTextImageCache::Blend(line, font, colour, background, 1, hints);
        bool shared = false;
        const QRect area = InkArea(*set, probe, &shared);
        if (!drawn.ready || shared || drawn.image.isNull() || drawn.area != area)
            return set;
        Compose(*set, probe, area, composed);
        if (composed.copy(QRect(QPoint(0, 0), area.size())) != drawn.image)
            return set;
    }
    set->usable = true;
    return set;
}
