/*
 * Works out where the mini window goes, on plain rectangles and a MiniDockState, without touching
 * a window, a timer or a screen. A proposed move goes through SnapToScreenEdge, which sets the
 * docked side. MiniSlideStep then shifts a docked rectangle by one step per call until it sets
 * idle, and MiniHitTest reads side and idle to decide whether dragging or sizing is offered. The
 * caller keeps one state across the calls and applies the resulting rectangles itself.
 */
#include "shell/mini_mode_docking.h"

int MiniTaskBarHeight(int screenHeight, int availableHeight)
{
    // A screen 1080 high with 1050 available gives 30; a difference of 0 or less becomes 30 too.
    const int height = screenHeight - availableHeight;
    return height > 0 ? height : 30;
}

paint::Rect SnapToScreenEdge(MiniDockState& state, paint::Rect r, int currentHeight, QSize screen, bool* stopWatch)
{
    *stopWatch = false;
    const int w = r.Width(), h = r.Height();
    const int cx = screen.width(), cy = screen.height();
    const int edge = MiniDockState::kEdge;
    // Left is tested before right and both before top, so a window dragged into an upper corner
    // docks at the side.
    if (r.left <= 2 || r.right >= cx - 2) {
        // Saved at the first snap only: on later moves along the edge currentHeight is the
        // stretched height and would overwrite the one to restore.
        if (!state.stretched)
            state.savedHeight = currentHeight;
        const bool left = r.left <= 2;
        r = left ? paint::Rect(0, -edge, w, cy - state.taskBarHeight)
                 : paint::Rect(cx - w, -edge, cx, cy - state.taskBarHeight);
        state.stretched = true;
        state.side = left ? kDockLeft : kDockRight;
        return r;
    }
    if (r.top <= 1) {
        r.top = -edge;
        r.bottom = h - edge;
        state.side = kDockTop;
        return r;
    }
    if (state.stretched) {
        r.bottom = r.top + state.savedHeight;
        state.stretched = false;
    }
    if (state.watching)
        *stopWatch = true;
    state.side = kDockNone;
    return r;
}

bool MiniSlideStep(MiniDockState& s, paint::Rect& r, QSize screen)
{
    if (!s.Docked())
        return false;
    const int w = r.Width(), h = r.Height();
    const int cx = screen.width(), cy = screen.height();
    const int strip = MiniDockState::kStrip, edge = MiniDockState::kEdge;
    bool end = false;
    switch (s.side) {
    case kDockTop:
        // One edge moves by the step and the other is derived from it, which keeps the size. At h
        // = 400 the step is 40: bottom goes 398, 358 and so on to 38, then -2, which is held at 2
        // and ends the slide.
        if (s.slidingOut) {
            r.bottom -= h / 10;
            if (r.bottom <= strip) {
                r.bottom = strip;
                end = true;
            }
            r.top = r.bottom - h;
        } else {
            r.top += h / 10;
            if (r.top >= -edge) {
                r.top = -edge;
                end = true;
            }
            r.bottom = r.top + h;
        }
        break;
    case kDockLeft:
        if (s.slidingOut) {
            r.right -= w / 10;
            if (r.right <= strip) {
                r.right = strip;
                end = true;
            }
        } else {
            r.right += w / 10;
            if (r.right >= w) {
                r.right = w;
                end = true;
            }
        }
        r.left = r.right - w;
        break;
    case kDockRight:
        if (s.slidingOut) {
            r.left += w / 10;
            if (r.left >= cx - strip) {
                r.left = cx - strip;
                end = true;
            }
        } else {
            r.left -= w / 10;
            if (r.left <= cx - w) {
                r.left = cx - w;
                end = true;
            }
        }
        r.right = r.left + w;
        break;
    default:
        return false;
    }
    if (s.side == kDockLeft || s.side == kDockRight) {
        r.top = -edge;
        r.bottom = cy - s.taskBarHeight;
    }
    if (end)
        s.idle = true;
    return true;
}

void ClampMiniModeSize(int side, paint::Rect& r)
{
    constexpr int kW = MiniDockState::kMinWidth, kH = MiniDockState::kMinHeight;
    const bool narrow = r.Width() < kW, low = r.Height() < kH;
    if (!narrow && !low)
        return;
    const bool left = side == kSizeLeft || side == kSizeTopLeft || side == kSizeBottomLeft;
    const bool right = side == kSizeRight || side == kSizeTopRight || side == kSizeBottomRight;
    const bool top = side == kSizeTop || side == kSizeTopLeft || side == kSizeTopRight;
    const bool bottom = side == kSizeBottom || side == kSizeBottomLeft || side == kSizeBottomRight;
    // A side of its own corrects its own direction even when only the other
    // one is short; a corner corrects only what is short.
    const bool corner = (left || right) && (top || bottom);
    // The edge opposite the dragged one stays put. A bottom-right drag to 150 x 500 is narrow but
    // not low: right becomes left + 200, bottom is untouched.
    if (left && (narrow || !corner))
        r.left = r.right - kW;
    if (right && (narrow || !corner))
        r.right = r.left + kW;
    if (top && (low || !corner))
        r.top = r.bottom - kH;
    if (bottom && (low || !corner))
        r.bottom = r.top + kH;
}

MiniHitZone MiniHitTest(const MiniDockState& s, QPoint p, QSize client)
{
    const int w = client.width(), h = client.height();
    const int x = p.x(), y = p.y();
    // The close, minimise and back buttons: x from W-77 to W-2, y 1 to 26.
    const bool inTitleButtons = x >= w - 77 && x < w - 2 && y >= 1 && y < 26;
    if (s.idle && x >= 0 && x < w && y >= 0 && y < MiniDockState::kCaptionHeight && !inTitleButtons)
        return MiniHitZone::Caption;
    // The corner is tested first because the bottom strip overlaps it. In a 300 x 500 window it
    // covers x 295 to 299 and y 495 to 499.
    if (s.idle && !s.Docked()) {
        if (paint::Rect(w - 5, h - 5, w, h).Contains(x, y))
            return MiniHitZone::BottomRight;
        if (paint::Rect(w - 2, 100, w, h - 5).Contains(x, y))
            return MiniHitZone::Right;
        if (paint::Rect(1, h - 2, w - 1, h).Contains(x, y))
            return MiniHitZone::Bottom;
    }
    return MiniHitZone::Client;
}
