#pragma once
// The drawing tools' tests paint on a settable pane instead of a chart.

#include "chart/draw/settable_draw_host.h"

using FakeDrawHost = SettableDrawHost;
