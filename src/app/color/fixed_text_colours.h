#pragma once
// Text colours that painters fix in code instead of reading the colour
// table, each with a value per skin: a colour picked for the dark
// background alone (cyan, yellow) vanishes on the light one.
#include "app/color/color_manager.h"

struct SkinColours {
    COLORREF dark;
    COLORREF light;
    constexpr COLORREF Of(int skin) const { return skin == 1 ? light : dark; }
};

// The order windows' time-out notice: its warning line and the lines below.
inline constexpr SkinColours kTimeoutWarningText{0x5050FF, 0x0000C8};
inline constexpr SkinColours kTimeoutNoticeText{0xFFFF00, 0x7A7A00};
// The status bar's link under the mouse: entry 72's orange-blue read 2.6:1
// on the light bar.
inline constexpr SkinColours kStatusLinkHoverText{0xFF901E, 0xC86614};
// The top strip's account-mode button: white caption on its own fill, the
// same in both skins (0xCC9D5A read 2.9:1).
inline constexpr SkinColours kAccountModeButtonBack{0xBE8C4A, 0xBE8C4A};

// The colour of a pair in the current skin.
inline COLORREF CurrentSkinColour(const SkinColours& c) { return c.Of(GetColorManager()->m_nSkin); }
