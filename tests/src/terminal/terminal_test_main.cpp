// Main of the whole-terminal tests: the environment the program's own main
// gives the event loop and the page views before the application object
// exists, offscreen and without the browser sandbox.
#include "login/explorer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The offscreen platform's one screen is 800 pixels wide: on it the default
// page leaves its chart too narrow to split. The terminal runs on a common
// desktop size instead (unless the caller chose another platform).
void UseDesktopSizedScreen()
{
    const char* chosen = std::getenv("QT_QPA_PLATFORM");
    if (chosen && std::string(chosen) != "offscreen")
        return;
    const QString path = QDir::temp().filePath(QStringLiteral("test_terminal-screen-%1.json").arg(getpid()));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write(R"({"screens": [{"name": "desktop", "x": 0, "y": 0, "width": 1600, "height": 900,
                   "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    file.close();
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + path.toStdString()).c_str(), 1);
}

}  // namespace

int main(int argc, char** argv)
{
    UseDesktopSizedScreen();
    setenv("QT_NO_GLIB", "1", 0);
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 0);
    PrepareWebEngineBeforeApplication();
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    const int result = RUN_ALL_TESTS();
    if (const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM"); platform.startsWith(QLatin1String("offscreen:configfile=")))
        QFile::remove(platform.mid(int(std::strlen("offscreen:configfile="))));
    return result;
}
