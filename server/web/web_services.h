#pragma once
// The dealer's web services and its admin interface, both HTTPS with the
// dealer's certificate on loopback, each behind a front of its own (the TLS,
// the request head and the per-client bounds) and on a pool of threads of
// its own, so the admin stays reachable while the web pool is busy.
// Handlers act through the dealing core; what only the web side keeps lives
// in <data>/web.sqlite.

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "server/dealing_core.h"
#include "server/web/account_pages.h"
#include "server/web/config_centre.h"
#include "server/web/message_queries.h"
#include "server/web/news_pages.h"
#include "server/web/web_front.h"
#include "server/web/web_limits.h"
#include "server/web/web_login_param.h"
#include "server/web/web_store.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace dealer::web {


class WebServices {
public:
    WebServices(DealerCore& core, WebLimits limits = {});
    ~WebServices();
    WebServices(const WebServices&) = delete;
    WebServices& operator=(const WebServices&) = delete;

    // Ports 0 are chosen by the system. False with a reason when a secret,
    // the store or a port fails.
    bool Start(const QString& dataDir, quint16 webPort, quint16 adminPort, QString* error);
    void Stop();

    quint16 webPort() const { return webPort_; }
    quint16 adminPort() const { return adminPort_; }
    WebStore& store() { return store_; }
    // The last log upload as JSON: the account, the form fields (token
    // left out) and the stored files; empty before the first.
    std::string LastLogUpload();
    // What the admin's drop-market does: the market-data servers drop their
    // clients and refuse new ones for the seconds given.
    void SetMarketDrop(std::function<void(int seconds)> drop) { marketDrop_ = std::move(drop); }
    // The feeds the news pages take the day's moves from (before Start; they outlive the services).
    void SetMarketFeeds(const market::MarketFeeds* feeds) { feeds_ = feeds; }
    // The servers the server-list service names: the trade server, then the
    // quote and the history server (0 until set: none is named).
    void SetListedServers(quint16 trade, quint16 quote, quint16 history)
    {
        listedTrade_ = trade;
        listedQuote_ = quote;
        listedHistory_ = history;
    }

private:
    void RouteWeb();
    void RouteAdmin();
    void LoginApi(const httplib::Request& req, httplib::Response& res);
    void SsoRegister(const httplib::Request& req, httplib::Response& res);
    void QueryVersion(const httplib::Request& req, httplib::Response& res);
    void Sink(const char* sink, const httplib::Request& req, httplib::Response& res);
    void StartLog(const httplib::Request& req, httplib::Response& res);
    void ServerList(const httplib::Request& req, httplib::Response& res);
    void UploadLog(const httplib::Request& req, httplib::Response& res);
    // Room for `size` more bytes of uploads within the quota (uploadMutex_ held).
    bool MakeUploadRoom(int64_t size);
    bool OwnPage(const std::string& url) const;
    bool Authorized(const httplib::Request& req, httplib::Response& res) const;
    void Admin(const httplib::Request& req, httplib::Response& res);

    DealerCore& core_;
    std::function<void(int)> marketDrop_;
    std::atomic<quint16> listedTrade_{0}, listedQuote_{0}, listedHistory_{0};
    WebLimits limits_;
    QString dataDir_;
    QString uploadDir_;
    std::mutex uploadMutex_;
    int64_t uploadBytes_ = -1;  // -1: not counted yet
    std::string lastUpload_;    // under uploadMutex_
    static constexpr int kMaxUploadFieldText = 256;
    QByteArray adminTokenDigest_;
    WebStore store_;
    RsaParamDecoder rsa_;
    ReplayGuard replays_;
    std::unique_ptr<AccountPages> pages_;
    std::unique_ptr<ConfigCentre> centre_;
    const market::MarketFeeds* feeds_ = nullptr;
    std::unique_ptr<NewsPages> news_;
    std::unique_ptr<MessageQueries> messages_;
    // The HTTP servers behind the fronts, on local sockets in <data>/run.
    std::unique_ptr<httplib::Server> web_;
    std::unique_ptr<httplib::Server> admin_;
    std::unique_ptr<WebFront> webFront_;
    std::unique_ptr<WebFront> adminFront_;
    std::thread webThread_;
    std::thread adminThread_;
    quint16 webPort_ = 0;
    quint16 adminPort_ = 0;
};

}  // namespace dealer::web
