// Decoding every frame of a 100-frame 400 x 300 GIF (full frames, a moving
// pattern of 64 colours, as a loading animation or a recorded chart would
// be). Budget: at most 0.5 ms per frame on average (items are frames);
// measured about 0.37 ms on a loaded 8-core machine.
#include "ui/controls/gif_decoder.h"
#include "ui/images/gif_writer.h"

#include <benchmark/benchmark.h>

namespace {

QByteArray MakeAnimation()
{
    std::vector<QRgb> palette;
    for (int i = 0; i < 64; ++i)
        palette.push_back(qRgb(i * 4, 255 - i * 4, (i * 37) % 256));
    std::vector<images::GifFrame> frames;
    for (int f = 0; f < 100; ++f) {
        images::GifFrame frame;
        frame.width = 400;
        frame.height = 300;
        frame.delay = 4;
        frame.pixels.resize(400 * 300);
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x)
                frame.pixels[static_cast<size_t>(y) * 400 + x] =
                    static_cast<uint8_t>(((x + f * 3) / 8 + (y / 10) * ((f % 5) + 1)) % 64);
        frames.push_back(std::move(frame));
    }
    return images::EncodeGif(400, 300, palette, frames);
}

void BM_GifDecodeAllFrames(benchmark::State& state)
{
    static const QByteArray bytes = MakeAnimation();
    GifDecoder decoder;
    decoder.Open(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()));
    int64_t frames = 0;
    for (auto _ : state) {
        decoder.Rewind();
        while (decoder.NextFrame() >= 0)
            ++frames;
        benchmark::DoNotOptimize(decoder.PixelIndex(0, 0));
    }
    // 0.5 ms per frame is 2,000 frames per second.
    state.counters["budget_per_s"] = 2000;
    state.SetItemsProcessed(frames);
}
BENCHMARK(BM_GifDecodeAllFrames)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
