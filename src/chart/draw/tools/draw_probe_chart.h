#pragma once
// The draw probe's commands on a whole chart view bound to a dealer folder
// (drawing files under TRADER_DATA_DIR, in the user's folder):
//   draw --dealer DIR --user NAME place CODE --kind kline|fenshi|tick
//              [--period P] [--tool T] [--at X,Y]... [--move X,Y]...
//              [--drag X,Y:X,Y]... [--size WxH] [--skin 0|1] [--shot FILE]
// opens the view offscreen, arms tool T through its palette command and
// sends the steps in order to the view's host window as mouse events, in
// the chart's own pixels: --at moves there, presses and releases; --move
// only moves; --drag presses and releases at the first point and again at
// the second (a move or a reshape). It prints the file of pane 0 and the
// objects in it; --shot writes the view as it then looks (previews and
// handles included) as a PNG.
//   draw --dealer DIR --user NAME list CODE --kind K [--period P]
// prints the objects each pane loaded, with their model and pixel points.
//   draw ... text CODE "TEXT" --kind K --at X,Y [--colour RRGGBB]
// places a text object; the text dialog answers TEXT (and the colour).
//   draw ... edit CODE --kind K --object N [--begin-price P] [--colour RRGGBB]
//   draw ... delete CODE N --kind K
// hover pane 0's object N, open the object menu with the right button and
// choose properties (the dialog answers the price and colour given) or
// delete; --menu-shot FILE writes the view with the menu open.
//   draw ... delete-all CODE --kind K
// runs the menu's delete-all command on the view.
// Each takes --period, --size, --skin, --shot and --switch-skin S (a skin
// switch after the command, before the shot), and prints as place does.
// Malformed points, tools, kinds, periods, numbers or colours exit 2.

#include "platform/colorref.h"

#include <QStringList>

// True when the arguments ask for place or list.
bool IsDrawProbeChartCommand(const QStringList& args);
// The exit code.
int RunDrawProbeChartCommand(QStringList args);
// RRGGBB (six hex digits) as the colour settings keep it (0x00BBGGRR).
bool ParseProbeColour(const QString& text, COLORREF& out);
