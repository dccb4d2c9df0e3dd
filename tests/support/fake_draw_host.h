#pragma once
// The drawing tools' tests paint on a settable pane instead of a chart,
// with an element axis for the conversion between model points and pixels.

#include "chart/draw/element_axis_draw_host.h"

using FakeDrawHost = ElementAxisDrawHost;
