#pragma once
// The offscreen host a dealer test draws one chart in: the host's size, the
// three layers a chart paints on, and the chart filling it. The chart must
// outlive the host.
#include "ui/virtual/virtual_screen.h"

namespace intraday_dealer {

inline void HostChart(CVirtualScreen& host, CVirtualWnd* chart)
{
    host.resize(900, 500);
    for (int layer = 0; layer < 3; ++layer)
        host.CreateLayer(layer);
    host.AddVirtualWnd(chart, nullptr, true, paint::Rect(0, 0, 900, 500));
}

}  // namespace intraday_dealer
