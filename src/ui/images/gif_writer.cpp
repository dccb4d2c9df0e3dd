/*
 * Turns palette-indexed frames into the bytes of a GIF file. EncodeGif writes the header, the
 * global palette and the loop request, then for each frame its control block, descriptor, optional
 * local palette and pixel data, which Lzw compresses through BitWriter. FrameFromImage makes such
 * frames from ordinary pictures. The palette given there must be the one the frame is later
 * encoded with.
 */
#include "ui/images/gif_writer.h"

#include <algorithm>
#include <unordered_map>

namespace images {

namespace {

// GIF stores words low byte first: 220 becomes DC 00. Bits above the sixteenth are dropped.
void PutWord(QByteArray& out, int v)
{
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>((v >> 8) & 0xFF));
}

// Bits of the table size field: 2^(bits+1) entries.
int TableBits(size_t entries)
{
    // 14 entries give 3, a table of 16. The value stops at 7, so PutPalette writes at most 256
    // colours.
    int bits = 0;
    while ((size_t{2} << bits) < entries && bits < 7)
        ++bits;
    return bits;
}

void PutPalette(QByteArray& out, const std::vector<QRgb>& palette, int bits)
{
    const size_t entries = size_t{2} << bits;
    for (size_t i = 0; i < entries; ++i) {
        const QRgb c = i < palette.size() ? palette[i] : qRgb(0, 0, 0);
        out.append(static_cast<char>(qRed(c)));
        out.append(static_cast<char>(qGreen(c)));
        out.append(static_cast<char>(qBlue(c)));
    }
}

// Packs codes of varying width into bytes, lowest bit first. Fewer than 8 bits wait between calls,
// so a 12-bit code fits the 32-bit buffer easily. Finish pads the last byte with zeros and is
// meant to come once, at the end.
class BitWriter {
public:
    void Put(int code, int size)
    {
        bits_ |= static_cast<uint32_t>(code) << count_;
        count_ += size;
        while (count_ >= 8) {
            bytes_.append(static_cast<char>(bits_ & 0xFF));
            bits_ >>= 8;
            count_ -= 8;
        }
    }
    QByteArray Finish()
    {
        if (count_ > 0)
            bytes_.append(static_cast<char>(bits_ & 0xFF));
        return bytes_;
    }

private:
    QByteArray bytes_;
    uint32_t bits_ = 0;
    int count_ = 0;
};

// Every pixel must be below 1 << minSize, as the next two values are the clear and end codes.
// During the loop, prefix is the code of the longest known run that has not been written yet.
QByteArray Lzw(const std::vector<uint8_t>& pixels, int minSize, bool clearWhenFull)
{
    const int clear = 1 << minSize;
    const int end = clear + 1;
    BitWriter w;
    int size = minSize + 1;
    int next = clear + 2;
    std::unordered_map<uint32_t, int> dict;
    w.Put(clear, size);
    if (pixels.empty()) {
        w.Put(end, size);
        return w.Finish();
    }
    int prefix = pixels[0];
    for (size_t i = 1; i < pixels.size(); ++i) {
        const uint8_t k = pixels[i];
        // A run is known by the code of its beginning and its last pixel; prefix stays below 4096,
        // so the key needs 20 bits.
        const uint32_t key = (static_cast<uint32_t>(prefix) << 8) | k;
        if (auto it = dict.find(key); it != dict.end()) {
            prefix = it->second;
            continue;
        }
        w.Put(prefix, size);
        // This table is one entry ahead of the decoder's, hence the test for greater, not equal.
        // With minSize 4, codes start at 5 bits and go to 6 once code 32 has been added and next
        // is 33.
        if (next < 4096) {
            dict.emplace(key, next++);
            // The decoder widens once its next code reaches 2^size.
            if (next > (1 << size) && size < 12)
                ++size;
        } else if (clearWhenFull) {
            w.Put(clear, size);
            dict.clear();
            size = minSize + 1;
            next = clear + 2;
        }
        prefix = k;
    }
    w.Put(prefix, size);
    w.Put(end, size);
    return w.Finish();
}

std::vector<uint8_t> InterlacedOrder(const GifFrame& f)
{
    std::vector<uint8_t> out;
    out.reserve(f.pixels.size());
    // Four passes over the rows: a picture of 10 rows is stored as 0 8, 4, 2 6, 1 3 5 7 9.
    static constexpr int kStart[4] = {0, 4, 2, 1};
    static constexpr int kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = kStart[pass]; y < f.height; y += kStep[pass])
            out.insert(out.end(), f.pixels.begin() + static_cast<std::ptrdiff_t>(y) * f.width,
                       f.pixels.begin() + static_cast<std::ptrdiff_t>(y + 1) * f.width);
    return out;
}

}  // namespace

QByteArray EncodeGif(int width, int height, const std::vector<QRgb>& globalPalette,
                     const std::vector<GifFrame>& frames, const GifOptions& options)
{
    QByteArray out(options.gif87 ? "GIF87a" : "GIF89a");
    PutWord(out, width);
    PutWord(out, height);
    const bool global = !globalPalette.empty();
    const int gbits = TableBits(globalPalette.size());
    // Table flag, colour resolution and table size share this byte: 16 colours give 0x80 | 0x30 |
    // 3 = 0xB3.
    out.append(static_cast<char>((global ? 0x80 : 0) | (gbits << 4) | (global ? gbits : 0)));
    out.append(static_cast<char>(options.background));
    out.append('\0');
    if (global)
        PutPalette(out, globalPalette, gbits);
    // Extension blocks belong to GIF89a. The count of 0 written below means to loop without end.
    if (options.loop && !options.gif87) {
        out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16);
        PutWord(out, 0);
        out.append('\0');
    }
    for (const GifFrame& f : frames) {
        if (f.control && !options.gif87) {
            out.append("\x21\xF9\x04", 3);
            out.append(static_cast<char>(((f.disposal & 7) << 2) | (f.transparentIndex >= 0 ? 1 : 0)));
            PutWord(out, f.delay);
            out.append(static_cast<char>(std::max(0, f.transparentIndex)));
            out.append('\0');
        }
        out.append('\x2C');
        PutWord(out, f.left);
        PutWord(out, f.top);
        PutWord(out, f.width);
        PutWord(out, f.height);
        const bool local = !f.localPalette.empty();
        const int lbits = TableBits(f.localPalette.size());
        out.append(static_cast<char>((local ? 0x80 | lbits : 0) | (f.interlaced ? 0x40 : 0)));
        if (local)
            PutPalette(out, f.localPalette, lbits);
        // The format asks for at least 2 here, even with a two-colour table.
        const int minSize = std::max(2, (local ? lbits : gbits) + 1);
        out.append(static_cast<char>(minSize));
        const QByteArray data = Lzw(f.interlaced ? InterlacedOrder(f) : f.pixels, minSize, options.clearWhenFull);
        // Data goes out in blocks of at most 255 bytes, each after its length: 600 bytes become
        // 255, 255 and 90. A zero length then ends the frame.
        for (qsizetype i = 0; i < data.size(); i += 255) {
            const qsizetype n = std::min<qsizetype>(255, data.size() - i);
            out.append(static_cast<char>(n));
            out.append(data.constData() + i, n);
        }
        out.append('\0');
    }
    out.append('\x3B');
    return out;
}

GifFrame FrameFromImage(const QImage& image, const std::vector<QRgb>& palette, int delay)
{
    GifFrame f;
    f.width = image.width();
    f.height = image.height();
    f.delay = delay;
    f.pixels.resize(static_cast<size_t>(f.width) * f.height);
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < f.height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < f.width; ++x) {
            int best = 0, bestDist = 1 << 30;
            for (size_t i = 0; i < palette.size(); ++i) {
                const int dr = qRed(row[x]) - qRed(palette[i]), dg = qGreen(row[x]) - qGreen(palette[i]),
                          db = qBlue(row[x]) - qBlue(palette[i]);
                const int dist = dr * dr + dg * dg + db * db;
                // On a tie the earlier entry wins. Alpha plays no part in the distance.
                if (dist < bestDist) {
                    bestDist = dist;
                    best = static_cast<int>(i);
                }
            }
            f.pixels[static_cast<size_t>(y) * f.width + x] = static_cast<uint8_t>(best);
        }
    }
    return f;
}

}  // namespace images
