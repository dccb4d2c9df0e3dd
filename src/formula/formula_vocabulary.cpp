/*
 * Maps the words of the formula language to numeric ids, function ids to argument counts, and
 * characters to classes. The hashes live in one process-wide Vocabulary, filled with the built-in
 * words on first use. The lookups and the registration call InitFormularVocabulary first, so
 * callers need no set-up order. Registration later adds or replaces entries and raises a
 * generation number, by which callers can tell that results compiled earlier are stale.
 */
#include "formula/formula_vocabulary.h"

#include <atomic>

namespace {
// Argument counts are keyed by id, not by word, so two spellings of one function share a single
// count. The generation counts registrations only; the built-in fill leaves it at 0.
struct Vocabulary {
    QHash<QString, int> words;
    QHash<int, int> argCounts;
    QHash<QChar, int> charClasses;
    int generation = 0;
};

// Built on first call, so it can be used even while other static objects are being initialised. It
// does not fill the tables; the public functions do that first.
Vocabulary& Tables()
{
    static Vocabulary v;
    return v;
}

// Inserting a word that is already present replaces its id.
void Word(const char* w, int id) { Tables().words.insert(QString::fromLatin1(w), id); }
void Fn(const char* w, int id, int args)
{
    Word(w, id);
    Tables().argCounts.insert(id, args);
}

// Must stick to Tables, Word and Fn: a call to a public function from here would re-enter the
// static initialiser that is still running this fill.
void Fill()
{
    Vocabulary& v = Tables();
    // Size hints to avoid rehashing during the fill, not limits.
    v.words.reserve(300);
    v.argCounts.reserve(100);
    v.charClasses.reserve(150);

    for (char c : QByteArrayView("{}"))
        v.charClasses.insert(QChar(c), kCharBrace);
    for (char c : QByteArrayView(" \n\t\r"))
        v.charClasses.insert(QChar(c), kCharBlank);
    // The point counts as a digit, so a number such as 1.5 is all one class.
    for (char c : QByteArrayView("0123456789."))
        v.charClasses.insert(QChar(c), kCharDigit);
    // Capitals are not entered, yet get the same class through the fallback in FormularCharClass.
    for (char c = 'a'; c <= 'z'; ++c)
        v.charClasses.insert(QChar(c), kCharName);
    for (char c : QByteArrayView("_#$@"))
        v.charClasses.insert(QChar(c), kCharName);
    for (char c : QByteArrayView("+-*/>,<=)(!:"))
        v.charClasses.insert(QChar(c), kCharOperator);
    v.charClasses.insert(QChar('"'), kCharDoubleQuote);
    v.charClasses.insert(QChar('\''), kCharApostrophe);

    using namespace formula_ids;
    Word(":", kOutputAssign);
    Word(":=", kVariableAssign);
    Word("or", kOr);
    Word("and", kAnd);
    Word(">", kGreater);
    Word("<", kLess);
    Word(">=", kGreaterEqual);
    Word("<=", kLessEqual);
    Word("=", kEqual);
    Word("!=", kNotEqual);
    Word("<>", kNotEqual);
    Word("><", kNotEqual);
    Word("+", kPlus);
    Word("-", kMinus);
    Word("*", kMultiply);
    Word("/", kDivide);
    // One token with precedence 6003 / 1000 = 6, equal to a plain "*"; a separate minus would
    // bring 5002 / 1000 = 5.
    Word("*-", kMultiplyNegated);
    Word("/-", kDivideNegated);
    Word("(", kOpenParen);
    Word(")", kCloseParen);
    Word(",", kComma);

    // Words without an argument count: FormularArgCount gives -1 for their ids. Short forms share
    // the id of the long one, as "v", "vol" and "volume" do with 9533.
    const struct { const char* w; int id; } data[] = {
        {"open", kOpen}, {"o", kOpen}, {"close", kClose}, {"c", kClose}, {"high", kHigh}, {"h", kHigh},
        {"low", kLow}, {"l", kLow}, {"advance", kAdvance}, {"weekday", kWeekday}, {"day", kDay},
        {"month", kMonth}, {"year", kYear}, {"hour", kHour}, {"minute", kMinute}, {"amount", kAmount},
        {"vol", kVolume}, {"volume", kVolume}, {"v", kVolume}, {"isup", kIsUp}, {"isdown", kIsDown},
        {"isequal", kIsEqual}, {"decline", kDecline}, {"capital", kCapital}, {"indexo", kIndexO},
        {"indexc", kIndexC}, {"indexh", kIndexH}, {"indexl", kIndexL}, {"indexv", kIndexV}, {"indexa", kIndexA},
        {"indexdec", kIndexDec}, {"indexadv", kIndexAdv}, {"buyvol", kBuyVol}, {"sellvol", kSellVol},
        {"isbuyorder", kIsBuyOrder}, {"activebuyvol", kActiveBuyVol}, {"activesellvol", kActiveSellVol},
        {"time", kTime}, {"date", kDate}, {"volunit", kVolUnit},
    };
    for (const auto& d : data)
        Word(d.w, d.id);

    const struct { const char* w; int id; int args; } functions[] = {
        {"abs", kAbs, 1}, {"exp", kExp, 1}, {"reverse", kReverse, 1}, {"ln", kLn, 1}, {"not", kNot, 1},
        {"sgn", kSgn, 1}, {"log", kLog, 1}, {"sqrt", kSqrt, 1}, {"bidprice", kBidPrice, 1},
        {"bidvol", kBidVol, 1}, {"askprice", kAskPrice, 1}, {"askvol", kAskVol, 1}, {"finance", kFinance, 1},
        {"dynainfo", kDynainfo, 1}, {"max", kMax, 2}, {"min", kMin, 2}, {"mod", kMod, 2}, {"pow", kPow, 2},
        {"avedev", kAvedev, 2}, {"count", kCount, 2}, {"cross", kCross, 2}, {"devsq", kDevsq, 2},
        {"ema", kEma, 2}, {"hhv", kHhv, 2}, {"llv", kLlv, 2}, {"ref", kRef, 2}, {"ma", kMa, 2},
        {"std", kStd, 2}, {"stdp", kStdp, 2}, {"sum", kSum, 2}, {"varp", kVarp, 2}, {"var", kVar, 2},
        {"sumbars", kSumbars, 2}, {"if", kIf, 3}, {"sar", kSar, 3}, {"sarturn", kSarturn, 3}, {"sma", kSma, 3},
    };
    for (const auto& f : functions)
        Fn(f.w, f.id, f.args);

    // Position decides the id, so entries must not be reordered or inserted in the middle:
    // "deployref" at index 50 gets 8450, which must match kDeployRef, and "partline" at 64 gets
    // kPartline.
    const struct { const char* w; int args; } extended[] = {
        {"beeline", 5}, {"radial", 5}, {"wirebar", 5}, {"backset", 2}, {"barscount", 1}, {"barslast", 1},
        {"barssince", 1}, {"dma", 2}, {"hhvbars", 2}, {"llvbars", 2}, {"zig2", 2}, {"peak2", 3},
        {"peakbars2", 3}, {"trough2", 3}, {"troughbars2", 3}, {"forcast", 2}, {"slope", 2}, {"upward", 2},
        {"downward", 2}, {"slowupcross", 3}, {"slowdowncross", 3}, {"floatpercent", 1}, {"floattype", 1},
        {"valueday", 3}, {"selfadd", 3}, {"sin", 1}, {"cos", 1}, {"tan", 1}, {"asin", 1}, {"acos", 1},
        {"atan", 1}, {"backset2", 2}, {"towervalue", 1}, {"intpart", 1}, {"floatcommerce", 3}, {"reflast", 2},
        {"refbegin", 2}, {"valueaverage", 3}, {"floatcommercetype", 3}, {"zig", 2}, {"peak", 3},
        {"peakbars", 3}, {"trough", 3}, {"troughbars", 3}, {"winner", 1}, {"cost", 1}, {"drawicon", 3},
        {"drawline", 5}, {"drawtext", 3}, {"extdata", 1}, {"deployref", 4}, {"deploysum", 2}, {"deploywin", 4},
        {"polyline", 2}, {"stickline", 5}, {"SetLineWidth", 3}, {"polylinevalue", 3}, {"polylinetime", 3},
        {"between", 3}, {"ceiling", 1}, {"filter", 2}, {"floor", 1}, {"longcross", 3}, {"range", 3},
        {"partline", 21}, {"rgb", 3},
    };
    // Checks the count only, not the order: 8400 + 66 - 1 = 8465, which is kExtendedLastBuiltin.
    static_assert(sizeof(extended) / sizeof(extended[0]) == 66);
    int id = kExtendedFirst;
    for (const auto& e : extended)
        Fn(e.w, id++, e.args);
    // Another word for troughbars2, sharing its argument count.
    Word("winnertype", 8414);

    const char* styles[] = {"volstick", "stick", "circledot", "linestick", "crossdot", "colorstick", "buycase",
                            "sellcase"};
    // Order matters here too: "circledot" at index 2 gets 9012, the id "pointdot" repeats below.
    for (int i = 0; i < 8; ++i)
        Word(styles[i], 9010 + i);
    Word("pointdot", 9012);
    const char* colours[] = {"colorred", "colorgreen", "colorblue", "coloryellow", "colororange",
                             "colorpurple", "colorblack", "colorwhite", "colormagenta", "colorcyan"};
    for (int i = 0; i < 10; ++i)
        Word(colours[i], 9100 + i);
    // Gives "linethick1" to "linethick7" the ids 9300 to 9306. The temporary byte array lasts
    // until Word returns, and Word makes its own QString from it.
    for (int i = 0; i < 7; ++i)
        Word(QStringLiteral("linethick%1").arg(i + 1).toLatin1().constData(), 9300 + i);
    Word("linedot", kLineDot);
}
}  // namespace

void InitFormularVocabulary()
{
    // Engines run on the UI thread; the static guards the first fill anyway.
    static const bool filled = (Fill(), true);
    (void)filled;
}

// The match is exact, case included: "ma" is found, "MA" is not unless registered. A miss adds
// nothing to the table.
int FormularWordId(const QString& word)
{
    InitFormularVocabulary();
    return Tables().words.value(word, 0);
}

int FormularArgCount(int id)
{
    InitFormularVocabulary();
    return Tables().argCounts.value(id, -1);
}

int FormularCharClass(QChar c)
{
    InitFormularVocabulary();
    return Tables().charClasses.value(c, kCharName);
}

void RegisterFormularWord(const QString& word, int id, int argCount)
{
    // Filling first matters: were the fill to come after a registration, it would overwrite a
    // redefined built-in word.
    InitFormularVocabulary();
    Vocabulary& v = Tables();
    v.words.insert(word, id);
    // A negative count leaves any count already stored for this id in place.
    if (argCount >= 0)
        v.argCounts.insert(id, argCount);
    // Raised even when the entry is unchanged.
    ++v.generation;
}

int FormularVocabularyGeneration()
{
    InitFormularVocabulary();
    return Tables().generation;
}
