/*
 * Renders the tile host with placeholder tiles into one PNG for each skin. Each picture sets an
 * unscrolled host of 10 tiles beside one of 40 tiles scrolled down two rows. The skin is global
 * state, so WriteTileHostPictures switches it for each pass and puts it back at the end.
 */
#include "quote/tiles/tools/tile_host_pictures.h"

#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "quote/tiles/tools/placeholder_tile.h"
#include "quote/tiles/trade_virtual_wnd.h"
#include "ui/grid/grid_types.h"
#include "ui/tools/gallery_picture_saver.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr QSize kHostSize(850, 600);
constexpr int kSpacing = 10;

// A host with count placeholder tiles scrolled down by rows, drawn.
QImage HostPicture(int count, int rowsDown)
{
    CTradeVirtualWnd host;
    host.setAttribute(Qt::WA_DontShowOnScreen);
    host.m_nTileWidth = 198;
    host.m_nTileHeight = 130;
    host.m_nScrollBarTopInset = 12;
    host.m_nTileCount = count;
    std::vector<std::unique_ptr<CPlaceholderTile>> tiles;
    for (int i = 0; i < count; ++i) {
        // The vector owns the tiles and the host gets raw pointers, in the same order as the
        // numbers the tiles show.
        tiles.push_back(std::make_unique<CPlaceholderTile>(i));
        tiles.back()->Create(&host, 198, 130, nullptr);
        host.m_children.push_back(tiles.back().get());
    }
    host.Create(QRect(QPoint(0, 0), kHostSize), nullptr);
    QCoreApplication::processEvents();
    host.RecalcLayout();
    // Selection and scrolling follow the layout, which places the tiles they act on. The scroll
    // position is in pixels, so rows are multiplied by tile height plus gap.
    host.SetSelectedTile(0);
    host.OnVScroll(SB_THUMBTRACK, rowsDown * (host.m_nTileHeight + host.m_nVertGap));
    QCoreApplication::processEvents();
    return host.grab().toImage();
}

}  // namespace

int WriteTileHostPictures(const QString& dir)
{
    QDir().mkpath(dir);
    const char* const skins[] = {"dark", "light"};
    const int keptSkin = GetColorManager()->m_nSkin;
    GalleryPictureSaver save;
    for (int skin = 0; skin < 2; ++skin) {
        GetColorManager()->m_nSkin = skin;
        // Both the colour manager and the configuration hold a skin, and they are kept equal so
        // the host and the tiles draw alike.
        GetConfig()->m_nSkin = skin;
        QImage picture(kHostSize.width() * 2 + kSpacing, kHostSize.height(), QImage::Format_RGB32);
        picture.fill(skin == 1 ? Qt::white : Qt::black);
        {
            // The inner block ends the painter before the image is saved.
            QPainter p(&picture);
            p.drawImage(0, 0, HostPicture(10, 0));
            p.drawImage(kHostSize.width() + kSpacing, 0, HostPicture(40, 2));
        }
        const QString path = QDir(dir).filePath(QStringLiteral("tile-host-%1.png").arg(skins[skin]));
        save(picture, path);
    }
    GetColorManager()->m_nSkin = keptSkin;
    GetConfig()->m_nSkin = keptSkin;
    return save.failed;
}
