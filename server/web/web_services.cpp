/*
 * Runs the dealer's web side as two HTTP servers on local sockets, one for terminals and one for
 * administration, each behind its own TLS front. Start loads settings and secrets, opens the
 * store, registers the routes, runs the server threads and opens the fronts last; Stop takes them
 * down from the front backwards. A terminal logs in with an encrypted parameter and gets a token,
 * which log uploads require, and a sid, which is exchanged for a short-lived ticket. Admin
 * requests pass a bearer check and one dispatcher that changes the core or the store, whose values
 * the terminal's pages then serve.
 */
#include "server/web/web_services.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QtGlobal>

#include <httplib.h>
#include <sys/un.h>
#include <openssl/crypto.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

#include "libs/protocol/command_bodies.h"
#include "libs/protocol/frame_codec.h"
#include "platform/app_paths.h"
#include "server/dealer_secrets.h"
#include "server/dealer_settings.h"
#include "server/tls_listener.h"
#include "server/web/swap_report.h"
#include "server/web/web_request_helpers.h"

namespace dealer::web {
namespace {

// A ticket issued at second 1000 is stored with the expiry 1060.
constexpr int64_t kTicketSeconds = 60;
// Counted in bytes: Sink applies it to query and form body joined, StartLog to the body alone.
constexpr size_t kMaxSinkText = 4096;

void Reply(httplib::Response& res, int status, const std::string& body) { ReplyJson(res, status, body); }

// The raw 32 bytes, not hex. Authorized relies on this fixed length when it compares two digests.
QByteArray Digest(const QByteArray& b) { return QCryptographicHash::hash(b, QCryptographicHash::Sha256); }

// The query text of a request target.
std::string QueryOf(const httplib::Request& req)
{
    // The part after the first question mark, taken from the raw target, so escapes stay as the
    // client sent them. A target of /stats?a=1&b=2 gives a=1&b=2.
    const size_t q = req.target.find('?');
    return q == std::string::npos ? std::string() : req.target.substr(q + 1);
}

void Log(const char* line) { LogLine(line); }

// A notice or message the message server can push as one frame to everyone.
bool FitsMessageFrame(const std::string& text)
{
    // The text limit counts UTF-16 units, not bytes: a Chinese character of three UTF-8 bytes
    // counts as one, an emoji outside the basic plane as two. The encoded body is therefore
    // measured separately against the frame's limit.
    QByteArray body;
    const QString s = QString::fromStdString(text);
    return static_cast<std::size_t>(s.size()) <= protocol::kPushTextLimit &&
           protocol::EncodeRecord(protocol::MessagePushBody{protocol::kPushNotice, s}, body) &&
           static_cast<uint32_t>(body.size()) <= protocol::kMaxFrameBody;
}

// Columns and subcolumns of a notice: the terminal's numbers are small.
constexpr double kMaxNoticeColumn = 999;
// A notice sent without a category is an important one: the terminal titles
// subcolumn 0 "no notices or messages yet".
constexpr int64_t kImportantNotice = 1;

// Seconds since 1970 a price path can hold: before the year 10000.
bool TimeInRange(double t)
{
    // The bound itself is excluded, so 253402300799 is the last whole second accepted. Refusing
    // NaN, infinities and larger values here also keeps the later cast to int64_t within range.
    constexpr double kYear10000 = 253402300800.0;
    return std::isfinite(t) && t >= 0 && t < kYear10000;
}

// A notice's link: none, or an http or https address with a host (the
// terminal opens it in the desktop's browser, where any other scheme could
// run something).
bool IsWebLink(const std::string& url)
{
    if (url.empty()) return true;
    // Strict mode makes a malformed address invalid instead of repairing it. The host is tested
    // separately because an address can parse with a web scheme and still name no host.
    const QUrl link(QString::fromStdString(url), QUrl::StrictMode);
    const QString scheme = link.scheme().toLower();
    return link.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !link.host().isEmpty();
}

}  // namespace

WebServices::WebServices(DealerCore& core, WebLimits limits) : core_(core), limits_(limits) {}

// The threads must be joined before their members are destroyed: destroying a joinable std::thread
// ends the program.
WebServices::~WebServices() { Stop(); }

// Returns false with a text in error at the first step that fails. Failures up to the binding of
// the sockets happen before any thread exists and simply return; later ones call Stop first,
// because the servers may already be running.
bool WebServices::Start(const QString& dataDir, quint16 webPort, quint16 adminPort, QString* error)
{
    dataDir_ = dataDir;
    DealerSettings settings;
    if (!ReadDealerSettings(dataDir, &settings, error)) return false;
    // Has to come before the key and token files are read below.
    if (!EnsureSecrets(dataDir, error)) return false;
    const DealerSecrets secrets = SecretsIn(dataDir);
    // LoginApi decrypts the login parameter with this key, and the configuration centre is given
    // the same object. A file that cannot be opened and a key that cannot be loaded end in the
    // same error.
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
    // This object keeps the digest, not the token; Authorized hashes what a request presents and
    // compares digests.
    adminTokenDigest_ = Digest(token);
    if (!store_.Open(platform::JoinPath(dataDir, QStringLiteral("web.sqlite")), error)) return false;
    // The age limit is passed in seconds: 30 days become 2592000. Widening the day count first
    // makes the whole product 64-bit.
    store_.SetRecordQuota(limits_.recordQuotaBytes, int64_t{limits_.maxAgeDays} * 24 * 3600);
    uploadDir_ = platform::JoinPath(dataDir, QStringLiteral("uploads"));
    if (!platform::MakeOwnerOnlyDir(uploadDir_)) {
        *error = QStringLiteral("cannot create %1").arg(uploadDir_);
        return false;
    }

    // Built before any server starts, so a bad key or certificate fails while there is still
    // nothing to take down.
    QSslConfiguration tls;
    if (!TlsListener::MakeConfiguration(secrets.tlsKeyPath, secrets.tlsCertPath, &tls, error)) return false;
    // The servers behind the fronts listen on local sockets only the dealer's user reaches.
    const QString runDir = platform::JoinPath(dataDir, QStringLiteral("run"));
    if (!platform::MakeOwnerOnlyDir(runDir)) {
        *error = QStringLiteral("cannot create %1").arg(runDir);
        return false;
    }
    const QString webSocket = platform::JoinPath(runDir, QStringLiteral("web.sock"));
    const QString adminSocket = platform::JoinPath(runDir, QStringLiteral("admin.sock"));
    // sun_path is a fixed array that must also hold the closing zero, hence >=: where it has 108
    // bytes, a path of 107 fits. Checking admin.sock covers both sockets, since its name is longer
    // than web.sock and the folder is the same.
    if (adminSocket.toLocal8Bit().size() >= static_cast<qsizetype>(sizeof(sockaddr_un::sun_path))) {
        *error = QStringLiteral("the data folder's path is too long for a local socket: %1").arg(runDir);
        return false;
    }
    web_ = std::make_unique<httplib::Server>();
    admin_ = std::make_unique<httplib::Server>();
    auto configure = [this](httplib::Server& s, size_t maxBody, int threads) {
        s.set_address_family(AF_UNIX);
        // The server calls this when it starts listening and owns the queue it gets. A thread
        // count of zero or less is raised to one, since a negative value cast to size_t would
        // become an enormous number.
        s.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(std::max(1, threads))); };
        // The server itself answers a larger body with an error, before a handler sees it.
        s.set_payload_max_length(maxBody);
        s.set_read_timeout(limits_.readTimeoutSeconds, 0);
        s.set_write_timeout(limits_.writeTimeoutSeconds, 0);
        // The front sends one request a connection and keeps the client's connection alive itself.
        s.set_keep_alive_max_count(1);
    };
    configure(*web_, limits_.maxBody, limits_.threads);
    configure(*admin_, limits_.maxAdminBody, limits_.adminThreads);
    // The callback asks OwnPage at the time of a request, because the port OwnPage compares with
    // is known only at the end of Start.
    pages_ = std::make_unique<AccountPages>(core_, store_, [this](const std::string& url) { return OwnPage(url); });
    centre_ = std::make_unique<ConfigCentre>(core_, store_, rsa_, replays_, settings.web);
    news_ = std::make_unique<NewsPages>(core_, store_, feeds_);
    // Every route is registered before the server threads start: the server's handler tables are
    // read by its workers without a lock, so a route added later would race with requests.
    RouteWeb();
    pages_->Route(*web_);
    centre_->Route(*web_);
    news_->Route(*web_);
    RouteSwapReport(*web_, core_);
    messages_ = std::make_unique<MessageQueries>(core_, store_);
    messages_->Route(*web_);
    RouteAdmin();

    auto bind = [error](httplib::Server& s, const QString& path) {
        QFile::remove(path);  // left by a dealer that did not stop cleanly (the data folder is locked)
        // For a Unix socket the server takes the host argument as the path, and the port number
        // has no effect on the address. Binding here, apart from the accept loop, lets a failure
        // be reported to the caller instead of being lost in a thread.
        if (!s.bind_to_port(path.toLocal8Bit().toStdString(), 80)) {
            *error = QStringLiteral("cannot listen on %1").arg(path);
            return false;
        }
        return true;
    };
    if (!bind(*web_, webSocket) || !bind(*admin_, adminSocket)) return false;
    // listen_after_bind blocks until stop() is called, so each server needs a thread of its own.
    webThread_ = std::thread([this] { web_->listen_after_bind(); });
    adminThread_ = std::thread([this] { admin_->listen_after_bind(); });
    // stop() acts on a running server only: wait until both are.
    for (int i = 0; i < 5000 && !(web_->is_running() && admin_->is_running()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The loop above sleeps up to 5000 times for a millisecond, so at least five seconds pass
    // before the start is given up. Stop then ends whichever of the two servers did come up.
    if (!web_->is_running() || !admin_->is_running()) {
        *error = QStringLiteral("the web listeners did not start");
        Stop();
        return false;
    }
    // The fronts open last, so a client can connect only once the server behind the front is
    // running.
    webFront_ = std::make_unique<WebFront>("web", tls, webSocket, limits_, limits_.threads);
    adminFront_ = std::make_unique<WebFront>("admin", tls, adminSocket, limits_, limits_.adminThreads,
                                             limits_.adminOwnHostSlots);
    if (!webFront_->Listen(webPort, error) || !adminFront_->Listen(adminPort, error)) {
        Stop();
        return false;
    }
    // The port is read back from the front, and OwnPage builds this dealer's own addresses from
    // it.
    webPort_ = webFront_->port();
    adminPort_ = adminFront_->port();
    return true;
}

// May run more than once: Start calls it on a late failure and the destructor calls it again. By
// then the fronts are null and the threads no longer joinable, so the second run has nothing left
// to do.
void WebServices::Stop()
{
    // The fronts first: nothing new reaches the servers behind them.
    webFront_.reset();
    adminFront_.reset();
    // stop() makes listen_after_bind return, which is what lets the joins below finish; joining
    // first would wait for ever.
    if (web_) web_->stop();
    if (admin_) admin_->stop();
    if (webThread_.joinable()) webThread_.join();
    if (adminThread_.joinable()) adminThread_.join();
}

// The handlers capture this, so the object has to outlive the server threads, which Stop sees to.
// A start report can arrive two ways, and both are stored as start_log: by GET its query text goes
// through Sink, by POST its JSON body is checked by StartLog.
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
    s.Post("/public/app/startLog", [this](const auto& req, auto& res) { StartLog(req, res); });
    s.Get("/public/app/serverList", [this](const auto& req, auto& res) { ServerList(req, res); });
    s.Get("/public/app/updateImei", [this](const auto& req, auto& res) { Sink("device", req, res); });
    s.Post("/public/app/updateImei", [this](const auto& req, auto& res) { Sink("device", req, res); });
    s.Post("/public/app/uploadLog", [this](const auto& req, auto& res) { UploadLog(req, res); });
    s.Get("/livelist", [this](const auto&, auto& res) {
        // A scripted answer is served once, as it stands (tests of bad answers).
        if (auto next = store_.TakeValue("next:livelist")) return Reply(res, 200, *next);
        // The list that the admin action livelist stored, or an empty one in the same shape as
        // long as none is stored.
        const auto list = store_.Value("livelist");
        Reply(res, 200, list.value_or(R"({"result":0,"exception":"","msg":"","data":[]})"));
    });
}

// Decrypts the login parameter, checks its time stamp and then the password, and answers with a
// token for the message server and a sid for the web pages. A refusal also has status 200, so a
// caller must read the code in the body.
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
    // A missing field reads as an empty text. An empty userId is refused below, while an empty
    // password is left for the core to judge.
    auto field = [&](const char* name) {
        auto it = fields->find(name);
        return it == fields->end() ? std::string() : it->second;
    };
    int64_t stamp = 0;
    // The encrypted text and its stamp are put to the replay check before the password is tried,
    // so a login refused here does not reach core_.Login.
    if (!ToInt64(field("timeStamp"), &stamp) || !replays_.Accept(param, stamp, core_.Now())) return refuse();
    uint32_t account = 0;
    const std::string userId = field("userId");
    if (userId.empty() || core_.Login(userId, QByteArray::fromStdString(field("password")), &account) != DealResult::kOk)
        return refuse();
    DealerAccountState state;
    const QByteArray token = core_.IssueWebToken(account);
    // In seconds. The sid is issued with this end time, and the answer reports the same moment in
    // milliseconds: 1700000000 goes out as 1700000000000.
    const int64_t expires = core_.Now() + DealerCore::kWebTokenSeconds;
    const std::string sid = store_.IssueSecret("sid", account, expires);
    // The token, the sid and the account's state are checked together before the answer is built,
    // so a login that got only some of them is refused as a whole.
    if (token.isEmpty() || sid.empty() || !core_.AccountState(account, &state)) return refuse();
    QJsonObject o;
    o.insert(QStringLiteral("code"), QStringLiteral("success"));
    o.insert(QStringLiteral("token"), QString::fromLatin1(token));
    o.insert(QStringLiteral("sid"), QString::fromStdString(sid));
    o.insert(QStringLiteral("qmr7CustomerId"), static_cast<qint64>(account));
    // When the session ends, in milliseconds since 1970.
    o.insert(QStringLiteral("expireTime"), static_cast<qint64>(expires * 1000));
    // An account bound to a phone answers for that phone and its demo account;
    // any other account of this demo dealer is its own demo customer.
    uint32_t demo = account;
    std::string phone = state.account.phone;
    if (const auto identity = store_.IdentityOfAccount(account)) {
        // Zero tells the terminal that the phone has no demo account. The loop runs through all
        // links, so with several demo links the last one counts.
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

// The text must begin with the whole origin, including the slash after the port. With port 8443,
// an address that goes on as 84430 does not match, and neither does one that ends right after the
// port. The comparison is case-sensitive, and only the two loopback names listed are accepted.
bool WebServices::OwnPage(const std::string& url) const
{
    for (const char* host : {"127.0.0.1", "localhost"}) {
        const std::string origin = "https://" + std::string(host) + ":" + std::to_string(webPort_) + "/";
        if (url.compare(0, origin.size(), origin) == 0) return true;
    }
    return false;
}

// Exchanges the sid of a web login for a ticket of the same account. The login name sent along
// must be the account number the sid belongs to, so a sid cannot yield a ticket under another
// account's name.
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
    // The ticket is bound to the account found through the sid, not to a value taken straight from
    // the request.
    const std::string ticket = store_.IssueSecret("ticket", *account, core_.Now() + kTicketSeconds);
    if (ticket.empty()) return Refuse(res, 500, "no ticket");
    Reply(res, 200, R"({"code":"success","data":")" + ticket + "\"}");
}

void WebServices::QueryVersion(const httplib::Request&, httplib::Response& res)
{
    // The stored value is inserted into the answer without quoting, so it must be a complete JSON
    // object, which is how the admin action version stores it. The default in the same shape is
    // served while no version is stored.
    const std::string data =
        store_.Value("version").value_or(R"({"comment":"","isForce":"0","url":"","version":"1.0.0"})");
    Reply(res, 200, R"({"code":"success","data":)" + data + "}");
}

void WebServices::Sink(const char* sink, const httplib::Request& req, httplib::Response& res)
{
    std::string text = QueryOf(req);
    // A POST may carry its fields in the query, the body or both, and they are joined as one query
    // text: a=1 in the query and b=2 in the body are stored as a=1&b=2. The size limit applies to
    // the joined text.
    if (req.method == "POST" && !req.body.empty()) text += (text.empty() ? "" : "&") + req.body;
    if (text.empty() || text.size() > kMaxSinkText) return Refuse(res, 400, "bad report");
    // A full quota and a failed write get different statuses, 507 and 500, so the two can be told
    // apart from outside.
    switch (store_.AddRecord(sink, text, core_.Now())) {
    case WebStore::AddResult::kStored: break;
    case WebStore::AddResult::kQuotaFull: return Refuse(res, 507, "the records' quota is full");
    case WebStore::AddResult::kFailed: return Refuse(res, 500, "not stored");
    }
    Reply(res, 200, R"({"code":"0"})");
}

void WebServices::StartLog(const httplib::Request& req, httplib::Response& res)
{
    // The terminal's start report: one JSON object of texts, kept as it came.
    if (req.body.empty() || req.body.size() > kMaxSinkText) return Refuse(res, 400, "bad report");
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(req.body), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return Refuse(res, 400, "bad report");
    const QJsonObject report = doc.object();
    // The object is parsed only for this check. A number, a boolean, a null or a nested value
    // refuses the whole report, while an empty object passes, as the loop has nothing to object
    // to.
    for (auto it = report.begin(); it != report.end(); ++it)
        if (!it.value().isString()) return Refuse(res, 400, "bad report");
    switch (store_.AddRecord("start_log", req.body, core_.Now())) {
    case WebStore::AddResult::kStored: break;
    case WebStore::AddResult::kQuotaFull: return Refuse(res, 507, "the records' quota is full");
    case WebStore::AddResult::kFailed: return Refuse(res, 500, "not stored");
    }
    Reply(res, 200, R"({"code":"0"})");
}

void WebServices::ServerList(const httplib::Request& req, httplib::Response& res)
{
    // The server lists of an account as the terminal's login takes them:
    // the trade server, then the market-data servers, all on this loopback.
    res.status = 200;
    uint32_t account = 0;
    DealerAccountState state;
    // An unknown account is answered with status 200 too; the difference lies in the Code
    // attribute of the result.
    if (!ToUInt32(ParamOf(req, "loginName"), &account) || !core_.AccountState(account, &state)) {
        res.set_content(R"(<?xml version="1.0" encoding="utf-8"?><Result Code="AMS_NOT_FOUND_USER"/>)",
                        "application/xml");
        return;
    }
    std::string xml = R"(<?xml version="1.0" encoding="utf-8"?><Result Code="AMS_OK">)";
    // Each port is loaded once into this table, so the test for zero and the text written use the
    // same value even if the port changes meanwhile. A server whose port is zero is left out of
    // the list.
    const std::pair<quint16, const char*> servers[] = {
        {listedTrade_.load(), "QVGAMESVR"}, {listedQuote_.load(), "QUOTESVR"}, {listedHistory_.load(), "HISTORYSVR"}};
    for (const auto& [port, type] : servers)
        if (port != 0)
            xml += R"(<Server Ip="127.0.0.1" Port=")" + std::to_string(port) + R"(" Type=")" + type + R"("/>)";
    res.set_content(xml + "</Result>", "application/xml");
}

// Works in two passes over the parts: the first checks them and adds up their sizes, the second
// writes them. Room is asked for once, for the total, so files of 3 MB and 2 MB need 5 MB free
// before the first is written.
void WebServices::UploadLog(const httplib::Request& req, httplib::Response& res)
{
    // The terminal's web session: its token, as it logs in to the message server.
    const std::string token = req.has_param("token")  ? req.get_param_value("token")
                              : req.has_file("token") ? req.get_file_value("token").content
                                                      : std::string();
    // Zero stands for no valid session. The token may come as a parameter or as a multipart part
    // named token, and both passes below skip that part.
    const uint32_t account = core_.WebTokenAccount(QByteArray::fromStdString(token));
    if (account == 0)
        return Refuse(res, 401, "a web session is needed");
    // The limit of eight counts all parts, the token and plain form fields included.
    if (!req.is_multipart_form_data() || req.files.empty() || req.files.size() > 8)
        return Refuse(res, 400, "no log file");
    // Parts with a file name are files, the others form fields.
    int64_t size = 0;
    for (const auto& [field, file] : req.files) {
        if (field == "token" || file.filename.empty()) continue;
        if (file.content.empty() || file.content.size() > limits_.maxBody) return Refuse(res, 400, "bad log file");
        size += static_cast<int64_t>(file.content.size());
    }
    // Empty files were refused in the loop, so a total of zero means that no part was a file.
    if (size == 0) return Refuse(res, 400, "no log file");
    // Held from the room check to the end of the writing. Without it, two uploads could both be
    // granted the same free space, and uploadBytes_ and lastUpload_ would be changed by several
    // threads at once. Uploads are therefore stored one after another.
    std::lock_guard lock(uploadMutex_);
    if (!MakeUploadRoom(size)) return Refuse(res, 507, "the uploads' quota is full");
    QJsonObject fields;
    QJsonArray files;
    for (const auto& [field, file] : req.files) {
        if (field == "token") continue;
        const QString name = QString::fromStdString(field).left(kMaxUploadFieldText);
        if (file.filename.empty()) {
            fields.insert(name, QString::fromUtf8(file.content.data(),
                                                  static_cast<qsizetype>(std::min<size_t>(file.content.size(),
                                                                                          kMaxUploadFieldText))));
            continue;
        }
        // Stored under names of our own: the request's file name never reaches the disk.
        const QString stored = QStringLiteral("%1.log").arg(QString::fromStdString(RandomHex(16)));
        if (!platform::WriteOwnerOnlyFileAtomically(platform::JoinPath(uploadDir_, stored),
                                                    QByteArray::fromStdString(file.content)))
            return Refuse(res, 500, "not stored");
        // Counted file by file, right after each write, so that when a later file fails the total
        // still includes those already on disk.
        uploadBytes_ += static_cast<int64_t>(file.content.size());
        files.append(QJsonObject{{QStringLiteral("field"), name},
                                 {QStringLiteral("name"), QString::fromStdString(file.filename).left(kMaxUploadFieldText)},
                                 {QStringLiteral("stored"), stored},
                                 {QStringLiteral("size"), static_cast<qint64>(file.content.size())}});
    }
    // Replaces the previous upload's description, so only the latest can be asked for. It is held
    // in memory, with the stored names that lead to the files in the upload folder.
    lastUpload_ = Compact(QJsonObject{{QStringLiteral("account"), static_cast<qint64>(account)},
                                      {QStringLiteral("fields"), fields},
                                      {QStringLiteral("files"), files}});
    Reply(res, 200, R"({"code":"0"})");
}

// Returns a copy made under the lock, so the caller can use it while another upload replaces the
// original. It is empty until an upload has succeeded.
std::string WebServices::LastLogUpload()
{
    std::lock_guard lock(uploadMutex_);
    return lastUpload_;
}

// The caller must hold uploadMutex_. Says whether size more bytes fit the quota, and scans the
// folder only when the running total is unknown or too high.
bool WebServices::MakeUploadRoom(int64_t size)
{
    // A negative total means not counted yet and forces a scan. With a quota of 100, 90 used and
    // 20 wanted, 110 is too much, so expired files are removed; if 70 bytes remain, the final test
    // sees 90 and grants the room.
    if (uploadBytes_ < 0 || uploadBytes_ + size > limits_.uploadQuotaBytes) {
        // Uploads past the age limit go; what stays is counted again.
        const QDateTime oldest = QDateTime::currentDateTimeUtc().addDays(-limits_.maxAgeDays);
        uploadBytes_ = 0;
        const QDir dir(uploadDir_);
        for (const QFileInfo& f : dir.entryInfoList(QDir::Files)) {
            // A file counts as gone only if its removal succeeded; an expired one that cannot be
            // removed still takes up quota.
            if (f.lastModified() < oldest && QFile::remove(f.filePath())) continue;
            uploadBytes_ += f.size();
        }
    }
    return uploadBytes_ + size <= limits_.uploadQuotaBytes;
}

// Answers 401 itself when it returns false, so the caller must return without writing to the
// response.
bool WebServices::Authorized(const httplib::Request& req, httplib::Response& res) const
{
    const std::string header = req.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    bool ok = false;
    // The prefix is matched exactly, including its case and single space, and at least one
    // character must follow. The upper bound keeps overlong headers from being hashed.
    if (header.size() > prefix.size() && header.size() < 1024 && header.compare(0, prefix.size(), prefix) == 0) {
        const QByteArray given = Digest(QByteArray::fromStdString(header.substr(prefix.size())));
        // Both sides are SHA-256 digests of equal length, so given.size() is right for both
        // buffers whatever length of token was sent. CRYPTO_memcmp takes the same time wherever
        // the first difference lies.
        ok = CRYPTO_memcmp(given.constData(), adminTokenDigest_.constData(), given.size()) == 0;
    }
    if (!ok) Refuse(res, 401, "unauthorized");
    return ok;
}

void WebServices::RouteAdmin()
{
    // The group captures the action's name, which Admin reads as matches[1]: /admin/drop-market
    // gives drop-market. Names with capitals, digits or underscores do not match the route.
    admin_->Post(R"(/admin/([a-z\-]+))", [this](const auto& req, auto& res) { Admin(req, res); });
}

// Checks the token, parses the body as one JSON object and compares the action with each name in
// turn. Every branch ends in a return, so the answer at the bottom is reached only by an unknown
// action. The lambdas first read typed values out of the body and are shared by the branches.
void WebServices::Admin(const httplib::Request& req, httplib::Response& res)
{
    if (!Authorized(req, res)) return;
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(req.body), &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) return Refuse(res, 400, "a JSON object is expected");
    const QJsonObject in = doc.object();
    // A missing key and a value that is not a string both give an empty text. Branches that must
    // tell absent from empty ask the object for the key itself.
    auto text = [&in](const char* key) { return in.value(QLatin1String(key)).toString().toStdString(); };
    // Leaves *out untouched on failure, so the starting value the caller gave it stands.
    auto number = [&in](const char* key, double* out) {
        const QJsonValue v = in.value(QLatin1String(key));
        if (!v.isDouble()) return false;
        *out = v.toDouble();
        return true;
    };
    // A whole number in [low, high] under key, or `fallback` when the key is
    // absent; false for anything else.
    auto wholeIn = [&in](const char* key, double low, double high, int64_t fallback, int64_t* out) {
        const QJsonValue v = in.value(QLatin1String(key));
        if (v.isUndefined()) {
            *out = fallback;
            return true;
        }
        // A value of another type becomes low - 1 and fails the range test. For a range of 0 to
        // 999, 12 is taken, while 2.5, 1000, null and the string "5" are refused; null is a
        // present value and does not get the fallback.
        const double d = v.toDouble(low - 1);
        if (!v.isDouble() || !(d >= low && d <= high) || d != std::floor(d)) return false;
        *out = static_cast<int64_t>(d);
        return true;
    };
    auto accountOf = [&](uint32_t* out) {
        double v = 0;
        // The range is tested before the cast, because converting a double outside uint32_t is
        // undefined. The last comparison refuses fractions: 12.5 casts to 12 and differs. The
        // number must also belong to an account the core knows.
        if (!number("account", &v) || v < 1 || v > 4294967295.0 || v != static_cast<uint32_t>(v)) return false;
        *out = static_cast<uint32_t>(v);
        DealerAccountState state;
        return core_.AccountState(*out, &state);
    };
    const std::string action = req.matches[1].str();
    const std::string ok = R"({"code":"success"})";

    // A notice or message stamped now, stored, pushed with the id it is listed
    // under (so the pop-up opens it) and answered with that id.
    auto newMessage = [&] {
        WebMessage m;
        // The core's clock counts seconds, while messages carry milliseconds.
        m.createdMs = m.updatedMs = core_.Now() * 1000;
        return m;
    };
    auto storeAndPush = [&](const WebMessage& stored, const auto& push) {
        // Stored before it is pushed, because the push may need the id that the store assigns. An
        // id of zero means it was not stored, and then nothing is pushed.
        const int64_t dataId = store_.AddMessage(stored);
        if (dataId == 0)
            return Refuse(res, 500, "not stored");
        push(dataId);
        return Reply(res, 200,
                     Compact(QJsonObject{{QStringLiteral("code"), QStringLiteral("success")},
                                         {QStringLiteral("dataid"), static_cast<qint64>(dataId)}}));
    };

    if (action == "notice") {
        const QJsonValue langValue = in.value(QStringLiteral("lang"));
        // The default applies only when the key is absent. A lang that is not a string becomes
        // empty and is refused just below.
        const QString lang = langValue.isUndefined() ? QStringLiteral("zh_CN") : langValue.toString();
        if (lang != QLatin1String("zh_CN") && lang != QLatin1String("zh_TW") && lang != QLatin1String("en"))
            return Refuse(res, 400, "lang is zh_CN, zh_TW or en");
        int64_t companyId = 0, column = 0, subcolumn = 0;
        if (!wholeIn("companyId", 1, 4294967295.0, core_.products().group().companyId, &companyId))
            return Refuse(res, 400, "companyId: 1 to 4294967295");
        if (!wholeIn("column", 0, kMaxNoticeColumn, 0, &column) ||
            !wholeIn("subcolumn", 0, kMaxNoticeColumn, kImportantNotice, &subcolumn))
            return Refuse(res, 400, "column and subcolumn: 0 to 999");
        const std::string title = text("title");
        const std::string description = text("description");
        const std::string url = text("url");
        if (title.empty())
            return Refuse(res, 400, "a notice needs a title");
        if (!IsWebLink(url)) return Refuse(res, 400, "url: an http or https address");
        WebMessage stored = newMessage();
        // Without a company, the notice goes to the terminals of this dealer's
        // company, the one the configuration centre hands them.
        stored.companyId = companyId;
        stored.lang = lang.toStdString();
        stored.column = static_cast<int>(column);
        stored.subcolumn = static_cast<int>(subcolumn);
        // The terminal opens column 9 as a private message.
        if (stored.column == kPrivateMessageColumn)
            return Refuse(res, 400, "column 9 is for private messages");
        stored.title = title;
        // The stored copy is HTML made from the description, while the push carries the
        // description as it was given.
        stored.content = PlainTextHtml(description);
        stored.url = url;
        auto pushed = [&](int64_t dataId) {
            const QJsonObject data{
                {QStringLiteral("dataid"), static_cast<qint64>(dataId)},
                {QStringLiteral("type"), QJsonObject{{QStringLiteral("column"), QString::number(stored.column)},
                                                     {QStringLiteral("subcolumn"), QString::number(stored.subcolumn)}}},
                {QStringLiteral("lang"), lang},
                {QStringLiteral("title"), QString::fromStdString(title)},
                {QStringLiteral("description"), QString::fromStdString(description)},
                {QStringLiteral("updatetime"), MessageTimeText(stored.updatedMs)},
                {QStringLiteral("url"), QString::fromStdString(url)}};
            return Compact(QJsonObject{{QStringLiteral("data"), data}});
        };
        // Tried with the largest possible id, whose nineteen digits no real id exceeds, so the
        // text pushed later cannot be longer than the one measured. Testing before storing keeps a
        // notice that could not be pushed out of the list.
        if (!FitsMessageFrame(pushed(INT64_MAX)))
            return Refuse(res, 400, "the notice is longer than a message frame carries");
        return storeAndPush(stored, [&](int64_t dataId) { core_.PushNotice(pushed(dataId)); });
    }
    if (action == "message") {
        uint32_t account = 0;
        if (!accountOf(&account)) return Refuse(res, 404, "unknown account");
        const std::string body = text("text");
        if (body.empty())
            return Refuse(res, 400, "a message needs a text");
        if (!FitsMessageFrame(body))
            return Refuse(res, 400, "the message is longer than a message frame carries");
        WebMessage stored = newMessage();
        // A non-zero account is what marks a private message; the edit action below takes account
        // zero for a notice.
        stored.account = account;
        stored.column = kPrivateMessageColumn;
        stored.subcolumn = kPrivateMessageSubcolumn;
        stored.title = FirstLine(body);
        stored.content = PlainTextHtml(body);
        // The id is ignored here: the push consists of the account and the plain text, not of the
        // stored title and HTML.
        return storeAndPush(stored, [&](int64_t) { core_.PushMessage(account, body); });
    }
    if (action == "edit-message" || action == "delete-message") {
        int64_t dataId = 0;
        // The upper bound is 2^53 - 1, up to which a JSON number held as a double represents every
        // whole number exactly; beyond it, two ids could read as the same value. An absent key
        // gives the fallback 0, which the second test refuses.
        if (!wholeIn("dataid", 1, 9007199254740991.0, 0, &dataId) || dataId == 0)
            return Refuse(res, 400, "dataid: a stored notice's or message's id");
        std::optional<WebMessage> stored = store_.MessageById(dataId);
        if (!stored) return Refuse(res, 404, "no such notice or message");
        if (action == "delete-message") {
            if (!store_.DeleteMessage(dataId, core_.Now() * 1000)) return Refuse(res, 404, "no such notice or message");
            return Reply(res, 200, ok);
        }
        // A notice is edited as it is posted (title, description, url); a
        // private message by its text; both may be made invalid or valid.
        const bool notice = stored->account == 0;
        const auto has = [&in](const char* key) { return in.contains(QLatin1String(key)); };
        // Fields of the other kind are refused, not ignored, and before anything is changed, so a
        // mistaken request is not half applied.
        if (notice ? has("text") : (has("title") || has("description") || has("url")))
            return Refuse(res, 400, notice ? "a notice has title, description and url" : "a message has a text");
        // Only keys present in the request change the stored copy, and the rest is written back as
        // read. An empty title is refused, but an empty description is accepted and replaces the
        // old content.
        if (has("title")) {
            if (text("title").empty()) return Refuse(res, 400, "a notice needs a title");
            stored->title = text("title");
        }
        if (has("description")) stored->content = PlainTextHtml(text("description"));
        if (has("url")) {
            if (!IsWebLink(text("url"))) return Refuse(res, 400, "url: an http or https address");
            stored->url = text("url");
        }
        if (has("text")) {
            const std::string body = text("text");
            if (body.empty()) return Refuse(res, 400, "a message needs a text");
            // The title of a private message is derived from its text, so both are renewed
            // together, as when it was first posted.
            stored->title = FirstLine(body);
            stored->content = PlainTextHtml(body);
        }
        if (has("valid")) {
            const QJsonValue valid = in.value(QStringLiteral("valid"));
            if (!valid.isBool()) return Refuse(res, 400, "valid: true or false");
            stored->valid = valid.toBool();
        }
        // The creation time stays as it was. Reading and updating are separate calls to the store,
        // so the update's own result is checked as well.
        stored->updatedMs = core_.Now() * 1000;
        if (!store_.UpdateMessage(*stored)) return Refuse(res, 404, "no such notice or message");
        return Reply(res, 200, ok);
    }
    if (action == "logout" || action == "drop") {
        uint32_t account = 0;
        if (!accountOf(&account)) return Refuse(res, 404, "unknown account");
        double reason = 0;
        // The result is ignored on purpose: without a numeric reason the 0 above stands. The clamp
        // comes before the cast, so -5 becomes 0 and 5000000000 becomes 1000000000, which uint32_t
        // holds. A drop makes no use of the reason.
        number("reason", &reason);
        if (action == "logout") core_.ForceLogout(account, static_cast<uint32_t>(std::clamp(reason, 0.0, 1e9)));
        else core_.DropConnections(account);
        return Reply(res, 200, ok);
    }
    if (action == "drop-market") {
        double seconds = -1;
        // Zero is allowed, and a fraction is cut off by the cast below: 2.9 becomes 2 seconds.
        if (!number("seconds", &seconds) || seconds < 0 || seconds > 3600) return Refuse(res, 400, "seconds 0 to 3600");
        // Testing the callback first matters because calling an empty std::function throws.
        if (!marketDrop_) return Refuse(res, 503, "no market-data servers");
        marketDrop_(static_cast<int>(seconds));
        return Reply(res, 200, ok);
    }
    if (action == "last-log-upload") {
        const std::string last = LastLogUpload();
        if (last.empty()) return Refuse(res, 404, "no log upload yet");
        return Reply(res, 200, last);
    }
    if (action == "trade-delay") {
        double seconds = -1;
        if (!number("seconds", &seconds) || seconds < 0 || seconds > 255) return Refuse(res, 400, "seconds 0 to 255");
        core_.SetTradeDelay(static_cast<int>(seconds));
        return Reply(res, 200, ok);
    }
    if (action == "price-path") {
        // A value that is missing or not an array becomes an empty array and is refused by the
        // count.
        const QJsonArray points = in.value(QStringLiteral("points")).toArray();
        if (points.isEmpty() || points.size() > 10000) return Refuse(res, 400, "points: 1 to 10000");
        std::vector<PricePoint> path;
        for (const QJsonValue& v : points) {
            const QJsonObject p = v.toObject();
            if (!p.value(QStringLiteral("time")).isDouble() || !p.value(QStringLiteral("price")).isDouble())
                return Refuse(res, 400, "a point is {time, price}");
            if (!TimeInRange(p.value(QStringLiteral("time")).toDouble()))
                return Refuse(res, 400, "a point's time is outside the years 1970 to 9999");
            // The time loses its fraction here; the price is passed on as given, for SetPricePath
            // to judge against the product's current one.
            path.push_back({static_cast<int64_t>(p.value(QStringLiteral("time")).toDouble()),
                            p.value(QStringLiteral("price")).toDouble()});
        }
        // The path is handed over only when all points have passed, so one bad point among
        // thousands leaves the core's path as it was.
        if (!core_.SetPricePath(text("product"), std::move(path)))
            return Refuse(res, 400, "unknown product, or a price outside a tenth to ten times the current one");
        return Reply(res, 200, ok);
    }
    if (action == "withdraw") {
        if (!core_.WithdrawProduct(text("product"))) return Refuse(res, 404, "unknown or withdrawn product");
        return Reply(res, 200, ok);
    }
    if (action == "account") {
        double balance = 0;
        // An absent balance means zero, but a present one must be a number from 0 to 1e12: the
        // string "100" is refused, not taken for zero.
        if (in.contains(QStringLiteral("balance")) && (!number("balance", &balance) || balance < 0 || balance > 1e12))
            return Refuse(res, 400, "bad balance");
        uint32_t account = 0;
        QByteArray password;
        QString error;
        const std::string kind = in.contains(QStringLiteral("kind")) ? text("kind") : "demo";
        if (kind != "demo" && kind != "real") return Refuse(res, 400, "kind: demo or real");
        if (kind == "real" && text("phone").empty()) return Refuse(res, 400, "a real account needs a phone");
        // A demo account may come without a phone, but a phone that is given has to be valid
        // whatever the kind. These checks all stand before CreateAccount, so bad input creates no
        // account.
        if (in.contains(QStringLiteral("phone")) && !IsPhoneNumber(text("phone")))
            return Refuse(res, 400, "phone: 5 to 20 digits");
        if (!core_.CreateAccount(text("phone"), balance, &account, &password, &error))
            return Refuse(res, 400, "account not created");
        // A real account is the own real account of its phone's identity.
        if (kind == "real") {
            DealerAccountState state;
            // A phone that already has an identity keeps it; otherwise one is created with the new
            // account's password hash. If that fails, identity stays empty and the test below
            // answers 409, just as when the store refuses the link.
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
        // Taken as a JSON number and stored as text: 1 becomes "1", and an absent or non-numeric
        // value becomes "0".
        v.insert(QStringLiteral("isForce"), QString::number(in.value(QStringLiteral("isForce")).toInt()));
        if (text("version").empty()) return Refuse(res, 400, "a version is needed");
        if (!text("url").empty() && !OwnPage(text("url"))) return Refuse(res, 400, "the address must be this dealer's");
        // Stored as a compact JSON object, the form in which QueryVersion inserts it into its
        // answer.
        if (!store_.SetValue("version", Compact(v))) return Refuse(res, 500, "not stored");
        return Reply(res, 200, ok);
    }
    if (action == "livelist") {
        const QJsonArray data = in.value(QStringLiteral("data")).toArray();
        QJsonArray programmes;
        for (const QJsonValue& v : data) {
            const QJsonObject p = v.toObject();
            QJsonObject out;
            // Each programme is rebuilt from these four keys, so other keys are dropped and
            // missing ones become empty texts. Data that is not an array gives an empty list,
            // which is stored like any other.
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
        // At most 65536 bytes. The text is not parsed, since a malformed answer is a legitimate
        // thing to try on the terminal.
        if (body.empty() || body.size() > 64 * 1024) return Refuse(res, 400, "a body is needed");
        // The key is the prefix next: and the service's name; for livelist, the handler in
        // RouteWeb takes it ahead of the stored list.
        if (!store_.SetValue("next:" + service, body)) return Refuse(res, 500, "not stored");
        return Reply(res, 200, ok);
    }
    Refuse(res, 404, "unknown admin action");
}

}  // namespace dealer::web
