/*
 * Turns ticks and settings into the texts, colours and arrows of a list row, and cancels a list's
 * request. Colour mode and options are read again at each call, so a change shows at the next
 * paint. The arrow pictures are loaded once per TickArrows, while the header text and the fonts
 * are kept and renewed when the language or the font record differs from the kept one.
 */
#include "chart/intraday/tick_list_paint.h"

#include "app/color/color_manager.h"
#include "app/config/client_config.h"
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/lang/lang_public.h"
#include "app/log/log_writer.h"
#include "data/market_data_interface.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "data/server_clock.h"
#include "libs/langtext/text_res.h"
#include "platform/paint/images.h"
#include "ui/controls/log_font.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace tick_list {

namespace {

// Draw computes its index from this order: rise then fall for mode 0, then the same pair for mode
// 1.
constexpr int kArrowIds[4] = {589, 590, 5645, 5647};

int UpDownMode() { return GetUserUsageHabit()->m_nUpDownColorMode; }

}  // namespace

TickArrows::TickArrows()
{
    // Premultiplied once, so drawing them converts nothing.
    for (size_t i = 0; i < m_images.size(); ++i)
        m_images[i] = paint::LoadPngResource(kArrowIds[i]).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

bool TickArrows::Loaded() const
{
    return std::all_of(m_images.begin(), m_images.end(), [](const QImage& i) { return !i.isNull(); });
}

void TickArrows::Draw(paint::Dc* dc, bool rise, int x, int y) const
{
    if (!Loaded())
        return;
    // A fall in mode 1 takes index 2 + 1 = 3, which is picture 5647; any mode other than 1 uses
    // the first pair.
    const QImage& image = m_images[(UpDownMode() == 1 ? 2 : 0) + (rise ? 0 : 1)];
    dc->DrawImage(paint::Rect(x, y, x + kArrowWidth, y + kArrowHeight), image, image.rect());
}

void CancelTickRequest(uint32_t requestId, int32_t codeId)
{
    SymbolInfo info;
    // The cancel needs the market key, which comes from the dictionary entry, so an unknown
    // product ends here.
    if (requestId == 0 || !GetData()->Dict().GetSymbolInfo(codeId, info))
        return;
    WriteLog(3, "REQ Cancel, ID:%d, CodeID:%d.", static_cast<int>(requestId), codeId);
    GetDataInterface()->RequestCancel(requestId, info.MarketKey(), static_cast<uint32_t>(codeId));
}

COLORREF TickColor(float a, float b, int digits)
{
    // With 2 digits the tolerance is 0.001. The subtraction is done in double, so it adds no float
    // rounding of its own.
    const double tolerance = std::pow(10.0, -(digits + 1));
    const double d = double(a) - double(b);
    const CColorManager* colours = GetColorManager();
    if (d > tolerance)
        return colours->GetUpColor(UpDownMode());
    if (d < -tolerance)
        return colours->GetDownColor(UpDownMode());
    return colours->GetColor(CLR_FLAT);
}

int ProductKind(int32_t codeId)
{
    SymbolInfo info;
    return GetData()->Dict().GetSymbolInfo(codeId, info) ? info.market[2] : 0;
}

bool OldestAtTop() { return GetConfig()->m_options[3] != 0; }

QString ReplaceZoneMark(const QString& text, int zoneHours)
{
    static const QString mark = QStringLiteral("(GMT+d)");
    if (!text.contains(mark))
        return text;
    // The sign is written apart from the absolute value, so 0 still gets one: 8 gives (GMT+8), 0
    // gives (GMT+0) and -5 gives (GMT-5).
    const QString zone =
        QStringLiteral("(GMT%1%2)").arg(zoneHours < 0 ? QLatin1Char('-') : QLatin1Char('+')).arg(std::abs(zoneHours));
    QString out = text;
    return out.replace(mark, zone);
}

QString TimeHeader()
{
    // The installation's text, read again only when the language changes:
    // every paint of every list shows it.
    // Keyed by the text library's language, which the switch sets after the
    // language index: keyed by the index, a paint between the two kept the
    // old language's text.
    static int language = -1;
    static QString text;
    const int current = CTextRes::GetInstance()->GetLangType();
    if (language != current) {
        text = GetClientConfig()->GetText(10);
        language = current;
    }
    // The zone is filled in outside the kept text, so a changed zone shows without a language
    // change.
    return ReplaceZoneMark(text, GetDisplayTimeZone());
}

QString TimeText(uint32_t time, TimeInfo& fields)
{
    // The caller's fields carry over from tick to tick, so one TimeInfo must serve the rows of a
    // paint in order.
    if (time != 0)
        GetDisplayTimeFields(time, fields);
    char text[16];
    // The remainders keep each field to two digits, so the text fits the 16 bytes with room to
    // spare.
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", fields.hour % 100, fields.minute % 100, fields.second % 100);
    return QString::fromLatin1(text);
}

QString VolumeText(const DetailItem& tick, int kind)
{
    QString text = FormatVolume(tick.volume) + QStringLiteral("  ");
    if (kind == 1) {
        // Only the low byte counts: a word of 0x0142 shows B.
        const char side = char(tick.word & 0xFF);
        // A side the server sent as a letter; anything unprintable shows as none.
        text += side > ' ' && side < 0x7F ? QString(QLatin1Char(side)) : QStringLiteral("  ");
    }
    return text;
}

int Direction(float price, float reference, int digits) { return DiffInPoints(digits, price, reference); }

PriceLook PriceLookOf(const DetailItem* ticks, int i, bool hasReference, int priceDigits, int colourDigits)
{
    // Returns before ticks[i - 1] is read. With a reference, i must be at least 1.
    if (!hasReference)
        return {0, GetColorManager()->GetColor(CLR_FLAT)};
    return {Direction(ticks[i].price, ticks[i - 1].price, priceDigits),
            TickColor(ticks[i].price, ticks[i - 1].price, colourDigits)};
}

const QFont& TickListText::Font(int index)
{
    // A number outside the table takes the nearest entry: 12 uses font 9 and -1 uses font 0.
    index = std::clamp(index, 0, int(m_fonts.size()) - 1);
    const LogFontRecord& record = GetConfig()->m_fonts[size_t(index)];
    KeptFont& kept = m_fonts[size_t(index)];
    const QByteArray bytes(reinterpret_cast<const char*>(&record), sizeof record);
    // The record is compared byte for byte, so a change in one field is enough to remake the font.
    // The returned reference points into the slot, and a later call for the same number may
    // replace what it shows.
    if (!kept.made || kept.record != bytes) {
        kept.font = FontFromLogFont(record);
        kept.record = bytes;
        kept.made = true;
    }
    return kept.font;
}

void TickListText::Draw(paint::Dc* dc, const QString& text, const paint::Rect& rect, uint32_t format,
                        const GridTextUnder* under)
{
    DrawKeptText(dc, GridKeptText{m_lines, m_glyphs, &m_pictures, true}, text, rect, format, under);
}

}  // namespace tick_list
