/*
 * Checks how usage events become a GET query and how they are sent, kept and sent again, against a
 * loopback server that records its requests. Reports go out in the background, so a test waits for
 * them before it looks at the server or at the kept count. The HTTP client, the kept reports and
 * the reporter from GetBehaviorStats are shared by the whole process, so tests put them back or
 * empty them. A change of the trusted CA file on the client is what sets kept reports going again.
 */
#include "app/stats/behavior_stats.h"
#include "app/stats/stats_events.h"
#include "app/config/client_config.h"
#include "app/http/http_client.h"
#include "app/http/kept_sends.h"
#include "platform/app_paths.h"
#include "platform/profile_ini.h"
#include "support/loopback_http_server.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

// Gives each test its own empty installation and data directories, so settings come only from what
// the test writes or sets.
class BehaviorStatsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_install.isValid() && m_data.isValid());
        platform::SetInstallDirForTesting(m_install.path());
        platform::SetDataDirForTesting(m_data.path());
        // Without this, ini values read during an earlier test could still be served from the
        // cache.
        platform::ClearProfileCache();
        QDir().mkpath(m_install.path() + "/config");
        QDir().mkpath(m_data.path() + "/log");
    }
    void TearDown() override
    {
        // The shared reporter goes before the directory overrides are lifted, and the next test
        // that asks for it gets one that reads its own ini.
        DestroyBehaviorStats(2000);
        platform::SetInstallDirForTesting(QString());
        platform::SetDataDirForTesting(QString());
        platform::ClearProfileCache();
    }
    // Must run before the first GetBehaviorStats() of a test, which takes its settings from this
    // file. A failed ASSERT here leaves only this helper, not the calling test.
    void WriteClientIni(const QByteArray& text)
    {
        QFile f(m_install.path() + "/config/ziver.ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    // Sets the device and the descriptive fields but no baseAddress; a test that wants something
    // sent adds the address itself.
    static void Fill(CBehaviorStats& stats)
    {
        BehaviorStatsSettings& s = stats.Settings();
        s.deviceId = "dev";
        s.channel = "demo shop";
        s.platformVersion = "1.0.0";
        stats.Context().screenWidth = 1920;
        stats.Context().screenHeight = 1040;
    }

    QTemporaryDir m_install;
    QTemporaryDir m_data;
};

// The Start query carries user type 1 and an empty account although both callbacks are set by
// then; only the later Login query uses them. Values are percent-encoded, so the star in 1920*1040
// goes out as %2A.
TEST_F(BehaviorStatsTest, QueryOrderAndEncoding)
{
    CBehaviorStats stats;
    Fill(stats);
    bool demo = true;
    // Captures demo by reference: flipping the variable further down changes userType from 2 to 3
    // without setting the callback again.
    stats.Context().isDemo = [&] { return demo; };
    stats.Context().loginAccount = [] { return QStringLiteral("a b&c=中"); };

    // Start: user type 1, no account, no session yet.
    EXPECT_EQ(stats.BuildQuery(stats::kCategoryMain, stats::kActionStart, "1", ""),
              "logType=3&deviceId=dev&deviceType=ZEVA&userType=1&platformType=QMR7&platformName=qmr7"
              "&accountType=1&account=&channel=demo%20shop&businessPlatform=4&platformVersion=1.0.0"
              "&deviceResolution=1920%2A1040&eventCategory=Main&eventAction=Start&eventValue=1&eventLabel="
              "&AccountSessionID=");

    // Later events: the environment's user type and the account's GBK bytes, encoded.
    stats.SetAccountSession("token");
    // In GBK the character 中 is the two bytes D6 D0, hence %D6%D0; UTF-8 would give three bytes.
    // The session shows up as 32 hexadecimal digits, not as the text "token".
    const std::string login = stats.BuildQuery(stats::kCategoryMain, stats::kActionLogin, "", "x&y");
    EXPECT_NE(login.find("&userType=2&"), std::string::npos);
    EXPECT_NE(login.find("&account=a%20b%26c%3D%D6%D0&"), std::string::npos) << login;
    EXPECT_NE(login.find("&eventLabel=x%26y&"), std::string::npos);
    EXPECT_NE(login.find("&AccountSessionID=94a08da1fecbb6e8b46990538c7b50b2"), std::string::npos);
    demo = false;
    EXPECT_NE(stats.BuildQuery(stats::kCategoryMain, stats::kActionLogin, "", "").find("&userType=3&"),
              std::string::npos);
}

TEST_F(BehaviorStatsTest, NothingIsSentWithoutHostOrDevice)
{
    testsupport::LoopbackHttpServer server;
    ASSERT_TRUE(server.IsListening());
    CBehaviorStats stats;
    Fill(stats);
    stats.ReportEvent(stats::kCategoryMain, stats::kActionStart, "1", "");
    // Returns true with nothing outstanding, so a report that was never started doesn't hold up
    // the wait.
    EXPECT_TRUE(stats.WaitForReports(2000));
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(BehaviorStatsTest, QuitReportArrivesBeforeShutdownReturns)
{
    testsupport::LoopbackHttpServer server;
    ASSERT_TRUE(server.IsListening());
    WriteClientIni(QByteArray("[risk]\nhost=") + QByteArray::fromStdString(server.Url("/stats")) +
                   "\nBusinessPlatform=7\n");
    CBehaviorStats* stats = GetBehaviorStats();
    EXPECT_EQ(stats->Settings().baseAddress, server.Url("/stats"));
    EXPECT_EQ(stats->Settings().businessPlatform, "7");
    EXPECT_EQ(stats->Settings().channel, "default");  // no custom.ini
    stats->Settings().deviceId = "dev";                // machines without a machine id
    stats->ReportEvent(stats::kCategoryMain, stats::kActionQuit, "", "");
    // The only wait in this test. The request list is read right after it, so the call has to let
    // the quit report finish before it returns.
    DestroyBehaviorStats(1000);

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/stats");
    EXPECT_NE(requests[0].query.find("&eventCategory=Main&eventAction=Quit&eventValue=&"), std::string::npos);
}

// The start report goes out before the login has chosen the environment,
// under a trust that may not name the dealer's certificate.
TEST_F(BehaviorStatsTest, AStartReportRefusedByTheTrustIsSentAgainWhenTheTrustChanges)
{
    // The server's certificate is known only through CaFile(). While the client's trusted file is
    // empty the handshake fails, and no request reaches the list.
    testsupport::LoopbackHttpServer tls(testsupport::LoopbackHttpServer::Mode::Tls);
    ASSERT_TRUE(tls.IsListening());
    // Reports kept by an earlier test would spoil the counts below.
    keptsends::DropAll();
    GetHttpClient()->SetTrustedCaFile(QString());
    CBehaviorStats stats;
    Fill(stats);
    auto starts = [&] {
        int n = 0;
        for (const auto& r : tls.Requests())
            n += r.query.find("&eventAction=Start&") != std::string::npos;
        return n;
    };

    stats.Settings().baseAddress = tls.Url("/text");
    stats.ReportEvent(stats::kCategoryMain, stats::kActionStart, "1", "");
    stats.ReportEvent(stats::kCategoryMain, stats::kActionQuit, "", "");  // only the start is kept
    // A report can be kept only once its failure is known, so the count is read after the wait.
    ASSERT_TRUE(stats.WaitForReports(10000));
    EXPECT_TRUE(tls.Requests().empty());
    EXPECT_EQ(keptsends::KeptCount(), 1);

    // Setting the file starts the kept report on the global thread pool, which is why the next
    // line waits on that pool and not on stats.
    GetHttpClient()->SetTrustedCaFile(tls.CaFile());
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
    EXPECT_EQ(starts(), 1);
    // Together with starts() == 1 this shows that the refused Quit report was not repeated.
    EXPECT_EQ(tls.Requests().size(), 1u);
    EXPECT_EQ(keptsends::KeptCount(), 0);

    // An answer the sink refused is final: nothing is kept or sent again.
    stats.Settings().baseAddress = tls.Url("/status/503");
    stats.ReportEvent(stats::kCategoryMain, stats::kActionStart, "1", "");
    ASSERT_TRUE(stats.WaitForReports(10000));
    EXPECT_EQ(keptsends::KeptCount(), 0);
    // This is a trust change too, so a kept report would go out here. The total stays at 2: the
    // repeated Start and the one answered with 503. It also makes the client refuse the server
    // again for the next step.
    GetHttpClient()->SetTrustedCaFile(QString());
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
    EXPECT_EQ(tls.Requests().size(), 2u);

    // At the exit a kept report is forgotten: a later change sends nothing.
    stats.Settings().baseAddress = tls.Url("/text");
    stats.ReportEvent(stats::kCategoryMain, stats::kActionStart, "1", "");
    ASSERT_TRUE(stats.WaitForReports(10000));
    EXPECT_EQ(keptsends::KeptCount(), 1);
    keptsends::DropAll();
    EXPECT_EQ(keptsends::KeptCount(), 0);
    GetHttpClient()->SetTrustedCaFile(tls.CaFile());
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
    EXPECT_EQ(tls.Requests().size(), 2u);
    // The client outlives this test, and the CA file belongs to a server about to go.
    GetHttpClient()->SetTrustedCaFile(QString());
}

// The id is 32 characters long and differs from its input. Surrounding white space is dropped
// first, so the text with and without a newline gives the same id, and blank input gives an empty
// id, not the hash of nothing.
TEST(BehaviorStatsDevice, DeviceIdIsAStableHashNotTheRawId)
{
    const std::string id = MachineGuidFrom("0123456789abcdef0123456789abcdef\n");
    EXPECT_EQ(id.size(), 32u);
    EXPECT_NE(id, "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(id, MachineGuidFrom("0123456789abcdef0123456789abcdef"));
    EXPECT_NE(id, MachineGuidFrom("fedcba9876543210fedcba9876543210"));
    EXPECT_EQ(MachineGuidFrom(" \n"), "");
}

}  // namespace
