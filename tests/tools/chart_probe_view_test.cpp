// The chart probe's whole view against a dealer, run as a person runs it
// without a screen.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include "tests/server/dealer_process.h"

namespace {

// Without --shot the view was shown until its window closed: offscreen no
// window closes, so the probe ran on and printed nothing. It prints its
// lines and ends.
TEST(ChartProbeView, OffscreenWithoutAShotPrintsTheStateAndEnds)
{
    dealer::test::DealerProcess dealer;
    ASSERT_TRUE(dealer.Start());
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TRADER_INSTALL_TREE "/trader-window-probe"),
            {QStringLiteral("chart"), QStringLiteral("--dealer"), dealer.dir(), QStringLiteral("view"),
             QStringLiteral("XAUUSD"), QStringLiteral("--print-state")});
    const bool ended = p.waitForFinished(90000);
    if (!ended) p.kill();
    ASSERT_TRUE(ended) << "the probe did not end";
    const QString printed = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(p.exitCode(), 0) << printed.toStdString() << p.readAllStandardError().toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("product XAUUSD\n"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("\nmode 0\n"))) << printed.toStdString();
}

}  // namespace
