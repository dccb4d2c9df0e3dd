// The version notice: the dealer's answer read into version, force flag,
// address and release notes, and the release-notes page written from it
// into the data folder, the answer file taken once.
#include "web/version_notice.h"

#include "platform/app_paths.h"
#include "tests/support/file_size_limit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <string>

#include <unistd.h>

namespace {

// Drives the notice code at three levels: answer bytes in memory, page texts in memory, and the
// whole step from answer file to page file. AnswerText wraps a data value in the success envelope
// for the first and last levels. The file tests use a fixture that moves the data folder into a
// temporary directory, so SetUp has to run before a path is asked for. They put an answer, call
// Parse, then check the outputs and which files are left.
std::string AnswerText(const std::string& data)
{
    return "{\"code\":\"success\",\"data\":" + data + "}";
}

TEST(VersionAnswerReading, Cases)
{
    // The envelope is compared as text, not by meaning: a single blank after "code": refuses an
    // answer that is otherwise valid JSON.
    const struct {
        const char* name;
        std::string bytes;
        bool read;
        // Read leniently: leading digits count, so " 1x" gives 1, a text without them gives 0, and
        // 99999999999 is held at 2147483647, the largest 32-bit int.
        int force;
        const char* version;
    } cases[] = {
        {"isForce 2", AnswerText(R"({"version":"2.1.6","isForce":"2","comment":"c","url":"u"})"), true, 2, "2.1.6"},
        {"isForce absent", AnswerText(R"({"version":"2.1.6"})"), true, 0, "2.1.6"},
        {"isForce empty", AnswerText(R"({"version":"2.1.6","isForce":""})"), true, 0, "2.1.6"},
        {"isForce abc", AnswerText(R"({"version":"2.1.6","isForce":"abc"})"), true, 0, "2.1.6"},
        {"isForce leading digits", AnswerText(R"({"version":"2.1.6","isForce":" 1x"})"), true, 1, "2.1.6"},
        {"isForce a number", AnswerText(R"({"version":"2.1.6","isForce":2})"), true, 2, "2.1.6"},
        {"isForce huge", AnswerText(R"({"version":"2.1.6","isForce":"99999999999"})"), true, 2147483647, "2.1.6"},
        {"UTF-8 texts", AnswerText(R"({"version":"版本 3"})"), true, 0, "版本 3"},
        {"no version", AnswerText("{}"), true, 0, ""},
        {"not JSON", R"({"code":"success","data":{"version":"2.1.6")", false, 0, ""},
        {"trailing bytes", AnswerText(R"({"version":"2.1.6"})") + "x", false, 0, ""},
        {"data a text", AnswerText(R"("2.1.6")"), false, 0, ""},
        {"data an array", AnswerText(R"([{"version":"2.1.6"}])"), false, 0, ""},
        {"data absent", R"({"code":"success"})", false, 0, ""},
        {"wrong prefix", R"({"code": "success","data":{"version":"2.1.6"}})", false, 0, ""},
        {"failure", R"({"code":"fail","data":{"version":"2.1.6"}})", false, 0, ""},
        {"empty", "", false, 0, ""},
    };
    for (const auto& c : cases) {
        versionnotice::VersionAnswer answer;
        answer.force = -7;  // untouched when refused
        EXPECT_EQ(versionnotice::ReadVersionAnswer(c.bytes, answer), c.read) << c.name;
        EXPECT_EQ(answer.force, c.read ? c.force : -7) << c.name;
        EXPECT_EQ(answer.version, QString::fromUtf8(c.version)) << c.name;
    }
    versionnotice::VersionAnswer answer;
    ASSERT_TRUE(versionnotice::ReadVersionAnswer(
        AnswerText(R"({"version":"2.1.6","comment":"新版\r\n说明","url":"https://d/x"})"), answer));
    // The raw literal passes \r\n as JSON escapes; the reader must turn them into real line-end
    // characters, as the ordinary literal here has them.
    EXPECT_EQ(answer.comment, QStringLiteral("新版\r\n说明"));
    EXPECT_EQ(answer.url, QStringLiteral("https://d/x"));
}

TEST(VersionPage, EscapesTheDealersTextsAndBreaksTheCommentsLines)
{
    const QString page = QString::fromUtf8(versionnotice::BuildVersionPage(
        QStringLiteral("2.1.6<b>"), QStringLiteral("one\r\n<script>alert(1)</script>\r\nthree & \"x\"\nfour")));
    // Each \r\n becomes a paragraph break and the lone \n before "four" stays as it is, hence two
    // breaks for three line ends.
    EXPECT_EQ(page.count(QLatin1String("<p/>")), 2);
    // The inserted breaks stand as real markup while the comment's own angle brackets are escaped,
    // so escaping must not run over the breaks.
    EXPECT_TRUE(page.contains(QLatin1String(
        "<p>one<p/>&lt;script&gt;alert(1)&lt;/script&gt;<p/>three &amp; &quot;x&quot;\nfour<o:p></o:p></span></p>\r\n"
        "</div>\r\n</body>\r\n</html>\r\n")))
        << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("<p>版本号：<span lang=EN-US>\r\n2.1.6&lt;b&gt;</span></p>\r\n")));
    EXPECT_TRUE(page.contains(QStringLiteral("<span lang=EN-US>%1</span></p>\r\n<p>one").arg(QString(49, u'-'))));
    // With the check above, this pins the rule line at 49 dashes: a longer run would contain 50.
    EXPECT_FALSE(page.contains(QString(50, u'-')));
    EXPECT_TRUE(page.contains(QStringLiteral("<title>无标题文档</title>")));
    EXPECT_TRUE(page.contains(
        QLatin1String("</style>\r\n</head>\r\n<body bgcolor=\"#FFF5D9\" lang=ZH-CN style='tab-interval:21.0pt'>\r\n"
                      "<div class=Section1>\r\n")));
    EXPECT_TRUE(page.startsWith(QLatin1String("<html>")));  // no byte-order mark
}

// The answer file and the page in a data folder of the test's own.
class VersionInfoFiles : public ::testing::Test {
protected:
    // A failed assertion here makes gtest skip the test body, so no test goes on without its
    // folder. mkpath makes both levels, as QFile creates files but not folders.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        platform::SetDataDirForTesting(m_dir.filePath(QStringLiteral("data/")));
        QDir().mkpath(m_dir.filePath(QStringLiteral("data/config")));
    }
    // Runs before the fixture is destroyed, so the write permission that one test takes away is
    // back when m_dir removes its tree.
    void TearDown() override
    {
        QFile::setPermissions(m_dir.filePath(QStringLiteral("data")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        platform::SetDataDirForTesting(QString());
    }
    // The file is flushed and closed when f goes out of scope, before a test parses it. A failed
    // open ends only this helper, not the calling test.
    void PutAnswer(const std::string& bytes)
    {
        QFile f(versionnotice::VersionAnswerFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    struct Outputs {
        QString version = QStringLiteral("old"), page = QStringLiteral("old"), url = QStringLiteral("old");
        int force = 9;
        // force is left out because a failed call still sets it to 0; the three texts must keep
        // their markers.
        bool Untouched() const { return version == "old" && page == "old" && url == "old"; }
    };
    bool Parse(Outputs& o, int type = versionnotice::kVersionRequestType)
    {
        return versionnotice::ParseVersionInfo(type, o.version, o.page, o.url, o.force);
    }
    QTemporaryDir m_dir;
};

TEST_F(VersionInfoFiles, AnAnswerIsReadOnceAndItsPageWrittenInTheDataFolder)
{
    PutAnswer(AnswerText(R"({"version":"2.1.6","isForce":"2","comment":"a\r\nb\r\nc","url":"https://d/setup"})"));
    Outputs o;
    ASSERT_TRUE(Parse(o));
    EXPECT_EQ(o.version, "2.1.6");
    EXPECT_EQ(o.force, 2);
    EXPECT_EQ(o.url, "https://d/setup");
    EXPECT_EQ(o.page, m_dir.filePath(QStringLiteral("data/updateInfo.html")));
    EXPECT_TRUE(QFileInfo(o.page).isAbsolute());
    QFile page(o.page);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_TRUE(page.readAll().contains("<p>a<p/>b<p/>c<o:p>"));
    EXPECT_FALSE(QFileInfo::exists(versionnotice::VersionAnswerFile()));

    // The file is gone: the second call has nothing to read.
    Outputs again;
    EXPECT_FALSE(Parse(again));
    EXPECT_EQ(again.force, 0);
    EXPECT_TRUE(again.Untouched());
}

TEST_F(VersionInfoFiles, RefusedAnswersAreRemovedAndOtherRequestsLeaveTheFile)
{
    const std::string good = AnswerText(R"({"version":"2.1.6","isForce":"2"})");
    PutAnswer(good);
    Outputs other;
    // A request of another type returns without taking the answer file, yet force is reset from 9
    // to 0.
    EXPECT_FALSE(Parse(other, 2));
    EXPECT_EQ(other.force, 0);
    EXPECT_TRUE(other.Untouched());
    EXPECT_TRUE(QFileInfo::exists(versionnotice::VersionAnswerFile()));

    // The last one is a good answer made longer than kMaxAnswerBytes with blanks, which JSON
    // allows after a value.
    for (const std::string& bad : {std::string("<html>busy</html>"), AnswerText("[]"), AnswerText("{\"version\":"),
                                   good + std::string(versionnotice::kMaxAnswerBytes, ' ')}) {
        PutAnswer(bad);
        Outputs o;
        EXPECT_FALSE(Parse(o)) << bad.substr(0, 40);
        EXPECT_EQ(o.force, 0);
        EXPECT_TRUE(o.Untouched());
        EXPECT_FALSE(QFileInfo::exists(versionnotice::VersionAnswerFile())) << bad.substr(0, 40);
        EXPECT_FALSE(QFileInfo::exists(versionnotice::VersionPageFile()));
    }
}

TEST_F(VersionInfoFiles, APageThatCannotBeWrittenGivesFalseWithForceZero)
{
    // 2000 characters of comment make the page longer than the 512-byte limit below, so its write
    // must fail.
    const std::string answer =
        AnswerText(R"({"version":"2.1.6","isForce":"2","comment":")" + std::string(2000, 'x') + "\"}");
    // The answer is written before the folder is made unwritable, so only the page fails.
    const auto parseUnwritable = [&](const char* how) {
        Outputs o;
        EXPECT_FALSE(Parse(o)) << how;
        EXPECT_EQ(o.force, 0) << how;
        EXPECT_TRUE(o.Untouched()) << how;
        EXPECT_FALSE(QFileInfo::exists(versionnotice::VersionAnswerFile())) << how;
    };
    PutAnswer(answer);
    {
        // The block ends the limit before the next PutAnswer, whose answer is itself longer than
        // 512 bytes.
        const FileSizeLimit diskFull(512);
        parseUnwritable("a full disk");
    }
    EXPECT_FALSE(QFileInfo::exists(versionnotice::VersionPageFile()));
    if (geteuid() != 0) {  // root writes into read-only folders anyway
        PutAnswer(answer);
        // Only data itself loses the write bit, so no new page can be created in it, while
        // data/config keeps its own permissions and files there can still be deleted.
        ASSERT_TRUE(QFile::setPermissions(m_dir.filePath(QStringLiteral("data")), QFile::ReadOwner | QFile::ExeOwner));
        parseUnwritable("a read-only data folder");
    }
}

}  // namespace
