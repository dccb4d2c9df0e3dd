#pragma once
// chart-probe view: a whole chart view (title strip, charts, indicator
// strip) over the bound stores, as the workspace opens one, painted
// offscreen into a PNG or shown in a window.
#include <QString>
#include <QStringList>

#include <cstdint>

struct ChartViewShot {
    int32_t codeId = 0;
    int mode = 0;
    int width = 1000;
    int height = 600;
    // Empty: the view is shown in a window until it is closed.
    QString file;
    // file is a folder: every skin and language into file/<skin>/<language>/.
    bool allLooks = false;
};

// False with `error` set; `summary` gets what the view shows.
bool ShootChartView(const ChartViewShot& shot, QString& error, QStringList& summary);
