// The formula editor's test without widgets: the parameter rows, the
// horizontal-line text, the output-line rules and the compile, each case
// with the position, the text and the focus the editor gets.
#include "dialogs/indicator/formula_test_compile.h"

#include "formula/formula_texts.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <string>
#include <vector>

namespace {

using namespace formula_test;

// Runs the formula editor's test on plain data and compares what comes back. InputOf turns a case
// into a FormulaTestInput, TestFormular works on it, and the returned position, text, focus and
// selection must match the case. The tests after the table look at the names, line text and output
// count handed back, at the limit on outputs, and at the name check called by itself.
struct TestCase {
    const char* what;
    std::vector<FormulaTestRow> rows;
    QString lineText;
    QString source;
    // In the cases, mode 2 is the indicator, which may have several outputs and has its line text
    // checked; 0 and 1 take a single output.
    int mode;
    // -1 means passed. A cell error is 2000 plus ten times the row plus the column, both counted
    // from one, so 2032 is row 3, column 2. A line-text error is 3000 plus the index in the text
    // without spaces; a source error is the bare index.
    int errorPos;
    int textId;  // 0: none, or the engine's message
    FormulaTestFocus focus;
    // These count from zero: error 2032 has focusRow 2 and focusColumn 1. selectAt stays -1 when
    // no character is to be marked.
    int focusRow = 0, focusColumn = 0, selectAt = -1;
};

FormulaTestInput InputOf(const TestCase& c)
{
    FormulaTestInput input;
    // Rows the case leaves out stay as FormulaTestInput creates them. The index is not checked, so
    // a case must not list more rows than the input has.
    for (size_t i = 0; i < c.rows.size(); ++i)
        input.rows[i] = c.rows[i];
    input.lineText = c.lineText;
    input.source = c.source;
    input.mode = c.mode;
    return input;
}

const QString kUsesN = QStringLiteral("MA(CLOSE,N)");
const FormulaTestRow kN{QStringLiteral("N"), QStringLiteral("100"), QStringLiteral("1"), QStringLiteral("5")};
using F = FormulaTestFocus;

// The cells as typed.
FormulaTestRow Row(const char* name, const char* max, const char* min, const char* def)
{
    // The order is name, maximum, minimum, default, which gives focus columns 0 to 3.
    return {QString::fromUtf8(name), QString::fromUtf8(max), QString::fromUtf8(min), QString::fromUtf8(def)};
}

// The table also fixes which problem wins. An empty source beats a row error, a later row's error
// replaces an earlier one, and both the engine's refusal of a name and a bad line text replace a
// row error.
TEST(FormulaTestCompileTest, ReportsEachProblemWhereTheEditorShowsIt)
{
    // Outside mode 2 the error stands at the semicolon between the outputs, index 5 here and 14 in
    // X:=CLOSE;CLOSE;OPEN.
    const QString twoOutputs = QStringLiteral("CLOSE;OPEN");
    const TestCase cases[] = {
        {"a row after an empty one is not checked, yet it is registered",
         {kN, Row("", "", "", ""), Row("M", "", "", "7")}, "", "MA(CLOSE,N)+M", 2, -1, 0, F::Source},
        {"the last error found wins: row 3's empty maximum",
         {Row("p1", "", "1", "5"), Row("p2", "10", "1", "5"), Row("p3", "", "1", "5")}, "", kUsesN, 2, 2032,
         kTextEmptyValue, F::ParamCell, 2, 1},
        {"a default equal to both limits passes", {Row("n", "5", "5", "5")}, "", kUsesN, 2, -1, 0, F::Source},
        {"a default above its maximum on row 4 is reported at row 1's default",
         {Row("p1", "9", "1", "5"), Row("p2", "9", "1", "5"), Row("p3", "9", "1", "5"), Row("p4", "5", "1", "6")}, "",
         kUsesN, 2, kRangeError, kTextOutOfRange, F::ParamCell, 0, 3},
        {"a minimum above the default", {Row("n", "9", "3", "2")}, "", kUsesN, 2, kRangeError, kTextOutOfRange,
         F::ParamCell, 0, 3},
        {"a value without a name ends the rows",
         {Row("", "1", "0", "1"), Row("b", "x", "1", "1")}, "", kUsesN, 2, 2011, kTextNoName, F::ParamCell, 0, 0},
        {"a refused name ends the rows",
         {Row("1a", "1", "0", "1"), Row("b", "x", "1", "1")}, "", kUsesN, 2, 2011, kTextNameFirstChar, F::ParamCell},
        {"a cell that is no number", {Row("n", "1e5", "1", "5")}, "", kUsesN, 2, 2012, kTextNotNumber, F::ParamCell,
         0, 1},
        {"a cell error ends its row only", {Row("n", "1e5", "1", "5"), Row("m", "9", "1", "")}, "", kUsesN, 2, 2024,
         kTextEmptyValue, F::ParamCell, 1, 3},
        {"signs and points alone pass as numbers", {Row("n", "+-.", "-1", "0")}, "", kUsesN, 2, -1, 0, F::Source},
        {"a keyword as parameter name is refused by the engine", {Row("close", "9", "1", "5")}, "", "C", 2,
         kEngineRefusal, kTextNameRefused, F::ParamCell},
        {"a name used twice is refused by the engine", {kN, kN}, "", kUsesN, 2, kEngineRefusal, kTextNameRefused,
         F::ParamCell},
        {"the engine's refusal comes after the rows' errors", {Row("n", "x", "1", "5"), Row("close", "9", "1", "5")},
         "", kUsesN, 2, kEngineRefusal, kTextNameRefused, F::ParamCell},
        {"two levels", {}, "20;80", "CLOSE", 2, -1, 0, F::Source},
        {"levels on lines of their own", {}, "20\r\n80\r\n", "CLOSE", 2, -1, 0, F::Source},
        {"seven levels and empty values", {}, ";1;;2;3;4;5;6;7;", "CLOSE", 2, -1, 0, F::Source},
        {"an eighth level at the text's end", {}, "1;2;3;4;5;6;7;8", "CLOSE", 2, 3014, kTextTooManyLines, F::LineText,
         0, 0, 14},
        {"an eighth level ended by its separator", {}, "1;2;3;4;5;6;7;80;9", "CLOSE", 2, 3016, kTextTooManyLines,
         F::LineText, 0, 0, 16},
        {"a comma", {}, "20,80", "CLOSE", 2, 3002, kTextLineChar, F::LineText, 0, 0, 2},
        {"a lone CR", {}, "20\r80", "CLOSE", 2, 3002, kTextLineChar, F::LineText, 0, 0, 2},
        {"positions count without spaces", {}, " 2 0 ; 8x", "CLOSE", 2, 3004, kTextLineChar, F::LineText, 0, 0, 4},
        {"the line text wins over an earlier row error", {Row("n", "x", "1", "5")}, "20,80", kUsesN, 2, 3002,
         kTextLineChar, F::LineText, 0, 0, 2},
        {"other kinds ignore the line text", {}, "20,80", "CLOSE", 0, -1, 0, F::Source},
        {"one assignment and one output", {}, "", "X:=CLOSE;X+1", 0, -1, 0, F::Source},
        {"a final semicolon is dropped", {}, "", "CLOSE;", 1, -1, 0, F::Source},
        {"two outputs", {}, "", twoOutputs, 0, 5, kTextSeveralOutputs, F::Source, 0, 0, 5},
        {"two outputs after an assignment", {}, "", "X:=CLOSE;CLOSE;OPEN", 1, 14, kTextSeveralOutputs, F::Source, 0,
         0, 14},
        {"no output for another kind", {}, "", "X:=CLOSE", 0, 8, kTextNoOutput, F::Source, 0, 0, 8},
        {"no output for an indicator", {}, "", "X:=CLOSE;", 2, 8, kTextIndicatorNoOutput, F::Source, 0, 0, 8},
        {"an indicator may have several outputs", {}, "", twoOutputs, 2, -1, 0, F::Source},
        {"an empty source is an error, not a pass", {kN}, "", " ", 2, 0, kTextEmptySource, F::Source},
        {"an empty source wins over a row error", {Row("n", "", "1", "5")}, "", "", 0, 0, kTextEmptySource,
         F::Source},
        {"the engine's error and position", {}, "", "CLOSE+(", 2, 6, 0, F::Source, 0, 0, 6},
    };
    for (const TestCase& c : cases) {
        const FormulaTestResult r = TestFormular(InputOf(c));
        SCOPED_TRACE(c.what);
        EXPECT_EQ(r.errorPos, c.errorPos) << r.engineMessage.toStdString();
        EXPECT_EQ(r.textId, c.textId);
        // The engine's message is filled only when a failure has no text id, as with CLOSE+(,
        // where textId is 0 and errorPos is 6.
        EXPECT_EQ(r.engineMessage.isEmpty(), c.textId != 0 || c.errorPos == -1);
        EXPECT_EQ(r.focus, c.focus);
        // For another focus the table's row and column are mere fillers on the way to selectAt.
        if (c.focus == F::ParamCell) {
            EXPECT_EQ(r.focusRow, c.focusRow);
            EXPECT_EQ(r.focusColumn, c.focusColumn);
        }
        EXPECT_EQ(r.selectAt, c.selectAt);
    }
}

// What the editor keeps: names lowered where they went to the engine, the
// line text without its spaces, the output count.
TEST(FormulaTestCompileTest, HandsBackTheTableAsTheEditorKeepsIt)
{
    // The mode keeps its default, which accepts two outputs and strips the line text, unlike the 0
    // set further down.
    FormulaTestInput input;
    input.rows[0] = Row("Short", "40", "2", "12");
    // Behind the empty row 2: not checked; registered when it has a default.
    input.rows[2] = Row("LONG", "100", "2", "");
    // Mid has no limits but a default, so it is registered and comes back in lower case, while
    // LONG comes back as typed.
    input.rows[3] = Row("Mid", "", "", "9");
    input.lineText = QStringLiteral(" 0 ; 10 ");
    input.source = QStringLiteral("DIF:EMA(CLOSE,SHORT)-EMA(CLOSE,MID);DEA:EMA(DIF,MID);");
    FormulaTestResult r = TestFormular(input);
    EXPECT_TRUE(r.Passed()) << r.errorPos << " " << r.engineMessage.toStdString();
    EXPECT_EQ(r.outputCount, 2);
    EXPECT_EQ(r.lineText, QStringLiteral("0;10"));
    EXPECT_EQ(r.names[0], QStringLiteral("short"));
    EXPECT_EQ(r.names[2], QStringLiteral("LONG"));
    EXPECT_EQ(r.names[3], QStringLiteral("mid"));

    input.mode = 0;  // the line text stays as typed
    r = TestFormular(input);
    EXPECT_EQ(r.lineText, input.lineText);

    input.source = QStringLiteral("  ");  // the names are not touched on this path
    r = TestFormular(input);
    EXPECT_EQ(r.names[0], QStringLiteral("Short"));
}

// 65 output lines: the engine holds 64 and refuses the 65th with its own
// message before the editor's count can.
TEST(FormulaTestCompileTest, SixtyFiveOutputsAreRefused)
{
    FormulaTestInput input;
    QStringList statements;
    for (int i = 0; i < 65; ++i)
        statements << QStringLiteral("CLOSE+%1").arg(i);
    input.source = statements.join(QLatin1Char(';'));
    const FormulaTestResult r = TestFormular(input);
    EXPECT_FALSE(r.Passed());
    EXPECT_EQ(r.engineMessage, FormulaText(formula_text::kTooManyOutputs));
    // Dropping one statement leaves exactly 64, the largest count that passes.
    statements.removeLast();
    input.source = statements.join(QLatin1Char(';'));
    EXPECT_TRUE(TestFormular(input).Passed());
}

TEST(FormulaTestCompileTest, ParameterNames)
{
    // An underscore or a digit is refused in front but accepted later, as in a_1. Two spaces count
    // as nothing and fail like an empty name.
    const struct {
        const char* name;
        int textId;
    } cases[] = {
        {"_a", kTextNameFirstChar}, {"1a", kTextNameFirstChar}, {"", kTextNameFirstChar},
        {"  ", kTextNameFirstChar}, {"a-b", kTextNameLaterChar}, {"a.b", kTextNameLaterChar},
        {"a_1", 0},                 {"周期", 0},                {"[x", 0},
        {"a b", 0},  // spaces are not looked at
        {"`z", 0},
    };
    for (const auto& c : cases) {
        // Starting from -1 proves that an accepted name sets the id too, to 0.
        int textId = -1;
        EXPECT_EQ(CheckParamName(QString::fromUtf8(c.name), textId), c.textId == 0) << c.name;
        EXPECT_EQ(textId, c.textId) << c.name;
    }
}

}  // namespace
