/*
 * Paints a small red pill with white lettering and returns it with its file name. Drawing the text
 * needs a QGuiApplication to exist already.
 */
#include "ui/images/web_pictures.h"

#include <QFont>
#include <QPainter>

namespace images {

namespace {

QImage NewMark()
{
    QImage image(28, 14, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xE0, 0x48, 0x48));
    // The radius is half the 13-pixel height, which makes both ends full half circles.
    p.drawRoundedRect(QRectF(0.5, 0.5, 27, 13), 6.5, 6.5);
    QFont font(QStringLiteral("DejaVu Sans"));
    // A pixel size keeps the lettering independent of the screen's resolution setting.
    font.setPixelSize(9);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 28, 14), Qt::AlignCenter, QStringLiteral("NEW"));
    return image;
}

}  // namespace

std::vector<std::pair<QString, QImage>> WebPictures()
{
    std::vector<std::pair<QString, QImage>> pictures;
    pictures.emplace_back(QStringLiteral("webdlg/images/new.png"), NewMark());
    return pictures;
}

}  // namespace images
