/*
 * Resolves a message id to text in three steps: the installed lookup, then the built-in English
 * table, then the id's own digits. The setter and the reader share one stored function, and no
 * answer is cached, so a new lookup takes effect from the next request.
 */
#include "formula/formula_texts.h"

#include <utility>

namespace {
// English texts, used until the application sets its text library.
struct Entry {
    int id;
    const char* text;
};
// Searched from the top by id, so the order is free; an id added to the header without a row here
// shows as a bare number unless the lookup answers it.
const Entry kBuiltIn[] = {
    {5082, "Empty statement, misplaced brace or misplaced comma"},
    {5083, "Too many numbers with a decimal point (parameters included)"},
    {5084, "Too many whole numbers"},
    {5085, "Name too long (at most 36 characters)"},
    {5086, "Definition without a value"},
    {5087, "Too many variables (at most 99)"},
    {5088, "Too many output lines (at most 64)"},
    {5089, "Undefined name"},
    {5090, "Name defined twice"},
    {5091, "Operator at the end of a statement"},
    {5092, "Unknown comparison operator"},
    {5093, "Assignment to a word of the language"},
    {5094, "Assignment to something that is not a variable or an output line"},
    {5095, "Unterminated string"},
    {5096, "Unterminated text"},
    {5097, "Missing operand"},
    {5098, "Missing operator"},
    {5099, "Bad expression in parentheses"},
    {5100, "Unmatched \")\""},
    {5101, "Unclosed \"(\""},
    {5102, "Strings in double quotes are not allowed"},
    {5103, "The formula exceeds a limit of the compiler (too many items, or a number with more than 19 characters)"},
    {5104, "Function without \"(\""},
    {5105, "Wrong number of arguments"},
    {5106, "An output line cannot be named after a period"},
    {5107, "This formula engine has already computed"},
    {5108, "A function could not compute its result"},
};

// The static is built on the first call, so a setter run during another file's static
// initialisation still finds a constructed object.
FormulaTextLookup& Lookup()
{
    static FormulaTextLookup lookup;
    return lookup;
}
}  // namespace

void SetFormulaTextLookup(FormulaTextLookup lookup) { Lookup() = std::move(lookup); }

QString FormulaText(int id)
{
    // An empty function tests false here, which avoids the exception that calling it would throw.
    if (const FormulaTextLookup& f = Lookup()) {
        QString t = f(id);
        if (!t.isEmpty())
            return t;
    }
    for (const Entry& e : kBuiltIn) {
        if (e.id == id)
            return QString::fromUtf8(e.text);
    }
    // An id found nowhere, say 6000, yields "6000" rather than an empty message.
    return QString::number(id);
}
