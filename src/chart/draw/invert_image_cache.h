#pragma once
// The small images that arrows and texts are copied from by exclusive or,
// kept between paints: an arrow by (code, colour), a text by (text, font,
// ink, the part of its extent shown), and the measured extents of texts.
// Making them on every paint costs more than the whole drawing layer may.
// Least recently used entries go first; the images are bounded in bytes,
// so a long text cut to the pane cannot fill the memory. UI thread only.

#include "platform/colorref.h"

#include <QCache>
#include <QHashFunctions>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <algorithm>
#include <utility>

struct InvertImageKey {
    int code = -1;  // arrow code; -1 for a text
    COLORREF ink = 0;
    QString text;
    int font = 0;   // the renderer's number for the text's font
    QRect part;     // of the text's extent

    friend bool operator==(const InvertImageKey&, const InvertImageKey&) = default;
};

inline size_t qHash(const InvertImageKey& k, size_t seed = 0)
{
    return qHashMulti(seed, k.code, k.ink, k.text, k.font, k.part.x(), k.part.y(), k.part.width(), k.part.height());
}

class InvertImageCache {
public:
    static constexpr qsizetype kImageBudgetBytes = 4 * 1024 * 1024;
    static constexpr qsizetype kExtentEntries = 512;

    InvertImageCache() : m_images(kImageBudgetBytes), m_extents(kExtentEntries) {}
    // A copied renderer starts with an empty cache of its own.
    InvertImageCache(const InvertImageCache&) : InvertImageCache() {}
    InvertImageCache& operator=(const InvertImageCache&)
    {
        Clear();
        return *this;
    }

    // The kept image, or null.
    const QImage* FindImage(const InvertImageKey& key) const { return m_images.object(key); }
    // Keeps the image when it fits the budget; returns it either way (the
    // caller's copy when it was not kept).
    QImage KeepImage(const InvertImageKey& key, QImage image)
    {
        const qsizetype bytes = std::max<qsizetype>(1, image.sizeInBytes());
        QImage result = image;
        m_images.insert(key, new QImage(std::move(image)), bytes);
        return result;
    }

    const QSize* FindExtent(const QString& text, int font) const
    {
        return m_extents.object({-1, 0, text, font, {}});
    }
    void KeepExtent(const QString& text, int font, QSize extent)
    {
        m_extents.insert({-1, 0, text, font, {}}, new QSize(extent));
    }

    void Clear()
    {
        m_images.clear();
        m_extents.clear();
    }
    qsizetype ImageCount() const { return m_images.count(); }
    qsizetype ImageBytes() const { return m_images.totalCost(); }

private:
    // object() refreshes an entry's age, so lookups change the caches.
    mutable QCache<InvertImageKey, QImage> m_images;
    mutable QCache<InvertImageKey, QSize> m_extents;
};
