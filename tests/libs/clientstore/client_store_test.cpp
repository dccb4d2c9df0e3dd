/*
 * Exercises the per-account store through its public calls, on real files in the temporary data
 * directory the fixture sets up for each test. A typical test opens an account, saves blobs by
 * type or by layout name and reads them back, often asking for the size with a null buffer first.
 * Others put broken, locked or foreign files in the store's place, or kill a writing process, and
 * check what the next open gives. The store's calls return 1 when done and 0 when refused or when
 * nothing is found. The process and permission calls need a POSIX system.
 */
#include "libs/clientstore/client_store.h"

#include "app/config_blobs/config_blob_io.h"
#include "platform/file_aside.h"
#include "tests/libs/clientstore/client_store_fixture.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using ClientStoreTest = ClientStoreFixture;

// A load with a null buffer only reports the size, and a second load with memory of that size
// fetches the bytes. The return value, not the size, tells a missing blob from an empty one.
TEST_F(ClientStoreTest, TwoCallProtocolAndRoundTrip)
{
    ASSERT_EQ(m_store->OpenDb(QStringLiteral("8001234")), 1);
    int size = -1;
    EXPECT_EQ(m_store->LoadUserConfigParamBlobInfo(4, nullptr, size), 0);

    const std::vector<unsigned char> data = {1, 2, 3, 4, 5, 6, 7};
    ASSERT_EQ(m_store->SavUserConfigParamBlobInfo(4, data.data(), 7), 1);
    ASSERT_EQ(m_store->LoadUserConfigParamBlobInfo(4, nullptr, size), 1);
    EXPECT_EQ(size, 7);
    std::vector<unsigned char> buf(7);
    // The size goes in as the room in the buffer: with 3 announced, bytes 1 to 3 arrive and the
    // other four keep their zeros.
    int small = 3;
    EXPECT_EQ(m_store->LoadUserConfigParamBlobInfo(4, buf.data(), small), 1);  // what fits
    EXPECT_EQ(small, 3);
    EXPECT_EQ(buf, (std::vector<unsigned char>{1, 2, 3, 0, 0, 0, 0}));
    ASSERT_EQ(m_store->LoadUserConfigParamBlobInfo(4, buf.data(), size), 1);
    EXPECT_EQ(buf, data);

    // An empty blob exists with size 0.
    ASSERT_EQ(m_store->SavUserConfigParamBlobInfo(113, nullptr, 0), 1);
    ASSERT_EQ(m_store->LoadUserConfigParamBlobInfo(113, nullptr, size), 1);
    EXPECT_EQ(size, 0);
}

// The full-screen flag: saved as a 128-byte buffer holding a decimal text,
// read back in one call into a 128-byte buffer announced as 127 bytes.
TEST_F(ClientStoreTest, FullScreenFlagReadInOneCallWithAShortBuffer)
{
    ASSERT_EQ(m_store->OpenDb(QStringLiteral("u1")), 1);
    unsigned char saved[128] = {};
    // Copies the digit and its terminating zero; the other 126 bytes are zero already.
    std::memcpy(saved, "1", 2);
    ASSERT_EQ(m_store->SavUserLayoutBlobInfo(DB_CONFIG_FULLSCREEN, QStringLiteral("fullscreen"), 0, 0, saved, 128), 1);

    unsigned char buffer[128];
    // A filler that differs from the saved zeros, so a byte the load did not write can be told
    // from one it did.
    std::memset(buffer, 0xAA, sizeof buffer);
    int size = 127;
    // 127 of the 128 saved bytes fit. The text still ends properly because its terminating zero is
    // the second byte.
    ASSERT_EQ(m_store->LoadUserLayoutBlobInfo(DB_CONFIG_FULLSCREEN, QStringLiteral("fullscreen"), buffer, size), 1);
    EXPECT_EQ(size, 127);
    EXPECT_STREQ(reinterpret_cast<const char*>(buffer), "1");
    EXPECT_EQ(buffer[127], 0xAA) << "nothing past the announced size";

    int none = 127;
    EXPECT_EQ(m_store->LoadUserLayoutBlobInfo(DB_CONFIG_FULLSCREEN, QStringLiteral("other"), buffer, none), 0);
}

// The first argument separates the lists: "scheme" is saved under 2 and must not show up among the
// two entries of list 1. The two integers after the name come back as first and second.
TEST_F(ClientStoreTest, NamedLayoutsKeepOrderIntegersAndReplace)
{
    ASSERT_EQ(m_store->OpenDb(QStringLiteral("u1")), 1);
    const unsigned char a[] = {1}, b[] = {2, 2}, c[] = {3, 3, 3};
    m_store->SavUserLayoutBlobInfo(1, QStringLiteral("最新页面"), 1, 0, a, 1);
    m_store->SavUserLayoutBlobInfo(1, QStringLiteral("page2"), 2, 1, b, 2);
    m_store->SavUserLayoutBlobInfo(2, QStringLiteral("scheme"), 7, 9, c, 3);
    // Deleted then saved again: it moves to the end.
    EXPECT_EQ(m_store->DelUserLayoutBlobInfo(1, QStringLiteral("最新页面")), 1);
    m_store->SavUserLayoutBlobInfo(1, QStringLiteral("最新页面"), 5, 0, c, 3);

    std::vector<_LayoutInfo> list;
    ASSERT_EQ(m_store->LoadUserAllLayoutBlobInfo(1, list), 1);
    // Saved in the order latest page, page2; after the delete and the new save page2 leads, and
    // the other entry carries the new integer 5.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, QStringLiteral("page2"));
    EXPECT_EQ(list[1].name, QStringLiteral("最新页面"));
    EXPECT_EQ(list[1].first, 5);

    list[0].second = 0;
    list[1].second = 1;
    // Writes the whole list back after changing only the integers; the reads below check that an
    // integer has changed and that the blob of 3 bytes is still there.
    ASSERT_EQ(m_store->SaveUserAllLayoutBlobInfo(1, &list), 1);
    std::vector<_LayoutInfo> again;
    m_store->LoadUserAllLayoutBlobInfo(1, again);
    EXPECT_EQ(again[1].second, 1);

    int size = 0;
    ASSERT_EQ(m_store->LoadUserLayoutBlobInfo(1, QStringLiteral("最新页面"), nullptr, size), 1);
    EXPECT_EQ(size, 3);
    EXPECT_EQ(m_store->LoadUserLayoutBlobInfo(1, QStringLiteral("missing"), nullptr, size), 0);
}

TEST_F(ClientStoreTest, AccountTextThatCannotNameAFileIsRefused)
{
    // Empty text, dot names, both kinds of slash, a leading dot or space, a line break and a colon
    // are each refused.
    for (const char* bad : {"", "..", ".", "../x", "a/b", "a\\b", ".hidden", " pad", "a\nb", "x:y"}) {
        EXPECT_EQ(m_store->OpenDb(QString::fromUtf8(bad)), 0) << bad;
        int size = 0;
        // After a refused open no store may serve, so saving and loading fail too instead of
        // reaching some other account's data.
        EXPECT_EQ(m_store->SavUserConfigParamBlobInfo(4, nullptr, 0), 0) << bad;
        EXPECT_EQ(m_store->LoadUserConfigParamBlobInfo(4, nullptr, size), 0) << bad;
    }
    // The account "../x" must not have left a folder x directly in the data directory.
    EXPECT_FALSE(QDir(m_dir.path() + QStringLiteral("/x")).exists());
    // Letters outside ASCII are fine in an account name.
    EXPECT_EQ(m_store->OpenDb(QStringLiteral("张三8001")), 1);
}

TEST_F(ClientStoreTest, NewDatabaseCarriesCurrentVersionAndDeleteRemovesFiles)
{
    ASSERT_EQ(m_store->OpenDb(QStringLiteral("fresh")), 1);
    int32_t version = 0, stored = 0;
    // 0 means that the stored version needs no upgrade; stored receives what the file holds, here
    // the current version written when the store was created.
    EXPECT_EQ(LoadConfigVersionBlob(*m_store, version, stored), 0);
    EXPECT_EQ(stored, kCurrentSettingsVersion);

    // An old store (version 8) is wiped, then 9 is written back at the end.
    ASSERT_EQ(SaveConfigVersionBlob(*m_store, 8), 1);
    const unsigned char opt[4] = {1, 0, 0, 0};
    m_store->SavUserConfigParamBlobInfo(4, opt, 4);
    // 1 reports an outdated store: stored is the 8 found in the file, version the 9 to be written
    // once the upgrade is done.
    ASSERT_EQ(LoadConfigVersionBlob(*m_store, version, stored), 1);
    EXPECT_EQ(stored, 8);
    EXPECT_EQ(version, 9);
    m_store->CloseDb();
    // Takes no account and is called after CloseDb, so it has to work on the account that was open
    // last.
    EXPECT_EQ(m_store->DelUserDb(), 1);
    const QString path = CClientStore::UserDbPath(QStringLiteral("fresh"));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
    ASSERT_EQ(m_store->OpenDb(QStringLiteral("fresh")), 1);
    // The option saved before the delete is gone, which shows that the reopened store is a new
    // one.
    int size = 0;
    EXPECT_EQ(m_store->LoadUserConfigParamBlobInfo(4, nullptr, size), 0);
    ASSERT_EQ(SaveConfigVersionBlob(*m_store, version), 1);
    EXPECT_EQ(LoadConfigVersionBlob(*m_store, version, stored), 0);
}

// The account's store is private in a folder open to others, and a store an
// older version left readable is narrowed when it opens.
TEST_F(ClientStoreTest, TheStoreAndItsJournalsAreOwnerOnly)
{
    // Under this mask a file created in the ordinary way would be readable by everyone, so a mode
    // of 0600 has to come from the store itself.
    const mode_t oldMask = ::umask(022);
    const QString path = CClientStore::UserDbPath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    // In Qt's flags this is 0755: others can enter the folder, and only the modes of the files
    // protect them.
    QFile::setPermissions(QFileInfo(path).absolutePath(), QFile::Permissions(0x7755));
    auto modeOf = [](const QString& file) {
        struct stat st {};
        // A file that does not exist counts as 0777, so a missing journal fails the comparison
        // with 0600 instead of passing unseen.
        return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_mode & 0777 : 0777;
    };
    // Round 0 checks a store that is being created, round 1 the same file after the chmod below
    // has opened it to others.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(m_store->OpenDb(QStringLiteral("shared")), 1) << round;
        const unsigned char v[4] = {1, 2, 3, 4};
        ASSERT_EQ(m_store->SavUserConfigParamBlobInfo(4, v, 4), 1);
        // Looked at while the store is still open, since SQLite normally removes both side files
        // when the last connection closes.
        for (const char* suffix : {"", "-wal", "-shm"})
            EXPECT_EQ(modeOf(path + QLatin1String(suffix)), 0600u) << round << suffix;
        m_store->CloseDb();
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    }
    ::umask(oldMask);
}

TEST_F(ClientStoreTest, BrokenOrLockedFileGivesErrorAndDefaults)
{
    const QString path = CClientStore::UserDbPath(QStringLiteral("broken"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 4096 bytes of x lack the header of an SQLite file. No handler for refused files is set in
    // this test, so the open has to fail.
    f.write(QByteArray(4096, 'x'));
    f.close();
    EXPECT_EQ(m_store->OpenDb(QStringLiteral("broken")), 0);
    EXPECT_FALSE(m_store->LastError().isEmpty());
    FontTable fonts{};
    EXPECT_EQ(LoadFontsBlob(*m_store, false, fonts), 0);

    // Another connection holds the write lock: the save fails after the
    // busy wait, the store stays usable.
    ASSERT_EQ(m_store->OpenDb(QStringLiteral("locked")), 1);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(CClientStore::UserDbPath(QStringLiteral("locked"))).constData(), &other),
              SQLITE_OK);
    // The exclusive transaction keeps other writers out until the rollback; whatever the DELETE
    // touches is undone with it.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE; DELETE FROM config_blob WHERE type = 77;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    const unsigned char v[4] = {1, 2, 3, 4};
    EXPECT_EQ(m_store->SavUserConfigParamBlobInfo(4, v, 4), 0);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // The same save goes through once the other connection has let go, without the store being
    // opened again.
    EXPECT_EQ(m_store->SavUserConfigParamBlobInfo(4, v, 4), 1);
}

// What stands in the store's place and is no database goes to the handler,
// its journals with it, and the account gets a new store; a usable one
// never does.
TEST_F(ClientStoreTest, RefusedFileIsHandedOverAndANewStoreServes)
{
    std::vector<QString> handed;
    // Answers true only when the file could be moved, which tells the store that the path is free.
    // The lambda refers to the local list, and the fixture removes the handler after the test.
    CClientStore::SetRefusedFileHandler([&](const QString& path) {
        handed.push_back(path);
        return !platform::SetFileAside(path).isEmpty();
    });
    // walAside: the journal is still there after the refusal (the database
    // library drops a journal it cannot read beside a file it opened).
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        bool refused, walAside;
    };
    // The empty file is the usable case: SQLite takes a file of length zero as a new database, so
    // nothing is handed over.
    const Case cases[] = {
        {"junk", [](const QString& p) { QFile f(p); f.open(QIODevice::WriteOnly); f.write(QByteArray(4096, 'x')); },
         true, false},
        {"folder", [](const QString& p) { QDir().mkpath(p); }, true, true},
        {"fifo", [](const QString& p) { ::mkfifo(QFile::encodeName(p).constData(), 0600); }, true, true},
        {"empty", [](const QString& p) { QFile f(p); f.open(QIODevice::WriteOnly); }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        handed.clear();
        // Each case has an account of its own, so no case meets the files of the one before.
        const QString account = QString::fromLatin1(c.name);
        const QString path = CClientStore::UserDbPath(account);
        // Only the parent folder is made here; what stands at the path itself is up to the case.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        c.make(path);
        // A journal of the junk would be replayed into the new store.
        QFile wal(path + QStringLiteral("-wal"));
        ASSERT_TRUE(wal.open(QIODevice::WriteOnly));
        wal.write("old journal");
        wal.close();

        ASSERT_EQ(m_store->OpenDb(account), 1) << m_store->LastError().toStdString();
        const unsigned char v[4] = {1, 2, 3, 4};
        EXPECT_EQ(m_store->SavUserConfigParamBlobInfo(4, v, 4), 1);
        m_store->CloseDb();
        if (!c.refused) {
            EXPECT_TRUE(handed.empty());
            continue;
        }
        // The database is handed over before its journal; for the junk file the journal is already
        // gone by then, so only one path arrives.
        ASSERT_EQ(handed.size(), c.walAside ? 2u : 1u);
        EXPECT_EQ(handed[0], path);
        const QString day = QDate::currentDate().toString(Qt::ISODate);
        // The file set aside keeps its full name with the day added, as in <path>.2024-05-01.
        EXPECT_TRUE(QFileInfo::exists(path + QLatin1Char('.') + day));
        if (c.walAside) {
            EXPECT_EQ(handed[1], path + QStringLiteral("-wal"));
            EXPECT_TRUE(QFileInfo::exists(path + QStringLiteral("-wal.") + day));
        }
        // A regular file stands at the path again, also where a folder or a pipe was before.
        EXPECT_TRUE(QFileInfo(path).isFile());
    }

    // A handler that cannot free the path: the file stays, the open fails.
    CClientStore::SetRefusedFileHandler([](const QString&) { return false; });
    const QString path = CClientStore::UserDbPath(QStringLiteral("held"));
    // Makes a folder at the very path of the store, which cannot be opened as a database.
    ASSERT_TRUE(QDir().mkpath(path));
    EXPECT_EQ(m_store->OpenDb(QStringLiteral("held")), 0);
    EXPECT_TRUE(QFileInfo(path).isDir());
}

// No account is opened here: the default store answers without one. The exact sizes tie the test
// to the shipped file, so new default data may need new numbers.
TEST_F(ClientStoreTest, DefaultStoreIsShippedAndReadOnly)
{
    std::vector<_LayoutInfo> schemes;
    ASSERT_EQ(m_store->LoadDefaultAllLayoutBlobInfo(2, schemes), 1);
    // The name of the first entry is used below, so an empty list has to stop the test here.
    ASSERT_GE(schemes.size(), 2u);
    int size = 0;
    ASSERT_EQ(m_store->LoadDefaultConfigParamBlobInfo(3, nullptr, size), 1);
    EXPECT_EQ(size, 920);
    ASSERT_EQ(m_store->LoadDefaultLayoutBlobInfo(2, schemes[0].name, nullptr, size), 1);
    EXPECT_EQ(size, 240);
    EXPECT_EQ(m_store->LoadDefaultConfigParamBlobInfo(105, nullptr, size), 0);
}

// The cache has to be opened with InitTradeInfo, and a record is then found by its list type and
// group within that environment.
TEST_F(ClientStoreTest, TradeInfoCachePerEnvironmentAndGroup)
{
    tagTradeInfoDB rec;
    rec.listType = 1;
    rec.groupId = 7;
    EXPECT_EQ(m_store->LoadTradeInfoBlobInfo1(rec), 0);  // before InitTradeInfo
    // A path with backslashes has to work as well as the one with forward slashes further down.
    ASSERT_EQ(m_store->InitTradeInfo(QStringLiteral("C:\\trader\\config\\ruriddemo.ini")), 1);
    std::vector<unsigned char> payload(100, 0xAB);
    rec.crc = 0x12345678;
    rec.compressed = 1;
    rec.listId = 3;
    rec.version = 0x1122334455667788ull;
    rec.data = payload.data();
    rec.size = 100;
    ASSERT_EQ(m_store->SaveTradeInfoBlobInfo1(rec), 1);

    tagTradeInfoDB q;
    q.listType = 1;
    q.groupId = 7;
    // The first load brings the size and the other fields such as crc and version; the second
    // fills the buffer allocated from that size.
    ASSERT_EQ(m_store->LoadTradeInfoBlobInfo1(q), 1);
    EXPECT_EQ(q.size, 100);
    EXPECT_EQ(q.crc, 0x12345678u);
    EXPECT_EQ(q.version, 0x1122334455667788ull);
    std::vector<unsigned char> buf(static_cast<size_t>(q.size));
    q.data = buf.data();
    ASSERT_EQ(m_store->LoadTradeInfoBlobInfo1(q), 1);
    EXPECT_EQ(buf, payload);

    q.groupId = 8;
    // Back to asking without a buffer, so a record found by mistake could not write into the old
    // one.
    q.data = nullptr;
    EXPECT_EQ(m_store->LoadTradeInfoBlobInfo1(q), 0);
    m_store->InitTradeInfo(QStringLiteral("/x/config/ruridreal.ini"));
    q.groupId = 7;
    EXPECT_EQ(m_store->LoadTradeInfoBlobInfo1(q), 0);  // other environment
}

// A writer killed mid-loop leaves either the old or the new value whole.
TEST_F(ClientStoreTest, SurvivesKillDuringWrites)
{
    const QString account = QStringLiteral("crash");
    ASSERT_EQ(m_store->OpenDb(account), 1);
    // Larger than the largest SQLite page of 64 KiB, so one value spans several pages and a write
    // cut short could leave a mixture.
    constexpr int kSize = 256 * 1024;
    std::vector<unsigned char> first(kSize, 0);
    ASSERT_EQ(m_store->SavUserConfigParamBlobInfo(1000, first.data(), kSize), 1);
    // An SQLite connection must not be carried across a fork, so the store is closed before each
    // child starts.
    m_store->CloseDb();

    for (int round = 0; round < 5; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child opens a connection of its own instead of using the singleton inherited
            // from the parent.
            clientstore::StoreDb db;
            // _exit ends the child without running the parent's cleanup code or the rest of the
            // tests in it.
            if (!db.Open(CClientStore::UserDbPath(account), false))
                _exit(1);
            std::vector<unsigned char> v(kSize);
            // Has no end condition: n wraps from 255 to 0 and the loop runs until the kill.
            for (unsigned char n = 1;; ++n) {
                std::fill(v.begin(), v.end(), n);
                db.PutBlob(1000, v.data(), kSize);
            }
        }
        // Waits 30, 47, 64, 81 and 98 ms, so the kill falls at different points of the writing.
        usleep(30000 + round * 17000);
        kill(child, SIGKILL);
        // Reaps the child and makes sure it is gone, with its file locks released, before the
        // store is opened again.
        waitpid(child, nullptr, 0);

        ASSERT_EQ(m_store->OpenDb(account), 1);
        std::vector<unsigned char> got;
        ASSERT_TRUE(ReadUserBlob(*m_store, 1000, got));
        ASSERT_EQ(got.size(), static_cast<size_t>(kSize));
        // Each write fills the blob with a single value, so two different bytes would mean a
        // mixture of two writes. Which value survived does not matter.
        EXPECT_TRUE(std::all_of(got.begin(), got.end(), [&](unsigned char b) { return b == got[0]; }))
            << "torn blob in round " << round;
        m_store->CloseDb();
    }
}

}  // namespace
