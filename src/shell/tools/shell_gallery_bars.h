#pragma once
// The gallery's pictures of the status bar and the tool bar.
#include <QImage>

// The status bar disconnected, connected, with a trade notice, at 1,500 and
// 1,501 pixels (the background in one stretch, then two), stacked.
QImage StatusBarPicture();
// The frame's tool bar at a width; with the overflow drop-down below it
// while buttons wait there.
QImage ToolBarPicture(int width);
