// Opens the bytes as a GIF and decodes every frame, twice round.
#include "ui/controls/gif_decoder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GifDecoder decoder;
    if (!decoder.Open(data, size))
        return 0;
    for (int round = 0; round < 2; ++round) {
        for (int frames = 0; frames < 10000 && decoder.NextFrame() >= 0; ++frames) {
        }
        decoder.Rewind();
    }
    (void)decoder.ToImage(true);
    return 0;
}
