#pragma once
// The dealer's web services and its admin interface, both HTTPS with the
// dealer's certificate on loopback, each on a bounded pool of threads.
// Handlers act through the dealing core; what only the web side keeps lives
// in <data>/web.sqlite.

#include <QString>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "server/dealing_core.h"
#include "server/web/account_pages.h"
#include "server/web/config_centre.h"
#include "server/web/web_login_param.h"
#include "server/web/web_store.h"

namespace httplib {
class SSLServer;
struct Request;
struct Response;
}  // namespace httplib

namespace dealer::web {

struct WebLimits {
    size_t maxBody = 20 * 1024 * 1024;  // uploads
    size_t maxAdminBody = 256 * 1024;
    int readTimeoutSeconds = 5;
    int writeTimeoutSeconds = 5;
    int threads = 8;
};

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

private:
    void RouteWeb();
    void RouteAdmin();
    void LoginApi(const httplib::Request& req, httplib::Response& res);
    void SsoRegister(const httplib::Request& req, httplib::Response& res);
    void QueryVersion(const httplib::Request& req, httplib::Response& res);
    void Sink(const char* sink, const httplib::Request& req, httplib::Response& res);
    void UploadLog(const httplib::Request& req, httplib::Response& res);
    bool OwnPage(const std::string& url) const;
    bool Authorized(const httplib::Request& req, httplib::Response& res) const;
    void Admin(const httplib::Request& req, httplib::Response& res);

    DealerCore& core_;
    WebLimits limits_;
    QString dataDir_;
    QString uploadDir_;
    QByteArray adminTokenDigest_;
    WebStore store_;
    RsaParamDecoder rsa_;
    ReplayGuard replays_;
    std::unique_ptr<AccountPages> pages_;
    std::unique_ptr<ConfigCentre> centre_;
    std::unique_ptr<httplib::SSLServer> web_;
    std::unique_ptr<httplib::SSLServer> admin_;
    std::thread webThread_;
    std::thread adminThread_;
    quint16 webPort_ = 0;
    quint16 adminPort_ = 0;
};

}  // namespace dealer::web
