#pragma once
// A GIF decoder that plays a file frame by frame into one 8-bit canvas of
// the logical screen with one palette and a mask beside it (set where a
// frame with transparency wrote). The bytes are untrusted: every read is
// bounded by the buffer, every code checked against the table, every write
// against the frame and the screen, and a malformed or truncated file ends
// the stream. The data stays the caller's and must outlive the decoder's
// use of it.

#include <QImage>
#include <QRect>

#include <array>
#include <cstdint>
#include <vector>

class GifDecoder {
public:
    // Larger logical screens are refused (no canvas): a hostile header must
    // not allocate gigabytes.
    static constexpr int kMaxCanvasPixels = 4096 * 4096;

    // False for anything but a "GIF87a"/"GIF89a" signature (any case) or a
    // buffer too short for the screen descriptor.
    bool Open(const uint8_t* data, size_t size);
    void Reset();
    // Back to the first frame: canvas to the background, mask cleared.
    void Rewind();
    // Decodes up to the next frame; its delay in hundredths of a second (at
    // least 1), or -1 at the end of the stream.
    int NextFrame();

    bool IsOpen() const { return data_ != nullptr; }
    bool HasCanvas() const { return !canvas_.empty(); }
    int Version() const { return version_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int Background() const { return background_; }

    uint8_t PixelIndex(int x, int y) const { return canvas_[static_cast<size_t>(y) * width_ + x]; }
    bool MaskBit(int x, int y) const { return mask_[static_cast<size_t>(y) * width_ + x] != 0; }
    QRgb PaletteColor(int index) const { return palette_[static_cast<size_t>(index & 0xFF)]; }
    QRect FrameRect() const { return frame_; }

    // The canvas as a picture: opaque, or with the mask as its alpha.
    QImage ToImage(bool masked) const;

private:
    enum class Block { End, Control, Image };
    Block FindBlock();
    bool SkipSubBlocks();
    void ReadControl();
    void DecodeImage();
    bool ReadColorTable(int entries);
    void CreateCanvas();
    void ClearCanvas();
    void Dispose();
    void SaveBackup();
    void DecodePixels();
    // Writes n pixels at the write position, row by row of the frame.
    void PutRun(const uint8_t* pixels, int n);
    bool AdvanceRow();

    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t first_ = 0;
    size_t pos_ = 0;
    int version_ = 0;
    int width_ = 0;
    int height_ = 0;
    int background_ = 0;
    bool hasGlobal_ = false;
    std::array<QRgb, 256> globalPalette_{};
    std::array<QRgb, 256> palette_{};
    std::vector<uint8_t> canvas_;
    std::vector<uint8_t> mask_;
    std::vector<uint8_t> backup_;

    // Graphic control for the next image, and the current and previous frames.
    bool nextTransparent_ = false;
    int nextTransIndex_ = 0;
    int nextDisposal_ = 0;
    bool transparent_ = false;
    int transIndex_ = 0;
    int disposal_ = 0;
    int prevDisposal_ = 0;
    int delay_ = 0;
    QRect frame_;
    QRect prevFrame_;

    // Pixel writer.
    bool interlaced_ = false;
    int pass_ = 0;
    int x_ = 0;
    int y_ = 0;
    bool complete_ = false;

    // The image's data sub-blocks joined, read as a bit stream.
    std::vector<uint8_t> lzw_;

    // The strings decoded since the last clear code, one after another: a
    // code's string is a copy of an earlier one plus one pixel, so a table
    // entry is where its string lies here and how long it is. Bounded by
    // the table: at most 4,094 strings of at most 4,095 pixels.
    std::vector<uint8_t> strings_;
    struct CodeEntry {
        uint32_t start;
        uint32_t length;
    };
    std::array<CodeEntry, 4096> table_{};
};
