#pragma once
#include <QString>

// The intraday gallery: the time-sharing chart from fixture minutes into
// DIR/<skin>/<language>/; 0 when every picture was written.
int RunTimeSharingGallery(const QString& out);
// The chart colours of the skin's default scheme where they differ.
void SetChartColoursOfSkin(int skin);
