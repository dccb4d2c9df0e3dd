#pragma once
// The chart probe's view: a whole chart view (title strip, charts, indicator
// strip) over the bound stores, as the workspace opens one, painted
// offscreen into a PNG or shown in a window.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class CKLineView;
class CPopupMenu;
class IChartViewPaneFactory;

// The time-sharing and tick charts' factory, from the intraday charts'
// library the probe links (a later subsystem: declared here, defined there).
IChartViewPaneFactory* ProbeIntradayPaneFactory();

struct ChartViewShot {
    int32_t codeId = 0;
    int mode = 0;
    int width = 1000;
    int height = 600;
    // Empty: the view is shown in a window until it is closed; offscreen
    // (no window to close) it is only opened and read.
    QString file;
    // file is a folder: every skin and language into file/<skin>/<language>/.
    bool allLooks = false;
    // Sent in order as WM_COMMAND once the bars are in, each waited for.
    std::vector<int> commands;
    // The view's state (ChartViewStateLines) goes into the summary.
    bool printState = false;
    // The context menu of the view's mode (ContextMenuLines) goes into the summary.
    bool printMenu = false;
};

// Mode, K-line period and multiple, style, coordinate type, reversals, pane
// count, the main and sub-pane formulas and the overlay, one per line.
QStringList ChartViewStateLines(CKLineView& view);

// The menu as a right click would show it: one line per item, "id text",
// " [x]" when checked, sub-menus indented two blanks under their title;
// "(no menu)" for none.
QStringList ContextMenuLines(const CPopupMenu* menu);

// False with `error` set; `summary` gets what the view shows.
bool ShootChartView(const ChartViewShot& shot, QString& error, QStringList& summary);
