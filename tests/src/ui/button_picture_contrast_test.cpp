// The coloured button pictures carry white captions and glyphs: white must
// read at least 3:1 on every pixel of their faces, in every state but the
// disabled one.
#include "ui/images/image_painters.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

double Luminance(QRgb c)
{
    const auto channel = [](int v) {
        const double x = v / 255.0;
        return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

double WhiteOn(QRgb c) { return 1.05 / (Luminance(c) + 0.05); }

QRect StateRect(const images::ImageSpec& spec, int i)
{
    const int n = std::max(1, spec.states);
    return spec.vertical ? QRect(0, i * (spec.height / n), spec.width, spec.height / n)
                         : QRect(i * (spec.width / n), 0, spec.width / n, spec.height);
}

}  // namespace

TEST(ButtonPictureContrastTest, WhiteReadsOnEveryColouredFace)
{
    int checked = 0;
    for (const images::ImageSpec& spec : images::ImageTable()) {
        if (spec.style != images::Style::Buttons || spec.tone == images::Tone::Neutral)
            continue;
        images::ImageSpec face = spec;
        face.glyph = images::Glyph::None;  // the white glyph is what must read
        const QImage image = images::RenderImage(face).convertToFormat(QImage::Format_ARGB32);
        for (int i = 0; i < spec.states; ++i) {
            const int look = i < int(spec.looks.size()) ? spec.looks[size_t(i)] : std::min(i, 3);
            if (look == 3)
                continue;
            const QRect inside = StateRect(spec, i).adjusted(2, 2, -2, -2);  // inside the border
            double worst = 21.0;
            for (int y = inside.top(); y <= inside.bottom(); ++y)
                for (int x = inside.left(); x <= inside.right(); ++x)
                    if (qAlpha(image.pixel(x, y)) == 255)
                        worst = std::min(worst, WhiteOn(image.pixel(x, y)));
            EXPECT_GE(worst, 3.0) << spec.file.toStdString() << " state " << i;
        }
        ++checked;
    }
    // The submit buttons, the buy/sell bars and the yellow action buttons at least.
    EXPECT_GE(checked, 7);
}
