/*
 * Checks how server hosts are read from a profile file and which one a login starts with. The file
 * tests write a small ini text into a temporary directory and give its path to the readers, which
 * turn numbered host and port keys into entries. The choice of the start server is tested on lists
 * built in place.
 */
#include "trade/hub/hub_server_list.h"

#include "platform/profile_ini.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

class ServerListFile : public ::testing::Test {
protected:
    // A new file name per call and an emptied profile cache keep a reader from seeing the text of
    // an earlier call.
    QString Write(const QByteArray& text)
    {
        const QString path = dir_.filePath(QStringLiteral("list%1.ini").arg(++files_));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        platform::ClearProfileCache();
        return path;
    }
    QTemporaryDir dir_;
    int files_ = 0;
};

TEST_F(ServerListFile, CountsHostsAndPortsAsWritten)
{
    const QString file = Write("[QVGAMESVR]\ncount=3\nhost1=a.test\nport1=7001\nhost2=b.test\nport2=70000\n"
                               "[QVMARKETSVR]\ncount=2\nhost1=m.test\nport=9000\nhost2=n.test\nport2=9002\n");
    const std::vector<HubHost> trade = ReadTradeHosts(file);
    ASSERT_EQ(trade.size(), 3u);
    EXPECT_EQ(trade[0].host, "a.test");
    EXPECT_EQ(trade[0].port, 7001);
    EXPECT_EQ(trade[1].port, 70000);  // kept as written: the hub refuses it, never truncates it
    EXPECT_EQ(trade[2].host, "0.0.0.0");
    EXPECT_EQ(trade[2].port, 0);

    const std::vector<HubHost> message = ReadMessageHosts(file);
    ASSERT_EQ(message.size(), 2u);
    EXPECT_EQ(message[0].port, 9000);  // no port1: the shared "port"
    EXPECT_EQ(message[1].port, 9002);
}

TEST_F(ServerListFile, MissingCountIsOneAndZeroIsNone)
{
    EXPECT_EQ(ReadTradeHosts(Write("[QVGAMESVR]\nhost1=a.test\nport1=1\n")).size(), 1u);
    EXPECT_TRUE(ReadTradeHosts(Write("[QVGAMESVR]\ncount=0\nhost1=a.test\n")).empty());
    EXPECT_TRUE(ReadTradeHosts(Write("[QVGAMESVR]\ncount=-4\n")).empty());
}

TEST(ChooseStartServer, SavedHostWithItsPortElseRandom)
{
    const std::vector<HubHost> hosts = {{"a", 1}, {"b", 2}, {"b", 2}, {"c", 3}};
    const auto never = [] {
        ADD_FAILURE() << "random drawn";
        return 0;
    };
    // The answer is a position counted from 1, so the first "b" with port 2 gives 2. An empty list
    // gives 1 without a draw.
    EXPECT_EQ(ChooseStartServer(hosts, "b", 2, never), 2);  // first of the two
    EXPECT_EQ(ChooseStartServer(hosts, "c", 4, [] { return 6; }), 3);  // port differs: 6 % 4 + 1
    EXPECT_EQ(ChooseStartServer({}, "a", 1, never), 1);
}

}  // namespace
