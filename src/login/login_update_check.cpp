// CDlgLogin: the version check with the hand-over to the updater, the start
// log sent once per process, and the certificate trusted until the login
// settles the environment.
#include "login/login_dialog.h"

#include "app/config/config.h"
#include "app/config/environment_trust.h"
#include "app/gui/morante_app.h"
#include "app/http/kept_sends.h"
#include "app/lang/lang_public.h"
#include "app/log/log_writer.h"
#include "login/update_check.h"
#include "login/version_info_service.h"
#include "platform/app_paths.h"
#include "platform/thread_signal_stack.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QThreadPool>

#include <atomic>

namespace {
constexpr int kUpdateCaptionText = 61680;
constexpr int kUpdateOfferText = 61683;
constexpr int kUpdateForcedText = 61686;
constexpr int kUpdateRefusedText = 94451;     // the answer named no usable version or address
constexpr int kUpdaterNotStartedText = 94452;  // the updater is missing or did not start
constexpr int kForcedUpdate = 2;

std::atomic_bool g_startLogSent{false};
}  // namespace

bool CDlgLogin::ShownEnvironmentIsDemo() const { return m_bDemoChosen ? m_nDemo != 0 : DefaultEnvironmentIsDemo(); }

void CDlgLogin::SetDemoSelected(int demo)
{
    m_nDemo = demo ? 1 : 0;
    m_bDemoChosen = true;
    ApplyEnvironmentTrust(ShownEnvironmentIsDemo());
}

void CDlgLogin::StartUpdateCheck()
{
    // The version check and the start log go out before an environment is
    // chosen: they trust the certificate of the one this dialog shows.
    ApplyEnvironmentTrust(ShownEnvironmentIsDemo());
    if (IVersionInfoService* service = GetVersionInfoService())
        service->RequestVersionInfo(this);
    else
        WriteLog(1, "Version check skipped: no version information service.");
    m_timers.Set(kTimerStartLog, kStartLogDelayMs);
}

void CDlgLogin::OnVersionInfo(platform::LPARAM lParam)
{
    IVersionInfoService* service = GetVersionInfoService();
    if (lParam == 0 || !service)
        return;
    QString version, comment, url;
    int force = 0;
    if (!service->ParseVersionInfo(static_cast<int>(lParam), version, comment, url, force))
        return;
    const uint32_t offered = updatecheck::VersionTextToNumber(version);
    updatecheck::ServerVersionText() = version;
    if (static_cast<uint32_t>(GetConfig()->m_nVersion) >= offered)
        return;
    const bool forced = force == kForcedUpdate;
    const QString caption = LoadTextRes(kUpdateCaptionText);
    const int answer = ShowMessageBoxWithCaption(LoadTextRes(forced ? kUpdateForcedText : kUpdateOfferText), caption,
                                                 forced ? 0 : kMessageBoxTwoButtons);
    if (answer != 1 && !forced)
        return;
    updatecheck::UpdaterLaunch launch;
    launch.languageIndex = GetLangPublic()->GetLanguage();
    launch.version = version;
    launch.url = url;
    launch.restartExe = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    launch.comment = comment;
    const std::optional<QStringList> arguments = updatecheck::UpdaterArguments(launch);
    if (!arguments) {
        WriteLog(1, "Update refused: the version answer's version or address is not usable.");
        ShowMessageBoxWithCaption(LoadTextRes(kUpdateRefusedText), caption, 0);
        return;
    }
    WriteLogText(1, arguments->join(QLatin1Char(' ')));
    const QString program = updatecheck::UpdaterProgram();
    if (!QFileInfo(program).isExecutable() || !QProcess::startDetached(program, *arguments, platform::InstallDir())) {
        WriteLogText(1, QStringLiteral("ERR: the updater %1 did not start.").arg(program));
        ShowMessageBoxWithCaption(LoadTextRes(kUpdaterNotStartedText), caption, 0);
        return;
    }
    // The updater runs: the client ends through its normal exit.
    OnCancel();
}

void CDlgLogin::OnStartLogTimer()
{
    m_timers.Kill(kTimerStartLog);
    if (g_startLogSent.exchange(true))
        return;
    updatecheck::StartLogReport report = updatecheck::ReadStartLogReport();
    if (report.url.empty()) {
        WriteLog(1, "Start log skipped: no [log] Url.");
        return;
    }
    QThreadPool::globalInstance()->start([report = std::move(report)] {
        platform::EnsureThreadSignalStack();
        keptsends::SendKeptUntilDelivered("start log", [report] { return updatecheck::SendStartLog(report); });
    });
}

void ResetStartLogForTesting() { g_startLogSent = false; }
