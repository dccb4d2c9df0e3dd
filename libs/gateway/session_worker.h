#pragma once
// The library thread's side of CVuZovSession: the two sockets, their frame
// readers and the calls into the handler. Internal to the library.
#include "libs/protocol/frame_codec.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QString>

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

class CTradeDataBase;
class IVuZovSessionHandler;
class QSslSocket;
class QTimer;

namespace gateway_detail {

struct ConnectTarget {
    QString host;
    uint16_t port = 0;
    int proxyType = 0;
    QString proxyHost;
    uint16_t proxyPort = 0;
    QString proxyUser;
    QString proxyPassword;
};

class SessionWorker : public QObject {
    Q_OBJECT
public:
    // A peer that does not read its data is dropped past this many unsent bytes.
    static constexpr qint64 kSendQueueLimit = 8 << 20;
    static constexpr int kConnectTimeoutMs = 15000;
    static constexpr int kFlushTimeoutMs = 3000;

    explicit SessionWorker(IVuZovSessionHandler* handler);
    ~SessionWorker() override;

    // Called from any thread.
    void SetTradeData(CTradeDataBase* tradeData);
    void SetTrustedCertificates(const QList<QSslCertificate>& certificates);
    // Makes every later handler call for the connection's current socket a
    // no-op and returns the new generation; from any thread.
    int Retire(int index);
    int Generation(int index);

    // Library thread only.
    void StartConnect(int index, int generation, const ConnectTarget& target);
    void SendFrame(int index, int generation, const QByteArray& frame);
    void CloseConnection(int index);
    void CloseAll();

private:
    struct Connection {
        QPointer<QSslSocket> socket;
        protocol::FrameReader reader;
        int generation = 0;
        bool established = false;
        QTimer* connectTimer = nullptr;
    };

    void OnEncrypted(int index, int generation);
    void OnSocketError(int index, int generation, const QString& why);
    void OnReadyRead(int index, int generation);
    void OnDisconnectedSocket(int index, int generation);
    void HandleFrame(int index, protocol::Frame& frame);
    void Drop(int index, const QString& why);
    static void FinishWriting(QSslSocket& socket);
    // Runs f(handler) under the handler lock when the generation is current.
    template <class F>
    void Notify(int index, int generation, F&& f);

    IVuZovSessionHandler* handler_;
    std::recursive_mutex handlerMutex_;  // held across handler calls and generation changes
    std::mutex configMutex_;             // guards tradeData_ and trusted_
    std::array<int, 2> generations_{};
    CTradeDataBase* tradeData_ = nullptr;
    QList<QSslCertificate> trusted_;
    std::array<Connection, 2> connections_;
    // Sockets closed on request that are still sending what was written
    // before (the logout); CloseAll finishes them.
    std::vector<QPointer<QSslSocket>> closing_;
};

}  // namespace gateway_detail
