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
    if (prevFrame_.isEmpty() || (prevDisposal_ != 2 && prevDisposal_ != 3))
        return;
    const QRect r = prevFrame_.intersected(QRect(0, 0, width_, height_));
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const auto from = static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * width_ + r.left());
        const auto to = from + r.width();
        if (prevDisposal_ == 2) {
            std::fill(canvas_.begin() + from, canvas_.begin() + to, static_cast<uint8_t>(background_));
            std::fill(mask_.begin() + from, mask_.begin() + to, 0);
        } else {
            std::copy(backup_.begin() + from, backup_.begin() + to, canvas_.begin() + from);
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
    if (bitPos_ + static_cast<size_t>(codeSize_) > bitEnd_)
        return -1;
    const size_t byte = bitPos_ >> 3;
    const uint32_t v = lzw_[byte] | (lzw_[byte + 1] << 8) | (lzw_[byte + 2] << 16);
    const int code = static_cast<int>((v >> (bitPos_ & 7)) & ((1u << codeSize_) - 1));
    bitPos_ += static_cast<size_t>(codeSize_);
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

void GifDecoder::PutRun(const uint8_t* reversed, int n)
{
    const int frameRight = frame_.left() + frame_.width();
    while (n > 0 && !complete_) {
        const int k = std::min(n, frameRight - x_);
        if (y_ < height_ && x_ < width_) {
            const int visible = std::min(k, width_ - x_);
            const size_t at = static_cast<size_t>(y_) * width_ + x_;
            uint8_t* canvas = canvas_.data() + at;
            const uint8_t* src = reversed + n - 1;
            if (!transparent_) {
                for (int i = 0; i < visible; ++i)
                    canvas[i] = *(src - i);
            } else {
                uint8_t* mask = mask_.data() + at;
                for (int i = 0; i < visible; ++i) {
                    const uint8_t index = *(src - i);
                    if (index != transIndex_) {
                        canvas[i] = index;
                        mask[i] = 1;
                    }
                }
            }
        }
        x_ += k;
        n -= k;
        if (x_ >= frameRight) {
            x_ = frame_.left();
            if (!AdvanceRow())
                complete_ = true;
        }
    }
}

void GifDecoder::DecodePixels()
{
    x_ = frame_.left();
    y_ = frame_.top();
    pass_ = 0;
    complete_ = frame_.width() <= 0 || frame_.height() <= 0;
    if (pos_ >= size_)
        return;
    const int minSize = data_[pos_++];
    // The data up to its terminator, joined: an end code left unread among
    // it is passed over with the rest.
    lzw_.clear();
    while (pos_ < size_) {
        const size_t length = data_[pos_];
        ++pos_;
        const size_t n = std::min(length, size_ - pos_);
        if (n == 0)
            break;
        lzw_.insert(lzw_.end(), data_ + pos_, data_ + pos_ + n);
        pos_ += n;
    }
    bitPos_ = 0;
    bitEnd_ = lzw_.size() * 8;
    lzw_.insert(lzw_.end(), 3, 0);  // the reader looks up to 2 bytes ahead
    if (minSize < 1 || minSize > 11)
        return;
    auto& table = table_;
    auto& stack = stack_;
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
            const uint8_t pixel = static_cast<uint8_t>(code);
            PutRun(&pixel, 1);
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
            const CodeEntry& e = table[static_cast<size_t>(c)];
            stack[static_cast<size_t>(sp++)] = e.suffix;
            c = e.prefix;
        }
        stack[static_cast<size_t>(sp++)] = static_cast<uint8_t>(c);
        const uint8_t first = static_cast<uint8_t>(c);
        PutRun(stack.data(), sp);
        if (next < kTableSize) {
            table[static_cast<size_t>(next)] = {static_cast<uint16_t>(prev), first,
                                                table[static_cast<size_t>(prev)].first};
            ++next;
            if (next == (1 << codeSize_) && codeSize_ < 12)
                ++codeSize_;
        }
        prev = code;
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
