/*
 * Turns messages into length-prefixed frames and cuts a received byte stream back into them, with
 * zlib compression on request. EncodeFrame checks the size limits, picks the plain or the packed
 * body and writes header and payload into one buffer. On the way back FrameReader collects bytes
 * in buffer_, with start_ marking the first byte not yet handed out, and next() parses from there.
 * A malformed header or body ends in fail(), after which append() and next() do no more work.
 */
#include "libs/protocol/frame_codec.h"

#include "libs/protocol/byte_stream.h"

#include <zlib.h>

namespace protocol {

QByteArray Deflate(const QByteArray& bytes)
{
    // compressBound gives the worst case, so compress2 has room enough; size goes in as the
    // capacity and comes back as the bytes written.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    QByteArray out(static_cast<qsizetype>(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.constData()),
                  static_cast<uLong>(bytes.size()), Z_BEST_SPEED)
        != Z_OK)
        return {};
    out.resize(static_cast<qsizetype>(size));
    return out;
}

bool InflateExact(const char* data, qsizetype size, uint32_t expectedSize, QByteArray& out, uint32_t maxSize)
{
    out.clear();
    // Tested before the allocation, so a huge promised size costs no memory.
    if (expectedSize > maxSize)
        return false;
    // One byte of room beyond the promised size tells a longer stream apart.
    QByteArray room(static_cast<qsizetype>(expectedSize) + 1, Qt::Uninitialized);
    uLongf produced = static_cast<uLongf>(room.size());
    // For a promised 100 bytes the room is 101: a stream of 101 bytes still returns Z_OK but with
    // produced at 101, and a longer one gets an error code from zlib.
    const int rc = uncompress(reinterpret_cast<Bytef*>(room.data()), &produced,
                              reinterpret_cast<const Bytef*>(data), static_cast<uLong>(size));
    if (rc != Z_OK || produced != expectedSize) {
        out.clear();
        return false;
    }
    room.truncate(static_cast<qsizetype>(produced));
    out = room;
    return true;
}

bool EncodeFrame(uint16_t code, uint32_t seq, const QByteArray& body, QByteArray& out, bool compress)
{
    out.truncate(0);  // keeps the buffer for the next frame
    if (static_cast<std::size_t>(body.size()) > kMaxInflatedBody)
        return false;
    uint16_t flags = 0;
    QByteArray packed;
    if (compress) {
        const QByteArray deflated = Deflate(body);
        // The 4 is the inflated size put ahead of the data: a 1000-byte body goes out packed at
        // 995 deflated bytes, but plain at 996.
        if (!deflated.isEmpty() && deflated.size() + 4 < body.size()) {
            flags |= kFrameFlagZlib;
            ByteWriter w(packed);
            w.u32(static_cast<uint32_t>(body.size()));
            packed.append(deflated);
        }
    }
    const QByteArray& payload = (flags & kFrameFlagZlib) ? packed : body;
    if (static_cast<std::size_t>(payload.size()) > kMaxFrameBody)
        return false;
    out.reserve(kFrameHeaderSize + payload.size());
    ByteWriter w(out);
    w.u32(static_cast<uint32_t>(payload.size()));
    w.u16(code);
    w.u16(flags);
    w.u32(seq);
    out.append(payload);
    return true;
}

// An empty result means failure, since even a frame without a body has its 12 header bytes.
QByteArray EncodeFrame(uint16_t code, uint32_t seq, const QByteArray& body, bool compress)
{
    QByteArray out;
    EncodeFrame(code, seq, body, out, compress);
    return out;
}

void FrameReader::append(const char* data, qsizetype size)
{
    if (failed_ || size <= 0)
        return;
    // Drop what was already handed out before the buffer grows.
    if (start_ > 0 && start_ >= buffer_.size() / 2) {
        // Waiting until half the buffer is used up keeps the bytes moved to about the number
        // dropped.
        buffer_.remove(0, start_);
        start_ = 0;
    }
    buffer_.append(data, size);
}

FrameReader::Result FrameReader::fail(const QString& why)
{
    failed_ = true;
    error_ = why;
    buffer_.clear();
    start_ = 0;
    return Result::kError;
}

FrameReader::Result FrameReader::next(Frame& out)
{
    if (failed_)
        return Result::kError;
    const qsizetype available = buffer_.size() - start_;
    if (available < static_cast<qsizetype>(kFrameHeaderSize))
        return Result::kNeedMore;
    ByteReader head(buffer_.constData() + start_, kFrameHeaderSize);
    const uint32_t length = head.u32();
    const uint16_t code = head.u16();
    const uint16_t flags = head.u16();
    const uint32_t seq = head.u32();
    // Checked before waiting for the body, so a bad length fails at once; the cap also keeps the
    // 32-bit sum of header and length from wrapping.
    if (length > kMaxFrameBody)
        return fail(QStringLiteral("frame body of %1 bytes is over the limit").arg(length));
    if (flags & ~kFrameFlagZlib)
        return fail(QStringLiteral("unknown frame flags 0x%1").arg(flags, 0, 16));
    if (available < static_cast<qsizetype>(kFrameHeaderSize + length))
        return Result::kNeedMore;
    const char* body = buffer_.constData() + start_ + kFrameHeaderSize;
    // From here on out may be half filled when a later check fails, so it counts only with kFrame.
    out.code = code;
    out.seq = seq;
    if (flags & kFrameFlagZlib) {
        if (length < 4)
            return fail(QStringLiteral("compressed frame without its size"));
        ByteReader sizeReader(body, 4);
        const uint32_t inflated = sizeReader.u32();
        if (inflated > kMaxInflatedBody)
            return fail(QStringLiteral("frame inflates to %1 bytes, over the limit").arg(inflated));
        if (!InflateExact(body + 4, static_cast<qsizetype>(length) - 4, inflated, out.body))
            return fail(QStringLiteral("compressed frame body does not inflate to its size"));
    } else {
        out.body = QByteArray(body, static_cast<qsizetype>(length));
    }
    start_ += kFrameHeaderSize + length;
    if (start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    }
    return Result::kFrame;
}

bool DecodeFrame(const QByteArray& bytes, Frame& out, QString* error)
{
    FrameReader reader;
    reader.append(bytes);
    const FrameReader::Result result = reader.next(out);
    QString why;
    if (result == FrameReader::Result::kError)
        why = reader.error();
    else if (result == FrameReader::Result::kNeedMore)
        why = QStringLiteral("short frame");
    else if (reader.buffered() != 0)
        why = QStringLiteral("bytes after the frame");
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        // next() may have set code and seq before failing, or left bytes after a good frame; the
        // caller gets neither.
        out = Frame{};
        return false;
    }
    return true;
}

}  // namespace protocol
