#pragma once
// A temporary installation whose server lists the tests write, a window that
// records what the library posts to it, and peers on loopback that behave
// as a test needs.
#include "libs/protocol/frame_codec.h"
#include "libs/protocol/market_records.h"
#include "libs/speedtest/speed_test_servers.h"
#include "libs/speedtest/test_server_performance.h"
#include "platform/app_paths.h"
#include "platform/profile_ini.h"
#include "platform/window_message.h"
#include "tests/support/wait_for.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <list>
#include <memory>
#include <utility>
#include <vector>

class TempInstallation {
public:
    TempInstallation()
    {
        platform::SetInstallDirForTesting(install_.path());
        platform::SetDataDirForTesting(data_.path());
    }
    ~TempInstallation()
    {
        platform::SetInstallDirForTesting({});
        platform::SetDataDirForTesting({});
        platform::ClearProfileCache();
    }
    // Writes text as relative under the installation (or the data folder).
    void Write(const QString& relative, const QByteArray& text, bool inData = false)
    {
        const QString path = (inData ? data_.path() : install_.path()) + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text);
        f.close();
        platform::ClearProfileCache();
    }
    // A list file of the given kind for the demo environment.
    void WriteList(int kind, const std::vector<SpeedTestServer>& servers)
    {
        const bool market = kind == kSpeedTestMarketServers;
        QByteArray text = market ? "[stocksvr]\n" : "[QVGAMESVR]\n";
        text += "count=" + QByteArray::number(static_cast<int>(servers.size())) + "\n";
        for (std::size_t i = 0; i < servers.size(); ++i) {
            const QByteArray n = QByteArray::number(static_cast<int>(i + 1));
            text += (market ? "IP" : "host") + n + "=" + servers[i].host.toUtf8() + "\n";
            text += "port" + n + "=" + QByteArray::number(servers[i].port) + "\n";
        }
        Write(market ? QStringLiteral("config/demo/kdatadown.ini") : QStringLiteral("config/ruriddemo.ini"), text);
    }

private:
    QTemporaryDir install_, data_;
};

// Records every window message posted to it: (message, lParam).
class RecordingWindow : public platform::MessageWindow<QObject> {
public:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
    {
        posts.emplace_back(m.message, static_cast<int>(m.lParam));
        return 0;
    }
    std::vector<std::pair<uint32_t, int>> posts;
};

constexpr uint32_t kTestMessage = platform::WM_USER + 5005;
inline const QString kLoopback = QStringLiteral("127.0.0.1");

inline std::unique_ptr<CTestServerPerformance> MakeSpeedTest(RecordingWindow* window, int timeoutMs = 300,
                                                             int probes = 3)
{
    SpeedTestTimings t;
    t.timeoutMs = timeoutMs;
    t.probesPerServer = probes;
    auto test = std::make_unique<CTestServerPerformance>(nullptr, t);
    test->Init();
    test->SetNotifyWindow(window, kTestMessage);
    test->SetDemo(1);
    test->SetServerIndex(0);
    test->SetTestOption(1);
    return test;
}

// Starts a test of kind and waits for its message; the results, best first.
inline std::vector<ServerSpeedResult> RunSpeedTest(ITestServerPerformance& test, RecordingWindow& window, int kind)
{
    const std::size_t before = window.posts.size();
    std::list<ServerSpeedResult> out;
    test.TestServers(kSpeedTestStart, kind, out);
    if (!WaitFor([&] { return window.posts.size() > before; }))
        return {};
    test.TestServers(kSpeedTestCollect, kind, out);
    return {out.begin(), out.end()};
}

inline const ServerSpeedResult* Find(const std::vector<ServerSpeedResult>& results, const QString& host, int port)
{
    for (const ServerSpeedResult& r : results)
        if (r.host == host && r.port == port)
            return &r;
    return nullptr;
}

// A loopback listener that answers each connection as its behaviour says and
// keeps the sockets it accepted.
class TestPeer : public QObject {
public:
    enum class Behaviour {
        kSilent,        // accepts, says nothing
        kHello,         // a hello of the quote role
        kUnknownRole,   // a well-formed hello of a role nobody knows
        kOtherFrame,    // a whole frame, but not a hello
        kGarbage,       // bytes that are no frame
        kTooMuch,       // a frame header announcing a megabyte, then a flood
        kSlowHello,     // a hello after the probe's time-out
    };

    explicit TestPeer(Behaviour behaviour, int slowMs = 0, const QHostAddress& address = QHostAddress::LocalHost)
        : behaviour_(behaviour), slowMs_(slowMs)
    {
        server_.listen(address, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection())
                Answer(s);
        });
    }
    quint16 port() const { return server_.serverPort(); }
    int accepted() const { return accepted_; }
    // Accepted connections the client has not closed yet.
    int open() const
    {
        int n = 0;
        for (const QTcpSocket* s : sockets_)
            n += s->state() == QAbstractSocket::ConnectedState ? 1 : 0;
        return n;
    }

    static QByteArray HelloFrame(uint32_t role)
    {
        protocol::market::HelloRecord hello;
        hello.role = role;
        return protocol::EncodeFrame(protocol::market::kAnsHello, 0, protocol::market::Encode(hello));
    }

private:
    void Answer(QTcpSocket* s)
    {
        ++accepted_;
        s->setParent(this);
        sockets_.push_back(s);
        // Reading keeps the client's bytes (none are sent) from piling up.
        connect(s, &QTcpSocket::readyRead, s, [s] { s->readAll(); });
        connect(s, &QTcpSocket::disconnected, s, [s] { s->close(); });
        switch (behaviour_) {
        case Behaviour::kSilent:
            break;
        case Behaviour::kHello:
            s->write(HelloFrame(static_cast<uint32_t>(protocol::market::ServerRole::kQuote)));
            break;
        case Behaviour::kUnknownRole:
            s->write(HelloFrame(7));
            break;
        case Behaviour::kOtherFrame:
            s->write(protocol::EncodeFrame(protocol::market::kAnsServerTime, 0, QByteArray(12, '\0')));
            break;
        case Behaviour::kGarbage:
            s->write(QByteArray("HTTP/1.1 400 Bad Request\r\n\r\n"));
            break;
        case Behaviour::kTooMuch: {
            QByteArray header(12, '\0');
            header[2] = 0x10;  // body length 1 MiB
            header[4] = 0x01;
            header[5] = 0x31;  // the hello's code
            s->write(header + QByteArray(256 * 1024, 'x'));
            break;
        }
        case Behaviour::kSlowHello:
            QTimer::singleShot(slowMs_, s, [s] {
                s->write(HelloFrame(static_cast<uint32_t>(protocol::market::ServerRole::kQuote)));
            });
            break;
        }
    }

    Behaviour behaviour_;
    int slowMs_;
    QTcpServer server_;
    std::vector<QTcpSocket*> sockets_;
    int accepted_ = 0;
};
