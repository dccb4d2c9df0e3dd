#pragma once
// The formula language's function help: 230 records, thirteen categories
// each followed by its functions, with a title ("NAME---description") and a
// help text per function. The built-in texts are simplified Chinese;
// LocalizeFunctionHelp overwrites them with the UI language's texts. Readers
// address records by index. UI thread only.

#include <QString>

#include <array>
#include <cstdint>

struct FunctionHelpRecord {
    QString title;     // a function's "NAME---description", a category's name
    int32_t kind = 0;  // -1 category, 0 function
    QString help;      // lines separated by CR LF; empty for categories
};

inline constexpr int kFunctionHelpRecordCount = 230;
inline constexpr int kFunctionHelpCategoryKind = -1;
// A field holds at most this many characters (512 with the terminator the
// records were sized for).
inline constexpr int kFunctionHelpTextMax = 511;

using FunctionHelpRecords = std::array<FunctionHelpRecord, kFunctionHelpRecordCount>;

// The process-wide table; starts with the built-in texts.
FunctionHelpRecords& FunctionHelpTable();
// The built-in texts, never localised.
const FunctionHelpRecords& BuiltinFunctionHelp();

// The language text ids of one record; 0 where the field keeps its built-in
// text (PARTLINE and RGB keep both, VALUEAVERAGE its empty help).
struct FunctionHelpTextIds {
    int title = 0;
    int help = 0;
};
FunctionHelpTextIds FunctionHelpIdsOf(int record);

// Overwrites titles and help texts with the current language's texts, each
// cut to kFunctionHelpTextMax; a missing text empties its field.
void LocalizeFunctionHelp();

// The built-in texts by id, generated at build time from the simplified-
// Chinese help texts (res/lang/zh_CN/module-formula-help.txt).
struct FunctionHelpBuiltinText {
    int id;
    const char16_t* text;
};
extern const FunctionHelpBuiltinText kFunctionHelpBuiltinTexts[];
extern const int kFunctionHelpBuiltinTextCount;

// A function title's name: the part before "---".
QString FunctionHelpName(const QString& title);
