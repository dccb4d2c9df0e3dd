#pragma once
// Laid-out single lines of cell text kept between paints. Shaping a text is
// most of what painting a cell costs, and a quote grid paints the same texts
// again and again; a changed text, font, width or ellipsis rule simply finds
// (or lays out) another line. Two generations bound the memory: when the
// newer one is full the older is dropped, so lines painted recently stay.

#include <QFont>
#include <QStaticText>
#include <QString>

#include <cstddef>
#include <unordered_map>

class GridTextCache {
public:
    struct Line {
        QStaticText text;  // the text as shown: ellipsis applied when it did not fit
        int width = 0;     // advance of the shown text
        int height = 0;    // line height of the font
        int ascent = 0;
        bool fits = true;  // the shown text is no wider than the width asked for
    };

    explicit GridTextCache(std::size_t generationSize = 4096) : m_limit(generationSize) {}

    // The line of a text in a font for a width; with ellipsis a text that is
    // too wide is cut to fit.
    const Line& Get(const QString& text, const QFont& font, int width, bool ellipsis);
    void Clear();
    std::size_t Size() const { return m_newer.size() + m_older.size(); }
    // A line laid out as Get does, without keeping it.
    static Line Layout(const QString& text, const QFont& font, int width, bool ellipsis);

private:
    struct Key {
        QString text;
        QFont font;
        int width;
        bool ellipsis;
        bool operator==(const Key& o) const
        {
            return width == o.width && ellipsis == o.ellipsis && text == o.text && font == o.font;
        }
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const
        {
            return qHash(k.text, static_cast<std::size_t>(k.width) * 2 + k.ellipsis);
        }
    };
    using Map = std::unordered_map<Key, Line, KeyHash>;

    std::size_t m_limit;
    Map m_newer, m_older;
};
