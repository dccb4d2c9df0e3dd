// The window probe's web commands against trader-dealer as a person runs it: the trade report and
// an account page after the two-step web login, and the dealer's calendar
// in the report window with its "more" link reaching the bridge; the
// message centre's model listing the dealer's notices and messages; a
// pushed notice in the popup.
#include "tests/server/dealer_process.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Runs the installed window probe as a separate process against a dealer that is a process too,
// and judges it by its exit code, its printed lines and the files it leaves. SetUp creates one
// account and starts the dealer; a test may then post notices or messages through the admin
// interface before it calls Run with a web command. Run adds the dealer's folder and the account's
// login to that command and hands back the output. The tests share no state, since the dealer, the
// account and the probe's home folder belong to the fixture object.
class WebProbeDealerTest : public ::testing::Test {
protected:
    // CreateAccount fills in the number and password that Run later passes to the probe.
    void SetUp() override
    {
        ASSERT_TRUE(m_dealer.CreateAccount(&m_account, &m_password));
        ASSERT_TRUE(m_dealer.Start());
    }

    // The probe's standard output; empty when it did not end in time.
    QString Run(const QStringList& command, int* exitCode)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A fresh home folder keeps the probe away from the settings of whoever runs the tests,
        // and no read marks from earlier runs can be found there.
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--disable-gpu"));
        QProcess p;
        p.setProcessEnvironment(env);
        // The login options stand before the command's own words, so a test passes just the
        // command and its arguments.
        p.start(QStringLiteral(TRADER_INSTALL_TREE "/trader-window-probe"),
                QStringList{QStringLiteral("web"), QStringLiteral("--dealer"), m_dealer.dir(), QStringLiteral("--account"), m_account,
                            QStringLiteral("--password"), m_password} +
                    command);
        // Also false when the program could not be started. The exit code is then left alone,
        // which is why callers start it at -1: their comparison with 0 fails. A probe still
        // running is killed when the QProcess is destroyed.
        if (!p.waitForFinished(120000))
            return {};
        *exitCode = p.exitCode();
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    QTemporaryDir m_home;
    dealer::test::DealerProcess m_dealer;
    QString m_account, m_password;
};

TEST_F(WebProbeDealerTest, TradeRecordAndAccountPageLoadAfterTheWebLoginWithTheTicketMasked)
{
    const struct {
        QStringList command;
        const char* address;  // what the printed address holds
        const char* loaded;   // the page the dealer sent the view on to
    } table[] = {
        {{QStringLiteral("trade-record")}, "/reports/rgsLogin.rgs?token=***&", "/reports/tradeRecord.do?locale=zh_CN"},
        {{QStringLiteral("account"), QStringLiteral("300")}, "/reports/rgsLogin.rgs?", "/reports/updatePassWord.do"},
    };
    // Each row starts a new probe, so each page is reached through a login of its own.
    for (const auto& row : table) {
        SCOPED_TRACE(row.command.join(QLatin1Char(' ')).toStdString());
        int exitCode = -1;
        const QString out = Run(row.command, &exitCode);
        EXPECT_EQ(exitCode, 0) << out.toStdString();
        EXPECT_TRUE(out.contains(QString::fromLatin1(row.address))) << out.toStdString();
        // The port and the page's path are filled in one after the other, so the printed load must
        // name this very dealer.
        EXPECT_TRUE(out.contains(QStringLiteral("load: https://127.0.0.1:%1%2")
                                     .arg(m_dealer.ports().web)
                                     .arg(QString::fromLatin1(row.loaded))))
            << out.toStdString();
        // No ticket-like value after "token=" anywhere in the output.
        EXPECT_FALSE(out.contains(QRegularExpression(QStringLiteral("token=[^*&\\s]")))) << out.toStdString();
    }
}

TEST_F(WebProbeDealerTest, CalendarShowsInTheReportWindowAndItsMoreLinkReachesTheBridge)
{
    int exitCode = -1;
    const QString out = Run(
        {QStringLiteral("report"), QStringLiteral("4"), QStringLiteral("--click"), QStringLiteral("#more")}, &exitCode);
    // The installation shows the calendar in the window (calendar-shellopen=1) and the dealer serves it.
    ASSERT_FALSE(out.contains(QStringLiteral("open: "))) << out.toStdString();
    // These are assertions because the checks below would only fail as a consequence: without a
    // loaded page there is no title, no address and no link to click.
    ASSERT_FALSE(out.contains(QStringLiteral("did not finish loading"))) << out.toStdString();
    EXPECT_EQ(exitCode, 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("window: 财经日历 shown 770x628"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("load: https://127.0.0.1:%1/zh_CN/newscjrl").arg(m_dealer.ports().web)))
        << out.toStdString();
    // The click on #more has to travel from the page's script to the bridge call the probe prints.
    EXPECT_TRUE(out.contains(QStringLiteral("bridge: GetMoreNews()"))) << out.toStdString();
}

TEST_F(WebProbeDealerTest, MessageCentreListsTheDealersMessagesAndNoticesAndWritesTheFirstDetail)
{
    for (const char* title : {"Notice one", "Notice two", "Notice three"})
        ASSERT_EQ(m_dealer.Admin(QStringLiteral("notice"), {{QStringLiteral("title"), QString::fromLatin1(title)},
                                                            {QStringLiteral("lang"), QStringLiteral("zh_CN")},
                                                            {QStringLiteral("column"), 1},
                                                            {QStringLiteral("subcolumn"), 1}}),
                  200);
    // The first line of the text serves as the message's title in the list; the rest is its body.
    for (const char* text : {"Message one\nfirst body", "Message two\nsecond body"})
        ASSERT_EQ(m_dealer.Admin(QStringLiteral("message"), {{QStringLiteral("account"), m_account.toLongLong()},
                                                             {QStringLiteral("text"), QString::fromLatin1(text)}}),
                  200);
    int exitCode = -1;
    const QString out = Run({QStringLiteral("messages")}, &exitCode);
    EXPECT_EQ(exitCode, 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("private: 2 notices: 3"))) << out.toStdString();
    for (const char* title : {"Notice one", "Notice two", "Notice three", "Message one", "Message two"})
        EXPECT_TRUE(out.contains(QString::fromLatin1(title))) << title << "\n" << out.toStdString();
    // Every entry is new to this user: "N 1 title time".
    EXPECT_TRUE(out.contains(QRegularExpression(QStringLiteral("\\n5 1 [^\\n]+ \\d{4}-\\d\\d-\\d\\d "))))
        << out.toStdString();
    // The path runs up to the next white space and must end in right.html, the page written for
    // the entry shown first.
    const QRegularExpressionMatch detail = QRegularExpression(QStringLiteral("detail: (\\S+right\\.html)")).match(out);
    ASSERT_TRUE(detail.hasMatch()) << out.toStdString();
    // The probe has already ended here, so the page has to outlast the process that wrote it.
    QFile page(detail.captured(1));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QByteArray html = page.readAll();
    EXPECT_TRUE(html.contains("Message")) << html.toStdString();
    // The template's placeholders begin with this text; one left over would mean that a field was
    // not filled in.
    EXPECT_FALSE(html.contains("<!--QV_")) << html.toStdString();
}

TEST_F(WebProbeDealerTest, MessageCentreWindowShowsTheDealersEntriesAndAClickedEntrysDetail)
{
    for (const char* title : {"Notice one", "Notice two"})
        ASSERT_EQ(m_dealer.Admin(QStringLiteral("notice"), {{QStringLiteral("title"), QString::fromLatin1(title)},
                                                            {QStringLiteral("lang"), QStringLiteral("zh_CN")},
                                                            {QStringLiteral("column"), 1},
                                                            {QStringLiteral("subcolumn"), 1}}),
                  200);
    ASSERT_EQ(
        m_dealer.Admin(QStringLiteral("message"), {{QStringLiteral("account"), m_account.toLongLong()},
                                                   {QStringLiteral("text"), QStringLiteral("Message one\nbody")}}),
        200);
    int exitCode = -1;
    // The private message takes the first place, so ButtonList2 is the first of the two notices.
    const QString out =
        Run({QStringLiteral("message-centre"), QStringLiteral("--click"), QStringLiteral("ButtonList2")}, &exitCode);
    EXPECT_EQ(exitCode, 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("window: 消息中心 shown 1275x575"))) << out.toStdString();
    // One message and two notices make three entries. The count must be printed twice and be the
    // same both times, so the click neither adds nor drops an entry.
    EXPECT_EQ(out.count(QStringLiteral("entries: 3")), 2) << out.toStdString();
    for (const char* title : {"Message one", "Notice one", "Notice two"})
        EXPECT_TRUE(out.contains(QString::fromLatin1(title))) << title << "\n" << out.toStdString();
    // The private message first in the frame; the clicked notice then, read.
    QStringList shown;
    // Collects the titles in the order printed: the detail shown on opening, then the one after
    // the click.
    for (auto it = QRegularExpression(QStringLiteral("detail title: ([^\n]*)")).globalMatch(out); it.hasNext();)
        shown << it.next().captured(1);
    ASSERT_EQ(shown.size(), 2) << out.toStdString();
    EXPECT_EQ(shown[0], QStringLiteral("Message one"));
    // Just the beginning is compared, so either notice may stand second in the list.
    EXPECT_TRUE(shown[1].startsWith(QStringLiteral("Notice"))) << out.toStdString();
    // In a listing after the click, the entry's id must be followed directly by the bracket that
    // opens its title, with no mark between them.
    EXPECT_TRUE(
        out.contains(QRegularExpression(QStringLiteral("click: ButtonList2[^\n]*\n(.*\n)*entry: ButtonList2 【"))))
        << out.toStdString();
}

// The dealer pushes a notice through its admin interface while the probe's
// module is logged in to its message server: the real popup shows it at
// the bottom right of the screen.
TEST_F(WebProbeDealerTest, PushedNoticePopsUpWithCaptionTitleAndThreeLines)
{
    // Declared before the run and destroyed after the checks, so the picture still exists when it
    // is looked for.
    QTemporaryDir shots;
    const QString shot = shots.filePath(QStringLiteral("popup.png"));
    int exitCode = -1;
    const QString out = Run({QStringLiteral("popup"), QStringLiteral("--shot"), shot}, &exitCode);
    EXPECT_EQ(exitCode, 0) << out.toStdString();
    // The line breaks in the text make the order part of the check: caption, title, then the first
    // line of the body.
    EXPECT_TRUE(out.contains(QStringLiteral("caption: 交易时间安排\ntitle: 周五黄金白银提前收市\nline: ")))
        << out.toStdString();
    EXPECT_EQ(out.count(QStringLiteral("line: ")), 3) << out.toStdString();
    // The last body line ends in three dots because the text was cut to fit. The position may vary
    // with the screen but must not be negative, as the pattern allows no minus sign; the size is
    // fixed.
    EXPECT_TRUE(out.contains(
        QRegularExpression(QStringLiteral("line: [^\n]*\\.\\.\\.\nbutton: 查看详情\nat: \\d+,\\d+ 300x165"))))
        << out.toStdString();
    EXPECT_TRUE(QFile::exists(shot));
}

}  // namespace
