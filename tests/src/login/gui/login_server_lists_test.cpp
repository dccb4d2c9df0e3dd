// The login window's server lists for the user (WM_USER+2000..2002) and its
// version check with the hand-over to the updater, with the frame, the
// version information and the updater faked.
#include "login_dialog_fixture.h"
#include "login_frame_fixture.h"

#include "app/config/config.h"
#include "app/lang/lang_public.h"
#include "app/gui/morante_app.h"
#include "app/log/log_writer.h"
#include "libs/speedtest/speed_test.h"
#include "libs/speedtest/speed_test_servers.h"
#include "login/server_list_markers.h"
#include "login/update_check.h"
#include "login/version_info_service.h"
#include "platform/profile_ini.h"

#include <QDir>

#include <optional>

using namespace logintest;

namespace {

// Plays both halves of the version service: it notes which window asked, and later hands the
// fields a test has set to the dialog as the parsed answer.
class FakeVersionInfo : public IVersionInfoService {
public:
    // Only records the window. No answer follows by itself, so a test decides when the version
    // message reaches the dialog.
    void RequestVersionInfo(QObject* window) override { requestedBy = window; }
    bool ParseVersionInfo(int lParam, QString& v, QString& c, QString& u, int& f) override
    {
        f = 0;
        // 102 is the lParam that Answer() sends. Any other value, or answer set to false, reads as
        // an unreadable answer: force is already 0 by then and the three strings stay as the
        // caller passed them.
        if (lParam != 102 || !answer)
            return false;
        v = version;
        c = QStringLiteral("updateInfo.html");
        u = url;
        f = force;
        return true;
    }
    QObject* requestedBy = nullptr;
    bool answer = true;
    QString version, url = QStringLiteral("https://dealer.example/setup");
    int force = 0;
};

// Builds a server list answer with two servers. The tests read the QVGAMESVR entry (port 7001)
// back as a trade server and the K entry (port 7003) as a market server, so either host can be
// spoilt without touching the other.
QByteArray ListAnswer(const char* code, const char* tradeHost = "10.0.0.1", const char* otherHost = "10.0.0.2")
{
    return QByteArray("<Result Code=\"") + code + "\"><Server Ip=\"" + tradeHost +
           "\" Port=\"7001\" Type=\"QVGAMESVR\"/><Server Ip=\"" + otherHost + "\" Port=\"7003\" Type=\"K\"/></Result>";
}

// Opens the classic dialog on a recording frame and the fake version service. Both are members, so
// they outlive TearDown, which takes the global pointers to them away first.
class LoginServerListsTest : public LoginDialogFixture {
protected:
    // The order matters: the log file, the version service and the frame must be in place before
    // Open, because the dialog asks for the version information while it opens.
    // LoginVersionCheckTest checks that request without doing anything to cause it.
    void SetUp() override
    {
        LoginDialogFixture::SetUp();
        QDir().mkpath(Data("log"));
        ASSERT_TRUE(SetLogFileName(QStringLiteral("server-lists.txt")));
        // The level is global to the process, so the old one is kept for TearDown. The tests read
        // log lines and therefore need a known level.
        m_logLevel = GetLogLevel();
        SetLogLevel(1);
        RegisterVersionInfoService(&m_version);
        GetAppServices().mainFrame = &m_frame;
        // The markers are global as well; a marker left over from another test would decide a case
        // here.
        GetServerListMarkers() = {};
        Open(LoginDialogStyle::Classic);
    }
    void TearDown() override
    {
        GetServerListMarkers() = {};
        GetAppServices().mainFrame = nullptr;
        RegisterVersionInfoService(nullptr);
        SetLogLevel(m_logLevel);
        LoginDialogFixture::TearDown();
    }
    // Delivers a list message and returns what the dialog answers. A null text sends the message
    // without a payload, which is how the tests express that no list arrived.
    platform::LRESULT SendList(uint32_t message, const QByteArray* text)
    {
        // The payload is handed over as a plain pointer, so it has to live in this scope until the
        // send has returned.
        std::optional<platform::ValuePayload<QByteArray>> payload;
        if (text)
            payload.emplace(*text);
        return platform::SendWindowMessage(m_dialog.get(), message, 0, 0, payload ? &*payload : nullptr);
    }
    QString LogText() const { return QString::fromUtf8(configtest::ReadText(GetLogFilePath())); }

    RecordingFrame m_frame;
    FakeVersionInfo m_version;
    int m_logLevel = 0;
};

// An accepted list sets the configuration flag and the marker and starts the trade test with
// argument 1. A refused or absent list returns 0, clears the flag and starts nothing.
TEST_F(LoginServerListsTest, LoginListStartsTheBackupTradeTestOrClearsTheBackupMarker)
{
    const QByteArray good = ListAnswer("AMS_OK");
    EXPECT_EQ(SendList(CDlgLogin::kLoginServerListMessage, &good), 1);
    EXPECT_TRUE(GetConfig()->m_bBackupListInUse);
    EXPECT_TRUE(GetServerListMarkers().backupList);
    EXPECT_EQ(m_frame.calls, QStringList{"Backup 1"});
    EXPECT_TRUE(LogText().contains("Login With backini!"));
    // The backup test reads the environment's list (index 1) the answer wrote.
    EXPECT_EQ(ReadSpeedTestServers(kSpeedTestTradeServers, false, {}, 1),
              (std::vector<SpeedTestServer>{{"10.0.0.1", 7001}}));

    // Cleared here so that the final check covers just the two refused answers.
    m_frame.calls.clear();
    const QByteArray unknown = ListAnswer("AMS_NOT_FOUND_USER");
    for (const QByteArray* text : {&unknown, static_cast<const QByteArray*>(nullptr)}) {
        // Set again before each send. Otherwise the second round would find the flag already
        // cleared by the first and prove nothing.
        GetConfig()->m_bBackupListInUse = true;
        EXPECT_EQ(SendList(CDlgLogin::kLoginServerListMessage, text), 0);
        EXPECT_FALSE(GetConfig()->m_bBackupListInUse);
    }
    EXPECT_TRUE(m_frame.calls.isEmpty());
}

// The good list ends in a posted login, the refused one in a data reset, a status text and an idle
// dialog.
TEST_F(LoginServerListsTest, MarketListLogsInToTheNewServersOrEndsInStateSix)
{
    const QByteArray good = ListAnswer("AMS_OK");
    EXPECT_EQ(SendList(CDlgLogin::kMarketServerListMessage, &good), 1);
    // The message returns 1 before the login has run; the login itself is posted, so the frame's
    // calls appear only after the queue is pumped.
    Pump();
    // The posted market-data login: no tested server yet, so the first retry test.
    EXPECT_EQ(m_frame.calls, (QStringList{"Retry 0", "ConnectDataSource 1"}));
    EXPECT_TRUE(LogText().contains("Marekt Server Login With backini!"));
    // Only the K entry is in the market list at index 0; the trade server from the same answer is
    // not among its servers.
    EXPECT_EQ(ReadSpeedTestServers(kSpeedTestMarketServers, false, {}, 0),
              (std::vector<SpeedTestServer>{{"10.0.0.2", 7003}}));

    m_frame.calls.clear();
    const QByteArray unknown = ListAnswer("AMS_NOT_FOUND_USER");
    EXPECT_EQ(SendList(CDlgLogin::kMarketServerListMessage, &unknown), 0);
    // The reset needs no Pump: it happens while the refused message is being handled.
    EXPECT_EQ(m_frame.calls, QStringList{"ResetData"});
    EXPECT_EQ(m_dialog->StatusText(), LoadLangString(33659));
    EXPECT_FALSE(m_dialog->IsBusy());
}

// The cases build on one another and must keep their order. The third writes the user's file, and
// the fourth, which sends no list, gets its marker only because that file now exists.
TEST_F(LoginServerListsTest, UserListMarkerFollowsTheWrittenOrExistingUserFile)
{
    // The user list is stored under the current user's name, so a user must be set before any list
    // is sent.
    ASSERT_TRUE(GetConfig()->SetCurrentUser("51000001", "x", 0));
    const QByteArray good = ListAnswer("AMS_OK");
    // Only the trade host is unusable; the market host stays valid. The case thus shows that a
    // market server alone does not set the marker.
    const QByteArray bad = ListAnswer("AMS_OK", "no such host!");
    const struct {
        const char* name;
        const QByteArray* text;
        bool marker;
    } cases[] = {
        {"no list, no user file", nullptr, false},
        {"a list with no usable trade server", &bad, false},
        {"a list", &good, true},
        {"no list, the user file exists", nullptr, true},
    };
    for (const auto& c : cases) {
        m_frame.calls.clear();
        // Starts from the opposite of the expected value, so a handler that left the marker alone
        // would fail in each case.
        GetServerListMarkers().userServerList = !c.marker;
        // This message answers 0 even for a good list, unlike the other two, which answer 1.
        EXPECT_EQ(SendList(CDlgLogin::kUserServerListMessage, c.text), 0) << c.name;
        EXPECT_EQ(GetServerListMarkers().userServerList, c.marker) << c.name;
        // The trade test with argument 0 starts whether or not a usable list came.
        EXPECT_EQ(m_frame.calls, QStringList{"Backup 0"}) << c.name;
    }
    // The user's list is what the hub and the trade test with index 0 read.
    EXPECT_EQ(GetConfig()->GetTradeServerListPath(), Data("config/51000001/rurid.ini"));
    EXPECT_EQ(ReadSpeedTestServers(kSpeedTestTradeServers, false, "51000001", 0),
              (std::vector<SpeedTestServer>{{"10.0.0.1", 7001}}));
}

// The version check against client version 2.1.5, with a fake updater that
// writes its arguments into a file.
class LoginVersionCheckTest : public LoginServerListsTest {
protected:
    void SetUp() override
    {
        LoginServerListsTest::SetUp();
        // The version number packs major and minor as major * 65536 + minor, then adds the patch
        // in the last two decimal digits: 131073 * 100 + 5 = 13107305.
        GetConfig()->m_nVersion = (2 * 65536 + 1) * 100 + 5;
        m_argsFile = Data("updater-args.txt");
    }
    // The arguments appear in the file at once (written aside, then
    // renamed): the test reads the file as soon as it is there.
    void PutUpdater()
    {
        const QByteArray file = m_argsFile.toUtf8();
        // The script prints one argument per line, which is what UpdaterArgs splits on. The rename
        // at the end is what makes the complete file appear in one step.
        configtest::WriteText(Install("Update"), "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '" + file +
                                                     ".part' && mv '" + file + ".part' '" + file + "'\n");
        // This replaces the whole permission set, so reading and writing are named along with the
        // execute bit the script needs to be started.
        QFile::setPermissions(Install("Update"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Sets what the fake service will report and then sends the message that makes the dialog
    // fetch it. The send is synchronous, so the boxes can be checked as soon as this returns.
    void Answer(const QString& version, int force = 0, const QString& url = QStringLiteral("https://dealer.example/setup"))
    {
        m_version.version = version;
        m_version.force = force;
        m_version.url = url;
        platform::SendWindowMessage(m_dialog.get(), CDlgLogin::kVersionInfoMessage, 1, 102);
    }
    // The updater is a separate process, hence the wait of up to five seconds. On a timeout the
    // list is empty, which fails the comparison in the calling test.
    QStringList UpdaterArgs()
    {
        if (!WaitUntil([&] { return QFileInfo(m_argsFile).size() > 0; }, 5000))
            return {};
        return QString::fromUtf8(configtest::ReadText(m_argsFile)).split('\n', Qt::SkipEmptyParts);
    }
    QString m_argsFile;
};

// Box answer 1 accepts the offer. The updater then gets the version, address and comment file from
// the answer, and the name of the running program to restart.
TEST_F(LoginVersionCheckTest, ANewerVersionIsOfferedAndAcceptedStartsTheUpdater)
{
    EXPECT_EQ(m_version.requestedBy, m_dialog.get());
    PutUpdater();
    m_box.answer = 1;
    Answer("2.1.6");
    ASSERT_EQ(m_box.texts.size(), 1u);
    EXPECT_EQ(m_box.texts[0], LoadTextRes(61683));
    EXPECT_EQ(m_box.captions[0], LoadTextRes(61680));
    EXPECT_EQ(m_box.styles[0], kMessageBoxTwoButtons);
    EXPECT_EQ(updatecheck::ServerVersionText(), "2.1.6");
    // Taken from the running test program, since its file name is what the dialog passes on for
    // the restart.
    const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    EXPECT_EQ(UpdaterArgs(), (QStringList{"-first", "-lang:0", "-version:2.1.6", "-url:https://dealer.example/setup",
                                          "-restart_exe:" + exe, "-comment:updateInfo.html"}));
    EXPECT_EQ(m_dialog->cancels, 1);  // the client ends through its normal exit
}

// Shorter versions count as not newer: with 2.1.5 installed, 2.1 and 2 offer nothing, and neither
// does an empty text.
TEST_F(LoginVersionCheckTest, EqualOrOlderVersionsAndUnreadAnswersOfferNothing)
{
    PutUpdater();
    for (const char* version : {"2.1", "2.1.5", "2.0.9", "2", ""})
        Answer(version);
    // 9.9.9 would be newer, so only the failed parsing can keep the box away.
    m_version.answer = false;
    Answer("9.9.9");
    platform::SendWindowMessage(m_dialog.get(), CDlgLogin::kVersionInfoMessage, 0, 0);
    EXPECT_TRUE(m_box.texts.empty());
    EXPECT_EQ(m_dialog->cancels, 0);
    EXPECT_FALSE(QFileInfo::exists(m_argsFile));
}

// With force 2 the box has no second button, and closing it starts the updater just as accepting
// would.
TEST_F(LoginVersionCheckTest, AForcedUpdateStartsTheUpdaterWhateverTheAnswer)
{
    PutUpdater();
    m_box.answer = 8;  // the close box
    Answer("3.0.0", 2);
    ASSERT_EQ(m_box.texts.size(), 1u);
    EXPECT_EQ(m_box.texts[0], LoadTextRes(61686));
    EXPECT_EQ(m_box.styles[0], 0u);  // OK only
    EXPECT_TRUE(UpdaterArgs().contains("-version:3.0.0"));
    EXPECT_EQ(m_dialog->cancels, 1);
}

// Force 2 is used throughout, so the offer cannot be declined and the updater stays unstarted only
// because of the check under test.
TEST_F(LoginVersionCheckTest, UncheckedAnswersOrAMissingUpdaterStartNothingAndSaySo)
{
    m_box.answer = 1;
    const struct {
        const char* name;
        QString version, url;
        bool updater;
        int text;
    } cases[] = {
        {"a version with a command", "3.0;rm -rf x", "https://dealer.example/setup", true, 94451},
        {"four parts", "3.0.0.1", "https://dealer.example/setup", true, 94451},
        {"an http address", "3.0.0", "http://dealer.example/setup", true, 94451},
        {"an address without host", "3.0.0", "https:setup", true, 94451},
        {"no updater", "3.0.0", "https://dealer.example/setup", false, 94452},
    };
    for (const auto& c : cases) {
        // Removed for every case, so that the last one does not find the updater put there by the
        // case before it.
        QFile::remove(Install("Update"));
        if (c.updater)
            PutUpdater();
        m_box.texts.clear();
        Answer(c.version, 2, c.url);
        // The first box is the forced offer, the second gives the reason why nothing was started.
        ASSERT_EQ(m_box.texts.size(), 2u) << c.name;
        EXPECT_EQ(m_box.texts[1], LoadTextRes(c.text)) << c.name;
        // A missing text resource would load as empty on both sides of the comparison above and
        // still match.
        EXPECT_FALSE(LoadTextRes(c.text).isEmpty());
    }
    // Gives a wrongly started script some time to write its file before the file's absence is
    // checked.
    Pump(100);
    EXPECT_FALSE(QFileInfo::exists(m_argsFile));
    EXPECT_EQ(m_dialog->cancels, 0);  // the client keeps running
}

}  // namespace
