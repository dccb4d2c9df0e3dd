/*
 * Turns a GIF byte stream into successive states of one indexed canvas. Open checks the header and
 * remembers where the blocks start; NextFrame walks the blocks from a shared read position, keeps
 * the control values for the image that follows and decodes that image onto the canvas. Each frame
 * builds on what the one before left, so frames are taken in order and Rewind is the way back.
 * ToImage looks colours up when asked, so a palette change also recolours pixels drawn earlier.
 */
#include "ui/controls/gif_decoder.h"

#include <QtEndian>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

constexpr int kTableSize = 4096;
// First row and row step of the four interlace passes: a frame 10 rows high gets its rows in the
// order 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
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
    // Resetting first means a failed Open leaves the decoder closed, not holding the previous
    // file.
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
        // The low three bits give the table size: 0 means 2 entries, 7 means 256, so a table
        // always fits the palette.
        if (!ReadColorTable(1 << ((packed & 7) + 1))) {
            Reset();
            return false;
        }
        globalPalette_ = palette_;
        hasGlobal_ = true;
        // Without a global table the canvas waits for the first image that brings its own palette.
        CreateCanvas();
    }
    first_ = pos_;
    return true;
}

bool GifDecoder::ReadColorTable(int entries)
{
    if (pos_ + static_cast<size_t>(entries) * 3 > size_)
        return false;
    // Entries past a short table become black, so any 8-bit index has a defined colour.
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
    // Widened before multiplying: two 16-bit sizes can give 65535 * 65535, which overflows an int.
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
        // Compared with the bytes left instead of adding to the position; pos_ never exceeds size_
        // here, so the subtraction cannot wrap.
        if (n > size_ - pos_) {
            pos_ = size_;
            return false;
        }
        pos_ += n;
    }
    return false;
}

// Leaves pos_ on the introducer byte of the block it reports, which is where ReadControl and
// DecodeImage start. Other extensions are stepped over; an unknown byte, the trailer or the end of
// the data all give End.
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
        // The size byte and the four after it must lie in the buffer; otherwise the earlier
        // control values stay.
        if (n >= 4 && pos_ + 5 <= size_) {
            const uint8_t packed = data_[pos_ + 1];
            // Bits 2 to 4 hold the disposal and bit 0 the transparency flag: 0x09 means disposal 2
            // with transparency.
            nextDisposal_ = (packed >> 2) & 7;
            nextTransparent_ = (packed & 1) != 0;
            delay_ = Word(data_ + pos_ + 2);
            nextTransIndex_ = data_[pos_ + 4];
        }
    }
    // pos_ still stands on the size byte, so this passes the control data and its terminator,
    // whatever length was given.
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
            // pos_ stays on the second control block; the next call zeroes delay_ and then reads
            // it.
            if (delay_ != 0)
                return delay_;  // a control block without its image: wait, then go on
            ReadControl();
            continue;
        }
        DecodeImage();
        // A zero delay becomes 1, so a caller always gets a positive wait for a frame.
        return std::max(delay_, 1);
    }
}

// Undoes the previous frame as that frame asked: 2 returns its area to the background, 3 brings
// back the indexes saved before it was drawn. Other values leave it standing.
void GifDecoder::Dispose()
{
    if (prevFrame_.isEmpty() || (prevDisposal_ != 2 && prevDisposal_ != 3))
        return;
    // A frame may reach past the screen. When nothing of it is inside, the empty rectangle has
    // bottom above top and the loop does not run.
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
    // The control values are taken over and cleared, so they apply to one image only. The index
    // needs no clearing, as it is read only when the flag is set.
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
    // The image still has to be passed over, so that the next block is found at the right place.
    if (canvas_.empty()) {
        if (pos_ < size_)
            ++pos_;  // minimum code size
        SkipSubBlocks();
        return;
    }
    // The order matters: the old frame is undone first, then the area is saved, then the new
    // pixels go in. Saving earlier would keep the old frame's pixels in the backup.
    Dispose();
    if (disposal_ == 3)
        SaveBackup();
    DecodePixels();
    // Stray zero bytes after the image would make FindBlock report the end of the stream.
    while (pos_ < size_ && data_[pos_] == 0)
        ++pos_;
    // Pixels holding this index show white in the opaque picture. Only the working palette
    // changes; Rewind restores the global one.
    if (transparent_)
        palette_[static_cast<size_t>(transIndex_)] = qRgb(255, 255, 255);
    prevDisposal_ = disposal_;
    prevFrame_ = frame_;
}

// Moves to the next row and returns false when the frame is full. The loop skips passes that have
// no row: with a height of 1, the starts 4, 2 and 1 all lie outside, and the frame ends.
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

// Splits the run at the frame's right edge. Parts outside the screen are not stored but still
// advance the position, so later pixels keep their places. x_ is below the right edge on entry, so
// each round takes at least one pixel.
void GifDecoder::PutRun(const uint8_t* pixels, int n)
{
    const int frameRight = frame_.left() + frame_.width();
    while (n > 0 && !complete_) {
        const int k = std::min(n, frameRight - x_);
        if (y_ < height_ && x_ < width_) {
            const int visible = std::min(k, width_ - x_);
            const size_t at = static_cast<size_t>(y_) * width_ + x_;
            uint8_t* canvas = canvas_.data() + at;
            if (!transparent_) {
                std::memcpy(canvas, pixels, static_cast<size_t>(visible));
            } else {
                uint8_t* mask = mask_.data() + at;
                for (int i = 0; i < visible; ++i) {
                    const uint8_t index = pixels[i];
                    if (index != transIndex_) {
                        canvas[i] = index;
                        mask[i] = 1;
                    }
                }
            }
        }
        pixels += k;
        x_ += k;
        n -= k;
        if (x_ >= frameRight) {
            x_ = frame_.left();
            if (!AdvanceRow())
                complete_ = true;
        }
    }
}

namespace {

// Copies n (at least 1) bytes from an earlier place of the same buffer, 16
// at a time: up to 15 bytes past both ends are read and written, so the
// caller keeps that much room after `to`, and `from + n` must not pass `to`.
inline void CopyEarlier(uint8_t* to, const uint8_t* from, size_t n)
{
    // For n = 17 two rounds write 32 bytes, 15 more than asked; the next string overwrites the
    // surplus.
    size_t i = 0;
    do {
        uint64_t a, b;
        std::memcpy(&a, from + i, 8);
        std::memcpy(&b, from + i + 8, 8);
        std::memcpy(to + i, &a, 8);
        std::memcpy(to + i + 8, &b, 8);
        i += 16;
    } while (i < n);
}

}  // namespace

void GifDecoder::DecodePixels()
{
    x_ = frame_.left();
    y_ = frame_.top();
    pass_ = 0;
    // An empty frame is complete at once, yet its data is still consumed below.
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
    // Taken before the padding is added, so the padding is never read as a code.
    const size_t bitEnd = lzw_.size() * 8;
    lzw_.insert(lzw_.end(), 4, 0);  // the reader loads 4 bytes at a time
    // Checked after the data has been consumed, so a bad size loses this image and not the blocks
    // after it.
    if (minSize < 1 || minSize > 11)
        return;
    const uint8_t* const bits = lzw_.data();
    size_t bitPos = 0;
    // With a minimum size of 8, clear is 256, end is 257, the first free code is 258 and codes
    // start at 9 bits.
    const int clear = 1 << minSize;
    const int end = clear + 1;
    int codeSize = minSize + 1;
    uint32_t codeMask = (1u << codeSize) - 1;
    int next = clear + 2;
    bool started = false;
    // The strings since the last clear code that later entries may copy,
    // and where the last one lies.
    size_t kept = 0;
    size_t prevStart = 0;
    size_t prevLength = 0;
    // Decoded pixels from here to `kept` are not on the canvas yet: they go
    // there once they reach the end of the frame's row, a row at a time.
    size_t shown = 0;
    const auto show = [&](size_t from, size_t to) {
        if (to > from)
            PutRun(strings_.data() + from, static_cast<int>(to - from));
    };
    // Room for one more string and the copy's overrun.
    constexpr size_t kRoom = kTableSize + 16;
    while (!complete_) {
        if (bitPos + static_cast<size_t>(codeSize) > bitEnd)
            break;
        uint32_t word;
        // A code starts at most 7 bits into its byte and has at most 12 bits, so 19 of the 32
        // loaded bits are enough.
        std::memcpy(&word, bits + (bitPos >> 3), 4);
        const int code = static_cast<int>((qFromLittleEndian(word) >> (bitPos & 7)) & codeMask);
        bitPos += static_cast<size_t>(codeSize);
        if (code == end)
            break;
        if (code == clear) {
            // Pending pixels must go out before the buffer is reused from its start.
            show(shown, kept);
            codeSize = minSize + 1;
            codeMask = (1u << codeSize) - 1;
            next = clear + 2;
            started = false;
            kept = shown = 0;
            continue;
        }
        if (!started && code >= clear)
            break;  // a first code must be a plain one
        // A code equal to next is legal: it names the string that is being defined by this very
        // step.
        if (code > next || (code == next && next >= kTableSize))
            break;  // a code not yet defined: the stream is broken
        // Growing may move the buffer, so it happens before out is taken; table entries hold
        // offsets and stay valid.
        if (strings_.size() < kept + kRoom)
            strings_.resize(std::max(kept + kRoom, strings_.size() * 2));
        uint8_t* const out = strings_.data() + kept;
        size_t length;
        if (code < clear) {
            *out = static_cast<uint8_t>(code);
            length = 1;
        } else if (code < next) {
            const CodeEntry e = table_[static_cast<size_t>(code)];
            CopyEarlier(out, strings_.data() + e.start, e.length);
            length = e.length;
        } else {
            // The code being defined: the last string and its own first pixel.
            CopyEarlier(out, strings_.data() + prevStart, prevLength);
            out[prevLength] = strings_[prevStart];
            length = prevLength + 1;
        }
        if (next < kTableSize) {
            if (started) {
                // The new entry is the last string plus the first pixel of the current one. That
                // pixel lies directly behind the last string, so a length one greater covers it.
                // With a minimum size of 2, the codes 4, 1, 6 store a 1 at offset 0, then 1 1
                // behind it, and entry 6 becomes start 0, length 2.
                table_[static_cast<size_t>(next)] = {static_cast<uint32_t>(prevStart),
                                                     static_cast<uint32_t>(prevLength + 1)};
                ++next;
                // Codes widen as soon as the next one needs another bit: at 512 they go from 9 to
                // 10 bits. At 12 they stay until a clear code.
                if (next == (1 << codeSize) && codeSize < 12) {
                    ++codeSize;
                    codeMask = (1u << codeSize) - 1;
                }
            }
            prevStart = kept;
            prevLength = length;
            kept += length;
            // x_ is where the first unshown pixel goes, so this is true once the pending pixels
            // fill the rest of the row.
            if (kept - shown >= static_cast<size_t>(frame_.left() + frame_.width() - x_)) {
                show(shown, kept);
                shown = kept;
            }
        } else {
            // The table is full: no entry refers to this string, the next
            // one is written over it.
            show(shown, kept);
            shown = kept;
            PutRun(out, static_cast<int>(length));
        }
        started = true;
    }
    // Writes the last partial row, also when the stream broke off; once the frame is complete,
    // PutRun ignores it.
    show(shown, kept);
}

QImage GifDecoder::ToImage(bool masked) const
{
    if (canvas_.empty())
        return QImage();
    // Alpha is either 0 or 255 here, so palette colours are already valid premultiplied values.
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
