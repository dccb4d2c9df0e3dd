/*
 * Runs the profile INI functions against real files in a temporary folder, comparing both what
 * they return and the exact bytes left on disk. The fixture gives each test its own folder with
 * one default path; tests put raw bytes there, call the library, then read the file back without
 * going through it. Several tests first let the library read or write a file and then change that
 * file directly, because a cached parse is what could go stale. Others provoke failure with a size
 * limit, a read-only folder, a pipe or competing threads, and check that content and updates
 * survive.
 */
#include "platform/profile_ini.h"
#include "tests/support/file_size_limit.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <climits>
#include <csignal>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

using namespace platform;

namespace {

// A new fixture object is built for each test, so files do not carry over between tests. Anything
// the library caches lives outside the fixture, and the fresh folder path keeps that from
// mattering.
class ProfileIni : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs with an unusable
        // folder.
        ASSERT_TRUE(m_dir.isValid());
        m_file = m_dir.filePath(QStringLiteral("test.ini"));
    }

    // An empty path stands for m_file. The file is truncated and refilled rather than replaced, so
    // an existing file keeps its inode, which the cache tests rely on. The bytes reach the disk
    // when f is destroyed on return. A failed ASSERT leaves only this helper; the calling test
    // goes on.
    void Put(const QByteArray& bytes, const QString& path = {})
    {
        QFile f(path.isEmpty() ? m_file : path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    // As std::string so that a failure prints readable text.
    std::string Get(const QString& path = {}) const
    {
        QFile f(path.isEmpty() ? m_file : path);
        // A file that cannot be opened gives a marker text instead of an empty string, so a lost
        // file and an emptied one fail differently.
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : "<missing>";
    }

    // Deletes the folder with its contents when destroyed, so that folder must be writable again
    // by the end of a test.
    QTemporaryDir m_dir;
    QString m_file;
};

// Holds one trap per line: a key before any section, blanks around a value, both kinds of quotes,
// a number with trailing letters and one too big for int, a repeated key, a line without an equals
// sign, and a second copy of a section in another case. Some names and values are raw UTF-8 bytes,
// so they do not depend on the encoding of this source.
const QByteArray kReadFixture =
    "; comment=not a key\n"
    "stray=before any section\n"
    "[Main]\n"
    "Name = Gold Trader  \n"
    "Quoted = \"  spaced  \"\n"
    "Single='x'\n"
    "Count=42abc\n"
    "Neg=-17\n"
    "Word=abc\n"
    "Empty=\n"
    "Big=99999999999\n"
    "Dup=first\n"
    "Dup=second\n"
    "NoEquals\n"
    "#hash=comment\n"
    "[main]\n"
    "Name=second copy\n"
    "[ Other ]\n"
    "\xE4\xB8\xAD\xE6\x96\x87\xE9\x94\xAE=\xE9\xBB\x84\xE9\x87\x91 \xE7\x99\xBD\xE9\x93\xB6\n"  // 中文键=黄金 白银
    "Wide=\xE3\x80\x80X\xE3\x80\x80\n";  // ideographic spaces around X are kept

}  // namespace

TEST_F(ProfileIni, ReadsWithProfileSemantics)
{
    Put(kReadFixture);
    struct Case {
        const char* section;
        QString key;
        const char* def;
        // Counts like a C buffer, including the terminator: 5 keeps 4 characters of "Gold Trader"
        // and 1 keeps none. The rows with 0 expect the whole value.
        int maxChars;
        QString expected;
        const char* file = nullptr;  // read from these bytes instead of the fixture
    };
    const Case cases[] = {
        {"Main", "Name", "d", 0, "Gold Trader"},
        {"MAIN", "nAmE", "d", 0, "Gold Trader"},  // names ignore case; first copy of a section wins
        {"Main", "Quoted", "d", 0, "  spaced  "},
        {"Main", "Single", "d", 0, "x"},
        {"Main", "Dup", "d", 0, "first"},
        {"Main", "Empty", "d", 0, ""},
        {"Main", "Missing", "d", 0, "d"},
        {"Nowhere", "Name", "d", 0, "d"},
        {"Main", "NoEquals", "d", 0, "d"},
        {"Main", "#hash", "d", 0, "d"},
        {"", "stray", "d", 0, "d"},
        {"Main", "Name", "d", 5, "Gold"},      // a buffer of 5 holds 4 characters
        {"Main", "Missing", "dflt", 3, "df"},  // the default is cut too
        {"Main", "Name", "d", 1, ""},
        {"other", QString::fromUtf8("中文键"), "d", 0, QString::fromUtf8("黄金 白银")},
        {"Other", "Wide", "d", 0, QString::fromUtf8("\u3000X\u3000")},
        {" MAIN\t", " Name ", "d", 0, "Gold Trader"},  // blanks around names do not count
        {"A", "k", "d", 0, "1", "[A]\rk=1\r"},        // a bare CR ends a line
        {"A", "k", "d", 0, "1", "[A]\r\nk=1\rj=2\r\n"},
        {"A", "j", "d", 0, "2", "[A]\r\nk=1\rj=2\r\n"},
        {"A", "k", "d", 0, "1", "; c\r[A]\rk=1\r"},
    };
    for (const Case& c : cases) {
        QString file = m_file;
        if (c.file != nullptr) {
            // The pointer difference is the row's index, so the first row with its own bytes uses
            // row17.ini. Separate files keep one row's parse from answering for another.
            file = m_dir.filePath(QStringLiteral("row%1.ini").arg(&c - cases));
            Put(c.file, file);
        }
        // The bytes are percent-encoded in the failure message because a bare CR would garble the
        // terminal; it prints as %0D instead.
        EXPECT_EQ(ReadProfileString(c.section, c.key, c.def, file, c.maxChars), c.expected)
            << c.section << "/" << c.key.toStdString() << " max " << c.maxChars << " in "
            << QByteArray(c.file ? c.file : "the fixture").toPercentEncoding().toStdString();
    }

    struct IntCase {
        const char* key;
        int expected;
    };
    // The default of 5 applies to a missing key and to an empty value, but not to text: "abc"
    // gives 0. "42abc" stops at the first non-digit and gives 42, and 99999999999 is clamped to
    // INT_MAX instead of wrapping.
    const IntCase ints[] = {{"Count", 42}, {"Neg", -17}, {"Word", 0}, {"Empty", 5}, {"Missing", 5}, {"Big", INT_MAX}};
    for (const IntCase& c : ints)
        EXPECT_EQ(ReadProfileInt("Main", c.key, 5, m_file), c.expected) << c.key;

    // The second copy, [main], adds no entry, and the blanks inside "[ Other ]" are dropped.
    EXPECT_EQ(ReadProfileSectionNames(m_file), (QStringList{"Main", "Other"}));
    const auto other = ReadProfileSection("OTHER", m_file);
    // Must be fatal, since the next line indexes the second entry.
    ASSERT_EQ(other.size(), 2u);
    EXPECT_EQ(other[1], std::make_pair(QString("Wide"), QString::fromUtf8("\u3000X\u3000")));
    EXPECT_TRUE(ProfileSectionExists("other", m_file));
    EXPECT_FALSE(ProfileSectionExists("Nowhere", m_file));
}

TEST_F(ProfileIni, MissingFileGivesDefaults)
{
    const QString missing = m_dir.filePath("none.ini");
    EXPECT_EQ(ReadProfileString("A", "k", "def", missing), "def");
    EXPECT_EQ(ReadProfileInt("A", "k", -3, missing), -3);
    EXPECT_TRUE(ReadProfileSectionNames(missing).isEmpty());
    EXPECT_TRUE(ReadProfileSection("A", missing).empty());
    EXPECT_TRUE(DeleteProfileSection("A", missing));  // nothing to delete
    // Checked last, so it covers the reads and the delete above: none of them may create the file.
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(ProfileIni, EditsKeepTheRestOfTheFileByteForByte)
{
    Put("; top comment\n[A]\nx=1\n; inside A\ny = 2\n\n[B]\nz=3\n");
    const QString other = m_dir.filePath(QStringLiteral("other.ini"));
    // Steps without start bytes work on m_file and build on each other, so their order matters and
    // each expected text is the input of the next such step. Steps with start bytes reset the
    // other file first and stand alone.
    struct Step {
        const char* what;
        std::function<bool()> edit;
        std::string expected;
        const char* start = nullptr;  // `other` holds these bytes before the edit
    };
    // A replaced line keeps the key's spelling from the file but loses the blanks around the
    // equals sign: writing "Y" over "y = 2" leaves "y=20". A new line takes the ending already
    // used in its file, and a last line without an ending gets one first, so "k=1" does not run
    // into "j=2". In the last step the call returns false for the refused key, hence the negation,
    // while the valid write beside it still lands.
    const Step steps[] = {
        {"replace", [&] { return WriteProfileString("a", "Y", "20", m_file); },
         "; top comment\n[A]\nx=1\n; inside A\ny=20\n\n[B]\nz=3\n"},
        {"add key after the section's last key", [&] { return WriteProfileInt("A", "new", -4, m_file); },
         "; top comment\n[A]\nx=1\n; inside A\ny=20\nnew=-4\n\n[B]\nz=3\n"},
        {"add section at the end", [&] { return WriteProfileString("C", "k", "v", m_file); },
         "; top comment\n[A]\nx=1\n; inside A\ny=20\nnew=-4\n\n[B]\nz=3\n[C]\nk=v\n"},
        {"null value deletes the key", [&] { return WriteProfileString("b", "Z", QString(), m_file); },
         "; top comment\n[A]\nx=1\n; inside A\ny=20\nnew=-4\n\n[B]\n[C]\nk=v\n"},
        {"null key deletes the section", [&] { return WriteProfileString("a", QString(), "ignored", m_file); },
         "; top comment\n[B]\n[C]\nk=v\n"},
        {"delete missing key", [&] { return DeleteProfileKey("C", "nope", m_file); },
         "; top comment\n[B]\n[C]\nk=v\n"},
        {"bare CR: replace", [&] { return WriteProfileString("A", "k", "2", other); }, "[A]\rk=2\r", "[A]\rk=1\r"},
        {"bare CR: add a key", [&] { return WriteProfileString("a", "j", "3", other); }, "[A]\rk=1\rj=3\r",
         "[A]\rk=1\r"},
        {"mixed line ends: replace after a bare CR", [&] { return WriteProfileString("A", "j", "5", other); },
         "[A]\r\nk=1\rj=5\r\n", "[A]\r\nk=1\rj=2\r\n"},
        {"add after a last line without an end", [&] { return WriteProfileString("A", "j", "2", other); },
         "[A]\rk=1\rj=2\r", "[A]\rk=1"},
        {"padded section", [&] { return WriteProfileString(" Main", "k", "2", other); }, "[Main]\nk=2\n",
         "[Main]\nk=1\n"},
        {"padded key, twice", [&] { return WriteProfileString("Main", "k ", "3", other) &&
                                           WriteProfileString("main", "\tK", "3", other); },
         "[Main]\nk=3\n", "[Main]\nk=1\n"},
        {"padded names delete", [&] { return DeleteProfileKey(" main ", " K", other); }, "[Main]\nj=2\n",
         "[Main]\nk=1\nj=2\n"},
        // Many writes in one rewrite, as one by one: replaced in place, new
        // keys after their section's last key, new sections at the end in
        // the order first written, a later write of a key winning.
        {"batch", [&] { return WriteProfileStrings({{"B", "k", "2"}, {"A", "n", "1"}, {"N", "a", "1"},
                                                    {"b", "new", "x"}, {"A", "m", "2"}, {"N", "b", "2"},
                                                    {"O", "a", "3"}, {" n", "A", "9"}, {"A", "j", "5"}},
                                                   other); },
         "[A]\r\nj=5\r\nn=1\r\nm=2\r\n[B]\r\nk=2\r\nnew=x\r\n[N]\r\na=9\r\nb=2\r\n[O]\r\na=3\r\n",
         "[A]\r\nj=1\r\n[B]\r\nk=1"},
        {"batch with a refused write", [&] { return !WriteProfileStrings({{"A", "k=", "1"}, {"A", "j", "2"}}, other); },
         "[A]\nj=2\n", "[A]\nj=1\n"},
    };
    for (const Step& s : steps) {
        if (s.start != nullptr)
            Put(s.start, other);
        EXPECT_TRUE(s.edit()) << s.what;
        EXPECT_EQ(Get(s.start != nullptr ? other : QString()), s.expected) << s.what;
    }
    EXPECT_EQ(ReadProfileString("C", "k", "", m_file), "v");  // the cache saw every write
    // Section A was deleted by the fifth step, so the -4 written earlier must be gone and the
    // default comes back.
    EXPECT_EQ(ReadProfileInt("A", "new", 0, m_file), 0);
}

TEST_F(ProfileIni, KeepsLineEndingsBomAndUnknownBytes)
{
    // FF FE is not valid UTF-8. Decoding and encoding the whole file again would alter those
    // bytes, so an edit has to leave untouched lines as they were.
    Put("\xEF\xBB\xBF[S]\r\nk=v\r\nraw=\xFF\xFE\r\n");
    EXPECT_TRUE(WriteProfileString("S", "j", "w", m_file));
    EXPECT_EQ(Get(), "\xEF\xBB\xBF[S]\r\nk=v\r\nraw=\xFF\xFE\r\nj=w\r\n");
    EXPECT_EQ(ReadProfileString("s", "K", "", m_file), "v");  // the BOM is not part of the first name
}

TEST_F(ProfileIni, CreatesTheFileAndRoundTripsChinese)
{
    const QString value = QString::fromUtf8("伦敦金 · 现货");
    EXPECT_TRUE(WriteProfileString(QString::fromUtf8("账户"), QString::fromUtf8("名称"), value, m_file));
    // A file that did not exist has no line ending to follow, and gets plain LF.
    EXPECT_EQ(Get(), "[账户]\n名称=伦敦金 · 现货\n");
    // Without this the read could be answered from memory and would not prove that the bytes on
    // disk decode back to the same text.
    ClearProfileCache();
    EXPECT_EQ(ReadProfileString(QString::fromUtf8("账户"), QString::fromUtf8("名称"), "", m_file), value);

    // The folder is not created: the write fails and leaves nothing behind.
    const QString inMissingDir = m_dir.filePath("no/such/dir/x.ini");
    EXPECT_FALSE(WriteProfileString("A", "k", "v", inMissingDir));
    EXPECT_FALSE(QDir(m_dir.filePath("no")).exists());
}

TEST_F(ProfileIni, RefusesInputThatWouldChangeTheFilesStructure)
{
    Put("[A]\nk=1\n");
    // Written as is, this value would end its line and open a section of its own.
    EXPECT_FALSE(WriteProfileString("A", "k", "2\n[Evil]\nadmin=1", m_file));
    // The line would read "a=b=v" and come back as key "a" with the value "b=v".
    EXPECT_FALSE(WriteProfileString("A", "a=b", "v", m_file));
    // A leading semicolon would turn the written line into a comment, so the key could never be
    // read back.
    EXPECT_FALSE(WriteProfileString("A", ";k", "v", m_file));
    EXPECT_FALSE(WriteProfileString("A]x", "k", "v", m_file));
    // Blanks around names are accepted and dropped elsewhere, but a line end is refused even at
    // the edge of a name, so it must not be trimmed away before the check.
    EXPECT_FALSE(WriteProfileString("A\r", "k", "v", m_file));
    EXPECT_EQ(Get(), "[A]\nk=1\n");
}

TEST_F(ProfileIni, SeesChangesMadeBehindTheCache)
{
    Put("[A]\nk=1\n");
    EXPECT_EQ(ReadProfileInt("A", "k", 0, m_file), 1);
    Put("[A]\nk=2\n");  // same size, same inode, maybe the same time tick
    EXPECT_EQ(ReadProfileInt("A", "k", 0, m_file), 2);
    QFile::remove(m_file);
    EXPECT_EQ(ReadProfileInt("A", "k", 0, m_file), 0);
}

// An edit starts from the file on disk, also when its parse is cached: a
// change another program made between two of our writes is kept.
TEST_F(ProfileIni, EditsKeepChangesMadeBehindTheCache)
{
    // Opens without truncating, because the time is set through an open file and the contents must
    // stay.
    const auto age = [this](int secondsAgo) {
        QFile f(m_file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-secondsAgo), QFileDevice::FileModificationTime));
    };
    // The two rounds cover both ways a file can look: with a modification time of just now, where
    // two changes may share a tick, and with old times that differ by 50 seconds.
    for (const bool aged : {false, true}) {
        SCOPED_TRACE(aged ? "file changed long ago" : "file changed just now");
        Put("[A]\nk=1\n");
        if (aged)
            age(100);
        ASSERT_TRUE(WriteProfileString("A", "k", "1", m_file));  // unchanged: parse cached
        ASSERT_TRUE(WriteProfileString("A", "k", "1", m_file));
        Put("[A]\nk=2\n");  // same size and inode
        if (aged)
            age(50);
        // The edit adds only j, so k shows which text it started from: 1 would mean the stale
        // cached parse, 2 the file on disk.
        ASSERT_TRUE(WriteProfileString("A", "j", "3", m_file));
        EXPECT_EQ(Get(), "[A]\nk=2\nj=3\n");
        ASSERT_TRUE(WriteProfileString("A", "j", "3", m_file));
        EXPECT_EQ(ReadProfileInt("A", "k", 0, m_file), 2);
    }
}

// Writing what the file holds already changes nothing, and the file is not
// rewritten (the same inode, the same time).
TEST_F(ProfileIni, HeldValuesAreKnownAndNotWrittenAgain)
{
    Put("[A]\r\nk=1\r\nj = 2\r\n[B]\r\nx=\r\n");
    // Held means that writing would leave the bytes as they are, not merely that the values read
    // equal. "j = 2" reads as 2 but would be rewritten as "j=2", so it does not count. A null
    // value asks for a deletion, so it is not held while the key exists.
    const struct {
        const char* what;
        std::vector<ProfileWrite> writes;
        bool held;
    } cases[] = {
        {"same value", {{"A", "k", "1"}}, true},
        {"names in another case", {{"a", "K", "1"}}, true},
        {"empty value", {{"B", "x", ""}}, true},
        {"several", {{"A", "k", "1"}, {"B", "x", ""}}, true},
        {"one of several differs", {{"A", "k", "1"}, {"B", "x", "0"}}, false},
        {"other value", {{"A", "k", "2"}}, false},
        {"blanks a write would drop", {{"A", "j", "2"}}, false},
        {"missing key", {{"A", "m", "1"}}, false},
        {"missing section", {{"C", "k", "1"}}, false},
        {"refused key", {{"A", "k=", "1"}}, false},
        {"null value", {{"A", "k", QString()}}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProfileHolds(c.writes, m_file), c.held) << c.what;
    EXPECT_FALSE(ProfileHolds({{"A", "k", "1"}}, m_dir.filePath(QStringLiteral("missing.ini"))));

    QFile f(m_file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Moves the time well into the past, so a rewrite shows even though the stamp below compares
    // whole seconds.
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-100), QFileDevice::FileModificationTime));
    f.close();
    const auto stamp = [this] {
        struct stat st {};
        EXPECT_EQ(::stat(QFile::encodeName(m_file).constData(), &st), 0);
        return std::pair{st.st_ino, st.st_mtim.tv_sec};
    };
    const auto before = stamp();
    EXPECT_TRUE(WriteProfileStrings({{"A", "k", "1"}, {"b", "X", ""}}, m_file));
    EXPECT_EQ(stamp(), before);
    EXPECT_TRUE(WriteProfileStrings({{"A", "k", "1"}, {"A", "j", "2"}}, m_file));
    // One write of the two changes bytes, the blanks around j's equals sign, and that is enough to
    // have the file rewritten.
    EXPECT_NE(stamp(), before);
    EXPECT_EQ(Get(), "[A]\r\nk=1\r\nj=2\r\n[B]\r\nx=\r\n");
}

TEST_F(ProfileIni, AFailingWriteLeavesTheOldFileWhole)
{
    // The finished text is 298 bytes, already above the limit of 64 used below even before the
    // long value is added.
    QByteArray original = "; settings\n[Main]\n";
    for (int i = 0; i < 20; ++i)
        original += "key" + QByteArray::number(i) + "=value " + QByteArray::number(i) + "\n";
    Put(original);
    {
        // The inner block ends the guard's life before the checks that follow.
        FileSizeLimit limit(64);
        EXPECT_FALSE(WriteProfileString("Main", "key3", QString(4000, QLatin1Char('x')), m_file));
    }
    EXPECT_EQ(Get(), original.toStdString());
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{"test.ini"});  // no temporary left
    // The refused value must not stay in the cache either: a read still gives what the disk holds.
    EXPECT_EQ(ReadProfileString("Main", "key3", "", m_file), "value 3");

    if (geteuid() != 0) {  // root writes into read-only folders anyway
        // Without write permission on the folder no new file can be created in it, though the
        // settings file itself stays writable.
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        EXPECT_FALSE(WriteProfileString("Main", "key3", "new", m_file));
        // Restored before the check, since the temporary folder could not be emptied at the end
        // without write permission.
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_EQ(Get(), original.toStdString());
    }
}

TEST_F(ProfileIni, ConcurrentWritersLoseNoUpdate)
{
    // Threads 0 and 2 share section S0, threads 1 and 3 share S1, and all write the same file
    // under a key of their own. A writer that read the file, then saved it after another had
    // saved, would drop the other's key or set it back to an older number.
    constexpr int kWriters = 4, kRounds = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < kWriters; ++t)
        threads.emplace_back([&, t] {
            // A failed ASSERT ends only its own thread's loop; the final check then finds a number
            // below 25 for that key.
            for (int i = 1; i <= kRounds; ++i)
                ASSERT_TRUE(WriteProfileInt("S" + QString::number(t % 2), "k" + QString::number(t), i, m_file));
        });
    // The values read are ignored, as they depend on timing. This thread is there to have reads
    // overlap the writes.
    threads.emplace_back([&] {
        for (int i = 0; i < 200; ++i)
            ReadProfileInt("S0", "k0", 0, m_file);
    });
    // All threads must be finished before the results are read, and destroying a thread that was
    // not joined would end the program.
    for (auto& th : threads)
        th.join();
    for (int t = 0; t < kWriters; ++t)
        EXPECT_EQ(ReadProfileInt("S" + QString::number(t % 2), "k" + QString::number(t), 0, m_file), kRounds);
}

// A pipe in place of a settings file hung start-up: reads give the defaults
// at once and writes refuse it.
TEST_F(ProfileIni, APipeInPlaceOfTheFileIsNeverWaitedOn)
{
    const QString fifo = m_dir.filePath("pipe.ini");
    // Opening a pipe normally blocks until the other end is opened, and nobody opens it here, so a
    // regression shows as a hang rather than a failed check. The owner may read and write it, so
    // permissions are not what makes the calls below give up.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(ReadProfileString("a", "b", "dflt", fifo), "dflt");
    EXPECT_EQ(ReadProfileInt("a", "b", 7, fifo), 7);
    EXPECT_FALSE(WriteProfileString("a", "b", "1", fifo));
}
