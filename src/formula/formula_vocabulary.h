#pragma once
// The words of the indicator language and their ids. An id divided by 1000
// is its precedence; the id is the whole meaning of a token.

#include <QChar>
#include <QHash>
#include <QString>

namespace formula_ids {
inline constexpr int kOutputAssign = 1001;   // ":"
inline constexpr int kVariableAssign = 1002; // ":="
inline constexpr int kOr = 2001;
inline constexpr int kAnd = 3001;
inline constexpr int kGreater = 4001;
inline constexpr int kLess = 4002;
inline constexpr int kGreaterEqual = 4005;
inline constexpr int kLessEqual = 4006;
inline constexpr int kEqual = 4008;
inline constexpr int kNotEqual = 4009;
inline constexpr int kPlus = 5001;
inline constexpr int kMinus = 5002;
inline constexpr int kMultiply = 6001;
inline constexpr int kDivide = 6002;
inline constexpr int kMultiplyNegated = 6003;  // "*-"
inline constexpr int kDivideNegated = 6004;    // "/-"

inline constexpr int kFunctionFirst = 8001;
inline constexpr int kMax = 8001, kAbs = 8002, kExp = 8003, kMin = 8004, kMod = 8005, kReverse = 8006,
                     kIf = 8007, kLn = 8008, kNot = 8009, kSgn = 8010, kLog = 8011, kPow = 8012, kSqrt = 8013;
inline constexpr int kAvedev = 8030, kCount = 8031, kCross = 8032, kDevsq = 8033, kEma = 8034, kHhv = 8035,
                     kLlv = 8036, kSar = 8037, kSarturn = 8038, kRef = 8039, kMa = 8040, kStd = 8041, kStdp = 8042,
                     kSum = 8043, kVarp = 8044, kVar = 8045, kSma = 8046, kSumbars = 8047;
inline constexpr int kBidPrice = 8048, kBidVol = 8049, kAskPrice = 8050, kAskVol = 8051, kFinance = 8052,
                     kDynainfo = 8053;
inline constexpr int kExtendedFirst = 8400;
inline constexpr int kExtendedLastBuiltin = 8465;
inline constexpr int kExtendedLast = 8600;
inline constexpr int kDeployRef = 8450, kDeploySum = 8451, kDeployWin = 8452;
inline constexpr int kPartline = 8464;
inline constexpr int kStringFirst = 8800;  // double-quoted string n = id - 8800

inline constexpr int kOpenParen = 9001;
inline constexpr int kCloseParen = 9002;
inline constexpr int kComma = 9005;
inline constexpr int kSignZero = 9009;
inline constexpr int kAttributeFirst = 9010;
inline constexpr int kAttributeLast = 9498;
inline constexpr int kColourWordFirst = 9200;  // "color" + six hex digits
inline constexpr int kLineDot = 9350;

inline constexpr int kOpen = 9521, kClose = 9522, kHigh = 9523, kLow = 9524, kAdvance = 9525, kWeekday = 9526,
                     kDay = 9527, kMonth = 9528, kYear = 9529, kHour = 9530, kMinute = 9531, kAmount = 9532,
                     kVolume = 9533, kIsUp = 9534, kIsDown = 9535, kIsEqual = 9536, kDecline = 9537,
                     kCapital = 9538, kIndexO = 9541, kIndexC = 9542, kIndexH = 9543, kIndexL = 9544,
                     kIndexV = 9545, kIndexA = 9546, kIndexDec = 9547, kIndexAdv = 9548, kBuyVol = 9550,
                     kSellVol = 9551, kIsBuyOrder = 9552, kActiveBuyVol = 9553, kActiveSellVol = 9554,
                     kTime = 9560, kDate = 9561, kVolUnit = 9580;

inline constexpr int kVariableBase = 10000;
inline constexpr int kOutputBase = 11000;
inline constexpr int kFloatConstBase = 12000;
inline constexpr int kIntConstBase = 13000;
inline constexpr int kQuotedTextBase = 13500;
inline constexpr int kTempBase = 14000;
}  // namespace formula_ids

// Character classes of the tokeniser.
enum FormularCharClass : int {
    kCharBrace = 1,
    kCharBlank = 2,
    kCharDigit = 3,
    kCharName = 4,
    kCharOperator = 5,
    kCharDoubleQuote = 6,
    kCharApostrophe = 7,
};

// Fills the three process-wide tables once; later calls return at once.
void InitFormularVocabulary();

// word -> id; 0 when unknown.
int FormularWordId(const QString& word);
// function id -> argument count; -1 when not in the table.
int FormularArgCount(int id);
// character -> class; class 4 for characters outside the table.
int FormularCharClass(QChar c);

// Enters (or re-enters) one word with its id and, when argCount >= 0, its
// argument count. Used by the registration of extension words.
void RegisterFormularWord(const QString& word, int id, int argCount);
// Grows by one on every registration; compiled code is cached per value.
int FormularVocabularyGeneration();
