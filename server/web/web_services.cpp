#include "server/web/web_services.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtGlobal>

#include <httplib.h>
#include <openssl/crypto.h>

#include <charconv>
#include <cstdio>
#include <functional>
#include <map>

#include "platform/app_paths.h"
#include "server/dealer_secrets.h"
#include "server/dealer_settings.h"
#include "server/web/web_request_helpers.h"

namespace dealer::web {
namespace {

constexpr int64_t kTicketSeconds = 60;
constexpr size_t kMaxSinkText = 4096;

void Reply(httplib::Response& res, int status, const std::string& body) { ReplyJson(res, status, body); }

void Refuse(httplib::Response& res, int status, const char* what)
{
    QJsonObject o{{QStringLiteral("code"), QStringLiteral("fail")},
                  {QStringLiteral("errors"), QJsonArray{QString::fromLatin1(what)}}};
    Reply(res, status, Compact(o));
}

QByteArray Digest(const QByteArray& b) { return QCryptographicHash::hash(b, QCryptographicHash::Sha256); }

// The query text of a request target.
std::string QueryOf(const httplib::Request& req)
{
    const size_t q = req.target.find('?');
    return q == std::string::npos ? std::string() : req.target.substr(q + 1);
}

void Log(const char* line) { LogLine(line); }

}  // namespace

WebServices::WebServices(DealerCore& core, WebLimits limits) : core_(core), limits_(limits) {}

WebServices::~WebServices() { Stop(); }

bool WebServices::Start(const QString& dataDir, quint16 webPort, quint16 adminPort, QString* error)
{
    dataDir_ = dataDir;
    DealerSettings settings;
    if (!ReadDealerSettings(dataDir, &settings, error)) return false;
    if (!EnsureSecrets(dataDir, error)) return false;
    const DealerSecrets secrets = SecretsIn(dataDir);
    QFile rsa(secrets.rsaPrivatePath);
    if (!rsa.open(QIODevice::ReadOnly) || !rsa_.LoadPrivateKey(rsa.readAll())) {
        *error = QStringLiteral("cannot read the web API key %1").arg(secrets.rsaPrivatePath);
        return false;
    }
    const QByteArray token = ReadAdminToken(dataDir);
    if (token.isEmpty()) {
        *error = QStringLiteral("no admin token in %1").arg(secrets.adminTokenPath);
        return false;
    }
    adminTokenDigest_ = Digest(token);
    if (!store_.Open(platform::JoinPath(dataDir, QStringLiteral("web.sqlite")), error)) return false;
    uploadDir_ = platform::JoinPath(dataDir, QStringLiteral("uploads"));
    if (!platform::MakeOwnerOnlyDir(uploadDir_)) {
        *error = QStringLiteral("cannot create %1").arg(uploadDir_);
        return false;
    }

    const QByteArray cert = secrets.tlsCertPath.toLocal8Bit();
    const QByteArray key = secrets.tlsKeyPath.toLocal8Bit();
    web_ = std::make_unique<httplib::SSLServer>(cert.constData(), key.constData());
    admin_ = std::make_unique<httplib::SSLServer>(cert.constData(), key.constData());
    if (!web_->is_valid() || !admin_->is_valid()) {
        *error = QStringLiteral("cannot load the dealer's certificate for HTTPS");
        return false;
    }
    auto configure = [this](httplib::SSLServer& s, size_t maxBody) {
        const int threads = std::max(1, limits_.threads);
        s.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
        s.set_payload_max_length(maxBody);
        s.set_read_timeout(limits_.readTimeoutSeconds, 0);
        s.set_write_timeout(limits_.writeTimeoutSeconds, 0);
        s.set_keep_alive_max_count(1000);
        s.set_keep_alive_timeout(5);
        s.set_tcp_nodelay(true);  // small answers must not wait for the peer's delayed ack
        // One line per refused request: method and path only, since queries
        // carry tickets and login parameters.
        s.set_logger([](const httplib::Request& req, const httplib::Response& res) {
            if (res.status < 400) return;
            auto printable = [](const std::string& s, size_t max) {
                std::string out = s.substr(0, max);
                for (char& ch : out)
                    if (static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) > 0x7E) ch = '?';
                return out;
            };
            std::fprintf(stderr, "trader-dealer web: %d %s %s\n", res.status, printable(req.method, 16).c_str(),
                         printable(req.path, 128).c_str());
        });
    };
    configure(*web_, limits_.maxBody);
    configure(*admin_, limits_.maxAdminBody);
    pages_ = std::make_unique<AccountPages>(core_, store_, [this](const std::string& url) { return OwnPage(url); });
    centre_ = std::make_unique<ConfigCentre>(core_, store_, rsa_, replays_, settings.web);
    RouteWeb();
    pages_->Route(*web_);
    centre_->Route(*web_);
    RouteAdmin();

    auto bind = [error](httplib::SSLServer& s, quint16 port, quint16* bound) {
        int p = port;
        if (port == 0) p = s.bind_to_any_port("127.0.0.1");
        else if (!s.bind_to_port("127.0.0.1", port)) p = -1;
        if (p <= 0) {
            *error = QStringLiteral("cannot listen on 127.0.0.1:%1").arg(port);
            return false;
        }
        *bound = static_cast<quint16>(p);
        return true;
    };
    if (!bind(*web_, webPort, &webPort_) || !bind(*admin_, adminPort, &adminPort_)) return false;
    webThread_ = std::thread([this] { web_->listen_after_bind(); });
    adminThread_ = std::thread([this] { admin_->listen_after_bind(); });
    // stop() acts on a running server only: wait until both are.
    for (int i = 0; i < 5000 && !(web_->is_running() && admin_->is_running()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!web_->is_running() || !admin_->is_running()) {
        *error = QStringLiteral("the web listeners did not start");
        Stop();
        return false;
    }
    return true;
}

void WebServices::Stop()
{
    if (web_) web_->stop();
    if (admin_) admin_->stop();
    if (webThread_.joinable()) webThread_.join();
    if (adminThread_.joinable()) adminThread_.join();
}

void WebServices::RouteWeb()
{
    auto& s = *web_;
    s.Get("/loginApi", [this](const auto& req, auto& res) { LoginApi(req, res); });
    s.Post("/loginApi", [this](const auto& req, auto& res) { LoginApi(req, res); });
    s.Get("/sso/register", [this](const auto& req, auto& res) { SsoRegister(req, res); });
    s.Post("/sso/register", [this](const auto& req, auto& res) { SsoRegister(req, res); });
    s.Get("/queryVersion", [this](const auto& req, auto& res) { QueryVersion(req, res); });
    s.Get("/stats", [this](const auto& req, auto& res) { Sink("statistics", req, res); });
    s.Get("/public/app/startLog", [this](const auto& req, auto& res) { Sink("start_log", req, res); });
    s.Post("/public/app/startLog", [this](const auto& req, auto& res) { Sink("start_log", req, res); });
    s.Get("/public/app/updateImei", [this](const auto& req, auto& res) { Sink("device", req, res); });
    s.Post("/public/app/updateImei", [this](const auto& req, auto& res) { Sink("device", req, res); });
    s.Post("/public/app/uploadLog", [this](const auto& req, auto& res) { UploadLog(req, res); });
    s.Get("/livelist", [this](const auto&, auto& res) {
        // A scripted answer is served once, as it stands (tests of bad answers).
        if (auto next = store_.TakeValue("next:livelist")) return Reply(res, 200, *next);
        const auto list = store_.Value("livelist");
        Reply(res, 200, list.value_or(R"({"result":0,"exception":"","msg":"","data":[]})"));
    });
}

void WebServices::LoginApi(const httplib::Request& req, httplib::Response& res)
{
    // Every refusal below is this one answer, whatever step failed.
    auto refuse = [&res] {
        Log("web login refused");
        Refuse(res, 200, "login failed");
    };
    const std::string param = ParamOf(req, "param");
    const auto text = rsa_.Decrypt(param);
    if (!text) return refuse();
    const auto fields = ParseParamText(*text);
    if (!fields) return refuse();
    auto field = [&](const char* name) {
        auto it = fields->find(name);
        return it == fields->end() ? std::string() : it->second;
    };
    int64_t stamp = 0;
    if (!ToInt64(field("timeStamp"), &stamp) || !replays_.Accept(param, stamp, core_.Now())) return refuse();
    uint32_t account = 0;
    const std::string userId = field("userId");
    if (userId.empty() || core_.Login(userId, QByteArray::fromStdString(field("password")), &account) != DealResult::kOk)
        return refuse();
    DealerAccountState state;
    const QByteArray token = core_.IssueWebToken(account);
    const std::string sid = store_.IssueSecret("sid", account, core_.Now() + DealerCore::kWebTokenSeconds);
    if (token.isEmpty() || sid.empty() || !core_.AccountState(account, &state)) return refuse();
    QJsonObject o;
    o.insert(QStringLiteral("code"), QStringLiteral("success"));
    o.insert(QStringLiteral("token"), QString::fromLatin1(token));
    o.insert(QStringLiteral("sid"), QString::fromStdString(sid));
    o.insert(QStringLiteral("qmr7CustomerId"), static_cast<qint64>(account));
    // An account bound to a phone answers for that phone and its demo account;
    // any other account of this demo dealer is its own demo customer.
    uint32_t demo = account;
    std::string phone = state.account.phone;
    if (const auto identity = store_.IdentityOfAccount(account)) {
        demo = 0;
        for (const AccountLink& l : identity->links)
            if (l.kind == LinkKind::kDemo) demo = l.accountId;
        phone = identity->phone;
    }
    o.insert(QStringLiteral("mobilePhone"), QString::fromStdString(phone));
    o.insert(QStringLiteral("relatedCustomer"), QJsonObject{{QStringLiteral("demoCustomerNumber"), static_cast<qint64>(demo)}});
    o.insert(QStringLiteral("errors"), QJsonArray());
    // Keys in order: "code" comes first, as the terminal searches the text for "code":"success".
    Reply(res, 200, Compact(o));
}

bool WebServices::OwnPage(const std::string& url) const
{
    for (const char* host : {"127.0.0.1", "localhost"}) {
        const std::string origin = "https://" + std::string(host) + ":" + std::to_string(webPort_) + "/";
        if (url.compare(0, origin.size(), origin) == 0) return true;
    }
    return false;
}

void WebServices::SsoRegister(const httplib::Request& req, httplib::Response& res)
{
    const auto account = store_.Redeem("sid", ParamOf(req, "_sid"), core_.Now());
    uint32_t loginName = 0;
    if (!account || !ToUInt32(ParamOf(req, "loginname"), &loginName) || loginName != *account)
        return Refuse(res, 200, "no web session");
    // Addresses the ticket leads to must be this dealer's own pages.
    for (const char* name : {"fromURL", "toURL"}) {
        const std::string url = ParamOf(req, name);
        if (url.find("://") != std::string::npos && !OwnPage(url)) return Refuse(res, 400, "foreign address");
    }
    const std::string ticket = store_.IssueSecret("ticket", *account, core_.Now() + kTicketSeconds);
    if (ticket.empty()) return Refuse(res, 500, "no ticket");
    Reply(res, 200, R"({"code":"success","data":")" + ticket + "\"}");
}

void WebServices::QueryVersion(const httplib::Request&, httplib::Response& res)
{
    const std::string data =
        store_.Value("version").value_or(R"({"comment":"","isForce":"0","url":"","version":"1.0.0"})");
    Reply(res, 200, R"({"code":"success","data":)" + data + "}");
}

void WebServices::Sink(const char* sink, const httplib::Request& req, httplib::Response& res)
{
    std::string text = QueryOf(req);
    if (req.method == "POST" && !req.body.empty()) text += (text.empty() ? "" : "&") + req.body;
    if (text.empty() || text.size() > kMaxSinkText) return Refuse(res, 400, "bad report");
    if (!store_.AddRecord(sink, text, core_.Now())) return Refuse(res, 500, "not stored");
    Reply(res, 200, R"({"code":"0"})");
}

void WebServices::UploadLog(const httplib::Request& req, httplib::Response& res)
{
    if (!req.is_multipart_form_data() || req.files.empty() || req.files.size() > 8)
        return Refuse(res, 400, "no log file");
    for (const auto& [field, file] : req.files) {
        if (file.content.empty() || file.content.size() > limits_.maxBody) return Refuse(res, 400, "bad log file");
    }
    // Stored under names of our own: the request's file name never reaches the disk.
    for (const auto& [field, file] : req.files) {
        const QString name = QStringLiteral("%1.log").arg(QString::fromStdString(RandomHex(16)));
        if (!platform::WriteFileAtomically(platform::JoinPath(uploadDir_, name), QByteArray::fromStdString(file.content)))
            return Refuse(res, 500, "not stored");
    }
    Reply(res, 200, R"({"code":"0"})");
}

bool WebServices::Authorized(const httplib::Request& req, httplib::Response& res) const
{
    const std::string header = req.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    bool ok = false;
    if (header.size() > prefix.size() && header.size() < 1024 && header.compare(0, prefix.size(), prefix) == 0) {
        const QByteArray given = Digest(QByteArray::fromStdString(header.substr(prefix.size())));
        ok = CRYPTO_memcmp(given.constData(), adminTokenDigest_.constData(), given.size()) == 0;
    }
    if (!ok) Refuse(res, 401, "unauthorized");
    return ok;
}

void WebServices::RouteAdmin()
{
    admin_->Post(R"(/admin/([a-z\-]+))", [this](const auto& req, auto& res) { Admin(req, res); });
}

void WebServices::Admin(const httplib::Request& req, httplib::Response& res)
{
    if (!Authorized(req, res)) return;
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(req.body), &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) return Refuse(res, 400, "a JSON object is expected");
    const QJsonObject in = doc.object();
    auto text = [&in](const char* key) { return in.value(QLatin1String(key)).toString().toStdString(); };
    auto number = [&in](const char* key, double* out) {
        const QJsonValue v = in.value(QLatin1String(key));
        if (!v.isDouble()) return false;
        *out = v.toDouble();
        return true;
    };
    auto accountOf = [&](uint32_t* out) {
        double v = 0;
        if (!number("account", &v) || v < 1 || v > 4294967295.0 || v != static_cast<uint32_t>(v)) return false;
        *out = static_cast<uint32_t>(v);
        DealerAccountState state;
        return core_.AccountState(*out, &state);
    };
    const std::string action = req.matches[1].str();
    const std::string ok = R"({"code":"success"})";

    if (action == "notice") {
        const QString lang = in.value(QStringLiteral("lang")).toString(QStringLiteral("zh_CN"));
        if (lang != QLatin1String("zh_CN") && lang != QLatin1String("zh_TW") && lang != QLatin1String("en"))
            return Refuse(res, 400, "lang is zh_CN, zh_TW or en");
        if (text("title").empty()) return Refuse(res, 400, "a notice needs a title");
        static std::atomic<int> nextId{1};
        QJsonObject data{
            {QStringLiteral("dataid"), nextId++},
            {QStringLiteral("type"),
             QJsonObject{{QStringLiteral("column"), QString::number(in.value(QStringLiteral("column")).toInt())},
                         {QStringLiteral("subcolumn"), QString::number(in.value(QStringLiteral("subcolumn")).toInt())}}},
            {QStringLiteral("lang"), lang},
            {QStringLiteral("title"), in.value(QStringLiteral("title")).toString()},
            {QStringLiteral("description"), in.value(QStringLiteral("description")).toString()},
            {QStringLiteral("updatetime"), in.value(QStringLiteral("updatetime")).toString()},
            {QStringLiteral("url"), in.value(QStringLiteral("url")).toString()}};
        core_.PushNotice(Compact(QJsonObject{{QStringLiteral("data"), data}}));
        return Reply(res, 200, ok);
    }
    if (action == "message") {
        uint32_t account = 0;
        if (!accountOf(&account)) return Refuse(res, 404, "unknown account");
        if (text("text").empty()) return Refuse(res, 400, "a message needs a text");
        core_.PushMessage(account, text("text"));
        return Reply(res, 200, ok);
    }
    if (action == "logout" || action == "drop") {
        uint32_t account = 0;
        if (!accountOf(&account)) return Refuse(res, 404, "unknown account");
        double reason = 0;
        number("reason", &reason);
        if (action == "logout") core_.ForceLogout(account, static_cast<uint32_t>(std::clamp(reason, 0.0, 1e9)));
        else core_.DropConnections(account);
        return Reply(res, 200, ok);
    }
    if (action == "trade-delay") {
        double seconds = -1;
        if (!number("seconds", &seconds) || seconds < 0 || seconds > 255) return Refuse(res, 400, "seconds 0 to 255");
        core_.SetTradeDelay(static_cast<int>(seconds));
        return Reply(res, 200, ok);
    }
    if (action == "price-path") {
        const QJsonArray points = in.value(QStringLiteral("points")).toArray();
        if (points.isEmpty() || points.size() > 10000) return Refuse(res, 400, "points: 1 to 10000");
        std::vector<PricePoint> path;
        for (const QJsonValue& v : points) {
            const QJsonObject p = v.toObject();
            if (!p.value(QStringLiteral("time")).isDouble() || !p.value(QStringLiteral("price")).isDouble())
                return Refuse(res, 400, "a point is {time, price}");
            path.push_back({static_cast<int64_t>(p.value(QStringLiteral("time")).toDouble()),
                            p.value(QStringLiteral("price")).toDouble()});
        }
        if (!core_.SetPricePath(text("product"), std::move(path))) return Refuse(res, 400, "unknown product or bad price");
        return Reply(res, 200, ok);
    }
    if (action == "account") {
        double balance = 0;
        if (in.contains(QStringLiteral("balance")) && (!number("balance", &balance) || balance < 0 || balance > 1e12))
            return Refuse(res, 400, "bad balance");
        uint32_t account = 0;
        QByteArray password;
        QString error;
        const std::string kind = in.contains(QStringLiteral("kind")) ? text("kind") : "demo";
        if (kind != "demo" && kind != "real") return Refuse(res, 400, "kind: demo or real");
        if (kind == "real" && text("phone").empty()) return Refuse(res, 400, "a real account needs a phone");
        if (!core_.CreateAccount(text("phone"), balance, &account, &password, &error))
            return Refuse(res, 400, "account not created");
        // A real account is the own real account of its phone's identity.
        if (kind == "real") {
            DealerAccountState state;
            auto identity = store_.IdentityByPhone(text("phone"));
            if (!identity && core_.AccountState(account, &state)) {
                identity = PhoneIdentity{RandomHex(16), text("phone"), state.account.passwordHash, {}};
                if (!store_.AddIdentity(*identity)) identity.reset();
            }
            if (!identity || store_.Link(identity->uuid, account, LinkKind::kReal) != LinkResult::kLinked)
                return Refuse(res, 409, "the phone has a real account");
        }
        // The generated password is returned this once and kept nowhere in clear.
        return Reply(res, 200,
                     Compact(QJsonObject{{QStringLiteral("code"), QStringLiteral("success")},
                                         {QStringLiteral("account"), static_cast<qint64>(account)},
                                         {QStringLiteral("password"), QString::fromLatin1(password)}}));
    }
    if (action == "version") {
        QJsonObject v;
        for (const char* key : {"version", "comment", "url"}) v.insert(QLatin1String(key), QString::fromStdString(text(key)));
        v.insert(QStringLiteral("isForce"), QString::number(in.value(QStringLiteral("isForce")).toInt()));
        if (text("version").empty()) return Refuse(res, 400, "a version is needed");
        if (!text("url").empty() && !OwnPage(text("url"))) return Refuse(res, 400, "the address must be this dealer's");
        if (!store_.SetValue("version", Compact(v))) return Refuse(res, 500, "not stored");
        return Reply(res, 200, ok);
    }
    if (action == "livelist") {
        const QJsonArray data = in.value(QStringLiteral("data")).toArray();
        QJsonArray programmes;
        for (const QJsonValue& v : data) {
            const QJsonObject p = v.toObject();
            QJsonObject out;
            for (const char* key : {"startTime", "endTime", "title", "lecturer"})
                out.insert(QLatin1String(key), p.value(QLatin1String(key)).toString());
            programmes.append(out);
        }
        const QJsonObject list{{QStringLiteral("result"), 0},
                               {QStringLiteral("exception"), QString()},
                               {QStringLiteral("msg"), QString()},
                               {QStringLiteral("data"), programmes}};
        if (!store_.SetValue("livelist", Compact(list))) return Refuse(res, 500, "not stored");
        return Reply(res, 200, ok);
    }
    if (action == "next-answer") {
        // The next answer of a service, served once as it stands: tests of how the terminal copes.
        const std::string service = text("service");
        if (service != "livelist" && service != "center" && service != "account")
            return Refuse(res, 400, "service: livelist, center or account");
        const std::string body = text("body");
        if (body.empty() || body.size() > 64 * 1024) return Refuse(res, 400, "a body is needed");
        if (!store_.SetValue("next:" + service, body)) return Refuse(res, 500, "not stored");
        return Reply(res, 200, ok);
    }
    Refuse(res, 404, "unknown admin action");
}

}  // namespace dealer::web
