/*
 * Checks how a contract code turns into a name suffix and, for options, into an entry of the
 * option chain. Apply passes copies of the two names to AppendContractNames, which edits them in
 * place, and returns the result. The chain belongs to the caller, so one test can feed several
 * codes into the same chain and then look up the pairs by product, year, month and strike.
 */
#include "data/contract_names.h"

#include <gtest/gtest.h>

namespace {

// A fixed clock year keeps the expected years the same whenever the tests run, since a code
// carries only one year digit.
constexpr int kClockYear = 2017;

struct Named {
    QString simplified;
    QString traditional;
};

Named Apply(uint8_t category, uint32_t key, const QString& code, int32_t id, COptionChain& chain,
            const QString& simplified = QStringLiteral("根"), const QString& traditional = QStringLiteral("根"),
            int year = kClockYear)
{
    Named n{simplified, traditional};
    AppendContractNames(category, key, code, id, year, n.simplified, n.traditional, chain);
    return n;
}

TEST(ContractNames, FuturesSuffixesByMarketKey)
{
    // In CU0Z7 the letter Z gives month 12 and the digit 7 gives 2017. Key 0x20301 adds the
    // futures word before the date, while 0x20302 adds the date alone. 0x1020301 keeps 0x20301 in
    // its low 24 bits and so behaves like the first.
    struct Case {
        uint32_t key;
        QString code;
        QString simplifiedName;
        QString simplified;
        QString traditional;
    } cases[] = {
        {0x20301, "CU0Z7", "铜", "铜期货2017/12", "根期貨2017/12"},
        {0x20302, "CU0Z7", "铜", "铜2017/12", "根2017/12"},
        {0x1020301, "CU0F5", "铜", "铜期货2015/01", "根期貨2015/01"},  // bits above 24 ignored
        {0x20302, "CU0A7", "铜", "铜2017/00", "根2017/00"},            // no month letter
        {0x20302, "CU0ZX", "铜", "铜2020/12", "根2020/12"},            // a non-digit year is 0
        {0x20302, "CU0Z7", "", "CU0Z72017/12", "根2017/12"},           // an empty name takes the code
    };
    for (const Case& c : cases) {
        COptionChain chain;
        const Named n = Apply(contract_names::kFuturesCategory, c.key, c.code, 1, chain, c.simplifiedName);
        EXPECT_EQ(n.simplified, c.simplified) << c.code.toStdString();
        EXPECT_EQ(n.traditional, c.traditional) << c.code.toStdString();
    }
}

TEST(ContractNames, YearDigitNamesAYearFromTwoBeforeToSevenAfterTheClock)
{
    // The window holds ten years, so each digit fits exactly one. With clock 2017 it runs from
    // 2015 to 2024: digit 5 gives 2015 and digit 4 gives 2024. A non-digit counts as 0 and gives
    // 2020.
    struct Case {
        char digit;
        int clockYear;
        int year;
    } cases[] = {
        {'7', 2017, 2017}, {'5', 2017, 2015}, {'4', 2017, 2024}, {'6', 2025, 2026},
        {'3', 2025, 2023}, {'2', 2025, 2032}, {'0', 2019, 2020}, {'x', 2017, 2020},
    };
    for (const Case& c : cases)
        EXPECT_EQ(contract_names::ContractYear(QChar(c.digit), c.clockYear), c.year) << c.digit << " " << c.clockYear;

    COptionChain chain;
    EXPECT_EQ(Apply(contract_names::kFuturesCategory, 0x20302, "RB0M6", 1, chain, "螺纹", "螺紋", 2025).simplified,
              "螺纹2026/06");
}

TEST(ContractNames, CallAndPutOfOneStrikeShareAChainPair)
{
    COptionChain chain;
    // M0102800C7 splits into product M01, strike 02800, month letter C and year digit 7. C is the
    // call letter for month 3 and O the put letter for the same month, so both codes meet in one
    // pair.
    const Named call = Apply(contract_names::kOptionCategory, 0x30101, "M0102800C7", 11, chain, "豆粕", "豆粕");
    const Named put = Apply(contract_names::kOptionCategory, 0x30101, "M0102800O7", 12, chain, "豆粕", "豆粕");
    EXPECT_EQ(call.simplified, "豆粕2800认购期权2017/03");
    EXPECT_EQ(call.traditional, "豆粕2800認購期權2017/03");
    EXPECT_EQ(put.simplified, "豆粕2800认沽期权2017/03");
    EXPECT_EQ(put.traditional, "豆粕2800認沽期權2017/03");

    COptionChain::Pair pair;
    ASSERT_TRUE(chain.Find("M01", 2017, 3, 2800, pair));
    // The call's id comes first in the pair and the put's second.
    EXPECT_EQ(pair, COptionChain::Pair(11, 12));

    // A repeated dictionary names from the record again and sets the same pair.
    EXPECT_EQ(Apply(contract_names::kOptionCategory, 0x30101, "M0102800C7", 11, chain, "豆粕", "豆粕").simplified,
              call.simplified);
    ASSERT_TRUE(chain.Find("M01", 2017, 3, 2800, pair));
    EXPECT_EQ(pair, COptionChain::Pair(11, 12));

    // An option name is not filled from the code when empty.
    EXPECT_EQ(Apply(contract_names::kOptionCategory, 0x30101, "M0102900X7", 13, chain, "", "").simplified,
              "2900认沽期权2017/12");
    // X is the put letter for month 12, so nothing is stored under month 3. The call side of the
    // new pair stays 0.
    EXPECT_FALSE(chain.Find("M01", 2017, 3, 2900, pair));
    ASSERT_TRUE(chain.Find("M01", 2017, 12, 2900, pair));
    EXPECT_EQ(pair, COptionChain::Pair(0, 13));
}

TEST(ContractNames, CodesOutsideTheShapesAreLeftAlone)
{
    COptionChain chain;
    struct Case {
        uint8_t category;
        QString code;
    } cases[] = {
        {contract_names::kOptionCategory, "M0102800Y7"},  // month letter in neither table
        {contract_names::kOptionCategory, "M01"},
        {contract_names::kOptionCategory, ""},
        {contract_names::kFuturesCategory, ""},
        {1, "CU0Z7"},
    };
    for (const Case& c : cases) {
        const Named n = Apply(c.category, 0x30101, c.code, 5, chain, "名", "名");
        EXPECT_EQ(n.simplified, "名") << c.code.toStdString();
        EXPECT_EQ(n.traditional, "名") << c.code.toStdString();
    }
    COptionChain::Pair pair;
    // The rejected letter Y must not leave an entry under month 0 either.
    EXPECT_FALSE(chain.Find("M01", 2017, 0, 2800, pair));

    // A futures code too short for a month letter still gets its year.
    EXPECT_EQ(Apply(contract_names::kFuturesCategory, 0x20302, "CU7", 1, chain).simplified, "根2017/00");
}

}  // namespace
