// The window probe's web version mode against trader-dealer as a program: the dealer's
// default version answer read into what the login window is handed, and
// its page written in the probe's own data folder.
#include "tests/server/dealer_process.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

namespace {

// Asks a freshly started dealer, whose version nobody has set, for its answer through the window
// probe and follows the result from the printed fields to the page on disk. No account is needed,
// so the probe gets the dealer's folder and nothing to log in with. The probe prints the data
// folder it used, and the page must lie directly in it.
TEST(WebProbeVersionTest, PrintsTheDealersDefaultVersionAnswerAndWritesItsPage)
{
    dealer::test::DealerProcess dealer;
    ASSERT_TRUE(dealer.Start());
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess probe;
    probe.setProcessEnvironment(env);
    probe.start(QStringLiteral(TRADER_INSTALL_TREE "/trader-window-probe"),
                {QStringLiteral("web"), QStringLiteral("--dealer"), dealer.dir(), QStringLiteral("version")});
    ASSERT_TRUE(probe.waitForFinished(60000));
    const QString out = QString::fromUtf8(probe.readAllStandardOutput());
    EXPECT_EQ(probe.exitCode(), 0) << out.toStdString() << probe.readAllStandardError().toStdString();
    // The default answer has no address, so "url: " is followed at once by the line end.
    EXPECT_TRUE(out.contains(QStringLiteral("version: 1.0.0\nforce: 0\nurl: \npage: "))) << out.toStdString();

    const QRegularExpressionMatch data = QRegularExpression(QStringLiteral("data: ([^\n]+)")).match(out);
    ASSERT_TRUE(data.hasMatch()) << out.toStdString();
    QDir kept(data.captured(1));
    // The probe leaves its data folder behind. The guard is set as soon as the folder is known, so
    // a later failed assertion still removes it.
    const auto removeKept = qScopeGuard([&] { kept.removeRecursively(); });
    const QRegularExpressionMatch page = QRegularExpression(QStringLiteral("page: ([^\n]+)")).match(out);
    ASSERT_TRUE(page.hasMatch()) << out.toStdString();
    EXPECT_EQ(page.captured(1), kept.filePath(QStringLiteral("updateInfo.html")));
    QFile html(page.captured(1));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    EXPECT_TRUE(html.readAll().contains("<span lang=EN-US>\r\n1.0.0</span>"));
}

}  // namespace
