#pragma once
// Price-like cell texts (digits and . , - + %) drawn from pictures of their
// glyphs, each blended once over the cell's fill. A quote's text is new at
// every tick, so pictures of whole texts do not serve it; pictures of its
// glyphs do, and a new price costs a copy of a few glyphs instead of a layout
// and a blend.
//
// Used only where that gives the pixels of drawing the text: one device
// pixel a pixel, whole-pixel advances, no two glyphs' ink in one column, and
// a check once per font and colours that texts holding every pair of these
// glyphs come out the same composed as drawn. Otherwise the caller draws.

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QString>

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

class GridPriceGlyphs {
public:
    static constexpr int kGlyphs = 15;
    static constexpr std::size_t kMostSets = 64;

    struct Glyph {
        QImage image;                   // changed pixels over the fill, transparent elsewhere; null: none
        QRect area;                     // of the picture from the glyph's line top left
        int inkLeft = 0, inkRight = 0;  // columns its coverage reaches from the origin (right excluded)
        int advance = 0;
    };
    struct Set {
        QFont font;
        QRgb colour = 0, background = 0;
        QPainter::RenderHints hints;
        bool usable = false;  // false: draw such texts the normal way
        int height = 0;       // line height of the font
        std::array<Glyph, kGlyphs> glyphs;
    };

    // The glyphs of a font in a colour over a background, made on first use;
    // null when they cannot stand for drawn texts or when the bound of sets
    // is reached.
    const Set* Find(const QFont& font, QRgb colour, QRgb background, QPainter::RenderHints hints);
    // Whether every character of a non-empty text has a glyph picture.
    static bool IsPriceText(const QString& text);
    // The advance of a price text.
    static int Width(const Set& set, const QString& text);
    // Draws a price text with its line's top left at `at` when its ink stays
    // inside `fill`; false: nothing drawn.
    bool Draw(QPainter* p, const Set& set, const QString& text, QPoint at, const QRect& fill);

    void Clear();
    std::size_t Size() const { return m_sets.size(); }
    // Off: every text is drawn the normal way (to compare the two).
    void SetEnabled(bool on) { m_enabled = on; }
    bool Enabled() const { return m_enabled; }

private:
    static int IndexOf(QChar c);
    static std::unique_ptr<Set> Make(const QFont& font, QRgb colour, QRgb background, QPainter::RenderHints hints);
    // The area of a text's ink from its line's top left; empty when there is
    // none or when two glyphs' ink would share a column.
    static QRect InkArea(const Set& set, const QString& text, bool* shared);
    // Copies the text's glyph pictures, the line's top left at -area's, into
    // the top left of `into` (grown as needed), transparent between them.
    static void Compose(const Set& set, const QString& text, const QRect& area, QImage& into);

    std::vector<std::unique_ptr<Set>> m_sets;
    std::size_t m_last = 0;
    QImage m_scratch;
    bool m_enabled = true;
};
