/*
 * Exercises the handover between a second program start and the one already running, over a local
 * socket in the abstract namespace. A listener takes the name and passes activation to a target
 * window and commands 0 to 5 to a handler, counting what it accepts and refuses. Clients run on a
 * thread or in a forked child, while the test thread spins until the expected counts appear. Some
 * tests switch the child to another user id, which needs root, to show that ownership of the peer
 * decides. Names are made before a fork so that both processes share them.
 */
#include "app/gui/single_instance.h"
#include "platform/window_message.h"
#include "tests/support/wait_for.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Stands in for the main window and counts just the activations that ask for a raise, so another
// message or another wParam leaves the counter at zero.
class ActivationRecorder : public platform::MessageWindow<QObject> {
public:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
    {
        if (m.message == platform::msg::Activate && m.wParam == platform::msg::ActivateRaise)
            ++activations;
        return 0;
    }
    int activations = 0;
};

template <class Pred>
bool SpinUntil(Pred pred, int ms = 3000)
{
    // What WaitFor returns is not used. The predicate is asked once more, so the result is the
    // state at the end of the wait; predicates passed in must therefore bear repeated calls.
    WaitFor(pred, ms);
    return pred();
}

QString UniqueClassName(const char* tag)
{
    // The process id keeps parallel test runs apart and the tag keeps the tests of one run apart.
    // A forked child would get a different name here, so it has to use the one its parent made.
    return QStringLiteral("test-%1-%2").arg(QLatin1String(tag)).arg(getpid());
}

}  // namespace

TEST(SingleInstance, SecondListenFailsAndActivationIsDelivered)
{
    const QString name = UniqueClassName("activate");
    ActivationRecorder window;
    SingleInstanceListener first;
    ASSERT_TRUE(first.Listen(name));
    first.SetTarget(&window);

    // The first listener is still alive and holds the name, so the second attempt has to fail.
    // That failure is how a second start learns it is not alone.
    SingleInstanceListener second;
    EXPECT_FALSE(second.Listen(name));

    // -1 means the client has not finished yet; it becomes 1 or 0 with the result of the call. It
    // is atomic because the client thread writes it while this thread polls.
    std::atomic<int> sent{-1};
    std::thread client([&] { sent = ActivateRunningInstance(name) ? 1 : 0; });
    // The listener lives on this thread, so it has to keep spinning while the client waits on its
    // own thread. EXPECT rather than ASSERT matters here: returning before join() would destroy a
    // joinable thread and end the process.
    EXPECT_TRUE(SpinUntil([&] { return window.activations == 1 && sent != -1; }));
    client.join();
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(first.AcceptedCount(), 1);
}

TEST(SingleInstance, NoListenerMeansNoActivation)
{
    EXPECT_FALSE(ActivateRunningInstance(UniqueClassName("nobody"), 300));
}

TEST(SingleInstance, AnyOtherMessageIsRefused)
{
    const QString name = UniqueClassName("refuse");
    ActivationRecorder window;
    SingleInstanceListener listener;
    ASSERT_TRUE(listener.Listen(name));
    listener.SetTarget(&window);

    // Talks to the socket directly, since the normal client function sends just the proper
    // activation frame.
    std::thread client([&] {
        QLocalSocket socket;
        socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
        socket.connectToServer(InstanceSocketName(name));
        if (socket.waitForConnected(2000)) {
            QByteArray frame = SingleInstanceListener::ActivationFrame();
            frame[4] = 101;  // another wParam
            socket.write(frame);
            socket.waitForBytesWritten(2000);
            // Keeps the socket open until the listener hangs up or two seconds pass, so the client
            // does not close before the frame has been looked at.
            socket.waitForDisconnected(2000);
        }
    });
    EXPECT_TRUE(SpinUntil([&] { return listener.RefusedCount() == 1; }));
    client.join();
    EXPECT_EQ(window.activations, 0);
}

TEST(SingleInstance, CountsThisProcessByNameCaseInsensitively)
{
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    std::vector<int64_t> pids;
    // At least one, not exactly one, because other processes may run the same binary. The
    // upper-case name shows that case does not matter.
    EXPECT_GE(CountProcessesByName(QFileInfo(exe).fileName().toUpper(), false, &pids), 1);
    EXPECT_NE(std::find(pids.begin(), pids.end(), int64_t(getpid())), pids.end());
    EXPECT_GE(CountProcessesByName(exe, true), 1);
    // The file name matches but the directory does not, so with the flag set the whole path is
    // compared.
    EXPECT_EQ(CountProcessesByName(QStringLiteral("/no/such/dir/") + QFileInfo(exe).fileName(), true), 0);
}

// Another user may listen under our socket name (abstract names are open to
// all): the second start must not hand its activation to that process.
TEST(SingleInstance, SocketOfAnotherUserIsNoInstance)
{
    if (getuid() != 0)
        GTEST_SKIP() << "needs root to run a client as another user";
    constexpr uid_t kOtherUser = 65534;
    const QString name = UniqueClassName("foreign");
    // Listening as root under the name the other user's start will look for.
    QLocalServer squatter;
    squatter.setSocketOptions(QLocalServer::AbstractNamespaceOption);
    // The name is spelled out with the other user's id at its end, because ActivateRunningInstance
    // in the child builds its socket name from its own user id.
    ASSERT_TRUE(squatter.listen(QStringLiteral("trader-%1-%2").arg(name).arg(kOtherUser)));

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first: once setuid has given up root, the process may no longer change
        // its group.
        if (setgid(kOtherUser) != 0 || setuid(kOtherUser) != 0)
            _exit(20);
        bool foreign = false;
        const bool activated = ActivateRunningInstance(name, 1000, &foreign);
        // _exit ends the child without running the test framework's and the parent's exit handlers
        // a second time. The code carries the result: 21 if the activation was sent, 0 if the
        // foreign owner was noticed, 22 if neither.
        _exit(activated ? 21 : foreign ? 0 : 22);
    }
    int status = 0;
    // The parent can block here without accepting, since the kernel completes a connect to a
    // listening Unix socket by itself.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "20 setuid failed, 21 activation sent, 22 owner not noticed";

    // The same user's own instance is still reached.
    SingleInstanceListener own;
    const QString ownName = UniqueClassName("own");
    ASSERT_TRUE(own.Listen(ownName));
    // Starts as true, so the check below also proves that the call wrote false.
    bool foreign = true;
    std::thread client([&] { ActivateRunningInstance(ownName, 2000, &foreign); });
    SpinUntil([&] { return own.AcceptedCount() == 1; });
    client.join();
    EXPECT_FALSE(foreign);
    EXPECT_EQ(own.AcceptedCount(), 1);
}

TEST(SingleInstance, FrameParserTakesActivationAndCopyDataZeroToFiveOnly)
{
    EXPECT_EQ(ParseInstanceFrame(SingleInstanceListener::ActivationFrame()).kind, InstanceFrame::Activation);
    for (int command = 0; command <= 5; ++command) {
        const InstanceFrame f = ParseInstanceFrame(SingleInstanceListener::CopyDataFrame(command));
        EXPECT_EQ(f.kind, InstanceFrame::CopyData);
        EXPECT_EQ(f.command, command);
    }
    // Byte 12 is zero in a valid frame; setting it must be enough to have the frame refused.
    QByteArray withLParam = SingleInstanceListener::CopyDataFrame(1);
    withLParam[12] = 1;
    // Covers a command just above and just below the range, a frame cut to 19 bytes, one with a
    // byte too many, a stray value at byte 12, and 20 zero bytes. Length is thus checked exactly
    // in both directions.
    const QByteArray refused[] = {SingleInstanceListener::CopyDataFrame(6), SingleInstanceListener::CopyDataFrame(-1),
                                  SingleInstanceListener::CopyDataFrame(1).left(19),
                                  SingleInstanceListener::CopyDataFrame(1) + '\0', withLParam, QByteArray(20, '\0')};
    for (const QByteArray& frame : refused)
        EXPECT_EQ(ParseInstanceFrame(frame).kind, InstanceFrame::Invalid) << frame.toHex().constData();
    EXPECT_FALSE(SendCopyDataToRunningInstance(UniqueClassName("range"), 6, 100));
}

// A child process of the same user hands commands over; one outside 0-5
// written straight to the socket is dropped.
TEST(SingleInstance, CopyDataFromAChildProcessOfTheSameUser)
{
    const QString name = UniqueClassName("copydata");
    SingleInstanceListener listener;
    ASSERT_TRUE(listener.Listen(name));
    std::vector<int> commands;
    // Set before the fork, so the handler is in place when the child's first command arrives.
    listener.SetCopyDataHandler([&](int command) { commands.push_back(command); });

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        bool ok = true;
        for (int command : {0, 3, 5})
            ok = SendCopyDataToRunningInstance(name, command, 2000) && ok;
        QLocalSocket socket;
        socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
        socket.connectToServer(InstanceSocketName(name));
        if (socket.waitForConnected(2000)) {
            socket.write(SingleInstanceListener::CopyDataFrame(9));
            socket.waitForBytesWritten(2000);
            socket.waitForDisconnected(2000);
        }
        _exit(ok ? 0 : 1);
    }
    // Waits for both results: three commands delivered and the frame with command 9 refused. As an
    // EXPECT it lets the test go on to reap the child after a timeout.
    EXPECT_TRUE(SpinUntil([&] { return commands.size() == 3 && listener.RefusedCount() == 1; }, 5000));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(commands, (std::vector<int>{0, 3, 5}));
}

// A peer of another user is refused before its frame is read.
TEST(SingleInstance, CopyDataFromAnotherUserIsRefused)
{
    if (getuid() != 0)
        GTEST_SKIP() << "needs root to run a client as another user";
    const QString name = UniqueClassName("copydata-foreign");
    SingleInstanceListener listener;
    ASSERT_TRUE(listener.Listen(name));
    int received = 0;
    listener.SetCopyDataHandler([&](int) { ++received; });
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(20);
        QLocalSocket socket;
        socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
        // In the child the socket name ends in its own id, 65534. Replacing that with -0 gives the
        // name on which the parent, running as root, is listening.
        socket.connectToServer(InstanceSocketName(name).replace(QStringLiteral("-65534"), QStringLiteral("-0")));
        if (!socket.waitForConnected(2000))
            _exit(21);
        socket.write(SingleInstanceListener::CopyDataFrame(0));
        socket.waitForBytesWritten(1000);
        socket.waitForDisconnected(1000);
        // A write cut short does not count as an error, because the listener may hang up before
        // the frame is through. The parent judges by its refused count instead.
        _exit(0);
    }
    EXPECT_TRUE(SpinUntil([&] { return listener.RefusedCount() == 1; }, 5000));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(received, 0);
}
