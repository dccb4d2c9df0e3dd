#include "loopback_http_server.h"

#include <QByteArray>
#include <QFile>
#include <QHostAddress>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrlQuery>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <mutex>
#include <semaphore>

namespace testsupport {

namespace {

// Copies the bytes, because the pointer leads into the BIO's own memory, which ends with BIO_free.
QByteArray BioBytes(BIO* bio)
{
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return QByteArray(data, int(size));
}

// A self-signed certificate for 127.0.0.1 and its key, both PEM.
bool MakeCertificate(QByteArray& certPem, QByteArray& keyPem)
{
    // Start reads this key back as QSsl::Ec, so a change of key type has to be made in both
    // places.
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    bool ok = key && cert;
    if (ok) {
        // The field counts from zero: 2 means X.509 version 3, which the extensions below require.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // Valid from one hour ago until one day ahead, in seconds; the hour back tolerates small
        // clock differences.
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                                   -1, -1, 0);
        X509_set_issuer_name(cert, name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
        // A client compares the address it connects to with the subject alternative name, and
        // CA:TRUE lets the same certificate act as the root it trusts.
        for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                                  std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
            X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
            // X509_add_ext stores a copy, so the extension is freed here whether or not adding it
            // worked.
            ok = ok && ext && X509_add_ext(cert, ext, -1);
            X509_EXTENSION_free(ext);
        }
        // Signing comes last because the signature covers all fields and extensions set before.
        ok = ok && X509_sign(cert, key, EVP_sha256()) > 0;
    }
    if (ok) {
        BIO* certBio = BIO_new(BIO_s_mem());
        BIO* keyBio = BIO_new(BIO_s_mem());
        ok = PEM_write_bio_X509(certBio, cert) && PEM_write_bio_PrivateKey(keyBio, key, nullptr, nullptr, 0, nullptr, nullptr);
        certPem = BioBytes(certBio);
        keyPem = BioBytes(keyBio);
        BIO_free(certBio);
        BIO_free(keyBio);
    }
    // Both free functions accept null, which covers a failed key or certificate creation.
    X509_free(cert);
    EVP_PKEY_free(key);
    return ok;
}

struct Response {
    int status = 200;
    QByteArray body;
    QList<QByteArray> headers;
    int delayMs = 0;
    qint64 floodBytes = 0;  // streamed after the headers
    // When false, the client learns the end of the body only from the closing of the connection.
    bool declareLength = true;
};

// Works on the request alone and touches no State, so it needs no lock. The method is not looked
// at.
Response Route(const RecordedRequest& request)
{
    const QString path = QString::fromStdString(request.path);
    const QUrlQuery query(QString::fromStdString(request.query));
    Response r;
    if (path == u"/text") {
        r.body = "hello";
    } else if (path == u"/echo") {
        r.body = QByteArray::fromStdString(request.body);
    } else if (path.startsWith(u"/status/")) {
        // 8 is the length of "/status/": "/status/404" gives status 404 and body "status 404".
        // Text that is no number gives status 0.
        r.status = path.mid(8).toInt();
        r.body = "status " + path.mid(8).toLatin1();
    } else if (path.startsWith(u"/delay/")) {
        r.delayMs = path.mid(7).toInt();
        r.body = "late";
    } else if (path == u"/redirect") {
        r.status = query.hasQueryItem(QStringLiteral("code")) ? query.queryItemValue(QStringLiteral("code")).toInt() : 302;
        // The recorded query is undecoded, so the target is decoded fully here: "%3A%2F%2F"
        // becomes "://" in the header.
        r.headers << "Location: " + query.queryItemValue(QStringLiteral("to"), QUrl::FullyDecoded).toUtf8();
        r.body = "moved";
    } else if (path.startsWith(u"/flood/")) {
        r.floodBytes = path.mid(7).toLongLong();
        r.declareLength = request.query != "open";
    } else if (path == u"/loop") {
        r.status = 302;
        r.headers << "Location: /loop";
    } else if (path == u"/setcookie") {
        for (const auto& [name, value] : query.queryItems())
            r.headers << "Set-Cookie: " + name.toUtf8() + "=" + value.toUtf8() + "; Path=/; Max-Age=3600";
        r.body = "ok";
    } else if (path == u"/cookies") {
        // Serve stores header names in lower case, hence this spelling.
        const auto it = request.headers.find("cookie");
        r.body = it == request.headers.end() ? QByteArray() : QByteArray::fromStdString(it->second);
    } else {
        r.status = 404;
        r.body = "not found";
    }
    return r;
}

}  // namespace

// Used by the test's thread and the server's thread, so it has to outlive the latter.
struct LoopbackHttpServer::State {
    Mode mode = Mode::Plain;
    QTemporaryDir dir;
    QByteArray certPem, keyPem;
    QString caFile;
    QThread* thread = nullptr;
    std::binary_semaphore ready{0};
    // Stays 0 when the server does not listen, which is what IsListening tests.
    uint16_t port = 0;
    mutable std::mutex mutex;
    std::vector<RecordedRequest> requests;

    void Record(const RecordedRequest& request)
    {
        std::lock_guard<std::mutex> lock(mutex);
        requests.push_back(request);
    }

    // Reads one request from the socket, answers it and closes.
    void Serve(QTcpSocket* socket)
    {
        // The socket deletes itself once disconnected, and the handlers and timers bound to it go
        // with it.
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        auto buffer = std::make_shared<QByteArray>();
        auto continued = std::make_shared<bool>(false);
        // Runs for every arriving piece and parses the collected bytes from the start until the
        // request is whole. With a Content-Length of 10 and 4 body bytes received, it returns and
        // waits for more.
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer, continued] {
            buffer->append(socket->readAll());
            const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return;
            RecordedRequest request;
            // Splitting at the line feed leaves a carriage return on each line, which trimmed()
            // removes. value() yields an empty array for a missing part, so a malformed request
            // line does not index out of range.
            const QList<QByteArray> lines = buffer->left(headerEnd).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0).toStdString();
            const QByteArray target = first.value(1);
            const qsizetype q = target.indexOf('?');
            request.path = (q < 0 ? target : target.left(q)).toStdString();
            request.query = q < 0 ? std::string() : target.mid(q + 1).toStdString();
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                if (colon > 0)
                    request.headers[lines[i].left(colon).trimmed().toLower().toStdString()] =
                        lines[i].mid(colon + 1).trimmed().toStdString();
            }
            // Indexing the map adds an empty entry when the header is absent, which reads as
            // length 0 and also shows up in the recorded request.
            const qsizetype length = QByteArray::fromStdString(request.headers["content-length"]).toLongLong();
            const qsizetype have = buffer->size() - headerEnd - 4;
            if (have < length) {
                // A client sending this header may hold its body back until told to go on. The
                // flag keeps the interim answer to one, however many pieces the body comes in.
                if (!*continued && request.headers["expect"] == "100-continue") {
                    *continued = true;
                    socket->write("HTTP/1.1 100 Continue\r\n\r\n");
                }
                return;
            }
            request.body = buffer->mid(headerEnd + 4, length).toStdString();
            // Emptied so that a later readyRead does not answer the same request again.
            buffer->clear();
            // Recorded before the answer is sent, so a client that has its response finds the
            // request in Requests().
            Record(request);
            const Response response = Route(request);
            // Holds the response by value, because a delayed answer runs after this handler has
            // returned.
            auto answer = [socket, response] {
                QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " X\r\n";
                for (const QByteArray& header : response.headers)
                    out += header + "\r\n";
                if (response.declareLength)
                    out += "Content-Length: " + QByteArray::number(response.body.size() + response.floodBytes) + "\r\n";
                out += "Connection: close\r\n\r\n" + response.body;
                socket->write(out);
                if (response.floodBytes <= 0) {
                    // Closes only after the pending bytes have been written.
                    socket->disconnectFromHost();
                    return;
                }
                // Pieces are written as the last ones leave, so the server never holds the whole flood.
                auto left = std::make_shared<qint64>(response.floodBytes);
                // Fills the socket's queue up to about 256 KiB and is called again as bytes leave.
                // A flood of 100000 goes out as 65536 and 34464 bytes; left is then 0 and is set
                // to -1, so that later bytesWritten signals do not close a second time.
                auto more = [socket, left] {
                    static const QByteArray piece(64 * 1024, 'x');
                    while (*left > 0 && socket->bytesToWrite() < 4 * piece.size()) {
                        const qint64 n = std::min<qint64>(*left, piece.size());
                        socket->write(piece.constData(), n);
                        *left -= n;
                    }
                    if (*left == 0) {
                        *left = -1;
                        socket->disconnectFromHost();
                    }
                };
                QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
                more();
            };
            // The socket is the timer's context: if the client leaves first and the socket is
            // deleted, the answer is dropped.
            if (response.delayMs > 0)
                QTimer::singleShot(response.delayMs, socket, answer);
            else
                answer();
        });
    }

    // Called on the server's thread, which then runs its event loop while
    // the returned server lives (none when it could not listen).
    std::unique_ptr<QTcpServer> Start()
    {
        std::unique_ptr<QTcpServer> server;
        if (mode == Mode::Tls) {
            auto tls = std::make_unique<QSslServer>();
            QSslConfiguration config = QSslConfiguration::defaultConfiguration();
            config.setLocalCertificate(QSslCertificate(certPem, QSsl::Pem));
            config.setPrivateKey(QSslKey(keyPem, QSsl::Ec, QSsl::Pem));
            config.setPeerVerifyMode(QSslSocket::VerifyNone);
            tls->setSslConfiguration(config);
            server = std::move(tls);
        } else {
            server = std::make_unique<QTcpServer>();
        }
        QTcpServer* raw = server.get();
        // This signal comes once a socket is in the pending queue, which for TLS means after the
        // handshake; newConnection could come too early for nextPendingConnection.
        QObject::connect(raw, &QTcpServer::pendingConnectionAvailable, raw, [this, raw] {
            while (QTcpSocket* socket = raw->nextPendingConnection())
                Serve(socket);
        });
        // Port 0 lets the system choose a free port, so servers can run side by side.
        if (raw->listen(QHostAddress::LocalHost, 0))
            port = raw->serverPort();
        else
            server.reset();
        return server;
    }
};

namespace {
// The server is created, used and destroyed inside run(), because Qt sockets belong to the thread
// that creates them.
class RunThread : public QThread {
public:
    explicit RunThread(LoopbackHttpServer::State* state) : m_state(state) {}

protected:
    void run() override
    {
        std::unique_ptr<QTcpServer> server = m_state->Start();
        // Released even when listening failed, or the constructor would wait forever.
        m_state->ready.release();
        if (server)
            exec();
    }

private:
    LoopbackHttpServer::State* m_state;
};
}  // namespace

// If the certificate or its file cannot be made, no thread is started and the port stays 0, so
// callers should check IsListening(). Otherwise the port is settled on return.
LoopbackHttpServer::LoopbackHttpServer(Mode mode) : m_state(std::make_unique<State>())
{
    m_state->mode = mode;
    if (mode == Mode::Tls) {
        if (!MakeCertificate(m_state->certPem, m_state->keyPem))
            return;
        m_state->caFile = m_state->dir.filePath(QStringLiteral("ca.pem"));
        QFile file(m_state->caFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(m_state->certPem) != m_state->certPem.size())
            return;
    }
    m_state->thread = new RunThread(m_state.get());
    m_state->thread->start();
    m_state->ready.acquire();
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    if (m_state->thread) {
        m_state->thread->quit();
        // The thread works on m_state, so it must have ended before the members are destroyed.
        m_state->thread->wait();
        delete m_state->thread;
    }
}

bool LoopbackHttpServer::IsListening() const
{
    return m_state->port != 0;
}

uint16_t LoopbackHttpServer::Port() const
{
    return m_state->port;
}

std::string LoopbackHttpServer::Url(const std::string& pathAndQuery) const
{
    return std::string(m_state->mode == Mode::Tls ? "https" : "http") + "://127.0.0.1:" +
           std::to_string(m_state->port) + pathAndQuery;
}

QString LoopbackHttpServer::CaFile() const
{
    return m_state->caFile;
}

std::vector<RecordedRequest> LoopbackHttpServer::Requests() const
{
    // The copy is made under the lock, so requests arriving later do not change the caller's list.
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->requests;
}

}  // namespace testsupport
