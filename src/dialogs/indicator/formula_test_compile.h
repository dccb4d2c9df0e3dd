#pragma once
// The formula editor's test: the parameter rows, the horizontal-line levels
// and the source are checked and the source is compiled without bars. The
// result says where the first reported problem is and what to tell the user;
// applying it to the editor's controls is formula_test_result_view's job.
// Model code: no widget, so the command-line probe and the benchmark run the
// same routine as the editor.

#include "data/kline_item.h"
#include "formula/chart_entry/formular_compute_entry.h"

#include <QString>

#include <array>

struct FormulaTestRow {
    QString name{}, maximum{}, minimum{}, defaultValue{};  // any left out of an initializer stays empty
};

struct FormulaTestInput {
    static constexpr int kRows = 8;
    // The editor's parameter table, rows 1-8 (both grid pages).
    std::array<FormulaTestRow, kRows> rows;
    QString lineText;  // horizontal-line levels, ";" or CR LF between values
    QString source;
    int mode = 2;  // 0 or 1: a formula of another kind (one output line); 2: an indicator
};

// Error positions besides -1 (none) and source offsets.
namespace formula_test {
// Parameter cell of row r (1-8) and column c (0 name, 1 maximum, 2 minimum,
// 3 default): kCellBase + 10 * (r - 1) + c.
inline constexpr int kCellBase = 2011;
// A default outside its limits, whatever the row (row 1's default cell).
inline constexpr int kRangeError = 2014;
// A parameter the engine refused (row 1's name cell).
inline constexpr int kEngineRefusal = 2011;
// Character i of the line text without spaces: kLineBase + i.
inline constexpr int kLineBase = 3000;
inline constexpr int CellPos(int row, int column) { return kCellBase + 10 * (row - 1) + column; }

inline constexpr int kTextNoName = 4692;
inline constexpr int kTextEmptyValue = 4911;
inline constexpr int kTextNotNumber = 4912;
inline constexpr int kTextOutOfRange = 4913;
inline constexpr int kTextLineChar = 4914;
inline constexpr int kTextTooManyLines = 4915;
inline constexpr int kTextTooManyParams = 4916;
inline constexpr int kTextNameRefused = 4917;
inline constexpr int kTextPassed = 4918;
inline constexpr int kTextNoOutput = 4919;
inline constexpr int kTextSeveralOutputs = 4920;
inline constexpr int kTextIndicatorNoOutput = 4921;
inline constexpr int kTextIndicatorTooManyOutputs = 4922;
inline constexpr int kTextNameFirstChar = 4929;
inline constexpr int kTextNameLaterChar = 4930;
inline constexpr int kTextEmptySource = 4931;
inline constexpr int kMaxIndicatorOutputs = 64;
}  // namespace formula_test

// Where the editor puts the focus after the test.
enum class FormulaTestFocus {
    Source,     // the source control; an empty selection at `selectAt` when it is not -1
    ParamCell,  // the grid cell (focusRow, focusColumn), on the page that shows the row
    LineText,   // the line edit, an empty selection at `selectAt`
};

struct FormulaTestResult {
    int errorPos = -1;  // -1, a source offset, or a code of formula_test
    // The language text of the error; 0 with errorPos -1 (the editor shows
    // 4918) or when engineMessage is the error text.
    int textId = 0;
    QString engineMessage;
    // The line text as the editor keeps it afterwards: spaces removed in
    // mode 2, unchanged otherwise.
    QString lineText;
    // The parameter names as the editor keeps them afterwards: those passed
    // to the engine are lowered.
    std::array<QString, FormulaTestInput::kRows> names;
    FormulaTestFocus focus = FormulaTestFocus::Source;
    int focusRow = 0, focusColumn = 0;  // 0-based, for ParamCell
    int selectAt = -1;                  // source offset (Source) or line-text index (LineText)
    int outputCount = 0;                // the engine's output lines (0 when it did not compile)

    bool Passed() const { return errorPos == -1; }
};

FormulaTestResult TestFormular(const FormulaTestInput& input);

// A parameter name without its spaces: the first character an ASCII code
// 0x41-0x7A other than "_", or 0x80 and above; the later ones digits, 0x41-
// 0x7A, "_" or 0x80 and above. False with textId 4929 (first character, also
// for an empty name) or 4930 (a later one).
bool CheckParamName(const QString& name, int& textId);

// A text-only engine for `text` (the caller lower-cases it) over one blank
// bar it owns, the extension words registered: the test's and the
// colouring's compile without bars. Built in place; it cannot move, the
// engine points at the bar.
struct BarlessFormulaEngine {
    explicit BarlessFormulaEngine(const QString& text);
    BarlessFormulaEngine(const BarlessFormulaEngine&) = delete;
    BarlessFormulaEngine& operator=(const BarlessFormulaEngine&) = delete;

    const KLineItem dummy{};
    CFormularCompute engine;
};

// One row of the editor's parameter table to an engine: a row without a
// name or a default is left out (0); otherwise the name is lowered in place
// and the engine's answer returned (0 added, 1 eight held, else a keyword
// or a name in use).
int AddTableParameter(CFormularCompute& engine, QString& name, const QString& defaultValue);

// Every character one of "+-.0123456789" (the empty text too); the number's
// shape is not checked.
bool IsNumberText(const QString& text);

// A parameter cell or line level as a number: the C-locale leading number,
// 0 when there is none or it is no number ("nan").
float FormulaCellNumber(const QString& text);

// The status line's text for a result: 4918 when it passed, else the error
// text in the current language.
QString FormulaTestStatusText(const FormulaTestResult& result);
