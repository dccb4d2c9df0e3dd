#pragma once
// The chart probe's chart over the bound stores: the bars of a product loaded
// as the chart view loads them, and the whole chart painted offscreen into
// a PNG with the formulas asked for.
#include <QPoint>
#include <QString>
#include <QStringList>

#include <cstdint>

class CKLineWnd;

// Waits for the bars the chart asked for (notice 6) until the history
// server has been quiet for a second; false when none came in 30 s.
bool LoadChartBars(CKLineWnd& chart, int32_t codeId);

struct ChartShot {
    int32_t codeId = 0;
    int period = 5;
    int width = 1000;
    int height = 600;
    // Main-chart formulas go to the price pane, the others to sub-panes 1..4
    // in order; empty keeps the chart's own choice.
    QStringList indicators;
    bool cursor = false;
    QPoint cursorAt;
    QString file;
};

// False with `error` set; `summary` gets one line per pane.
bool ShootChart(const ChartShot& shot, QString& error, QStringList& summary);
