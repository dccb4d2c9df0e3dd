// What the terminal reports at its start reaches the dealer over HTTPS: the
// start log and the start statistics go out before an environment is chosen,
// trusting the certificate of the environment the login window shows; one
// that fails under that trust arrives once the login has chosen the dealer's
// environment.
#include "terminal_fixture.h"

#include "app/http/kept_sends.h"
#include "app/stats/behavior_stats.h"
#include "platform/profile_ini.h"

namespace terminaltest {
namespace {

class TerminalStartReportsTest : public TerminalFixture {
protected:
    void TearDown() override
    {
        TerminalFixture::TearDown();
        keptsends::DropAll();
    }
    int64_t Records(const char* sink) { return DealerWebStore().RecordCount(sink); }
    // Machines without a machine id send no statistics.
    static bool SendsStatistics() { return !GetMachineGuid().empty(); }
};

TEST_F(TerminalStartReportsTest, AFreshDataFolderSendsTheStartLogAndStatisticsToTheDealer)
{
    const bool statistics = SendsStatistics();
    ASSERT_TRUE(WaitUntil([&] { return Records("start_log") == 1 && (!statistics || Records("statistics") >= 1); },
                          20000))
        << LogText().toStdString();
    EXPECT_FALSE(LogText().contains("curl error")) << LogText().toStdString();
    EXPECT_EQ(keptsends::KeptCount(), 0);
}

TEST_F(TerminalStartReportsTest, AStartReportTheShownEnvironmentCouldNotSendArrivesAfterTheLogin)
{
    const bool statistics = SendsStatistics();
    ASSERT_TRUE(WaitUntil([&] { return Records("start_log") == 1 && (!statistics || Records("statistics") >= 1); },
                          20000));
    // The real environment lists a server, so the window starts in it, and
    // trusts the system's store only, which does not name the dealer.
    const QString realList = InstallDir() + "config/real/rurid.ini";
    ASSERT_TRUE(platform::WriteProfileString("QVTRADESVR", "count", "1", realList));
    ASSERT_TRUE(platform::WriteProfileString("QVTRADESVR", "host1", "127.0.0.1", realList));
    ASSERT_TRUE(platform::WriteProfileString("QVTRADESVR", "port", QString::number(DealerPorts().trade), realList));
    ASSERT_NO_FATAL_FAILURE(Compose());

    const int kept = statistics ? 2 : 1;
    ASSERT_TRUE(WaitUntil([&] { return keptsends::KeptCount() == kept; }, 20000)) << LogText().toStdString();
    EXPECT_TRUE(LogText().contains("start log not delivered (curl error 60)")) << LogText().toStdString();
    EXPECT_EQ(Records("start_log"), 1);

    // A demo account: the login settles the dealer's environment and its certificate.
    ASSERT_NO_FATAL_FAILURE(LogIn());
    EXPECT_TRUE(WaitUntil([&] { return Records("start_log") == 2 && keptsends::KeptCount() == 0; }, 20000))
        << LogText().toStdString();
}

}  // namespace
}  // namespace terminaltest
