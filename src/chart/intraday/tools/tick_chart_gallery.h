#pragma once
#include <QString>

// The intraday gallery: the tick chart from fixture ticks into
// DIR/<skin>/<language>/; 0 when every picture was written.
int RunTickChartGallery(const QString& out);
