/*
 * Exercises the bar cache on disk and the packed list of login servers. Bars are merged into a
 * file below a temporary folder, and the file is then compared byte by byte or decoded again. The
 * reader is given cut and lying bytes, and the merge is run against things that are no cache file,
 * on a second thread so that a hang can be noticed. The server list is built, checked at fixed
 * offsets and parsed back.
 */
#include "libs/marketdata/kline_cache_file.h"
#include "libs/marketdata/login_server_list.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <future>
#include <limits>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace marketdata;
using protocol::market::BarBlock;

namespace {
// A file that cannot be opened gives no bytes, which the comparisons below then report as a wrong
// size or content.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

bool DecodeBytes(const QByteArray& b, KDataCacheFile& out)
{
    return KDataCacheReader().Decode(reinterpret_cast<const uint8_t*>(b.constData()), static_cast<size_t>(b.size()), out);
}
}  // namespace

TEST(KLineCacheFile, WrittenInTheCacheLayoutMergedAndReadBack)
{
    QTemporaryDir dir;
    BarBlock first{0x313031, 5, 0, {{86400, 1, 2, 0.5f, 1.5f, 10, 15}, {172800, 1.5f, 3, 1, 2, 20, 40}}};
    ASSERT_TRUE(MergeIntoCache(dir.path(), true, first));
    // A later batch replaces the bar of the same time and adds a newer one.
    BarBlock second{0x313031, 5, 0, {{172800, 1.5f, 4, 1, 3, 25, 60}, {259200, 3, 3, 3, 3, 1, 3}}};
    // Both batches hold the bar of 172800, so two and two bars make three in the file.
    ASSERT_TRUE(MergeIntoCache(dir.path(), true, second));
    // The flag picks the folder: true writes below Demo and false below Real, and the other one is
    // not even created.
    EXPECT_FALSE(QDir(dir.path() + "/Real").exists());

    const QString path = dir.path() + "/Demo/" + CacheFileName(0x313031, 5);
    // The name holds the code id as eight hex digits and then the kind, so 0x313031 and 5 give
    // 00313031_5.
    EXPECT_TRUE(path.endsWith("K_00313031_5.dat"));
    const QByteArray bytes = ReadAll(path);
    // 52 bytes of header, 20 of section head and three records of 36 make 180.
    ASSERT_EQ(bytes.size(), static_cast<qsizetype>(kCacheHeaderSize + kCacheSectionHeaderSize + 3 * kCacheRecordSize));
    EXPECT_EQ(bytes.left(8), QByteArray("KDCACHE1"));
    KDataCacheFile file;
    ASSERT_TRUE(DecodeBytes(bytes, file));
    // The words checked are the code id, the number of bars (3) and the time of the newest bar.
    EXPECT_EQ(file.headerWords[0], 0x313031u);
    EXPECT_EQ(file.headerWords[3], 3u);
    EXPECT_EQ(file.headerWords[4], 259200u);
    ASSERT_EQ(file.sectionCount, 1);
    ASSERT_EQ(file.sections.size(), 1u);
    const auto& recs = file.sections[0].records;
    ASSERT_EQ(recs.size(), 3u);
    EXPECT_EQ(recs[0].time, 86400u);
    EXPECT_EQ(recs[1].high, 4.0f);
    EXPECT_EQ(recs[1].amount, 60.0f);
    EXPECT_EQ(recs[2].time, 259200u);
    EXPECT_EQ(recs[2].extra, -1);  // the reader's own marks, not the file's
    EXPECT_EQ(recs[2].live, 0);

    // The last argument is 0 and not the file's kind 5, and the file goes all the same.
    RemoveFromCache(dir.path(), true, 0x313031, 0);
    EXPECT_FALSE(QFile::exists(path));
}

// A volume past int32 (a dealer's 3.4e38) was converted with undefined
// behaviour; the word is INT32_MIN, as x86 wrote it.
TEST(KLineCacheFile, VolumeWordOfAnyVolume)
{
    // Fractions are cut towards zero, so -5.9 gives -5. 2147483520 is the largest float below
    // 2^31, as floats lie 128 apart there; the next one no longer fits and gives INT32_MIN, as do
    // NaN and infinity.
    const struct { float volume; int32_t word; } cases[] = {
        {1234.7f, 1234}, {-5.9f, -5}, {0.0f, 0}, {2147483520.0f, 2147483520},
        {2147483648.0f, INT32_MIN}, {3.39615e38f, INT32_MIN}, {-3.0e9f, INT32_MIN},
        {std::numeric_limits<float>::quiet_NaN(), INT32_MIN}, {std::numeric_limits<float>::infinity(), INT32_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(CacheVolumeWord(c.volume), c.word) << c.volume;
}

TEST(KLineCacheFile, ReaderTakesAnyBytes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(MergeIntoCache(dir.path(), false, {7, 1, 0, {{300, 1, 1, 1, 1, 1, 1}, {600, 2, 2, 2, 2, 2, 2}}}));
    const QByteArray whole = ReadAll(dir.path() + "/Real/" + CacheFileName(7, 1));
    KDataCacheFile file;
    EXPECT_FALSE(DecodeBytes(whole.left(51), file));  // not even a header
    struct Case {
        qsizetype size;
        size_t sections, records;
    };
    // The sizes lie on both sides of each boundary: the header ends at 52, the section head at 72
    // and the first record at 108. A part that is cut short is left out, and what came before it
    // is kept.
    for (const Case c : {Case{52, 0, 0}, Case{71, 0, 0}, Case{72, 1, 0}, Case{107, 1, 0}, Case{108, 1, 1},
                         Case{whole.size() - 1, 1, 1}, Case{whole.size(), 1, 2}}) {
        // The same object is decoded into each time, so Decode must clear it first; otherwise the
        // sections would add up from case to case.
        ASSERT_TRUE(DecodeBytes(whole.left(c.size), file)) << c.size;
        EXPECT_EQ(file.sections.size(), c.sections) << c.size;
        if (c.sections) {
            EXPECT_EQ(file.sections[0].records.size(), c.records) << c.size;
        }
    }
    // A header claiming many sections of huge counts reads what is there.
    QByteArray lying = whole;
    lying[40] = '\xff';
    lying[41] = '\xff';
    // The record count is the last four bytes of the section head, low byte first, so ff ff ff 7f
    // reads as 0x7fffffff.
    lying[52 + 16] = '\xff';
    lying[52 + 17] = '\xff';
    lying[52 + 18] = '\xff';
    lying[52 + 19] = '\x7f';
    ASSERT_TRUE(DecodeBytes(lying, file));
    ASSERT_EQ(file.sections.size(), 1u);
    EXPECT_EQ(file.sections[0].records.size(), 2u);
    // The claimed count is kept as it stands, next to the two records that were really there.
    EXPECT_EQ(file.sections[0].declaredCount, 0x7fffffff);
}

namespace {
// The merge logs from its own thread while the handler is global, so the lines need a lock.
std::mutex g_linesMutex;
QStringList g_lines;
void KeepLine(QtMsgType, const QMessageLogContext&, const QString& line)
{
    std::lock_guard lock(g_linesMutex);
    g_lines << line;
}
}  // namespace

// What lies in the cache file's place is not read unless it is a whole cache
// file of ours: the merge never waits on it nor reads it past the cap, logs
// one line and writes the received bars alone in its place.
TEST(KLineCacheFile, AnythingButAWholeCacheFileIsIgnoredAndWrittenAgain)
{
    // The old bars have other times than the received one, so any of them taken over by the merge
    // would show in the final comparison.
    const BarBlock old{7, 5, 0, {{86400, 1, 1, 1, 1, 1, 1}, {172800, 2, 2, 2, 2, 2, 2}}};
    const BarBlock received{7, 5, 0, {{259200, 3, 4, 2, 3, 30, 90}}};
    const QByteArray whole = EncodeCacheFile(old.codeId, old.kind, old.bars);
    QByteArray otherMagic = whole;
    otherMagic[0] = 'X';
    QByteArray trailing = whole + QByteArray(5, '\0');
    const struct Case {
        const char* name;
        std::function<bool(const QString&)> make;
        bool written;  // a folder holding files stays
    } cases[] = {
        {"cut in a record", [&](const QString& p) { return WriteFile(p, whole.left(whole.size() - 7)); }, true},
        {"cut after the header", [&](const QString& p) { return WriteFile(p, whole.left(kCacheHeaderSize)); }, true},
        {"junk", [](const QString& p) { return WriteFile(p, QByteArray(300, '\x5a')); }, true},
        {"another magic", [&](const QString& p) { return WriteFile(p, otherMagic); }, true},
        {"bytes after the records", [&](const QString& p) { return WriteFile(p, trailing); }, true},
        {"a pipe", [](const QString& p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; }, true},
        {"a link to a device", [](const QString& p) { return QFile::link(QStringLiteral("/dev/zero"), p); }, true},
        {"an empty folder", [](const QString& p) { return QDir().mkpath(p); }, true},
        {"a folder with a file", [](const QString& p) { return QDir().mkpath(p) && WriteFile(p + "/kept", "x"); }, false},
        {"200 MiB", [&](const QString& p) {
             // Begins with a whole, valid cache file and is then stretched to 200 MiB, so its
             // first bytes alone do not give it away.
             QFile f(p);
             return f.open(QIODevice::WriteOnly) && f.write(whole) == whole.size() && f.resize(200LL << 20);
         }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        // The merge has not run yet, so the folder must be made here for the obstacle to be put in
        // the file's place.
        ASSERT_TRUE(QDir().mkpath(dir.path() + "/Demo"));
        const QString path = dir.path() + "/Demo/" + CacheFileName(7, 5);
        ASSERT_TRUE(c.make(path));
        {
            std::lock_guard lock(g_linesMutex);
            g_lines.clear();
        }
        const QtMessageHandler previous = qInstallMessageHandler(KeepLine);
        // Runs on another thread so that this one can stop waiting after ten seconds if the merge
        // blocks on the pipe.
        auto merged = std::async(std::launch::async, [&] { return MergeIntoCache(dir.path(), true, received); });
        const bool ended = merged.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        if (!ended) {
            // A reader blocked on the pipe: a writer that comes and goes lets it go.
            const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
            // Opened without blocking, the pipe gives an error when nobody reads it, so there may
            // be nothing to close. If a reader is there, the close shows it the end of the file.
            if (fd >= 0) ::close(fd);
        }
        // The merge has to be over before the handler is put back and before an ASSERT can leave:
        // the future of std::async waits in its destructor, so leaving with a blocked merge would
        // hang the test.
        const bool ok = merged.get();
        qInstallMessageHandler(previous);
        ASSERT_TRUE(ended) << "the merge waited on the file";
        EXPECT_EQ(ok, c.written);
        {
            std::lock_guard lock(g_linesMutex);
            EXPECT_EQ(g_lines.filter(path).size(), 1) << g_lines.join('\n').toStdString();
        }
        // A folder that holds a file is not replaced: the merge reports false and the folder
        // stays.
        if (!c.written) {
            EXPECT_TRUE(QFileInfo(path).isDir());
            continue;
        }
        const QFileInfo written(path);
        // isFile looks through a link, so isSymLink is asked as well: the link itself must have
        // been replaced, not written through.
        ASSERT_TRUE(written.isFile() && !written.isSymLink());
        EXPECT_EQ(ReadAll(path), EncodeCacheFile(7, 5, received.bars));
    }
}

TEST(LoginServerList, LayoutAndLimits)
{
    const QString longHost(1024, QLatin1Char('h'));
    const QByteArray block = BuildLoginServerList(true, {{1, "127.0.0.1", 17003}, {1, longHost, 5}});
    // Three 32-bit words and then 2056 bytes for each server: a number, 2048 bytes of host name
    // and the port.
    ASSERT_EQ(block.size(), 12 + 2 * 2056);
    EXPECT_EQ(block.left(12).toHex(), QByteArray("02000000" "01000000" "02000000"));
    // The host name is UTF-16 with the low byte first, so its first character 1 is 31 00.
    EXPECT_EQ(block.mid(12, 6).toHex(), QByteArray("01000000" "3100"));
    // The port follows the 4 bytes of number and 2048 of name: 17003 is 0x426b, stored as 6b 42 00
    // 00.
    EXPECT_EQ(block.mid(12 + 2052, 4).toHex(), QByteArray("6b420000"));
    bool demo = false;
    std::vector<ServerEntry> entries;
    ASSERT_TRUE(ParseLoginServerList(block, &demo, &entries));
    EXPECT_TRUE(demo);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], (ServerEntry{1, "127.0.0.1", 17003}));
    // The name field has 1024 UTF-16 units, and a name of just that length is already too long.
    // The entry itself stays in the list with an empty host.
    EXPECT_TRUE(entries[1].host.isEmpty());  // too long to be copied
    // A block one byte short of its entries is refused, and so is one shorter than the 12 bytes of
    // its head.
    EXPECT_FALSE(ParseLoginServerList(block.left(block.size() - 1), &demo, &entries));
    EXPECT_FALSE(ParseLoginServerList(QByteArray(8, '\0'), &demo, &entries));
}
