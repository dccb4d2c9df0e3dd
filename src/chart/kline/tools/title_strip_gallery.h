#pragma once
// The chart gallery also paints the chart title strip: each mode at the
// widths where its buttons start to go into the overflow menu, in
// DIR/<skin>/<language>/title-strip-*.png. 0 when every picture was written.

#include <QString>

int RunTitleStripGallery(const QString& out);
