#include "ui/controls/gif_decoder.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

constexpr int kTableSize = 4096;
constexpr int kPassStart[4] = {0, 4, 2, 1};
constexpr int kPassStep[4] = {8, 8, 4, 2};

int Word(const uint8_t* p) { return p[0] | (p[1] << 8); }

}  // namespace

void GifDecoder::Reset()
{
    *this = GifDecoder();
}

bool GifDecoder::Open(const uint8_t* data, size_t size)
{
    Reset();
    if (!data || size < 13)
        return false;
    char signature[7] = {};
    for (int i = 0; i < 6; ++i)
        signature[i] = static_cast<char>(std::tolower(data[i]));
    if (std::strcmp(signature, "gif87a") == 0)
        version_ = 87;
    else if (std::strcmp(signature, "gif89a") == 0)
        version_ = 89;
    else
        return false;
    data_ = data;
    size_ = size;
    width_ = Word(data + 6);
    height_ = Word(data + 8);
    const uint8_t packed = data[10];
    background_ = data[11];
    pos_ = 13;
    if (packed & 0x80) {
        if (!ReadColorTable(1 << ((packed & 7) + 1))) {
            Reset();
            return false;
        }
        globalPalette_ = palette_;
        hasGlobal_ = true;
        CreateCanvas();
    }
    first_ = pos_;
    return true;
}

bool GifDecoder::ReadColorTable(int entries)
{
    if (pos_ + static_cast<size_t>(entries) * 3 > size_)
        return false;
    palette_.fill(qRgb(0, 0, 0));
    for (int i = 0; i < entries; ++i) {
        const uint8_t* p = data_ + pos_ + static_cast<size_t>(i) * 3;
        palette_[static_cast<size_t>(i)] = qRgb(p[0], p[1], p[2]);
    }
    pos_ += static_cast<size_t>(entries) * 3;
    return true;
}

void GifDecoder::CreateCanvas()
{
    const int64_t pixels = static_cast<int64_t>(width_) * height_;
    if (pixels <= 0 || pixels > kMaxCanvasPixels)
        return;  // no canvas: frames are skipped, nothing is drawn
    canvas_.assign(static_cast<size_t>(pixels), 0);
    mask_.assign(static_cast<size_t>(pixels), 0);
    backup_.assign(static_cast<size_t>(pixels), 0);
    ClearCanvas();
}

void GifDecoder::ClearCanvas()
{
    std::fill(canvas_.begin(), canvas_.end(), static_cast<uint8_t>(background_));
    std::fill(mask_.begin(), mask_.end(), 0);
}

void GifDecoder::Rewind()
{
    if (!data_)
        return;
    pos_ = first_;
    pass_ = 0;
    if (hasGlobal_)
        palette_ = globalPalette_;
    ClearCanvas();
    nextTransparent_ = false;
    nextDisposal_ = 0;
    prevDisposal_ = 0;
    prevFrame_ = QRect();
}

bool GifDecoder::SkipSubBlocks()
{
    while (pos_ < size_) {
        const size_t n = data_[pos_++];
        if (n == 0)
            return true;
        if (n > size_ - pos_) {
            pos_ = size_;
            return false;
        }
        pos_ += n;
    }
    return false;
}

GifDecoder::Block GifDecoder::FindBlock()
{
    while (pos_ < size_) {
        const uint8_t b = data_[pos_];
        if (b == 0x2C)
            return Block::Image;
        if (b != 0x21 || pos_ + 1 >= size_)
            return Block::End;
        if (data_[pos_ + 1] == 0xF9)
            return Block::Control;
        pos_ += 2;  // comment, application or plain-text extension
        if (!SkipSubBlocks())
            return Block::End;
    }
    return Block::End;
}

void GifDecoder::ReadControl()
{
    pos_ += 2;
    if (pos_ < size_) {
        const size_t n = data_[pos_];
        if (n >= 4 && pos_ + 5 <= size_) {
            const uint8_t packed = data_[pos_ + 1];
            nextDisposal_ = (packed >> 2) & 7;
            nextTransparent_ = (packed & 1) != 0;
            delay_ = Word(data_ + pos_ + 2);
            nextTransIndex_ = data_[pos_ + 4];
        }
    }
    SkipSubBlocks();
}

int GifDecoder::NextFrame()
{
    if (!data_)
        return -1;
    delay_ = 0;
    for (;;) {
        const Block block = FindBlock();
        if (block == Block::End)
            return -1;
        if (block == Block::Control) {
            if (delay_ != 0)
                return delay_;  // a control block without its image: wait, then go on
            ReadControl();
            continue;
        }
        DecodeImage();
        return std::max(delay_, 1);
    }
}

void GifDecoder::Dispose()
{
    if (prevFrame_.isEmpty())
        return;
    const QRect r = prevFrame_.intersected(QRect(0, 0, width_, height_));
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const size_t row = static_cast<size_t>(y) * width_;
        for (int x = r.left(); x <= r.right(); ++x) {
            if (prevDisposal_ == 2) {
                canvas_[row + x] = static_cast<uint8_t>(background_);
                mask_[row + x] = 0;
            } else if (prevDisposal_ == 3) {
                canvas_[row + x] = backup_[row + x];
            }
        }
    }
}

void GifDecoder::SaveBackup()
{
    const QRect r = frame_.intersected(QRect(0, 0, width_, height_));
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const size_t row = static_cast<size_t>(y) * width_;
        std::copy(canvas_.begin() + static_cast<std::ptrdiff_t>(row + r.left()),
                  canvas_.begin() + static_cast<std::ptrdiff_t>(row + r.right() + 1),
                  backup_.begin() + static_cast<std::ptrdiff_t>(row + r.left()));
    }
}

void GifDecoder::DecodeImage()
{
    transparent_ = nextTransparent_;
    transIndex_ = nextTransIndex_;
    disposal_ = nextDisposal_;
    nextTransparent_ = false;
    nextDisposal_ = 0;
    if (pos_ + 10 > size_) {
        pos_ = size_;
        return;
    }
    const uint8_t* d = data_ + pos_;
    const int left = Word(d + 1), top = Word(d + 3), w = Word(d + 5), h = Word(d + 7);
    const uint8_t packed = d[9];
    pos_ += 10;
    frame_ = QRect(left, top, w, h);
    interlaced_ = (packed & 0x40) != 0;
    if (packed & 0x80) {
        if (!ReadColorTable(1 << ((packed & 7) + 1))) {
            pos_ = size_;
            return;
        }
        if (canvas_.empty())
            CreateCanvas();
        else
            ClearCanvas();  // one palette for the whole canvas
    }
    if (canvas_.empty()) {
        if (pos_ < size_)
            ++pos_;  // minimum code size
        SkipSubBlocks();
        return;
    }
    Dispose();
    if (disposal_ == 3)
        SaveBackup();
    DecodePixels();
    while (pos_ < size_ && data_[pos_] == 0)
        ++pos_;
    if (transparent_)
        palette_[static_cast<size_t>(transIndex_)] = qRgb(255, 255, 255);
    prevDisposal_ = disposal_;
    prevFrame_ = frame_;
}

int GifDecoder::ReadCode()
{
    while (bitCount_ < codeSize_) {
        if (blockLeft_ == 0) {
            if (blocksEnded_ || pos_ >= size_) {
                blocksEnded_ = true;
                return -1;
            }
            blockLeft_ = data_[pos_++];
            if (blockLeft_ == 0) {
                blocksEnded_ = true;
                return -1;
            }
        }
        if (pos_ >= size_) {
            blocksEnded_ = true;
            return -1;
        }
        bits_ |= static_cast<uint32_t>(data_[pos_++]) << bitCount_;
        bitCount_ += 8;
        --blockLeft_;
    }
    const int code = static_cast<int>(bits_ & ((1u << codeSize_) - 1));
    bits_ >>= codeSize_;
    bitCount_ -= codeSize_;
    return code;
}

bool GifDecoder::AdvanceRow()
{
    if (!interlaced_) {
        ++y_;
        return y_ < frame_.top() + frame_.height();
    }
    y_ += kPassStep[pass_];
    while (y_ >= frame_.top() + frame_.height()) {
        if (++pass_ >= 4)
            return false;
        y_ = frame_.top() + kPassStart[pass_];
    }
    return true;
}

void GifDecoder::PutPixel(uint8_t index)
{
    if (complete_)
        return;
    if (x_ < width_ && y_ < height_) {
        const size_t at = static_cast<size_t>(y_) * width_ + x_;
        if (!transparent_) {
            canvas_[at] = index;
        } else if (index != transIndex_) {
            canvas_[at] = index;
            mask_[at] = 1;
        }
    }
    if (++x_ >= frame_.left() + frame_.width()) {
        x_ = frame_.left();
        if (!AdvanceRow())
            complete_ = true;
    }
}

void GifDecoder::DecodePixels()
{
    bits_ = 0;
    bitCount_ = 0;
    blockLeft_ = 0;
    blocksEnded_ = false;
    x_ = frame_.left();
    y_ = frame_.top();
    pass_ = 0;
    complete_ = frame_.width() <= 0 || frame_.height() <= 0;
    if (pos_ >= size_)
        return;
    const int minSize = data_[pos_++];
    if (minSize < 1 || minSize > 11) {
        SkipSubBlocks();
        return;
    }
    struct Entry {
        uint16_t prefix;
        uint8_t suffix;
        uint8_t first;
    };
    static thread_local std::array<Entry, kTableSize> table;
    static thread_local std::array<uint8_t, kTableSize> stack;
    const int clear = 1 << minSize;
    const int end = clear + 1;
    for (int i = 0; i < clear; ++i)
        table[static_cast<size_t>(i)] = {0, static_cast<uint8_t>(i), static_cast<uint8_t>(i)};
    codeSize_ = minSize + 1;
    int next = clear + 2;
    int prev = -1;
    while (!complete_) {
        const int code = ReadCode();
        if (code < 0 || code == end)
            break;
        if (code == clear) {
            codeSize_ = minSize + 1;
            next = clear + 2;
            prev = -1;
            continue;
        }
        if (prev < 0) {
            if (code >= clear)
                break;  // a first code must be a plain one
            PutPixel(static_cast<uint8_t>(code));
            prev = code;
            continue;
        }
        if (code > next || (code == next && next >= kTableSize) || (code >= clear && code < clear + 2))
            break;  // a code not yet defined: the stream is broken
        // Assemble the string backwards on the stack.
        int sp = 0;
        int c = code;
        if (code == next) {
            stack[static_cast<size_t>(sp++)] = table[static_cast<size_t>(prev)].first;
            c = prev;
        }
        while (c >= clear && sp < kTableSize - 1) {
            const Entry& e = table[static_cast<size_t>(c)];
            stack[static_cast<size_t>(sp++)] = e.suffix;
            c = e.prefix;
        }
        stack[static_cast<size_t>(sp++)] = static_cast<uint8_t>(c);
        const uint8_t first = static_cast<uint8_t>(c);
        while (sp > 0)
            PutPixel(stack[static_cast<size_t>(--sp)]);
        if (next < kTableSize) {
            table[static_cast<size_t>(next)] = {static_cast<uint16_t>(prev), first,
                                                table[static_cast<size_t>(prev)].first};
            ++next;
            if (next == (1 << codeSize_) && codeSize_ < 12)
                ++codeSize_;
        }
        prev = code;
    }
    // The rest of the data (an end code left unread among it) up to the terminator.
    if (!blocksEnded_) {
        pos_ = std::min(size_, pos_ + static_cast<size_t>(blockLeft_));
        SkipSubBlocks();
    }
}

QImage GifDecoder::ToImage(bool masked) const
{
    if (canvas_.empty())
        return QImage();
    QImage image(width_, height_, masked ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    for (int y = 0; y < height_; ++y) {
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        const uint8_t* in = canvas_.data() + static_cast<size_t>(y) * width_;
        const uint8_t* m = mask_.data() + static_cast<size_t>(y) * width_;
        for (int x = 0; x < width_; ++x)
            out[x] = (!masked || m[x]) ? (palette_[in[x]] | 0xFF000000u) : 0u;
    }
    return image;
}
