/*
 * Gives the caller's side of the gateway: it owns the library thread and passes calls on to the
 * SessionWorker living there. Request methods fill a body, SendBody encodes it, and Send frames it
 * and posts it, so requests run in the order they were posted. closeMutex_ guards closed_ and
 * worker_, and after Close the calls do nothing. Connect has to come first and OnConnected has to
 * arrive before requests are sent, because the worker drops those for a connection that is not up.
 * A request that is not sent is only logged or ignored, never reported to the caller.
 */
#include "libs/gateway/vuzov_session.h"

#include "libs/gateway/session_worker.h"
#include "libs/protocol/command_bodies.h"
#include "libs/protocol/frame_codec.h"
#include "platform/thread_signal_stack.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <QSslCertificate>
#include <QThread>

// The category itself is defined in session_worker.cpp.
Q_DECLARE_LOGGING_CATEGORY(lcGateway)

using namespace protocol;
using gateway_detail::SessionWorker;

std::unique_ptr<CVuZovSession> CVuZovSession::Open(IVuZovSessionHandler* handler)
{
    return std::unique_ptr<CVuZovSession>(new CVuZovSession(handler));
}

// The worker is created without a parent, since an object with one cannot be moved to another
// thread. Both connections are made before start(), or the started signal could be missed. The
// handler is kept as a plain pointer and never deleted here.
CVuZovSession::CVuZovSession(IVuZovSessionHandler* handler) : thread_(std::make_unique<QThread>())
{
    thread_->setObjectName(QStringLiteral("gateway"));
    worker_ = new SessionWorker(handler);
    worker_->moveToThread(thread_.get());
    QObject::connect(thread_.get(), &QThread::finished, worker_, &QObject::deleteLater);
    // Runs on the new thread, before its event loop.
    QObject::connect(thread_.get(), &QThread::started, [] { platform::EnsureThreadSignalStack(); });
    thread_->start();
}

CVuZovSession::~CVuZovSession()
{
    Close();
}

// Set directly under the worker's own lock instead of being posted, so it applies to the next
// command decoded, ahead of requests still queued.
void CVuZovSession::SetTradeData(CTradeDataBase* tradeData)
{
    std::lock_guard lock(closeMutex_);
    if (!closed_)
        worker_->SetTradeData(tradeData);
}

bool CVuZovSession::SetTrustedCertificates(const QByteArray& pem)
{
    const QList<QSslCertificate> certificates = QSslCertificate::fromData(pem, QSsl::Pem);
    // An empty list must not reach the worker, which would take it as a return to the default CA
    // set. A new list counts from the next Connect on; open sockets keep theirs.
    if (certificates.isEmpty())
        return false;
    std::lock_guard lock(closeMutex_);
    if (closed_)
        return false;
    worker_->SetTrustedCertificates(certificates);
    return true;
}

// Retires the old socket now and opens the new one later on the library thread. Two quick calls
// starting from generation 4 post 5 and 6: socket 5 is opened but stays mute, and StartConnect for
// 6 replaces it. A proxy type other than 1 or 2 connects directly.
void CVuZovSession::Connect(int index, const QString& host, uint16_t port, PROXY_TYPE proxyType,
                            const QString& proxyHost, uint16_t proxyPort, const QString& proxyUser,
                            const QString& proxyPassword)
{
    if (index < 0 || index >= kConnectionCount)
        return;
    std::lock_guard lock(closeMutex_);
    if (closed_)
        return;
    // The old socket of this connection says nothing more.
    const int generation = worker_->Retire(index);
    gateway_detail::ConnectTarget target{host, port, proxyType, proxyHost, proxyPort, proxyUser, proxyPassword};
    SessionWorker* worker = worker_;
    QMetaObject::invokeMethod(worker, [worker, index, generation, target] {
        worker->StartConnect(index, generation, target);
    }, Qt::QueuedConnection);
}

// The frame is built on the caller's thread, before the lock is taken. The generation is read at
// the time of the call, so the worker can tell which socket the request was meant for.
void CVuZovSession::Send(int index, uint16_t code, uint32_t seq, const QByteArray& body)
{
    if (index < 0 || index >= kConnectionCount)
        return;
    QByteArray frame;
    if (!EncodeFrame(code, seq, body, frame)) {
        qCWarning(lcGateway) << "request" << CommandName(code) << "over the frame limit: not sent";
        return;
    }
    std::lock_guard lock(closeMutex_);
    if (closed_)
        return;
    const int generation = worker_->Generation(index);
    SessionWorker* worker = worker_;
    QMetaObject::invokeMethod(worker, [worker, index, generation, frame] {
        worker->SendFrame(index, generation, frame);
    }, Qt::QueuedConnection);
}

// A record that cannot be encoded is dropped whole, so no shortened field is ever sent.
template <class Body>
void CVuZovSession::SendBody(int index, uint16_t code, uint32_t seq, const Body& body)
{
    QByteArray bytes;
    if (!EncodeRecord(body, bytes)) {
        qCWarning(lcGateway) << "request" << CommandName(code) << "has a field over its limit: not sent";
        return;
    }
    Send(index, code, seq, bytes);
}

void CVuZovSession::Login2(const QMR7_USERLOGIN& login)
{
    SendBody(0, kCmdUserLogin, 0, login);
}

// The worker accepts the answer only on connection 1; on connection 0 it counts as a bad body and
// ends that connection.
void CVuZovSession::LoginMsgSvr(int index, int64_t webLoginTime, const QByteArray& token, const QByteArray& account,
                                const QByteArray& companyId, const QByteArray& environment)
{
    MessageLoginRequestBody body{webLoginTime, QString::fromUtf8(token), QString::fromUtf8(account),
                                 QString::fromUtf8(companyId), QString::fromUtf8(environment)};
    SendBody(index, kCmdMessageLogin, 0, body);
}

void CVuZovSession::InitLoginInfo()
{
    Send(0, kCmdInitLoginInfo, 0, {});
}

// Differs from Keepalive below in its code and in carrying the user id. The answers to both end in
// the same OnKeepAliveAnswered.
void CVuZovSession::KeepLive(uint32_t userId)
{
    SendBody(0, kCmdKeepAlive, 0, IdBody{userId});
}

void CVuZovSession::Keepalive(int index)
{
    Send(index, kCmdEcho, 0, {});
}

void CVuZovSession::GetServerTime(int index)
{
    Send(index, kCmdServerTime, 0, {});
}

// This and the following list requests share one body: the id that selects the list, then the
// offset. They go out with sequence number 0.
void CVuZovSession::GetGroupSymbolList(int index, uint32_t groupId, uint32_t offset)
{
    SendBody(index, kCmdGroupSymbolList, 0, ListRequestBody{groupId, offset});
}

void CVuZovSession::GetGroupTradeTimeList(int index, uint32_t groupId, uint32_t offset)
{
    SendBody(index, kCmdGroupTradeTimeList, 0, ListRequestBody{groupId, offset});
}

void CVuZovSession::GetMarginLevelList(int index, uint32_t groupId, uint32_t offset)
{
    SendBody(index, kCmdMarginLevelList, 0, ListRequestBody{groupId, offset});
}

void CVuZovSession::GetMarginLevelBatchUpdateList(int index, uint32_t listKey, uint32_t offset)
{
    SendBody(index, kCmdMarginLevelBatchUpdate, 0, ListRequestBody{listKey, offset});
}

void CVuZovSession::GetPositionList(int index, uint32_t accountId, uint32_t offset)
{
    SendBody(index, kCmdPositionList, 0, ListRequestBody{accountId, offset});
}

void CVuZovSession::GetOrderList(int index, uint32_t accountId, uint32_t offset)
{
    SendBody(index, kCmdOrderList, 0, ListRequestBody{accountId, offset});
}

void CVuZovSession::GetDealTodayList(uint32_t accountId, uint32_t offset)
{
    SendBody(0, kCmdDealTodayList, 0, ListRequestBody{accountId, offset});
}

// Here and in the other order and position changes, the request id also serves as the frame's
// sequence number.
void CVuZovSession::PendOrder(int index, const QMR7_DATA_ORDER& order)
{
    SendBody(index, kCmdOrderAdd, order.requestId, order);
}

void CVuZovSession::UpdateOrder(int index, const QMR7_DATA_ORDER& order)
{
    SendBody(index, kCmdOrderUpdate, order.requestId, order);
}

void CVuZovSession::CancelOrder(uint32_t orderId, uint32_t accountId, uint32_t requestId, uint32_t groupId)
{
    SendBody(0, kCmdOrderCancel, requestId, CancelOrderRequestBody{orderId, accountId, requestId, groupId});
}

void CVuZovSession::UpdatePosition(const _st_Data2_Pos& position, uint32_t requestId)
{
    SendBody(0, kCmdPositionUpdate, requestId, UpdatePositionRequestBody{position, requestId});
}

// Call it before Disconnect or Close: the frame is then queued ahead of the closing step, which
// flushes what was written.
void CVuZovSession::LogOut2(uint32_t accountId, uint32_t companyId)
{
    SendBody(0, kCmdUserLogout2, 0, LogoutRequestBody{accountId, companyId});
}

// The generation is raised before the close is posted, so the handler gets no OnDisconnected for a
// close it asked for.
void CVuZovSession::Disconnect(int index)
{
    if (index < 0 || index >= kConnectionCount)
        return;
    std::lock_guard lock(closeMutex_);
    if (closed_)
        return;
    worker_->Retire(index);
    SessionWorker* worker = worker_;
    QMetaObject::invokeMethod(worker, [worker, index] { worker->CloseConnection(index); }, Qt::QueuedConnection);
}

// Retires both connections first, so the handler hears nothing more while the sockets are flushed.
// From another thread, the blocking call queues behind requests already posted, so these are
// handled before the sockets close. The lock is held to the end: a concurrent call waits and then
// finds closed_ set.
void CVuZovSession::Close()
{
    std::lock_guard lock(closeMutex_);
    if (closed_)
        return;
    closed_ = true;
    for (int i = 0; i < kConnectionCount; ++i)
        worker_->Retire(i);
    SessionWorker* worker = worker_;
    // A blocking queued call from the library thread to itself would wait forever, so the work is
    // done directly; for the same reason the wait() below is skipped.
    if (QThread::currentThread() == thread_.get()) {
        worker->CloseAll();
    } else {
        QMetaObject::invokeMethod(worker, [worker] { worker->CloseAll(); }, Qt::BlockingQueuedConnection);
    }
    thread_->quit();
    if (QThread::currentThread() != thread_.get())
        thread_->wait();
    // The worker is not deleted here: the thread's finished signal does that through deleteLater.
    worker_ = nullptr;
}
