/*
 * Answers colour lookups by id from two blocks, one for each skin, and maps skin bitmap kinds to
 * file paths. The constructor copies the blocks from a fixed table because SetBrightUpDownColors
 * later rewrites some of their entries. The lookups for rise and fall and for indicator lines
 * first choose an id and then go through GetColor, so a new m_nSkin takes effect at the next call
 * with nothing to reload. Colours are returned by value, so whoever has stored one must fetch it
 * again after a change of skin or of the up and down pair.
 */
#include "app/color/color_manager.h"

#include "platform/app_paths.h"

#include <utility>

namespace {

// Null until GetColorManager is first called, and again after DestroyColorManager.
CColorManager* g_colorManager = nullptr;

// {dark, light} by id. Entries without a colour of their own hold 0xFFFFFF.
constexpr std::pair<COLORREF, COLORREF> kTable[CColorManager::kColorCount] = {
    {0x000000, 0xFFFFFF},  // 0
    {0x000000, 0xFFFFFF},  // 1
    {0x2F2D2B, 0xCBC4B9},  // 2
    {0x684635, 0xFDC4B9},  // 3
    {0xFFFFFF, 0xFFFFFF},  // 4
    {0xFFFFFF, 0xFFFFFF},  // 5
    {0x3D3D3D, 0xF9F6F1},  // 6
    {0xB2B2B2, 0x000000},  // 7
    {0xFFFFFF, 0xC80000},  // 8
    {0x242424, 0xECE8E2},  // 9
    {0xCCCCCC, 0x000000},  // 10
    {0x333333, 0xDFD2C8},  // 11
    {0xCCCCCC, 0x333333},  // 12
    {0xFFFFFF, 0x333333},  // 13
    {0xCCCCCC, 0x333333},  // 14
    {0x00FE00, 0x1D9738},  // 15
    {0x0001FE, 0x0001FE},  // 16
    {0xCCCCCC, 0xCCCCCC},  // 17
    {0x212121, 0xAAAAAA},  // 18
    {0x000000, 0xFFFFFF},  // 19
    {0xFFFFFF, 0xEDDCB9},  // 20
    {0x1A1A1A, 0xEEEEEE},  // 21
    {0x171717, 0xFFFFFF},  // 22
    {0x494A4A, 0xCCCCCC},  // 23
    {0x477CA1, 0x548CAC},  // 24
    {0xD6D6D6, 0x000000},  // 25
    {0x2E2E2E, 0xF4F4F4},  // 26
    {0xFFFFFF, 0xFFFFFF},  // 27
    {0xFFFFFF, 0xFFFFFF},  // 28
    {0xFFFFFF, 0xFFFFFF},  // 29
    {0xFFFFFF, 0xFFFFFF},  // 30
    {0xFFFFFF, 0xFFFFFF},  // 31
    {0xFFFFFF, 0xFFFFFF},  // 32
    {0xFFFFFF, 0xFFFFFF},  // 33
    {0xFFFFFF, 0xFFFFFF},  // 34
    {0xFFFFFF, 0xFFFFFF},  // 35
    {0xFFFFFF, 0xFFFFFF},  // 36
    {0xFFFFFF, 0xFFFFFF},  // 37
    {0xFFFFFF, 0xFFFFFF},  // 38
    {0x777777, 0x333333},  // 39
    {0x2B2A2A, 0xFFFFFF},  // 40
    {0xFFFFFF, 0x333333},  // 41
    {0x4C4C4C, 0xAAAAAA},  // 42
    {0xCDCDCD, 0x333333},  // 43
    {0x000000, 0xDDDDDD},  // 44
    {0xFFFFFF, 0xFFFFFF},  // 45
    {0xFFFFFF, 0x333333},  // 46
    {0x5050FF, 0x333333},  // 47
    {0x1A1A1A, 0xFBFBFB},  // 48
    {0x2F2D2B, 0xE8E8E8},  // 49
    {0x1A1A1A, 0xF9F6F1},  // 50
    {0xFFFFFF, 0x000000},  // 51
    {0xFFFFFF, 0xFFFFFF},  // 52
    {0xFFFFFF, 0xFA0000},  // 53
    {0x2F2F2F, 0xCCC6BB},  // 54
    {0x141414, 0xFDFCFB},  // 55
    {0xCCCCCC, 0x666666},  // 56
    {0xFFFFFF, 0x333333},  // 57
    {0xFFFFFF, 0x808080},  // 58
    {0x40372F, 0xEFE7DA},  // 59
    {0x000000, 0xFFFFFF},  // 60
    {0x7A5E43, 0x8E7A5C},  // 61: white names read on it in both skins
    {0x000000, 0xFFFFFF},  // 62
    {0x3091B5, 0x3091B5},  // 63
    {0xC8C8C8, 0x000000},  // 64
    {0xFFFFFF, 0xFFFFFF},  // 65
    {0x565451, 0xC8C8C8},  // 66
    {0xEC8541, 0xD8722F},  // 67: the status bar's link read 2.9:1 on the light bar
    {0x38BC6C, 0x158E34},  // 68
    {0x47CB7B, 0x249D43},  // 69
    {0xFFFFFF, 0x1A1A1A},  // 70
    {0x000000, 0xFFFFFF},  // 71
    {0xFF901E, 0xFF901E},  // 72
    {0x0000FF, 0x0000FF},  // 73
    {0x32CD32, 0x32CD32},  // 74
    {0x9314FF, 0x9314FF},  // 75
    {0x3F85CD, 0x3F85CD},  // 76
    {0xD1CE00, 0xD1CE00},  // 77
    {0xCC3299, 0xCC3299},  // 78
    {0x00D7FF, 0x00D7FF},  // 79
    {0xFFFFFF, 0x333333},  // 80
    {0xFFFFFF, 0x000000},  // 81
    {0x1A1A1A, 0xF7F7F7},  // 82
    {0x51FEFF, 0x333333},  // 83
    {0xCCCCCC, 0x333333},  // 84
    {0xCCCCCC, 0x333333},  // 85
    {0x282828, 0xECE8E2},  // 86
    {0x2F2F2F, 0xF9F6F1},  // 87
    {0xCCCCCC, 0x333333},  // 88
    {0xDDDDDD, 0x333333},  // 89
    {0x2F2F2F, 0xE6E3DD},  // 90
    {0x1A1A1A, 0xFFFFFF},  // 91
    {0xDDDDDD, 0x333333},  // 92
    {0xFFFFFF, 0x333333},  // 93
    {0x1A1A1A, 0xFFFFFF},  // 94
    {0x1A1A1A, 0xFFFFFF},  // 95
    {0x7C7677, 0x333333},  // 96
    {0x1E1E1E, 0xF1EFEB},  // 97
    {0xD6D6D6, 0x333333},  // 98
    {0x343434, 0xCBC4B9},  // 99
    {0x424242, 0xEDDCB9},  // 100
    {0xD6D6D6, 0x333333},  // 101: white vanished on the light selection
    {0x38BC6C, 0x31B443},  // 102
    {0x5566FF, 0x3232D7},  // 103
    {0xCCCCCC, 0x333333},  // 104
    {0xFFFFFF, 0xFFFFFF},  // 105
    {0x00FFFF, 0x0072C8},  // 106
    {0x1A1A1A, 0xFFFFFF},  // 107
    {0x2E2E2E, 0xEFE7DA},  // 108
    {0x1A1A1A, 0xFFFFFF},  // 109
    {0x808080, 0x808080},  // 110
    {0xFFFFFF, 0x666666},  // 111
    {0xEEEEEE, 0x333333},  // 112
    {0xFFFFFF, 0xFFFFFF},  // 113
    {0xFFFFFF, 0xFFFFFF},  // 114
    {0x38BC6A, 0x009600},  // 115
    {0x5043FF, 0x0000FF},  // 116
    {0xDDDDDD, 0x000000},  // 117
    {0xFFFF00, 0x646464},  // 118
    {0x000000, 0xFFFFFF},  // 119
    {0x6291FF, 0x608BEE},  // 120
    {0xFCB253, 0xEDA74C},  // 121
    {0x1A1A1A, 0xFFFFFF},  // 122
    {0xC8C8C8, 0x333333},  // 123
    {0xFFFFFF, 0x333333},  // 124
    {0xCCCCCC, 0x333333},  // 125
    {0xCCCCCC, 0x333333},  // 126
    {0x00FF00, 0x009600},  // 127
    {0x0000FF, 0x3232D7},  // 128
    {0xFFFFFF, 0x000000},  // 129
    {0xFFFFFF, 0x333333},  // 130
    {0x1A1A1A, 0xFFFFFF},  // 131
    {0xC8C8C8, 0x333333},  // 132
    {0xFFFFFF, 0x333333},  // 133
    {0x8C8C8C, 0x333333},  // 134
    {0xFFFFFF, 0x000000},  // 135
    {0x00FF00, 0x009600},  // 136
    {0x0000FF, 0x3232D7},  // 137
    {0x8C8C8C, 0x333333},  // 138
    {0xFFFFFF, 0x333333},  // 139
    {0x111111, 0xFFFFFF},  // 140
    {0xDDDDDD, 0x666666},  // 141
    {0x888888, 0x333333},  // 142: the account labels read 4.2:1 on the dark window
    {0xFFFFFF, 0xFFFFFF},  // 143
    {0xFFFFFF, 0xFFFFFF},  // 144
    {0x0001FE, 0x1E8A32},  // 145: the bright green read 2.4:1 on white
    {0x00FE00, 0x4E3DF3},  // 146
    {0xFFFFFF, 0x666666},  // 147
    {0x111111, 0xFFFFFF},  // 148
    {0x2F2F2F, 0xEEEEEE},  // 149
    {0x1A1A1A, 0xFFFFFF},  // 150
    {0x999999, 0x666666},  // 151
    {0xFFFFFF, 0x333333},  // 152
    {0xC2C2C2, 0x333333},  // 153
    {0xC2C2C2, 0x333333},  // 154
    {0xD6D6D6, 0x333333},  // 155
    {0x333333, 0xBBBBBB},  // 156
    {0x1A1A1A, 0xFFFFFF},  // 157
    {0xCCCCCC, 0x333333},  // 158
    {0xCCCCCC, 0x333333},  // 159
    {0xCCCCCC, 0xFFFFFF},  // 160
    {0xCCCCCC, 0x333333},  // 161
    {0x31B443, 0x31B443},  // 162
    {0x3232D7, 0x3232D7},  // 163
    {0xCCCCCC, 0x333333},  // 164
    {0x2F2820, 0xF9F6F1},  // 165
    {0x505050, 0xCBC4B9},  // 166
    {0x999999, 0x767676},  // 167: the light grey read 2.9:1 on white
    {0x292219, 0xFBFAF7},  // 168
    {0x322A20, 0xF2F0EB},  // 169
    {0x40372F, 0xEFE7DA},  // 170
    {0xD7D1C7, 0x333333},  // 171
    {0x31B443, 0x31B443},  // 172
    {0x3232D7, 0x3232D7},  // 173
    {0xD7D1C7, 0x333333},  // 174
    {0xDDDDDD, 0x000000},  // 175
    {0x1A1A1A, 0xF4F4F4},  // 176
    {0x4E4D4F, 0xE2E2E2},  // 177
};

// Skin bitmap resources by kind: {dark, light}; kinds 5.. use one for both.
constexpr std::pair<int, int> kBitmaps[23] = {
    {483, 423}, {380, 394}, {400, 403}, {406, 631}, {399, 631},
    {53002, 53002}, {53001, 53001}, {53000, 53000}, {53003, 53003}, {53006, 53006},
    {53005, 53005}, {53004, 53004}, {53007, 53007}, {0, 0}, {53104, 53104},
    {53102, 53102}, {53103, 53103}, {53105, 53105}, {53106, 53106}, {636, 636},
    {581, 581}, {53108, 53108}, {582, 582},
};

}  // namespace

// Splits each table row into the two blocks, the row's position being its id. A row inserted in
// the middle would therefore shift the ids after it, away from the ColorId values. A table with
// too few rows still compiles, and the ids at the end would read as 0, black.
CColorManager::CColorManager()
{
    for (int i = 0; i < kColorCount; ++i) {
        m_dark[static_cast<size_t>(i)] = kTable[i].first;
        m_light[static_cast<size_t>(i)] = kTable[i].second;
    }
}

// The fallback kUnset equals plain white, which many table entries hold as well, so a caller
// cannot tell a bad id from a white entry. Id 177 is the last valid one; 178 and -1 both give
// 0xFFFFFF.
COLORREF CColorManager::GetColor(int id, int skin) const
{
    if (id < 0 || id >= kColorCount)
        return kUnset;
    // The casts are sound only after the range check above: a negative id would turn into a huge
    // index.
    return skin == 1 ? m_light[static_cast<size_t>(id)] : m_dark[static_cast<size_t>(id)];
}

// Reads m_nSkin on each call, as does operator[], which ends here.
COLORREF CColorManager::GetColor(int id) const { return GetColor(id, m_nSkin); }

// With mode 0 this is id 172 and GetDownColor gives 173; another mode exchanges them. With the
// bright pair set, mode 0 returns 0x31B443 and mode 1 returns 0x3232D7.
COLORREF CColorManager::GetUpColor(int mode) const { return GetColor(mode == 0 ? CLR_UP : CLR_DOWN); }

// Must stay the mirror of GetUpColor, or rise and fall would share a colour in one of the modes.
COLORREF CColorManager::GetDownColor(int mode) const { return GetColor(mode == 0 ? CLR_DOWN : CLR_UP); }

// Writes the same pair to both blocks, so it survives a change of skin, and keeps 162 equal to 172
// and 163 equal to 173. Other greens and reds in the table, such as ids 102 and 103, are not
// touched. The bright pair equals the table's own values for these four ids, so a non-zero flag
// restores the state after construction.
void CColorManager::SetBrightUpDownColors(int flag)
{
    const COLORREF up = flag ? 0x31B443 : 0x20993A;
    // A COLORREF has red in its lowest byte, then green, then blue: 0x3232D7 is red D7, green 32,
    // blue 32.
    const COLORREF down = flag ? 0x3232D7 : 0x3131CC;
    // Loops over pointers to the members, so the writes land in the blocks themselves and not in
    // copies.
    for (auto* block : {&m_dark, &m_light}) {
        (*block)[CLR_UP_2] = up;
        (*block)[CLR_UP] = up;
        (*block)[CLR_DOWN_2] = down;
        (*block)[CLR_DOWN] = down;
    }
}

COLORREF CColorManager::GetIndicatorLineColor(int index) const
{
    // Without this check a negative index would pass the test below as well: -1 would read id 71,
    // which is no line colour.
    if (index < 0)
        return kUnset;
    // Indexes 0 to 5 take ids 72 to 77, so index 2 gives 74; from 6 on all lines share id 80. The
    // sum relies on CLR_LINE_1 to CLR_LINE_6 having consecutive values.
    return GetColor(index <= 5 ? CLR_LINE_1 + index : CLR_LINE_OTHER);
}

int CColorManager::SkinBitmapResourceId(int kind, int skin)
{
    // The limit 22 is the last row of kBitmaps and has to move with the table's length. Kind 13
    // passes the check but its row holds 0, so it gives the same answer as a kind out of range.
    if (kind < 0 || kind > 22)
        return 0;
    // The skin matters for kinds 0 to 4 only: kind 0 is 483 in the dark skin and 423 in the light
    // one, and kinds 3 and 4 share 631 in the light one.
    return skin == 1 ? kBitmaps[kind].second : kBitmaps[kind].first;
}

QString CColorManager::GetSkinBitmapPath(int kind) const
{
    const int id = SkinBitmapResourceId(kind, m_nSkin);
    // Id 0 becomes an empty string here, so that no path to a 0.png is built. Kind 0 in the dark
    // skin ends in res/img/skin/483.png.
    return id == 0 ? QString() : platform::InstallPath(QStringLiteral("res/img/skin/%1.png").arg(id));
}

// The object stays owned by this file: callers must not delete it, nor keep the pointer past
// DestroyColorManager. The creation takes no lock, so first use has to stay on one thread.
CColorManager* GetColorManager()
{
    if (!g_colorManager)
        g_colorManager = new CColorManager();
    return g_colorManager;
}

void DestroyColorManager()
{
    // Deleting a null pointer does nothing, so this may run before first use or twice in a row.
    delete g_colorManager;
    // Without the reset, GetColorManager would hand out the deleted object. A manager created
    // after this starts with the dark skin and the table's colours, so the skin and the up and
    // down pair must be set again.
    g_colorManager = nullptr;
}
