/*
 * Synthesises tones as samples in memory and wraps them in a wave header. Sounds passes a list of
 * tones to MakeToneWave, which builds the sample data first because the header states its size.
 */
#include "ui/images/sounds.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace images {

namespace {

constexpr int kRate = 22050;
// Integer division gives 110 samples.
constexpr int kFadeSamples = kRate / 200;  // 5 ms
constexpr double kAmplitude = 0.45 * 32767;

// Wave files store numbers little-endian, so the bytes are ordered explicitly whatever the host
// uses.
void Put32(QByteArray& out, uint32_t v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

void Put16(QByteArray& out, uint16_t v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

}  // namespace

QByteArray MakeToneWave(const std::vector<std::pair<int, int>>& tones)
{
    QByteArray samples;
    for (const auto& [frequency, ms] : tones) {
        // 140 ms gives 22050 * 140 / 1000 = 3087 samples. The int product limits one tone to about
        // 97 seconds.
        const int count = kRate * ms / 1000;
        for (int i = 0; i < count; ++i) {
            double v = 0;
            if (frequency > 0) {
                // Rises from 0 to 1 over the first 110 samples and falls back to 0 at the last
                // one.
                const double fade = std::min({1.0, double(i) / kFadeSamples, double(count - 1 - i) / kFadeSamples});
                v = kAmplitude * fade * std::sin(2 * std::numbers::pi * frequency * i / kRate);
            }
            Put16(samples, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v))));
        }
    }
    QByteArray out;
    out.append("RIFF", 4);
    // The 36 counts the header bytes after this field.
    Put32(out, static_cast<uint32_t>(36 + samples.size()));
    out.append("WAVEfmt ", 8);
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, 1);  // mono
    Put32(out, kRate);
    Put32(out, kRate * 2);
    Put16(out, 2);
    Put16(out, 16);
    out.append("data", 4);
    Put32(out, static_cast<uint32_t>(samples.size()));
    out.append(samples);
    return out;
}

std::vector<std::pair<QString, QByteArray>> Sounds()
{
    // The margin warning: three falling beeps.
    return {{QStringLiteral("sound/margin_warn.wav"),
             MakeToneWave({{1320, 140}, {0, 60}, {1100, 140}, {0, 60}, {880, 220}})}};
}

}  // namespace images
