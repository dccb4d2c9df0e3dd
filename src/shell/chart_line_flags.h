#pragma once
// The chart line flags: whether the chart views draw the bid and ask price
// lines, the deal lines, their average and the pending-order lines. One set
// for the whole process, named after their habit keys in [ChartParas] of
// the user's settings; the page layout applies them to every new chart and
// the chart tool strip switches them on every chart view of the page.

#include <vector>

class IChartViewWnd;

struct ChartLineFlags {
    int DealLine = 0;
    int DealAverageLine = 0;
    int ConsignLine = 0;
    int AskPrice = 1;
    int BidPrice = 1;
};

ChartLineFlags& GetChartLineFlags();
// "BidPrice" and "AskPrice", the current values as defaults.
void LoadBidAskLineFlags();
// "DealLine", "DealAverageLine" and "ConsignLine", default 0.
void LoadTradeLineFlags();
// Writes one flag (0 or 1) to [ChartParas] of the user's settings.
void WriteChartLineFlag(const char* key, int value);

// The chart views of the main view's page, in the order of its pane
// registry; empty without a main view.
std::vector<IChartViewWnd*> PageChartViews();
// The position lines and with them the pending-order lines, on every chart
// view of the page; both flags written.
void ShowDealLines(int on);
// The position average-price line on every chart view; the flag written.
void ShowDealAverageLine(int on);
