#pragma once
// Whether a chart paints anything outside its own rectangle: the chart is
// painted (layers 0 to 2, unclipped) into a picture wider than itself on
// a colour no chart uses; ink beside it is a label the window would cut.
#include "app/config/config.h"
#include "platform/paint/dc.h"

#include <QImage>
#include <QPainter>

#include <functional>

namespace labels_inside {

constexpr int kBeside = 120;
const QColor kUnused(1, 2, 3);

// The price table: up to 8 integer digits with decimals, a price past 1e9
// and a negative one.
struct PriceRow {
    float price;
    int digits;
};
inline const PriceRow kPrices[] = {{1.09212f, 5}, {69782.391f, 3}, {12345678.0f, 2},
                                   {0.123456f, 6}, {1.5e9f, 3},    {-5.25f, 2}};
// From a chart of the minimum frame up to 2560 pixels wide.
inline const int kWidths[] = {420, 2560};

template <class Chart>
QImage PaintBeside(Chart& chart, int width, int height)
{
    QImage image(width + 2 * kBeside, height, QImage::Format_RGB32);
    image.fill(kUnused);
    QPainter painter(&image);
    painter.translate(kBeside, 0);
    paint::Dc dc(&painter);
    for (int layer = 0; layer < 3; ++layer)
        chart.OnDraw(layer, &dc);
    painter.end();
    return image;
}

// The first column beside the chart with ink, or -1.
inline int InkBeside(const QImage& image, int width)
{
    for (int x = 0; x < image.width(); ++x) {
        if (x >= kBeside && x < kBeside + width)
            continue;
        for (int y = 0; y < image.height(); ++y)
            if (image.pixelColor(x, y) != kUnused)
                return x - kBeside;
    }
    return -1000;
}

// Both skins, the dark one last.
inline void ForEachSkin(const std::function<void(int)>& run)
{
    for (int skin : {1, 0}) {
        GetConfig()->m_nSkin = skin;
        run(skin);
    }
}

}  // namespace labels_inside
