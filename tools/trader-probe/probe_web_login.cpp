/*
 * Exchanges an account and password for a web token. WebLogin reads the web port and the public
 * key from the dealer's folder, packs the credentials into a query string, has EncryptParam
 * encrypt it, and sends the result as one GET parameter to the dealer on this machine over TLS.
 * Failures before an HTTP answer arrives fill `error` and return an empty string.
 */
#include "tools/trader-probe/probe_web_login.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

namespace probe {
namespace {

// PKCS#1 v1.5 blocks of at most the key size less 11 bytes, joined, in Base64.
QByteArray EncryptParam(const QByteArray& pem, const QByteArray& text)
{
    BIO* bio = BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size()));
    EVP_PKEY* key = bio ? PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(bio);
    if (!key) return {};
    const qsizetype block = EVP_PKEY_get_size(key);
    QByteArray out;
    // The loop advances by block - 11, so that step must be positive. With a 2048-bit key the
    // block is 256 bytes and a chunk at most 245: 300 bytes of text become chunks of 245 and 55,
    // then 512 bytes of cipher text and 684 Base64 characters.
    bool ok = block > 11;
    for (qsizetype at = 0; ok && at < text.size(); at += block - 11) {
        const QByteArray chunk = text.mid(at, block - 11);
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(key, nullptr);
        QByteArray cipher(block, '\0');
        size_t n = static_cast<size_t>(block);
        ok = ctx && EVP_PKEY_encrypt_init(ctx) == 1 && EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) == 1 &&
             EVP_PKEY_encrypt(ctx, reinterpret_cast<unsigned char*>(cipher.data()), &n,
                              reinterpret_cast<const unsigned char*>(chunk.constData()),
                              static_cast<size_t>(chunk.size())) == 1;
        EVP_PKEY_CTX_free(ctx);
        out.append(cipher.constData(), static_cast<qsizetype>(n));
    }
    EVP_PKEY_free(key);
    return ok ? out.toBase64() : QByteArray();
}

}  // namespace

QString WebLogin(const QString& dealerDir, const QString& account, const QString& password, QString* error)
{
    const QDir dir(dealerDir);
    QFile ports(dir.filePath(QStringLiteral("ports.json")));
    QFile key(dir.filePath(QStringLiteral("secrets/rsa_public.pem")));
    if (!ports.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("no ports.json or public key in %1").arg(dealerDir);
        return {};
    }
    const int port = QJsonDocument::fromJson(ports.readAll()).object().value(QStringLiteral("web")).toInt();
    if (port <= 0 || port > 65535) {
        *error = QStringLiteral("ports.json names no web port");
        return {};
    }
    // Percent-encoding keeps an & or = inside the password from splitting the fields. The appended
    // "000" turns whole seconds into milliseconds: 1700000000 is sent as 1700000000000.
    const QByteArray text = "userId=" + QUrl::toPercentEncoding(account) + "&password=" +
                            QUrl::toPercentEncoding(password) + "&lang=zh_CN&userType=demo&companyId=1&platTypeKey=zeva" +
                            "&timeStamp=" + QByteArray::number(QDateTime::currentSecsSinceEpoch()) + "000";
    const QByteArray param = EncryptParam(key.readAll(), text);
    if (param.isEmpty()) {
        *error = QStringLiteral("cannot encrypt with the dealer's public key");
        return {};
    }
    httplib::SSLClient client("127.0.0.1", port);
    // The dealer's certificate file is the trust anchor for the verification enabled on the next
    // line.
    client.set_ca_cert_path(dir.filePath(QStringLiteral("secrets/tls_cert.pem")).toLocal8Bit().constData());
    client.enable_server_certificate_verification(true);
    // Base64 can hold +, / and =. They are escaped because a bare + in a query is commonly read as
    // a space, which would spoil the cipher text.
    const std::string path = "/loginApi?apiUser=&param=" + QUrl::toPercentEncoding(QString::fromLatin1(param)).toStdString();
    const auto answer = client.Get(path.c_str());
    if (!answer) {
        *error = QStringLiteral("web login: %1").arg(QString::fromStdString(httplib::to_string(answer.error())));
        return {};
    }
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(answer->body)).object();
    const QString token = o.value(QStringLiteral("token")).toString();
    if (o.value(QStringLiteral("code")).toString() != QLatin1String("success") || token.isEmpty())
        *error = QStringLiteral("web login refused");
    return token;
}

}  // namespace probe
