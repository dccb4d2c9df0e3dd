// Frame codec with inflate: the first byte sets the chunk size the stream
// arrives in, the rest is the stream.
#include "libs/protocol/frame_codec.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const qsizetype chunk = 1 + data[0];
    const char* stream = reinterpret_cast<const char*>(data + 1);
    const auto length = static_cast<qsizetype>(size - 1);
    protocol::FrameReader reader;
    protocol::Frame frame;
    for (qsizetype at = 0; at < length; at += chunk) {
        reader.append(stream + at, std::min(chunk, length - at));
        while (reader.next(frame) == protocol::FrameReader::Result::kFrame) {
        }
    }
    protocol::DecodeFrame(QByteArray(stream, length), frame);
    return 0;
}
