/*
 * Builds the seven fonts from one table, each in two forms: a QFont for direct painting and a
 * log-font record for the grids. Both arrays share the table's index, so one number picks the same
 * font in either form.
 */
#include "login/trade_draw.h"

#include "platform/paint/fonts.h"
#include "ui/controls/log_font.h"

#include <memory>

namespace {

struct TradeDrawFontSpec {
    int height;  // cell height in pixels
    int weight;  // 0: any, drawn normal
    bool underline;
    const char16_t* face;
    uint8_t charSet;
};

constexpr uint8_t kTradeDrawBig5 = 136;
constexpr uint8_t kTradeDrawAnsi = 0;
constexpr uint8_t kTradeDrawProofQuality = 2;
constexpr uint8_t kTradeDrawSwissFamily = 0x20;

// The position is the index callers pass, so entries must not be reordered. Entry 2, the 12-pixel
// normal face, is the default font.
constexpr TradeDrawFontSpec kTradeDrawFonts[CTradeDraw::kFontCount] = {
    {14, 400, false, u"宋体", kTradeDrawBig5},  {14, 600, false, u"宋体", kTradeDrawBig5},
    {12, 400, false, u"宋体", kTradeDrawBig5},  {26, 700, false, u"Arial", kTradeDrawAnsi},
    {12, 700, true, u"宋体", kTradeDrawBig5},   {14, 700, false, u"Arial", kTradeDrawAnsi},
    {14, 0, false, u"Arial", kTradeDrawAnsi},
};

}  // namespace

CTradeDraw::CTradeDraw()
{
    for (int i = 0; i < kFontCount; ++i) {
        const TradeDrawFontSpec& s = kTradeDrawFonts[i];
        const QString face = QString::fromUtf16(s.face);
        // Only the QFont gets 400 in place of weight 0; the record below keeps the 0.
        const int weight = s.weight > 0 ? s.weight : 400;
        m_fonts[i] = paint::MakeFont(face, s.height, weight, s.underline);
        LogFontRecord& r = m_records[i];
        r = MakeLogFont(face, s.height, s.weight, s.charSet);
        r.lfUnderline = s.underline ? 1 : 0;
        r.lfQuality = kTradeDrawProofQuality;
        r.lfPitchAndFamily = kTradeDrawSwissFamily;
    }
}

CTradeDraw* GetTradeDraw()
{
    // Filled on the first call and not at static initialisation, because a QFont needs the
    // application object to exist.
    static std::unique_ptr<CTradeDraw> holder;
    if (!holder)
        holder = std::make_unique<CTradeDraw>();
    return holder.get();
}
