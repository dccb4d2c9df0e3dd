// The version information service against the in-process dealer: the
// answer the dealer's admin set travels through a real download to the
// window and is read into its page; the login window offers the update it
// announces.
#include "web/gui/version_info_service.h"

#include "app/config/config.h"
#include "app/http/http_client.h"
#include "app/lang/lang_public.h"
#include "login_dialog_fixture.h"
#include "platform/app_paths.h"
#include "platform/profile_ini.h"
#include "server/dealer_secrets.h"
#include "tests/support/dealer_admin_post.h"
#include "tests/support/in_process_dealer.h"
#include "web/gui/tools/web_page_driver.h"
#include "web/version_notice.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>

namespace {

// Stands in for the login window: keeps the download's answers.
class DownloadReceiver : public platform::MessageWindow<QObject> {
public:
    // Messages other than DownloadDone leave no entry, so an empty list says that no download has
    // ended, not that no message came.
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
    {
        if (m.message == platform::msg::DownloadDone)
            answers.push_back({static_cast<int>(m.wParam), static_cast<int>(m.lParam)});
        return 0;
    }
    std::vector<std::pair<int, int>> answers;  // written, type
};

// One text carries Chinese characters, markup and CRLF line ends, so a single comparison covers
// encoding, escaping and line breaks.
const QString kComment = QStringLiteral("第一行\r\n<script>alert(1)</script>\r\nLine three");
// The form expected in the page: the comment's angle brackets become entities and both CRLFs
// become <p/>. The <p/> marks stay markup, so the breaks must not be escaped along with the text.
const QString kEscapedComment = QStringLiteral("第一行<p/>&lt;script&gt;alert(1)&lt;/script&gt;<p/>Line three");

class VersionInfoServiceTest : public ::testing::Test {
protected:
    // The data folder is redirected first, so the settings and the page land in a temporary
    // folder. The client then has to be told this dealer's certificate, because the service asks
    // over https.
    void SetUp() override
    {
        ASSERT_TRUE(m_dealerDir.isValid() && m_dataDir.isValid());
        platform::SetDataDirForTesting(m_dataDir.path() + QLatin1Char('/'));
        ASSERT_NO_FATAL_FAILURE(StartInProcessDealer(m_dealerDir.path(), m_core, m_server));
        GetHttpClient()->SetTrustedCaFile(dealer::SecretsIn(m_dealerDir.path()).tlsCertPath);
    }
    // Undoes the settings that reach beyond the fixture. The server goes before the core, the same
    // order in which the members would be destroyed.
    void TearDown() override
    {
        GetHttpClient()->SetTrustedCaFile({});
        m_server.reset();
        m_core.reset();
        platform::SetDataDirForTesting(QString());
    }
    // Sets the link the service takes the web address from. The test calls it twice with one
    // service object, so a changed link has to take effect at the next request.
    void NameTheDealer(const QString& link)
    {
        const QString ini = platform::ConfigPathForWrite(QStringLiteral("config/ruridreal.ini"));
        ASSERT_TRUE(platform::WriteProfileString(QStringLiteral("NEWS"), QStringLiteral("redirect"), link, ini));
    }

    QTemporaryDir m_dealerDir, m_dataDir;
    std::unique_ptr<dealer::DealerCore> m_core;
    std::unique_ptr<dealer::DealerServer> m_server;
};

TEST_F(VersionInfoServiceTest, TheAdminsVersionAnswerReachesThePageThroughARealDownload)
{
    const QString setup = QStringLiteral("https://127.0.0.1:%1/setup.exe").arg(m_server->ports().web);
    // The brackets in the version show where escaping happens, and force 2 differs from both 0 and
    // the -1 that the result variable starts with.
    ASSERT_EQ(PostDealerAdmin(m_server->ports().admin, m_dealerDir.path(), QStringLiteral("version"),
                              {{QStringLiteral("version"), QStringLiteral("2.3.<4>")},
                               {QStringLiteral("comment"), kComment},
                               {QStringLiteral("url"), setup},
                               {QStringLiteral("isForce"), 2}}),
              200);
    VersionInfoService service;
    DownloadReceiver window;

    // The shipped real environment names no web API: nothing is asked.
    NameTheDealer(QString());
    service.RequestVersionInfo(&window);
    // The absence of an answer cannot be waited for, so events run for 300 ms to let an unwanted
    // request show itself.
    web_driver::Pump(300);
    EXPECT_TRUE(window.answers.empty());

    NameTheDealer(QStringLiteral("https://127.0.0.1:%1").arg(m_server->ports().web));
    service.RequestVersionInfo(&window);
    ASSERT_TRUE(web_driver::WaitUntil([&] { return !window.answers.empty(); }, 20000));
    ASSERT_EQ(window.answers.size(), 1u);
    EXPECT_EQ(window.answers[0], std::make_pair(1, versionnotice::kVersionRequestType));

    QString version, page, url;
    // Starts at a value the dealer did not send, so a parse that leaves it untouched fails the
    // comparison with 2.
    int force = -1;
    ASSERT_TRUE(service.ParseVersionInfo(window.answers[0].second, version, page, url, force));
    // The version comes back raw; its brackets are escaped only in the page checked below.
    EXPECT_EQ(version, QStringLiteral("2.3.<4>"));
    EXPECT_EQ(force, 2);
    EXPECT_EQ(url, setup);
    EXPECT_EQ(page, QDir(m_dataDir.path()).filePath(QStringLiteral("updateInfo.html")));
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(html.contains(QStringLiteral("<span lang=EN-US>\r\n2.3.&lt;4&gt;</span>"))) << html.toStdString();
    EXPECT_TRUE(html.contains(kEscapedComment)) << html.toStdString();
    // Parsing uses up the downloaded answer: its file is gone once the page is written.
    EXPECT_FALSE(QFileInfo::exists(versionnotice::VersionAnswerFile()));
}

// The login window with the real service registered, on a test installation
// whose real environment names the dealer.
class LoginVersionNoticeTest : public logintest::LoginDialogFixture {
protected:
    void SetUp() override
    {
        LoginDialogFixture::SetUp();
        ASSERT_TRUE(m_dealerDir.isValid());
        ASSERT_NO_FATAL_FAILURE(StartInProcessDealer(m_dealerDir.path(), m_core, m_server));
        const QString cert = dealer::SecretsIn(m_dealerDir.path()).tlsCertPath;
        for (const char* file : {"config/ruridreal.ini", "config/ruriddemo.ini"})
            ASSERT_TRUE(platform::WriteProfileString(QStringLiteral("TLS"), QStringLiteral("cafile"), cert,
                                                     Install(QString::fromLatin1(file))));
        SetServerValue("NEWS", "redirect", QStringLiteral("https://127.0.0.1:%1").arg(m_server->ports().web));
        GetConfig()->ApplyTrustedCaFile();
        // Major times 65536 plus minor, times 100, plus the last part: 13107305. The dealer's
        // 2.1.6 is 13107306 by the same sum, just one higher.
        GetConfig()->m_nVersion = (2 * 65536 + 1) * 100 + 5;  // 2.1.5
        RegisterVersionInfoService(&m_service);
    }
    // The dialog goes while the service is still registered, and the registration is cleared
    // before m_service is destroyed with the fixture.
    void TearDown() override
    {
        m_dialog.reset();
        RegisterVersionInfoService(nullptr);
        GetHttpClient()->SetTrustedCaFile({});
        m_server.reset();
        m_core.reset();
        LoginDialogFixture::TearDown();
    }

    QTemporaryDir m_dealerDir;
    std::unique_ptr<dealer::DealerCore> m_core;
    std::unique_ptr<dealer::DealerServer> m_server;
    VersionInfoService m_service;
};

TEST_F(LoginVersionNoticeTest, TheLoginWindowOffersTheDealersNewerVersionAndItsPageIsWritten)
{
    ASSERT_EQ(PostDealerAdmin(m_server->ports().admin, m_dealerDir.path(), QStringLiteral("version"),
                              {{QStringLiteral("version"), QStringLiteral("2.1.6")},
                               {QStringLiteral("comment"), kComment},
                               {QStringLiteral("isForce"), 0}}),
              200);
    // Set before the window opens, because the box takes its scripted answer as soon as the offer
    // appears.
    m_box.answer = 2;  // not now
    Open(LoginDialogStyle::Classic);
    ASSERT_TRUE(logintest::WaitUntil([&] { return !m_box.texts.empty(); }, 20000));
    EXPECT_EQ(m_box.texts[0], LoadTextRes(61683));
    // Declining the update leaves the login window open.
    EXPECT_EQ(m_dialog->cancels, 0);
    const QByteArray html = configtest::ReadText(Data("updateInfo.html"));
    EXPECT_TRUE(QString::fromUtf8(html).contains(kEscapedComment)) << html.toStdString();
}

}  // namespace
