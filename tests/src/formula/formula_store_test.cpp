/*
 * Runs the loading, saving, import and export of formula lists against files in a temporary
 * folder. The fixture points the store at that folder, plugs in a RecordingUi that answers from a
 * script, and makes text lookups return the id in angle brackets, so expected messages can be
 * written as ids. Most tests fill the global catalogue, call LoadOrSaveFormulars with false to
 * save or true to load, and then compare file bytes, catalogue contents and recorded messages. The
 * catalogue, paths, user interface and file writer are shared by the whole process, so each test
 * has to start from a clean state and put them back.
 */
#include "formula/archive/bounded_archive.h"
#include "formula/formula_texts.h"
#include "formula/store/formula_catalogue.h"
#include "formula/store/formula_categories.h"
#include "formula/store/formula_store_ui.h"
#include "formula/store/formular_store.h"
#include "platform/app_paths.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>

#include <sys/stat.h>

using namespace formula;

namespace {

// Stands in for the user: it records what would be shown and replies from prepared answers, so no
// test waits for input.
class RecordingUi : public FormulaStoreUi {
public:
    void ShowMessage(const QString& text) override { messages << text; }
    // Questions go into the same list as messages, in the order they come, so a test that counts
    // messages must count the questions too.
    bool AskYesNo(const QString& text) override
    {
        messages << text;
        return yes;
    }
    void ShowResult(const QString& text) override { results << text; }
    FormulaExistsAnswer AskFormulaExists(const QString& name) override
    {
        prompts << name;
        // Calling front on an empty deque is undefined. Stop also ends the import at an unplanned
        // prompt, which then shows up in the counts.
        if (answers.empty())
            return FormulaExistsAnswer::Stop;
        const auto a = answers.front();
        answers.pop_front();
        return a;
    }
    void DebugText(const QString& text) override { debug << text; }

    QStringList messages, results, prompts, debug;
    std::deque<FormulaExistsAnswer> answers;
    bool yes = true;
};

std::unique_ptr<CFormularContent> Record(const QString& name, const QString& source = QStringLiteral("x:close;"))
{
    auto r = CFormularContent::CreateObject();
    r->name = name;
    r->source = source;
    r->category = QStringLiteral("cat-") + name;
    // Fills the category for every language, so a lookup by language index finds it. The loop
    // variable must be a reference, or only copies would change.
    for (auto& c : r->categoryByLang)
        c = r->category;
    return r;
}

// Returns an empty array both for an empty file and for one that cannot be opened, so tests that
// must tell these apart check separately that the path exists.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE needs it; a failure leaves only this helper, not the calling
// test. It replaces existing content but creates no folders, so the parent folder must be there.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Comparing the stored form compares all stored fields of two records at once.
QByteArray Bytes(CFormularContent& r)
{
    archive::ArchiveWriter out;
    r.StoreNew(out);
    return out.Bytes();
}

class FormulaStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so nothing is written outside a
        // valid temporary folder.
        ASSERT_TRUE(dir.isValid());
        userFile = dir.filePath(QStringLiteral("UserData/u1/formular.dat"));
        defaultFile = dir.filePath(QStringLiteral("Formular"));
        SetFormularFilePathsForTesting(userFile, defaultFile);
        SetFormulaStoreUi(&ui);
        SetFormulaTextLookup([](int id) { return QStringLiteral("<%1>").arg(id); });
        GetFormulaCatalogue().Clear();
        ResetFormularFileVersionForTesting();
    }
    // The registered user interface is a member of the fixture, so its pointer must be taken back
    // before the fixture is destroyed. The writer is reset here too, because a test may stop at a
    // failed ASSERT while its failing writer is installed.
    void TearDown() override
    {
        SetFormularFilePathsForTesting({}, {});
        SetFormulaStoreUi(nullptr);
        SetFormulaTextLookup({});
        SetFormulaFileWriterForTesting(nullptr);
        GetFormulaCatalogue().Clear();
    }

    void AddToCatalogue(std::initializer_list<const char*> names)
    {
        for (const char* n : names)
            GetFormulaCatalogue().AddFormular(Record(QString::fromUtf8(n)));
    }

    QByteArray ExchangeFile(std::initializer_list<const char*> names)
    {
        // Owns the records while the serializer works on plain pointers to them. Those pointers
        // stay valid as the vector grows, since only the unique_ptrs move. The source "from file"
        // later tells imported records from those already in the catalogue.
        std::vector<std::unique_ptr<CFormularContent>> owned;
        std::vector<CFormularContent*> records;
        for (const char* n : names) {
            owned.push_back(Record(QString::fromUtf8(n), QStringLiteral("from file")));
            records.push_back(owned.back().get());
        }
        return SerializeFormularExchangeFile(records);
    }

    QTemporaryDir dir;
    QString userFile, defaultFile;
    RecordingUi ui;
};

TEST_F(FormulaStoreTest, NewUserGetsDefaultSetAndVersionFollowsTheSource)
{
    AddToCatalogue({"MACD", "KDJ"});
    // Using the default path as the user path for a moment lets the ordinary save create the
    // installation's set.
    SetFormularFilePathsForTesting(defaultFile, defaultFile);
    ASSERT_TRUE(LoadOrSaveFormulars(false));  // writes the "installation" set
    SetFormularFilePathsForTesting(userFile, defaultFile);
    GetFormulaCatalogue().Clear();

    // The user's file does not exist yet, so the two records come from the default set.
    ASSERT_TRUE(LoadOrSaveFormulars(true));
    EXPECT_EQ(GetFormulaCatalogue().Count(), 2);
    EXPECT_EQ(FormularFileVersion(), 0u) << "loaded from the default file";
    EXPECT_TRUE(FormularCategories(0).contains(QStringLiteral("cat-KDJ")));

    // Nothing has made the UserData/u1 folder so far, so the store has to create it for this save
    // to succeed.
    ASSERT_TRUE(LoadOrSaveFormulars(false));
    const QByteArray saved = ReadFile(userFile);
    // Three little-endian 32-bit words: 0, ffffffff and 2. The middle one sets this file apart
    // from the old form, which is built further down with another value in that place.
    EXPECT_EQ(saved.left(12).toHex(), QByteArray("00000000ffffffff02000000"));

    GetFormulaCatalogue().Clear();
    ASSERT_TRUE(LoadOrSaveFormulars(true));
    EXPECT_EQ(FormularFileVersion(), 2u) << "loaded from the user's own file";
    ASSERT_TRUE(GetFormulaCatalogue().FindFormular(QStringLiteral("MACD")));
}

TEST_F(FormulaStoreTest, SaveSkipsNoSaveMarkAndKeepsFileWhenEmptyOrFailing)
{
    AddToCatalogue({"A", "B"});
    // The mark keeps A out of the file only; it stays in the catalogue, so just B is read back.
    GetFormulaCatalogue().FindFormular(QStringLiteral("A"))->fixed.noSaveMark = kNoSaveMark;
    ASSERT_TRUE(LoadOrSaveFormulars(false));
    const QByteArray good = ReadFile(userFile);
    bool complete = false;
    const FormulaRecords back = ParseFormularStoreFile(good, &complete);
    EXPECT_TRUE(complete);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0]->name, QStringLiteral("B"));

    // A failing write leaves the previous file whole.
    SetFormulaFileWriterForTesting([](const QString& path, const QByteArray& bytes) {
        // Plays a write that breaks off halfway: half the bytes land in a side file and the writer
        // reports failure. The user's file must still equal the earlier save.
        QFile f(path + QStringLiteral(".tmp"));
        f.open(QIODevice::WriteOnly);
        f.write(bytes.left(bytes.size() / 2));
        return false;
    });
    AddToCatalogue({"C"});
    EXPECT_FALSE(LoadOrSaveFormulars(false));
    EXPECT_EQ(ReadFile(userFile), good);
    // A failed save is reported through the debug text.
    ASSERT_EQ(ui.debug.size(), 1);
    EXPECT_EQ(ui.debug[0], QStringLiteral("FormularContent: open backfile fail.\n"));
    SetFormulaFileWriterForTesting(nullptr);

    GetFormulaCatalogue().Clear();
    // Saving nothing counts as a failure, which protects the user's formulas if a save runs while
    // the catalogue is empty.
    EXPECT_FALSE(LoadOrSaveFormulars(false));
    EXPECT_EQ(ReadFile(userFile), good) << "an empty list does not touch the file";
}

TEST_F(FormulaStoreTest, OldStoreFileAndTruncatedFileKeepWhatWasRead)
{
    archive::ArchiveWriter out;
    out.WriteU32(1);
    out.WriteU32(2);  // no marker: old-form records follow
    auto a = Record(QStringLiteral("OLD1"));
    auto b = Record(QStringLiteral("OLD2"));
    for (auto* r : {a.get(), b.get()}) {
        // Each record in the list is preceded by an object header carrying its class name.
        out.WriteObjectHeader(QStringLiteral("CFormularContent"), 1);
        r->StoreOld(out);
    }
    bool complete = false;
    FormulaRecords records = ParseFormularStoreFile(out.Bytes(), &complete);
    EXPECT_TRUE(complete);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1]->name, QStringLiteral("OLD2"));

    // The three missing bytes belong to the second record, so the first is still readable. The
    // parser returns that one and reports through complete that the list was not whole.
    const QByteArray cut = out.Bytes().left(out.Bytes().size() - 3);
    records = ParseFormularStoreFile(cut, &complete);
    EXPECT_FALSE(complete);
    EXPECT_EQ(records.size(), 1u);

    WriteFile(defaultFile, cut);
    // A damaged default set still counts as loaded as long as it yields a record.
    EXPECT_TRUE(LoadOrSaveFormulars(true));
    EXPECT_EQ(GetFormulaCatalogue().Count(), 1);
    EXPECT_FALSE(FormularFormatSwitch());
}

// A damaged user file is kept aside before the next save can replace it, the
// user is told once, and a file that yields nothing gives the default set.
TEST_F(FormulaStoreTest, DamagedUserFileIsKeptAsideBeforeAnySave)
{
    // Default and user records have different names, so the names loaded later show which file
    // they came from.
    AddToCatalogue({"D1", "D2"});
    SetFormularFilePathsForTesting(defaultFile, defaultFile);
    ASSERT_TRUE(LoadOrSaveFormulars(false));
    SetFormularFilePathsForTesting(userFile, defaultFile);
    GetFormulaCatalogue().Clear();
    AddToCatalogue({"U1", "U2", "U3"});
    ASSERT_TRUE(LoadOrSaveFormulars(false));
    const QByteArray whole = ReadFile(userFile);

    // The cut file still gives its first two records and those are used as they are, without
    // adding defaults. The other three give no record at all, and only then does the default set
    // step in.
    const struct {
        const char* name;
        QByteArray bytes;
        bool directory;  // a formular.dat that cannot be read as a file
        QStringList loaded;
    } cases[] = {
        {"cut after two records", whole.left(whole.size() - 3), false, {"U1", "U2"}},
        {"junk", QByteArray("not a formula file at all"), false, {"D1", "D2"}},
        {"empty", QByteArray(), false, {"D1", "D2"}},
        {"unreadable", QByteArray(), true, {"D1", "D2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir userDir(dir.filePath(QStringLiteral("UserData/u1")));
        // Starting each case with an empty folder keeps the plain dated name free; a file kept
        // aside by the previous case would force a numbered one.
        ASSERT_TRUE(userDir.removeRecursively());
        ASSERT_TRUE(userDir.mkpath(QStringLiteral(".")));
        // A folder in place of the file exists but cannot be opened for reading, which gives the
        // unreadable case without depending on file permissions.
        if (c.directory)
            ASSERT_TRUE(QDir().mkpath(userFile));
        else
            WriteFile(userFile, c.bytes);
        GetFormulaCatalogue().Clear();
        ui.messages.clear();

        LoadOrSaveFormulars(true);
        QStringList names;
        for (CFormularContent* r : GetFormulaCatalogue().Snapshot())
            names << r->name;
        EXPECT_EQ(names, c.loaded);
        // The kept file has the original path plus a dot and the current day in ISO form.
        const QString aside = userFile + QLatin1Char('.') + QDate::currentDate().toString(Qt::ISODate);
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages[0], QStringLiteral("<4701>") + QDir::toNativeSeparators(aside));
        EXPECT_TRUE(QFileInfo::exists(aside));
        // A folder has no bytes to compare, so for that case only its existence is checked.
        if (!c.directory) {
            EXPECT_EQ(ReadFile(aside), c.bytes);
        }

        // The save writes a new file and leaves the kept one as it was.
        ASSERT_TRUE(LoadOrSaveFormulars(false));
        bool complete = false;
        // The file saved after the damage must be whole and hold exactly the records that were
        // loaded, be they rescued or default ones.
        EXPECT_EQ(ParseFormularStoreFile(ReadFile(userFile), &complete).size(), size_t(c.loaded.size()));
        EXPECT_TRUE(complete);
        if (!c.directory) {
            EXPECT_EQ(ReadFile(aside), c.bytes);
        }
        // Still one message after the save: the user is told when the file is loaded and not
        // again.
        EXPECT_EQ(ui.messages.size(), 1);
    }

    // A second damaged file the same day gets a name of its own.
    WriteFile(userFile, "junk again");
    // The last case left its folder under the plain dated name, so that name is taken and this
    // file gets the suffix "-2".
    LoadOrSaveFormulars(true);
    EXPECT_EQ(ReadFile(userFile + QLatin1Char('.') + QDate::currentDate().toString(Qt::ISODate) + QStringLiteral("-2")),
              QByteArray("junk again"));

    // A pipe offered for import is refused, never waited on.
    const QString fifo = dir.filePath(QStringLiteral("pipe.fnc"));
    // Opening a pipe for reading normally blocks until someone writes to it. Nobody does here, so
    // an import that opened it that way would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(ImportFormularFile(fifo, true, false));
}

// Each account reads and writes its own formular.dat under UserData/<user>/.
// An account without one starts from the file every account shared before
// (left as it was), else from the installation's set; formulas still in
// memory at the next user's login go to their own user's file, never to the
// next one's.
TEST_F(FormulaStoreTest, EachAccountKeepsItsOwnFormulas)
{
    // Paths are built by plain joining below, so the slash at the end is needed.
    const QString data = dir.path() + QLatin1Char('/');
    platform::SetDataDirForTesting(data);
    // An empty user path lifts the override, so the path follows the account set with
    // SetFormularUserFolder, as the check for alice shows.
    SetFormularFilePathsForTesting({}, defaultFile);
    // The fixture does not reset the user folder or the data folder. A destructor does it even
    // when a failed ASSERT leaves the test early.
    struct Restore {
        ~Restore()
        {
            SetFormularUserFolder({});
            platform::SetDataDirForTesting({});
        }
    } restore;
    const auto names = [] {
        QStringList list;
        for (CFormularContent* r : GetFormulaCatalogue().Snapshot())
            list << r->name;
        return list;
    };
    const auto fileOf = [&](const char* user) {
        return data + QStringLiteral("UserData/") + QString::fromLatin1(user) + QStringLiteral("/formular.dat");
    };
    // The installation's set, and the shared file with a protected formula.
    AddToCatalogue({"D1"});
    SetFormularFilePathsForTesting(defaultFile, defaultFile);
    ASSERT_TRUE(LoadOrSaveFormulars(false));
    GetFormulaCatalogue().Clear();
    AddToCatalogue({"S1"});
    // The password shows that a protected formula passes from the shared file to an account
    // unchanged.
    GetFormulaCatalogue().FindFormular(QStringLiteral("S1"))->password = QStringLiteral("secret");
    const QString shared = data + QStringLiteral("UserData/formular.dat");
    SetFormularFilePathsForTesting(shared, defaultFile);
    ASSERT_TRUE(LoadOrSaveFormulars(false));
    // Kept to prove at the end of the logins that no save went to the shared file.
    const QByteArray sharedBytes = ReadFile(shared);
    GetFormulaCatalogue().Clear();
    SetFormularFilePathsForTesting({}, defaultFile);

    SetFormularUserFolder(QStringLiteral("alice"));
    EXPECT_EQ(FormularUserFilePath(), fileOf("alice"));
    ASSERT_TRUE(LoadOrSaveFormulars(true));
    EXPECT_EQ(names(), QStringList{QStringLiteral("S1")});
    EXPECT_EQ(GetFormulaCatalogue().FindFormular(QStringLiteral("S1"))->password, QStringLiteral("secret"));
    AddToCatalogue({"A1"});
    // Back at the login window without a logout, then bob logs in.
    SetFormularUserFolder(QStringLiteral("bob"));
    // Changing the user has emptied the catalogue, after saving alice's S1 and A1 to her own file.
    // Without that, bob would start with her formulas; her next login below shows A1 was not lost.
    EXPECT_EQ(GetFormulaCatalogue().Count(), 0);
    ASSERT_TRUE(LoadOrSaveFormulars(true));
    EXPECT_EQ(names(), QStringList{QStringLiteral("S1")});
    AddToCatalogue({"B1"});
    ASSERT_TRUE(LoadOrSaveFormulars(false));  // bob's logout
    // With the catalogue emptied after the save, the change to alice finds nothing left to store
    // for bob.
    GetFormulaCatalogue().Clear();

    SetFormularUserFolder(QStringLiteral("alice"));
    ASSERT_TRUE(LoadOrSaveFormulars(true));
    EXPECT_EQ(names(), (QStringList{QStringLiteral("S1"), QStringLiteral("A1")}));
    // No explicit save is needed before this change: the records in memory are written for alice,
    // the user being left.
    SetFormularUserFolder(QStringLiteral("bob"));
    ASSERT_TRUE(LoadOrSaveFormulars(true));
    EXPECT_EQ(names(), (QStringList{QStringLiteral("S1"), QStringLiteral("B1")}));
    EXPECT_EQ(ReadFile(shared), sharedBytes) << "the shared file is read, never written";

    // bob's file cut: kept aside, bob starts over from the shared file,
    // alice's file is not touched.
    const QByteArray aliceBytes = ReadFile(fileOf("alice"));
    // This change comes before the cut because it writes bob's records from memory to his file,
    // which would undo the damage if done afterwards. It also leaves the catalogue empty, so going
    // back to bob writes nothing to alice's file.
    SetFormularUserFolder(QStringLiteral("alice"));
    // The first 14 bytes hold the 12 checked as the header earlier and two more, so no record can
    // be read and bob falls back to the shared file.
    WriteFile(fileOf("bob"), ReadFile(fileOf("bob")).left(14));
    SetFormularUserFolder(QStringLiteral("bob"));
    ui.messages.clear();
    LoadOrSaveFormulars(true);
    EXPECT_EQ(names(), QStringList{QStringLiteral("S1")});
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].startsWith(QStringLiteral("<4701>")));
    EXPECT_EQ(ReadFile(fileOf("alice")), aliceBytes);

    // Without a shared file a new account gets the installation's set.
    ASSERT_TRUE(QFile::remove(shared));
    // carol has no file, and with the shared one gone the installation's set is the last source
    // left.
    SetFormularUserFolder(QStringLiteral("carol"));
    ASSERT_TRUE(LoadOrSaveFormulars(true));
    EXPECT_EQ(names(), QStringList{QStringLiteral("D1")});
}

TEST_F(FormulaStoreTest, CategoriesSortedUniqueAfterAllEntry)
{
    // After a reset the list holds the entry for all categories, text 4660, which later names are
    // sorted around.
    ResetFormularCategoryList();
    for (const char* n : {"b", "a", "b", "\xe8\xb6\x8b\xe5\x8a\xbf"})
        AddFormularCategory(QString::fromUtf8(n), 0);
    AddFormularCategory(QString(), 0);
    AddFormularCategory(QStringLiteral("0first"), 0);  // sorts before "<4660>"
    // The second "b" and the null name add nothing. Order follows character codes: "0" (0x30)
    // comes before "<" (0x3c), then the Latin letters, then the Chinese name. The entry for all
    // categories is therefore sorted like any other and need not come first.
    EXPECT_EQ(FormularCategories(0),
              (QStringList{QStringLiteral("0first"), QStringLiteral("<4660>"), QStringLiteral("a"),
                           QStringLiteral("b"), QStringLiteral("趋势")}));
    RemoveFormularCategory(QStringLiteral("a"), 0);
    EXPECT_FALSE(FormularCategories(0).contains(QStringLiteral("a")));
}

TEST_F(FormulaStoreTest, ImportAnswers)
{
    struct Case {
        // N1 is new and imported without a question, so only X and Y can prompt. Skip then
        // Overwrite gives N1 and Y, 2 records after 2 prompts. Stop at X keeps N1, so 1 after 1
        // prompt. OverwriteAll answers for Y as well, so 3 records after a single prompt.
        std::deque<FormulaExistsAnswer> answers;
        int imported;
        int prompts;
    } const cases[] = {
        {{FormulaExistsAnswer::Skip, FormulaExistsAnswer::Overwrite}, 2, 2},
        {{FormulaExistsAnswer::Stop}, 1, 1},
        {{FormulaExistsAnswer::Overwrite, FormulaExistsAnswer::Overwrite}, 3, 2},
        {{FormulaExistsAnswer::OverwriteAll}, 3, 1},
    };
    const QString path = dir.filePath(QStringLiteral("in.fnc"));
    WriteFile(path, ExchangeFile({"N1", "X", "Y"}));
    for (const Case& c : cases) {
        GetFormulaCatalogue().Clear();
        AddToCatalogue({"X", "Y"});
        // The queue is used up while answering, so each case works on a fresh copy of its list.
        ui.answers = c.answers;
        ui.prompts.clear();
        ui.results.clear();
        EXPECT_TRUE(ImportFormularFile(path, true, false));
        EXPECT_EQ(ui.prompts.size(), c.prompts);
        ASSERT_EQ(ui.results.size(), 1);
        EXPECT_EQ(ui.results[0], QStringLiteral("<5119>%1<5120>!").arg(c.imported));
        int fromFile = 0;
        // Counts records whose source came from the file, which checks the number in the result
        // text against what is really in the catalogue.
        GetFormulaCatalogue().ForEach([&](CFormularContent& r) { fromFile += r.source == "from file"; });
        EXPECT_EQ(fromFile, c.imported);
    }
}

TEST_F(FormulaStoreTest, ImportFlagsAndRefusals)
{
    const QString path = dir.filePath(QStringLiteral("in.xj"));
    WriteFile(path, ExchangeFile({"N1"}));
    ASSERT_TRUE(ImportFormularFile(path, false, true));
    // This pointer refers to a record owned by the catalogue and must not be used after the Clear
    // below.
    const CFormularContent* r = GetFormulaCatalogue().FindFormular(QStringLiteral("N1"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->IntradayStripFlag(), 1);
    EXPECT_EQ(r->fixed.showInKLineStrip, 0);

    // Empty file list, missing file, malformed files: nothing changes.
    GetFormulaCatalogue().Clear();
    AddToCatalogue({"KEEP"});
    ui.messages.clear();
    // Eight zero bytes are a list with a count of 0. It is refused without a message, unlike the
    // missing and malformed files below.
    WriteFile(path, QByteArray::fromHex("0000000000000000"));
    EXPECT_FALSE(ImportFormularFile(path, true, false));
    EXPECT_TRUE(ui.messages.isEmpty());

    EXPECT_FALSE(ImportFormularFile(dir.filePath(QStringLiteral("none.xj")), true, false));
    EXPECT_TRUE(ui.messages.last().endsWith(QStringLiteral("<5117>")));

    const QByteArray whole = ExchangeFile({"A", "B", "C"});
    // In the first entry A and B are whole and only C is cut. The second announces 2147483647
    // records with two bytes after its eight-byte header.
    const QByteArray malformed[] = {
        whole.left(whole.size() - 1),                        // last record cut
        QByteArray::fromHex("ffffff7f00000000ffff"),         // huge count
        QByteArray::fromHex("0100000000000000ffff01000300585858"),  // wrong class
    };
    for (const QByteArray& bytes : malformed) {
        WriteFile(path, bytes);
        ui.messages.clear();
        EXPECT_FALSE(ImportFormularFile(path, true, false));
        EXPECT_EQ(ui.messages, QStringList{QStringLiteral("<5118>")});
        // Import takes all records or none: even A and B from the cut file must not appear, while
        // a damaged store file keeps the records read before the damage.
        EXPECT_EQ(GetFormulaCatalogue().Count(), 1);
    }
}

TEST_F(FormulaStoreTest, ExportThenImportGivesSameRecord)
{
    auto a = Record(QStringLiteral("MACD"));
    a->fixed.paramCount = 1;
    a->fixed.paramDefault[0] = 12;
    a->InitPeriodParams();
    a->descriptionByLang[2] = QStringLiteral("in English");  // kept in the protected copy too
    auto sealed = Record(QStringLiteral("SEALED"));
    sealed->sealedTextB = QStringLiteral("x");
    const QString path = dir.filePath(QStringLiteral("out"));

    auto locked = Record(QStringLiteral("OWNPW"));
    locked->fixed.isProtected = 1;
    locked->password = QStringLiteral("own");
    // SEALED is passed in the second list. It is not written, as the counts of 2 below show, and
    // its presence brings up message 4704.
    ASSERT_TRUE(ExportFormularFile(path, true, QStringLiteral("pw"), {a.get(), locked.get()}, {sealed.get()}, {}));
    EXPECT_EQ(a->fixed.isProtected, 0) << "the password goes on the written copy only";
    EXPECT_EQ(a->password, QString());
    EXPECT_EQ(ui.messages, QStringList{QStringLiteral("<4704>")});
    EXPECT_EQ(ui.results, QStringList{QStringLiteral("<4705>2<4706>")});

    const QByteArray file = ReadFile(path + QStringLiteral(".fnc"));
    EXPECT_EQ(file.left(8).toHex(), QByteArray("0200000000000000"));
    // The catalogue is empty at this point, so no name exists yet and the import asks nothing.
    ASSERT_TRUE(ImportFormularFile(path + QStringLiteral(".fnc"), true, false));
    CFormularContent* back = GetFormulaCatalogue().FindFormular(QStringLiteral("MACD"));
    ASSERT_TRUE(back);
    // The exported copy carries the password, so the original gets the same values just for the
    // byte comparison. They are removed again afterwards because the record is exported further
    // below without one.
    a->fixed.isProtected = 1;
    a->password = QStringLiteral("pw");
    EXPECT_EQ(Bytes(*back), Bytes(*a));
    CFormularContent* own = GetFormulaCatalogue().FindFormular(QStringLiteral("OWNPW"));
    ASSERT_TRUE(own);
    EXPECT_EQ(own->password, QStringLiteral("own")) << "a formula with a password keeps its own";
    a->fixed.isProtected = 0;
    a->password.clear();

    // Only the file's own name decides whether ".fnc" is added.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("a.b")));
    // The dot in the folder name must not pass for an extension: "a.b/mine" has to become
    // "a.b/mine.fnc".
    const QString dotted = dir.filePath(QStringLiteral("a.b/mine"));
    ASSERT_TRUE(ExportFormularFile(dotted, false, {}, {a.get()}, {}, {}));
    EXPECT_TRUE(QFileInfo::exists(dotted + QStringLiteral(".fnc")));

    // Overwrite refused, then a failing write reported.
    ui.yes = false;
    // The first export already made this file, so the overwrite question comes up and the answer
    // no ends the export.
    EXPECT_FALSE(ExportFormularFile(path + QStringLiteral(".fnc"), false, {}, {a.get()}, {}, {}));
    ui.yes = true;
    SetFormulaFileWriterForTesting([](const QString&, const QByteArray&) { return false; });
    ui.messages.clear();
    EXPECT_FALSE(ExportFormularFile(path + QStringLiteral(".fnc"), false, {}, {a.get()}, {}, {}));
    // The overwrite question, now answered yes, is the first message, and the report of the failed
    // write is the second.
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_TRUE(ui.messages.last().endsWith(QStringLiteral("<4700>")));
    EXPECT_FALSE(ExportFormularFile(path, false, {}, {}, {}, {}));
}

}  // namespace
