#include "app/gui/wave_player.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QMediaDevices>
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

// The multimedia library's sample cache joins its loader thread at process
// exit while holding the lock that thread needs to finish a wave it is still
// decoding: the process would hang. So a wave still loading when the event
// loop ends is let finish first, for two seconds at most.
void FinishLoadingBeforeExit()
{
    const auto loading = [] {
        for (const auto& [path, effect] : Effects())
            if (effect->status() == QSoundEffect::Loading)
                return true;
        return false;
    };
    const QDeadlineTimer deadline(2000);
    while (loading() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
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
    // Without a device no sample is loaded at all (headless machines, tests).
    if (QMediaDevices::defaultAudioOutput().isNull())
        return;
    if (Effects().empty() && QCoreApplication::instance())
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, FinishLoadingBeforeExit);
    std::unique_ptr<QSoundEffect>& effect = Effects()[file.absoluteFilePath()];
    if (!effect) {
        effect = std::make_unique<QSoundEffect>();
        effect->setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
    }
    if (!effect->isPlaying())
        effect->play();
}

void SetWavePlayerHookForTesting(std::function<void(const QString&)> hook) { Hook() = std::move(hook); }
