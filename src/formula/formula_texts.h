#pragma once
// Texts of the formula engine by id (5082-5108). The application points the
// lookup at its text library; without one, built-in English texts serve.

#include <QString>

#include <functional>

using FormulaTextLookup = std::function<QString(int id)>;

// Sets the lookup (an empty function restores the built-in texts). An empty
// answer from the lookup falls back to the built-in text.
void SetFormulaTextLookup(FormulaTextLookup lookup);
QString FormulaText(int id);

namespace formula_text {
inline constexpr int kEmptyStatement = 5082;
inline constexpr int kTooManyFloatConsts = 5083;
inline constexpr int kTooManyIntConsts = 5084;
inline constexpr int kNameTooLong = 5085;
inline constexpr int kDefinitionWithoutValue = 5086;
inline constexpr int kTooManyVariables = 5087;
inline constexpr int kTooManyOutputs = 5088;
inline constexpr int kUndefinedName = 5089;
inline constexpr int kNameDefinedTwice = 5090;
inline constexpr int kOperatorAtEnd = 5091;
inline constexpr int kBadComparison = 5092;
inline constexpr int kAssignAfterWord = 5093;
inline constexpr int kAssignAfterOther = 5094;
inline constexpr int kUnterminatedString = 5095;
inline constexpr int kUnterminatedText = 5096;
inline constexpr int kMissingOperand = 5097;
inline constexpr int kMissingOperator = 5098;
inline constexpr int kBadParenthesis = 5099;
inline constexpr int kUnmatchedClose = 5100;
inline constexpr int kUnclosedOpen = 5101;
inline constexpr int kStringNotAllowed = 5102;
inline constexpr int kLimitExceeded = 5103;
inline constexpr int kFunctionWithoutParen = 5104;
inline constexpr int kWrongArgCount = 5105;
inline constexpr int kPeriodWordName = 5106;
inline constexpr int kAlreadyComputed = 5107;
inline constexpr int kComputeFailed = 5108;
}  // namespace formula_text
