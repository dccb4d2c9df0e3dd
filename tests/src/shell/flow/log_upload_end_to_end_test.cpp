// The log upload end to end: command 40026 on the frame sends today's logs
// to the in-process dealer, which keeps the zip and the form fields; a
// dealer that never answers ends in the failure message after the HTTP
// client's time-out, the window working all the while.
#include "tests/support/in_process_dealer.h"
#include "tests/support/wait_for.h"

#include "app/config/config.h"
#include "app/gui/app_services.h"
#include "app/gui/morante_app.h"
#include "app/http/http_client.h"
#include "app/lang/lang_public.h"
#include "app/log/log_writer.h"
#include "platform/app_paths.h"
#include "platform/profile_ini.h"
#include "server/dealer_secrets.h"
#include "shell/frame_commands.h"
#include "shell/main_frame.h"
#include "shell/main_frame_service.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <unzip.h>

#include <set>

namespace {

// Runs the log upload command on a real main frame and checks both ends of it: the message box
// texts on the client, and the form fields and zip entries the dealer recorded. The fixture starts
// the dealer, makes the HTTP client trust its certificate, fills the log directory and swaps the
// message box and frame services before the frame is created. Each test then writes the upload
// address into the ini, routes the command and waits until UploadRunning turns false. The second
// test points that address at a socket that accepts connections and never answers.
constexpr int kTextSent = 90610, kTextFailed = 90611, kTextRunning = 90613;

// Takes the place of the modal message box: it returns 1 at once, so no dialog blocks the test,
// and keeps the texts in the order they were shown.
class UploadRecordingBox : public IMessageBoxService {
public:
    int DoModal(const QString& text, const QString&, uint32_t, QWidget*, const QString&, const QString&) override
    {
        texts << text;
        return 1;
    }
    QStringList texts;
};

// Gives the entry names as a set, so their order in the archive does not matter. A file that
// cannot be opened as a zip gives an empty set, which then fails the comparison with the expected
// names.
std::set<QString> ZipEntries(const QString& path)
{
    std::set<QString> names;
    unzFile zip = unzOpen64(QFile::encodeName(path).constData());
    if (!zip)
        return names;
    // The walk ends on any code other than UNZ_OK, be it the end of the list or a read error.
    for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
        char name[256] = {};
        unzGetCurrentFileInfo64(zip, nullptr, name, sizeof name, nullptr, 0, nullptr, 0);
        names.insert(QString::fromUtf8(name));
    }
    unzClose(zip);
    return names;
}

class LogUploadEndToEndTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid() && m_dealerDir.isValid() && m_temp.isValid());
        platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/"));
        platform::SetDataDirForTesting(m_data.path() + QLatin1Char('/'));
        ASSERT_TRUE(platform::EnsureDataLayout());
        m_savedTemp = qgetenv("TMPDIR");
        // On Unix, Qt takes its temporary directory from TMPDIR. With a directory of its own, a
        // test can tell that the upload left no file behind by finding it empty.
        qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
        SetLogFileName(QStringLiteral("upload.txt"));
        SetLogLevel(2);
        GetLangPublic()->SetLanguage(2);
        const QDate today = QDate::currentDate();
        // Month and day go in without padding, so 5 March 2031 gives "2031-3-5"; a padded name
        // would not be the one the test expects in the zip.
        m_stem = QStringLiteral("%1-%2-%3").arg(today.year()).arg(today.month()).arg(today.day());
        // One file carries today's date and one an old date, so the zip check shows that the old
        // one is left out.
        for (const QString& name : {m_stem + QStringLiteral("_con.txt"), QStringLiteral("2001-1-1.txt")}) {
            QFile f(platform::DataPath(QStringLiteral("log/") + name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("a log line\n");
        }

        // A fatal assertion inside the helper returns from the helper alone; the wrapper makes
        // SetUp stop as well instead of going on without a dealer.
        ASSERT_NO_FATAL_FAILURE(StartInProcessDealer(m_dealerDir.path(), m_core, m_server, &m_account));
        GetHttpClient()->SetTrustedCaFile(dealer::SecretsIn(m_dealerDir.path()).tlsCertPath);
        GetConfig()->m_strWebToken = QString::fromLatin1(m_core->IssueWebToken(m_account));
        GetConfig()->m_strUserName = QStringLiteral("13800000000");

        // The services are copied before two pointers are replaced, because m_box and m_service
        // belong to this fixture and must not stay in the global table after the test.
        m_saved = GetAppServices();
        GetAppServices().messageBox = &m_box;
        GetAppServices().mainFrame = &m_service;
        ASSERT_TRUE(m_service.CreateFrame());
        m_frame = m_service.Frame();
    }
    void TearDown() override
    {
        // A test that stopped on a failed assertion can leave an upload running, and it still
        // needs the services and the dealer taken down below. The null check covers a SetUp that
        // ended before the frame existed.
        ASSERT_TRUE(WaitFor([this] { return !m_frame || !m_frame->UploadRunning(); }, 60000));
        GetAppServices() = m_saved;
        GetHttpClient()->SetTrustedCaFile(QString());
        // The silent dealer test shortens these process-wide time-outs, so the defaults go back
        // for whichever test runs next.
        GetHttpClient()->SetTimeouts(CHttpClient::kDefaultConnectTimeoutMs, CHttpClient::kDefaultTotalTimeoutMs);
        GetConfig()->m_strWebToken.clear();
        GetConfig()->m_strUserName.clear();
        qputenv("TMPDIR", m_savedTemp);
        m_server.reset();
        m_core.reset();
    }

    // The data copy of ziver.ini with [log] Url pointing at the port.
    void PointLogUrlAt(quint16 port)
    {
        const QString ini = platform::ConfigPathForWrite(QStringLiteral("config/ziver.ini"));
        // QFile::copy refuses to overwrite, so a copy already there has to go first.
        QFile::remove(ini);
        ASSERT_TRUE(QFile::copy(platform::InstallPath(QStringLiteral("config/ziver.ini")), ini));
        // QFile::copy carries the source's permissions over. A read-only installed ini would give
        // a read-only copy, and writing the Url would fail.
        QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        ASSERT_TRUE(platform::WriteProfileString(QStringLiteral("log"), QStringLiteral("Url"),
                                                 QStringLiteral("https://127.0.0.1:%1").arg(port), ini));
    }

    // Goes through the frame's command routing, so the link from the command id to the upload is
    // tested too.
    void RunUpload() { m_frame->Commands().Route(FrameCommands::kCmdUploadLogs); }

    // An unreadable log gives an empty string, so a check that something is absent from it proves
    // little unless another check finds expected text.
    QString LogText() const
    {
        QFile f(GetLogFilePath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // The directories are declared first and thus destroyed last, after the dealer and the frame
    // service that work in them.
    QTemporaryDir m_data, m_dealerDir, m_temp;
    QByteArray m_savedTemp;
    QString m_stem;
    std::unique_ptr<dealer::DealerCore> m_core;
    std::unique_ptr<dealer::DealerServer> m_server;
    uint32_t m_account = 0;
    AppServices m_saved;
    UploadRecordingBox m_box;
    MainFrameService m_service;
    // Borrowed from m_service, which creates the frame; the fixture does not delete it.
    CMainFrame* m_frame = nullptr;
};

TEST_F(LogUploadEndToEndTest, TheZipArrivesWithItsEntriesAndTheFormFields)
{
    ASSERT_NO_FATAL_FAILURE(PointLogUrlAt(m_server->ports().web));
    RunUpload();
    ASSERT_TRUE(WaitFor([this] { return !m_frame->UploadRunning(); }, 60000));
    // Comparing the whole list also shows that no other box came up during the upload.
    EXPECT_EQ(m_box.texts, QStringList{LoadLangString(kTextSent)});

    const QJsonObject last = QJsonDocument::fromJson(QByteArray::fromStdString(m_server->web()->LastLogUpload())).object();
    EXPECT_EQ(last.value(QStringLiteral("account")).toInteger(), qint64(m_account));
    const QJsonObject fields = last.value(QStringLiteral("fields")).toObject();
    EXPECT_EQ(fields.value(QStringLiteral("companyId")).toString(), QStringLiteral("1"));
    EXPECT_EQ(fields.value(QStringLiteral("customerNo")).toString(), QStringLiteral("13800000000"));
    EXPECT_EQ(fields.value(QStringLiteral("deviceType")).toString(), QStringLiteral("ZEVA"));
    EXPECT_EQ(fields.value(QStringLiteral("platform")).toString(), QStringLiteral("1"));
    EXPECT_EQ(fields.value(QStringLiteral("appVerCode")).toString(), InstalledVersionText());
    EXPECT_FALSE(fields.contains(QStringLiteral("token")));
    const QJsonArray files = last.value(QStringLiteral("files")).toArray();
    ASSERT_EQ(files.size(), 1);
    const QJsonObject file = files[0].toObject();
    EXPECT_EQ(file.value(QStringLiteral("field")).toString(), QStringLiteral("file"));
    EXPECT_EQ(file.value(QStringLiteral("name")).toString(), QStringLiteral("log.zip"));
    // The form names the file log.zip, but the dealer keeps it under a name of its own, given in
    // "stored".
    const QString stored = QDir(m_dealerDir.filePath(QStringLiteral("uploads")))
                               .filePath(file.value(QStringLiteral("stored")).toString());
    EXPECT_EQ(ZipEntries(stored), (std::set<QString>{QStringLiteral("log/") + m_stem + QStringLiteral("_con.txt")}));

    // The temporary zip is gone; the log line masks the customer number.
    EXPECT_TRUE(QDir(m_temp.path()).entryList(QDir::Files).isEmpty());
    const QString log = LogText();
    // The eleven digits of 13800000000 keep the first two and the last two, with seven stars
    // between. This positive check also shows that the log was read, which gives the absence check
    // after it its meaning.
    EXPECT_TRUE(log.contains(QStringLiteral("customer = 13*******00"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("13800000000")));
}

TEST_F(LogUploadEndToEndTest, ASilentDealerEndsInTheFailureAfterTheTimeOutWhileTheWindowKeepsWorking)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    std::vector<QTcpSocket*> held;
    // Connections are accepted and kept without a byte being sent back, so the client is left
    // waiting until its own time-out. The sockets are children of the server and go with it; the
    // vector just records that they arrived.
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* s = silent.nextPendingConnection())
            held.push_back(s);
    });
    ASSERT_NO_FATAL_FAILURE(PointLogUrlAt(silent.serverPort()));
    // Connect and total limits in milliseconds: the upload should give up after about 1.5 seconds,
    // well inside the 30 second wait below.
    GetHttpClient()->SetTimeouts(1000, 1500);

    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    // The timer fires from this thread's event loop. At 10 ms, a wait of 1.5 seconds allows up to
    // about 150 ticks, so asking for more than 20 leaves room for a slow machine yet fails if the
    // upload blocks the loop.
    ticker.start(10);
    RunUpload();
    // The command has returned with the upload still under way, so the work does not happen inside
    // the call.
    ASSERT_TRUE(m_frame->UploadRunning());
    // A second command while the first runs starts nothing.
    RunUpload();
    EXPECT_EQ(m_box.texts, QStringList{LoadLangString(kTextRunning)});
    ASSERT_TRUE(WaitFor([this] { return !m_frame->UploadRunning(); }, 30000));
    EXPECT_GT(ticks, 20) << "the UI thread kept running during the upload";
    EXPECT_FALSE(held.empty()) << "the request reached the silent dealer";
    // Entry 0 is the "running" text from the second command, so the failure is entry 1. value()
    // gives an empty string if it is missing, which fails the comparison instead of reading past
    // the end.
    EXPECT_EQ(m_box.texts.value(1), LoadLangString(kTextFailed));
    EXPECT_TRUE(QDir(m_temp.path()).entryList(QDir::Files).isEmpty());
}

}  // namespace
