#pragma once
// The K-line chart's pictures in DIR/<skin>/<language>/. 0 when every
// picture was written.

#include <QString>

int RunChartGallery(const QString& out);

// trader-gallery --only chart: the chart, its title strips and its
// indicator strips into the folder after --out; the exit code.
int RunChartGalleries();
