// The server lists a test measures: which file of the installation or the
// data folder, and what hand-edited entries read as.
#include "tests/libs/speedtest/speed_test_fixture.h"

#include <gtest/gtest.h>

namespace {

using Servers = std::vector<SpeedTestServer>;

// The two trade lists differ in hosts, ports and length, so the entries read tell which file they
// came from.
const QByteArray kEnvironmentTrade = "[QVGAMESVR]\ncount=1\nhost1=env.example\nport1=7001\n";
const QByteArray kUserTrade = "[QVGAMESVR]\ncount=2\nhost1=user.example\nport1=7101\nhost2=user2.example\nport2=7102\n";

TEST(SpeedTestServers, TheListComesFromTheKindsFile)
{
    TempInstallation install;
    // Market-data files keep their entries under "stocksvr" with IPn and portn keys, while the
    // trade files use "QVGAMESVR" with hostn and portn. Both number their entries from 1.
    install.Write(QStringLiteral("config/demo/kdatadown.ini"), "[stocksvr]\ncount=2\nIP1=q.example\nport1=17003\n"
                                                                "IP2=h.example\nport2=17004\n");
    install.Write(QStringLiteral("config/real/kdatadown.ini"), "[stocksvr]\ncount=1\nIP1=real.example\nport1=9\n");
    install.Write(QStringLiteral("config/ruriddemo.ini"), kEnvironmentTrade);
    install.Write(QStringLiteral("config/trader1/rurid.ini"), kUserTrade);
    const Servers env{{QStringLiteral("env.example"), 7001}};
    const Servers user{{QStringLiteral("user.example"), 7101}, {QStringLiteral("user2.example"), 7102}};
    struct Case {
        const char* name;
        int kind;
        bool demo;
        const char* user;
        int index;
        Servers expected;
    };
    // The name "../config/trader1" would lead to a file that exists, so getting the environment's
    // list proves that the name itself was refused. "trader2" is an acceptable name without a file
    // and falls back in the same way. The last row reads the real trade list, which was never
    // written.
    const Case cases[] = {
        {"market-data servers of the demo environment", 1, true, "trader1", 0,
         {{QStringLiteral("q.example"), 17003}, {QStringLiteral("h.example"), 17004}}},
        {"market-data servers of the real environment", 1, false, "", 1, {{QStringLiteral("real.example"), 9}}},
        {"index 0 with a user file", 0, true, "trader1", 0, user},
        {"index 0 without a user", 0, true, "", 0, env},
        {"index 0, the user has no file", 0, true, "trader2", 0, env},
        {"index 1 is the environment's list", 0, true, "trader1", 1, env},
        {"a user name that leaves config/ is no user", 0, true, "../config/trader1", 0, env},
        {"no file at all", 0, false, "", 0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadSpeedTestServers(c.kind, c.demo, QString::fromLatin1(c.user), c.index), c.expected) << c.name;
}

TEST(SpeedTestServers, ARewrittenListInTheDataFolderWins)
{
    TempInstallation install;
    install.Write(QStringLiteral("config/ruriddemo.ini"), kEnvironmentTrade);
    EXPECT_EQ(ReadSpeedTestServers(0, true, {}, 0), (Servers{{QStringLiteral("env.example"), 7001}}));
    // The last argument puts this copy in the data folder. The installation's copy stays where it
    // is, so the new host shows which of the two is preferred.
    install.Write(QStringLiteral("config/ruriddemo.ini"), "[QVGAMESVR]\ncount=1\nhost1=new.example\nport1=7301\n", true);
    EXPECT_EQ(ReadSpeedTestServers(0, true, {}, 0), (Servers{{QStringLiteral("new.example"), 7301}}));
    // A user's list written by the login counts as existing.
    install.Write(QStringLiteral("config/trader1/rurid.ini"), kUserTrade, true);
    // The user's file exists only in the data folder here. Two entries mean it was found, as the
    // environment's list has one.
    EXPECT_EQ(ReadSpeedTestServers(0, true, QStringLiteral("trader1"), 0).size(), 2u);
}

TEST(SpeedTestServers, HandEditedEntriesReadAsTheirDefaults)
{
    TempInstallation install;
    const QString longHost(300, QLatin1Char('h'));
    // Entry 1 has a port that is no number, entry 2 has no host key, entry 3 has a host of 300
    // characters, and entry 4 has an empty host and a port above 65535.
    install.Write(QStringLiteral("config/demo/kdatadown.ini"),
                  "[stocksvr]\ncount=4\nIP1=a.example\nport1=abc\nport2=17003\nIP3=" + longHost.toLatin1() +
                      "\nport3=1\nIP4=\nport4=99999\n");
    const Servers read = ReadSpeedTestServers(1, true, {}, 0);
    // The count key sets the number of entries. A bad or missing key does not drop its entry, so
    // the later ones keep their places.
    ASSERT_EQ(read.size(), 4u);
    EXPECT_EQ(read[0], (SpeedTestServer{QStringLiteral("a.example"), 0})) << "a non-numeric port reads 0";
    EXPECT_EQ(read[1], (SpeedTestServer{QStringLiteral("0.0.0.0"), 17003})) << "a missing host";
    EXPECT_EQ(read[2].host.size(), kMaxSpeedTestHostChars);
    EXPECT_EQ(read[3], (SpeedTestServer{QString(), 99999}));
    for (const SpeedTestServer& s : {read[0], read[1], read[3]})
        EXPECT_FALSE(IsProbeableServer(s)) << s.host.toStdString() << ":" << s.port;
    // Cutting the long host leaves an entry that can still be probed, with port 1 as the lowest
    // port used here.
    EXPECT_TRUE(IsProbeableServer(read[2]));

    install.Write(QStringLiteral("config/demo/kdatadown.ini"), "[stocksvr]\ncount=100000\n");
    // No entry keys are present, yet the list is filled with defaults up to the limit, so a huge
    // count cannot make a huge list.
    EXPECT_EQ(ReadSpeedTestServers(1, true, {}, 0).size(), std::size_t(kMaxSpeedTestServers));
    // A negative count gives an empty list even though a complete first entry follows.
    install.Write(QStringLiteral("config/demo/kdatadown.ini"), "[stocksvr]\ncount=-3\nIP1=a\nport1=1\n");
    EXPECT_TRUE(ReadSpeedTestServers(1, true, {}, 0).empty());
}

}  // namespace
