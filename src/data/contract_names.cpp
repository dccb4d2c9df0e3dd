/*
 * Works out year, month, strike and side from the letters and digits of a contract code.
 * AppendContractNames reads the year digit at the end of the code, then branches by category:
 * futures get a month suffix, options get strike, side and month and are filed in the chain. The
 * chain nests maps by root, month and strike, so the call and the put of one strike meet in one
 * pair.
 */
#include "data/contract_names.h"

#include "data/server_clock.h"

#include <QDate>
#include <QDateTime>

namespace contract_names {

namespace {

// The position in the string is the month less one: F is January, Z December.
const QString kFuturesMonths = QStringLiteral("FGHJKMNQUVXZ");
// Twelve letters for calls and twelve others for puts, so one letter gives both month and side.
const QString kCallMonths = QStringLiteral("ABCDEFGHIJKL");
const QString kPutMonths = QStringLiteral("MNOPQRSTUVWX");

QString MonthText(int year, int month)
{
    return QString::asprintf("%d/%02d", year, month);
}

// Leading decimal digits, as the strike field is read.
int LeadingNumber(const QString& text)
{
    // Stops at the first character that is not a digit: "950C5" gives 950, and a text without
    // leading digits gives 0. The caller passes at most five characters, which keeps the value
    // within an int.
    int value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            break;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

}  // namespace

int ContractYear(QChar digit, int currentYear)
{
    const int d = digit >= u'0' && digit <= u'9' ? digit.unicode() - u'0' : 0;
    const int first = currentYear - 2;
    // The last digit of the window's first year. For 2024 the window starts at 2022, so digit 4
    // gives 2022 + 2 = 2024 and digit 1 gives 2022 + 9 = 2031.
    const int firstDigit = ((first % 10) + 10) % 10;
    return first + (d - firstDigit + 10) % 10;
}

int CurrentContractYear()
{
    // A market time of 0 means that none is known yet.
    if (const uint32_t market = GetMarketTimeNow())
        return QDateTime::fromSecsSinceEpoch(market, Qt::UTC).date().year();
    return QDate::currentDate().year();
}

int FuturesMonth(QChar letter)
{
    const int i = kFuturesMonths.indexOf(letter);
    return i < 0 ? 0 : i + 1;
}

int DecodeOptionMonth(QChar letter, bool& call)
{
    if (const int i = kCallMonths.indexOf(letter); i >= 0) {
        call = true;
        return i + 1;
    }
    if (const int i = kPutMonths.indexOf(letter); i >= 0) {
        call = false;
        return i + 1;
    }
    // The side is left untouched here, so the caller must check the month first.
    return 0;
}

}  // namespace contract_names

void COptionChain::File(const QString& root, int year, int month, int strike, bool call, int32_t codeId)
{
    // Creates the missing levels with both ids 0 and sets one side only, so the other side
    // survives. Filing the same side again replaces its id.
    Pair& pair = m_roots[root][static_cast<uint32_t>(year) << 16 | static_cast<uint32_t>(month)][strike];
    (call ? pair.first : pair.second) = codeId;
}

bool COptionChain::Find(const QString& root, int year, int month, int strike, Pair& out) const
{
    // Uses find at each level, because operator[] would add empty entries for a mere question.
    auto r = m_roots.find(root);
    if (r == m_roots.end())
        return false;
    auto m = r->second.find(static_cast<uint32_t>(year) << 16 | static_cast<uint32_t>(month));
    if (m == r->second.end())
        return false;
    auto s = m->second.find(strike);
    if (s == m->second.end())
        return false;
    out = s->second;
    return true;
}

void AppendContractNames(uint8_t category, uint32_t marketKey, const QString& code, int32_t codeId,
                         int currentYear, QString& simplified, QString& traditional, COptionChain& chain)
{
    using namespace contract_names;
    if (code.isEmpty())
        return;
    const int year = ContractYear(code.back(), currentYear);
    if (category == kFuturesCategory) {
        // The futures month letter follows a three-character root: in "ABCH5" the H is March.
        const int month = code.size() > 3 ? FuturesMonth(code[3]) : 0;
        QString simplifiedSuffix = MonthText(year, month);
        QString traditionalSuffix = simplifiedSuffix;
        if ((marketKey & 0xFFFFFF) == kChinaFuturesKey) {
            simplifiedSuffix.prepend(QStringLiteral("期货"));
            traditionalSuffix.prepend(QStringLiteral("期貨"));
        }
        if (simplified.isEmpty())
            simplified = code;
        if (traditional.isEmpty())
            traditional = code;
        simplified += simplifiedSuffix;
        traditional += traditionalSuffix;
    } else if (category == kOptionCategory) {
        // The least an option code can hold is the three-character root, the month letter and the
        // year digit.
        if (code.size() < 5)
            return;
        bool call = true;
        const int month = DecodeOptionMonth(code[code.size() - 2], call);
        if (month == 0)
            return;
        // "ABC18000C5" read in 2024 gives strike 18000, a March call and the year 2025. With a
        // shorter strike the five characters run into the month letter, where LeadingNumber stops.
        const int strike = LeadingNumber(code.mid(3, 5));
        chain.File(code.left(3), year, month, strike, call, codeId);
        const QString date = MonthText(year, month);
        simplified += QString::number(strike) + (call ? QStringLiteral("认购期权") : QStringLiteral("认沽期权")) + date;
        traditional += QString::number(strike) + (call ? QStringLiteral("認購期權") : QStringLiteral("認沽期權")) + date;
    }
}
