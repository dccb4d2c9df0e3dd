/*
 * Pins the wire form of a frame and checks that both ways of reading it agree with the encoder.
 * Frames are built by EncodeFrame, or by hand where the encoder would not produce the wanted
 * damage, and are read either whole by DecodeFrame or piecewise by FrameReader. The reader is fed
 * with append and drained with next, which yields a frame, asks for more bytes or fails. Once
 * failed, a reader stays failed, so each damaged input gets its own.
 */
#include "libs/protocol/byte_stream.h"
#include "libs/protocol/frame_codec.h"

#include <gtest/gtest.h>

#include <zlib.h>

using namespace protocol;

namespace {

// Lays out the 12 header bytes without checks (4 length, 2 code, 2 flags, 4 sequence), so a test
// can claim a length or flag that does not fit the body.
QByteArray Header(uint32_t length, uint16_t code, uint16_t flags, uint32_t seq)
{
    QByteArray out;
    ByteWriter w(out);
    w.u32(length);
    w.u16(code);
    w.u16(flags);
    w.u32(seq);
    return out;
}

}  // namespace

// Comparing with literal bytes catches a layout change made to the encoder and decoder alike,
// which a round trip would miss.
TEST(FrameCodec, GoldenBytesOfAPlainFrame)
{
    const QByteArray frame = EncodeFrame(0x1701, 0x0A0B0C0D, QByteArray("\x01\x02\x03", 3));
    // Each number is little-endian, so 0x1701 appears as 01 17. The length of 3 counts the body
    // without the header.
    EXPECT_EQ(frame.toHex(), QByteArray("03000000" "0117" "0000" "0d0c0b0a" "010203"));
    Frame out;
    ASSERT_TRUE(DecodeFrame(frame, out));
    EXPECT_EQ(out.code, 0x1701);
    EXPECT_EQ(out.seq, 0x0A0B0C0Du);
    EXPECT_EQ(out.body, QByteArray("\x01\x02\x03", 3));
}

// A compressed body starts with a 32-bit inflated size ahead of the deflated data, and the header
// length counts that word too. The fields are read in wire order because each read moves the
// reader on.
TEST(FrameCodec, CompressedBodyCarriesItsInflatedSize)
{
    const QByteArray body(50000, 'x');
    const QByteArray frame = EncodeFrame(0x1208, 0, body, true);
    ASSERT_LT(frame.size(), body.size());
    ByteReader head(frame);
    EXPECT_EQ(head.u32(), static_cast<uint32_t>(frame.size() - kFrameHeaderSize));
    EXPECT_EQ(head.u16(), 0x1208);
    EXPECT_EQ(head.u16(), kFrameFlagZlib);
    EXPECT_EQ(head.u32(), 0u);
    EXPECT_EQ(head.u32(), 50000u);
    Frame out;
    ASSERT_TRUE(DecodeFrame(frame, out));
    EXPECT_EQ(out.body, body);
}

// Two bytes cannot shrink once the 4-byte size word is added, so the request to compress is
// dropped. The flags sit at offset 6, after the length and the code.
TEST(FrameCodec, IncompressibleBodyStaysPlain)
{
    const QByteArray frame = EncodeFrame(0x1208, 0, QByteArray("ab"), true);
    EXPECT_EQ(frame.mid(6, 2), QByteArray(2, '\0'));
}

// Two limits apply: kMaxFrameBody to the body as sent and kMaxInflatedBody to the body before
// compression. That is why a body one byte over the second is refused even though it would deflate
// well.
TEST(FrameCodec, BodiesOverTheLimitsAreNotEncoded)
{
    QByteArray out;
    EXPECT_FALSE(EncodeFrame(1, 0, QByteArray(kMaxFrameBody + 1, 'a'), out));
    EXPECT_TRUE(out.isEmpty());
    EXPECT_FALSE(EncodeFrame(1, 0, QByteArray(kMaxInflatedBody + 1, 'a'), out, true));
    // Compressible beyond 1 MiB is fine when it deflates under the limit.
    EXPECT_TRUE(EncodeFrame(1, 0, QByteArray(kMaxInflatedBody, 'a'), out, true));
}

TEST(FrameReader, FramesSplitAnywhereAndJoinedAreCutRight)
{
    QByteArray stream;
    // Bodies grow from 0 to 703 bytes, and every second frame asks for compression, so empty,
    // plain and compressed frames follow each other in one stream.
    for (uint32_t i = 0; i < 20; ++i)
        stream += EncodeFrame(static_cast<uint16_t>(0x1000 + i), i, QByteArray(static_cast<qsizetype>(i * 37), char('a' + i % 26)), i % 2 == 0);
    // A chunk of 1 splits every field, while 100000 delivers the stream in one piece: even
    // uncompressed it would be 20 * 12 + 37 * 190 = 7270 bytes.
    for (int chunk : {1, 7, 64, 100000}) {
        FrameReader reader;
        uint32_t seen = 0;
        for (qsizetype at = 0; at < stream.size(); at += chunk) {
            reader.append(stream.mid(at, chunk));
            Frame f;
            // One chunk may complete several frames, so the reader is drained before the next
            // append.
            while (reader.next(f) == FrameReader::Result::kFrame) {
                EXPECT_EQ(f.code, 0x1000 + seen);
                EXPECT_EQ(f.seq, seen);
                EXPECT_EQ(f.body, QByteArray(static_cast<qsizetype>(seen * 37), char('a' + seen % 26)));
                ++seen;
            }
        }
        EXPECT_EQ(seen, 20u) << "chunk " << chunk;
        EXPECT_EQ(reader.buffered(), 0);
    }
}

TEST(FrameReader, MalformedFramesFailTheConnection)
{
    QByteArray deflated(static_cast<qsizetype>(compressBound(100)), '\0');
    // compress() takes the buffer capacity in this variable and returns the real length in it,
    // hence the resize afterwards.
    uLongf deflatedSize = static_cast<uLongf>(deflated.size());
    const QByteArray hundred(100, 'z');
    compress(reinterpret_cast<Bytef*>(deflated.data()), &deflatedSize,
             reinterpret_cast<const Bytef*>(hundred.constData()), 100);
    deflated.resize(static_cast<qsizetype>(deflatedSize));
    // The header length is correct here whatever size is claimed, so a refusal comes from the
    // claim or the data and not from the framing.
    auto compressedFrame = [&](uint32_t claimed, const QByteArray& data) {
        QByteArray body;
        ByteWriter w(body);
        w.u32(claimed);
        body += data;
        return Header(static_cast<uint32_t>(body.size()), 0x1208, kFrameFlagZlib, 0) + body;
    };
    // A bomb: 4 MiB of zeros deflate to a few KiB, claimed as 100 bytes.
    QByteArray bomb(static_cast<qsizetype>(compressBound(kMaxInflatedBody + 1)), '\0');
    uLongf bombSize = static_cast<uLongf>(bomb.size());
    const QByteArray zeros(kMaxInflatedBody + 1, '\0');
    compress(reinterpret_cast<Bytef*>(bomb.data()), &bombSize, reinterpret_cast<const Bytef*>(zeros.constData()),
             static_cast<uLong>(zeros.size()));
    bomb.resize(static_cast<qsizetype>(bombSize));

    // Each case breaks one rule. The size case, for instance, has a 2-byte body where the size
    // word alone needs 4.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"length over 1 MiB", Header(kMaxFrameBody + 1, 1, 0, 0)},
        {"unknown flag", Header(0, 1, 0x0002, 0)},
        {"compressed without its size", Header(2, 1, kFrameFlagZlib, 0) + QByteArray(2, '\0')},
        {"claimed size over 4 MiB", compressedFrame(kMaxInflatedBody + 1, deflated)},
        {"inflates to more than claimed", compressedFrame(99, deflated)},
        {"inflates to less than claimed", compressedFrame(101, deflated)},
        {"bomb", compressedFrame(100, bomb)},
        {"not zlib", compressedFrame(100, QByteArray(20, 'q'))},
    };
    for (const auto& c : cases) {
        FrameReader reader;
        reader.append(c.bytes);
        Frame f;
        EXPECT_EQ(reader.next(f), FrameReader::Result::kError) << c.what;
        EXPECT_TRUE(reader.failed()) << c.what;
        EXPECT_FALSE(reader.error().isEmpty()) << c.what;
        // Failed for good: a good frame after it is not read.
        reader.append(EncodeFrame(1, 0, {}));
        EXPECT_EQ(reader.next(f), FrameReader::Result::kError) << c.what;
    }
    // The good form of the same compressed frame passes.
    FrameReader reader;
    // Same deflated bytes as the 99 and 101 cases, now with the true size, which shows that those
    // failed for the claim alone.
    reader.append(compressedFrame(100, deflated));
    Frame f;
    ASSERT_EQ(reader.next(f), FrameReader::Result::kFrame);
    EXPECT_EQ(f.body, hundred);
}

// Tries every proper prefix of a 16-byte frame, lengths 0 to 15. The whole-frame decoder refuses
// them, while the reader treats them as unfinished and not as an error.
TEST(FrameReader, ShortFramesWaitForMore)
{
    const QByteArray frame = EncodeFrame(5, 6, QByteArray("body"));
    for (qsizetype n = 0; n < frame.size(); ++n) {
        Frame f;
        EXPECT_FALSE(DecodeFrame(frame.left(n), f));
        FrameReader reader;
        reader.append(frame.left(n));
        EXPECT_EQ(reader.next(f), FrameReader::Result::kNeedMore);
    }
    Frame f;
    QString why;
    // DecodeFrame takes exactly one frame, so a single byte after it is an error, with the reason
    // in the optional last argument.
    EXPECT_FALSE(DecodeFrame(frame + "x", f, &why));
    EXPECT_EQ(why, QStringLiteral("bytes after the frame"));
}
