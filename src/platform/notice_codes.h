#pragma once
// Observer notice codes: the wParam of platform::msg::Notify. One code space
// shared by every observed store, so a window registered with several stores
// can tell the notices apart.

#include <cstdint>

namespace notice {
// Market-data store.
constexpr uint32_t QuoteChanged = 1;          // coalesced every 500 ms; lParam code id, always followed by 11
constexpr uint32_t QuotePageStored = 2;       // lParam the code id of a one-record page, else the market key
constexpr uint32_t QuoteSnapshotStored = 5;   // full snapshot of one product; lParam code id
constexpr uint32_t BarsReceived = 6;          // lParam code id
constexpr uint32_t BarUpdated = 7;            // latest bar moved by a pushed quote; lParam code id
constexpr uint32_t TrendReceived = 8;         // lParam code id
constexpr uint32_t TrendUpdated = 9;          // lParam code id
constexpr uint32_t TicksReceived = 10;        // lParam code id
constexpr uint32_t TickAppended = 11;         // also the quote store's second notice of a change; lParam code id
constexpr uint32_t BuySellStored = 12;        // lParam code id
constexpr uint32_t FavouriteCodesChanged = 13;
constexpr uint32_t FavouriteCodeMoved = 14;
constexpr uint32_t FavouriteBlocksChanged = 15;  // a block added, deleted or renamed
constexpr uint32_t ServerConnectionChanged = 18;
constexpr uint32_t NetTrafficUpdated = 19;
constexpr uint32_t PackageCountUpdated = 20;
constexpr uint32_t TradeLoginChanged = 21;
constexpr uint32_t MarketLoginRefused = 22;   // lParam the negative result
constexpr uint32_t DictionaryRebuilt = 25;
constexpr uint32_t DictionaryRebuildStarted = 26;
constexpr uint32_t DictionaryLoaded = 27;
constexpr uint32_t TicksOfKindCleared = 29;   // new trading day or a market state
constexpr uint32_t ReloadAll = 30;            // data replaced wholesale; lParam -1
constexpr uint32_t SourceDisconnected = 33;
constexpr uint32_t BarsFetching = 34;         // lParam a record the receiver frees
constexpr uint32_t TileDataChanged = 36;      // something a quote tile shows besides the quote
constexpr uint32_t SymbolDeleted = 37;        // lParam code id
constexpr uint32_t ServerStateReported = 39;
constexpr uint32_t TimesRedraw = 40;          // display zone set, or a product's ticks dropped
}  // namespace notice
