// The gallery's tile host pictures are written for both skins.
#include "quote/tiles/tools/tile_host_pictures.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(TileHostPictures, BothSkinsAreWritten)
{
    QTemporaryDir dir;
    ASSERT_EQ(WriteTileHostPictures(dir.path()), 0);
    for (const char* skin : {"dark", "light"}) {
        const QImage picture(dir.filePath(QStringLiteral("tile-host-%1.png").arg(skin)));
        EXPECT_EQ(picture.size(), QSize(1710, 600)) << skin;
    }
}
