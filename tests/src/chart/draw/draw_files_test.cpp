/*
 * Pins down how drawing objects are turned into XML text, read back and kept in one file per user,
 * chart kind, product and pane. The first tests work on strings alone: FormatDrawLines must give
 * exact bytes, and ParseDrawLines must accept damaged or odd input by fixed rules. The later ones
 * go through DrawFilesOnDisk, which points the process-wide data folder and user name at a
 * temporary place, since the paths are built from both. They end with whole panes being saved and
 * loaded through a fake chart host, where reading also refills the renderer's shapes.
 */
#include "app/config/config.h"
#include "app/gui/refused_user_file.h"
#include "app/xml/xml_document.h"
#include "chart/draw/draw_files.h"
#include "chart/draw/draw_model.h"
#include "chart/draw/shape_renderer.h"
#include "data/kline_store.h"
#include "tests/support/fake_draw_host.h"
#include "platform/app_paths.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <clocale>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The three channels are equal, so the value is the same colour whether it is read as RGB or BGR.
constexpr COLORREF kDarkBack = 0x1A1A1A;

QString Declaration() { return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"); }

// Text, font, colours and offsets keep the DrawLineItem defaults. The exact-bytes test shows what
// these look like in a file: an empty text, thirteen zero font fields and the colour FF00FF.
DrawLineItem FileSegment(uint32_t t1, float p1, uint32_t t2, float p2)
{
    DrawLineItem item;
    item.tool = ToolSegment;
    item.beginTime = t1;
    item.beginPrice = p1;
    item.endTime = t2;
    item.endPrice = p2;
    return item;
}

// The end point is left at its defaults, as a text has only one anchor, and it is written as
// zeros.
DrawLineItem FileText(const QString& text, COLORREF colour)
{
    DrawLineItem item;
    item.tool = ToolText;
    item.text = text;
    item.font = DefaultDrawTextFont();
    item.colour1 = item.colour2 = colour;
    item.beginTime = 1700000060;
    item.beginPrice = 99.25f;
    return item;
}

// Clears the whole array first because ExpectSameObject compares fonts byte by byte, so leftovers
// behind a shorter name would count as a difference. At most 31 UTF-16 units are copied.
void SetFace(LogFontRecord& font, const QString& face)
{
    std::fill(std::begin(font.lfFaceName), std::end(font.lfFaceName), char16_t(0));
    for (int i = 0; i < face.size() && i < 31; ++i)
        font.lfFaceName[i] = face[i].unicode();
}

// Leaves out colour1: the file carries a single colour, and the reader derives the shown colour
// from it, the chart kind and the background.
void ExpectSameObject(const DrawLineItem& a, const DrawLineItem& b)
{
    EXPECT_EQ(a.tool, b.tool);
    EXPECT_EQ(a.text, b.text);
    // A byte comparison covers the numeric fields and the unused tail of the face name at once.
    EXPECT_EQ(0, std::memcmp(&a.font, &b.font, sizeof a.font));
    EXPECT_EQ(a.colour2, b.colour2);
    EXPECT_EQ(a.beginTime, b.beginTime);
    EXPECT_EQ(a.beginOffset, b.beginOffset);
    EXPECT_EQ(a.beginPrice, b.beginPrice);
    EXPECT_EQ(a.endTime, b.endTime);
    EXPECT_EQ(a.endOffset, b.endOffset);
    EXPECT_EQ(a.endPrice, b.endPrice);
}

}  // namespace

TEST(DrawFiles, ExactBytesOfASegmentAndADefaultTextInAnyLocale)
{
    // Holds each of the five characters that XML escapes, plus a line break that must stay raw
    // inside the attribute. The colour 0x0000FF is written as FF0000, because a COLORREF keeps red
    // in its lowest byte while the file puts red first.
    DrawLineItem text = FileText(QStringLiteral("a\"b&c'd<e>f\r\ng"), 0x0000FF);
    const QString expected =
        Declaration()
        + QStringLiteral("<DrawLine type=\"0\" text=\"\" font=\"0,0,0,0,0,0,0,0,0,0,0,0,0,\" color=\"FF00FF\" "
                         "begin_time=\"1700000000\" begin_offset=\"0.000000\" begin_price=\"101.500000\" "
                         "end_time=\"-1\" end_offset=\"0.000000\" end_price=\"-3.250000\"/>\r\n")
        + QStringLiteral("<DrawLine type=\"22\" text=\"a&quot;b&amp;c&apos;d&lt;e&gt;f\r\ng\" "
                         "font=\"-12,0,0,0,400,0,0,0,134,0,0,0,0,\" color=\"FF0000\" begin_time=\"1700000060\" "
                         "begin_offset=\"0.000000\" begin_price=\"99.250000\" end_time=\"0\" end_offset=\"0.000000\" "
                         "end_price=\"0.000000\"/>\r\n");
    // The end time 0xFFFFFFFF is expected as "-1": times are unsigned in memory but written as
    // signed 32-bit numbers.
    const std::vector<DrawLineItem> items = {FileSegment(1700000000, 101.5f, 0xFFFFFFFFu, -3.25f), text};
    EXPECT_EQ(FormatDrawLines(items), expected);

    // A decimal comma in the process locale changes nothing.
    const char* const locales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"};
    // Copied into a string because the returned pointer refers to storage that later setlocale
    // calls may overwrite.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    bool switched = false;
    // Locale names differ between systems, so the first one installed is taken. A failed setlocale
    // returns null and leaves the locale as it was.
    for (const char* l : locales)
        if (std::setlocale(LC_ALL, l)) {
            switched = true;
            break;
        }
    EXPECT_EQ(FormatDrawLines(items), expected);
    // Parsing also runs under the switched locale, where a locale-bound reader would stop at the
    // point and turn 101.500000 into 101.
    const std::vector<DrawLineItem> back = ParseDrawLines(expected, kChartKLine, kDarkBack);
    // Restored before the ASSERT, which leaves the test on failure and would otherwise hand the
    // foreign locale to the tests after it.
    std::setlocale(LC_ALL, before.c_str());
    ASSERT_EQ(back.size(), 2u);
    ExpectSameObject(back[0], items[0]);
    ExpectSameObject(back[1], items[1]);
    if (!switched)
        GTEST_LOG_(INFO) << "no decimal-comma locale installed; checked in the C locale only";
}

TEST(DrawFiles, RoundTripKeepsEveryField)
{
    DrawLineItem face = FileText(QStringLiteral("价格 > 100"), 0x00FF00);
    SetFace(face.font, QStringLiteral("Noto Sans CJK SC"));
    // The italic field is a whole byte, so a value other than 0 or 1 must survive too.
    face.font.lfItalic = 255;
    DrawLineItem unknown = FileSegment(5, 1.0f, 6, 2.0f);
    unknown.tool = 77;  // no shape: kept and written back
    DrawLineItem oneOffset = FileText(QStringLiteral("x"), 0x123456);
    oneOffset.endOffset = 3.5;  // the end of a one-point object keeps its offset
    // 0x80000000 is the smallest time that turns negative as a signed 32-bit number, and 1e7f is a
    // large price that a float holds exactly.
    const std::vector<DrawLineItem> items = {face, unknown, oneOffset, FileSegment(0x80000000u, 0.5f, 7, 1e7f)};
    const QString text = FormatDrawLines(items);
    const std::vector<DrawLineItem> back = ParseDrawLines(text, kChartKLine, kDarkBack);
    ASSERT_EQ(back.size(), items.size());
    for (size_t i = 0; i < items.size(); ++i)
        ExpectSameObject(back[i], items[i]);
    // Formatting the parsed objects again must give the same text, so loading and saving
    // repeatedly cannot drift.
    EXPECT_EQ(FormatDrawLines(back), text);
}

TEST(DrawFiles, ReaderTakesWhatItCan)
{
    const QString seg = QStringLiteral("<DrawLine type=\"0\" color=\"00FF00\" begin_time=\"10\" end_time=\"20\"/>");
    struct Case {
        const char* name;
        QString text;
        std::vector<COLORREF> colours;  // base colour of each object read
    };
    // An object with no usable colour takes that of the object before it, and the first one falls
    // back to 0xFF00FF. So "0A0B0C" followed by "FFZZ00" and "FF" gives 0x0C0B0A three times. Only
    // top-level elements count, which is why the nested black DrawLine adds no object and does not
    // pass its colour on.
    const Case cases[] = {
        {"empty file", QString(), {}},
        {"declaration only", Declaration(), {}},
        {"no declaration, two on one line", seg + seg, {0x00FF00, 0x00FF00}},
        {"colour missing on the second",
         Declaration() + QStringLiteral("<DrawLine color=\"0000FF\"/>\r\n<DrawLine type=\"1\"/>"),
         {0xFF0000, 0xFF0000}},
        {"colour missing on the first", QStringLiteral("<DrawLine/>"), {0xFF00FF}},
        {"colour not three hex pairs counts as empty",
         QStringLiteral("<DrawLine color=\"0A0B0C\"/><DrawLine color=\"FFZZ00\"/><DrawLine color=\"FF\"/>"),
         {0x0C0B0A, 0x0C0B0A, 0x0C0B0A}},
        {"other elements and children skipped",
         QStringLiteral("<Other/>\n\t<DrawLine><DrawLine color=\"000000\"/></DrawLine>  <DrawLine color=\"010203\"/>"),
         {0xFF00FF, 0x030201}},
        {"a cut-off last tag: the whole ones are read",
         QStringLiteral("<DrawLine color=\"111111\"/><DrawLine color=\"222222\""), {0x111111}},
    };
    for (const Case& c : cases) {
        const std::vector<DrawLineItem> items = ParseDrawLines(c.text, kChartKLine, kDarkBack);
        // Must stop the test on a mismatch, as the loop below indexes the expected colours by the
        // objects read.
        ASSERT_EQ(items.size(), c.colours.size()) << c.name;
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].colour2, c.colours[i]) << c.name << " #" << i;
            EXPECT_EQ(items[i].colour1, c.colours[i]) << c.name << " #" << i;
        }
    }
}

TEST(DrawFiles, LenientNumbersAndFonts)
{
    // Each object aims at different number rules, and their order matters: the second and third
    // have incomplete fonts and rely on what the object before them left.
    const QString text = QStringLiteral(
        "<DrawLine type=\"22abc\" font=\"-16,0,0,0,700,1,0,0,300,0,0,0,0,Face With  Blanks,and comma\" "
        "begin_time=\"-2\" begin_offset=\"nan\" begin_price=\"1e999\" end_time=\"99999999999999999999\" "
        "end_offset=\"2.5x\" end_price=\"-7.25e2\"/>"
        "<DrawLine font=\"-20,1,2\" begin_time=\"4294967296\" begin_price=\"1e300\" end_offset=\"inf\"/>"
        "<DrawLine font=\"x\" type=\"  -5\"/>"
        "<DrawLine font=\"1,2,3,4,5,6,7,8,9,10,11,12,13,ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\"/>");
    const std::vector<DrawLineItem> items = ParseDrawLines(text, kChartTimeSharing, kDarkBack);
    ASSERT_EQ(items.size(), 4u);
    // Reading a number stops at the first character that does not fit, so "22abc" is 22.
    EXPECT_EQ(items[0].tool, 22);
    EXPECT_EQ(items[0].font.lfHeight, -16);
    EXPECT_EQ(items[0].font.lfWeight, 700);
    EXPECT_EQ(items[0].font.lfCharSet, uint8_t(300 & 0xFF));  // truncated to a byte
    // The face is everything after the thirteenth comma, so its own comma and double blanks are
    // kept.
    EXPECT_EQ(QString::fromUtf16(items[0].font.lfFaceName), QStringLiteral("Face With  Blanks,and comma"));
    EXPECT_EQ(items[0].beginTime, 0xFFFFFFFEu);  // "-2" modulo 2^32
    EXPECT_EQ(items[0].beginOffset, 0.0);        // not finite
    // 1e999 does not fit even a double, so it counts as not finite and becomes 0. The finite 1e300
    // of the next object is clamped instead.
    EXPECT_EQ(items[0].beginPrice, 0.0f);
    // The low 32 bits of INT64_MAX are all ones, so the time becomes 0xFFFFFFFF.
    EXPECT_EQ(items[0].endTime, uint32_t(uint64_t(INT64_MAX)));  // saturated
    EXPECT_EQ(items[0].endOffset, 2.5);
    EXPECT_EQ(items[0].endPrice, -725.0f);
    // A text object of the time-sharing chart shows its colour inverted on the background.
    EXPECT_EQ(items[0].colour1, XorColor(0xFF00FF, kDarkBack));

    // Three fields read; the rest and the face keep the previous object's.
    EXPECT_EQ(items[1].font.lfHeight, -20);
    EXPECT_EQ(items[1].font.lfWidth, 1);
    EXPECT_EQ(items[1].font.lfEscapement, 2);
    EXPECT_EQ(items[1].font.lfWeight, 700);
    EXPECT_EQ(QString::fromUtf16(items[1].font.lfFaceName), QStringLiteral("Face With  Blanks,and comma"));
    // 4294967296 is exactly 2^32, so its low 32 bits are zero.
    EXPECT_EQ(items[1].beginTime, 0u);
    EXPECT_EQ(items[1].beginPrice, 3.4028235e38f);  // saturated to the float range
    EXPECT_EQ(items[1].endOffset, 0.0);
    // This object has no type attribute, and the 22 before it is not carried over, unlike the font
    // and the colour.
    EXPECT_EQ(items[1].colour1, 0xFF00FFu);  // not a text object: shows its base colour

    EXPECT_EQ(items[2].tool, -5);
    // The font "x" yields no number at all, so the height is still the -20 of the second object.
    EXPECT_EQ(items[2].font.lfHeight, -20);
    // The name has 36 characters and is cut to 31: the 26 letters and the digits 0 to 4.
    EXPECT_EQ(QString::fromUtf16(items[3].font.lfFaceName), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ01234"));
    EXPECT_EQ(items[3].font.lfPitchAndFamily, 13);
}

class DrawFilesOnDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid());
        platform::SetDataDirForTesting(m_data.path() + QLatin1Char('/'));
        GetConfig()->m_strUserName = QStringLiteral("drawer");
    }
    // Runs before m_data is destroyed, so the global data folder no longer points at the temporary
    // one when that is deleted.
    void TearDown() override
    {
        GetConfig()->m_strUserName.clear();
        platform::SetDataDirForTesting({});
    }
    QTemporaryDir m_data;
};

TEST_F(DrawFilesOnDisk, PathPerKindPeriodAndPane)
{
    struct Case {
        ChartKind kind;
        int period;
        int pane;
        const char* tail;
    };
    // The period enters the name only for the K-line chart; the other two kinds give the same file
    // for any period. Pane 0 adds no suffix, so "7001_5.xml" is period 5 of the main pane, while
    // "7001_3.xml" in the time-sharing folder is pane 3.
    const Case cases[] = {
        {kChartTimeSharing, 5, 0, "FenShi_DrawLineData/7001.xml"},
        {kChartTimeSharing, 5, 3, "FenShi_DrawLineData/7001_3.xml"},
        {kChartTick, 1, 0, "TickDrawLineData/7001.xml"},
        {kChartTick, 1, 4, "TickDrawLineData/7001_4.xml"},
        {kChartKLine, 5, 0, "DrawLineData/7001_5.xml"},
        {kChartKLine, 16, 2, "DrawLineData/7001_16_2.xml"},
    };
    const QString user = m_data.path() + QStringLiteral("/UserData/drawer/");
    for (const Case& c : cases) {
        // With the last argument true the call also creates the folder, which the checks below
        // depend on.
        const QString path = DrawLineFilePath(c.kind, 7001, c.period, c.pane, true);
        EXPECT_EQ(path, user + QString::fromLatin1(c.tail));
        const QFileInfo folder(QFileInfo(path).path());
        EXPECT_TRUE(folder.isDir());
        EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);
    }
}

TEST_F(DrawFilesOnDisk, WriteReadAndRefuseAnUnsafeUser)
{
    const std::vector<DrawLineItem> items = {FileSegment(100, 1.0f, 200, 2.0f), FileText(QStringLiteral("t"), 0x0000FF)};
    const QString path = DrawLineFilePath(kChartTick, 42, 0, 0, true);
    ASSERT_TRUE(WriteDrawLineFile(path, items));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), FormatDrawLines(items));
    const std::vector<DrawLineItem> back = ReadDrawLineFile(path, kChartTick, 0xFBFBFB);
    ASSERT_EQ(back.size(), 2u);
    // Texts on the tick chart get the inverted colour as well, here against a light background.
    EXPECT_EQ(back[1].colour1, XorColor(0x0000FFu, 0xFBFBFB));
    EXPECT_TRUE(ReadDrawLineFile(path + QStringLiteral(".missing"), kChartTick, 0).empty());

    // Names that would leave the user's folder, or that name no folder, give an empty path, and
    // writing to an empty path must fail rather than create something.
    for (const QString& bad : {QStringLiteral("../up"), QStringLiteral("a/b"), QString()}) {
        GetConfig()->m_strUserName = bad;
        EXPECT_TRUE(DrawLineFilePath(kChartKLine, 42, 5, 0, true).isEmpty()) << bad.toStdString();
        EXPECT_FALSE(WriteDrawLineFile(DrawLineFilePath(kChartKLine, 42, 5, 0, true), items));
    }
    QStringList written;
    for (const QFileInfo& f : QDir(m_data.path()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot))
        written << f.fileName();
    EXPECT_EQ(written, QStringList{QStringLiteral("UserData")});
    // "../up" below UserData would resolve to this place.
    EXPECT_FALSE(QFileInfo::exists(m_data.path() + QStringLiteral("/up")));
}

TEST_F(DrawFilesOnDisk, FileOverTheDocumentLimitReadsEmpty)
{
    const QString path = DrawLineFilePath(kChartKLine, 1, 5, 0, true);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray line = "<DrawLine type=\"0\"/>\r\n";
    QByteArray big;
    // Each round adds 4096 lines of 22 bytes, 90112 in all, and the loop ends only once the size
    // is past the limit. Every line is a valid object, so the empty result comes from the size
    // alone.
    while (big.size() <= CXmlDocument::kMaxLength)
        big += line.repeated(4096);
    file.write(big);
    file.close();
    EXPECT_TRUE(ReadDrawLineFile(path, kChartKLine, 0).empty());
}

// Whatever stands at a drawing file's path, the chart reads what it can
// without waiting or growing, and what it refuses is moved aside with the
// date before the next save writes the file anew.
TEST_F(DrawFilesOnDisk, SpecialFilesAreNeverWaitedOnAndRefusedOnesAreKeptAside)
{
    const std::vector<DrawLineItem> two = {FileSegment(100, 1.0f, 200, 2.0f), FileSegment(300, 3.0f, 400, 4.0f)};
    const QByteArray whole = FormatDrawLines(two).toUtf8();
    // Searching from one past the first tag finds the second; cutting 12 bytes after either start
    // leaves a tag that is begun but not closed.
    const qsizetype secondObject = whole.indexOf("<DrawLine", whole.indexOf("<DrawLine") + 1);
    enum Kind { Bytes, Directory, Fifo, LinkToZero, Unreadable, Sparse };
    // A file is moved aside when nothing could be read from it, unless it is empty or holds just
    // the declaration, which is what saving an empty list writes. One whole object is enough for a
    // damaged file to stay in place.
    const struct {
        const char* name;
        Kind kind;
        QByteArray bytes;
        size_t objects;  // read from it
        bool keptAside;
    } cases[] = {
        {"empty", Bytes, QByteArray(), 0, false},
        {"declaration only", Bytes, FormatDrawLines({}).toUtf8(), 0, false},
        {"cut inside the second object", Bytes, whole.left(secondObject + 12), 1, false},
        {"cut inside the first object", Bytes, whole.left(whole.indexOf("<DrawLine") + 12), 0, true},
        {"random bytes", Bytes, QByteArray("\x01\x9f junk \xff\xfe no objects", 22), 0, true},
        {"directory", Directory, {}, 0, true},
        {"FIFO", Fifo, {}, 0, true},
        {"symlink to /dev/zero", LinkToZero, {}, 0, true},
        {"unreadable", Unreadable, whole, 0, true},
        {"200 MiB, sparse", Sparse, {}, 0, true},
    };
    const QString path = DrawLineFilePath(kChartKLine, 9, 5, 0, true);
    const QString aside = path + QLatin1Char('.') + QDate::currentDate().toString(Qt::ISODate);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetRefusedUserFilesForTesting();
        // All cases share one dated name, so the previous leftover has to go first. The first call
        // removes a file or a link itself, the second a directory.
        QFile::remove(aside);
        QDir(aside).removeRecursively();
        const QByteArray encoded = QFile::encodeName(path);
        switch (c.kind) {
        case Bytes:
        case Unreadable: {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
            f.close();
            if (c.kind == Unreadable)
                ASSERT_TRUE(f.setPermissions(QFileDevice::WriteOwner));
            break;
        }
        case Directory: ASSERT_TRUE(QDir().mkdir(path)); break;
        // Opening a FIFO for reading normally blocks until a writer appears, and none ever does
        // here.
        case Fifo: ASSERT_EQ(::mkfifo(encoded.constData(), 0600), 0); break;
        // The device never reports an end, so a reader without a bound would grow until memory
        // runs out.
        case LinkToZero: ASSERT_EQ(::symlink("/dev/zero", encoded.constData()), 0); break;
        case Sparse: {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // Sets the length to 209715200 bytes without writing any data, so the case costs
            // little disk space.
            ASSERT_TRUE(f.resize(200LL << 20));
            break;
        }
        }
        // The superuser reads a file of no permissions: nothing refused then.
        const bool readable = c.kind == Unreadable && ::access(encoded.constData(), R_OK) == 0;
        // Comes after the access check, because reading may move the file away and the check would
        // then fail for the wrong reason.
        const std::vector<DrawLineItem> read = ReadDrawLineFile(path, kChartKLine, 0);
        EXPECT_EQ(read.size(), readable ? two.size() : c.objects);
        const bool refused = c.keptAside && !readable;
        struct stat st {};
        // lstat looks at the entry itself and does not follow a link, so a moved link is seen as a
        // link.
        EXPECT_EQ(::lstat(QFile::encodeName(aside).constData(), &st) == 0, refused);
        if (refused && (c.kind == Bytes || c.kind == Unreadable)) {
            QFile kept(aside);
            // The unreadable file was moved with its permissions unchanged, so they are opened up
            // before its bytes can be compared.
            kept.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), c.bytes) << "kept whole";
        }
        if (refused && c.kind == LinkToZero)
            EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link itself moved";

        // The next save writes a new file and leaves the refused one alone.
        std::vector<DrawLineItem> next = read;
        // Adds one object to those read, so the expected count is 1 after a refused file and 2
        // after the one cut in its second object.
        next.push_back(FileSegment(500, 5.0f, 600, 6.0f));
        ASSERT_TRUE(WriteDrawLineFile(path, next));
        EXPECT_EQ(ReadDrawLineFile(path, kChartKLine, 0).size(), next.size());
        // Clears the path so that the next case can create its own kind of entry there.
        QFile::remove(path);
    }
}

TEST_F(DrawFilesOnDisk, PaneSaveAndLoadFollowTheChartsProduct)
{
    FakeDrawHost host = FakeDrawHost::Fixture(kChartTimeSharing, 240);
    host.codeId = 5005;
    const uint32_t minute3 = uint32_t(host.times[3]);
    std::vector<DrawLineItem> items = {FileSegment(minute3, 101.0f, minute3 + 600, 99.0f)};
    // An offset of two elements past minute3. Loading folds it into the time, two minutes of 60
    // seconds, which gives the minute3 + 120 checked below.
    items[0].beginOffset = 2.0;
    ASSERT_TRUE(SavePaneDrawLines(kChartTimeSharing, host, 2, items));
    EXPECT_TRUE(QFileInfo::exists(m_data.path() + QStringLiteral("/UserData/drawer/FenShi_DrawLineData/5005_2.xml")));

    CFenShiDrawLine renderer;
    // Starts with two unrelated objects to show that loading does not append to what the list
    // held.
    std::vector<DrawLineItem> loaded = {FileSegment(1, 1.0f, 2, 2.0f), FileSegment(3, 3.0f, 4, 4.0f)};
    LoadPaneDrawLines(kChartTimeSharing, host, 2, loaded, renderer);
    ASSERT_EQ(loaded.size(), 1u);  // the list is replaced
    EXPECT_EQ(loaded[0].beginTime, minute3 + 120);  // folded by the conversion
    EXPECT_EQ(renderer.Shapes().size(), 1u);

    host.codeId = 5006;  // another product: no file, no objects
    LoadPaneDrawLines(kChartTimeSharing, host, 2, loaded, renderer);
    EXPECT_TRUE(loaded.empty());

    // Back to the first product, then to one whose minutes have not come
    // yet: its pane shows none of the first product's shapes meanwhile.
    host.codeId = 5005;
    // Puts a shape back into the renderer, so the empty result after the next switch proves that
    // it was cleared.
    LoadPaneDrawLines(kChartTimeSharing, host, 2, loaded, renderer);
    ASSERT_EQ(renderer.Shapes().size(), 1u);
    host.codeId = 5007;
    host.times.clear();
    LoadPaneDrawLines(kChartTimeSharing, host, 2, loaded, renderer);
    EXPECT_TRUE(loaded.empty());
    EXPECT_TRUE(renderer.Shapes().empty());
}

TEST_F(DrawFilesOnDisk, CustomMultiplesOfOnePeriodShareTheFile)
{
    FakeDrawHost host = FakeDrawHost::Fixture(kChartKLine, 100);
    host.period = 16;
    host.multiple = 8;
    ASSERT_TRUE(SavePaneDrawLines(kChartKLine, host, 1, {FileSegment(1, 1.0f, 2, 2.0f)}));
    EXPECT_TRUE(QFileInfo::exists(m_data.path() + QStringLiteral("/UserData/drawer/DrawLineData/7001_16_1.xml")));
    // The multiple is not part of the file name, so what was saved with 8 is found again with 3.
    host.multiple = 3;
    CKLineData store;
    CKlineDrawLine renderer;
    std::vector<DrawLineItem> loaded;
    // The bar store is newly made and has had no bars added, yet the object is still read into the
    // list.
    LoadPaneDrawLines(kChartKLine, host, 1, loaded, renderer, nullptr, &store);
    EXPECT_EQ(loaded.size(), 1u);
}
