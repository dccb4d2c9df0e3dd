#pragma once
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class CVirtualScreen;
class CVirtualWnd;
struct GalleryCount;

// One page of the intraday gallery: its size and the panes it adds to
// the host (kept in panes, which outlive the host).
struct IntradayGalleryPage {
    QString name;
    int width, height;
    std::function<void(CVirtualScreen&, std::vector<std::unique_ptr<CVirtualWnd>>&)> setUp;
};

// The intraday gallery: the tick lists and the side panels from fixture
// ticks and quotes into DIR/<skin>/<language>/; 0 when every picture was
// written.
int RunTickListGallery(const QString& out);

// The side panel pages (side_panel_gallery.cpp) and their fixture quotes,
// the last price at `last`.
std::vector<IntradayGalleryPage> SidePanelGalleryPages();
void PutSidePanelQuotes(float last);
// The quick-trade panel pages (quick_trade_gallery.cpp), over the side
// panels' quotes.
std::vector<IntradayGalleryPage> QuickTradeGalleryPages();
// The tick-list page (tick_list_view_gallery.cpp), small list and full list.
void SaveTickListViewPages(const QString& dir, GalleryCount& count);

// trader-gallery --only intraday: the tick lists, side panels, quick-trade
// pages, time-sharing and tick charts into the folder after --out; the exit
// code.
int RunIntradayGalleries();
