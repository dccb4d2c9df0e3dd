#pragma once
// Readable names of futures and option contracts: the dictionary gives them
// only a root name, the month (and for options the strike and side) lie in
// the code text. Options are also filed in the option chain. Runs while the
// dictionary files a product, under the dictionary's lock, which guards the
// chain as well.

#include <QString>

#include <cstdint>
#include <map>
#include <utility>

namespace contract_names {

inline constexpr uint8_t kFuturesCategory = 2;
inline constexpr uint8_t kOptionCategory = 3;
inline constexpr uint32_t kChinaFuturesKey = 0x20301;

// The year a contract's year digit names: the one ending in that digit from
// two years before to seven after currentYear (a non-digit counts as 0).
int ContractYear(QChar digit, int currentYear);
// The current year by the market clock, the machine's date before the
// first server time.
int CurrentContractYear();
// Month 1-12 of a futures month letter, 0 when it is none.
int FuturesMonth(QChar letter);
// Month 1-12 and side of an option month letter; month 0 when it is none.
int DecodeOptionMonth(QChar letter, bool& call);

}  // namespace contract_names

// Root to (year << 16 | month) to strike to the (call, put) code ids, 0 while
// a side is not known.
class COptionChain {
public:
    using Pair = std::pair<int32_t, int32_t>;
    using Strikes = std::map<int, Pair>;

    void File(const QString& root, int year, int month, int strike, bool call, int32_t codeId);
    // False when that strike is not filed.
    bool Find(const QString& root, int year, int month, int strike, Pair& out) const;
    void Clear() { m_roots.clear(); }

private:
    std::map<QString, std::map<uint32_t, Strikes>> m_roots;
};

// Appends the contract suffixes to the simplified and traditional names of a
// product of market category 2 or 3 and files an option in the chain. Other
// categories are left as they are. An option whose month letter is in
// neither table gets no suffix and stays out of the chain.
void AppendContractNames(uint8_t category, uint32_t marketKey, const QString& code, int32_t codeId,
                         int currentYear, QString& simplified, QString& traditional, COptionChain& chain);
