/*
 * Creates and locates the dealer's key files, hands the public ones to a client installation and
 * reads the admin token back. SecretsIn gives the paths that the other functions share.
 * EnsureSecrets fills the folder: MakeRsaPair makes a key with OpenSSL, encodes it as PEM in
 * memory and writes it with a certificate for TLS or a bare public key for the RSA pair. It has to
 * succeed before PublishClientFiles, which only reads the secrets. Functions that take an error
 * pointer write through it on failure without a null check, so callers must pass a real one.
 */
#include "server/dealer_secrets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

#include "platform/app_paths.h"

namespace dealer {
namespace {

// These deleters let unique_ptr free the OpenSSL objects on the early returns below.
struct EvpKeyFree { void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); } };
struct X509Free { void operator()(X509* x) const { X509_free(x); } };
struct BioFree { void operator()(BIO* b) const { BIO_free(b); } };
using KeyPtr = std::unique_ptr<EVP_PKEY, EvpKeyFree>;
using CertPtr = std::unique_ptr<X509, X509Free>;
using BioPtr = std::unique_ptr<BIO, BioFree>;

QByteArray BioBytes(BIO* bio)
{
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    // The bytes belong to the BIO, so they are copied before it is freed.
    return QByteArray(data, static_cast<int>(n));
}

bool WriteSecretFile(const QString& path, const QByteArray& bytes, QString* error)
{
    if (!platform::WriteOwnerOnlyFileAtomically(path, bytes)) {
        *error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    return true;
}

QByteArray PrivateKeyPem(EVP_PKEY* key)
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    // No cipher or passphrase is given, so the PEM is unencrypted and relies on the owner-only
    // file mode.
    if (!PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr)) return {};
    return BioBytes(bio.get());
}

QByteArray PublicKeyPem(EVP_PKEY* key)
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!PEM_write_bio_PUBKEY(bio.get(), key)) return {};
    return BioBytes(bio.get());
}

bool AddExtension(X509* cert, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) return false;
    const bool ok = X509_add_ext(cert, ext, -1) == 1;
    // X509_add_ext stores a copy, so this one is freed whether or not it was added.
    X509_EXTENSION_free(ext);
    return ok;
}

// A certificate for the loopback names only, valid ten years.
QByteArray SelfSignedCertificatePem(EVP_PKEY* key)
{
    CertPtr cert(X509_new());
    if (!cert) return {};
    // Versions count from zero: 2 means X.509 v3, the first to allow extensions.
    X509_set_version(cert.get(), 2);
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    // With the top bit clear the serial stays below 2^127 and its DER form needs no leading zero
    // byte: 0xC3 becomes 0x43.
    serial[0] &= 0x7F;
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
    BN_free(bn);
    // Starts an hour back, so a client whose clock is slightly behind still accepts a new
    // certificate.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    // Leap days are not counted: 3650 days end two or three days short of ten calendar years.
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 10L * 365 * 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    // Points into the certificate, so entries added here change it directly and the name is not
    // freed.
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("Demo dealer"), -1, -1, 0);
    // Issuer equals subject, as in any self-signed certificate; it is copied only once the name is
    // complete.
    X509_set_issuer_name(cert.get(), name);
    if (!AddExtension(cert.get(), NID_subject_alt_name, "IP:127.0.0.1,IP:::1,DNS:localhost") ||
        !AddExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE") ||
        !AddExtension(cert.get(), NID_key_usage, "critical,digitalSignature,keyEncipherment,keyCertSign") ||
        !AddExtension(cert.get(), NID_ext_key_usage, "serverAuth"))
        return {};
    // The signature covers the fields above, so it has to come after them.
    if (!X509_sign(cert.get(), key, EVP_sha256())) return {};
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!PEM_write_bio_X509(bio.get(), cert.get())) return {};
    return BioBytes(bio.get());
}

// An empty certPath asks for a bare public key at publicPath; otherwise a certificate goes to
// certPath and publicPath is unused.
bool MakeRsaPair(const QString& privatePath, const QString& publicPath, const QString& certPath,
                 QString* error)
{
    KeyPtr key(EVP_RSA_gen(2048));
    if (!key) {
        *error = QStringLiteral("RSA key generation failed");
        return false;
    }
    const QByteArray priv = PrivateKeyPem(key.get());
    const QByteArray other = certPath.isEmpty() ? PublicKeyPem(key.get()) : SelfSignedCertificatePem(key.get());
    // Both halves are encoded before either is written, so an encoding failure leaves the files as
    // they were.
    if (priv.isEmpty() || other.isEmpty()) {
        *error = QStringLiteral("key encoding failed");
        return false;
    }
    // The private key goes last: its presence marks the pair complete.
    return WriteSecretFile(certPath.isEmpty() ? publicPath : certPath, other, error) &&
           WriteSecretFile(privatePath, priv, error);
}

}  // namespace

DealerSecrets SecretsIn(const QString& dataDir)
{
    DealerSecrets s;
    s.folder = platform::JoinPath(dataDir, QStringLiteral("secrets")) + QLatin1Char('/');
    s.tlsKeyPath = s.folder + QStringLiteral("tls_key.pem");
    s.tlsCertPath = s.folder + QStringLiteral("tls_cert.pem");
    s.rsaPrivatePath = s.folder + QStringLiteral("rsa_private.pem");
    s.rsaPublicPath = s.folder + QStringLiteral("rsa_public.pem");
    s.adminTokenPath = s.folder + QStringLiteral("admin_token");
    return s;
}

bool EnsureSecrets(const QString& dataDir, QString* error)
{
    const DealerSecrets s = SecretsIn(dataDir);
    if (!platform::MakeOwnerOnlyDir(s.folder)) {
        *error = QStringLiteral("cannot create %1").arg(s.folder);
        return false;
    }
    QFile::setPermissions(s.folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Secrets an older start left wider than owner-only are narrowed.
    for (const QString& path : {s.tlsKeyPath, s.tlsCertPath, s.rsaPrivatePath, s.rsaPublicPath, s.adminTokenPath}) {
        if (!platform::RestrictFileToOwner(path)) {
            *error = QStringLiteral("cannot make %1 owner-only").arg(path);
            return false;
        }
    }
    // If either file is missing both are made anew, since a new key would not fit the half that is
    // left.
    if (!(QFileInfo::exists(s.tlsKeyPath) && QFileInfo::exists(s.tlsCertPath)) &&
        !MakeRsaPair(s.tlsKeyPath, {}, s.tlsCertPath, error))
        return false;
    if (!(QFileInfo::exists(s.rsaPrivatePath) && QFileInfo::exists(s.rsaPublicPath)) &&
        !MakeRsaPair(s.rsaPrivatePath, s.rsaPublicPath, {}, error))
        return false;
    if (!QFileInfo::exists(s.adminTokenPath)) {
        // 32 bytes give a token of 64 hex digits; the newline written after it is trimmed by
        // ReadAdminToken.
        const QByteArray token = RandomHexSecret(32);
        if (token.isEmpty()) {
            *error = QStringLiteral("no random bytes for the admin token");
            return false;
        }
        if (!WriteSecretFile(s.adminTokenPath, token + '\n', error)) return false;
    }
    return true;
}

bool PublishClientFiles(const QString& dataDir, const QString& installDir, QString* error)
{
    const DealerSecrets s = SecretsIn(dataDir);
    QFile pub(s.rsaPublicPath);
    QFile cert(s.tlsCertPath);
    // Both are opened before anything is written, so missing secrets leave the installation
    // untouched.
    if (!pub.open(QIODevice::ReadOnly) || !cert.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("the dealer's secrets are missing in %1").arg(s.folder);
        return false;
    }
    const QByteArray pubPem = pub.readAll();
    const QByteArray certPem = cert.readAll();
    const QString demoDir = platform::JoinPath(installDir, QStringLiteral("config/demo"));
    if (!QDir().mkpath(demoDir)) {
        *error = QStringLiteral("cannot create %1").arg(demoDir);
        return false;
    }
    const struct { QString path; const QByteArray& bytes; } files[] = {
        {platform::JoinPath(installDir, QStringLiteral("config/rsa_public.pem")), pubPem},
        {platform::JoinPath(demoDir, QStringLiteral("dealer_cert.pem")), certPem},
        {platform::JoinPath(installDir, QStringLiteral("QMR7_RW_APP.pem")), pubPem},
    };
    for (const auto& f : files) {
        if (!platform::WriteFileAtomically(f.path, f.bytes)) {
            *error = QStringLiteral("cannot write %1").arg(f.path);
            return false;
        }
    }
    return true;
}

QByteArray ReadAdminToken(const QString& dataDir)
{
    QFile f(SecretsIn(dataDir).adminTokenPath);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll().trimmed();
}

QByteArray RandomHexSecret(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    // A count of zero or less gives an empty result, like a failed generator, so callers need to
    // check only for empty.
    if (bytes <= 0 || RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), bytes) != 1) return {};
    return raw.toHex();
}

}  // namespace dealer
