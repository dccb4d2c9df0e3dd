// Every text colour the windows paint against the background they paint it
// on, in both skins: at least 4.5:1 for body text, 3:1 for captions, tab
// names, figures in the rise and fall colours and links.
#include "app/color/color_manager.h"
#include "app/color/fixed_text_colours.h"
#include "app/config_blobs/config_blob_io.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Turns one 8-bit sRGB channel into linear light between 0 and 1. Values up to 10 (10 / 255 =
// 0.0392) take the straight segment, and from 11 on the power curve applies.
double Channel(unsigned value)
{
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// COLORREF keeps red in the lowest byte and blue in the third, so the shifts must match the
// weights in this order. The weights add up to 1, which gives white 1 and black 0.
double Luminance(COLORREF c)
{
    return 0.2126 * Channel(c & 0xFF) + 0.7152 * Channel((c >> 8) & 0xFF) + 0.0722 * Channel((c >> 16) & 0xFF);
}

double ContrastRatio(COLORREF a, COLORREF b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Picks the required ratio rather than a font size: links and rising or falling figures count as
// Caption too, whatever size they are drawn in.
enum TextSize { Caption, Body };

double Needed(TextSize size) { return size == Body ? 4.5 : 3.0; }

// Skin 1 is the light one and 0 the dark one. The name is used only in failure messages.
std::string SkinName(int skin) { return skin == 1 ? "light" : "dark"; }

TEST(PaintedTextContrastTest, ReferenceValues)
{
    // The two ends of the scale, then a grey that just passes the body limit of 4.5. Each colour
    // has three equal bytes, so the byte order plays no part here.
    EXPECT_NEAR(ContrastRatio(0x000000, 0xFFFFFF), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(0xFFFFFF, 0xFFFFFF), 1.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(0x767676, 0xFFFFFF), 4.54, 0.01);
}

// Text entry on background entry, as the painters pair them.
struct TablePair {
    // Goes into the failure message, to tell which part of the window is hard to read.
    const char* where;
    // Both this and the background are entry numbers of the colour table, not colours; they become
    // colours only when looked up for a skin.
    int text;
    int back;
    TextSize size;
};

// A pair is checked only if it has a row here, so a painter that starts to use another text or
// background entry needs a new row. Entries are shared between windows: the status bar link, for
// example, uses CLR_CHART_DOT_LINE, and a change made for the chart has to stay readable there
// too.
constexpr TablePair kTablePairs[] = {
    {"tool bar", CLR_TOOLBAR_TEXT, CLR_TOOLBAR_BACK, Caption},
    {"top strip", CLR_TOOLBAR_TEXT, CLR_TITLE_BACK, Caption},
    {"status bar", CLR_STATUS_TEXT_2, CLR_TOOLBAR_BACK, Body},
    {"status bar link", CLR_CHART_DOT_LINE, CLR_TOOLBAR_BACK, Caption},
    {"status bar notice", CLR_ORDER_5, CLR_TOOLBAR_BACK, Caption},
    {"page tabs", CLR_PAGE_TAB_TEXT, CLR_PAGE_TAB_BACK, Caption},
    {"current page tab", CLR_PAGE_TAB_TEXT_ACTIVE, CLR_DIALOG_PANEL, Caption},
    {"network tip", CLR_CHART_FG, CLR_NOTICE_BACK, Body},
    {"dialogs", CLR_DIALOG_TEXT, CLR_DIALOG_BACK, Body},
    {"dialog panels", CLR_DIALOG_TEXT, CLR_DIALOG_PANEL, Body},
    {"grid cells", CLR_GRID_TEXT, CLR_GRID_BACK, Body},
    {"grid odd rows", CLR_GRID_TEXT, CLR_GRID_ROW_BACK, Body},
    {"grid header", CLR_GRID_HEAD_TEXT, CLR_GRID_HEAD_BACK, Caption},
    {"quote grid selection", CLR_GRID_TEXT, CLR_GRID_SELECT_BACK, Body},
    {"trade grid selection", CLR_GRID_SELECT_TEXT, CLR_GRID_SELECT_BACK, Body},
    {"trade panel tab row", CLR_DIALOG_TEXT, CLR_DIALOG_FRAME, Caption},
    {"trade panel header", CLR_BAR_TEXT, CLR_BAR_BACK, Body},
    {"trade panel header buttons", CLR_BUTTON_TEXT, CLR_BAR_BACK, Caption},
    {"trade panel hints", CLR_INDENT_1, CLR_BACK, Body},
    {"market panel", CLR_PANEL_TEXT, CLR_PANEL_BACK, Body},
    {"market panel figures", CLR_MARKET_1, CLR_PANEL_BACK, Body},
    {"bid/ask panel", CLR_PRICE_TEXT, CLR_PANEL_BACK, Body},
    {"quick-trade panel", CLR_QUICK_TRADE_TEXT_2, CLR_PANEL_HEAD_BACK, Body},
    {"chart title strip", CLR_CHART_TEXT, CLR_CHART_TITLE_BACK, Caption},
    {"indicator strip names", CLR_SWITCH_TEXT, CLR_SWITCH_BACK, Caption},
    {"indicator strip current name", CLR_SWITCH_ACTIVE_TEXT, CLR_SWITCH_ACTIVE_BACK, Caption},
    {"order dialog", CLR_ORDER_TEXT, CLR_ORDER_BACK, Body},
    {"order dialog result title", CLR_ORDER_5, CLR_ORDER_BACK, Body},
    {"order dialog profit line", CLR_ORDER_6, CLR_ORDER_BACK, Body},
    {"order dialog tab", CLR_ORDER_3, CLR_ORDER_PANEL, Caption},
    {"order dialog current tab", CLR_ORDER_4, CLR_DIALOG_PANEL, Caption},
    {"one-click window", CLR_ORDER_TEXT, CLR_ONECLICK_BACK, Body},
    {"close dialog", CLR_CLOSE_2, CLR_CLOSE_BACK, Body},
    {"close dialog labels", CLR_CLOSE_3, CLR_CLOSE_BACK, Body},
    {"stops dialog", CLR_SLTP_2, CLR_SLTP_BACK, Body},
    {"stops dialog labels", CLR_SLTP_3, CLR_SLTP_BACK, Body},
    {"account summary values", CLR_ACCOUNT_2, CLR_ACCOUNT_BACK, Body},
    {"account summary labels", CLR_ACCOUNT_3, CLR_ACCOUNT_BACK, Body},
    {"account summary figures", CLR_ACCOUNT_6, CLR_ACCOUNT_BACK, Body},
    {"account summary falling figures", CLR_ACCOUNT_4, CLR_ACCOUNT_BACK, Caption},
    {"account summary rising figures", CLR_ACCOUNT_5, CLR_ACCOUNT_BACK, Caption},
    {"settings", CLR_SETTING_3, CLR_SETTING_BACK, Body},
    {"settings values", CLR_SETTING_4, CLR_SETTING_BACK, Body},
    {"trade settings", CLR_SETTING_5, CLR_SETTING_BACK, Body},
    {"trade settings radio buttons", CLR_SETTING_6, CLR_SETTING_BACK, Body},
    {"system settings", CLR_ORDER_TEXT, CLR_BAR_BACK, Body},
    {"default settings", CLR_DEFSET_4, CLR_DEFSET_1, Body},
    {"default settings panel", CLR_DEFSET_4, CLR_DEFSET_2, Body},
    {"default settings choice", CLR_DEFSET_4, CLR_DEFSET_3, Body},
    {"disclaimer", CLR_DISCLAIMER_TEXT, CLR_DIALOG_BACK, Body},
    {"disclaimer buttons", CLR_BUTTON_TEXT, CLR_DISCLAIMER_BUTTON, Caption},
    {"quote tiles", CLR_TILE_TEXT, CLR_TILE_BRUSH, Body},
    {"tile lots box", CLR_TILE_COMBO_2, CLR_TILE_COMBO_1, Body},
};

TEST(PaintedTextContrastTest, ColourTablePairsInBothSkins)
{
    const CColorManager colours;
    for (const int skin : {0, 1})
        for (const TablePair& p : kTablePairs) {
            // Text and background are looked up for the same skin, since the two skins are never
            // mixed on screen.
            const double ratio = ContrastRatio(colours.GetColor(p.text, skin), colours.GetColor(p.back, skin));
            // EXPECT rather than ASSERT, so that one run lists every pair below its limit in both
            // skins.
            EXPECT_GE(ratio, Needed(p.size)) << p.where << " (" << p.text << " on " << p.back << "), "
                                             << SkinName(skin) << " skin";
        }
}

// Prices in the rise and fall colours on the grids and panels, and the
// quote list's white prices on cells filled with them, with the pair the
// themes apply.
TEST(PaintedTextContrastTest, RiseAndFallColoursInBothSkins)
{
    // Not const as in the other tests, because the next call changes the rise and fall entries. It
    // has to come before the lookups, which would otherwise test the colours the themes do not
    // use.
    CColorManager colours;
    colours.ApplyReadableUpDownColors();
    for (const int skin : {0, 1})
        for (const int rise : {CLR_UP, CLR_DOWN, CLR_UP_2, CLR_DOWN_2}) {
            for (const int back : {CLR_GRID_BACK, CLR_GRID_ROW_BACK, CLR_PANEL_BACK, CLR_ORDER_BACK, CLR_TICK_LIST_BACK})
                EXPECT_GE(ContrastRatio(colours.GetColor(rise, skin), colours.GetColor(back, skin)), 3.0)
                    << rise << " on " << back << ", " << SkinName(skin) << " skin";
            // Here the same colour is the fill and white is the text. Each entry is therefore
            // bound from two sides: making it lighter to stand out on a dark panel brings it
            // closer to white.
            EXPECT_GE(ContrastRatio(0xFFFFFF, colours.GetColor(rise, skin)), 3.0) << "white on " << rise;
        }
}

// Colours fixed in code, on every background they are painted on.
TEST(PaintedTextContrastTest, FixedTextColoursInBothSkins)
{
    // The text comes from SkinColours, which holds a colour for each skin, while the backgrounds
    // are entries of the colour table. Of(skin) and GetColor must be given the same skin for the
    // pair to be a real one.
    const struct {
        const char* where;
        SkinColours text;
        // One text may stand on several backgrounds, and each is checked by itself: four for
        // either time-out text and one for the link.
        std::vector<int> backs;
        TextSize size;
    } cases[] = {
        {"time-out warning", kTimeoutWarningText, {CLR_ORDER_BACK, CLR_ONECLICK_BACK, CLR_CLOSE_BACK, CLR_SLTP_BACK}, Body},
        {"time-out notice", kTimeoutNoticeText, {CLR_ORDER_BACK, CLR_ONECLICK_BACK, CLR_CLOSE_BACK, CLR_SLTP_BACK}, Body},
        {"status bar link under the mouse", kStatusLinkHoverText, {CLR_TOOLBAR_BACK}, Caption},
    };
    const CColorManager colours;
    for (const int skin : {0, 1})
        for (const auto& c : cases)
            for (const int back : c.backs)
                EXPECT_GE(ContrastRatio(c.text.Of(skin), colours.GetColor(back, skin)), Needed(c.size))
                    << c.where << " on " << back << ", " << SkinName(skin) << " skin";
}

// White captions on fills fixed in code.
TEST(PaintedTextContrastTest, WhiteCaptionsOnFixedFillsInBothSkins)
{
    // The reverse of the test above: the fill is the fixed colour and the caption is plain white,
    // so no table entry is involved.
    const struct {
        const char* where;
        SkinColours back;
    } cases[] = {
        {"account-mode button", kAccountModeButtonBack},
    };
    for (const int skin : {0, 1})
        for (const auto& c : cases)
            EXPECT_GE(ContrastRatio(0xFFFFFF, c.back.Of(skin)), 3.0) << c.where << ", " << SkinName(skin) << " skin";
}

// The shipped default schemes, read from the table the default store is
// built from.
class ShippedSchemesStore : public IConfigStore {
public:
    // Reads the whole table once. If the file cannot be opened the store stays empty, and the test
    // notices that through Count().
    explicit ShippedSchemesStore(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
            // A usable line has three columns split by tabs: name, a number and the colours.
            // Comment lines and those with another column count are skipped, which also drops the
            // empty piece after the last line feed.
            const QStringList cols = line.split(u'\t');
            if (line.startsWith(u'#') || cols.size() != 3)
                continue;
            // Starts with all slots zero, so a line with fewer values leaves the rest at 0. Values
            // beyond the last slot are ignored.
            SchemeColors colours{};
            const QStringList values = cols[2].split(u' ', Qt::SkipEmptyParts);
            for (int i = 0; i < values.size() && i < int(colours.size()); ++i)
                colours[size_t(i)] = values[i].toUInt(nullptr, 16);
            // The name goes into the list and is also the key of the blob, so each name that the
            // list hands out can be looked up afterwards.
            m_list.push_back({cols[0], cols[1].toInt(), 0});
            // Stored in encoded form, so that the loader has to decode the colours as it would
            // from any other store.
            m_blobs[cols[0]] = EncodeSchemeColors(colours);
        }
    }
    // Requests that this test does not serve answer 0, the same result as for an unknown scheme
    // name below.
    int LoadUserConfigParamBlobInfo(int, unsigned char*, int&) override { return 0; }
    int LoadDefaultConfigParamBlobInfo(int, unsigned char*, int&) override { return 0; }
    int SavUserConfigParamBlobInfo(int, const unsigned char*, int) override { return 0; }
    int LoadUserAllLayoutBlobInfo(int, std::vector<_LayoutInfo>&) override { return 0; }
    int LoadDefaultAllLayoutBlobInfo(int type, std::vector<_LayoutInfo>& list) override
    {
        // Only colour schemes are listed. Another type gets an empty list, which also clears what
        // the caller had in it, and still counts as success.
        list = type == DB_CONFIG_COLOR_SCHEME ? m_list : std::vector<_LayoutInfo>{};
        return 1;
    }
    int LoadUserLayoutBlobInfo(int, const QString&, unsigned char*, int&) override { return 0; }
    int LoadDefaultLayoutBlobInfo(int, const QString& name, unsigned char* data, int& size) override
    {
        const auto it = m_blobs.find(name);
        if (it == m_blobs.end())
            return 0;
        // With null data the caller only asks for the size. Otherwise size gives the room in the
        // buffer, and no more than that is copied.
        if (data)
            std::memcpy(data, it->second.data(), std::min<size_t>(size_t(size), it->second.size()));
        // Set to the full length even if less was copied: with room for 10 bytes and a blob of 40,
        // 10 are copied and size becomes 40.
        size = int(it->second.size());
        return 1;
    }
    int SavUserLayoutBlobInfo(int, const QString&, int, int, const unsigned char*, int) override { return 0; }
    // Counts the lines that were accepted, not all lines of the file.
    size_t Count() const { return m_list.size(); }

private:
    // Kept in the order of the file.
    std::vector<_LayoutInfo> m_list;
    std::map<QString, Bytes> m_blobs;
};

// The tick lists write the time column, the volumes and the header in
// chart colours of the scheme that the skin applies.
TEST(PaintedTextContrastTest, TickListChartColoursOfEachSkinsScheme)
{
    ShippedSchemesStore store(QStringLiteral(TRADER_SOURCE_DIR "/src/app/default_store/tables/color_schemes.txt"));
    // Two skins need at least two schemes. A missing or unreadable table gives 0 and stops the
    // test here, before the loader runs.
    ASSERT_GE(store.Count(), 2u);
    const CColorManager colours;
    const struct {
        const char* where;
        // An index into the colours of the scheme, unlike back, which is an entry of the colour
        // table.
        size_t slot;
        int back;
        TextSize size;
    } cases[] = {
        {"tick list time column", 5, CLR_TICK_LIST_BACK, Body},
        {"tick list time column, odd rows", 5, CLR_GRID_ROW_BACK, Body},
        {"tick list header", 23, CLR_PANEL_HEAD_BACK, Caption},
        {"full tick list time column", 5, CLR_PANEL_BACK, Body},
    };
    for (const int skin : {0, 1}) {
        // Made anew for each skin, so nothing loaded for the dark skin can pass for a result of
        // the light one.
        std::vector<ColorScheme> schemes;
        SchemeColors chart{};
        // Fills schemes with the list and chart with the start-up colours for this skin. The rest
        // of the loop reads both, so a failed load ends the test.
        ASSERT_EQ(LoadDefaultColorSchemes(store, schemes, SchemeOverridesOfBothSkins(colours), skin, chart), 1);
        const ColorScheme* applied = SchemeRecordForSkin(schemes, skin);
        // applied is dereferenced from here on, so a skin without a record must stop the test. It
        // is used only while schemes is alive and unchanged.
        ASSERT_TRUE(applied) << SkinName(skin);
        EXPECT_EQ(chart, applied->colors) << "the start-up colours are the skin's scheme";
        // Slot 0 must equal the dialog background exactly; a sufficient contrast is not enough, as
        // the chart and the window around it share one colour.
        EXPECT_EQ(applied->colors[0], colours.GetColor(CLR_DIALOG_BACK, skin)) << "chart back, " << SkinName(skin);
        // The text comes from the scheme and the background from the colour table, so a change to
        // either one can push a pair below its limit.
        for (const auto& c : cases)
            EXPECT_GE(ContrastRatio(applied->colors[c.slot], colours.GetColor(c.back, skin)), Needed(c.size))
                << c.where << ", " << SkinName(skin) << " skin";
    }
}

}  // namespace
