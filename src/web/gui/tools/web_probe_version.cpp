#include "web/gui/tools/web_probe_version.h"

#include "app/config/config.h"
#include "platform/app_paths.h"
#include "platform/profile_ini.h"
#include "platform/window_message.h"
#include "quote/tiles/tools/tool_trade_session.h"
#include "web/gui/tools/web_page_driver.h"
#include "web/gui/tools/web_probe_click.h"
#include "web/gui/version_info_service.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>

namespace {

using web_probe::Fail;
using web_probe::Print;

// Stands in for the login window: keeps the download's answer.
class VersionReceiver : public platform::MessageWindow<QObject> {
public:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
    {
        // A message whose lParam is 0 is ignored, so done stays empty and the wait goes on.
        if (m.message == platform::msg::DownloadDone && m.lParam != 0)
            done = {static_cast<int>(m.wParam), static_cast<int>(m.lParam)};
        return 0;
    }
    struct Done {
        int written;
        int type;
    };
    std::optional<Done> done;
};

}  // namespace

int RunWebVersionProbe(const QString& dealer, const QStringList& args)
{
    // The command "web --dealer DIR version" is exactly four arguments, so an extra one is refused
    // too.
    if (dealer.isEmpty() || args.size() != 4) {
        std::fprintf(stderr, "usage: trader-window-probe web --dealer DIR version\n");
        return 2;
    }
    QString error;
    const int web = DealerWebPort(dealer, error);
    if (web == 0)
        return Fail(error);
    // Kept after the run, so the page can be opened; its path is printed.
    QTemporaryDir data(QDir::temp().filePath(QStringLiteral("window-probe-version-XXXXXX")));
    if (!data.isValid())
        return Fail(QStringLiteral("no temporary data folder"));
    data.setAutoRemove(false);
    Print(QStringLiteral("data: %1").arg(data.path()));
    platform::SetDataDirForTesting(data.path() + QLatin1Char('/'));
    platform::EnsureDataLayout();
    // The real environment's server file names the dealer and trusts its certificate.
    const QString server = platform::ConfigPathForWrite(QStringLiteral("config/ruridreal.ini"));
    // Made absolute so that the stored path does not depend on the working directory when dealer
    // is a relative folder.
    const QString cert = QDir(dealer).absoluteFilePath(QStringLiteral("secrets/tls_cert.pem"));
    if (!platform::WriteProfileString(QStringLiteral("NEWS"), QStringLiteral("redirect"),
                                      QStringLiteral("https://127.0.0.1:%1").arg(web), server) ||
        !platform::WriteProfileString(QStringLiteral("TLS"), QStringLiteral("cafile"), cert, server))
        return Fail(QStringLiteral("%1 could not be written").arg(server));
    GetConfig()->SetEnvironment(false);

    // Declared before the service so that it is destroyed after it: the downloader inside the
    // service is given this object's address.
    VersionReceiver window;
    VersionInfoService service;
    // With no web API link the service only logs and starts no download, so that case also ends in
    // the timeout below.
    service.RequestVersionInfo(&window);
    if (!web_driver::WaitUntil([&] { return window.done.has_value(); }, 30000)) {
        Print(QStringLiteral("timeout: no version answer"));
        return 1;
    }
    QString version, page, url;
    int force = 0;
    // The parse alone decides success; the download's own result is only printed on a refusal. The
    // service removed any earlier answer file before starting, so an old answer cannot pass for
    // this one.
    if (!service.ParseVersionInfo(window.done->type, version, page, url, force)) {
        Print(QStringLiteral("refused: the version answer (downloaded: %1)").arg(window.done->written));
        return 1;
    }
    Print(QStringLiteral("version: %1").arg(version));
    Print(QStringLiteral("force: %1").arg(force));
    Print(QStringLiteral("url: %1").arg(url));
    Print(QStringLiteral("page: %1").arg(page));
    return 0;
}
