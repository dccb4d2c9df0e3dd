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

// Runs `crash` in a child with the handler installed for `version`; the
// child must end by SIGSEGV. The one report it wrote, empty when none.
QByteArray ReportOfCrashingChild(const QString& version, void (*crash)())
{
    QTemporaryDir dir;
    EXPECT_TRUE(dir.isValid());
    const pid_t child = fork();
    EXPECT_GE(child, 0);
    if (child == 0) {
        if (!crashreport::Install(dir.path(), version))
            _exit(3);
        crash();
        _exit(4);
    }
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    const QStringList reports = QDir(dir.path()).entryList({QStringLiteral("crash-*-%1.txt").arg(child)});
    EXPECT_EQ(reports.size(), 1);
    if (reports.size() != 1)
        return {};
    QFile report(dir.path() + "/" + reports.front());
    return report.open(QIODevice::ReadOnly) ? report.readAll() : QByteArray();
}

QByteArray Head(const char* version) { return "signal " + QByteArray::number(SIGSEGV) + "\nversion " + version + "\n"; }

}  // namespace

TEST(CrashHandler, FatalSignalWritesAReportAndStillEndsTheProcess)
{
    const QByteArray text = ReportOfCrashingChild(QStringLiteral("1.2.3"), [] { raise(SIGSEGV); });
    EXPECT_TRUE(text.startsWith(Head("1.2.3") + "backtrace:\n")) << text.constData();
    EXPECT_GT(text.count('\n'), 3);
}

// A stack overflow leaves no stack for the handler unless it has its own.
TEST(CrashHandler, StackOverflowIsReportedToo)
{
    EXPECT_TRUE(ReportOfCrashingChild(QStringLiteral("9"), [] { Recurse(0); }).startsWith(Head("9")));
}

// Every thread the program starts has its own alternate stack, so an
// overflow there is reported as one on the main thread is.
TEST(CrashHandler, StackOverflowOnAnotherThreadIsReportedToo)
{
    const QByteArray text = ReportOfCrashingChild(QStringLiteral("7"), [] {
        std::thread worker([] {
            platform::EnsureThreadSignalStack();
            platform::EnsureThreadSignalStack();  // a second call keeps the first stack
            Recurse(0);
        });
        worker.join();
    });
    EXPECT_TRUE(text.startsWith(Head("7")));
}

TEST(CrashHandler, RefusesAFolderPathItCannotHold)
{
    EXPECT_FALSE(crashreport::Install(QString(2000, u'a'), QStringLiteral("1")));
    EXPECT_FALSE(crashreport::IsInstalled());
}
