#pragma once
// The chart line flags: whether the chart views draw the bid and ask price
// lines, the deal lines, their average and the pending-order lines. One set
// for the whole process, named after their habit keys in [ChartParas] of
// the user's settings; the page layout applies them to every new chart.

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
