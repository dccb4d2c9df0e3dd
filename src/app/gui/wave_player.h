#pragma once
// Plays a wave file of the installation without waiting for it: the margin
// warning and the trade sounds. A missing file, an unreadable one or a
// machine without an audio device plays nothing and reports nothing. A
// sound still playing is not cut off by the next one. UI thread only.
#include <QString>

#include <functional>

void PlayWaveFile(const QString& path);

// Tests: every PlayWaveFile goes to the hook instead of the speakers, with
// the path as given (missing files too). An empty hook restores the player.
void SetWavePlayerHookForTesting(std::function<void(const QString&)> hook);
