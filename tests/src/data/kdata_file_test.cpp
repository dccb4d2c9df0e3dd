#include "data/kdata_file.h"

#include "app/log/log_writer.h"
#include "platform/app_paths.h"
#include "tests/support/kdata_cache_stand_in_reader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <vector>

#include <sys/stat.h>

namespace {

// A constant "now" lets the age limit be tested to the second.
constexpr int64_t kNow = 1800000000;

// The outer list holds the sections, each inner list the times of that section's bars.
std::vector<uint8_t> CacheFile(const std::vector<std::vector<uint32_t>>& sections)
{
    return StandInCacheReader::CacheFile(sections);
}

class KDataFileTest : public ::testing::Test {
protected:
    // The data folder is redirected and its log folder created before the log file is named, so
    // the log lands in the temporary folder. The level is raised for the messages checked below
    // and restored afterwards, as it is shared by the process.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        platform::SetDataDirForTesting(m_dir.path());
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("log")));
        ASSERT_TRUE(SetLogFileName(QStringLiteral("kdata-test.txt")));
        m_savedLevel = GetLogLevel();
        SetLogLevel(5);
        m_cache.SetDirectory(Path(QStringLiteral("KData")));
        m_cache.SetReader(&m_reader);
        m_cache.SetClock([] { return kNow; });
    }
    void TearDown() override
    {
        SetLogLevel(m_savedLevel);
        platform::SetDataDirForTesting(QString());
    }
    QString Path(const QString& relative) const { return m_dir.path() + QLatin1Char('/') + relative; }
    void Write(const QString& relative, const std::vector<uint8_t>& bytes)
    {
        QDir().mkpath(QFileInfo(Path(relative)).path());
        QFile f(Path(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    }
    bool Exists(const QString& relative) const { return QFile::exists(Path(relative)); }
    QString Log() const
    {
        // A log that cannot be opened reads as empty text.
        QFile f(GetLogFilePath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir m_dir;
    // Declared before m_cache, which is given its address, and so destroyed after it.
    StandInCacheReader m_reader;
    CKDataFile m_cache;
    int m_savedLevel = 0;
};

TEST_F(KDataFileTest, DeletesFilesWithABar180DaysOldOrOlder)
{
    // A bar of exactly the maximum age counts as old; K_young, one second newer, stays.
    const uint32_t oldest = kNow - CKDataFile::kMaxAgeSeconds;
    // The old bar is the second one of the second section, so the search has to go past the first
    // section. The log line with index=1, num=2 refers to this section.
    Write("KData/Real/K_old", CacheFile({{kNow - 100}, {kNow - 50, oldest}}));
    Write("KData/Real/K_young", CacheFile({{oldest + 1, kNow}}));
    Write("KData/Demo/K_old", CacheFile({{oldest - 86400}}));
    Write("KData/Demo/K_empty", CacheFile({}));
    Write("KData/Demo/other", CacheFile({{oldest}}));  // not a cache file name
    // A folder is left alone even though its name fits the pattern.
    QDir().mkpath(Path("KData/Real/K_folder"));

    m_cache.DeleteOldKData();

    EXPECT_FALSE(Exists("KData/Real/K_old"));
    EXPECT_TRUE(Exists("KData/Real/K_young"));
    EXPECT_FALSE(Exists("KData/Demo/K_old"));
    EXPECT_TRUE(Exists("KData/Demo/K_empty"));
    EXPECT_TRUE(Exists("KData/Demo/other"));
    EXPECT_TRUE(Exists("KData/Real/K_folder"));
    const QString log = Log();
    EXPECT_TRUE(log.contains(QStringLiteral("KDataDecode: clear real file OK. filename=K_old")));
    EXPECT_TRUE(log.contains(QStringLiteral("KDataDecode: clear demo file OK. filename=K_old")));
    EXPECT_TRUE(log.contains(QStringLiteral("KDataDecode: find old data, real=1, ntime=%1, filename=K_old").arg(oldest)));
    EXPECT_TRUE(log.contains(QStringLiteral("KDataDecode: section index=1, num=2, file=")));
    EXPECT_EQ(log.count(QStringLiteral("find old data, real=1")), 1);  // the first old bar only
    EXPECT_FALSE(log.contains(QStringLiteral("K_young.")));
}

TEST_F(KDataFileTest, MissingFoldersAndShortFiles)
{
    m_cache.DeleteOldKData();  // no KData at all
    QDir().mkpath(Path("KData/Real"));
    m_cache.DeleteOldKData();  // Real empty, Demo missing

    // Files cut short: decoded as far as they go, kept unless an old bar was read.
    auto recent = CacheFile({{kNow, kNow, kNow}, {kNow}});
    // 52 + 20 bytes come before the first 36-byte record, and 10 bytes of the second follow. One
    // whole record can be read.
    recent.resize(52 + 20 + 36 + 10);
    auto oldFirst = CacheFile({{kNow - CKDataFile::kMaxAgeSeconds, kNow}});
    // The single whole record is the old one, which is enough to delete the file although the rest
    // is cut off.
    oldFirst.resize(52 + 20 + 36 + 5);
    Write("KData/Real/K_recent", recent);
    Write("KData/Real/K_oldfirst", oldFirst);
    Write("KData/Real/K_tiny", {1, 2, 3});
    Write("KData/Real/K_zero", {});

    // False reports the short file, yet what was decoded before the cut remains in LastDecoded().
    EXPECT_FALSE(m_cache.KDataDecode(true, QStringLiteral("K_recent")));
    EXPECT_EQ(m_cache.LastDecoded().sections.size(), 1u);
    EXPECT_EQ(m_cache.LastDecoded().sections[0].records.size(), 1u);
    EXPECT_FALSE(m_cache.KDataDecode(true, QStringLiteral("K_missing")));
    EXPECT_TRUE(Log().contains(QStringLiteral("KDataDecode: read file error.")));

    m_cache.DeleteOldKData();
    EXPECT_TRUE(Exists("KData/Real/K_recent"));
    EXPECT_FALSE(Exists("KData/Real/K_oldfirst"));
    // No bar could be read from these two, so there is no evidence of age and they stay.
    EXPECT_TRUE(Exists("KData/Real/K_tiny"));
    EXPECT_TRUE(Exists("KData/Real/K_zero"));

    // Clear() also forgets the directory, so the file written next survives although its bar is
    // ancient.
    m_cache.Clear();
    EXPECT_TRUE(m_cache.LastDecoded().sections.empty());
    Write("KData/Real/K_old", CacheFile({{1}}));
    m_cache.DeleteOldKData();  // no directory after Clear
    EXPECT_TRUE(Exists("KData/Real/K_old"));
}

// Each entry would trap a plain read: a FIFO without a writer blocks on opening, the 200 MB file
// would have to be loaded, and the link leads to a device that never ends.
TEST_F(KDataFileTest, SpecialAndHugeFilesAreRefusedWithoutWaiting)
{
    QDir().mkpath(Path("KData/Real"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path("KData/Real/K_fifo")).constData(), 0600), 0);
    QFile huge(Path("KData/Real/K_huge"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // Sets the length without writing 200 MB of data.
    ASSERT_TRUE(huge.resize(200LL << 20));
    huge.close();
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), Path("KData/Real/K_zero")));

    for (const char* name : {"K_fifo", "K_huge", "K_zero"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(m_cache.KDataDecode(true, QString::fromLatin1(name)));
        EXPECT_TRUE(m_cache.LastDecoded().sections.empty());
    }
    EXPECT_TRUE(Log().contains(QStringLiteral("KDataDecode: read file error. file=")));
}

TEST_F(KDataFileTest, FailedDeleteIsLoggedAndWithoutReaderFilesStay)
{
    Write("KData/Demo/K_vanishing", CacheFile({{1000}}));
    // The file disappears between reading and deleting it.
    m_reader.onDecode = [this] { QFile::remove(Path("KData/Demo/K_vanishing")); };
    m_cache.DeleteOldKData();
    EXPECT_TRUE(Log().contains(QStringLiteral("KDataDecode: clear demo file Fail. filename=K_vanishing")));

    // The hook is removed so that the next clean-up decodes normally.
    m_reader.onDecode = nullptr;
    Write("KData/Real/K_old", CacheFile({{1000}}));
    // This cache is given neither reader nor clock. It falls back on the registered reader, and a
    // bar at second 1000 of 1970 is old by any real clock.
    CKDataFile unread;
    unread.SetDirectory(Path(QStringLiteral("KData")));
    // Without a reader the age cannot be known, so the file must stay.
    RegisterKDataCacheReader(nullptr);
    unread.DeleteOldKData();
    EXPECT_TRUE(Exists("KData/Real/K_old"));
    // The same object now deletes the file, so the registered reader is looked up at clean-up time
    // and not fixed at construction.
    RegisterKDataCacheReader(&m_reader);
    unread.DeleteOldKData();
    EXPECT_FALSE(Exists("KData/Real/K_old"));
    // m_reader goes away with the fixture and must not stay registered.
    RegisterKDataCacheReader(nullptr);
}

}  // namespace
