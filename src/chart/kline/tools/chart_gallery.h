#pragma once
// chart-probe gallery --out DIR: the K-line chart's pictures in
// DIR/<skin>/<language>/. 0 when every picture was written.

#include <QString>

int RunChartGallery(const QString& out);
