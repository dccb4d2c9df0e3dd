#pragma once
#include <QString>

// intraday-probe gallery: the tick lists from fixture ticks into
// DIR/<skin>/<language>/; 0 when every picture was written.
int RunTickListGallery(const QString& out);
