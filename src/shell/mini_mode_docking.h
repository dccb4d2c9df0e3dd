#pragma once
// Edge docking of the mini window, as geometry: where a dragged window
// snaps at the left, right or top edge of the screen, one step of the slide
// out of view (2 pixels stay) and back, what the mouse may do where, and the
// smallest size. Rectangles are in the screen's own coordinates (its top
// left at 0, 0), right and bottom exclusive. The window owns the state and
// the timers (mini_mode_window.h).
#include "platform/paint/gdi_rect.h"

#include <QPoint>
#include <QSize>

enum MiniDockSide { kDockNone = 0, kDockTop = 1, kDockLeft = 3, kDockRight = 4 };

// The side being dragged while sizing (the values of WM_SIZING).
enum MiniSizeSide {
    kSizeLeft = 1,
    kSizeRight,
    kSizeTop,
    kSizeTopLeft,
    kSizeTopRight,
    kSizeBottom,
    kSizeBottomLeft,
    kSizeBottomRight
};

// What the mouse does at a point of the window.
enum class MiniHitZone { Client, Caption, BottomRight, Right, Bottom };

struct MiniDockState {
    static constexpr int kEdge = 2;        // the window's top sits this far above the screen when docked
    static constexpr int kStrip = 2;       // pixels left on the screen when slid out
    static constexpr int kMinWidth = 200;
    static constexpr int kMinHeight = 400;
    static constexpr int kCaptionHeight = 32;

    int side = kDockNone;
    bool stretched = false;  // docked left or right at the full work height
    int savedHeight = 400;   // the height before stretching
    bool watching = false;   // the mouse watch (timer 1) runs
    bool slidingOut = false;
    bool idle = true;        // no slide runs; dragging and sizing only then
    int taskBarHeight = 30;

    bool Docked() const { return side != kDockNone; }
};

// The task bar's height: the screen's height less its available height, 30
// when they are the same.
int MiniTaskBarHeight(int screenHeight, int availableHeight);

// Snaps the proposed rectangle of a move: docks at the left (l <= 2), right
// (r >= screen width - 2) or top (t <= 1) edge, or undocks, restoring the
// height saved before stretching. Returns the rectangle to use; the caller
// stops the mouse watch when `state.watching` should end (stopWatch set).
paint::Rect SnapToScreenEdge(MiniDockState& state, paint::Rect proposed, int currentHeight, QSize screen,
                             bool* stopWatch);

// One step of the slide (out or in by state.slidingOut) of a tenth of the
// size; at the end `idle` is set. False, and nothing changes, when not docked.
bool MiniSlideStep(MiniDockState& state, paint::Rect& rect, QSize screen);

// Corrects a proposed sizing rectangle to at least 200 x 400 by the side being dragged.
void ClampMiniModeSize(int side, paint::Rect& rect);

// The zone at a client point: the caption (outside the three title buttons)
// and the sizing edges only while idle, the edges only while not docked.
MiniHitZone MiniHitTest(const MiniDockState& state, QPoint point, QSize client);
