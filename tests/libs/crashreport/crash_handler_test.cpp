#include "libs/crashreport/crash_handler.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

TEST(CrashHandler, FatalSignalWritesAReportAndStillEndsTheProcess)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (!crashreport::Install(dir.path(), QStringLiteral("1.2.3")))
            _exit(3);
        raise(SIGSEGV);
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);

    const QStringList reports = QDir(dir.path()).entryList({QStringLiteral("crash-*-%1.txt").arg(child)});
    ASSERT_EQ(reports.size(), 1);
    QFile report(dir.path() + "/" + reports.front());
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QByteArray text = report.readAll();
    EXPECT_TRUE(text.startsWith("signal " + QByteArray::number(SIGSEGV) + "\nversion 1.2.3\nbacktrace:\n")) << text.constData();
    EXPECT_GT(text.count('\n'), 3);
}

TEST(CrashHandler, RefusesAFolderPathItCannotHold)
{
    EXPECT_FALSE(crashreport::Install(QString(2000, u'a'), QStringLiteral("1")));
    EXPECT_FALSE(crashreport::IsInstalled());
}
