#pragma once
// The login window's 23 hot regions: where its drawn elements and child
// controls sit in each style, which region a point falls in, and which
// points drag the window. Pure functions of the client width.

#include <QPoint>
#include <QRect>

#include <array>

namespace login_region {
constexpr int kCount = 23;
constexpr int Minimise = 0;
constexpr int Close = 1;
constexpr int Language = 4;
constexpr int Title = 7;
constexpr int AccountLabel = 9;
constexpr int PasswordLabel = 10;
constexpr int AccountCombo = 11;
constexpr int PasswordEdit = 12;
constexpr int Remember = 13;
constexpr int LoginButton = 14;
constexpr int Status = 15;
constexpr int EnvironmentLabel = 16;
constexpr int EnvironmentCombo = 17;
constexpr int GuestLink = 18;
constexpr int FirstLink = 19;
constexpr int SecondLink = 20;
constexpr int Advert = 21;
// The network settings button, left of minimise, while a dialog is registered.
constexpr int Network = 22;
// The band at the top of the window that drags it.
constexpr int kCaptionHeight = 40;
}  // namespace login_region

// A rectangle with exclusive right and bottom edges, as the window system
// keeps them: (left, top) is inside, (right, bottom) is not.
struct HotRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(QPoint p) const { return p.x() >= left && p.x() < right && p.y() >= top && p.y() < bottom; }
    QRect ToQRect() const { return QRect(left, top, right - left, bottom - top); }
    bool operator==(const HotRect&) const = default;
};

using HotRegions = std::array<HotRect, login_region::kCount>;

// withNetwork: the caption's network button is there.
HotRegions LayoutClassic(int width, bool withNetwork = false);
HotRegions LayoutNewStyle(int width, bool withNetwork = false);

// The classic style's three links under the login button, left to right
// (first, guest, second), for captions needing these widths (icon and
// text): as laid out when each fits its region, else spread over the band
// right of the login panel's left edge, narrowed alike when even that is short.
void FitClassicLinks(HotRegions& regions, int width, const std::array<int, 3>& needed);

// The first region containing the point, -1 for none; the new style reports
// the language and environment regions (4, 16, 17) as the advertisement (21).
int HitTest(const HotRegions& regions, QPoint point, bool newStyle);

// True where a press drags the window: the top band, outside the caption buttons.
bool IsCaptionPoint(const HotRegions& regions, QPoint clientPoint);
