// The log upload's own steps over a temporary log folder: which daily logs
// are collected, the zip's entries, the masked customer number, and the
// cases in which nothing is sent.
#include "shell/log_upload.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unzip.h>

#include <map>

namespace {

// Runs the log functions on temporary folders with a fixed date in place of the clock, so file
// names and the age limit come out the same on each run. The helpers make day names, write files
// and read a finished zip back through minizip. Each folder test first lays out its files, then
// calls the function and compares names, bytes or result codes. The sending test stays with inputs
// that must be turned down, so it needs no server.
const QDate kToday(2026, 3, 9);

// Plain integers go into the name, so nothing is padded: offset 0 gives 2026-3-9 and offset 9
// gives 2026-2-28.
QString DayStem(int offset)
{
    const QDate d = kToday.addDays(-offset);
    return QStringLiteral("%1-%2-%3").arg(d.year()).arg(d.month()).arg(d.day());
}

// The folder must exist already. A failed open returns only from this helper; the test that called
// it records the failure and runs on.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Entry name -> contents of a zip.
std::map<QString, QByteArray> ReadZip(const QString& path)
{
    std::map<QString, QByteArray> out;
    unzFile zip = unzOpen64(QFile::encodeName(path).constData());
    // A zip that cannot be opened yields an empty map, which the caller notices through its entry
    // count.
    if (!zip)
        return out;
    for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
        char name[256] = {};
        unz_file_info64 info{};
        unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        // The buffer is sized from the entry's own header, so the whole content arrives in one
        // read.
        QByteArray data(qsizetype(info.uncompressed_size), '\0');
        unzOpenCurrentFile(zip);
        unzReadCurrentFile(zip, data.data(), unsigned(data.size()));
        unzCloseCurrentFile(zip);
        out[QString::fromUtf8(name)] = data;
    }
    unzClose(zip);
    return out;
}

// Three files are not enough to stop. With single files on days 1, 4, 6, 8 and 9, the fourth, from
// day 8, ends the search and day 9 is left out. Days 10 and 11 are already too old.
TEST(LogUploadTest, CollectsTheNewestDailyLogsAndStopsOnceMoreThanThreeAreFound)
{
    const struct {
        const char* name;
        std::vector<int> daysWithBoth;  // day offsets with both files
        std::vector<int> daysWithMain;  // day offsets with only <date>.txt
        QStringList expected;
    } cases[] = {
        {"today only", {0}, {}, {DayStem(0) + ".txt", DayStem(0) + "_con.txt"}},
        {"three days of two files: stops after the second day",
         {0, 1, 2},
         {},
         {DayStem(0) + ".txt", DayStem(0) + "_con.txt", DayStem(1) + ".txt", DayStem(1) + "_con.txt"}},
        {"gaps and single files until the count passes three",
         {},
         {1, 4, 6, 8, 9},
         {DayStem(1) + ".txt", DayStem(4) + ".txt", DayStem(6) + ".txt", DayStem(8) + ".txt"}},
        {"nothing in the last ten days", {}, {10, 11}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        for (int day : c.daysWithBoth) {
            WriteFile(dir.filePath(DayStem(day) + ".txt"), "a");
            WriteFile(dir.filePath(DayStem(day) + "_con.txt"), "b");
        }
        for (int day : c.daysWithMain)
            WriteFile(dir.filePath(DayStem(day) + ".txt"), "c");
        // List equality also checks the order: newest day first, and the plain file before its
        // _con partner.
        EXPECT_EQ(logupload::CollectLogFiles(dir.path(), kToday), c.expected);
    }
}

TEST(LogUploadTest, OnlyRegularFilesOfOurOwnFolderCount)
{
    QTemporaryDir dir, outside;
    // Names without leading zeros: 2026-3-9.txt, never 2026-03-09.txt.
    WriteFile(dir.filePath(QStringLiteral("2026-03-09.txt")), "padded");
    // A folder with today's exact log name must be passed over, which a mere test for existence
    // would not do.
    ASSERT_TRUE(QDir(dir.path()).mkdir(DayStem(0) + ".txt"));
    WriteFile(outside.filePath(QStringLiteral("secret")), "not a log");
    // This link has a valid log name but leads out of the folder; following it would pack a file
    // that is no log.
    ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("secret")), dir.filePath(DayStem(0) + "_con.txt")));
    WriteFile(dir.filePath(DayStem(1) + ".txt"), "yesterday");
    EXPECT_EQ(logupload::CollectLogFiles(dir.path(), kToday), QStringList{DayStem(1) + ".txt"});
}

TEST(LogUploadTest, ZipsTheFilesAsLogEntries)
{
    QTemporaryDir dir;
    const QByteArray big(200000, 'x');
    WriteFile(dir.filePath(QStringLiteral("2026-3-9.txt")), "line one\n");
    WriteFile(dir.filePath(QStringLiteral("2026-3-9_con.txt")), big);
    const QString zip = dir.filePath(QStringLiteral("out.zip"));
    // The target already exists as an empty file, so zipping has to work over it.
    WriteFile(zip, {});
    QString error;
    ASSERT_TRUE(logupload::ZipLogFiles(dir.path(), {QStringLiteral("2026-3-9.txt"), QStringLiteral("2026-3-9_con.txt")},
                                       zip, &error))
        << error.toStdString();
    const auto entries = ReadZip(zip);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries.at(QStringLiteral("log/2026-3-9.txt")), QByteArray("line one\n"));
    EXPECT_EQ(entries.at(QStringLiteral("log/2026-3-9_con.txt")), big);

    // One source file that does not exist fails the whole call and leaves a text in the error.
    EXPECT_FALSE(logupload::ZipLogFiles(dir.path(), {QStringLiteral("gone.txt")}, zip, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(LogUploadTest, NothingIsSentWithoutLogsOrWithoutAnHttpsAddress)
{
    QTemporaryDir logs, temp;
    logupload::Inputs in;
    in.logDir = logs.path();
    in.today = kToday;
    in.tempDir = temp.path();
    in.customerNo = "13800000000";
    // An address that would fail at once if anything were sent.
    in.baseUrl = QStringLiteral("https://127.0.0.1:1");
    // The address is acceptable here, so the empty log folder alone decides the result.
    logupload::Outcome out = logupload::UploadLogs(in);
    EXPECT_EQ(out.result, logupload::Result::NoLogs);
    EXPECT_EQ(out.transferCode, 0);

    // With one log present, the address check is what stops the upload in the loop below.
    WriteFile(logs.filePath(DayStem(0) + ".txt"), "x");
    for (const char* url : {"", "http://127.0.0.1:1", "ftp://127.0.0.1"}) {
        in.baseUrl = QString::fromLatin1(url);
        out = logupload::UploadLogs(in);
        EXPECT_EQ(out.result, logupload::Result::NoAddress) << url;
        EXPECT_EQ(out.transferCode, 0) << url;
    }
    EXPECT_TRUE(QDir(temp.path()).isEmpty()) << "no zip left behind";
}

TEST(LogUploadTest, TheCustomerNumberShowsOnlyItsEnds)
{
    // From five characters up, two stay at each end and the rest become stars: 11 digits give 7
    // stars, 5 give one. Four characters would be shown whole by that rule, so they are all
    // masked.
    const std::pair<const char*, const char*> cases[] = {
        {"13800000000", "13*******00"}, {"12345", "12*45"}, {"1234", "****"}, {"", ""}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(logupload::MaskCustomerNo(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
}

}  // namespace
