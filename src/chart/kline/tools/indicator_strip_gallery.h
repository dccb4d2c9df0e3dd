#pragma once
// The chart gallery also paints the indicator switch strip at 444 pixels
// (five formulas, six with ">>", none; the first and the second set
// active) and the title strip's product menu over a fixture dictionary, in
// DIR/<skin>/<language>/indicator-strip-*.png and product-menu.png.
// 0 when every picture was written.

#include <QString>

int RunIndicatorStripGallery(const QString& out);
