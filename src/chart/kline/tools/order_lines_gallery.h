#pragma once
// The gallery's pages of the order lines: a position with its stops, a
// pending order with its take-profit, both averages and the price tags,
// with the price axis on either side, and a stop-loss line being dragged
// (its ghost over the chart). Each page fills the trade store it needs.
#include <QString>

#include <functional>
#include <vector>

class CKLineWnd;

struct OrderLineGalleryPage {
    QString name;
    std::function<void(CKLineWnd&)> setUp;  // before the chart's layout
    std::function<void(CKLineWnd&)> after;  // once the chart is laid out
};

std::vector<OrderLineGalleryPage> OrderLineGalleryPages();
// Unlinks the pages' order lines from the chart that goes.
void ReleaseOrderLineGallery();
