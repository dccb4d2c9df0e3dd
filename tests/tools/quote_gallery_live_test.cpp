// The quote gallery's live check against a dealer, run as a person runs it.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "tests/server/dealer_process.h"

namespace {

// The quote gallery's live buy of a product whose tile lies below the first
// screen of its list: the tool scrolls to it and the dealer fills the buy.
TEST(QuoteGalleryLive, BuysAProductBelowTheFirstScreen)
{
    dealer::test::DealerProcess dealer;
    QString account, password;
    ASSERT_TRUE(dealer.CreateAccount(&account, &password));
    ASSERT_TRUE(dealer.Start({QStringLiteral("--extra-products"), QStringLiteral("40")}));
    QTemporaryDir out;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TRADER_INSTALL_TREE "/trader-gallery"),
            {QStringLiteral("--only"), QStringLiteral("quote"), QStringLiteral("--out"), out.path(), QStringLiteral("--dealer"), dealer.dir(), QStringLiteral("--account"),
             account, QStringLiteral("--password"), password, QStringLiteral("--buy"), QStringLiteral("G013"),
             QStringLiteral("--lots"), QStringLiteral("0.1")});
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString printed = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(p.exitCode(), 0) << printed.toStdString() << p.readAllStandardError().toStdString();
    EXPECT_TRUE(printed.contains(QRegularExpression(QStringLiteral("position \\d+: buy G013 .* 0\\.10 lots at"))))
        << printed.toStdString();
}

}  // namespace
