// quote-gallery while the quote list has no gallery of its own: the tile
// host's and the tiles' pictures only.
//   quote-gallery --out DIR
//   quote-gallery --out DIR --dealer DIR --account A --password P [--buy CODE --lots L]
#include "platform/app_paths.h"
#include "quote/tiles/tools/tile_host_pictures.h"
#include "quote/tiles/tools/tile_live_check.h"
#include "quote/tiles/tools/tile_pictures.h"
#include "ui/tools/gallery_out_dir.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString out = GalleryOutDir("quote-gallery --out DIR");
    if (out.isEmpty())
        return 2;
    // Reads the installation beside the program; writes nothing of a user's.
    QTemporaryDir data;
    platform::SetDataDirForTesting(data.path() + QLatin1Char('/'));
    TileLiveOptions live;
    if (ParseTileLiveOptions(QCoreApplication::arguments(), live))
        return RunTileLiveCheck(live);
    const int failed = WriteTileHostPictures(out) + WriteTilePictures(out);
    std::printf("tile host and tile pictures in %s\n", qPrintable(out));
    return failed == 0 ? 0 : 1;
}
