#pragma once
// Frames of the trade and message connections:
//   u32 body length | u16 code | u16 flags | u32 seq | body
// all little-endian; the length counts the body only. Flag bit 0: the body is
// a u32 inflated size followed by that many bytes compressed with zlib.
// seq is the request id the frame answers, else 0.
#include <QByteArray>
#include <QString>

#include <cstdint>

namespace protocol {

inline constexpr uint32_t kFrameHeaderSize = 12;
inline constexpr uint32_t kMaxFrameBody = 1u << 20;     // 1 MiB on the wire
inline constexpr uint32_t kMaxInflatedBody = 4u << 20;  // 4 MiB after inflating
inline constexpr uint16_t kFrameFlagZlib = 0x0001;

struct Frame {
    uint16_t code = 0;
    uint32_t seq = 0;
    QByteArray body;  // inflated
};

// Builds one frame; with compress the body is deflated (left plain when that
// does not make it smaller). Returns false, out empty, when the body is over
// the limits.
bool EncodeFrame(uint16_t code, uint32_t seq, const QByteArray& body, QByteArray& out, bool compress = false);
QByteArray EncodeFrame(uint16_t code, uint32_t seq, const QByteArray& body, bool compress = false);

// Cuts a byte stream into frames. Bytes are appended as they arrive; next()
// hands out whole frames. The first malformed frame puts the reader into a
// failed state for good: the connection is then closed by its owner.
class FrameReader {
public:
    enum class Result { kNeedMore, kFrame, kError };

    void append(const char* data, qsizetype size);
    void append(const QByteArray& bytes) { append(bytes.constData(), bytes.size()); }
    Result next(Frame& out);

    bool failed() const { return failed_; }
    const QString& error() const { return error_; }
    qsizetype buffered() const { return buffer_.size() - start_; }

private:
    Result fail(const QString& why);

    QByteArray buffer_;
    qsizetype start_ = 0;
    bool failed_ = false;
    QString error_;
};

// Decodes one whole frame held in bytes (exactly one frame, nothing after it).
bool DecodeFrame(const QByteArray& bytes, Frame& out, QString* error = nullptr);

// zlib helpers shared with the list buffers: inflate refuses output above
// maxSize and output whose size differs from expectedSize.
bool InflateExact(const char* data, qsizetype size, uint32_t expectedSize, QByteArray& out,
                  uint32_t maxSize = kMaxInflatedBody);
QByteArray Deflate(const QByteArray& bytes);

}  // namespace protocol
