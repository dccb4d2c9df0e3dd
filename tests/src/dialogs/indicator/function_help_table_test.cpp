// The function help table: its shape against the language, the text ids it
// walks, and localisation (cut, missing and repeated texts).
#include "dialogs/indicator/function_help_table.h"

#include "dialogs_test_support.h"
#include "formula/formula_vocabulary.h"
#include "libs/langtext/text_table.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using dialogs_test::LanguageScope;

// The tests share one table: FunctionHelpTable() hands out a writable reference and
// LocalizeFunctionHelp() overwrites the records behind it. TearDown therefore copies the built-in
// records back after each test, so a test that localised to English or to fixture texts leaves
// nothing for the next one to see.
class FunctionHelpTableTest : public ::testing::Test {
protected:
    void TearDown() override { FunctionHelpTable() = BuiltinFunctionHelp(); }
};

// Language texts read from a fixture folder (the same file for traditional
// Chinese and English) while it lives; English is switched to.
class FixtureTexts {
public:
    // Takes complete file content, one "id, tab, text" entry per line. The root folder is
    // redirected before the language is switched, so that the load triggered by the switch reads
    // the files just written.
    explicit FixtureTexts(const QString& lines)
    {
        for (const char* lang : {"zh_TW", "en"}) {
            QDir(m_dir.path()).mkpath(QLatin1String(lang));
            QFile file(m_dir.filePath(QStringLiteral("%1/module-fixture.txt").arg(QLatin1String(lang))));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(lines.toUtf8());
        }
        SetLangRootDirForTesting(m_dir.path());
        GetLangPublic()->SetLanguage(1);  // so that 2 loads afresh
        GetLangPublic()->SetLanguage(2);
    }
    // The order matters: the root is reset first, so that the switch made by LanguageScope reads
    // the build's folder. The temporary folder is a member and goes only after this body, when
    // nothing points to it any more.
    ~FixtureTexts()
    {
        SetLangRootDirForTesting(QString());
        LanguageScope builtTexts(0);  // back to the build's texts
    }

private:
    QTemporaryDir m_dir;
};

TEST_F(FunctionHelpTableTest, CategoriesStandWhereTheLanguageDocumentsThem)
{
    // Each record number is the previous one plus its heading and its functions: 0 + 1 + 25 = 26,
    // then 26 + 1 + 9 = 36. Adding a function to a category shifts every later row here.
    const struct {
        int record;
        const char* title;
        int functions;
    } categories[] = {
        {0, "行情函数", 25},      {26, "时间函数", 9},   {36, "引用函数", 19},  {56, "算术函数", 12},
        {69, "数学函数", 14},     {84, "逻辑函数", 4},   {89, "统计函数", 9},   {99, "指标函数", 15},
        {115, "大盘函数", 8},     {124, "常数函数", 75}, {200, "绘图函数", 16}, {217, "颜色函数", 8},
        {226, "分布展开函数", 3},
    };
    const FunctionHelpRecords& table = BuiltinFunctionHelp();
    int record = 0;
    for (const auto& c : categories) {
        SCOPED_TRACE(c.title);
        // Fatal on purpose: after a wrong start the remaining rows would compare unrelated
        // records.
        ASSERT_EQ(record, c.record);
        EXPECT_EQ(table[record].kind, kFunctionHelpCategoryKind);
        EXPECT_EQ(table[record].title, QString::fromUtf8(c.title));
        EXPECT_TRUE(table[record].help.isEmpty());
        // Offset 0 is the heading itself, so functions occupy offsets 1 to c.functions.
        for (int f = 1; f <= c.functions; ++f) {
            const FunctionHelpRecord& function = table[record + f];
            EXPECT_EQ(function.kind, 0) << record + f;
            EXPECT_TRUE(function.title.contains(QLatin1String("---"))) << record + f;
            EXPECT_LE(function.title.size(), kFunctionHelpTextMax);
            EXPECT_LE(function.help.size(), kFunctionHelpTextMax);
        }
        record += 1 + c.functions;
    }
    // The last category ends the table: 226 + 1 + 3 = 230 records.
    EXPECT_EQ(record, kFunctionHelpRecordCount);
}

TEST_F(FunctionHelpTableTest, NamedRecordsKeepTheirPlaces)
{
    // Spot checks that catch swapped neighbours, which the category counts cannot see. Records 174
    // to 177 hold FINANCE 12, 14, 15, 13 in that order, so the argument cannot be computed from
    // the record number there.
    const struct {
        int record;
        const char* name;
        bool help;
    } named[] = {
        {1, "ACTIVEBUYVOL", true},
        {5, "ASKPRICE(1)", true},
        {25, "VOL", true},
        {32, "TIME", true},
        {96, "VALUEAVERAGE( PRICE,VOL,PERCENT)", false},
        {127, "DYNAINFO(3)", true},
        {162, "DYNAINFO(38)", true},
        {174, "FINANCE(12)", true},
        {175, "FINANCE(14)", true},
        {176, "FINANCE(15)", true},
        {177, "FINANCE(13)", true},
        {199, "FINANCE(37)", true},
        {209, "LINETHICKX", true},
        {210, "PARTLINE", true},
        {211, "RGB", true},
        {216, "STICKLINE(COND,PRICE1,PRICE2,WIDTH,EMPTY)", true},
        {229, "DEPLOYWIN(VOL,N,LTP)", true},
    };
    const FunctionHelpRecords& table = BuiltinFunctionHelp();
    for (const auto& n : named) {
        EXPECT_EQ(FunctionHelpName(table[n.record].title), QLatin1String(n.name)) << n.record;
        EXPECT_EQ(!table[n.record].help.isEmpty(), n.help) << n.record;
    }
    // The told help texts: a sentence, "用法:" and the call form.
    EXPECT_TRUE(table[32].help.contains(QLatin1String("000000-235959")));
    EXPECT_TRUE(table[210].help.startsWith(QLatin1String("PARTLINE(PRICE,COND1,COLOR1,COND2,COLOR2...)")));
    EXPECT_TRUE(table[211].help.startsWith(QLatin1String("RGB(R,G,B)")));
    // value(1) yields an empty string when the help has a single line, so a missing line break
    // fails the comparison instead of reading past the list.
    EXPECT_EQ(table[1].help.split(QLatin1String("\r\n")).value(1), QStringLiteral("用法:"));
}

// A function the table offers must compile: its name is a word of the
// formula language. LINETHICKX stands for LINETHICK1 to LINETHICK7.
TEST_F(FunctionHelpTableTest, EveryFunctionNameIsAWordOfTheLanguage)
{
    for (const FunctionHelpRecord& record : BuiltinFunctionHelp()) {
        if (record.kind == kFunctionHelpCategoryKind)
            continue;
        QString word = FunctionHelpName(record.title);
        // Without a bracket indexOf gives -1 and left(-1) keeps the whole name, so "VOL" becomes
        // "vol"; "VALUEAVERAGE( PRICE,VOL,PERCENT)" becomes "valueaverage".
        word = word.left(word.indexOf(QLatin1Char('('))).trimmed().toLower();
        if (word == QLatin1String("linethickx"))
            word = QStringLiteral("linethick1");
        EXPECT_NE(FormularWordId(word), 0) << record.title.toStdString();
    }
}

TEST_F(FunctionHelpTableTest, TextIdsRunFromTheFirstToTheLastHelp)
{
    // A heading uses one id and a function two, title then help: record 0 takes 4182, record 1
    // takes 4183 and 4184. Record 96 has no help and takes only 4365, so record 97 starts at 4366.
    // Records 32 and 209 to 211 stand outside the run: 208 ends at 4585 and 212 goes on with 4586.
    // An id of 0 means that the field has no text to look up.
    const struct {
        int record;
        int title;
        int help;
    } ids[] = {
        {0, 4182, 0},  {1, 4183, 4184},   {32, 4620, 4621},  {33, 4244, 4245},    {95, 4363, 4364},
        {96, 4365, 0}, {97, 4366, 4367},  {208, 4584, 4585}, {209, 50259, 50260}, {210, 0, 0},
        {211, 0, 0},   {212, 4586, 4587}, {229, 4618, 4619},
    };
    for (const auto& id : ids) {
        const FunctionHelpTextIds got = FunctionHelpIdsOf(id.record);
        EXPECT_EQ(got.title, id.title) << id.record;
        EXPECT_EQ(got.help, id.help) << id.record;
    }
}

// Every id the walk takes has its text in each language, and the
// simplified-Chinese texts are the table's own.
TEST_F(FunctionHelpTableTest, EveryLanguageHasEveryText)
{
    for (int language : {0, 1, 2}) {
        LanguageScope scope(language);
        for (int r = 0; r < kFunctionHelpRecordCount; ++r) {
            const FunctionHelpTextIds ids = FunctionHelpIdsOf(r);
            for (int id : {ids.title, ids.help}) {
                if (id != 0) {
                    EXPECT_FALSE(LoadLangString(id).isEmpty()) << language << " " << id;
                }
            }
        }
    }
    // With language 0 localising must change nothing, which ties the language texts to the
    // built-in table: editing one without the other fails here.
    LanguageScope chinese(0);
    LocalizeFunctionHelp();
    for (int r = 0; r < kFunctionHelpRecordCount; ++r) {
        EXPECT_EQ(FunctionHelpTable()[r].title, BuiltinFunctionHelp()[r].title) << r;
        EXPECT_EQ(FunctionHelpTable()[r].help, BuiltinFunctionHelp()[r].help) << r;
    }
}

TEST_F(FunctionHelpTableTest, EnglishTextsReplaceTheBuiltInOnesAndStayOnRepeat)
{
    LanguageScope english(2);
    LocalizeFunctionHelp();
    // A copy, not a reference: the second call writes into the same table, and a reference would
    // compare it with itself.
    const FunctionHelpRecords once = FunctionHelpTable();
    LocalizeFunctionHelp();
    const FunctionHelpRecords& table = FunctionHelpTable();
    for (int r = 0; r < kFunctionHelpRecordCount; ++r) {
        EXPECT_EQ(table[r].title, once[r].title);
        EXPECT_EQ(table[r].help, once[r].help);
    }
    EXPECT_EQ(table[0].title, QStringLiteral("Quote functions"));
    EXPECT_EQ(table[32].title, LoadLangString(4620));
    EXPECT_EQ(table[209].help, LoadLangString(50260));
    EXPECT_TRUE(table[96].help.isEmpty());
    // Both ids are 0 for these records, so they keep the built-in texts in every language.
    for (int r : {210, 211}) {
        EXPECT_EQ(table[r].title, BuiltinFunctionHelp()[r].title);
        EXPECT_EQ(table[r].help, BuiltinFunctionHelp()[r].help);
    }
}

// A long text is cut to the field; a missing one empties its field and the
// ids after it stay where they were.
TEST_F(FunctionHelpTableTest, LongTextsAreCutAndMissingOnesLeaveTheIdsInPlace)
{
    // Record 0 gets 600 characters to force the cut. Id 4184 is left out, and nothing from 4187 on
    // exists.
    FixtureTexts texts(QStringLiteral("4182\t%1\n4183\tACTIVEBUYVOL---one\n4185\tACTIVESELLVOL---two\n4186\thelp two\n")
                           .arg(QString(600, QLatin1Char('x'))));
    LocalizeFunctionHelp();
    const FunctionHelpRecords& table = FunctionHelpTable();
    EXPECT_EQ(table[0].title, QString(kFunctionHelpTextMax, QLatin1Char('x')));
    EXPECT_EQ(table[1].title, QStringLiteral("ACTIVEBUYVOL---one"));
    EXPECT_TRUE(table[1].help.isEmpty());  // 4184 missing
    // Record 2 still reads 4185 and 4186: ids advance by position, not by the texts found.
    EXPECT_EQ(table[2].title, QStringLiteral("ACTIVESELLVOL---two"));
    EXPECT_EQ(table[2].help, QStringLiteral("help two"));
    EXPECT_TRUE(table[3].title.isEmpty());
    // No id is not the same as a missing text: record 3 is emptied because 4187 has no text, while
    // record 210 looks nothing up and stays.
    EXPECT_EQ(table[210].title, BuiltinFunctionHelp()[210].title);
}

}  // namespace
