#pragma once
// The sounds of the installation, synthesised as 16-bit mono PCM wave files.

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

namespace images {

// A wave file of tones: each (frequency in Hz, milliseconds), a frequency of
// 0 being silence, at 22,050 samples a second with short fades against clicks.
QByteArray MakeToneWave(const std::vector<std::pair<int, int>>& tones);

// (path relative to the installation directory, wave bytes)
std::vector<std::pair<QString, QByteArray>> Sounds();

}  // namespace images
