// The secrets folder made at first start, the modes of the dealer's files,
// and the password hashes.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include "server/dealer_secrets.h"
#include "server/password_hash.h"
#include "tests/server/in_process_dealer.h"
#include "tools/trader-probe/probe_client.h"

#include <sys/stat.h>

namespace dealer {
namespace {

// A missing or unreadable file gives an empty array, the same as an empty file, so two failed
// reads would compare equal. The callers below avoid that by parsing the expected PEM with OpenSSL
// before they compare against it.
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
    // Qt permissions hold one hex digit per class, in the order owner, user, group, other, so the
    // mask is hex 0x0077 and not octal 077.
    EXPECT_EQ(QFileInfo(s.folder).permissions() & 0x0077, 0);  // nothing for group or others
    for (const QString& f : {s.tlsKeyPath, s.tlsCertPath, s.rsaPrivatePath, s.rsaPublicPath, s.adminTokenPath}) {
        EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();
        EXPECT_EQ(QFileInfo(f).permissions() & 0x0077, 0) << f.toStdString();
    }
    EXPECT_EQ(ReadAdminToken(dir.path()).size(), 64);

    const QByteArray certPem = ReadAll(s.tlsCertPath);
    // The BIO reads straight from certPem's buffer without copying, so certPem has to outlive it.
    // It is freed before the ASSERT because a failed ASSERT returns from the test at once.
    BIO* bio = BIO_new_mem_buf(certPem.constData(), static_cast<int>(certPem.size()));
    X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    ASSERT_TRUE(cert);
    EXPECT_EQ(X509_check_host(cert, "localhost", 0, 0, nullptr), 1);
    EXPECT_EQ(X509_check_ip_asc(cert, "127.0.0.1", 0), 1);
    EXPECT_EQ(X509_check_ip_asc(cert, "::1", 0), 1);
    // X509_check_host gives 1 for a match, 0 for none and a negative value on error, so this
    // accepts anything but a match.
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
    // The install folder starts empty, so the call has to create config and config/demo itself.
    // The public key is expected at two paths with the same bytes.
    EXPECT_EQ(ReadAll(install.path() + "/config/rsa_public.pem"), publicPem);
    EXPECT_EQ(ReadAll(install.path() + "/QMR7_RW_APP.pem"), publicPem);
    EXPECT_EQ(ReadAll(install.path() + "/config/demo/dealer_cert.pem"), certPem);
}

// A data folder that existed before and is open to others, with a database
// and a secret an older start left readable: every database and secret the
// running dealer keeps is owner-only.
class DealerFileModes : public test::InProcessDealer {
protected:
    void SetUp() override
    {
        // With mask 022 a plainly created file gets 0666 & ~022 = 0644, readable by everyone.
        // Under a stricter inherited mask such as 077 the mode checks could pass without the
        // dealer doing anything. The mask belongs to the whole process, so the old one is saved
        // first, before any ASSERT can leave SetUp, and TearDown puts it back.
        oldMask_ = ::umask(022);
        QFile::setPermissions(dir_.path(), QFile::Permissions(0x7755));
        for (const char* name : {"dealer.db", "secrets/admin_token"}) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(dir_.filePath(QLatin1String(name))).absolutePath()));
            QFile f(dir_.filePath(QLatin1String(name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // Only the token gets content. dealer.db stays zero bytes long, which SQLite opens as
            // an empty database.
            if (QByteArray(name).startsWith("secrets/")) f.write("0123456789abcdef\n");
        }
        InProcessDealer::SetUp();
    }
    void TearDown() override
    {
        InProcessDealer::TearDown();
        ::umask(oldMask_);
    }
    mode_t oldMask_ = 0;
};

TEST_F(DealerFileModes, EveryDatabaseAndSecretIsOwnerOnly)
{
    // A login writes to the dealer's database.
    probe::ProbeClient c(3000);
    ASSERT_TRUE(c.Connect(ports_.trade, certificate())) << c.error().toStdString();
    ASSERT_TRUE(c.Login(account(), password())) << c.error().toStdString();
    QStringList checked;
    // The scan runs while the dealer is still up, because SQLite normally deletes the -wal and
    // -shm files when the last connection closes.
    for (QDirIterator it(dir_.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        const QString name = QFileInfo(path).fileName();
        // Everything under secrets is checked whatever its name, while databases match by prefix
        // so that their -wal and -shm companions are included.
        if (!path.contains(QLatin1String("/secrets/")) && !name.startsWith(QLatin1String("dealer.db")) &&
            !name.startsWith(QLatin1String("web.sqlite")))
            continue;
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << path.toStdString();
        checked << name;
    }
    // The loop above would also pass if it found nothing, so the files that must exist are named
    // here.
    for (const char* name : {"dealer.db", "dealer.db-wal", "dealer.db-shm", "web.sqlite", "web.sqlite-wal",
                             "tls_key.pem", "rsa_private.pem", "admin_token"})
        EXPECT_TRUE(checked.contains(QLatin1String(name))) << name;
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
    // In order: an empty record, a salt and hash of one byte each, an unknown scheme, a hash cut
    // by one byte (two hex digits), and a cost of 3, which scrypt does not allow because N must be
    // a power of two.
    for (const QByteArray& bad : {QByteArray(), QByteArray("scrypt$1024$8$1$00$00"), QByteArray("md5$x"),
                                 stored.left(stored.size() - 2), QByteArray("scrypt$3$8$1$0011$") + stored.right(64)})
        EXPECT_FALSE(VerifyPassword("s3cret", bad)) << bad.constData();
    const QByteArray pw = NewRandomPassword();
    EXPECT_EQ(pw.size(), 12);
}

// Hashes stored by any earlier dealer stay valid: the standard function's
// published vectors (the first 32 bytes of their output), as records.
TEST(PasswordHash, VerifiesRecordsOfTheStandardFunction)
{
    struct Vector {
        const char* password;
        const char* record;
    };
    // The fields after the scheme are N, r, p, salt and hash. The two records differ in N and p,
    // so verification has to take the cost from the record and not from a current setting. The
    // second needs about 128 * 16384 * 8 bytes = 16 MiB of memory.
    for (const Vector& v :
         {Vector{"password", "scrypt$1024$8$16$4e61436c$fdbabe1c9d3472007856e7190d01e9fe7c6ad7cbc8237830e77376634b373162"},
          Vector{"pleaseletmein", "scrypt$16384$8$1$536f6469756d43686c6f72696465$"
                                  "7023bdcb3afd7348461c06cd81fd38ebfda8fbba904f8e3ea9b543f6545da1f2"}}) {
        EXPECT_TRUE(VerifyPassword(v.password, v.record)) << v.record;
        EXPECT_FALSE(VerifyPassword(QByteArray(v.password) + 'x', v.record)) << v.record;
    }
}

}  // namespace
}  // namespace dealer
