/*
 * Picks the colours and fonts the chart painters share and measures their texts. The skin is read
 * again at each call, so a skin change takes effect without a reset here. COLORREF keeps blue in
 * the high byte: 0xE3DED6 is red D6, green DE, blue E3.
 */
#include "chart/kline/kline_paint_style.h"

#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "ui/controls/log_font.h"

#include <QFontMetrics>

#include <cstdlib>

namespace kline_paint {

COLORREF SkinColour(COLORREF dark, COLORREF light) { return GetColorManager()->m_nSkin == 1 ? light : dark; }
COLORREF ChartBackColour() { return SkinColour(0x1A1A1A, 0xFBFBFB); }
COLORREF GridColour() { return SkinColour(0x2F2F2F, 0xE3DED6); }
COLORREF FrameColour() { return SkinColour(0x4C4C4C, 0xAAAAAA); }
COLORREF AxisTextColour() { return SkinColour(0xCCCCCC, 0x333333); }

QFont ConfigFont(int slot)
{
    const LogFontRecord* record = GetConfig()->OptionFont(CConfig::kOptionFontFirst + slot * CConfig::kOptionFontWords);
    if (!record)
        return FontFromLogFont(MakeLogFont(QStringLiteral("宋体"), 12));
    return FontFromLogFont(*record);
}

QSize TextExtentCache::Extent(const QFont& font, const QString& text)
{
    // A font's key is costly to build: kept for the last font asked.
    if (m_keyFont.isEmpty() || !(font == m_font)) {
        // An empty key marks the first call; without that test a first font equal to the
        // default-made m_font would never get its key.
        m_font = font;
        m_keyFont = font.key();
        m_keyFont += QChar(0x1F);
    }
    m_key.truncate(0);
    m_key += m_keyFont;
    m_key += text;
    const auto it = m_extents.constFind(m_key);
    if (it != m_extents.constEnd())
        return *it;
    // Tested before the insert, so the table peaks at 4097 entries and the next new text empties
    // it.
    if (m_extents.size() > 4096)
        m_extents.clear();
    const QFontMetrics metrics(font);
    const QSize size(metrics.horizontalAdvance(text), metrics.height());
    m_extents.insert(m_key, size);
    return size;
}

}  // namespace kline_paint

namespace kline_paint {

namespace {
int g_barMarkSetting = 0;
}

int BarMarkSetting() { return g_barMarkSetting; }
void SetBarMarkSetting(int setting) { g_barMarkSetting = setting == 1 || setting == 2 ? setting : 0; }

}  // namespace kline_paint

namespace kline_paint {

namespace {
// The weights add up to 1000, so the result stays within 0 to 255.
int StyleLuma(COLORREF c) { return (299 * GetRValue(c) + 587 * GetGValue(c) + 114 * GetBValue(c)) / 1000; }
}  // namespace

// White (luma 255) wanted on a 0xFBFBFB fill (luma 251) differs by 4, under 96, so black is
// returned.
COLORREF ReadableTextOn(COLORREF fill, COLORREF wanted)
{
    const int back = StyleLuma(fill);
    if (std::abs(back - StyleLuma(wanted)) >= 96)
        return wanted;
    return back >= 128 ? COLORREF(0x000000) : COLORREF(0xFFFFFF);
}

}  // namespace kline_paint
