/*
 * Turns a laid-out line into a small picture of its inked pixels and keeps it in two generations
 * measured in bytes. Get finds or creates the entry, counts the uses that may add, and calls Blend
 * on the second of them. Until then, or when Blend gives up, the caller gets an Ink that is not
 * ready and draws the text itself. The byte totals must follow each change to an entry, since they
 * decide when the generations rotate.
 */
#include "ui/grid/grid_text_image_cache.h"

#include <QColor>

#include <algorithm>
#include <utility>

const GridTextImageCache::Ink* GridTextImageCache::Get(const GridTextCache::Line& line, const QString& text,
                                                       const QFont& font, int width, bool ellipsis, QRgb colour,
                                                       QRgb background, int pixelRatio, QPainter::RenderHints hints,
                                                       bool add)
{
    if (pixelRatio != m_pixelRatio) {
        Clear();
        m_pixelRatio = pixelRatio;
    }
    Key key{text, font, width, ellipsis, colour, background, hints};
    auto it = m_newer.find(key);
    if (it == m_newer.end()) {
        auto old = m_older.find(key);
        if (old == m_older.end() && !add)
            return nullptr;
        Entry entry;
        if (old != m_older.end()) {
            // The bytes are taken off before the move, because BytesOf reads the image size and
            // the moved-from entry no longer has it.
            m_olderBytes -= BytesOf(old->second);
            entry = std::move(old->second);
            m_older.erase(old);
        }
        // The entry was taken out of m_older above, so it survives this rotation and goes into the
        // fresh map with its use count.
        if (m_newerBytes >= m_limit) {
            m_older = std::move(m_newer);
            m_olderBytes = m_newerBytes;
            m_newer = Map();
            m_newerBytes = 0;
        }
        it = m_newer.emplace(std::move(key), std::move(entry)).first;
        m_newerBytes += BytesOf(it->second);
    }
    Entry& entry = it->second;
    // The count rises only for callers that may add and only while no picture is ready. Comparing
    // with exactly 2 means a text whose Blend came back not ready goes on to 3 and is not blended
    // again while its entry lives.
    if (!entry.ink.ready && add && ++entry.uses == 2) {
        m_newerBytes -= BytesOf(entry);
        entry.ink = Blend(line, font, colour, background, pixelRatio, hints);
        m_newerBytes += BytesOf(entry);
    }
    // This points into the map's own entry, so use it before the next Get or Clear, which may move
    // or drop it.
    return &entry.ink;
}

void GridTextImageCache::Clear()
{
    m_newer.clear();
    m_older.clear();
    m_newerBytes = m_olderBytes = 0;
}

GridTextImageCache::Ink GridTextImageCache::Blend(const GridTextCache::Line& line, const QFont& font, QRgb colour,
                                                  QRgb background, int pixelRatio, QPainter::RenderHints hints)
{
    // Room around the line for glyphs that overhang it; ink that reaches the
    // edge of this room may have been cut, so such a text is drawn directly.
    const int pad = std::max(2, line.height / 2);
    const int w = (line.width + 2 * pad) * pixelRatio, h = (line.height + 2 * pad) * pixelRatio;
    QImage scratch(w, h, QImage::Format_ARGB32_Premultiplied);
    scratch.setDevicePixelRatio(pixelRatio);
    // The alpha is forced to opaque so that untouched pixels compare equal to bg in the scans
    // below.
    const QRgb bg = qRgb(qRed(background), qGreen(background), qBlue(background));
    scratch.fill(QColor::fromRgb(bg));
    {
        QPainter p(&scratch);
        for (const auto hint : {QPainter::Antialiasing, QPainter::TextAntialiasing, QPainter::SmoothPixmapTransform,
                                QPainter::VerticalSubpixelPositioning, QPainter::LosslessImageRendering})
            p.setRenderHint(hint, hints.testFlag(hint));
        p.setFont(font);
        p.setPen(QColor::fromRgb(colour));
        p.drawStaticText(QPoint(pad, pad), line.text);
    }

    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(scratch.constScanLine(y));
        for (int x = 0; x < w; ++x)
            if (row[x] != bg) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    }
    Ink ink;
    if (x1 < 0) {  // nothing inked: nothing to draw
        ink.area = QRect(-pad, -pad, w / pixelRatio, h / pixelRatio);
        ink.ready = true;
        return ink;
    }
    if (x0 == 0 || y0 == 0 || x1 == w - 1 || y1 == h - 1)
        return ink;
    // Whole logical pixels, so the picture lands on the device grid.
    x0 -= x0 % pixelRatio;
    y0 -= y0 % pixelRatio;
    // At ratio 2 an x1 of 8 becomes 9. The scratch size is a multiple of the ratio, so rounding up
    // stays inside it.
    x1 += pixelRatio - 1 - x1 % pixelRatio;
    y1 += pixelRatio - 1 - y1 % pixelRatio;
    QImage out(x1 - x0 + 1, y1 - y0 + 1, QImage::Format_ARGB32_Premultiplied);
    for (int y = y0; y <= y1; ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(scratch.constScanLine(y)) + x0;
        auto* to = reinterpret_cast<QRgb*>(out.scanLine(y - y0));
        for (int x = 0; x <= x1 - x0; ++x)
            to[x] = from[x] == bg ? 0 : from[x];
    }
    out.setDevicePixelRatio(pixelRatio);
    ink.image = std::move(out);
    // Taking off the pad makes the area relative to the line's top left: at ratio 2 with a pad of
    // 8, an x0 of 4 gives -6.
    ink.area = QRect(x0 / pixelRatio - pad, y0 / pixelRatio - pad, (x1 - x0 + 1) / pixelRatio,
                     (y1 - y0 + 1) / pixelRatio);
    ink.ready = true;
    return ink;
}
