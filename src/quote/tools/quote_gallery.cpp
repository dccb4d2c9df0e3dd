// The quote gallery (trader-gallery --only quote --out DIR): the quote grid from fixture stores, in both skins
// and three languages, as DIR/<skin>/<language>/<page>.png: "quote-grid" is
// a currency list (kind 8) with the lots column, a product without a quote,
// a raised and a lowered price; "quote-grid-kinds" a favourites block of
// kinds 1, 2, 3 and 8; "quote-list" and "quote-list-tiles" the quote list
// view on its currency tab; beside them the tile host's and the tiles' pictures.
//   trader-gallery --only quote --out DIR --dealer DIR --account A --password P [--buy CODE --lots L]
// logs in to that dealer, writes tiles-live.png and may click a tile's buy button.
//   trader-gallery --only quote --out DIR --dealer DIR --account A --password P --list KEY [--row N --sort C]
// shows that list of the dealer in the quote list view with row N at the top,
// sorted by a click on the header of grid column C, writes
// quote-list-live-grid.png and quote-list-live-tiles.png and prints the rows.
#include "quote/tools/quote_gallery.h"
#include "app/catalogues/stock_public.h"
#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/config_blobs/config_steps.h"
#include "app/config_blobs/config_store.h"
#include "app/lang/lang_public.h"
#include "libs/clientstore/client_store.h"
#include "platform/app_paths.h"
#include "quote/tiles/tools/tile_host_pictures.h"
#include "quote/tiles/tools/tile_live_check.h"
#include "quote/tiles/tools/tile_pictures.h"
#include "quote/tools/quote_grid_fixture.h"
#include "quote/view/tools/report_view_live_check.h"
#include "quote/view/tools/report_view_pictures.h"
#include "trade/store/trade_data.h"
#include "ui/grid/grid_ctrl.h"
#include "ui/tools/gallery_out_dir.h"
#include "ui/tools/gallery_picture_saver.h"
#include "ui/tools/gallery_skin_language.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

using namespace quote_fixture;

namespace {

void Apply(int skin, int lang)
{
    ApplyGallerySkinAndLanguage(skin, lang);
    // The shipped colour schemes and fonts, as the terminal loads them.
    LoadDefaultConfigBlobs(*GetConfig());
    GetStockPublic()->Init();
}

QImage ForexPicture(const GalleryLists& lists)
{
    const ColumnList columns = {{8, 110}, {0, 80}, {3, 80},  {2, 80},  {21, 50}, {1, 80},  {4, 70},  {14, 85},
                                {10, 80}, {11, 80}, {30, 60}, {15, 90}, {16, 90}, {5, 150}};
    GridView view(QSize(1240, 30 * (static_cast<int>(lists.forex.size()) + 1) + 2));
    view.SetUp(columns, static_cast<int>(lists.forex.size()));
    const PageTabInfo tab{QStringLiteral("forex"), 0, static_cast<int>(kForexKey)};
    view.Refill(tab, true);
    MoveGalleryPrices(lists);
    view.Refill(tab, false);
    view.Manager().Grid()->SelectRows(CCellID(4, 0));
    QCoreApplication::processEvents();
    return view.View().grab().toImage();
}

QImage KindsPicture(const GalleryLists& lists)
{
    const ColumnList columns = {{0, 70},  {8, 110}, {1, 80}, {2, 80},  {3, 80},    {4, 70},  {14, 85},
                                {17, 85}, {6, 70},  {7, 70}, {12, 85}, {1046, 60}, {5, 150}};
    GridView view(QSize(1180, 30 * (static_cast<int>(lists.mixed.size()) + 1) + 2));
    view.SetUp(columns, static_cast<int>(lists.mixed.size()));
    const PageTabInfo tab{GalleryBlockName(), 0, 255};
    view.Refill(tab, true);
    view.Refill(tab, false);
    QCoreApplication::processEvents();
    return view.View().grab().toImage();
}

}  // namespace

int RunQuoteGallery()
{
    const QString out = GalleryOutDir("trader-gallery --only quote --out DIR");
    if (out.isEmpty())
        return 2;
    // Reads the installation beside the program; writes nothing of a user's.
    QTemporaryDir data;
    platform::SetDataDirForTesting(data.path() + QLatin1Char('/'));
    // The live checks show the shipped columns, colours and fonts, in English.
    Apply(0, 2);
    ReportViewLiveOptions listLive;
    listLive.outDir = out;
    if (ParseReportViewLiveOptions(QCoreApplication::arguments(), listLive))
        return RunReportViewLiveCheck(listLive);
    TileLiveOptions live;
    if (ParseTileLiveOptions(QCoreApplication::arguments(), live))
        return RunTileLiveCheck(live);

    SetConfigStore(CClientStore::GetInstance());
    GalleryPictureSaver save;
    for (int skin : GallerySkins()) {
        for (int lang : GalleryLanguages()) {
            Apply(skin, lang);
            ResetStores();
            GetTradeData()->Settings().tradeMode = 1;
            const GalleryLists lists = BuildGalleryStores(lang);
            const QString dir = GallerySkinLanguageDir(out, skin, lang);
            QDir().mkpath(dir);
            save(ForexPicture(lists), QDir(dir).filePath(QStringLiteral("quote-grid.png")));
            save(KindsPicture(lists), QDir(dir).filePath(QStringLiteral("quote-grid-kinds.png")));
            WriteReportViewPictures(dir, save);
        }
    }
    save.failed += WriteTileHostPictures(out) + WriteTilePictures(out);
    ReleaseStores();
    SetConfigStore(nullptr);
    CClientStore::ReleaseInstance();
    std::printf("%d pictures in %s\n", save.written, qPrintable(out));
    return save.failed == 0 ? 0 : 1;
}
