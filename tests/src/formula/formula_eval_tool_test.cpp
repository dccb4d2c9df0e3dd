// The formula-eval tool refuses bar times it cannot hold, naming the line.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Runs the installed tool once per case on a two-bar CSV whose second time is the one under test.
// A refusal must exit with 1 and report its position on standard error; a time that fits must exit
// with 0.
TEST(FormulaEvalTool, BadBarTimesAreRefusedWithTheirLine)
{
    const QString tool = QStringLiteral(TRADER_INSTALL_TREE "/formula-eval");
    ASSERT_TRUE(QFile::exists(tool));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString source = dir.filePath(QStringLiteral("f.txt"));
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x:close;\n");
    }
    const struct {
        const char* time;
        int exitCode;
    } cases[] = {
        {"nan", 1}, {"-nan", 1}, {"inf", 1}, {"-1", 1}, {"4294967296", 1}, {"1700000000", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        const QString bars = dir.filePath(QStringLiteral("bars.csv"));
        QFile f(bars);
        // The path is the same for each case, so the previous contents must go.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("time,open,high,low,close,volume,amount\n1600000000,1,2,0.5,1.5,10,20\n");
        // This follows the header and a good bar, hence the 3 in "bars.csv:3: " below.
        f.write(QByteArray(c.time) + ",1,2,0.5,1.5,10,20\n");
        f.close();
        QProcess run;
        run.start(tool, {QStringLiteral("--bars"), bars, QStringLiteral("--source"), source});
        ASSERT_TRUE(run.waitForFinished(10000));
        EXPECT_EQ(run.exitCode(), c.exitCode);
        if (c.exitCode != 0) {
            EXPECT_TRUE(run.readAllStandardError().contains("bars.csv:3: ")) << c.time;
        }
    }
}
