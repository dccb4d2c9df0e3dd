// Products, aliases, group kinds, code mapping, contract codes and display names.
#include "trade_store_fixture.h"

using TradeProductsTest = TradeStoreTest;

TEST_F(TradeProductsTest, GroupKindsFromTheGroupName)
{
    // Upper and lower case make no difference. ZUCA outranks PM, and a name with both PM and FX
    // gets 0, the same as "retail", which has none of them.
    const std::vector<std::pair<QString, int>> cases = {
        {QStringLiteral("PM-FX"), 0}, {QStringLiteral("ZUCA-PM"), 3}, {QStringLiteral("pm01"), 1},
        {QStringLiteral("FX01"), 2},  {QStringLiteral("retail"), 0},  {QStringLiteral("zuca"), 3},
    };
    for (const auto& [name, kind] : cases) {
        SetGroup(name);
        EXPECT_EQ(GetAccountGroupKind(), kind) << name.toStdString();
    }
}

TEST_F(TradeProductsTest, LookupsByCodeSourceAndDotlessCode)
{
    TradeProduct* gold = AddSymbol(1, QStringLiteral("XAUUSD"), 2);
    ASSERT_NE(gold, nullptr);
    // Dots are ignored wherever they stand, so a dotted code leads to the same product.
    EXPECT_EQ(store->FindProductByCode(QStringLiteral("XAU.USD")), gold);
    EXPECT_EQ(store->FindProductByCode(QStringLiteral("X.A.U.U.S.D")), gold);
    EXPECT_EQ(store->FindProductByCode(QStringLiteral("XAGUSD")), nullptr);
    EXPECT_EQ(store->FindProductBySource("XAUU"), gold);
    // The product points at the registry's own record and not at a copy, so a change to the record
    // is seen through the product at once.
    EXPECT_EQ(gold->symbol, GetInterfaceSymbol()->Find(1));
    EXPECT_EQ(gold->defaultLots, 1.0);

    // A second symbol with the same source only renames the product.
    QMR7_DATA_SYMBOL again = *gold->symbol;
    again.id = 2;
    again.Name = QStringLiteral("renamed");
    // Products are kept apart by source, so no second product appears; the pointer taken earlier
    // stays valid and shows the new name.
    store->AddProductFromSymbol(&again);
    EXPECT_EQ(gold->name, "renamed");

    EXPECT_EQ(store->IsProductActive("XAUUSD"), 1);
    gold->symbol->Enable = 0;
    // 1 means active and 2 means that the product exists but its symbol is disabled. A disabled
    // product is also passed over when the first active one is looked for.
    EXPECT_EQ(store->IsProductActive("XAUUSD"), 2);
    EXPECT_EQ(store->GetFirstActiveProduct(), nullptr);

    // Removal still works with id 1 although symbol 2 did the renaming. A second try finds nothing
    // and says so.
    EXPECT_TRUE(store->RemoveProduct(1));
    EXPECT_EQ(store->FindProductBySource("XAUU"), nullptr);
    EXPECT_FALSE(store->RemoveProduct(1));
}

TEST_F(TradeProductsTest, DuplicateCodeKeepsTheFirstProduct)
{
    auto a = std::make_unique<TradeProduct>();
    a->source = "A1";
    a->code = QStringLiteral("SAME");
    // Ownership moves to the store on the next line, so the plain pointer is kept for the
    // comparisons below.
    TradeProduct* first = a.get();
    store->AddProduct(std::move(a));
    auto b = std::make_unique<TradeProduct>();
    b->source = "B1";
    b->code = QStringLiteral("SAME");
    TradeProduct* second = b.get();
    store->AddProduct(std::move(b));
    EXPECT_EQ(store->FindProductByCode(QStringLiteral("SAME")), first);
    EXPECT_EQ(store->FindProductBySource("B1"), second);  // still reachable by its source
    // Clearing must also reach the second product, which could be found by its source but not by
    // its code.
    store->ClearProducts();
    EXPECT_EQ(store->FindProductBySource("B1"), nullptr);
}

TEST_F(TradeProductsTest, AliasesBothWaysKeepTheFirstValue)
{
    store->AddCodeAlias("GOLD", "XAUUSD");
    // The second value for GOLD is ignored, so both directions keep agreeing on XAUUSD.
    store->AddCodeAlias("GOLD", "OTHER");
    EXPECT_EQ(store->MapCodeAlias("GOLD"), "XAUUSD");
    EXPECT_EQ(store->UnmapCodeAlias("XAUUSD"), "GOLD");
    // A code without an alias comes back unchanged, so callers need no separate check.
    EXPECT_EQ(store->MapCodeAlias("NONE"), "NONE");
    EXPECT_EQ(store->MapCodeAlias(""), "");
}

TEST_F(TradeProductsTest, ContractCodesUnderAFixedClockYear)
{
    struct Case {
        const char* code;
        int year;
        bool ok;
        const char* out;
    };
    // The letter before the last digit is the month and the digit is the year's last one. With
    // clock year 2012 the years run from 2010 to 2019: Z8 gives 1812 and Q0 gives 1008. With 2026
    // they run from 2024 to 2033, so 4 means 2024 but 3 means 2033.
    const Case cases[] = {
        {"CLZ8", 2012, true, "USOil1812"}, {"BQ0", 2012, true, "UKOil1008"}, {"BH9", 2012, true, "UKOil1903"},
        {"HK50", 2012, true, "HK50"},      {"XAUUSD", 2012, false, "XAUUSD"},
        // Ten years from two years before the clock's year.
        {"BH9", 2026, true, "UKOil2903"},  {"BH4", 2026, true, "UKOil2403"}, {"BH3", 2026, true, "UKOil3303"},
        {"BA5", 2026, true, "UKOil25"},  // a letter outside the month table gives no month
    };
    for (const Case& c : cases) {
        QString out;
        // The year is passed in, so the expected codes do not depend on the day the test runs.
        EXPECT_EQ(MakeContractCodeForYear(QString::fromLatin1(c.code), c.year, &out), c.ok) << c.code;
        // The output is checked for refused codes too: it then holds the input unchanged.
        EXPECT_EQ(out, QString::fromLatin1(c.out)) << c.code << " " << c.year;
    }
}

TEST_F(TradeProductsTest, SplitCodeLettersDigits)
{
    // Everything up to the first '/' is dropped, then come the letters and then the digits that
    // follow; the rest is ignored. Only the first slash cuts, so "a/b/C1" gives "b/C". A code that
    // starts with digits has no letters, and "12AB3" gives "12".
    const std::vector<std::array<std::string, 3>> cases = {
        {"A/GC1906X", "GC", "1906"}, {"CL8", "CL", "8"}, {"ABC", "ABC", ""}, {"12AB3", "", "12"}, {"a/b/C1", "b/C", "1"},
    };
    for (const auto& c : cases) {
        std::string letters, digits;
        SplitCodeLettersDigits(c[0], &letters, &digits);
        EXPECT_EQ(letters, c[1]) << c[0];
        EXPECT_EQ(digits, c[2]) << c[0];
    }
}

TEST_F(TradeProductsTest, CodeMappingDependsOnTheGroup)
{
    AddEntry(QStringLiteral("EURUSD"), 5);
    int32_t id = 0;
    // The entry is in the dictionary, yet the lookup fails until a group is set. The opposite
    // direction, from id to name, works without one.
    EXPECT_FALSE(LookupQuoteCodeId("EURUSD", &id));  // group not known yet
    std::string name;
    EXPECT_TRUE(GetTradeSymbolName(CodeIdFromString(QStringLiteral("EURUSD")), &name));
    EXPECT_EQ(name, "EURUSD");

    SetGroup(QStringLiteral("pm01"));  // kind 1: the code id is the code
    // ABCD has no dictionary entry; for this kind none is needed.
    EXPECT_TRUE(LookupQuoteCodeId("ABCD", &id));
    EXPECT_EQ(id, CodeIdFromString(QStringLiteral("ABCD")));

    SetGroup(QStringLiteral("FX01"));  // kind 2: through the dictionary
    EXPECT_TRUE(LookupQuoteCodeId("EURUSD", &id));
    EXPECT_EQ(id, CodeIdFromString(QStringLiteral("EURUSD")));
    // Under kind 2 a code missing from the dictionary is refused, although kind 1 would accept it.
    EXPECT_FALSE(LookupQuoteCodeId("NOPE", &id));

    config.companyMode = 2;  // the entry's mask 1 is not offered
    EXPECT_FALSE(GetTradeSymbolName(CodeIdFromString(QStringLiteral("EURUSD")), &name));
}

TEST_F(TradeProductsTest, DisplayNamesPerLanguage)
{
    AddEntry(QStringLiteral("XAUUSD"), 2);
    AddSymbol(1, QStringLiteral("XAUUSD"), 2);
    EXPECT_EQ(store->GetProductShowNameByLang(0, "XAUUSD"), QStringLiteral("XAUUSD-zh"));
    EXPECT_EQ(store->GetProductShowNameByLang(1, "XAUUSD"), QStringLiteral("XAUUSD-tw"));
    EXPECT_EQ(store->GetProductShowNameByLang(2, "XAUUSD"), QStringLiteral("XAUUSD-en"));
    // GetProductShowName takes the language from the configuration instead of an argument.
    config.language = 2;
    EXPECT_EQ(store->GetProductShowName("XAUUSD"), QStringLiteral("XAUUSD-en"));
    // No product, no alias: the code itself.
    EXPECT_EQ(store->GetProductShowName("NONE"), QStringLiteral("NONE"));

    // A contract of type 2 shows its rolling name in English.
    SymbolInfo& oil = AddEntry(QStringLiteral("CLZ8"), 2);
    oil.names[2] = QStringLiteral("HK50 Index");
    TradeProduct* p = AddSymbol(2, QStringLiteral("CLZ8"), 2);
    p->symbol->type = 2;
    EXPECT_EQ(store->GetProductShowNameByLang(2, "CLZ8"), QStringLiteral("HK50 Index"));
    // Changed through the reference to the stored entry, and the next call sees it. "HK50 Index"
    // was shown as it is, but "Crude" is not used and the symbol's own name appears.
    oil.names[2] = QStringLiteral("Crude");
    EXPECT_EQ(store->GetProductShowNameByLang(2, "CLZ8"), QStringLiteral("CLZ8"));  // name after '/'

    // Without a dictionary entry: the symbol's name after its last '/'.
    AddSymbol(3, QStringLiteral("GBPUSD"), 5);
    EXPECT_EQ(store->GetProductShowNameByLang(0, "GBPUSD"), QStringLiteral("GBPUSD"));

    QString zh, tw;
    EXPECT_EQ(store->GetProductNames("XAUUSD", &zh, &tw), QStringLiteral("XAUUSD-en"));
    EXPECT_EQ(zh, QStringLiteral("XAUUSD-zh"));
    // Without a dictionary entry the symbol's name stands in for the English one.
    EXPECT_EQ(store->GetProductNames("GBPUSD", &zh, &tw), QStringLiteral("GBPUSD"));
    // An unknown product gives empty names here, while GetProductShowName returns the code itself.
    // The outputs are emptied too, so no name from an earlier call is left behind.
    EXPECT_EQ(store->GetProductNames("NONE", &zh, &tw), QString());
    EXPECT_TRUE(zh.isEmpty());
}

TEST_F(TradeProductsTest, SymbolRegistryUpdateKeepsDisplayCodeAndIdentity)
{
    CInterfaceSymbol* reg = GetInterfaceSymbol();
    QMR7_DATA_SYMBOL s;
    s.id = 7;
    s.head[0] = 9;
    s.Groupid = 1;
    s.Name = QStringLiteral("FX/EURUSD");
    s.DipName = QStringLiteral("ORIG");
    reg->Add(s);
    QMR7_DATA_SYMBOL other = s;
    other.Digits = 3;
    reg->Add(other);  // id present: the old record stays
    EXPECT_EQ(reg->Find(7)->Digits, 0);

    QMR7_DATA_SYMBOL upd = s;
    // The update carries a different id and still reaches record 7, because records are matched by
    // group and name.
    upd.id = 99;
    upd.head[0] = 1;
    upd.Digits = 5;
    upd.DipName = QStringLiteral("A");
    EXPECT_EQ(reg->Update(upd), 1);
    // A second update with another display code shows that the original survives repeated updates
    // and that the newest incoming one is kept apart in carried28.
    upd.DipName = QStringLiteral("B");
    EXPECT_EQ(reg->Update(upd), 1);
    const QMR7_DATA_SYMBOL* r = reg->Find(7);
    // The id and the head stay those of the stored record, while ordinary fields such as Digits
    // are taken from the update.
    EXPECT_EQ(r->id, 7u);
    EXPECT_EQ(r->head[0], 9);
    EXPECT_EQ(r->Digits, 5);
    EXPECT_EQ(r->DipName, QStringLiteral("ORIG"));
    EXPECT_EQ(r->carried28, QStringLiteral("B"));

    // The same name in another group is a different symbol, so nothing is updated and the result
    // is 0.
    upd.Groupid = 2;
    EXPECT_EQ(reg->Update(upd), 0);
    EXPECT_EQ(reg->MarkDeleted(7), 1);
    // A deleted symbol stays in the registry, marked by Enable 2, so pointers to the record remain
    // usable until Clear().
    EXPECT_EQ(reg->Find(7)->Enable, 2);
    EXPECT_EQ(reg->MarkDeleted(8), 0);
    reg->Clear();
    EXPECT_EQ(reg->Find(7), nullptr);
}

TEST_F(TradeProductsTest, DefaultLotsFromTheFirstLotChoiceAndQuoteOnlyEntries)
{
    QMR7_DATA_SYMBOL s;
    s.id = 4;
    s.Source = QStringLiteral("OIL");
    s.DipName = QStringLiteral("OIL");
    s.lotChoices = {{0.3}, {1.0}};
    GetInterfaceSymbol()->Add(s);
    store->AddProductFromSymbol(&s);
    // The lot size passes through a float on its way, so it equals 0.3f widened to double, about
    // 0.30000001, and an exact comparison with 0.3 would fail.
    EXPECT_EQ(store->FindProductByCode(QStringLiteral("OIL"))->defaultLots, static_cast<double>(0.3f));

    SymbolInfo& quoteOnly = AddEntry(QStringLiteral("IDX"), 2);
    // The market key decides the answer, as the two entries are otherwise added alike. A code
    // without an entry counts as not quote-only.
    quoteOnly.SetMarketKey(0x010203);
    EXPECT_TRUE(IsQuoteOnlySymbol(CodeIdFromString(QStringLiteral("IDX"))));
    AddEntry(QStringLiteral("FXX"), 2).SetMarketKey(0x000104);
    EXPECT_FALSE(IsQuoteOnlySymbol(CodeIdFromString(QStringLiteral("FXX"))));
    EXPECT_FALSE(IsQuoteOnlySymbol(CodeIdFromString(QStringLiteral("NONE"))));
}
