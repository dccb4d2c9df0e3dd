#pragma once
// An installation of the whole terminal for a dealer on loopback: the build's
// bin/ linked entry by entry, its configuration copied (the terminal may
// rewrite it there), the server lists naming the dealer's ports and trusting
// the certificate it published, and a window class of its own, so the
// instance socket is never that of a terminal the user runs. Shared by
// test_terminal and bench_terminal.
#include "platform/profile_ini.h"
#include "server/dealer_server.h"
#include "tests/support/login_end_to_end.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <unistd.h>

namespace terminaltest {

// Copies a folder with its subfolders; false on a failure.
inline bool CopyTree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + source.mid(from.size());
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(source, target))
            return false;
    }
    return true;
}

// Fills installDir; false with a reason.
inline bool MakeTerminalInstallation(const QString& installDir, const QString& dealerDir,
                                     const dealer::DealerPorts& ports, QString* error)
{
    const QString tree = QStringLiteral(TRADER_INSTALL_TREE "/");
    const QDir install(installDir);
    for (const QFileInfo& entry : QDir(tree).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        const bool made = entry.fileName() == QLatin1String("config")
                              ? CopyTree(entry.filePath(), install.filePath("config"))
                              : QFile::link(entry.filePath(), install.filePath(entry.fileName()));
        if (!made) {
            *error = QStringLiteral("cannot place %1").arg(entry.fileName());
            return false;
        }
    }
    if (!loginflow::PointInstallationAtDealer(installDir, dealerDir, ports, error))
        return false;
    static int made = 0;
    if (!platform::WriteProfileString("TEXT", "wndclass-name",
                                      QStringLiteral("test-terminal-%1-%2").arg(getpid()).arg(++made),
                                      install.filePath("config/ziver.ini"))) {
        *error = QStringLiteral("cannot name the window class");
        return false;
    }
    return true;
}

}  // namespace terminaltest
