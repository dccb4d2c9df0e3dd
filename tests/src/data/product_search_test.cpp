#include "data/product_search.h"

#include "data/market_stores.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using product_search::SearchSymbolText;

SymbolInfo Product(int32_t id, const QString& code, const QString& name)
{
    SymbolInfo s;
    s.codeId = id;
    s.code = code;
    s.name = name;
    s.names[0] = name;
    return s;
}

product_search::ProductMap Products(std::initializer_list<SymbolInfo> list)
{
    product_search::ProductMap map;
    for (const SymbolInfo& s : list)
        map.emplace(s.codeId, s);
    return map;
}

std::vector<int32_t> Found(const product_search::ProductMap& products, const QString& typed, int language = 0)
{
    std::set<int32_t> out{999};
    SearchSymbolText(products, typed, language, out);
    return {out.begin(), out.end()};
}

TEST(ProductSearch, CodeInitialsAndNameByTypedText)
{
    const auto products = Products({
        Product(1, "XAUUSD", "黄金"),
        Product(2, "XAGUSD", "白银"),
        Product(3, "HJ01", "沪金"),
        Product(4, "600519", "贵州茅台"),
        Product(5, "HKHSI", "恒生 指数"),
        Product(6, "ZSXZ", "行长"),  // polyphones: xing/hang, chang/zhang
        Product(7, "ABC", "金"),
        // Initials end at the first character without a class.
        Product(8, "XAULDN", "黄金（伦敦）"),
        Product(9, "XAUSPT", "黄金·现货"),
    });
    struct Case {
        QString typed;
        int language;
        std::vector<int32_t> ids;
    } cases[] = {
        {"usd", 0, {1, 2}},
        {"UsD", 0, {1, 2}},
        {"hj", 0, {1, 3, 8, 9}},  // code of 3, initials of 1, 3, 8 and 9
        {"hj", 2, {3}},           // the English UI searches no initials
        {"hz", 0, {6}},
        {"xc", 0, {6}},
        {"xh", 0, {}},            // nothing after the dot of 9 counts
        {"gzmt", 0, {4}},
        {"zmt", 0, {4}},           // a run may start inside the name
        {"hs", 0, {5}},
        {"hsz", 0, {5}},           // the name's space is passed over when none is typed
        {"s z", 0, {5}},           // a typed space matches the name's space
        {"sz", 0, {5}},
        {"5", 0, {4}},
        {"金", 0, {1, 3, 7, 8, 9}},  // Chinese text: the name search only
        {"黄金hj", 0, {}},         // the name search takes the text as typed
        {"贵州", 2, {4}},
        {"x/y", 0, {1, 2, 6, 8, 9}},  // punctuation ends the text: "x"
        {"", 0, {}},
        {"qqqq", 0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Found(products, c.typed, c.language), c.ids) << c.typed.toStdString() << " " << c.language;
}

TEST(ProductSearch, StopsAtFiftyAndDictionaryOrdersByCodeValueThenCodeId)
{
    product_search::ProductMap many;
    for (int32_t id = 1; id <= 60; ++id)
        many.emplace(id, Product(id, QString("AAA%1").arg(id), "黄金"));
    EXPECT_EQ(Found(many, "aaa").size(), 50u);
    EXPECT_EQ(Found(many, "hj").size(), 50u);
    EXPECT_EQ(Found(many, "aaa").back(), 50);

    CDict dict;
    dict.SetSymbols({Product(9, "600", "甲"), Product(3, "abc600", "乙"), Product(1, "0600", "丙"),
                     Product(2, "ABC600", "丁"), Product(5, "99", "戊")});
    std::multimap<int, SymbolInfo> out;
    EXPECT_TRUE(dict.SearchSymbols("600", out));
    std::vector<std::pair<int, int32_t>> order;
    for (const auto& [key, s] : out)
        order.emplace_back(key, s.codeId);
    EXPECT_EQ(order, (std::vector<std::pair<int, int32_t>>{{0, 2}, {0, 3}, {600, 1}, {600, 9}}));
    out.clear();
    EXPECT_FALSE(dict.SearchSymbols("", out));
    EXPECT_TRUE(out.empty());
}

}  // namespace
