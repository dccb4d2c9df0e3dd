// The secrets folder made at first start, and the password hashes.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include "server/dealer_secrets.h"
#include "server/password_hash.h"

namespace dealer {
namespace {

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(DealerSecrets, FirstStartMakesOwnerOnlyKeysAndALoopbackCertificateOnce)
{
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(EnsureSecrets(dir.path(), &error)) << error.toStdString();
    const DealerSecrets s = SecretsIn(dir.path());
    EXPECT_EQ(QFileInfo(s.folder).permissions() & 0x0077, 0);  // nothing for group or others
    for (const QString& f : {s.tlsKeyPath, s.tlsCertPath, s.rsaPrivatePath, s.rsaPublicPath, s.adminTokenPath}) {
        EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();
        EXPECT_EQ(QFileInfo(f).permissions() & 0x0077, 0) << f.toStdString();
    }
    EXPECT_EQ(ReadAdminToken(dir.path()).size(), 64);

    const QByteArray certPem = ReadAll(s.tlsCertPath);
    BIO* bio = BIO_new_mem_buf(certPem.constData(), static_cast<int>(certPem.size()));
    X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    ASSERT_TRUE(cert);
    EXPECT_EQ(X509_check_host(cert, "localhost", 0, 0, nullptr), 1);
    EXPECT_EQ(X509_check_ip_asc(cert, "127.0.0.1", 0), 1);
    EXPECT_EQ(X509_check_ip_asc(cert, "::1", 0), 1);
    EXPECT_NE(X509_check_host(cert, "example.org", 0, 0, nullptr), 1);
    X509_free(cert);

    const QByteArray publicPem = ReadAll(s.rsaPublicPath);
    bio = BIO_new_mem_buf(publicPem.constData(), static_cast<int>(publicPem.size()));
    EVP_PKEY* key = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    ASSERT_TRUE(key);
    EXPECT_EQ(EVP_PKEY_get_bits(key), 2048);
    EVP_PKEY_free(key);

    // A second start keeps what is there.
    const QByteArray token = ReadAdminToken(dir.path());
    ASSERT_TRUE(EnsureSecrets(dir.path(), &error));
    EXPECT_EQ(ReadAdminToken(dir.path()), token);
    EXPECT_EQ(ReadAll(s.tlsCertPath), certPem);

    QTemporaryDir install;
    ASSERT_TRUE(PublishClientFiles(dir.path(), install.path(), &error)) << error.toStdString();
    EXPECT_EQ(ReadAll(install.path() + "/config/rsa_public.pem"), publicPem);
    EXPECT_EQ(ReadAll(install.path() + "/QMR7_RW_APP.pem"), publicPem);
    EXPECT_EQ(ReadAll(install.path() + "/config/demo/dealer_cert.pem"), certPem);
}

TEST(PasswordHash, VerifiesOnlyTheRightPasswordAndRejectsDamagedRecords)
{
    const QByteArray stored = HashPassword("s3cret", kTestScryptCost);
    EXPECT_TRUE(stored.startsWith("scrypt$1024$8$1$"));
    EXPECT_FALSE(stored.contains("s3cret"));
    EXPECT_TRUE(VerifyPassword("s3cret", stored));
    EXPECT_FALSE(VerifyPassword("s3cret ", stored));
    EXPECT_FALSE(VerifyPassword("", stored));
    EXPECT_NE(HashPassword("s3cret", kTestScryptCost), stored);  // salted
    for (const QByteArray& bad : {QByteArray(), QByteArray("scrypt$1024$8$1$00$00"), QByteArray("md5$x"),
                                 stored.left(stored.size() - 2), QByteArray("scrypt$3$8$1$0011$") + stored.right(64)})
        EXPECT_FALSE(VerifyPassword("s3cret", bad)) << bad.constData();
    const QByteArray pw = NewRandomPassword();
    EXPECT_EQ(pw.size(), 12);
}

}  // namespace
}  // namespace dealer
