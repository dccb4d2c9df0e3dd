/*
 * Gives each trade store test a store that starts empty and reads its symbols, prices and rules
 * from plain maps inside the fixture. The store calls back into those maps through functions set
 * in SetUp, so a test can fill or change them at any time and the next lookup sees it. The symbol
 * registry, the group flag and the clock live outside the fixture, which is why they are reset
 * both before and after each test. A test usually adds symbols, opens their trading hours, picks a
 * group and sets the clock, then calls the store.
 */
#pragma once
// A fresh trade store over a fixture dictionary, quote table and rule
// configuration, with the trade clock held at a chosen time.
#include "trade/store/interface_symbol.h"
#include "trade/store/trade_data.h"

#include "data/market_stores.h"
#include "data/price_format.h"
#include "data/server_clock.h"
#include "trade/store/tools/trade_time_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

class TradeStoreTest : public ::testing::Test {
protected:
    static uint32_t FixedTick() { return 1000; }

    void SetUp() override
    {
        // An earlier test may have left a store behind; dropping it first makes GetTradeData below
        // hand out a new one.
        DestroyTradeData();
        GetInterfaceSymbol()->Clear();
        SetGroupKnown(false);
        store = GetTradeData();
        TradeMarketSide side;
        // The functions capture this fixture, so the store must not outlive it; TearDown destroys
        // the store while the maps still exist.
        side.getSymbolInfo = [this](int32_t codeId, SymbolInfo& out) {
            auto it = dict.find(codeId);
            if (it == dict.end())
                return false;
            // The entry is copied out; on a miss out stays untouched and false is the only signal.
            out = it->second;
            return true;
        };
        // The map is keyed by code id, so a search by text walks all entries and needs an exact
        // match.
        side.findSymbolByName = [this](const QString& code, SymbolInfo& out) {
            for (const auto& [id, info] : dict) {
                if (info.code == code) {
                    out = info;
                    return true;
                }
            }
            return false;
        };
        side.getQuote = [this](int32_t codeId, QuotePrices& out) {
            auto it = quotes.find(codeId);
            if (it == quotes.end())
                return false;
            out = it->second;
            return true;
        };
        side.ruleConfig = [this] { return config; };
        store->SetMarketSideForTesting(side);
        SetClockTickSourceForTesting(&FixedTick);
        ResetServerClocksForTesting();
        MakeGroupType();
    }

    void TearDown() override
    {
        DestroyTradeData();
        GetInterfaceSymbol()->Clear();
        SetGroupKnown(false);
        ResetServerClocksForTesting();
        SetClockTickSourceForTesting(nullptr);
    }

    // A dictionary entry whose code id is the packed code.
    SymbolInfo& AddEntry(const QString& code, int digits, uint16_t unit = 10, uint64_t companyMask = 1)
    {
        SymbolInfo info;
        info.codeId = CodeIdFromString(code);
        info.code = code;
        info.digits = digits;
        info.unit = unit;
        info.companyMask = companyMask;
        info.names[0] = code + QStringLiteral("-zh");
        info.names[1] = code + QStringLiteral("-tw");
        info.names[2] = code + QStringLiteral("-en");
        // Returns the entry inside the map, so a test can go on changing it; later inserts into a
        // std::map leave the reference valid. Adding the same code again overwrites the entry.
        return dict[info.codeId] = info;
    }

    // A symbol in the registry and its product; the source is the code text
    // of the packed code id (its first four characters).
    TradeProduct* AddSymbol(uint32_t id, const QString& code, int digits, uint8_t tradeState = 1,
                            uint32_t contractSize = 100, const QString& base = QStringLiteral("XXX"),
                            const QString& profit = QStringLiteral("USD"))
    {
        QMR7_DATA_SYMBOL s;
        s.id = id;
        s.Name = QStringLiteral("FX/") + code;
        s.Source = CodeIdToString(CodeIdFromString(code));
        s.DipName = code;
        s.Enable = 1;
        s.Digits = static_cast<uint8_t>(digits);
        s.PipsRatio = 10;
        s.ContractSize = contractSize;
        s.uTradeState = tradeState;
        s.strBaseCurrency_ = base;
        s.strProfitCurrency_ = profit;
        s.minVolume = 0.01;
        s.maxVolume = 50;
        s.marginInitial = 1000;
        GetInterfaceSymbol()->Add(s);
        store->AddProductFromSymbol(&s);
        TradeProduct* p = store->FindProductByCode(code);
        // The product may not be found under its code, and the caller then gets null.
        if (p)
            store->SetProductQuoteCodeId(p, static_cast<uint32_t>(CodeIdFromString(code)));
        return p;
    }

    // Trading all week, every minute of the day.
    void OpenAllWeek(uint32_t symbolId)
    {
        OpenTradingAllWeek(*store, symbolId);
    }

    void SetGroup(const QString& name, const QString& currency = QStringLiteral("USD"), uint8_t marginMode = 0)
    {
        QMR7_GROUP_INFO g;
        g.Name = name;
        g.Currency = currency;
        g.marginMode = marginMode;
        store->SetCurrentGroup(g);
        // Made again here because SetUp made it before this group was set.
        MakeGroupType();
        SetGroupKnown(true);
    }

    static void SetClock(int64_t t) { SetTradeServerTime(t); }

    CTradeData* store = nullptr;
    std::map<int32_t, SymbolInfo> dict;
    std::map<int32_t, QuotePrices> quotes;
    TradeRuleConfig config;
};

// 2024-01-03 (a Wednesday) 12:00:00 UTC.
inline constexpr int64_t kWednesdayNoon = 1704283200;
