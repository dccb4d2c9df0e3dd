#pragma once
// The single-instance rule. The running instance's "window class" is a local
// socket in the abstract namespace named from the configured window-class
// name and the user id; a second start that finds it sends the activation
// message and ends. The socket accepts exactly that one message, and only
// from a process of the same user (checked with the peer's credentials).

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

#include <cstdint>
#include <vector>

class QLocalServer;

// Running processes whose executable file name equals name (case-insensitive).
// With matchFullPath, name is a full path and only processes running exactly
// that file count. Each counted pid is appended to pids when given.
int CountProcessesByName(const QString& name, bool matchFullPath, std::vector<int64_t>* pids = nullptr);

// The socket name for a window-class name and the current user.
QString InstanceSocketName(const QString& windowClassName);

// Sends WM_USER+444 / wParam 100 to the running instance. False when no
// instance listens (for example while the first one is still starting) and
// when the socket belongs to another user (then *foreignOwner is set; the
// caller starts as a full instance).
bool ActivateRunningInstance(const QString& windowClassName, int timeoutMs = 2000, bool* foreignOwner = nullptr);

// Sends a copy-data command (0-5) to the running instance of the same user;
// false when none listens, the socket is another user's or the command is
// out of range.
bool SendCopyDataToRunningInstance(const QString& windowClassName, int command, int timeoutMs = 2000);

// What a frame on the instance socket asks for.
struct InstanceFrame {
    enum Kind { Invalid, Activation, CopyData } kind = Invalid;
    int command = -1;  // copy-data command, 0-5
};
// Reads exactly one 20-byte frame; anything else is Invalid.
InstanceFrame ParseInstanceFrame(const QByteArray& frame);

// Listens for activations and posts each accepted one to the target window
// as WM_USER+444 with wParam 100, lParam 0.
class SingleInstanceListener : public QObject {
    Q_OBJECT
public:
    explicit SingleInstanceListener(QObject* parent = nullptr);
    ~SingleInstanceListener() override;

    // False when another instance already listens under that name.
    bool Listen(const QString& windowClassName);
    void SetTarget(QObject* window) { m_target = window; }
    // Copy-data commands 0-5 of a process of the same user go here.
    void SetCopyDataHandler(std::function<void(int)> handler) { m_copyData = std::move(handler); }
    int RefusedCount() const { return m_refused; }
    int AcceptedCount() const { return m_accepted; }

    // The wire form of the activation message: 4-byte message, 8-byte wParam,
    // 8-byte lParam, little-endian.
    static QByteArray ActivationFrame();
    // A copy-data command: message 0x4A, the command as wParam, lParam 0.
    static QByteArray CopyDataFrame(int command);

private:
    void OnNewConnection();

    QLocalServer* m_server = nullptr;
    QPointer<QObject> m_target;
    std::function<void(int)> m_copyData;
    int m_refused = 0;
    int m_accepted = 0;
};
