#include "app/desktop/link_opener.h"

#include "app/log/log_writer.h"
#include "platform/app_paths.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace {

std::function<bool(const QString&)>& Launcher()
{
    static std::function<bool(const QString&)> launcher;
    return launcher;
}

bool Under(const QString& folder, const QString& file)
{
    return !folder.isEmpty() && !file.isEmpty() && file.startsWith(folder + QLatin1Char('/'));
}

// By the path as written ("..", "." resolved) or by where its links lead:
// an installation may be made of links to the shipped files, and the links
// are the installer's, not the link's sender's.
bool InsideInstallation(const QString& path)
{
    const QString install = platform::InstallDir();
    return Under(QDir::cleanPath(QFileInfo(install).absoluteFilePath()),
                 QDir::cleanPath(QFileInfo(path).absoluteFilePath())) ||
           Under(QFileInfo(install).canonicalFilePath(), QFileInfo(path).canonicalFilePath());
}

}  // namespace

QString ResolveOpenableLink(const QString& link)
{
    const QString trimmed = link.trimmed();
    const QUrl url(trimmed, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty())
        return url.toString(QUrl::FullyEncoded);
    const QString path = scheme == QLatin1String("file") ? url.toLocalFile() : trimmed;
    if (!path.isEmpty() && (scheme.isEmpty() || scheme == QLatin1String("file")) && QFileInfo(path).isFile() &&
        InsideInstallation(path))
        return QUrl::fromLocalFile(QDir::cleanPath(QFileInfo(path).absoluteFilePath())).toString(QUrl::FullyEncoded);
    return QString();
}

bool OpenLink(const QString& link)
{
    const QString target = ResolveOpenableLink(link);
    if (target.isEmpty()) {
        WriteLogText(1, QStringLiteral("Link refused (not http, https or an installed file): ") + link.left(200));
        return false;
    }
    if (Launcher())
        return Launcher()(target);
    // An argument, never a shell line: the link cannot become a command.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {target});
}

void SetLinkLauncherForTesting(std::function<bool(const QString&)> launcher)
{
    Launcher() = std::move(launcher);
}
