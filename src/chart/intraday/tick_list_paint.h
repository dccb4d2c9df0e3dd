#pragma once
// What the small and the full tick list share: their request's cancel, and
// what they paint alike: the price arrows, a
// tick's colour against its reference, the time header of the client
// configuration, the time and volume texts, and the row texts drawn from
// kept lines and glyph pictures in fonts made once per configuration
// record. UI thread only.

#include "data/tick_store.h"
#include "platform/colorref.h"
#include "platform/paint/dc.h"
#include "ui/grid/grid_kept_text.h"

#include <QFont>
#include <QImage>
#include <QString>

#include <array>
#include <cstdint>

struct TimeInfo;

namespace tick_list {

constexpr int kArrowWidth = 7;
constexpr int kArrowHeight = 13;
constexpr int kCapacity = 2048;  // ticks a list's buffer holds from the start

// The arrow pictures: rise and fall of colour mode 0, then of mode 1.
class TickArrows {
public:
    TickArrows();  // loads the four PNG resources
    bool Loaded() const;
    // Nothing unless all four loaded.
    void Draw(paint::Dc* dc, bool rise, int x, int y) const;

private:
    std::array<QImage, 4> m_images;
};

// Cancels a list's outstanding tick request (none for id 0 or a product the
// dictionary does not know).
void CancelTickRequest(uint32_t requestId, int32_t codeId);

// The rise colour when a is above b by more than a tenth of the last digit
// (digits of the dictionary), the fall colour when below, else entry 174.
COLORREF TickColor(float a, float b, int digits);
// The product kind: the third market byte; 0 when unknown.
int ProductKind(int32_t codeId);
// Kinds 4 and 8 carry no volume.
inline bool HasVolume(int kind) { return kind != 4 && kind != 8; }
// The option that puts the oldest tick at the top.
bool OldestAtTop();

// Client text 10 (the time column's header) with every "(GMT+d)" replaced
// by the display zone's signed offset, "(GMT+8)". Plain substitution: the
// configured text is data.
QString TimeHeader();
QString ReplaceZoneMark(const QString& text, int zoneHours);
// "hh:mm:ss" of the tick time in the display zone; a time of 0 keeps the
// fields of the tick before it (fields start at zero each paint).
QString TimeText(uint32_t time, TimeInfo& fields);
// The volume, two spaces, and for kind 1 the side character of the word's
// low byte (two spaces when there is none).
QString VolumeText(const DetailItem& tick, int kind);
// The direction of a tick against its reference in units of the last digit.
int Direction(float price, float reference, int digits);
// How a row's price shows: its arrow direction and colour against the tick
// before it, or flat without one (no reference: the oldest tick loaded).
struct PriceLook {
    int direction = 0;
    COLORREF colour = 0;
};
PriceLook PriceLookOf(const DetailItem* ticks, int i, bool hasReference, int priceDigits, int colourDigits);

// Fonts by configuration number, made again only when the record changed,
// and the kept lines and glyph pictures the rows are drawn from.
class TickListText {
public:
    const QFont& Font(int index);
    // Text over a solid fill (under) or over whatever lies there (none).
    void Draw(paint::Dc* dc, const QString& text, const paint::Rect& rect, uint32_t format,
              const GridTextUnder* under = nullptr);

private:
    struct KeptFont {
        bool made = false;
        QByteArray record;
        QFont font;
    };
    std::array<KeptFont, 10> m_fonts;
    GridTextCache m_lines{1024};
    GridPriceGlyphs m_glyphs;
    GridTextImageCache m_pictures{1u << 20};
};

}  // namespace tick_list
