/*
 * Pins down what the formula compiler makes of a source text: the code it emits, the settings
 * taken from attribute words, and the message and position of an error. Most cases go through
 * CompileText, which compiles without computing, and look at the engine's public fields; the code
 * is compared as text produced by Render. Limits are tested by generating sources that go just
 * past, or well past, what a table holds. Cases that need a formula name, token information or the
 * result of AddParameter build the engine themselves, since such settings must be in place before
 * Compile().
 */
#include "formula/formula_texts.h"
#include "formula/formula_vocabulary.h"
#include "formula/formular_compute.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <map>
#include <memory>

namespace {
// Compiling reads no prices, but the engine is built over a bar range; this one zeroed bar stands
// for the range 0 to 0.
KLineItem g_dummy{};

// Returns the engine whether or not the source compiled, so callers look at errorPos, which is -1
// on success. An empty param means no parameter; a named one gets the value 5.
std::unique_ptr<CFormularComputeParent> CompileText(const QString& text, const QString& param = {})
{
    auto e = std::make_unique<CFormularComputeParent>(0, 0, &g_dummy, text);
    if (!param.isEmpty())
        e->AddParameter(param, 5.0f);
    e->Compile();
    return e;
}

// The compiled code as readable words: numbers by value, own names by name.
QString Render(const CFormularComputeParent& e)
{
    // Ids missing from this table come out as bare numbers, so an unexpected operation shows up in
    // the failed comparison instead of being lost.
    static const std::map<int, QString> words{
        {1001, ":"}, {1002, ":="}, {2001, "or"}, {3001, "and"}, {4001, ">"}, {4002, "<"}, {4009, "!="},
        {5001, "+"}, {5002, "-"}, {6001, "*"}, {6002, "/"}, {6003, "*-"}, {6004, "/-"}, {8002, "abs"},
        {8007, "if"}, {8040, "ma"}, {8012, "pow"}, {8037, "sar"}, {8464, "partline"}, {9009, "0"},
        {9521, "o"}, {9522, "c"}, {9523, "h"}, {9524, "l"}, {9533, "v"}, {9580, "volunit"}};
    QStringList out;
    // lastCode is the index of the last word, not a count, hence the <=.
    for (int i = 0; i <= e.lastCode; ++i) {
        const int id = e.code[size_t(i)];
        // Each range is tested by its lower bound alone, so the highest must come first. Id 13002
        // is entry 2 of the whole-number constants; if 10000 were tested first it would be taken
        // for variable 3002.
        if (id >= 13500)
            out << QStringLiteral("'%1'").arg(e.quotedTexts[size_t(id - 13500)]);
        else if (id >= 13000)
            out << QString::number(e.intConsts[size_t(id - 13000)]);
        else if (id >= 12000)
            out << QString::number(double(e.floatConsts[size_t(id - 12000)]));
        else if (id >= 11000)
            out << e.outputNames[size_t(id - 11000)];
        else if (id >= 10000)
            out << e.variableNames[size_t(id - 10000)];
        else if (auto it = words.find(id); it != words.end())
            out << it->second;
        else
            out << QString::number(id);
    }
    return out.join(QLatin1Char(' '));
}
}  // namespace

TEST(FormulaCompilerCode, PostfixTable)
{
    // The right operand and the last argument are emitted first, so the left operand is on top of
    // the stack when its operator runs. In c-o-h, coded as h o c - -, the first minus gives c-o
    // and the second takes h from that. A leading minus becomes 0 minus the value, while *- and /-
    // are single operators. Attribute words leave no code.
    const struct {
        const char* source;
        const char* code;
    } cases[] = {
        {"ma5:ma(c,5);", "5 c ma ma5 :"},
        {"ma(c,5)", "5 c ma l0 :"},
        {"x:-c", "c 0 - x :"},
        {"x:c*-o", "o c *- x :"},
        {"x:c/-o", "o c /- x :"},
        {"x:a1-b1-c1", nullptr},  // undefined names: see errors
        {"x:c-o-h", "h o c - - x :"},
        {"x:c-o*h", "h o * c - x :"},
        {"x:((close))", "c x :"},
        {"x:c>o and h<l or v", "v l h < o c > and or x :"},
        {"x:c<>-o", "o 0 - c != x :"},
        {"x:c><o; y:c!=-1", "o c != x : 1 0 - c != y :"},
        {"x:if(c>o,1,2)", "2 1 o c > if x :"},
        {"x:abs(c)+pow(c,2)", "2 c pow c abs + x :"},
        {"x:volunit", "volunit x :"},
        {"v1:=c; x:v1*2", "c v1 := 2 v1 * x :"},
        {"x:c,colorred,linethick2;", "c x :"},
        {"x:partline(c,c>o,255)", "255 o c > c partline x :"},
        {"x:'up'", "'up' x :"},
        {"x:c  ;", "c x :"},
        {"x:c;y:o;", "c x : o y :"},
        {"x:1.5+2", "2 1.5 + x :"},
    };
    for (const auto& t : cases) {
        if (!t.code)
            continue;
        auto e = CompileText(QString::fromLatin1(t.source));
        EXPECT_EQ(e->errorPos, -1) << t.source << ": " << e->errorText.toStdString();
        EXPECT_EQ(Render(*e), QString::fromLatin1(t.code)) << t.source;
    }
}

TEST(FormulaCompilerCode, ParameterIsAFloatConstant)
{
    auto e = CompileText(QStringLiteral("x:ma(c,n)"), QStringLiteral("n"));
    ASSERT_EQ(e->errorPos, -1);
    EXPECT_EQ(Render(*e), QStringLiteral("5 c ma x :"));
    // Render shows 5 for a whole number and for a float alike, so the id is checked as well: 12000
    // is the first float constant, whereas a 5 written in the source would be numbered from 13000.
    EXPECT_EQ(e->code[0], 12000);
}

TEST(FormulaCompilerCode, AttributeWordsSetTheLine)
{
    auto e = CompileText(QStringLiteral(
        "a:c,colorred,linethick2; b:c colorff0000 linethick3 linedot; c1:c,buycase,color0000ff; d:c,pointdot,linedot"));
    ASSERT_EQ(e->errorPos, -1) << e->errorText.toStdString();
    // The named red has its 255 in the lowest byte, whereas hexadecimal digits are taken as they
    // stand: colorff0000 gives 0xFF0000.
    EXPECT_EQ(e->lineColour[0], 0x0000FF);
    EXPECT_EQ(e->lineThickness[0], 2);
    EXPECT_EQ(e->lineStyle[0], 0);
    EXPECT_EQ(e->lineColour[1], 0xFF0000);
    // The dotted line shows as 100 added to the thickness: linethick3 gives 103 here, and the last
    // output, which sets no thickness, has 101.
    EXPECT_EQ(e->lineThickness[1], 103);
    EXPECT_EQ(e->lineStyle[2], 107);
    EXPECT_EQ(e->lineColour[2], 0x0000FF);
    EXPECT_EQ(e->lineStyle[3], 3);
    EXPECT_EQ(e->lineThickness[3], 101);
    EXPECT_EQ(e->outputCount, 4);
}

TEST(FormulaCompilerErrors, TextAndPosition)
{
    using namespace formula_text;
    // Positions count characters from 0 and mostly point at the token at fault: in the first case
    // 6 is the second x. When something is missing at the end they point at the last token or
    // character, as in x:(c, where 3 is the c.
    const struct {
        const char* source;
        int text;
        int pos;
    } cases[] = {
        {"x:=c; x:=o;", kNameDefinedTwice, 6},
        {"x:c;;", kEmptyStatement, 4},
        {"x:c}", kEmptyStatement, 3},
        {"{a{b}c}", kEmptyStatement, 6},
        {"x:", kDefinitionWithoutValue, 1},
        {"x:=", kOperatorAtEnd, 1},
        {"x:c>", kOperatorAtEnd, 3},
        {"x:c==o", kBadComparison, 3},
        {"x:c<<o", kBadComparison, 3},
        {"x:c=>o", kBadComparison, 3},
        {"x:!c", kOperatorAtEnd, 2},
        {"ma:c", kAssignAfterWord, 2},
        {"x:c; 3:c", kAssignAfterOther, 6},
        {"x:foo", kUndefinedName, 2},
        {"x:\"abc", kUnterminatedString, 2},
        {"x:'ab;c'", kUnterminatedText, 2},
        {"x:c--o", kMissingOperand, 4},
        {"x:c o", kMissingOperator, 4},
        {"x:(c+)", kBadParenthesis, 5},
        {"x:c)", kUnmatchedClose, 3},
        {"x:(c", kUnclosedOpen, 3},
        {"x:\"abc\"", kStringNotAllowed, 2},
        {"x:ma c", kFunctionWithoutParen, 2},
        {"x:ma(c)", kWrongArgCount, 2},
        {"x:partline(c,c>o)", kWrongArgCount, 2},
        {"x:partline(c,c>o,colorred)", kWrongArgCount, 2},
        {"x:ma(,5)", kEmptyStatement, 5},
        {"x:c+SetLineWidth(c,1,2)", kUndefinedName, 4},
        {"x:1234567890123456789012", kLimitExceeded, 23},
        {"x:c,", kMissingOperand, 3},
    };
    for (const auto& t : cases) {
        QString src = QString::fromLatin1(t.source);
        if (src.contains(QLatin1String("SetLineWidth")))
            src = src.toLower();  // sources arrive lower-cased
        auto e = CompileText(src);
        // Compared through FormulaText, so a change of a message's wording needs no change here.
        EXPECT_EQ(e->errorText, FormulaText(t.text)) << t.source << " gave " << e->errorText.toStdString();
        EXPECT_EQ(e->errorPos, t.pos) << t.source;
    }
}

TEST(FormulaCompilerErrors, NameLengthAndTableLimits)
{
    // One character over the limit; the same name with 36 characters compiles below.
    const QString longName(37, QLatin1Char('n'));
    auto e = CompileText(longName + QStringLiteral(":c"));
    EXPECT_EQ(e->errorText, FormulaText(formula_text::kNameTooLong));
    EXPECT_EQ(e->errorPos, 0);
    EXPECT_EQ(CompileText(QString(36, QLatin1Char('n')) + QStringLiteral(":c"))->errorPos, -1);

    // 299 constants with a point fit (the parameter is one of them).
    auto withPoints = [](int count) {
        // The constants all differ, so the table fills even if equal ones were to share an entry,
        // and the .5 puts them among the floats.
        QStringList terms;
        for (int i = 0; i < count; ++i)
            terms << QStringLiteral("%1.5").arg(i);
        return QStringLiteral("x:") + terms.join(QLatin1Char('+'));
    };
    // 298 constants and the parameter make 299 entries, which fit; one more constant makes 300 and
    // is refused.
    EXPECT_EQ(CompileText(withPoints(298), QStringLiteral("p"))->errorPos, -1);
    auto over = CompileText(withPoints(299), QStringLiteral("p"));
    EXPECT_EQ(over->errorText, FormulaText(formula_text::kTooManyFloatConsts));

    QString outputs;
    for (int i = 0; i < 65; ++i)
        outputs += QStringLiteral("o%1:c;").arg(i);
    EXPECT_EQ(CompileText(outputs)->errorText, FormulaText(formula_text::kTooManyOutputs));
    // Outputs without a name fill the same table as named ones, and give the same error.
    QString unnamed;
    for (int i = 0; i < 65; ++i)
        unnamed += QStringLiteral("c;");
    EXPECT_EQ(CompileText(unnamed)->errorText, FormulaText(formula_text::kTooManyOutputs));

    QString variables;
    for (int i = 0; i < 100; ++i)
        variables += QStringLiteral("v%1:=c;").arg(i);
    EXPECT_EQ(CompileText(variables)->errorText, FormulaText(formula_text::kTooManyVariables));

    // The 21 texts are identical, so the limit is reached even when a text is repeated.
    QString texts = QStringLiteral("x:c");
    for (int i = 0; i < 21; ++i)
        texts += QStringLiteral("+'t'");
    EXPECT_EQ(CompileText(texts)->errorText, FormulaText(formula_text::kLimitExceeded));

    // Uses nothing but the price word c, so no table of names or constants fills up and the length
    // of the code itself is what is refused.
    QString tokens = QStringLiteral("x:c");
    for (int i = 0; i < 1100; ++i)
        tokens += QStringLiteral("+c");
    EXPECT_EQ(CompileText(tokens)->errorText, FormulaText(formula_text::kLimitExceeded));

    // Deep nesting needs more live temporaries than the engine holds.
    QString deep = QStringLiteral("abs(c)");
    // Each round adds +abs(c) on the right. Right operands are computed first, so the outer abs
    // values all wait while the inner sum is worked out, some 250 of them at the deepest point.
    for (int i = 0; i < 250; ++i)
        deep = QStringLiteral("(") + deep + QStringLiteral("+abs(c))");
    auto nested = CompileText(QStringLiteral("x:") + deep);
    EXPECT_EQ(nested->errorText, FormulaText(formula_text::kLimitExceeded));

    // The ninth parameter is refused.
    CFormularComputeParent p(0, 0, &g_dummy, QStringLiteral("x:c"));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(p.AddParameter(QStringLiteral("p%1").arg(i), 1.0f), 0);
    // AddParameter returns 0 when the parameter is taken, 1 when there is no room, and 2 when the
    // name is already in use, be it a word of the language such as ma or an earlier parameter.
    EXPECT_EQ(p.AddParameter(QStringLiteral("p8"), 1.0f), 1);
    CFormularComputeParent q(0, 0, &g_dummy, QStringLiteral("x:c"));
    EXPECT_EQ(q.AddParameter(QStringLiteral("ma"), 1.0f), 2);
    EXPECT_EQ(q.AddParameter(QStringLiteral("n"), 1.0f), 0);
    EXPECT_EQ(q.AddParameter(QStringLiteral("n"), 1.0f), 2);
}

TEST(FormulaCompilerErrors, OutputNamedLikeAPeriod)
{
    // Unnamed outputs of a formula record take the record's name.
    std::vector<KLineItem> bars(3);
    auto* record = reinterpret_cast<CFormularContent*>(&bars);  // only stored by the engine
    CFormularComputeParent e(0, 2, bars.data(), record, QStringLiteral("x:c; c+o"), QStringLiteral("day"), 0,
                             nullptr, -1);
    e.Compile();
    // The second statement has no name and so takes the one passed to the constructor, which is a
    // period word and therefore refused. The error stands at 0, although that statement begins at
    // 5.
    EXPECT_EQ(e.outputNames[1], QStringLiteral("day"));
    EXPECT_EQ(e.errorPos, 0);
    EXPECT_EQ(e.errorText, FormulaText(formula_text::kPeriodWordName));
}

TEST(FormulaCompilerErrors, UnnamedOutputsAndBlankStatements)
{
    // Neither the note in braces nor the blanks after the last semicolon count as a statement. A
    // second semicolon there would be an error, as x:c;; shows in the table above.
    auto e = CompileText(QStringLiteral("ma(c,5); {note} x:c;  "));
    ASSERT_EQ(e->errorPos, -1) << e->errorText.toStdString();
    EXPECT_EQ(e->outputCount, 2);
    EXPECT_EQ(e->outputNames[0], QStringLiteral("l0"));
    EXPECT_EQ(e->outputNames[1], QStringLiteral("x"));
    EXPECT_EQ(CompileText(QStringLiteral("c"))->errorPos, -1);
}

TEST(FormulaCompilerErrors, TokenInfoForColouring)
{
    auto e = std::make_unique<CFormularComputeParent>(0, 0, &g_dummy, QStringLiteral("x:ma(c, 5)"));
    // Must be set before Compile(), which is why CompileText can't be used here.
    e->wantTokenInfo = 1;
    e->Compile();
    ASSERT_EQ(e->errorPos, -1);
    // The blank before the 5 has an entry of its own, so the entries follow the source without
    // gaps.
    ASSERT_EQ(e->tokenInfoCount, 9);  // x : ma ( c , blank 5 )
    // The kinds checked here are 2 for the output's name, 1 for the colon, 3 for the function, -1
    // for the blank and 0 for the number.
    EXPECT_EQ(e->tokenInfo[0].kind, 2);
    EXPECT_EQ(e->tokenInfo[1].kind, 1);
    EXPECT_EQ(e->tokenInfo[2].kind, 3);
    EXPECT_EQ(e->tokenInfo[6].kind, -1);
    EXPECT_EQ(e->tokenInfo[7].kind, 0);
    // A character offset in the source, not a token index: the 5 is entry 7 but character 8, as ma
    // takes up two characters.
    EXPECT_EQ(e->tokenInfo[7].pos, 8);
}
