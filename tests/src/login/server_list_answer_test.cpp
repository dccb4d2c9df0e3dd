// The server lists sent for the user: the answer's results, the sections
// written into the data copies of the server files, and the files left
// whole when something fails.
#include "login/server_list_answer.h"

#include "libs/speedtest/speed_test.h"
#include "libs/speedtest/speed_test_servers.h"
#include "platform/app_paths.h"
#include "platform/profile_ini.h"
#include "platform/profile_section_text.h"
#include "tests/support/file_size_limit.h"
#include "trade/hub/hub_server_list.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>


namespace {

// Gives empty bytes when the file can't be opened, so a missing file and an empty one look alike
// here. Tests that expect no file ask QFileInfo::exists instead.
QByteArray ServerListFileText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The ASSERT ends only this helper, not the test or SetUp that called it.
void PutServerListFile(const QString& path, const QByteArray& text)
{
    // Opening for writing doesn't create folders, so the parent, such as config/real, is made
    // first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// Nothing is escaped: code, host, port and type go in as raw bytes. Cases rely on this to pass a
// line break or the bytes FF FE into an attribute.
QByteArray ServerListXml(const char* code, const std::vector<std::tuple<const char*, const char*, const char*>>& servers)
{
    QByteArray xml = QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Result Code=\"") + code + "\">\n";
    for (const auto& [ip, port, type] : servers)
        xml += QByteArray("  <Server Ip=\"") + ip + "\" Port=\"" + port + "\" Type=\"" + type + "\"/>\n";
    return xml + "</Result>\n";
}

// The environment's server file as shipped: links and tool-bar buttons
// around the server section, which the rewrite must keep as they are.
const QByteArray kShippedServerFile = "; real environment\r\n[QVGAMESVR]\r\ncount=3\r\nhost1=old1\r\nport1=1\r\n"
                                      "host2=old2\r\nport2=2\r\nhost3=old3\r\nport3=3\r\n\r\n[URL]\r\n"
                                      "RegReal=https://dealer.example/open?utm_source=a\r\n[COMMONTOOLBAR]\r\n"
                                      "buttonid1=51056\r\n";
// Lines end in \n here and in \r\n in the trade file, and the host keys are IP1 rather than host1.
// The two files together show that a rewrite keeps each file's own line ends and key names.
const QByteArray kShippedMarketFile = "[log]\nclient_loglevel=1\n\n[stocksvr]\ncount=1\nIP1=old\nport1=9\n";

// Each test gets its own fixture object, so it starts with the two real-environment files
// installed and an empty data directory. No demo file and no user folder is installed.
class ServerListAnswerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_install.isValid() && m_data.isValid());
        platform::SetInstallDirForTesting(m_install.path() + "/");
        platform::SetDataDirForTesting(m_data.path() + "/");
        platform::ClearProfileCache();
        PutServerListFile(Install("config/ruridreal.ini"), kShippedServerFile);
        PutServerListFile(Install("config/real/kdatadown.ini"), kShippedMarketFile);
    }
    // The directory overrides and the profile cache are not part of the fixture object, so they
    // are reset here. Otherwise the next test could meet paths into directories that are already
    // removed.
    void TearDown() override
    {
        platform::SetInstallDirForTesting({});
        platform::SetDataDirForTesting({});
        platform::ClearProfileCache();
    }
    QString Install(const QString& rel) const { return m_install.path() + "/" + rel; }
    QString Data(const QString& rel) const { return m_data.path() + "/" + rel; }

    QTemporaryDir m_install, m_data;
};

TEST_F(ServerListAnswerTest, ResultsOfTheAnswerAndNothingWrittenUnlessBothListsHaveServers)
{
    QByteArray huge = ServerListXml("AMS_OK", {{"10.0.0.1", "1", "QVGAMESVR"}, {"10.0.0.2", "2", "KDATA"}});
    // The padding goes inside the Result element, so the document stays well formed and both its
    // servers are usable. Only the size, the limit plus the rest of the text, can cause the
    // refusal.
    huge.insert(huge.indexOf("</Result>"), QByteArray(serverlist::kMaxAnswerBytes, ' '));
    QByteArray deep = "<Result Code=\"AMS_OK\">";
    // The matching end tags are added in the table below, so it is the depth and not a missing tag
    // that this case tries.
    deep += QByteArray("<a>").repeated(70000) + "<Server Ip=\"10.0.0.1\" Port=\"1\" Type=\"QVGAMESVR\"/>";
    const struct {
        const char* name;
        QByteArray text;
        // Plain numbers, so a renumbered constant fails here. 1 is an unknown user and 2 any other
        // code, even with usable servers. 3 is an answer that can't be used or has no usable trade
        // server. 4 is a trade list without a second list. With both lists empty or only the trade
        // list empty the result is 3, not 4.
        int result;
    } cases[] = {
        {"deeper than the parser goes", deep + QByteArray("</a>").repeated(70000) + "</Result>", 3},
        {"one trade server only", ServerListXml("AMS_OK", {{"10.0.0.1", "7001", "QVGAMESVR"}}), 4},
        {"only other types", ServerListXml("AMS_OK", {{"10.0.0.2", "7003", "KDATA"}, {"10.0.0.3", "7004", "qvgamesvr"}}), 3},
        {"no servers", ServerListXml("AMS_OK", {}), 3},
        {"not well formed", "<Result Code=\"AMS_OK\"><Server Ip=\"a\" Port=\"1\" Type=\"QVGAMESVR\">", 3},
        {"not xml", "AMS_OK", 3},
        {"empty", "", 3},
        {"no Result element", "<Answer Code=\"AMS_OK\"><Server Ip=\"a\" Port=\"1\" Type=\"QVGAMESVR\"/></Answer>", 3},
        {"not utf-8", ServerListXml("AMS_OK", {{"10.0.0.1", "1", "QVGAMESVR"}, {"\xff\xfe", "2", "KDATA"}}), 3},
        {"over a mebibyte", huge, 3},
        {"unknown user", ServerListXml("AMS_NOT_FOUND_USER", {{"10.0.0.1", "1", "QVGAMESVR"}, {"10.0.0.2", "2", "K"}}), 1},
        {"another code", ServerListXml("AMS_BUSY", {{"10.0.0.1", "1", "QVGAMESVR"}, {"10.0.0.2", "2", "K"}}), 2},
        {"code in another case", ServerListXml("ams_ok", {{"10.0.0.1", "1", "QVGAMESVR"}, {"10.0.0.2", "2", "K"}}), 2},
        {"only trade host unusable", ServerListXml("AMS_OK", {{"evil host\nx=1", "1", "QVGAMESVR"}, {"10.0.0.2", "2", "K"}}), 3},
    };
    // The cases share one data directory with no cleaning between them. That works only as long as
    // no case writes: a file left by one would fail the checks of those after it as well.
    for (const auto& c : cases) {
        EXPECT_EQ(serverlist::ApplyServerList(c.text, {}), c.result) << c.name;
        EXPECT_FALSE(QFileInfo::exists(Data("config/ruridreal.ini"))) << c.name;
        EXPECT_FALSE(QFileInfo::exists(Data("config/real/kdatadown.ini"))) << c.name;
    }
}

TEST_F(ServerListAnswerTest, ListsReplaceOnlyTheServerSectionsInDocumentOrder)
{
    // The type QVGAMESVR goes to the trade list and KDATA to the market list. A port that isn't a
    // number keeps its server with port 0, while an unusable host drops its server, so the market
    // list ends with count=1.
    const QByteArray answer = ServerListXml("AMS_OK", {{"trade-a.example", "7001", "QVGAMESVR"},
                                                {"10.1.1.1", "17003", "KDATA"},
                                                {"::1", "not a number", "QVGAMESVR"},
                                                {"bad host", "1", "KDATA"}});
    // No data copy exists yet, so the sections around the new lists can only come from the
    // installed files.
    ASSERT_EQ(serverlist::ApplyServerList(answer, {}), serverlist::kWritten);

    // Three old hosts become two: none of the old keys is left; the rest byte for byte.
    EXPECT_EQ(ServerListFileText(Data("config/ruridreal.ini")),
              QByteArray("; real environment\r\n[QVGAMESVR]\r\ncount=2\r\nhost1=trade-a.example\r\nport1=7001\r\n"
                         "host2=::1\r\nport2=0\r\n\r\n[URL]\r\nRegReal=https://dealer.example/open?utm_source=a\r\n"
                         "[COMMONTOOLBAR]\r\nbuttonid1=51056\r\n"));
    EXPECT_EQ(ServerListFileText(Data("config/real/kdatadown.ini")),
              QByteArray("[log]\nclient_loglevel=1\n\n[stocksvr]\ncount=1\nIP1=10.1.1.1\nport1=17003\n"));
    // The installed files stay as shipped.
    EXPECT_EQ(ServerListFileText(Install("config/ruridreal.ini")), kShippedServerFile);

    // The readers of these sections see the new lists.
    const std::vector<SpeedTestServer> market = ReadSpeedTestServers(kSpeedTestMarketServers, false, {}, 0);
    EXPECT_EQ(market, (std::vector<SpeedTestServer>{{"10.1.1.1", 17003}}));
    const std::vector<SpeedTestServer> trade = ReadSpeedTestServers(kSpeedTestTradeServers, false, {}, 1);
    // The server with port 0 is still handed to the speed test; the reader doesn't drop it.
    EXPECT_EQ(trade, (std::vector<SpeedTestServer>{{"trade-a.example", 7001}, {"::1", 0}}));
    const std::vector<HubHost> hub = ReadTradeHosts(platform::ConfigPathForRead("config/ruridreal.ini"));
    // Fatal, because the lines below index into the vector.
    ASSERT_EQ(hub.size(), 2u);
    EXPECT_EQ(hub[0].host, "trade-a.example");
    EXPECT_EQ(hub[0].port, 7001);

    // A second answer rewrites the data copies again (no section doubled).
    ASSERT_EQ(serverlist::ApplyServerList(ServerListXml("AMS_OK", {{"10.9.9.9", "1", "QVGAMESVR"}, {"10.8.8.8", "2", "K"}}), {}),
              serverlist::kWritten);
    EXPECT_EQ(platform::ReadProfileSectionNames(Data("config/ruridreal.ini")),
              (QStringList{"QVGAMESVR", "URL", "COMMONTOOLBAR"}));
    // The same list was read above with two servers, and the test doesn't clear the profile cache
    // in between. A reader still holding old values would fail here.
    EXPECT_EQ(ReadSpeedTestServers(kSpeedTestTradeServers, false, {}, 1),
              (std::vector<SpeedTestServer>{{"10.9.9.9", 1}}));
}

// The lists of the last login are not written and flushed again (a file
// rewritten atomically is a new file); changed lists are.
TEST_F(ServerListAnswerTest, ListsTheDataCopiesAlreadyHoldAreNotWrittenAgain)
{
    // Gives 0 when the file can't be examined, so a result of 0 stands for no file.
    const auto inode = [&](const char* rel) {
        struct stat st {};
        return ::stat(QFile::encodeName(Data(QString::fromLatin1(rel))).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    const QByteArray first = ServerListXml("AMS_OK", {{"10.1.1.1", "1", "QVGAMESVR"}, {"10.2.2.2", "2", "KDATA"}});
    ASSERT_EQ(serverlist::ApplyServerList(first, {}), serverlist::kWritten);
    const ino_t trade = inode("config/ruridreal.ini"), market = inode("config/real/kdatadown.ini");
    // Without this check two missing files would compare as 0 and 0 and pass for an untouched
    // file.
    ASSERT_NE(trade, ino_t(0));
    // The result is kWritten even when both files already hold the lists, so it means the lists
    // are in place and not that a file was touched.
    ASSERT_EQ(serverlist::ApplyServerList(first, {}), serverlist::kWritten);
    EXPECT_EQ(inode("config/ruridreal.ini"), trade);
    EXPECT_EQ(inode("config/real/kdatadown.ini"), market);

    // Only the market list changed: only its file is written.
    ASSERT_EQ(serverlist::ApplyServerList(
                  ServerListXml("AMS_OK", {{"10.1.1.1", "1", "QVGAMESVR"}, {"10.3.3.3", "3", "KDATA"}}), {}),
              serverlist::kWritten);
    EXPECT_EQ(inode("config/ruridreal.ini"), trade);
    // The replacement exists beside the old file until it takes its place, so it can't have the
    // same inode. Keep to one rewrite between the two readings: after a second one the first
    // number could be in use again.
    EXPECT_NE(inode("config/real/kdatadown.ini"), market);
    EXPECT_EQ(ServerListFileText(Data("config/real/kdatadown.ini")),
              QByteArray("[log]\nclient_loglevel=1\n\n[stocksvr]\ncount=1\nIP1=10.3.3.3\nport1=3\n"));
}

TEST_F(ServerListAnswerTest, TheUsersOwnListGoesIntoOwnerOnlyFoldersWithItsTime)
{
    // With a user name the trade list goes to config/<userName>/rurid.ini instead of the
    // environment's file, and demo selects the demo market file. The time is fixed so that the
    // whole file text can be compared.
    serverlist::Target target;
    target.createFolders = true;
    target.userName = "51000001";
    target.demo = true;
    target.nowSeconds = 1765800000;
    const QByteArray answer = ServerListXml("AMS_OK", {{"10.0.0.1", "7001", "QVGAMESVR"}, {"10.0.0.2", "7003", "K"}});
    ASSERT_EQ(serverlist::ApplyServerList(answer, target), serverlist::kWritten);

    for (const char* dir : {"config/51000001", "config/51000001/real", "config/51000001/demo"})
        EXPECT_EQ(QFileInfo(Data(dir)).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther), 0)
            << dir;
    // There is no installed file to start from, so the text holds just the two written sections,
    // with \n line ends.
    EXPECT_EQ(ServerListFileText(Data("config/51000001/rurid.ini")),
              QByteArray("[QVGAMESVR]\ncount=1\nhost1=10.0.0.1\nport1=7001\n[LastDownTime]\nTime=1765800000\n"));
    EXPECT_EQ(ReadSpeedTestServers(kSpeedTestMarketServers, true, {}, 0),
              (std::vector<SpeedTestServer>{{"10.0.0.2", 7003}}));
    // The user's list is the trade list of the test with index 0.
    EXPECT_EQ(SpeedTestServerFile(kSpeedTestTradeServers, true, "51000001", 0), "config/51000001/rurid.ini");
    // The trade list went to the user's own file, so the shared demo file must not appear.
    EXPECT_FALSE(QFileInfo::exists(Data("config/ruriddemo.ini")));

    // A user name that would leave config/ writes nothing.
    target.userName = "../evil";
    // The answer and the other target fields are those that have just succeeded, so only the name
    // can cause the refusal. Data("evil") is where config/../evil would lead.
    EXPECT_EQ(serverlist::ApplyServerList(answer, target), serverlist::kNotWritten);
    EXPECT_FALSE(QFileInfo::exists(Data("evil")));
}

TEST_F(ServerListAnswerTest, AFailingWriteLeavesTheOldFilesWhole)
{
    const QByteArray answer = ServerListXml("AMS_OK", {{"10.0.0.1", "7001", "QVGAMESVR"}, {"10.0.0.2", "7003", "K"}});
    ASSERT_EQ(serverlist::ApplyServerList(answer, {}), serverlist::kWritten);
    const QByteArray before = ServerListFileText(Data("config/ruridreal.ini"));
    // Far longer than the file now on disk: the second host alone adds the lines
    // host2=host-1.example and port2=1, 31 bytes with their line ends, which is already more than
    // the 16 bytes of room given below.
    QByteArray many = "<Result Code=\"AMS_OK\">";
    for (int i = 0; i < 200; ++i)
        many += "<Server Ip=\"host-" + QByteArray::number(i) + ".example\" Port=\"1\" Type=\"QVGAMESVR\"/>";
    many += "<Server Ip=\"10.0.0.2\" Port=\"2\" Type=\"K\"/></Result>";
    {
        // The cap is tied to the old file's size, so a longer text must fail partway through. The
        // inner block keeps the cap to this one call, before the files are read back.
        FileSizeLimit cap(static_cast<rlim_t>(before.size()) + 16);
        EXPECT_EQ(serverlist::ApplyServerList(many, {}), serverlist::kNotWritten);
    }
    EXPECT_EQ(ServerListFileText(Data("config/ruridreal.ini")), before);
    // Lists only the files directly in config/, where a leftover beside the target would show. The
    // market file lies in config/real and so isn't part of the list.
    EXPECT_EQ(QDir(Data("config")).entryList(QDir::Files), QStringList{"ruridreal.ini"});  // no temporary left
}

TEST_F(ServerListAnswerTest, EachListKeepsItsFirstServersUpToTheCap)
{
    QByteArray xml = "<Result Code=\"AMS_OK\">";
    // Trade and other servers alternate, ten more of each than fit. The last part of the address
    // stays within 1 to 250 (i = 249 gives 250, i = 250 gives 1), so addresses may repeat, but the
    // port is i and tells which server was kept.
    for (int i = 1; i <= serverlist::kMaxServersPerList + 10; ++i)
        xml += "<Server Ip=\"10.0.0." + QByteArray::number(i % 250 + 1) + "\" Port=\"" + QByteArray::number(i) +
               "\" Type=\"QVGAMESVR\"/><Server Ip=\"m" + QByteArray::number(i) + "\" Port=\"1\" Type=\"K\"/>";
    const serverlist::Answer parsed = serverlist::ParseAnswer(xml + "</Result>");
    ASSERT_EQ(parsed.result, serverlist::kWritten);
    // Fatal, because back() on an empty vector is undefined.
    ASSERT_EQ(parsed.tradeServers.size(), size_t(serverlist::kMaxServersPerList));
    // Keeping the last servers instead of the first would give the cap plus 10 here.
    EXPECT_EQ(parsed.tradeServers.back().port, serverlist::kMaxServersPerList);
    // A cap counted over both types together would leave this list short, since the types
    // alternate.
    EXPECT_EQ(parsed.otherServers.size(), size_t(serverlist::kMaxServersPerList));
}

TEST(ServerListHost, HostNamesAndIpLiteralsOnly)
{
    // A host becomes the value of one INI line, so a line break in it would start a new line
    // there. The 260 letters are one label, over the DNS limits for both a label (63) and a whole
    // name (253), so that case doesn't tell which limit refused it.
    const struct {
        QString host;
        bool ok;
    } cases[] = {
        {"127.0.0.1", true},          {"trade.dealer.example", true}, {"::1", true},
        {"fe80::1", true},             {"a", true},                    {"", false},
        {"two words", false},          {"tab\there", false},           {"line\nbreak", false},
        {"-leading.example", false},   {"under_score", false},        {QString(260, 'a'), false},
        {"host;rm -rf", false},        {":::", false},                 {"a..b", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(serverlist::IsServerHost(c.host), c.ok) << c.host.toStdString();
}

TEST(ProfileSectionText, ReplacesEveryCopyInPlaceAndRefusesStructureChanges)
{
    // Section names match without regard to case, so [S] and [s] are two copies. The first takes
    // the new keys in place and keeps its comment and blank line; the second goes entirely, header
    // included.
    const QByteArray text = "[A]\nx=1\n[S]\nk=1\n; kept\n\n[B]\ny=2\n[s]\nk=2\n";
    EXPECT_EQ(platform::ReplaceProfileSectionText(text, "S", {{"n", "v"}}),
              QByteArray("[A]\nx=1\n[S]\nn=v\n; kept\n\n[B]\ny=2\n"));
    // A missing section is added at the end, and the unfinished last line gets its line end first,
    // or the header would run on from x=1.
    EXPECT_EQ(platform::ReplaceProfileSectionText("[A]\nx=1", "S", {{"n", "v"}}), QByteArray("[A]\nx=1\n[S]\nn=v\n"));
    // The header is found even behind a byte order mark, which stays in front. An empty key list
    // removes the old keys but leaves the header.
    EXPECT_EQ(platform::ReplaceProfileSectionText("\xEF\xBB\xBF[S]\r\nk=1\r\n", "S", {}),
              QByteArray("\xEF\xBB\xBF[S]\r\n"));
    // This value would open a section [X] of its own. The key n=1 below would read back as n with
    // the value 1=v, and the name S] would close its header early. In each case no text is
    // returned.
    EXPECT_FALSE(platform::ReplaceProfileSectionText(text, "S", {{"n", "v\n[X]"}}));
    EXPECT_FALSE(platform::ReplaceProfileSectionText(text, "S", {{"n=1", "v"}}));
    EXPECT_FALSE(platform::ReplaceProfileSectionText(text, "S]", {}));
}

}  // namespace
