#include "libs/crashreport/crash_handler.h"
#include "platform/thread_signal_stack.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <thread>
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

namespace {
volatile int g_depthLimit = 1 << 30;
// Deep enough to overflow any stack; the volatile buffer keeps every frame.
int Recurse(int depth)
{
    volatile char frame[1024];
    frame[0] = char(depth);
    if (depth >= g_depthLimit)
        return frame[0];
    return Recurse(depth + 1) + frame[0];
}
}  // namespace

// A stack overflow leaves no stack for the handler unless it has its own.
TEST(CrashHandler, StackOverflowIsReportedToo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (!crashreport::Install(dir.path(), QStringLiteral("9")))
            _exit(3);
        _exit(Recurse(0) == 0 ? 4 : 5);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    const QStringList reports = QDir(dir.path()).entryList({QStringLiteral("crash-*-%1.txt").arg(child)});
    ASSERT_EQ(reports.size(), 1);
    QFile report(dir.path() + "/" + reports.front());
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    EXPECT_TRUE(report.readAll().startsWith("signal " + QByteArray::number(SIGSEGV) + "\nversion 9\n"));
}

// Every thread the program starts has its own alternate stack, so an
// overflow there is reported as one on the main thread is.
TEST(CrashHandler, StackOverflowOnAnotherThreadIsReportedToo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (!crashreport::Install(dir.path(), QStringLiteral("7")))
            _exit(3);
        std::thread worker([] {
            platform::EnsureThreadSignalStack();
            platform::EnsureThreadSignalStack();  // a second call keeps the first stack
            _exit(Recurse(0) == 0 ? 4 : 5);
        });
        worker.join();
        _exit(6);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    const QStringList reports = QDir(dir.path()).entryList({QStringLiteral("crash-*-%1.txt").arg(child)});
    ASSERT_EQ(reports.size(), 1);
    QFile report(dir.path() + "/" + reports.front());
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    EXPECT_TRUE(report.readAll().startsWith("signal " + QByteArray::number(SIGSEGV) + "\nversion 7\n"));
}

TEST(CrashHandler, RefusesAFolderPathItCannotHold)
{
    EXPECT_FALSE(crashreport::Install(QString(2000, u'a'), QStringLiteral("1")));
    EXPECT_FALSE(crashreport::IsInstalled());
}
