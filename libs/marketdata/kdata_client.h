#pragma once
// The one implementation behind both market-data libraries. Each object owns
// a thread; its worker on that thread owns the socket, walks the server list
// (kind-1 entries; a "0.0.0.0" host or one of 1024 units is skipped), keeps
// only servers whose hello names its role, reconnects with back-off, and
// reports the server states itself: 1 when a server accepts a login, then
// what the server says (login state, state 3), 4 when the link is lost. Net
// flow and package counts are reported each second.

#include <QThread>

#include <atomic>
#include <mutex>

#include "libs/marketdata/kdata_interface.h"

namespace marketdata {

class KDataWorker;

class KDataClient : public IKDataInterface {
public:
    KDataClient(protocol::market::ServerRole role, QString cacheRoot);
    ~KDataClient() override;

    int Init(IKDataCallBack* callback, const QByteArray& loginServerList) override;
    int ReqMarket(const protocol::market::MarketRequest& r) override;
    int ReqZiXuan(const protocol::market::ZiXuanRequest& r) override;
    int ReqUptrend(const protocol::market::UptrendRequest& r) override;
    int ReqKLine(const protocol::market::KLineRequest& r) override;
    int ReqTick(const protocol::market::TickRequest& r) override;
    int ReqCancel(const protocol::market::CancelRequest& r) override;
    int Login(const QString& userName) override;
    int Exit() override;
    int ClearData(const ClearDataRequest& r) override;
    int SetPushCodes(const protocol::market::PushSetRequest& r) override;

private:
    int Queue(protocol::market::ServerRole role, uint16_t code, uint32_t seq, const QByteArray& body);

    const protocol::market::ServerRole role_;
    const QString cacheRoot_;
    QThread thread_;
    KDataWorker* worker_ = nullptr;
    std::mutex mutex_;  // guards worker_ against Exit
    std::atomic<bool> exited_{false};
};

}  // namespace marketdata
