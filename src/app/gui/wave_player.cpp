#include "app/gui/wave_player.h"

#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

#include <map>
#include <memory>

namespace {

std::function<void(const QString&)>& Hook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

// One effect per file, kept for the process: a sound that is playing keeps
// playing, and the same file is decoded once.
// Never freed: the effects must not outlive the application object.
std::map<QString, std::unique_ptr<QSoundEffect>>& Effects()
{
    static auto* effects = new std::map<QString, std::unique_ptr<QSoundEffect>>;
    return *effects;
}

}  // namespace

void PlayWaveFile(const QString& path)
{
    if (Hook()) {
        Hook()(path);
        return;
    }
    const QFileInfo file(path);
    if (!file.isFile() || !file.isReadable())
        return;
    std::unique_ptr<QSoundEffect>& effect = Effects()[file.absoluteFilePath()];
    if (!effect) {
        effect = std::make_unique<QSoundEffect>();
        effect->setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
    }
    if (!effect->isPlaying())
        effect->play();
}

void SetWavePlayerHookForTesting(std::function<void(const QString&)> hook) { Hook() = std::move(hook); }
