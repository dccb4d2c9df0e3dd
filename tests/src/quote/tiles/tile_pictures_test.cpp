// The gallery's tile pictures are written per skin and language, and the
// fixture products leave the trade store afterwards.
#include "quote/tiles/tools/tile_pictures.h"

#include "trade/store/trade_data.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(TilePictures, BothSkinsAndLanguagesAreWritten)
{
    QTemporaryDir dir;
    const size_t products = GetTradeData()->ProductsByCode().size();
    ASSERT_EQ(WriteTilePictures(dir.path()), 0);
    for (const char* name : {"dark-zh_CN", "dark-en", "light-zh_CN", "light-en"}) {
        const QImage picture(dir.filePath(QStringLiteral("tiles-%1.png").arg(name)));
        EXPECT_EQ(picture.size(), QSize(822, 278)) << name;
    }
    EXPECT_EQ(GetTradeData()->ProductsByCode().size(), products);
}
