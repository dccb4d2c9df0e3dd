// Positions, rows, orders, deals, accounts, the login record and the
// per-product position totals.
#include "trade_store_fixture.h"

using TradeTablesTest = TradeStoreTest;

// The return value tells whether the deal is new, not whether it was stored: the second call
// returns false and still replaces Profit 1 with 2. A null deal is refused and adds nothing.
TEST_F(TradeTablesTest, DealsArriveOnceAndUpdatesCopyOver)
{
    QMR7_DATA_DEAL d;
    d.id = 10;
    d.Profit = 1;
    EXPECT_TRUE(store->AddDeal(&d));
    d.Profit = 2;
    EXPECT_FALSE(store->AddDeal(&d));
    EXPECT_FALSE(store->AddDeal(nullptr));
    ASSERT_EQ(store->Deals().size(), 1u);
    EXPECT_EQ(store->Deals()[0]->Profit, 2);
}

TEST_F(TradeTablesTest, PositionIdTextsAreUnsignedDecimal)
{
    _st_Data2_Pos high;
    // Above the signed 32-bit range: read as signed it would be 3000000000 - 4294967296 =
    // -1294967296, the text that must not be found below.
    high.posid = 3000000000u;
    high.volume = 1;
    _st_Data2_Pos low;
    low.posid = 123;
    store->AddPosition(&high);
    store->AddPosition(&low);
    high.volume = 9;
    store->AddPosition(&high);  // an existing id is kept
    _st_Data2_Pos out;
    ASSERT_TRUE(store->GetPosition(QStringLiteral("3000000000"), &out));
    EXPECT_EQ(out.volume, 1);
    EXPECT_FALSE(store->GetPosition(QStringLiteral("-1294967296"), &out));
    // The text must be the id's own decimal form; a leading zero does not match 123.
    EXPECT_FALSE(store->GetPosition(QStringLiteral("0123"), &out));
    EXPECT_TRUE(store->GetPosition(QStringLiteral("123"), &out));

    // The first argument picks the entry, not the posid inside the data, which here is 3000000000.
    // The entry can still be removed as 123 further down.
    EXPECT_TRUE(store->UpdatePosition(123, &high));
    EXPECT_FALSE(store->UpdatePosition(5, &high));
    std::map<uint32_t, const _st_Data2_Pos*> copy;
    EXPECT_TRUE(store->CopyPositions(&copy));
    EXPECT_EQ(copy.size(), 2u);
    EXPECT_TRUE(store->RemovePosition(123));
    EXPECT_FALSE(store->RemovePosition(123));
    EXPECT_TRUE(store->RemovePosition(3000000000u));
    // False reports an empty table, now that both positions are gone.
    EXPECT_FALSE(store->CopyPositions(&copy));
}

TEST_F(TradeTablesTest, RowsJoinTheirProductAndUpdateOnlyTheMoneyFields)
{
    TradeProduct* p = AddSymbol(1, QStringLiteral("EURUSD"), 5);
    auto row = std::make_unique<QMR7_CHICANG_INDENT>();
    row->idText = QStringLiteral("7");
    row->code = "EURUSD";
    row->product = p;
    row->quoteCodeId = 55;
    row->usdRate = 1.5;
    // Kept before the move hands the row to the store. It points at the stored row itself, so the
    // checks see updates made in place, and it is valid only until the row is removed.
    QMR7_CHICANG_INDENT* stored = row.get();
    store->AddPositionRow(std::move(row));
    // A second row under the same id text is not taken.
    auto dup = std::make_unique<QMR7_CHICANG_INDENT>();
    dup->idText = QStringLiteral("7");
    dup->product = p;
    store->AddPositionRow(std::move(dup));
    // Had the duplicate been joined to the product before it was turned away, this list would hold
    // two rows.
    EXPECT_EQ(p->positionRows.size(), 1u);

    QMR7_CHICANG_INDENT upd;
    upd.idText = QStringLiteral("7");
    upd.code = "OTHER";
    upd.lots = 2;
    upd.netProfit = 3;
    upd.stoploss = 1.1;
    upd.takeprofit = 1.3;
    upd.direction = 2;
    upd.quoteCodeId = 99;
    upd.usdRate = 7;
    // Finds the row by its id text and takes over lots, profit, stops and direction. The code,
    // quote code id, rate and product belong to the row's link with its symbol and keep their
    // first values, whatever the update holds.
    store->UpdatePositionRow(&upd);
    EXPECT_EQ(stored->lots, 2);
    EXPECT_EQ(stored->netProfit, 3);
    EXPECT_EQ(stored->takeprofit, 1.3);
    EXPECT_EQ(stored->direction, 2);
    EXPECT_EQ(stored->code, "EURUSD");
    EXPECT_EQ(stored->quoteCodeId, 55u);
    EXPECT_EQ(stored->usdRate, 1.5);
    EXPECT_EQ(stored->product, p);

    // A product listing the row twice loses only the first entry.
    p->positionRows.push_back(stored);
    store->RemovePositionRow(QStringLiteral("7"));
    EXPECT_EQ(p->positionRows.size(), 1u);
    EXPECT_EQ(store->FindPositionRow(QStringLiteral("7")), nullptr);
}

TEST_F(TradeTablesTest, RowsWithoutProductFindItAfterTheSymbolList)
{
    auto row = std::make_unique<QMR7_CHICANG_INDENT>();
    row->idText = QStringLiteral("1");
    row->code = "GOLD";
    // No product exists yet, so the row is stored unjoined.
    store->AddPositionRow(std::move(row));
    store->AddCodeAlias("GOLD", "XAUUSD");
    TradeProduct* p = AddSymbol(1, QStringLiteral("XAUUSD"), 2);
    // The row's code GOLD leads through the alias to XAUUSD, whose product now exists. The refresh
    // joins both directions: the row gets its product and the product lists the row.
    store->RefreshLoginTradeLists();
    EXPECT_EQ(store->FindPositionRow(QStringLiteral("1"))->product, p);
    EXPECT_EQ(p->positionRows.size(), 1u);
}

TEST_F(TradeTablesTest, OrdersStoreCopiesAndFreeOnRemoval)
{
    QMR7_DATA_ORDER o;
    o.id = 4;
    o.price = 1;
    // The store takes a copy, so changing o afterwards has no effect until SetOrder is called
    // again; that call replaces the order under the same id. Null is ignored.
    store->SetOrder(&o);
    o.price = 2;
    store->SetOrder(&o);
    store->SetOrder(nullptr);
    ASSERT_NE(store->FindOrder(4), nullptr);
    EXPECT_EQ(store->FindOrder(4)->price, 2);
    store->RemoveOrder(4);
    // Removing an id that is no longer there does nothing.
    store->RemoveOrder(4);
    EXPECT_EQ(store->FindOrder(4), nullptr);
}

TEST_F(TradeTablesTest, AccountsAndLoginRecordFromTheLoginItems)
{
    QMR7_ACCOUNT_INFO acc;
    acc.AccID = 5;
    acc.name = QStringLiteral("keep");
    store->SetCurrentAccount(acc);
    // The list and the current account are separate copies, so each has its own update call
    // further down.
    store->SetAccountList({acc});

    CItemAccout item;
    item.userId = 11;
    item.groupId = 12;
    item.closeOnly = true;
    item.balance = 1000.5;
    item.lastDealId = 77;
    // Only the fields the item carries are overwritten; the account id and the name set above
    // stay.
    store->UpdateAccountFromItem(&item);
    const QMR7_ACCOUNT_INFO& cur = store->GetCurrentAccount();
    EXPECT_EQ(cur.AccID, 5u);
    EXPECT_EQ(cur.UserID, 11u);
    EXPECT_EQ(store->GetAccountGroupId(), 12u);
    EXPECT_EQ(cur.closeOnly, 1);
    EXPECT_EQ(cur.Balance, 1000.5);
    EXPECT_EQ(cur.lastDealId, 77u);
    EXPECT_EQ(cur.name, QStringLiteral("keep"));

    QMR7_ACCOUNT_INFO other;
    other.AccID = 6;
    // An update is taken only when its account id is that of the current account: 6 is refused
    // here, and 5 is accepted below.
    EXPECT_FALSE(store->UpdateCurrentAccount(&other));
    store->SetAccount(&other);  // not in the list: nothing changes
    EXPECT_EQ(store->GetAccountList().size(), 1u);
    // Gives back the id when it is found and 0 when it is not.
    EXPECT_EQ(store->FindAccountInList(6), 0u);
    EXPECT_EQ(store->FindAccountInList(5), 5u);
    acc.Balance = 3;
    EXPECT_TRUE(store->UpdateCurrentAccount(&acc));
    store->SetAccount(&acc);
    EXPECT_EQ(store->GetAccountList()[0].Balance, 3);

    CItemUser user;
    user.id = 21;
    user.uuid = 22;
    user.uuTime = 23;
    // Numbered texts show where each of the 14 ends up: 0 to 4 go to texts20, 5 to 12 to texts44
    // and 13 to text80. So t5 is texts44[0] and t12 is texts44[7].
    for (int i = 0; i < 14; ++i)
        user.texts[i] = QStringLiteral("t%1").arg(i);
    user.texts[0] = QString::fromUtf8("\xE5\xBC\xA0\xE4\xB8\x89 %s");  // GBK-decoded name with a percent
    user.number1 = 31;
    user.number2 = 32;
    user.number3 = 33;
    user.bytes = {1, 2, 3};
    store->UpdateLoginRecord(&user);
    const TradeLoginRecord& rec = store->GetLoginRecord();
    EXPECT_EQ(rec.userId, 21u);
    EXPECT_EQ(rec.uuTime, 23);
    EXPECT_EQ(rec.texts20[0], user.texts[0]);
    EXPECT_EQ(rec.texts20[4], QStringLiteral("t4"));
    EXPECT_EQ(rec.texts44[0], QStringLiteral("t5"));
    EXPECT_EQ(rec.texts44[2], QStringLiteral("t7"));  // the phone number
    EXPECT_EQ(rec.texts44[7], QStringLiteral("t12"));
    EXPECT_EQ(rec.value76, 31u);
    EXPECT_EQ(rec.text80, QStringLiteral("t13"));
    EXPECT_EQ(rec.values84[1], 33u);
    EXPECT_EQ(rec.flags92[2], 3);
    // Only three bytes were given, so the fourth flag stays 0.
    EXPECT_EQ(rec.flags92[3], 0);
}

TEST_F(TradeTablesTest, ProductTotalsBySideAndFreeing)
{
    // The amounts always stand in the third member, even for a sell; the direction decides which
    // side they are added to.
    store->AddProductInfo({"EURUSD", 1, {2, 20, 5}, {}});
    store->AddProductInfo({"EURUSD", 2, {1, 10, -1}, {}});
    store->AddProductInfo({"EURUSD", 3, {1, 10, 1}, {}});  // any direction but 2 is the buy side
    ProductInfo* info = store->FindProductInfoByName("EURUSD");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->buy[0], 3);
    EXPECT_EQ(info->sell[0], 1);
    // Adds the first amounts of both sides: buy 2 + 1 = 3 and sell 1 give 4.
    EXPECT_EQ(store->SumProductInfoAmounts(), 4);

    // Takes away exactly what the two buys added, 2 + 1, 20 + 10 and 5 + 1, so all three buy
    // totals return to 0.
    store->DeleteProductInfo({"EURUSD", 1, {3, 30, 6}, {}});
    info = store->FindProductInfoByName("EURUSD");
    ASSERT_NE(info, nullptr);  // the sell side still holds lots
    EXPECT_EQ(info->buy, (std::array<double, 3>{0, 0, 0}));
    store->DeleteProductInfo({"EURUSD", 2, {1, 10, -1}, {}});
    // With the last sell lot gone both sides are empty, and the entry itself is dropped.
    EXPECT_EQ(store->FindProductInfoByName("EURUSD"), nullptr);

    store->AddProductInfo({"X", 1, {1, 1, 1}, {}});
    // Clearing sets the totals to 0 but keeps the entry, unlike a delete that empties it.
    store->ClearOneProductInfo("X");
    EXPECT_EQ(store->FindProductInfoByName("X")->buy[0], 0);
    // A name without an entry is ignored.
    store->DeleteProductInfo({"NONE", 1, {1, 1, 1}, {}});
}

TEST_F(TradeTablesTest, BlockTableIsCopied)
{
    std::map<QString, QString> table = {{QStringLiteral("a"), QStringLiteral("1")}};
    store->SetBlockTable(table);
    table.clear();
    EXPECT_EQ(store->GetBlockTable().size(), 1u);
    const auto own = store->GetBlockTable();
    // Setting the table from a copy of itself must not lose its entry.
    store->SetBlockTable(own);
    EXPECT_EQ(store->GetBlockTable().size(), 1u);
}
