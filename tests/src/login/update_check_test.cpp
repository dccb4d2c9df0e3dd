// The version arithmetic and the updater's checked command line; the start
// log and the server lists against the in-process dealer.
#include "login/update_check.h"
#include "login/server_list_answer.h"

#include "app/http/http_client.h"
#include "app/log/log_writer.h"
#include "platform/app_paths.h"
#include "platform/profile_ini.h"
#include "server/dealer_secrets.h"
#include "server/web/web_services.h"
#include "libs/speedtest/speed_test.h"
#include "libs/speedtest/speed_test_servers.h"
#include "tests/support/in_process_dealer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTemporaryDir>

namespace {

// The number is (major * 65536 + minor) * 100 + third, so "2.1.5" gives 131073 * 100 + 5 =
// 13107305. A text without a dot gives 0, and a part that is no number reads as 0 while the parts
// after it still count, as "2.x.7" shows. The minor part is cut to 16 bits: 65537 counts as 1. In
// the row for 70000, 65536 * 65536 is 2^32, so the major part counts as 4464 once the product has
// wrapped.
TEST(UpdateCheck, VersionTextToNumber)
{
    const struct {
        const char* text;
        uint32_t number;
    } cases[] = {
        {"2.1.5", (2u * 65536 + 1) * 100 + 5},
        {"2.1.6", (2u * 65536 + 1) * 100 + 6},
        {"2.1", (2u * 65536 + 1) * 100},
        {"2", 0},
        {"", 0},
        {"1.65537.0", (1u * 65536 + 1) * 100},
        {"70000.0.0", 70000u * 65536 * 100},  // wraps as the unsigned arithmetic does
        {"2.x.7", 2u * 65536 * 100 + 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(updatecheck::VersionTextToNumber(c.text), c.number) << c.text;
}

// The comparison covers the order of the arguments as well as their text. A refusal yields no
// argument list at all, so a caller has to test the result before using it.
TEST(UpdateCheck, UpdaterArgumentsOnlyForACheckedVersionAndAnHttpsAddress)
{
    updatecheck::UpdaterLaunch launch{2, "2.1.6", "https://dealer.example/pkg?v=2", "trader", "updateInfo.html"};
    EXPECT_EQ(updatecheck::UpdaterArguments(launch),
              (QStringList{"-first", "-lang:2", "-version:2.1.6", "-url:https://dealer.example/pkg?v=2",
                           "-restart_exe:trader", "-comment:updateInfo.html"}));
    // The url stays the accepted one from above, so these refusals come from the version. The rows
    // cover foreign characters, a trailing space, a leading minus, an empty part, a fourth part
    // and the empty text. The last one starts with a full-width digit, which has to be refused
    // although Unicode counts it as a digit.
    for (const char* version : {"1.0;rm", "2.1.6 ", "-2.1", "2..1", "1.2.3.4", "", "２.1"}) {
        launch.version = version;
        EXPECT_FALSE(updatecheck::UpdaterArguments(launch)) << version;
    }
    // The loop above leaves a refused version behind. Without this reset the urls below would be
    // refused for the version's sake and the loop would prove nothing about them.
    launch.version = "2";
    for (const char* url : {"http://dealer.example/pkg", "file:///tmp/x", "https://", "https://a b/", "dealer.example"}) {
        launch.url = url;
        EXPECT_FALSE(updatecheck::UpdaterArguments(launch)) << url;
    }
}

// Runs the login services over real https against a dealer in the same process, with temporary
// folders for the install tree and the user data. The folders, the http client's settings, the log
// level and the profile cache belong to the process, so what SetUp redirects TearDown has to put
// back for the tests that follow.
class LoginServicesAgainstDealer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dealerDir.isValid() && m_install.isValid() && m_data.isValid());
        // An ASSERT inside the helper leaves the helper alone; the wrapper is what makes SetUp
        // stop too, and googletest then skips the test body. The dealer has to run before the
        // steps below that read its certificate and its port.
        ASSERT_NO_FATAL_FAILURE(StartInProcessDealer(m_dealerDir.path(), m_core, m_server, &m_account));
        platform::SetInstallDirForTesting(m_install.path());
        platform::SetDataDirForTesting(m_data.path());
        // Cleared after both folders are redirected, so that no value cached from the earlier
        // folders answers a later read.
        platform::ClearProfileCache();
        ASSERT_TRUE(QDir(m_data.path()).mkpath("log"));
        ASSERT_TRUE(SetLogFileName(QStringLiteral("start-log.txt")));
        SetLogLevel(4);
        GetHttpClient()->SetTrustedCaFile(dealer::SecretsIn(m_dealerDir.path()).tlsCertPath);
        GetHttpClient()->SetCookieFileForTesting(m_data.filePath("cookie.txt"));
        QDir(m_install.path()).mkpath("config");
        SetLogBase(QStringLiteral("https://127.0.0.1:%1").arg(m_server->ports().web));
        // The three parts make version 2.1.5, which the report carries as "215", the parts joined
        // without dots.
        platform::WriteProfileString("Version", "Major", "2", m_install.filePath("config/rurid.ini"));
        platform::WriteProfileString("Version", "Minor", "1", m_install.filePath("config/rurid.ini"));
        platform::WriteProfileString("Version", "ThirdVer", "5", m_install.filePath("config/rurid.ini"));
    }
    void TearDown() override
    {
        GetHttpClient()->SetTrustedCaFile({});
        GetHttpClient()->SetCookieFileForTesting({});
        SetLogLevel(1);
        platform::SetInstallDirForTesting({});
        platform::SetDataDirForTesting({});
        platform::ClearProfileCache();
    }
    // Takes effect at the next ReadStartLogReport, which appends "/public/app/startLog" to this
    // base. A report read earlier keeps its address.
    void SetLogBase(const QString& base)
    {
        platform::WriteProfileString("log", "Url", base, m_install.filePath("config/ziver.ini"));
    }
    void SetRegReal(const QString& link)
    {
        platform::WriteProfileString("URL", "RegReal", link, m_install.filePath("config/ruridreal.ini"));
    }
    // Gives an empty object when nothing has been stored. A record that doesn't parse is noted as
    // a failure and also ends as an empty object; EXPECT is needed here because ASSERT can't be
    // used in a function that returns a value.
    QJsonObject LastReport()
    {
        const std::optional<std::string> text = m_server->web()->store().LastRecord("start_log");
        if (!text)
            return {};
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(*text), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << *text;
        return doc.object();
    }

    // Members are destroyed in reverse order: the server goes before the core, and the folders are
    // removed last.
    QTemporaryDir m_dealerDir, m_install, m_data;
    std::unique_ptr<dealer::DealerCore> m_core;
    std::unique_ptr<dealer::DealerServer> m_server;
    uint32_t m_account = 0;
};

TEST_F(LoginServicesAgainstDealer, TheReportArrivesAsJsonWithTheCampaignValues)
{
    SetRegReal("https://dealer.example/open?utm_source=news&utm_medium=web&utm_campaign=say\"hi\"\\&utm_content=c&utm_term=t");
    const updatecheck::StartLogReport report = updatecheck::ReadStartLogReport();
    EXPECT_EQ(report.url, QStringLiteral("https://127.0.0.1:%1/public/app/startLog").arg(m_server->ports().web).toStdString());
    ASSERT_EQ(updatecheck::SendStartLog(report), 0);
    const QJsonObject sent = LastReport();
    const std::pair<const char*, const char*> expected[] = {
        {"package_name", "com.tebo.global"}, {"version", "215"}, {"source", "news"},      {"deviceType", "Zeva"},
        {"media", "web"},                   {"brand_series", "say\"hi\"\\"},             {"brand_word", "c"},
        {"key_word", "t"}};
    // Together with the eight pairs of the loop below, this rules out an additional key in the
    // report.
    EXPECT_EQ(sent.size(), 8);
    for (const auto& [key, value] : expected)
        EXPECT_EQ(sent.value(key).toString(), QString::fromUtf8(value)) << key;

    // Without a query the values are empty and the report still goes.
    SetRegReal("https://dealer.example/open");
    ASSERT_EQ(updatecheck::SendStartLog(updatecheck::ReadStartLogReport()), 0);
    EXPECT_EQ(m_server->web()->store().RecordCount("start_log"), 2);
    const QJsonObject plain = LastReport();
    // The fallback "absent" tells a missing key from an empty value; a plain toString() would give
    // an empty text for both.
    for (const char* key : {"source", "media", "brand_series", "brand_word", "key_word"})
        EXPECT_EQ(plain.value(key).toString("absent"), "") << key;
    EXPECT_EQ(plain.value("version").toString(), "215");
}

TEST_F(LoginServicesAgainstDealer, ADealerRefusesABodyThatIsNoReport)
{
    updatecheck::StartLogReport report = updatecheck::ReadStartLogReport();
    // One body is no JSON, one is JSON but no object, and one is an object whose version is a
    // number instead of a text. The result 22 is libcurl's code for an HTTP error status, and none
    // of the three may leave a record.
    for (const char* body : {"not json", "[1,2]", "{\"version\":215}"}) {
        report.body = body;
        EXPECT_EQ(updatecheck::SendStartLog(report), 22) << body;  // the answer's status 400
    }
    EXPECT_EQ(m_server->web()->store().RecordCount("start_log"), 0);
}

TEST_F(LoginServicesAgainstDealer, AClosedPortWritesOneLogLine)
{
    // Listening without a port number lets the system pick a free one. After close() nobody
    // listens there, so the connection is refused without relying on a fixed port number.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    SetLogBase(QStringLiteral("https://127.0.0.1:%1").arg(port));
    const int result = updatecheck::SendStartLog(updatecheck::ReadStartLogReport());
    EXPECT_NE(result, 0);
    QFile log(GetLogFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    // Counting over the whole file works because the log lies in this test's own data folder.
    EXPECT_EQ(text.count("CBehaviorStats curl error"), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("CBehaviorStats curl error(%1)").arg(result)));
}

TEST_F(LoginServicesAgainstDealer, TheDealersServerListsReachTheReaders)
{
    const std::string base = QStringLiteral("https://127.0.0.1:%1/public/app/serverList?loginName=").arg(m_server->ports().web).toStdString();
    std::string answer;
    int length = 0;
    ASSERT_EQ(GetHttpClient()->HttpRequest({}, base + std::to_string(m_account), {}, answer, length, false, false, false), 0);
    serverlist::Target target;
    target.demo = true;
    ASSERT_EQ(serverlist::ApplyServerList(QByteArray::fromStdString(answer), target), serverlist::kWritten);
    const dealer::DealerPorts ports = m_server->ports();
    // The vectors compare in order: one trade server, and for the market list the quote port
    // before the history port.
    EXPECT_EQ(ReadSpeedTestServers(kSpeedTestTradeServers, true, {}, 1),
              (std::vector<SpeedTestServer>{{"127.0.0.1", ports.trade}}));
    EXPECT_EQ(ReadSpeedTestServers(kSpeedTestMarketServers, true, {}, 0),
              (std::vector<SpeedTestServer>{{"127.0.0.1", ports.quote}, {"127.0.0.1", ports.history}}));

    // An unknown login name is no http failure: the request still returns 0, and it is the content
    // of the answer that makes ApplyServerList report kUnknownUser.
    ASSERT_EQ(GetHttpClient()->HttpRequest({}, base + "1", {}, answer, length, false, false, false), 0);
    EXPECT_EQ(serverlist::ApplyServerList(QByteArray::fromStdString(answer), target), serverlist::kUnknownUser);
}

}  // namespace
