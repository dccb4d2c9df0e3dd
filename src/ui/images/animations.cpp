/*
 * Draws loading animations frame by frame and returns them as finished GIF bytes with their file
 * paths. Each drawing function builds a small palette, paints its frames with QPainter, lets
 * FrameFromImage map the pixels to palette entries and hands the lot to EncodeGif. One palette
 * serves both steps of an animation, because the frames hold indices into it.
 */
#include "ui/images/animations.h"

#include "ui/images/gif_writer.h"

#include <QImage>
#include <QPainter>

#include <cmath>

namespace images {

namespace {

// Shades from the background to the accent: the palette of one animation.
std::vector<QRgb> Ramp(QColor back, QColor accent, int steps)
{
    std::vector<QRgb> palette;
    for (int i = 0; i < steps; ++i) {
        // A single step would divide by zero, so it yields the accent itself. Otherwise entry 0 is
        // exactly the background and the last entry the accent.
        const double t = steps == 1 ? 1.0 : static_cast<double>(i) / (steps - 1);
        palette.push_back(qRgb(static_cast<int>(back.red() + (accent.red() - back.red()) * t),
                               static_cast<int>(back.green() + (accent.green() - back.green()) * t),
                               static_cast<int>(back.blue() + (accent.blue() - back.blue()) * t)));
    }
    return palette;
}

// Twelve dots round a circle, the brightest one moving on each frame.
QByteArray Spinner(int size, QColor back, QColor accent, int delay)
{
    const std::vector<QRgb> palette = Ramp(back, accent, 16);
    std::vector<GifFrame> frames;
    constexpr int kDots = 12;
    for (int f = 0; f < kDots; ++f) {
        QImage img(size, size, QImage::Format_RGB32);
        img.fill(back);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const double r = size * 0.36, dot = std::max(2.0, size * 0.08);
        for (int i = 0; i < kDots; ++i) {
            // Adding kDots keeps the remainder from going negative. In frame f dot f has age 0 and
            // takes entry 15, the accent; the dot just ahead has age 11 and takes 15 - 143 / 12 =
            // 4.
            const int age = (f - i + kDots) % kDots;
            p.setBrush(QColor(palette[static_cast<size_t>(std::max(2, 15 - age * 13 / kDots))]));
            const double a = 2 * M_PI * i / kDots - M_PI / 2;
            p.drawEllipse(QPointF(size / 2.0 + r * std::cos(a), size / 2.0 + r * std::sin(a)), dot, dot);
        }
        p.end();
        frames.push_back(FrameFromImage(img, palette, delay));
    }
    return EncodeGif(size, size, palette, frames);
}

// A track with a bright block running along it.
QByteArray RunningBar(int width, int height, QColor back, QColor track, QColor accent, int delay)
{
    std::vector<QRgb> palette = Ramp(track, accent, 14);
    // With the background in front and white behind, the 14 shades become 16 entries, which fills
    // a GIF colour table without padding.
    palette.insert(palette.begin(), back.rgb());
    palette.push_back(qRgb(255, 255, 255));
    std::vector<GifFrame> frames;
    constexpr int kFrames = 20;
    for (int f = 0; f < kFrames; ++f) {
        QImage img(width, height, QImage::Format_RGB32);
        img.fill(back);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(track);
        p.drawRoundedRect(QRectF(0.5, 0.5, width - 1.0, height - 1.0), height / 2.0, height / 2.0);
        const int block = width / 4;
        // The block starts just outside the left edge and would leave the right one at frame 20,
        // so the loop has no jump. At width 220 the block is 55 wide and x runs from -55 to 206.
        const int x = (width + block) * f / kFrames - block;
        QLinearGradient g(x, 0, x + block, 0);
        g.setColorAt(0, track);
        g.setColorAt(0.5, accent);
        g.setColorAt(1, track);
        p.setBrush(g);
        p.setClipRect(QRect(0, 0, width, height));
        p.drawRoundedRect(QRectF(x, 1, block, height - 2.0), (height - 2) / 2.0, (height - 2) / 2.0);
        p.end();
        frames.push_back(FrameFromImage(img, palette, delay));
    }
    return EncodeGif(width, height, palette, frames);
}

}  // namespace

std::vector<std::pair<QString, QByteArray>> Animations()
{
    const QColor chartBack(12, 14, 20), accent(64, 150, 255), lightBack(246, 247, 250);
    return {
        {QStringLiteral("load.gif"), Spinner(48, chartBack, accent, 8)},
        {QStringLiteral("linking.gif"), RunningBar(220, 8, QColor(24, 28, 36), QColor(44, 52, 66), accent, 5)},
        {QStringLiteral("linking2.gif"), RunningBar(220, 8, lightBack, QColor(214, 220, 230), accent, 5)},
        {QStringLiteral("img/loading.gif"), Spinner(32, QColor(24, 28, 36), accent, 8)},
    };
}

}  // namespace images
