/*
 * Checks the log writer by writing lines into a temporary data directory and reading the whole
 * file back. The data directory, file name and level are shared by the whole process, so SetUp
 * sets them for each fixture test and TearDown resets the directory and the level. Lines() splits
 * the file into lines and Message() checks and strips the prefix, which leaves the tests to
 * compare plain text. The phone masking test at the end touches no file.
 */
#include "app/log/log_writer.h"

#include "platform/app_paths.h"
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <thread>
#include <vector>

namespace {

class LogWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The directory is redirected before the log folder is made and the name is set. The
        // folder has to be made here because the writer does not create it, and level 5 lets
        // levels 1 to 5 through.
        ASSERT_TRUE(m_dir.isValid());
        platform::SetDataDirForTesting(m_dir.path());
        ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("log")));
        ASSERT_TRUE(SetLogFileName(QStringLiteral("2018-5-3.txt")));
        SetLogLevel(5);
    }
    void TearDown() override
    {
        // Logging is turned off before the directory override goes, so no line can land in the
        // normal data directory in between.
        SetLogLevel(0);
        platform::SetDataDirForTesting(QString());
    }

    QStringList Lines() const
    {
        // A file that cannot be opened gives an empty list, just like a file without lines, so
        // tests assert the size before they index.
        QFile file(GetLogFilePath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        // "a\nb\n" splits into "a", "b" and an empty piece. Removing that piece also proves that
        // the last line was finished.
        EXPECT_EQ(lines.takeLast(), QString());  // every line ends in "\n"
        return lines;
    }
    // The message after the fixed-form prefix.
    static QString Message(const QString& line)
    {
        // Level, process and thread id in hex, then date and time with three digits of
        // milliseconds. The closing blank belongs to the prefix.
        static const QRegularExpression prefix(
            QStringLiteral(R"(^\[\d+\] \[0x[0-9a-f]+:0x[0-9a-f]+\] \[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} \d{3}\] )"));
        const auto m = prefix.match(line);
        EXPECT_TRUE(m.hasMatch()) << line.toStdString();
        // Without a match the captured length is 0, so the whole line comes back and the caller's
        // comparison shows it.
        return line.mid(m.capturedLength());
    }

    QTemporaryDir m_dir;
};

TEST_F(LogWriterTest, LineHasLevelIdsAndLocalTime)
{
    const platform::LocalTime before = platform::LocalTimeNow();
    EXPECT_GT(WriteLog(3, "It is %s...", "starting"), 0);
    const QStringList lines = Lines();
    ASSERT_EQ(lines.size(), 1);
    // Only the year is compared by value, as the clock moves on between the two calls; Message()
    // checks the form of the rest.
    const QString expectedStart = QString::asprintf("[3] [0x%x:0x%x] [%d-", platform::CurrentProcessId(),
                                                    platform::CurrentThreadId(), before.year);
    EXPECT_TRUE(lines[0].startsWith(expectedStart)) << lines[0].toStdString();
    EXPECT_EQ(Message(lines[0]), QStringLiteral("It is starting..."));
    EXPECT_EQ(GetLogFilePath(), platform::DataPath(QStringLiteral("log/2018-5-3.txt")));
}

TEST_F(LogWriterTest, MessageIsWrittenAsText)
{
    // The argument holds percent signs of its own. They must survive, which fails if the finished
    // message is used as a format a second time.
    WriteLog(1, "url=%s", "a%20b%s%n");
    WriteLogText(1, QStringLiteral("100% done %d"));
    WriteLogText(1, QStringLiteral("价格 1.2345"));
    WriteLog(1, "%d items, %.2f", 42, 1.5);
    const QStringList lines = Lines();
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(Message(lines[0]), QStringLiteral("url=a%20b%s%n"));
    EXPECT_EQ(Message(lines[1]), QStringLiteral("100% done %d"));
    EXPECT_EQ(Message(lines[2]), QStringLiteral("价格 1.2345"));
    EXPECT_EQ(Message(lines[3]), QStringLiteral("42 items, 1.50"));
}

TEST_F(LogWriterTest, OnlyFirstQvBecomesYq)
{
    // Only the first pair is replaced, even when another follows directly: "QVQV" becomes "YQQV".
    WriteLogText(1, QStringLiteral("QVQV and QV, qv"));
    WriteLog(1, "none here: Q V");
    const QStringList lines = Lines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(Message(lines[0]), QStringLiteral("YQQV and QV, qv"));
    EXPECT_EQ(Message(lines[1]), QStringLiteral("none here: Q V"));
}

TEST_F(LogWriterTest, LevelFiltersLines)
{
    // The limit is inclusive: at 3, level 3 is written and level 4 is dropped with a return of 0.
    SetLogLevel(3);
    EXPECT_EQ(GetLogLevel(), 3);
    WriteLog(1, "one");
    WriteLog(3, "three");
    EXPECT_EQ(WriteLog(4, "four"), 0);
    WriteLogText(5, QStringLiteral("five"));

    // The login click may set 0: nothing at all is written from then on.
    SetLogLevel(0);
    EXPECT_EQ(WriteLog(1, "after login"), 0);
    // Level 0 is not above the limit 0, so a bare comparison would let this line through. The
    // count of two below shows that it is dropped as well.
    WriteLog(0, "level zero");
    WriteLogText(1, QStringLiteral("text after login"));

    const QStringList lines = Lines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(Message(lines[0]), QStringLiteral("one"));
    EXPECT_EQ(Message(lines[1]), QStringLiteral("three"));
}

TEST_F(LogWriterTest, NameWithoutDotIsRefused)
{
    const QString before = GetLogFilePath();
    EXPECT_FALSE(SetLogFileName(QStringLiteral("abc")));
    EXPECT_FALSE(SetLogFileName(QString()));
    // A refused name leaves the earlier one in force, so logging goes on in the same file.
    EXPECT_EQ(GetLogFilePath(), before);
}

TEST_F(LogWriterTest, MissingLogFolderDropsLinesAndCreatesNothing)
{
    ASSERT_TRUE(QDir(m_dir.path() + QStringLiteral("/log")).removeRecursively());
    EXPECT_EQ(WriteLog(1, "lost"), 0);
    WriteLogText(1, QStringLiteral("lost too"));
    EXPECT_FALSE(QDir(m_dir.path() + QStringLiteral("/log")).exists());
}

TEST_F(LogWriterTest, LongLinesAreCutAtTheirLimit)
{
    // The prefix length varies with the digits of the process and thread ids, so it is measured:
    // the line's length less the 5 characters of "probe".
    WriteLogText(1, QStringLiteral("probe"));
    const qsizetype prefix = Lines().at(0).size() - 5;

    const std::string longText(5000, 'x');
    WriteLog(1, "%s", longText.c_str());
    WriteLogText(1, QString::fromStdString(longText));
    // Put a surrogate pair across the cut (the 4094th character): it goes whole.
    const qsizetype pad = 4000 + (4093 - prefix - 4000) % 2;
    // Each of these characters takes two QChars, so 100 of them add 200 and run well past the
    // limit.
    QString emoji;
    for (int i = 0; i < 100; ++i)
        emoji += QString::fromUtf8("\xF0\x9F\x98\x80");
    WriteLogText(1, QString(pad, QLatin1Char('y')) + emoji);

    const QStringList lines = Lines();
    ASSERT_EQ(lines.size(), 4);
    // Limits count the line feed and the terminator.
    EXPECT_EQ(lines[1].size() + 2, 3072);
    // 4094 characters are kept; with line feed and terminator that makes 4096.
    EXPECT_EQ(lines[2].size() + 2, 4096);
    // One less than the line above: the pair that would be split is left out whole, so 4093
    // characters remain.
    EXPECT_EQ(lines[3].size() + 2, 4095);
    EXPECT_TRUE(lines[3].back().isLowSurrogate());
}

TEST_F(LogWriterTest, ThreadsWriteWholeLinesInTheirOwnOrder)
{
    constexpr int kThreads = 4;
    constexpr int kLines = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value, because the loop changes it while the threads run.
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                WriteLog(2, "thread %d line %d %s", t, i, std::string(200, char('a' + t)).c_str());
        });
    }
    // All writers must be done before the file is read, or the line count would be short.
    for (auto& thread : threads)
        thread.join();

    const QStringList lines = Lines();
    ASSERT_EQ(lines.size(), kThreads * kLines);
    // The next line number expected from each thread. Threads may interleave, but the numbers of
    // one thread must rise by one without gaps.
    std::vector<int> next(kThreads, 0);
    // One captured letter and 199 repeats make the 200 written, so text from another thread inside
    // a line breaks the match.
    static const QRegularExpression body(QStringLiteral(R"(^thread (\d) line (\d+) ([a-d])\3{199}$)"));
    for (const QString& line : lines) {
        const auto m = body.match(Message(line));
        ASSERT_TRUE(m.hasMatch()) << line.toStdString();
        const int t = m.captured(1).toInt();
        EXPECT_EQ(m.captured(3).at(0).unicode(), u'a' + t);
        EXPECT_EQ(m.captured(2).toInt(), next[t]++);
    }
}


TEST_F(LogWriterTest, QtMessagesReachTheLogAtTheirLevels)
{
    InstallQtMessageLog();
    // Warnings are logged at level 1, infos at 4 and debug messages at 5, so a limit of 4 drops
    // only the last.
    SetLogLevel(4);
    qWarning("store file is locked");
    qInfo("pushed %d quotes", 3);
    qDebug("trace only at level 5");
    // Passing null brings back Qt's default handler, so messages from later tests do not go to the
    // log.
    qInstallMessageHandler(nullptr);
    const QStringList lines = Lines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QLatin1String("[1] ")));
    EXPECT_EQ(Message(lines[0]), QStringLiteral("store file is locked"));
    EXPECT_TRUE(lines[1].startsWith(QLatin1String("[4] ")));
    EXPECT_EQ(Message(lines[1]), QStringLiteral("pushed 3 quotes"));
}

TEST(LogMasks, PhoneKeepsItsFirstThreeAndLastTwoCharacters)
{
    // Eleven characters keep three and two around six stars; six characters leave one star. At
    // five or fewer the kept parts would show everything, so all of them become stars.
    const std::pair<const char*, const char*> cases[] = {
        {"13886000000", "138******00"}, {"123456", "123*56"}, {"12345", "*****"}, {"", ""}};
    for (auto [phone, masked] : cases)
        EXPECT_EQ(MaskPhone(phone), masked) << phone;
}

}  // namespace
