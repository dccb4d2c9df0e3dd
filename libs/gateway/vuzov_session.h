#pragma once
// The terminal's gateway session: connection 0 to the trade server and
// connection 1 to the message server, both over TLS with the peer's
// certificate and host name verified. All work runs on one library thread;
// calls from the UI thread are queued and return at once, answers come
// through IVuZovSessionHandler and the CTradeDataBase queue.
#include "libs/protocol/login_records.h"
#include "libs/protocol/trade_records.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>

class CTradeDataBase;
class IVuZovSessionHandler;
class QThread;
class QSslCertificate;
template <class T>
class QList;

namespace gateway_detail {
class SessionWorker;
}

enum PROXY_TYPE : int { PROXY_NONE = 0, PROXY_SOCKS5 = 1, PROXY_HTTP = 2 };

class CVuZovSession {
public:
    static constexpr int kConnectionCount = 2;

    // Starts the library thread; the handler must outlive Close().
    static std::unique_ptr<CVuZovSession> Open(IVuZovSessionHandler* handler);
    ~CVuZovSession();
    CVuZovSession(const CVuZovSession&) = delete;
    CVuZovSession& operator=(const CVuZovSession&) = delete;

    void SetTradeData(CTradeDataBase* tradeData);
    // The certificates a dealer's certificate must chain to (PEM, one or
    // more). Without it the system's trusted roots apply. False when the PEM
    // holds no certificate.
    bool SetTrustedCertificates(const QByteArray& pem);

    // Connecting an open connection closes it first. The outcome comes in
    // slot 0 (connected) or 1 (failed).
    void Connect(int index, const QString& host, uint16_t port, PROXY_TYPE proxyType, const QString& proxyHost,
                 uint16_t proxyPort, const QString& proxyUser, const QString& proxyPassword);
    void Login2(const QMR7_USERLOGIN& login);
    void LoginMsgSvr(int index, int64_t webLoginTime, const QByteArray& token, const QByteArray& account,
                     const QByteArray& companyId, const QByteArray& environment);
    void InitLoginInfo();
    void KeepLive(uint32_t userId);
    void Keepalive(int index);
    void GetServerTime(int index);
    void GetGroupSymbolList(int index, uint32_t groupId, uint32_t offset);
    void GetGroupTradeTimeList(int index, uint32_t groupId, uint32_t offset);
    void GetMarginLevelList(int index, uint32_t groupId, uint32_t offset);
    void GetMarginLevelBatchUpdateList(int index, uint32_t listKey, uint32_t offset);
    void GetPositionList(int index, uint32_t accountId, uint32_t offset);
    void GetOrderList(int index, uint32_t accountId, uint32_t offset);
    void GetDealTodayList(uint32_t accountId, uint32_t offset);
    // New order or close (type 8); the order's requestId goes out as seq.
    void PendOrder(int index, const QMR7_DATA_ORDER& order);
    void UpdateOrder(int index, const QMR7_DATA_ORDER& order);
    void CancelOrder(uint32_t orderId, uint32_t accountId, uint32_t requestId, uint32_t groupId);
    void UpdatePosition(const _st_Data2_Pos& position, uint32_t requestId);
    void LogOut2(uint32_t accountId, uint32_t companyId);
    // Sends what is already queued for the connection, then closes it. After
    // it returns no handler call comes for that connection's old socket.
    void Disconnect(int index);
    // Disconnects both and stops the library thread; no handler call after.
    void Close();

private:
    explicit CVuZovSession(IVuZovSessionHandler* handler);
    void Send(int index, uint16_t code, uint32_t seq, const QByteArray& body);
    template <class Body>
    void SendBody(int index, uint16_t code, uint32_t seq, const Body& body);

    std::unique_ptr<QThread> thread_;
    gateway_detail::SessionWorker* worker_ = nullptr;  // lives on thread_, deleted when it ends
    std::mutex closeMutex_;
    bool closed_ = false;
};
