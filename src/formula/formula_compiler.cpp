// Compiling a formula: statements split at ";", tokenised into ids,
// rewritten (output naming, line attribute words), checked and emitted in
// postfix order.

#include "formula/formula_engine_internal.h"
#include "formula/formula_texts.h"
#include "formula/formula_vocabulary.h"
#include "formula/formular_compute.h"

#include <QSet>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <list>
#include <memory>
#include <unordered_map>

using namespace formula_ids;

namespace {
// Thrown by Fail and caught in CompileUncached, which adds statementStart to pos to get the
// position in the whole formula and looks up the message for text.
struct CompileError {
    int pos;   // within the statement
    int text;
};

bool IsFunction(int id) { return id >= kFunctionFirst && id <= 8899; }
bool IsAttribute(int id) { return id >= kAttributeFirst && id <= kAttributeLast; }

// Digits with at most one point, as a wide-string-to-double conversion reads
// them: a second point ends the number.
double ReadNumber(const QString& text)
{
    QString s;
    bool point = false;
    for (QChar c : text) {
        if (c == QLatin1Char('.')) {
            if (point)
                break;
            point = true;
        }
        s += c;
    }
    if (s == QLatin1String("."))
        return 0.0;
    bool ok = false;
    const double v = s.toDouble(&ok);  // QString::toDouble ignores the locale
    return ok ? v : 0.0;
}

// 'a' has code 97, so subtracting 87 gives 10 and 'f' gives 15. Other characters are not rejected
// and may yield values outside 0-15, even negative ones, which ColourFromHex wraps.
int HexDigit(QChar c)
{
    const int u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    return u - 87;
}

int ColourFromHex(const QString& six)
{
    int pairs[3] = {0, 0, 0};
    // Pairs that the text is too short for stay 0. The double modulo keeps a pair in 0..255
    // whatever HexDigit returned: "zz" gives 35 * 16 + 35 = 595, which wraps to 83.
    for (int p = 0; p < 3 && 2 * p + 1 < six.size(); ++p)
        pairs[p] = ((HexDigit(six[2 * p]) * 16 + HexDigit(six[2 * p + 1])) % 256 + 256) % 256;
    // BBGGRR: the first pair is blue.
    return (pairs[0] << 16) | (pairs[1] << 8) | pairs[2];
}

// Both tables are indexed by id in Apply, with id - 9010 here and id - 9100 for the colours, so
// their lengths must agree with the id ranges tested there.
const int kStyleValues[] = {1, 2, 3, 4, 5, 6, 107, 108};
const int kColourValues[] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0x0064FF,
                             0xFF00FF, 0x000000, 0xFFFFFF, 0xFF00FF, 0xFFFF00};
}  // namespace

// Compiles one statement at a time and writes names, constants, line attributes and code straight
// into the engine. An error leaves as a CompileError, and what was written before it stays in the
// engine, so the caller has to go by errorPos before using the result.
class CFormularComputeParent::Compiler {
public:
    explicit Compiler(CFormularComputeParent& engine) : e(engine) {}

    // The order matters. CheckSyntax counts operands with the target and assignment that Rewrite
    // puts in front, and Emit relies on the check, because EmitRange returns without a report when
    // it meets a range it cannot split.
    void Statement(const QString& text)
    {
        stmt = text;
        Tokenise();
        if (toks.empty())
            return;  // blanks only: nothing to compile
        Rewrite();
        CheckSyntax();
        Emit();
    }

private:
    CFormularComputeParent& e;
    QString stmt;
    // toks holds the ids and pos the place of each in stmt. The two run in parallel, so an
    // insertion or erasure in one must be repeated in the other or errors point to the wrong
    // character.
    std::vector<int> toks;
    std::vector<int> pos;

    [[noreturn]] static void Fail(int p, int text) { throw CompileError{p, text}; }

    int Class(int i) const { return FormularCharClass(stmt[i]); }

    // Records an entry for the editor, with the position counted from the start of the whole
    // formula. The array is allocated on first use, and entries beyond kMaxTokenInfo are dropped
    // without an error, since they do not affect the compiled code.
    void Info(int p, int kind)
    {
        if (!e.wantTokenInfo)
            return;
        if (!e.tokenInfo)
            e.tokenInfo.reset(new FormulaTokenInfo[kMaxTokenInfo]);
        if (e.tokenInfoCount >= kMaxTokenInfo)
            return;  // the editor colours what fits
        e.tokenInfo[e.tokenInfoCount++] = FormulaTokenInfo{kind, e.statementStart + p};
    }

    // A negative infoKind adds the token without an entry for the editor. The zero put before a
    // unary sign uses this, because no character of the source stands for it.
    void Add(int id, int p, int infoKind)
    {
        if (int(toks.size()) >= kMaxTokens)
            Fail(p, formula_text::kLimitExceeded);
        toks.push_back(id);
        pos.push_back(p);
        if (infoKind >= 0)
            Info(p, infoKind);
    }

    // The token before ":=" must be a variable and the one before ":" an output. Name has already
    // given a new name the fitting id by looking ahead at the operator, so a fresh definition
    // passes here.
    void CheckTarget(int prev, int base, int count, int p)
    {
        if (prev >= base && prev < base + count)
            return;
        Fail(p, prev >= 8000 && prev <= 9900 ? formula_text::kAssignAfterWord : formula_text::kAssignAfterOther);
    }

    // The helpers take the index of a token's first character and return the index just past what
    // they consumed, which is what moves the loop forward.
    void Tokenise()
    {
        toks.clear();
        pos.clear();
        const int n = int(stmt.size());
        int i = 0;
        while (i < n) {
            const QChar ch = stmt[i];
            switch (Class(i)) {
            case kCharBlank:
                Info(i, -1);
                ++i;
                break;
            case kCharBrace:
                Fail(i, formula_text::kEmptyStatement);
            case kCharDigit:
                i = Number(i);
                break;
            case kCharOperator:
                i = Operator(i);
                break;
            case kCharDoubleQuote:
            case kCharApostrophe:
                i = Quoted(i, ch == QLatin1Char('"'));
                break;
            default:
                i = Name(i);
                break;
            }
        }
    }

    // Takes the whole run of digits and points as one token, so "1.2.3" is consumed completely and
    // has the value 1.2. A point makes it a float constant, otherwise it is an integer one. Equal
    // numbers are not merged here: each literal takes a new slot, and the id is the base plus the
    // slot index.
    int Number(int i)
    {
        const int n = int(stmt.size());
        int j = i;
        while (j < n && Class(j) == kCharDigit)
            ++j;
        if (j - i > kMaxNumberLength)
            Fail(j - 1, formula_text::kLimitExceeded);
        const QString text = stmt.mid(i, j - i);
        const double v = ReadNumber(text);
        int id;
        if (text.contains(QLatin1Char('.'))) {
            if (e.floatConstCount >= kMaxFloatConsts)
                Fail(j - 1, formula_text::kTooManyFloatConsts);
            e.floatConsts[e.floatConstCount] = float(v);
            id = kFloatConstBase + e.floatConstCount++;
        } else {
            if (e.intConstCount >= kMaxIntConsts)
                Fail(j - 1, formula_text::kTooManyIntConsts);
            e.intConsts[e.intConstCount] = formula_engine::TruncInt(std::trunc(v));
            id = kIntConstBase + e.intConstCount++;
        }
        Add(id, i, 0);
        return j;
    }

    // Resolves a word in a fixed order: vocabulary, names of this formula, new definition, colour
    // literal. A vocabulary word thus hides an own name of the same spelling, and "ma5" is one
    // word because digits may continue a name.
    int Name(int i)
    {
        const int n = int(stmt.size());
        int j = i;
        while (j < n && (Class(j) == kCharName || Class(j) == kCharDigit))
            ++j;
        const QString name = stmt.mid(i, j - i);
        // Blanks may stand between a name and its colon, so the look-ahead skips them. A
        // definition is recognised only for the first token of a statement.
        int k = j;
        while (k < n && Class(k) == kCharBlank)
            ++k;
        const bool colonFollows = k < n && stmt[k] == QLatin1Char(':');
        const bool first = toks.empty();
        int id = FormularWordId(name);
        if (!id)
            id = e.ownNames.value(name, 0);
        if (id) {
            if (first && colonFollows && id >= kVariableBase)
                Fail(i, formula_text::kNameDefinedTwice);
            Add(id, i, 3);
            return j;
        }
        if (first && colonFollows) {
            if (name.size() > kMaxNameLength)
                Fail(i, formula_text::kNameTooLong);
            // The colon is the last character. Leaving here also keeps the look at stmt[k + 1]
            // below within the text.
            if (k == n - 1)
                Fail(k, formula_text::kDefinitionWithoutValue);
            if (stmt[k + 1] == QLatin1Char('=')) {
                if (e.variableCount >= kMaxVariables)
                    Fail(i, formula_text::kTooManyVariables);
                const int v = e.variableCount++;
                e.variableNames[v] = name;
                id = kVariableBase + v;
            } else {
                if (e.outputCount >= kMaxOutputs)
                    Fail(i, formula_text::kTooManyOutputs);
                const int o = e.outputCount++;
                e.outputNames[o] = name;
                id = kOutputBase + o;
            }
            // The name is known from here on, before the right-hand side is read, so that side can
            // already refer to it.
            e.ownNames.insert(name, id);
            Add(id, i, 2);
            return j;
        }
        // "color" plus six characters makes 11. This comes after the definition branch, so such a
        // word in front of a colon defines a name instead. The six characters are stored as they
        // are and converted in Apply.
        if (name.size() == 11 && name.startsWith(QLatin1String("color"))) {
            if (e.colourCount >= kMaxColourWords)
                Fail(i, formula_text::kLimitExceeded);
            e.colourLiterals[e.colourCount] = name.right(6);
            Add(kColourWordFirst + e.colourCount++, i, 2);
            return j;
        }
        Fail(i, formula_text::kUndefinedName);
    }

    // The character after the current one decides between a two-character and a one-character
    // operator. An operator that ends the text is reported here; one followed by blanks alone
    // passes and is caught by the operand count in CheckRange.
    int Operator(int i)
    {
        const int n = int(stmt.size());
        const QChar ch = stmt[i];
        const int prev = toks.empty() ? 0 : toks.back();
        if (QStringView(u":!<=>").contains(ch)) {
            if (i == n - 1)
                Fail(i, formula_text::kOperatorAtEnd);
            const QChar next = stmt[i + 1];
            if (next == QLatin1Char('=')) {
                if (ch == QLatin1Char('='))
                    Fail(i, formula_text::kBadComparison);
                if (ch == QLatin1Char(':'))
                    CheckTarget(prev, kVariableBase, e.variableCount, i);
                if (i + 1 == n - 1)
                    Fail(i, formula_text::kOperatorAtEnd);
                Add(FormularWordId(stmt.mid(i, 2)), i, 1);
                return i + 2;
            }
            // "<>" and "><" both mean not equal. Other pairs that end in "<" or ">", such as "<<"
            // or "=>", are rejected rather than read as two operators.
            if (next == QLatin1Char('<') || next == QLatin1Char('>')) {
                const QString pair = stmt.mid(i, 2);
                if (pair != QLatin1String("<>") && pair != QLatin1String("><"))
                    Fail(i, formula_text::kBadComparison);
                if (i + 1 == n - 1)
                    Fail(i, formula_text::kOperatorAtEnd);
                Add(kNotEqual, i, 1);
                return i + 2;
            }
            if (ch == QLatin1Char('!'))
                Fail(i, formula_text::kOperatorAtEnd);
            if (ch == QLatin1Char(':'))
                CheckTarget(prev, kOutputBase, e.outputCount, i);
            Add(FormularWordId(QString(ch)), i, 1);
            return i + 1;
        }
        if (ch == QLatin1Char('+') || ch == QLatin1Char('-')) {
            const int sign = ch == QLatin1Char('+') ? kPlus : kMinus;
            // A sign after nothing, "(", "," an assignment, "or", "and" or any
            // comparison (the not-equal forms included) is unary: 0 - x.
            const bool unary = prev == 0 || prev == kOpenParen || prev == kComma ||
                               (prev >= kOutputAssign && prev <= kNotEqual);
            if (unary) {
                // The missing left operand is supplied as a token of its own, so "-x" becomes
                // three tokens, zero, minus, x, and later steps need no unary case.
                Add(kSignZero, i, -2);
                Add(sign, i, 1);
            } else if (sign == kMinus && (prev == kMultiply || prev == kDivide)) {
                // A zero would not work here: a*0-b reads as (a*0)-b. The operator already stored
                // is replaced by its negated form instead, so the sign stays with the right
                // operand. Neither "a*+b" nor "a--b" is covered, and CheckRange reports a missing
                // operand for them.
                toks.back() = prev == kMultiply ? kMultiplyNegated : kDivideNegated;
                Info(i, 1);
            } else {
                Add(sign, i, 1);
            }
            return i + 1;
        }
        Add(FormularWordId(QString(ch)), i, 1);
        return i + 1;
    }

    // Quotes of the other kind are left out of the stored text, so "it's" in double quotes is kept
    // as its. The two kinds go to separate tables with separate id ranges.
    int Quoted(int i, bool doubleQuote)
    {
        const int n = int(stmt.size());
        const QChar close = doubleQuote ? QLatin1Char('"') : QLatin1Char('\'');
        const QChar dropped = doubleQuote ? QLatin1Char('\'') : QLatin1Char('"');
        QString text;
        int j = i + 1;
        for (; j < n && stmt[j] != close; ++j) {
            if (stmt[j] == dropped)
                continue;
            if (Class(j) == kCharBrace)
                Fail(j, formula_text::kEmptyStatement);
            text += stmt[j];
        }
        if (j >= n)
            Fail(i, doubleQuote ? formula_text::kUnterminatedString : formula_text::kUnterminatedText);
        if (doubleQuote) {
            if (e.stringCount >= kMaxStrings)
                Fail(i, formula_text::kLimitExceeded);
            e.stringConsts[e.stringCount] = text;
            Add(kStringFirst + e.stringCount++, i, 4);
        } else {
            if (e.quotedTextCount >= kMaxQuotedTexts)
                Fail(i, formula_text::kLimitExceeded);
            e.quotedTexts[e.quotedTextCount] = text;
            Add(kQuotedTextBase + e.quotedTextCount++, i, 4);
        }
        return j + 1;
    }

    // Output naming and line attribute words.
    void Rewrite()
    {
        ++e.lineIndex;
        bool named = false;
        for (int t : toks) {
            if (t == kVariableAssign) {
                --e.lineIndex;  // variables take no output line and no attributes
                return;
            }
            if (t == kOutputAssign) {
                named = true;
                break;
            }
            if (t == kDeployRef || t == kDeploySum || t == kDeployWin)
                e.usesPriceDistribution = 1;
        }
        if (!named) {
            if (e.outputCount >= kMaxOutputs)
                Fail(pos.front(), formula_text::kTooManyOutputs);
            const QString name = e.formula ? e.formulaName : QStringLiteral("l%1").arg(e.lineIndex);
            const int k = e.outputCount++;
            e.ownNames.insert(name, kOutputBase + k);
            e.outputNames[k] = name;
            if (int(toks.size()) + 2 > kMaxTokens)
                Fail(pos.front(), formula_text::kLimitExceeded);
            // The added target and ":" borrow the position of the first real token, so an error on
            // them points into the text.
            toks.insert(toks.begin(), {kOutputBase + k, kOutputAssign});
            pos.insert(pos.begin(), {pos.front(), pos.front()});
        }
        const int line = e.lineIndex;
        if (line < 0 || line >= kMaxOutputs)
            return;
        e.lineStyle[line] = 0;
        for (size_t i = 0; i < toks.size();) {
            const int t = toks[i];
            if (!IsAttribute(t)) {
                ++i;
                continue;
            }
            Apply(line, t);
            // Removes the comma before the attribute word along with it, which leaves the
            // expression alone for the operand count. For value, comma, attribute at 2, 3, 4,
            // tokens 3 and 4 go and the scan resumes at 3.
            size_t from = i;
            if (i > 0 && toks[i - 1] == kComma)
                --from;
            toks.erase(toks.begin() + from, toks.begin() + i + 1);
            pos.erase(pos.begin() + from, pos.begin() + i + 1);
            i = from;
        }
    }

    // Later words of the same kind overwrite earlier ones. kLineDot adds to the thickness instead:
    // 9302 sets 3, and kLineDot after it makes that 103.
    void Apply(int line, int t)
    {
        if (t >= 9010 && t <= 9017)
            e.lineStyle[line] = kStyleValues[t - 9010];
        else if (t >= 9100 && t <= 9109)
            e.lineColour[line] = kColourValues[t - 9100];
        else if (t >= kColourWordFirst && t < kColourWordFirst + e.colourCount)
            e.lineColour[line] = ColourFromHex(e.colourLiterals[t - kColourWordFirst]);
        else if (t >= 9300 && t <= 9306)
            e.lineThickness[line] = t - 9300 + 1;
        else if (t == kLineDot)
            e.lineThickness[line] += 100;
    }

    // An index past the tokens maps to the last character of the statement, which lets CheckSyntax
    // report an unclosed "(" at the end by passing the token count.
    int PosOf(int index) const
    {
        if (index >= 0 && index < int(pos.size()))
            return pos[index];
        return std::max(0, int(stmt.size()) - 1);
    }

    [[noreturn]] void FailAt(int index, int text) { Fail(PosOf(index), text); }

    // Returns the index of the ")" that closes the "(" at open, or -1. CheckSyntax counts the
    // parentheses of the statement first, so for the later steps a match exists.
    int Matching(int open) const
    {
        int depth = 0;
        for (int i = open; i < int(toks.size()); ++i) {
            if (toks[i] == kOpenParen)
                ++depth;
            else if (toks[i] == kCloseParen && --depth == 0)
                return i;
        }
        return -1;
    }

    // Calls f(first, end) for each argument of the call whose "(" is at
    // open - 1 and whose ")" is at close: the argument is toks[first, end)
    // and toks[end] is the "," or ")" after it.
    template <typename F>
    void ForEachArg(int open, int close, F f) const
    {
        // d is the depth inside the call, and a comma splits only at depth 0: f(a,g(b,c)) has two
        // arguments. An empty pair still gives one call, with first equal to end, and CheckRange
        // rejects that empty range.
        int argStart = open, d = 0;
        for (int k = open; k <= close; ++k) {
            if (toks[k] == kOpenParen)
                ++d;
            else if (toks[k] == kCloseParen && k != close)
                --d;
            if (k == close || (toks[k] == kComma && d == 0)) {
                f(argStart, k);
                argStart = k + 1;
            }
        }
    }

    // A negative count from the vocabulary sends the question to the engine's own table, where a
    // function without an entry takes one argument.
    int ArgCount(int id) const
    {
        int n = FormularArgCount(id);
        if (n < 0)
            n = e.ownArgCounts.value(id, 1);
        return n;
    }

    // Works from coarse to fine: parentheses first, because Matching and ForEachArg need them
    // paired, then the operand count, then each function's parenthesis and number of arguments.
    void CheckSyntax()
    {
        const int count = int(toks.size());
        int depth = 0;
        for (int i = 0; i < count; ++i) {
            if (toks[i] == kOpenParen)
                ++depth;
            else if (toks[i] == kCloseParen && --depth < 0)
                FailAt(i, formula_text::kUnmatchedClose);
        }
        if (depth > 0)
            FailAt(count, formula_text::kUnclosedOpen);

        CheckRange(0, count, /*closing=*/-1);

        for (int i = 0; i < count; ++i) {
            const int t = toks[i];
            if (!IsFunction(t))
                continue;
            if (t >= kStringFirst)
                FailAt(i, formula_text::kStringNotAllowed);
            if (i + 1 >= count || toks[i + 1] != kOpenParen)
                FailAt(i, formula_text::kFunctionWithoutParen);
            int args = 0;
            ForEachArg(i + 2, Matching(i + 1), [&](int, int) { ++args; });
            const int want = ArgCount(t);
            // kPartline takes an odd number of arguments from 1 to 21; other functions need
            // exactly the number ArgCount gives.
            const bool ok = t == kPartline ? (args % 2 == 1 && args <= 21) : args == want;
            if (!ok)
                FailAt(i, formula_text::kWrongArgCount);
        }
    }

    // Operand balance of toks[begin, end). `closing` is the index of the ")"
    // that ends the range (-1 for the statement itself); `comma` tells that
    // a "," ends it.
    void CheckRange(int begin, int end, int closing, int comma = -1)
    {
        // Counts values: an operand adds one and a binary operator takes one away, so a complete
        // expression ends at 1. "a+b" runs 1, 0, 1; "a b" reaches 2 and lacks an operator; "a+*b"
        // falls to -1 and lacks an operand. Attribute words leave the count alone.
        int balance = 0;
        int rangeStart = begin;
        auto finish = [&](int at, int stopper, bool isComma, int start) {
            // One value left is the good case. Otherwise the message depends on what ended the
            // stretch: a comma, a closing parenthesis or the end of the statement.
            if (balance == 1)
                return;
            if (isComma)
                FailAt(stopper, formula_text::kEmptyStatement);
            if (stopper >= 0)
                FailAt(stopper, formula_text::kBadParenthesis);
            // End of the statement: a lone trailing word is accepted (a
            // function without "(" or an attribute word is reported later).
            if (at - start == 1 && at == int(toks.size()))
                return;
            const int last = std::max(0, at - 1);
            FailAt(last, balance > 1 ? formula_text::kMissingOperator : formula_text::kMissingOperand);
        };
        for (int i = begin; i < end; ++i) {
            const int t = toks[i];
            if (t == kOpenParen) {
                const int close = Matching(i);
                if (close < 0 || close >= end)
                    FailAt(i, formula_text::kUnclosedOpen);
                // The group is checked as a range of its own that must yield one value. After that
                // the scan jumps to its ")" and counts the whole group as a single operand.
                CheckRange(i + 1, close, close);
                i = close;
                if (++balance > 1)
                    FailAt(i, formula_text::kMissingOperator);
                continue;
            }
            if (IsFunction(t)) {
                if (i + 1 < end && toks[i + 1] == kOpenParen) {
                    const int close = Matching(i + 1);
                    // An argument must yield exactly one value too. The last one is ended by the
                    // closing parenthesis and the others by a comma, and the index passed on
                    // decides which message an error gets.
                    ForEachArg(i + 2, close, [&](int first, int end) {
                        CheckRange(first, end, end == close ? close : -1, end == close ? -1 : end);
                    });
                    i = close;
                    if (++balance > 1)
                        FailAt(i, formula_text::kMissingOperator);
                } else if (t >= kStringFirst) {
                    if (++balance > 1)
                        FailAt(i, formula_text::kMissingOperator);
                }
                continue;
            }
            if (t == kComma) {
                // A comma outside any call (attribute words of a variable).
                finish(i, i, true, rangeStart);
                // The stretch after the comma starts its own count; without this reset its first
                // operand would look like a second value with no operator between.
                balance = 0;
                rangeStart = i + 1;
                if (i + 1 == end && closing < 0)
                    FailAt(i, formula_text::kMissingOperand);
                continue;
            }
            if (t < 8000) {
                if (--balance < 0)
                    FailAt(i, formula_text::kMissingOperand);
            } else if (t > kAttributeLast || t == kSignZero) {
                if (++balance > 1)
                    FailAt(i, formula_text::kMissingOperator);
            }
        }
        if (comma >= 0)
            finish(end, comma, true, rangeStart);
        else
            finish(end, closing, false, rangeStart);
    }

    // Tells whether the "(" at a is closed by the ")" at end. In (a)+(b) the depth returns to 0
    // before the end, so the outer pair does not belong together and must not be stripped.
    bool Closes(int a, int end) const
    {
        int depth = 0;
        for (int i = a; i <= end; ++i) {
            if (toks[i] == kOpenParen)
                ++depth;
            else if (toks[i] == kCloseParen)
                --depth;
            if (depth <= 0 && i < end)
                return false;
        }
        return depth == 0;
    }

    // Appends toks[a..end], both included, in prefix order: the operator that binds loosest, then
    // its left side, then its right side. Emit reverses the list, which puts the left operand or
    // first argument last, right before the operation.
    void EmitRange(int a, int end, std::vector<int>& work)
    {
        if (a > end)
            return;
        while (a < end && toks[a] == kOpenParen && toks[end] == kCloseParen && Closes(a, end)) {
            ++a;
            --end;
        }
        if (a >= end) {
            if (a == end)
                work.push_back(toks[a]);
            return;
        }
        // id / 1000 serves as the precedence, lower binding looser. Because of the <= the last of
        // equal operators wins, which makes them group to the left: a-b-c splits at the second
        // minus into a-b and c, and the final code is c b a - -.
        int best = -1, bestPrec = INT_MAX, depth = 0;
        for (int i = a; i <= end; ++i) {
            const int t = toks[i];
            if (t == kOpenParen) {
                ++depth;
                continue;
            }
            if (t == kCloseParen) {
                // A closed group ranks as 9, behind the operators and functions with their ids
                // below 9000. A call is therefore found by its function id and not by its ")".
                if (--depth == 0 && 9 <= bestPrec) {
                    best = i;
                    bestPrec = 9;
                }
                continue;
            }
            if (depth == 0 && t / 1000 <= 10 && t / 1000 <= bestPrec) {
                best = i;
                bestPrec = t / 1000;
            }
        }
        if (best < 0)
            return;
        const int t = toks[best];
        if (IsFunction(t)) {
            work.push_back(t);
            if (best + 1 > end || toks[best + 1] != kOpenParen)
                return;
            // argEnd is the comma or ")" after the argument, while EmitRange wants the last token
            // included, hence the - 1.
            ForEachArg(best + 2, std::min(Matching(best + 1), end),
                       [&](int first, int argEnd) { EmitRange(first, argEnd - 1, work); });
            return;
        }
        if (t >= 8000)
            return;
        work.push_back(t);
        EmitRange(a, best - 1, work);
        EmitRange(best + 1, end, work);
    }

    void Emit()
    {
        std::vector<int> work;
        work.reserve(toks.size());
        EmitRange(0, int(toks.size()) - 1, work);
        // Both limits are tested before anything is copied, so a statement that is too long or too
        // deep adds nothing to the code.
        if (e.lastCode + 1 + int(work.size()) > kMaxCode)
            Fail(pos.front(), formula_text::kLimitExceeded);
        if (LiveTemporaries(work) > kMaxTemps)
            Fail(pos.front(), formula_text::kLimitExceeded);
        for (auto it = work.rbegin(); it != work.rend(); ++it)
            e.code[++e.lastCode] = *it;
        // The 0 after the last operation ends the code. The next statement overwrites it with its
        // first entry.
        e.code[e.lastCode + 1] = 0;
    }

    // The most temporaries the statement's code holds at once.
    int LiveTemporaries(const std::vector<int>& work) const
    {
        // Replays the code on a stack of flags: true for a computed value that occupies a
        // temporary, false for a word or constant. Arguments are popped before the result is
        // counted, so a result can reuse their room: a+b+c needs one temporary, (a+b)*(c+d) needs
        // two.
        std::vector<bool> stack;
        int live = 0, most = 0;
        auto pop = [&] {
            if (!stack.empty()) {
                live -= stack.back() ? 1 : 0;
                stack.pop_back();
            }
        };
        for (auto it = work.rbegin(); it != work.rend(); ++it) {
            const int t = *it;
            if (t >= kSignZero) {
                stack.push_back(false);
                continue;
            }
            int args = 2;
            bool result = true;
            if (t == kOutputAssign || t == kVariableAssign)
                result = false;
            else if (t >= kStringFirst)
                args = 0, result = false;
            else if (t >= kFunctionFirst)
                args = ArgCount(t);
            for (int k = 0; k < args; ++k)
                pop();
            if (result) {
                stack.push_back(true);
                most = std::max(most, ++live);
            }
        }
        return most;
    }
};

// ---------------------------------------------------------------------------
// Compiled code is kept per source (and parameters), so a formula that the
// charts recompute on every data change is tokenised and checked once.

struct CFormularComputeParent::CompiledFormula {
    // These fields are what LoadCompiled puts back into an engine. Error state and token
    // information are not among them, which is why Compile stores results without an error and
    // skips the cache when token information is wanted.
    uint8_t usesPriceDistribution = 0;
    int outputCount = 0;
    std::vector<QString> outputNames;
    std::vector<int> lineStyle, lineColour, lineThickness;
    int lineIndex = -1;
    std::vector<QString> stringConsts, quotedTexts, colourLiterals, variableNames;
    std::vector<int> code;
    std::vector<float> floatConsts;
    std::vector<int> intConsts;
    QHash<QString, int> ownNames;
};

// What a compiled formula depends on besides its text, compared field by
// field: building one key string per computation cost more than a short
// formula's whole evaluation.
struct CFormularComputeParent::CompileKey {
    QString text;
    int generation = 0;
    QString name;
    std::vector<QString> params;
    std::vector<float> floats;
    QHash<int, int> argCounts;
    bool unshared = false;
};

namespace {
// Finding an entry is a linear walk, so the entry used last is kept in front and the one at the
// back is dropped when there are more than kEntries.
struct CompileCache {
    static constexpr size_t kEntries = 64;
    struct Entry {
        std::unique_ptr<CFormularComputeParent::CompileKey> key;
        // Held without its type; Compile casts it back to CompiledFormula, so nothing else may be
        // stored here.
        std::shared_ptr<const void> compiled;
    };
    std::list<Entry> entries;  // most recent first
};
CompileCache& Cache()
{
    // One cache per thread, so no lock is needed. It also means that ClearCompileCache empties the
    // cache of the calling thread and no other.
    thread_local CompileCache cache;
    return cache;
}
}  // namespace

void formula_engine::ClearCompileCache() { Cache().entries.clear(); }

bool CFormularComputeParent::MatchesKey(const CompileKey& k) const
{
    // unshared is the opposite of shareRepeatedCalls, so equal values mean different modes. The
    // sizes are compared here because the loop and memcmp below read as many elements as the
    // engine has. The formula name counts only when formula is set, as Rewrite uses it for unnamed
    // outputs just then.
    if (k.unshared == shareRepeatedCalls || k.generation != FormularVocabularyGeneration() ||
        int(k.params.size()) != paramCount || int(k.floats.size()) != floatConstCount || k.text != formulaText ||
        k.name != (formula ? formulaName : QString()))
        return false;
    for (int i = 0; i < paramCount; ++i) {
        if (k.params[size_t(i)] != paramNames[i])
            return false;
    }
    // Parameters' values bit for bit.
    if (floatConstCount > 0 && std::memcmp(k.floats.data(), floatConsts.data(), sizeof(float) * size_t(floatConstCount)))
        return false;
    return k.argCounts == ownArgCounts;
}

// Must mirror MatchesKey: a new dependency of the compiled code has to be added to the struct,
// here and in the comparison, or a formula may get code made under other conditions.
std::unique_ptr<CFormularComputeParent::CompileKey> CFormularComputeParent::MakeKey() const
{
    auto k = std::make_unique<CompileKey>();
    k->text = formulaText;
    k->generation = FormularVocabularyGeneration();
    if (formula)
        k->name = formulaName;
    k->params = paramNames.First(paramCount);
    k->floats.assign(floatConsts.begin(), floatConsts.begin() + floatConstCount);
    k->argCounts = ownArgCounts;
    k->unshared = !shareRepeatedCalls;
    return k;
}

std::shared_ptr<const CFormularComputeParent::CompiledFormula> CFormularComputeParent::SaveCompiled() const
{
    auto c = std::make_shared<CompiledFormula>();
    c->usesPriceDistribution = usesPriceDistribution;
    c->outputCount = outputCount;
    c->outputNames = outputNames.First(outputCount);
    c->lineStyle.assign(lineStyle.begin(), lineStyle.end());
    c->lineColour.assign(lineColour.begin(), lineColour.end());
    c->lineThickness.assign(lineThickness.begin(), lineThickness.end());
    c->lineIndex = lineIndex;
    c->stringConsts = stringConsts.First(stringCount);
    c->quotedTexts = quotedTexts.First(quotedTextCount);
    c->colourLiterals = colourLiterals.First(colourCount);
    c->variableNames = variableNames.First(variableCount);
    // Copies lastCode + 1 entries without the closing 0, which LoadCompiled writes again. A
    // formula of blanks has lastCode -1 and stores an empty vector.
    c->code.assign(code.begin(), code.begin() + lastCode + 1);
    c->floatConsts.assign(floatConsts.begin(), floatConsts.begin() + floatConstCount);
    c->intConsts.assign(intConsts.begin(), intConsts.begin() + intConstCount);
    c->ownNames = ownNames;
    return c;
}

bool CFormularComputeParent::LoadCompiled(std::shared_ptr<const CompiledFormula> compiled)
{
    // The engine keeps a share of the result, so it stays alive when the cache drops the entry or
    // is cleared.
    loaded_ = std::move(compiled);
    const CompiledFormula& c = *loaded_;
    usesPriceDistribution = c.usesPriceDistribution;
    outputCount = c.outputCount;
    outputNames.Share(c.outputNames);
    std::copy(c.lineStyle.begin(), c.lineStyle.end(), lineStyle.begin());
    std::copy(c.lineColour.begin(), c.lineColour.end(), lineColour.begin());
    std::copy(c.lineThickness.begin(), c.lineThickness.end(), lineThickness.begin());
    lineIndex = c.lineIndex;
    stringCount = int(c.stringConsts.size());
    stringConsts.Share(c.stringConsts);
    quotedTextCount = int(c.quotedTexts.size());
    quotedTexts.Share(c.quotedTexts);
    colourCount = int(c.colourLiterals.size());
    colourLiterals.Share(c.colourLiterals);
    variableCount = int(c.variableNames.size());
    variableNames.Share(c.variableNames);
    lastCode = int(c.code.size()) - 1;
    std::copy(c.code.begin(), c.code.end(), code.begin());
    code[lastCode + 1] = 0;
    floatConstCount = int(c.floatConsts.size());
    std::copy(c.floatConsts.begin(), c.floatConsts.end(), floatConsts.begin());
    intConstCount = int(c.intConsts.size());
    std::copy(c.intConsts.begin(), c.intConsts.end(), intConsts.begin());
    ownNames = c.ownNames;
    // Compile puts only results without an error in the cache, so a loaded one is marked as good.
    errorPos = -1;
    return true;
}

void CFormularComputeParent::Compile()
{
    if (compiledOnce_)
        return;
    // Set before the test for bars, so a call that finds none counts as the one attempt too.
    compiledOnce_ = true;
    if (barCount <= 0)
        return;
    const bool cacheable = !wantTokenInfo;
    if (cacheable) {
        auto& entries = Cache().entries;
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if (MatchesKey(*it->key)) {
                // Moves the entry to the front without copying it, and front() then is the entry
                // just found.
                entries.splice(entries.begin(), entries, it);
                LoadCompiled(std::static_pointer_cast<const CompiledFormula>(entries.front().compiled));
                return;
            }
        }
    }
    // The key as it stands before compiling (the compiler adds constants).
    auto key = cacheable ? MakeKey() : nullptr;
    CompileUncached();
    // Runs before SaveCompiled, so a later cache hit gets the shortened code without repeating the
    // analysis. Formulas with an error are not stored, and another engine given the same text
    // compiles them again.
    if (errorPos == -1 && shareRepeatedCalls)
        ShareRepeatedCalls();
    if (cacheable && errorPos == -1) {
        auto& entries = Cache().entries;
        entries.push_front(CompileCache::Entry{std::move(key), SaveCompiled()});
        if (entries.size() > CompileCache::kEntries)
            entries.pop_back();
    }
}

void CFormularComputeParent::CompileUncached()
{
    // statementStart is the base for error and token positions, so it moves on only after
    // Statement has returned.
    statementStart = 0;
    lastCode = -1;
    code[0] = 0;
    errorPos = -1;
    lineIndex = -1;
    Compiler compiler(*this);
    const int n = int(formulaText.size());
    QString statement;
    try {
        for (int p = 0; p < n; ++p) {
            const QChar ch = formulaText[p];
            const bool separator = ch == QLatin1Char(';');
            if (!separator)
                statement += ch;
            // A statement is compiled at its ";" or at the last character of the formula. A final
            // ";" is therefore optional and does not open another, empty statement.
            if (!separator && p != n - 1)
                continue;
            // Two separators in a row, or one at the very start, are an error placed on the
            // separator itself. A statement of blanks gets past this test, and Statement skips it.
            if (separator && statement.isEmpty()) {
                statementStart = p;
                throw CompileError{0, formula_text::kEmptyStatement};
            }
            compiler.Statement(statement);
            statement.clear();
            statementStart = p + 1;
        }
    } catch (const CompileError& err) {
        errorPos = statementStart + err.pos;
        errorText = FormulaText(err.text);
    }
    static const char* const periodWords[] = {"hsdata", "min1", "min5", "min15", "min30",
                                              "min60", "day", "week", "month", "year"};
    // Runs after an error as well, over the outputs defined so far; a match then replaces the
    // position and text reported before.
    for (int k = 0; k < outputCount; ++k) {
        for (const char* w : periodWords) {
            if (outputNames[k] == QLatin1String(w)) {
                errorPos = 0;
                errorText = FormulaText(formula_text::kPeriodWordName);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// A call repeated with the same function and the same arguments (data words,
// numbers and such calls of them) is computed once: the first is followed by
// an operation that keeps its value in a hidden variable, or in the output or
// variable it is assigned to, and the later ones read that line.

namespace {
// Calls whose value depends on their arguments and the bars alone.
bool IsPureOperation(int op)
{
    return (op >= kOr && op <= kDivideNegated) || (op >= kMax && op <= kSqrt) || (op >= kAvedev && op <= kSumbars);
}

// One entry of the code with the operands below it. In postfix order a call and its operands lie
// side by side, so start and end describe the whole of it. children lists the first argument
// first.
struct CodeNode {
    int start = 0, end = 0;  // code[start..end], the operation at end
    QString key;             // empty: not shareable
    std::vector<int> children;
};
}  // namespace

void CFormularComputeParent::ShareRepeatedCalls()
{
    using formula_engine::kKeepShared;
    std::vector<CodeNode> nodes;
    std::vector<int> stack;
    // A variable holds one value once its statement has run (it cannot be
    // defined twice); read before that, it is not shared.
    QSet<int> assigned;
    // The prefix letter keeps the kinds apart. Constants are keyed by value, not slot, so two
    // literals 5 in different slots match. Parameter values enter the choice the same way, which
    // holds because the cache key compares them. Other ids, such as outputs or a variable not yet
    // assigned, give an empty key.
    auto leafKey = [&](int id) -> QString {
        if (assigned.contains(id))
            return QStringLiteral("v%1").arg(id);
        if (id >= kSignZero && id <= kVolUnit)
            return QStringLiteral("w%1").arg(id);
        if (id >= kIntConstBase && id < kIntConstBase + intConstCount)
            return QStringLiteral("i%1").arg(intConsts[size_t(id - kIntConstBase)]);
        // Nine significant digits are enough to tell any two different float values apart.
        if (id >= kFloatConstBase && id < kFloatConstBase + floatConstCount)
            return QStringLiteral("f%1").arg(double(floatConsts[size_t(id - kFloatConstBase)]), 0, 'g', 9);
        return QString();
    };
    // Replays the code on a stack of node indices. Each entry adds exactly one node, so a node's
    // index equals its position in the code.
    for (int pc = 0; pc <= lastCode; ++pc) {
        const int t = code[pc];
        CodeNode node;
        node.start = node.end = pc;
        if (t >= kSignZero) {
            node.key = leafKey(t);
            stack.push_back(int(nodes.size()));
            nodes.push_back(std::move(node));
            continue;
        }
        if (t == kPartline || (t >= kStringFirst && t <= 8899))
            return;  // the argument count is not fixed: leave the code as it is
        int args = 2;
        bool result = true;
        if (t == kOutputAssign || t == kVariableAssign) {
            result = false;
            if (t == kVariableAssign && !stack.empty())
                assigned.insert(code[nodes[size_t(stack.back())].end]);
        } else if (t >= kFunctionFirst) {
            args = FormularArgCount(t);
            if (args < 0)
                args = ownArgCounts.value(t, 1);
        }
        // Too few operands on the stack means the code does not have the shape expected here, and
        // it is left unchanged.
        if (int(stack.size()) < args)
            return;
        bool pure = IsPureOperation(t);
        // The key spells out the whole call: operation 7 on data word 20 and the integer 5 would
        // read "(7,w20,i5)". The order of arguments is part of it, so a+b and b+a are different
        // calls.
        QString key = QStringLiteral("(%1").arg(t);
        for (int k = 0; k < args; ++k) {
            const int child = stack.back();
            stack.pop_back();
            node.children.push_back(child);
            node.start = std::min(node.start, nodes[size_t(child)].start);
            // One operand without a key makes the call unshareable, and through its own empty key
            // the calls around it as well.
            pure = pure && !nodes[size_t(child)].key.isEmpty();
            if (pure)
                key += QLatin1Char(',') + nodes[size_t(child)].key;
        }
        if (pure)
            node.key = key + QLatin1Char(')');
        // An assignment yields no value, so its node stays off the stack. It becomes nobody's
        // child and serves as a starting point of the walk below.
        if (result)
            stack.push_back(int(nodes.size()));
        nodes.push_back(std::move(node));
    }

    // Calls met more than once; the outermost ones are shared, walking down
    // from the statements.
    QHash<QString, int> seen;
    for (const CodeNode& n : nodes) {
        // start < end leaves out single words and constants, since reading them again costs no
        // computation.
        if (!n.key.isEmpty() && n.start < n.end)
            ++seen[n.key];
    }
    QHash<QString, std::vector<int>> groups;
    std::vector<bool> isChild(nodes.size(), false);
    for (const CodeNode& n : nodes)
        for (int c : n.children)
            isChild[size_t(c)] = true;
    std::vector<int> walk;
    for (int i = int(nodes.size()) - 1; i >= 0; --i)
        if (!isChild[size_t(i)])
            walk.push_back(i);
    while (!walk.empty()) {
        const int i = walk.back();
        walk.pop_back();
        const CodeNode& n = nodes[size_t(i)];
        if (!n.key.isEmpty() && n.start < n.end && seen.value(n.key) > 1) {
            groups[n.key].push_back(i);
            // Not going below a shared call means that no chosen call lies inside another, so
            // their code ranges do not overlap and dropping one cannot remove a value another
            // needs.
            continue;
        }
        for (int c : n.children)
            walk.push_back(c);
    }

    // code position -> what it becomes: dropped, replaced by a line id, or
    // followed by the keep operation.
    std::vector<int> replaceAt(size_t(lastCode) + 1, 0);  // id replacing a shared call ending here
    std::vector<bool> dropped(size_t(lastCode) + 1, false);
    std::vector<int> keepAfter(size_t(lastCode) + 1, 0);
    int shared = 0;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        std::vector<int> members = it.value();
        // seen counts calls inside shared ones as well. If g(f(x)) occurs twice and f(x) once
        // alone, f(x) is seen three times but the walk reaches one, so there is nothing to share.
        if (members.size() < 2)
            continue;
        // The earliest in the code has to do the computing, as the others read a line that must
        // already be filled.
        std::sort(members.begin(), members.end(),
                  [&](int a, int b) { return nodes[size_t(a)].end < nodes[size_t(b)].end; });
        const CodeNode& first = nodes[size_t(members.front())];
        const int e = first.end;
        int line = 0;
        if (e + 2 <= lastCode &&
            ((code[e + 2] == kOutputAssign && code[e + 1] >= kOutputBase && code[e + 1] < kOutputBase + outputCount) ||
             (code[e + 2] == kVariableAssign && code[e + 1] >= kVariableBase &&
              code[e + 1] < kVariableBase + variableCount))) {
            line = code[e + 1];  // assigned at once: its line is read
        } else {
            // Without a free variable slot this call stays repeated. The loop goes on, because
            // other calls may be assigned directly and need no slot.
            if (variableCount >= kMaxVariables)
                continue;
            line = kVariableBase + variableCount;
            // The hidden variable has an empty name and no entry in ownNames.
            variableNames[size_t(variableCount++)] = QString();
            keepAfter[size_t(e)] = line;
        }
        for (size_t m = 1; m < members.size(); ++m) {
            const CodeNode& n = nodes[size_t(members[m])];
            // A repeat at 4..6 loses entries 4 and 5, and entry 6 turns into the id of the line,
            // so the operations around it still find one operand there.
            for (int pc = n.start; pc < n.end; ++pc)
                dropped[size_t(pc)] = true;
            replaceAt[size_t(n.end)] = line;
            ++shared;
        }
    }
    if (!shared)
        return;
    std::vector<int> out;
    out.reserve(size_t(lastCode) + 1);
    for (int pc = 0; pc <= lastCode; ++pc) {
        if (dropped[size_t(pc)])
            continue;
        if (replaceAt[size_t(pc)]) {
            out.push_back(replaceAt[size_t(pc)]);
            continue;
        }
        out.push_back(code[pc]);
        // The first occurrence gets two more entries, the line id and the keep operation, in the
        // same order as a target and its assignment.
        if (keepAfter[size_t(pc)]) {
            out.push_back(keepAfter[size_t(pc)]);
            out.push_back(kKeepShared);
        }
    }
    // Sharing can lengthen the code: a one-argument call on a word used twice takes 2 + 2 entries
    // before and 2 + 2 + 1 after. The result is built aside, so when it does not fit the original
    // code is still whole.
    if (int(out.size()) > kMaxCode)
        return;
    std::copy(out.begin(), out.end(), code.begin());
    lastCode = int(out.size()) - 1;
    code[size_t(lastCode) + 1] = 0;
}
