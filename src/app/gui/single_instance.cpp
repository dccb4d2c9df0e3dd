/*
 * Lets a second start of the program reach the first one through a local socket, and counts
 * running processes by scanning /proc. The sending side builds a fixed-size frame, connects to the
 * name made from window class and user id, checks who owns the other end, writes the frame and
 * waits for the link to close. The listening side makes the same owner check, parses the frame and
 * either posts an activation to the target window or calls the copy-data handler. Both sides
 * depend on the same socket name and frame layout, so they have to change together.
 */
#include "app/gui/single_instance.h"

#include "platform/window_message.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QtEndian>

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// Message at offset 0, wParam at 4, lParam at 12; the builders, the parser and the listener's byte
// count rely on this layout.
constexpr int kFrameSize = 4 + 8 + 8;

// Works both ways: on the listener it names the caller, on the caller the
// process that listens.
bool PeerIsSameUser(QLocalSocket* socket)
{
    struct ucred cred {};
    socklen_t len = sizeof(cred);
    // A failed query counts as another user, so a peer that cannot be identified is turned away.
    if (getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == getuid();
}

}  // namespace

// Compares file names first and full paths second. The calling process is not left out: a lone
// instance asking for its own name gets 1, not 0.
int CountProcessesByName(const QString& name, bool matchFullPath, std::vector<int64_t>* pids)
{
    QString wanted = name;
    if (matchFullPath)
        wanted.replace(u'\\', u'/');
    const QString wantedFile = QFileInfo(wanted).fileName();
    int count = 0;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        // The executable's path; processes of other users may hide it.
        const QString exe = QFileInfo(proc.filePath(entry + QStringLiteral("/exe"))).symLinkTarget();
        if (exe.isEmpty())
            continue;
        QString exeFile = QFileInfo(exe).fileName();
        // Linux adds this suffix to the link target once the executable has been removed from
        // disk, as an update may do while the process still runs.
        exeFile.remove(QStringLiteral(" (deleted)"));
        if (exeFile.compare(wantedFile, Qt::CaseInsensitive) != 0)
            continue;
        if (matchFullPath && exe.compare(wanted, Qt::CaseInsensitive) != 0)
            continue;
        ++count;
        if (pids)
            pids->push_back(pid);
    }
    return count;
}

QString InstanceSocketName(const QString& windowClassName)
{
    // Class Main and user 1000 give trader-Main-1000, so two users on one machine can each run an
    // instance.
    return QStringLiteral("trader-%1-%2").arg(windowClassName).arg(getuid());
}

QByteArray SingleInstanceListener::ActivationFrame()
{
    QByteArray frame(kFrameSize, '\0');
    qToLittleEndian<quint32>(platform::msg::Activate, frame.data());
    qToLittleEndian<quint64>(platform::msg::ActivateRaise, frame.data() + 4);
    qToLittleEndian<qint64>(0, frame.data() + 12);
    return frame;
}

QByteArray SingleInstanceListener::CopyDataFrame(int command)
{
    // The command is not checked here. ParseInstanceFrame turns down values outside 0 to 5; -1,
    // for example, becomes a huge unsigned wParam.
    QByteArray frame(kFrameSize, '\0');
    qToLittleEndian<quint32>(platform::msg::CopyData, frame.data());
    qToLittleEndian<quint64>(static_cast<quint64>(command), frame.data() + 4);
    qToLittleEndian<qint64>(0, frame.data() + 12);
    return frame;
}

InstanceFrame ParseInstanceFrame(const QByteArray& frame)
{
    // Starts as Invalid with command -1, so each early return refuses the frame.
    InstanceFrame out;
    if (frame.size() != kFrameSize)
        return out;
    const auto* p = reinterpret_cast<const uchar*>(frame.constData());
    const quint32 message = qFromLittleEndian<quint32>(p);
    const quint64 wParam = qFromLittleEndian<quint64>(p + 4);
    const qint64 lParam = qFromLittleEndian<qint64>(p + 12);
    if (lParam != 0)
        return out;
    if (message == platform::msg::Activate && wParam == platform::msg::ActivateRaise) {
        out.kind = InstanceFrame::Activation;
    } else if (message == platform::msg::CopyData && wParam <= 5) {
        out.kind = InstanceFrame::CopyData;
        out.command = static_cast<int>(wParam);
    }
    return out;
}

namespace {

// True means the frame was written, not that the listener accepted it. Each of the three waits
// gets the full timeout, so 2000 ms can block the caller for about six seconds.
bool SendInstanceFrame(const QString& windowClassName, const QByteArray& frame, int timeoutMs, bool* foreignOwner)
{
    if (foreignOwner)
        *foreignOwner = false;
    QLocalSocket socket;
    socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    socket.connectToServer(InstanceSocketName(windowClassName));
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // Abstract names are open to every user: one may hold ours to swallow
    // our activations. Such a socket counts as no instance at all.
    if (!PeerIsSameUser(&socket)) {
        if (foreignOwner)
            *foreignOwner = true;
        socket.abort();
        return false;
    }
    socket.write(frame);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The listener closes the link once it has read the frame.
    socket.waitForDisconnected(timeoutMs);
    return true;
}

}  // namespace

bool ActivateRunningInstance(const QString& windowClassName, int timeoutMs, bool* foreignOwner)
{
    return SendInstanceFrame(windowClassName, SingleInstanceListener::ActivationFrame(), timeoutMs, foreignOwner);
}

bool SendCopyDataToRunningInstance(const QString& windowClassName, int command, int timeoutMs)
{
    if (command < 0 || command > 5)
        return false;
    return SendInstanceFrame(windowClassName, SingleInstanceListener::CopyDataFrame(command), timeoutMs, nullptr);
}

SingleInstanceListener::SingleInstanceListener(QObject* parent) : QObject(parent) {}

SingleInstanceListener::~SingleInstanceListener() = default;

bool SingleInstanceListener::Listen(const QString& windowClassName)
{
    // Listening again first drops the previous server and with it the old name. An abstract name
    // disappears with its process, so a crash leaves no socket file to clear away.
    delete m_server;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::AbstractNamespaceOption);
    if (!m_server->listen(InstanceSocketName(windowClassName)))
        return false;
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstanceListener::OnNewConnection);
    return true;
}

void SingleInstanceListener::OnNewConnection()
{
    // One signal can stand for several waiting connections, so the queue is drained.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!PeerIsSameUser(socket)) {
            ++m_refused;
            socket->abort();
            continue;
        }
        auto readFrame = [this, socket] {
            // A partial frame stays in the socket's buffer until a later readyRead completes it.
            if (socket->bytesAvailable() < kFrameSize)
                return;
            const InstanceFrame frame = ParseInstanceFrame(socket->read(kFrameSize));
            if (frame.kind == InstanceFrame::Activation) {
                ++m_accepted;
                platform::PostWindowMessage(m_target, platform::msg::Activate, platform::msg::ActivateRaise, 0);
            } else if (frame.kind == InstanceFrame::CopyData && m_copyData) {
                // Without a handler a copy-data frame counts as refused. The handler runs right
                // here in the slot, whereas an activation is posted.
                ++m_accepted;
                m_copyData(frame.command);
            } else {
                ++m_refused;
            }
            // One frame per connection; closing also releases the sender from its wait for the
            // disconnect.
            socket->disconnectFromServer();
        };
        connect(socket, &QLocalSocket::readyRead, this, readFrame);
        readFrame();  // bytes may have arrived before the connection was picked up
    }
}
