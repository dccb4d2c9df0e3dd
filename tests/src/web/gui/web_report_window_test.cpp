// The dealer's https pages in the views: the configured certificate is the
// only one accepted; the report window shows such a page and ends by Escape
// and by its close box.
#include "web/gui/web_report_window.h"
#include "app/config/config.h"
#include "app/lang/lang_public.h"
#include "platform/profile_ini.h"
#include "server/dealer_secrets.h"
#include "tests/support/in_process_dealer.h"
#include "web_views_fixture.h"

#include <QFileInfo>
#include <QTest>
#include <QWebEngineView>

namespace {

class DealerPagesTest : public WebViewTest {
protected:
    void SetUp() override
    {
        WebViewTest::SetUp();
        ASSERT_TRUE(m_dealerDir.isValid() && m_otherDir.isValid());
        ASSERT_NO_FATAL_FAILURE(StartInProcessDealer(m_dealerDir.path(), m_core, m_server));
        m_page = QStringLiteral("https://127.0.0.1:%1/livelist").arg(m_server->ports().web);
        QString error;
        ASSERT_TRUE(dealer::EnsureSecrets(m_otherDir.path(), &error)) << error.toStdString();
        GetLangPublic()->SetLanguage(0);
    }
    void TearDown() override
    {
        TrustCertificate(QString());
        m_server.reset();
        m_core.reset();
        WebViewTest::TearDown();
    }

    void TrustCertificate(const QString& pem)
    {
        const QString ini = GetConfig()->GetServerIniPath();
        QDir().mkpath(QFileInfo(ini).path());
        ASSERT_TRUE(platform::WriteProfileString(QStringLiteral("TLS"), QStringLiteral("cafile"), pem, ini));
        ASSERT_EQ(GetConfig()->GetTrustedCaFile(), pem);
    }

    QTemporaryDir m_dealerDir, m_otherDir;
    std::unique_ptr<dealer::DealerCore> m_core;
    std::unique_ptr<dealer::DealerServer> m_server;
    QString m_page;
};

TEST_F(DealerPagesTest, OnlyTheConfiguredCertificateOpensTheDealersPages)
{
    // Refused first: the engine remembers an accepted certificate for the
    // rest of the program.
    auto* view = MakeView<CReportHtmlView>();
    for (const QString& other : {QString(), dealer::SecretsIn(m_otherDir.path()).tlsCertPath}) {
        ASSERT_NO_FATAL_FAILURE(TrustCertificate(other));
        EXPECT_FALSE(Load(view, m_page)) << other.toStdString();
    }
    ASSERT_NO_FATAL_FAILURE(TrustCertificate(dealer::SecretsIn(m_dealerDir.path()).tlsCertPath));
    EXPECT_TRUE(Load(view, m_page));
    const std::optional<QVariant> text = web_driver::RunJs(view, QStringLiteral("document.body.innerText"));
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->toString().contains(QLatin1String("\"result\""))) << text->toString().toStdString();

    // The report window: its title and size, the page over the client area.
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "close box");
        CDlgWkeReport dialog;
        dialog.m_strUrl = m_page;
        dialog.open();
        ASSERT_NE(dialog.View(), nullptr);
        web_driver::LoadCounter loads(dialog.View());
        ASSERT_TRUE(loads.WaitFor(1));
        EXPECT_TRUE(loads.lastOk);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("报表"));
        EXPECT_EQ(dialog.size(), QSize(1070, 400));
        EXPECT_EQ(dialog.View()->geometry(), dialog.rect());
        EXPECT_TRUE(dialog.isModal());
        if (escape) {
            // Pressed in the page: the window's Escape shortcut takes the key.
            QWidget* page = dialog.View()->focusProxy() ? dialog.View()->focusProxy() : dialog.View();
            QApplication::setActiveWindow(&dialog);
            page->setFocus();
            ASSERT_TRUE(web_driver::WaitUntil([&] { return QApplication::focusWidget() == page; }, 3000));
            web_driver::Pump(100);
            QTest::keyClick(page, Qt::Key_Escape);
        } else {
            dialog.close();
        }
        ASSERT_TRUE(web_driver::WaitUntil([&] { return !dialog.isVisible(); }, 3000));
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
}

}  // namespace
