#pragma once
// A small GIF writer (Qt writes no GIF): the animations of the installation
// and the decoder's test files are made with it.

#include <QByteArray>
#include <QImage>
#include <QRgb>

#include <cstdint>
#include <vector>

namespace images {

struct GifFrame {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;     // width x height palette indices, row by row
    int delay = 10;                  // hundredths of a second
    int disposal = 0;
    int transparentIndex = -1;       // -1: none
    bool interlaced = false;
    bool control = true;             // write a graphic control extension
    std::vector<QRgb> localPalette;  // empty: the global one
};

struct GifOptions {
    bool gif87 = false;
    bool loop = true;                // application extension asking to loop
    bool clearWhenFull = true;       // false: a full code table goes on without a clear code
    int background = 0;
};

// Palettes are padded to a power of two (at least 2 entries).
QByteArray EncodeGif(int width, int height, const std::vector<QRgb>& globalPalette,
                     const std::vector<GifFrame>& frames, const GifOptions& options = {});

// A frame from a picture: each pixel becomes the nearest palette entry.
GifFrame FrameFromImage(const QImage& image, const std::vector<QRgb>& palette, int delay);

}  // namespace images
