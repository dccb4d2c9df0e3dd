/*
 * Checks the parameter rows, in mode 2 the line levels, and then the source, which it compiles on
 * an engine holding one blank bar. Each step writes its failure into one shared result over
 * whatever was there, so the order of the steps decides which problem the user sees. After a
 * failed check the rows still go to the engine, which lowers their names in the result, but the
 * source is compiled only when nothing has failed. An empty source ends the test before any of
 * that.
 */
#include "dialogs/indicator/formula_test_compile.h"

#include "app/lang/lang_public.h"
#include "platform/locale_numbers.h"

#include <cmath>

namespace {

using namespace formula_test;

// ASCII digits only; QChar::isDigit would also accept the digits of other scripts.
bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// 0x41-0x7A holds the letters and "[\]^_`" between them.
bool IsNameRange(QChar c) { return c.unicode() >= 0x41 && c.unicode() <= 0x7A; }

// Only U+0020 goes; tabs and line breaks stay, so a source of bare line breaks does not count as
// empty in Run.
QString WithoutSpaces(QString text) { return text.remove(QLatin1Char(' ')); }

// One object serves one Run: r_ is not reset, so a failure left from an earlier run would keep the
// source from being compiled.
class FormulaTest {
public:
    explicit FormulaTest(const FormulaTestInput& input) : input_(input)
    {
        r_.lineText = input.lineText;
        for (int i = 0; i < FormulaTestInput::kRows; ++i)
            r_.names[size_t(i)] = input.rows[size_t(i)].name;
    }

    FormulaTestResult Run()
    {
        CheckRows();
        if (input_.mode == 2)
            CheckLineText();
        if (WithoutSpaces(input_.source).isEmpty()) {
            // Not -1: a save must not take an empty source for a tested one.
            Fail(0, kTextEmptySource, FormulaTestFocus::Source);
            return r_;
        }
        QString text = input_.source;
        if (text.endsWith(QLatin1Char(';')))
            text.chop(1);
        Compile(text.toLower());
        return r_;
    }

private:
    // Sets every error field, so no focus or engine text of an earlier failure mixes with the new
    // one. The line text, names and output count are left alone.
    void Fail(int pos, int textId, FormulaTestFocus focus, int row = 0, int column = 0, int selectAt = -1)
    {
        r_.errorPos = pos;
        r_.textId = textId;
        r_.engineMessage.clear();
        r_.focus = focus;
        r_.focusRow = row;
        r_.focusColumn = column;
        r_.selectAt = selectAt;
    }
    // `row` is 0-based here and 1-based in the position: row 1, column 2 gives 2011 + 10 + 2 =
    // 2023.
    void FailAtCell(int row, int column, int textId)
    {
        Fail(CellPos(row + 1, column), textId, FormulaTestFocus::ParamCell, row, column);
    }
    void FailInLine(int index, int textId)
    {
        Fail(kLineBase + index, textId, FormulaTestFocus::LineText, 0, 0, index);
    }
    bool Failed() const { return r_.errorPos != -1; }

    // Later errors replace earlier ones: the last one found is reported.
    void CheckRows()
    {
        for (int r = 0; r < FormulaTestInput::kRows; ++r) {
            const FormulaTestRow& row = input_.rows[size_t(r)];
            // The first row without any number ends the table, even when it has a name.
            if (row.maximum.isEmpty() && row.minimum.isEmpty() && row.defaultValue.isEmpty())
                return;
            if (row.name.isEmpty()) {
                FailAtCell(r, 0, kTextNoName);
                return;
            }
            int textId = 0;
            // A name of spaces alone passes the isEmpty test above and fails here with 4929.
            if (!CheckParamName(row.name, textId)) {
                FailAtCell(r, 0, textId);
                return;
            }
            const QString* cells[] = {&row.maximum, &row.minimum, &row.defaultValue};
            bool numbers = true;
            for (int c = 1; c <= 3 && numbers; ++c) {
                const QString& cell = *cells[c - 1];
                if (cell.isEmpty() || !IsNumberText(cell)) {
                    FailAtCell(r, c, cell.isEmpty() ? kTextEmptyValue : kTextNotNumber);
                    numbers = false;
                }
            }
            // A bad number moves on to the next row, while a bad name ends the check. With a bad
            // maximum in row 1, a correct row 2 and an empty default in row 3, row 3 is reported,
            // at 2034.
            if (!numbers)
                continue;
            const float maximum = FormulaCellNumber(row.maximum), minimum = FormulaCellNumber(row.minimum),
                        value = FormulaCellNumber(row.defaultValue);
            // Both limits are inclusive: a default of 5 with a maximum of 5 passes.
            if (value > maximum || minimum > value)
                Fail(kRangeError, kTextOutOfRange, FormulaTestFocus::ParamCell, 0, 3);
        }
    }

    void CheckLineText()
    {
        r_.lineText = WithoutSpaces(input_.lineText);
        const QString& t = r_.lineText;
        const int n = int(t.size());
        int values = 0, valueLength = 0;
        // A value ends at `end`, the index of its separator or of the text's
        // last character; false after the eighth.
        auto endValue = [&](int end) {
            // Empty values are not counted, so "1;;2" holds two. "1;2;3;4;5;6;7;8" fails at its
            // last character, index 14, position 3014.
            if (valueLength > 0 && ++values > 7) {
                FailInLine(end, kTextTooManyLines);
                return false;
            }
            valueLength = 0;
            return true;
        };
        for (int i = 0; i < n; ++i) {
            const QChar c = t[i];
            if (IsDigit(c) || c == QLatin1Char('-') || c == QLatin1Char('.')) {
                ++valueLength;
                continue;
            }
            const bool crlf = c == QLatin1Char('\r') && i + 1 < n && t[i + 1] == QLatin1Char('\n');
            // A CR or LF on its own is refused, and so is "+", which the parameter cells accept.
            if (c != QLatin1Char(';') && !crlf) {
                FailInLine(i, kTextLineChar);
                return;
            }
            if (!endValue(i))
                return;
            if (crlf)
                ++i;
        }
        // The last value has no separator to end it. After a trailing separator or in an empty
        // text valueLength is 0, so nothing is reported and an index of -1 cannot get out.
        endValue(n - 1);
    }

    void Compile(const QString& text)
    {
        BarlessFormulaEngine barless(text);
        CFormularCompute& engine = barless.engine;
        for (int r = 0; r < FormulaTestInput::kRows; ++r) {
            // The name is passed by reference from r_.names, so the lowering reaches the result
            // and input_ keeps its spelling. A refusal replaces any error of the earlier checks.
            const int refused = AddTableParameter(engine, r_.names[size_t(r)], input_.rows[size_t(r)].defaultValue);
            if (refused)
                Fail(kEngineRefusal, refused == 1 ? kTextTooManyParams : kTextNameRefused,
                     FormulaTestFocus::ParamCell);
        }
        if (Failed())
            return;

        engine.Compile();
        r_.outputCount = engine.outputCount;
        // Measured after Run cut a final ";", so the caret lands before that character.
        const int end = int(text.size());
        if (engine.errorPos != -1) {
            Fail(engine.errorPos, 0, FormulaTestFocus::Source, 0, 0, engine.errorPos);
            // Has to follow Fail, which clears engineMessage.
            r_.engineMessage = engine.errorText;
        } else if (input_.mode != 2) {
            if (engine.outputCount == 0)
                Fail(end, kTextNoOutput, FormulaTestFocus::Source, 0, 0, end);
            else if (engine.outputCount > 1)
                CheckOneOutputStatement(text);
        } else if (engine.outputCount == 0) {
            Fail(end, kTextIndicatorNoOutput, FormulaTestFocus::Source, 0, 0, end);
        } else if (engine.outputCount > kMaxIndicatorOutputs) {
            Fail(end, kTextIndicatorTooManyOutputs, FormulaTestFocus::Source, 0, 0, end);
        }
    }

    // Statements that assign (":=") balance one ";" each; a second ";" left
    // over is a second output statement, reported at the ";" before it.
    void CheckOneOutputStatement(const QString& text)
    {
        QString t = text;
        // Trailing separators would each count as a statement below; exactly one ";" is put back
        // to close the last one.
        while (!t.isEmpty() && QStringView(u" ;\t\n\r").contains(t.back()))
            t.chop(1);
        t += QLatin1Char(';');
        // In "a:=1;b:a;c:a;" the ":=" gives 1, then the ";" at 4, 8 and 12 give 0, -1 and -2. The
        // candidate stops moving at 8, which is the position reported.
        int balance = 0, candidate = 0;
        for (int i = 0; i < int(t.size()); ++i) {
            if (t[i] == QLatin1Char(':') && i + 1 < int(t.size()) && t[i + 1] == QLatin1Char('='))
                ++balance;
            else if (t[i] == QLatin1Char(';') && --balance >= -1)
                candidate = i;
            if (balance < -1) {
                Fail(candidate, kTextSeveralOutputs, FormulaTestFocus::Source, 0, 0, candidate);
                return;
            }
        }
    }

    const FormulaTestInput& input_;
    FormulaTestResult r_;
};

}  // namespace

FormulaTestResult TestFormular(const FormulaTestInput& input) { return FormulaTest(input).Run(); }

// `dummy` is declared before `engine`, so the bar is built before the engine gets its address and
// destroyed after it.
BarlessFormulaEngine::BarlessFormulaEngine(const QString& text) : engine(0, 0, &dummy, text)
{
    RegisterExtFunctions();
}

int AddTableParameter(CFormularCompute& engine, QString& name, const QString& defaultValue)
{
    if (name.isEmpty() || defaultValue.isEmpty())
        return 0;
    name = name.toLower();
    return engine.AddParameter(name, FormulaCellNumber(defaultValue));
}

bool CheckParamName(const QString& name, int& textId)
{
    const QString n = WithoutSpaces(name);
    textId = 0;
    // "_" lies within IsNameRange and needs its own test; the empty test comes first because n[0]
    // needs a character.
    if (n.isEmpty() || n[0] == QLatin1Char('_') || !(IsNameRange(n[0]) || n[0].unicode() >= 0x80)) {
        textId = kTextNameFirstChar;
        return false;
    }
    for (int i = 1; i < int(n.size()); ++i) {
        const QChar c = n[i];
        if (!(IsDigit(c) || IsNameRange(c) || c.unicode() >= 0x80)) {
            textId = kTextNameLaterChar;
            return false;
        }
    }
    return true;
}

float FormulaCellNumber(const QString& text)
{
    const double value = platform::LeadingDouble(text);
    // NaN compares false with everything, so it would slip through the range check.
    return std::isnan(value) ? 0.0f : static_cast<float>(value);
}

bool IsNumberText(const QString& text)
{
    for (QChar c : text) {
        if (!IsDigit(c) && c != QLatin1Char('+') && c != QLatin1Char('-') && c != QLatin1Char('.'))
            return false;
    }
    return true;
}

QString FormulaTestStatusText(const FormulaTestResult& result)
{
    // A passed result has textId 0 too, so without this test it would yield the empty
    // engineMessage.
    if (result.Passed())
        return LoadLangString(kTextPassed);
    return result.textId ? LoadLangString(result.textId) : result.engineMessage;
}
