/*
 * Keeps the login window's geometry in tables indexed by the login_region constants, so drawing,
 * child controls and mouse handling can share one set of rectangles. A layout function fills the
 * table for a style and width, FitClassicLinks may then widen or shift the classic links in place,
 * and HitTest and IsCaptionPoint read the result. Nothing is stored here, so a width change needs
 * a fresh table.
 */
#include "login/login_hot_regions.h"

#include <algorithm>

// Each entry's position is its region number, so inserting or reordering one shifts every later
// region. Only the language button and the status line's right edge follow w.
HotRegions LayoutClassic(int w, bool withNetwork)
{
    return {{
        {460, 10, 481, 31},    // 0 minimise
        {485, 10, 506, 31},    // 1 close
        {22, 116, 140, 144},   // 2
        {150, 116, 268, 144},  // 3
        {w - 80, 54, w - 5, 77},  // 4 language button
        {429, 141, 494, 164},  // 5
        {},                    // 6
        {32, 12, 244, 30},     // 7
        {49, 150, 365, 180},   // 8
        {200, 98, 300, 121},   // 9 hint
        {200, 141, 300, 164},  // 10 password label
        {300, 98, 420, 121},   // 11 account combo
        {300, 141, 420, 164},  // 12 password edit
        {300, 173, 365, 189},  // 13 remember box
        {241, 215, 434, 247},  // 14 login button
        {200, 260, w - 5, 280},  // 15 status line
        {200, 85, 300, 108},   // 16 environment label
        {300, 85, 420, 185},   // 17 environment combo
        {315, 283, 400, 303},  // 18 guest link
        {220, 283, 305, 303},  // 19 first link
        {410, 283, 495, 303},  // 20 second link
        {},                    // 21
        withNetwork ? HotRect{435, 10, 456, 31} : HotRect{},  // 22 network
    }};
}

HotRegions LayoutNewStyle(int w, bool withNetwork)
{
    // Centres the 450 pixel status line: w = 650 gives 100 to 550.
    const int statusLeft = (w - 450) / 2;
    return {{
        {w - 77, 8, w - 43, 42},   // 0 minimise
        {w - 43, 8, w - 9, 42},    // 1 close
        {22, 116, 140, 144},       // 2
        {150, 116, 268, 144},      // 3
        {w - 80, 54, w - 5, 77},   // 4
        {429, 85, 494, 108},       // 5
        {},                        // 6
        {32, 12, 244, 30},         // 7
        {49, 150, 365, 180},       // 8
        {120, 148, 150, 178},      // 9 account label
        {120, 202, 150, 232},      // 10 password label
        {166, 149, 484, 174},      // 11 account combo
        {170, 208, 470, 233},      // 12 password edit
        {166, 252, 256, 268},      // 13 remember box
        {165, 279, 485, 329},      // 14 login button
        {statusLeft, 336, statusLeft + 450, 360},  // 15 status line
        {200, 85, 300, 108},       // 16
        {300, 85, 420, 185},       // 17
        {195, 366, 255, 386},      // 18 guest link
        {390, 366, 450, 386},      // 19 first link
        {494, 212, 579, 242},      // 20 second link
        {7, 60, 647, 120},         // 21 advertisement
        withNetwork ? HotRect{w - 111, 8, w - 77, 42} : HotRect{},  // 22 network
    }};
}

// Widths are read from the regions being changed, so pass a freshly laid out table; a second call
// would start from the altered widths.
void FitClassicLinks(HotRegions& regions, int width, const std::array<int, 3>& needed)
{
    constexpr int order[] = {login_region::FirstLink, login_region::GuestLink, login_region::SecondLink};
    constexpr int kGap = 10;
    bool fits = true;
    int total = 0;
    for (int k = 0; k < 3; ++k) {
        const HotRect& r = regions[size_t(order[k])];
        fits = fits && needed[size_t(k)] <= r.right - r.left;
        total += std::max(needed[size_t(k)], r.right - r.left);
    }
    if (fits)
        return;
    // With width 500 and left 200, room is 275. Three captions of 110 total 330, so each shrinks
    // to 91 and the links end at 493, inside the 495 limit.
    const int left = regions[login_region::AccountLabel].left;
    const int room = width - 5 - left - 2 * kGap;
    const double scale = total > room ? double(room) / total : 1.0;
    int x = left;
    for (int k = 0; k < 3; ++k) {
        HotRect& r = regions[size_t(order[k])];
        const int w = int((std::max(needed[size_t(k)], r.right - r.left)) * scale);
        r.left = x;
        r.right = x + w;
        x += w + kGap;
    }
}

// Where regions overlap the lowest number wins: classic (250, 100) lies in 9 and 16 and gives 9.
// Empty regions never match.
int HitTest(const HotRegions& regions, QPoint point, bool newStyle)
{
    for (int i = 0; i < login_region::kCount; ++i) {
        if (!regions[i].Contains(point))
            continue;
        // These numbers come before the advertisement's, so without the mapping they would hide it
        // where they overlap.
        if (newStyle && (i == login_region::Language || i == login_region::EnvironmentLabel ||
                         i == login_region::EnvironmentCombo))
            return login_region::Advert;
        return i;
    }
    return -1;
}

bool IsCaptionPoint(const HotRegions& regions, QPoint p)
{
    // An empty network region excludes nothing, so its place drags the window when the button is
    // absent.
    return p.y() >= 0 && p.y() < login_region::kCaptionHeight && !regions[login_region::Minimise].Contains(p) &&
           !regions[login_region::Close].Contains(p) && !regions[login_region::Network].Contains(p);
}
