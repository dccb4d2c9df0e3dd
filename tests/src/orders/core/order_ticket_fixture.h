#pragma once
// One gold product in a fresh trade store (digits 3, pips ratio 10, stop
// level 30 ticks, contract 100, lots 0.01..50 by 0.01, bands 30/10/20),
// priced in the account's currency, and a ticket that has loaded it.
#include "orders/core/order_input_rules.h"
#include "orders/core/order_ticket.h"

#include "trade/store/interface_symbol.h"
#include "trade/store/trade_data.h"

#include "data/price_format.h"
#include "tests/support/offline_market_side.h"
#include "libs/langtext/text_res.h"
#include "libs/langtext/text_table.h"

#include <gtest/gtest.h>

class OrderTicketTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The texts of the installation tree, read afresh.
        SetLangRootDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/res/lang"));
        CTextRes::DestroyInstance();
        ticket.ReloadTexts();
        DestroyTradeData();
        GetInterfaceSymbol()->Clear();
        store = GetTradeData();
        store->SetMarketSideForTesting(OfflineMarketSide());
        QMR7_GROUP_INFO group;
        group.Currency = QStringLiteral("USD");
        store->SetCurrentGroup(group);

        symbol.id = 7;
        symbol.Name = QStringLiteral("XAUUSD");
        symbol.Source = CodeIdToString(CodeIdFromString(QStringLiteral("XAUUSD")));
        symbol.DipName = QStringLiteral("XAUUSD");
        symbol.Enable = 1;
        symbol.Digits = 3;
        symbol.PipsRatio = 10;
        symbol.StopLevel = 30;
        symbol.ContractSize = 100;
        symbol.minVolume = 0.01;
        symbol.maxVolume = 50;
        symbol.volumeStep = 0.01;
        symbol.uRange_ = 30;
        symbol.carried288 = {10, 20, 0};
        symbol.strBaseCurrency_ = QStringLiteral("XAU");
        symbol.strProfitCurrency_ = QStringLiteral("USD");
        symbol.lotChoices = {{0.1}, {0.5}};
        GetInterfaceSymbol()->Add(symbol);
        store->AddProductFromSymbol(GetInterfaceSymbol()->Find(symbol.id));
        Load(ticket);
    }

    void TearDown() override
    {
        DestroyTradeData();
        GetInterfaceSymbol()->Clear();
        SetLangRootDirForTesting(QString());
        CTextRes::DestroyInstance();
    }

    void Load(OrderTicket& t) const
    {
        LoadProductRules(t, symbol, *store);
        ClearStops(t);
    }

    // The chosen product quoted: bid is the buy price, ask the sell price.
    void Quote(OrderTicket& t, double bid, double ask) const
    {
        t.quote.bid = bid;
        t.quote.ask = ask;
        t.quote.last = bid;
    }

    CTradeData* store = nullptr;
    QMR7_DATA_SYMBOL symbol;
    OrderTicket ticket;
};
