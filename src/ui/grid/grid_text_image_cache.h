#pragma once
// Cell texts kept as pictures already blended over their cell's background.
// Blending glyphs into the window (with gamma correction) is most of what a
// full repaint of a quote grid costs, and the same price in the same colours
// over the same row colour is painted again and again. The picture holds
// only the pixels the glyphs change, opaque, so drawing it leaves the same
// pixels as drawing the text over that background.
//
// A text is blended into a picture the second time it is asked for by a
// paint that may add pictures (the grid lets most of a window's paints do
// so, not a tick's few cells): a quote that changes at every tick is drawn
// directly and never pictured. Two
// generations bounded in bytes keep the memory small; pictures are for one
// device pixel ratio, and asking for another drops them all.

#include "ui/grid/grid_text_cache.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>

#include <cstddef>
#include <unordered_map>

class GridTextImageCache {
public:
    struct Ink {
        QImage image;       // the glyphs' pixels over the background, transparent elsewhere; null: none
        QRect area;         // of the picture from the line's top left (without one: the area looked at)
        bool ready = false; // false: draw the text itself (first use, or glyphs reach too far)
    };

    explicit GridTextImageCache(std::size_t generationBytes = 4u << 20) : m_limit(generationBytes) {}

    // The picture of a laid-out line in a font and colour over a solid
    // background; the key is the line cache's (text, width, ellipsis). Null
    // when there is none yet and add is false.
    const Ink* Get(const GridTextCache::Line& line, const QString& text, const QFont& font, int width,
                   bool ellipsis, QRgb colour, QRgb background, int pixelRatio, QPainter::RenderHints hints,
                   bool add);
    void Clear();
    std::size_t Size() const { return m_newer.size() + m_older.size(); }
    std::size_t Bytes() const { return m_newerBytes + m_olderBytes; }
    int PixelRatio() const { return m_pixelRatio; }
    // The picture of a line as Get makes it, without keeping it.
    static Ink Blend(const GridTextCache::Line& line, const QFont& font, QRgb colour, QRgb background, int pixelRatio,
                     QPainter::RenderHints hints);

private:
    struct Key {
        QString text;
        QFont font;
        int width;
        bool ellipsis;
        QRgb colour, background;
        QPainter::RenderHints hints;
        bool operator==(const Key& o) const
        {
            return width == o.width && ellipsis == o.ellipsis && colour == o.colour && background == o.background &&
                   hints == o.hints && text == o.text && font == o.font;
        }
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const
        {
            return qHash(k.text, (static_cast<std::size_t>(k.width) * 2 + k.ellipsis) ^ (std::size_t{k.colour} << 8) ^
                                     k.background);
        }
    };
    struct Entry {
        Ink ink;
        int uses = 0;
    };
    using Map = std::unordered_map<Key, Entry, KeyHash>;

    static std::size_t BytesOf(const Entry& e) { return sizeof(Entry) + static_cast<std::size_t>(e.ink.image.sizeInBytes()); }

    std::size_t m_limit;
    Map m_newer, m_older;
    std::size_t m_newerBytes = 0, m_olderBytes = 0;
    int m_pixelRatio = 1;
};
