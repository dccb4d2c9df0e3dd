#pragma once
// Observer notice codes: the wParam of msg::Notify (WM_USER+1) posted by
// CDataBase::NotifyObservers. One code space is shared by every observed
// store, so a window listening to several stores tells them apart by code.
// The lParam named in each comment is what the poster passes.

namespace platform::notice {

// Market-data stores.
constexpr int QuoteChanged = 1;           // a product's quote (coalesced, then 11); code id
constexpr int QuotePageStored = 2;        // a page of quotes; code id or the page's market key
constexpr int SnapshotStored = 5;         // a product's full snapshot quote; code id
constexpr int BarsReceived = 6;           // bars of a product and period; code id
constexpr int LatestBarUpdated = 7;       // the last bar moved with a pushed quote; code id
constexpr int TrendReceived = 8;          // a product's intraday trend; code id
constexpr int TrendUpdated = 9;           // the intraday trend moved with a pushed quote; code id
constexpr int TicksReceived = 10;         // ticks of a product; code id
constexpr int TickAppended = 11;          // a tick appended, or second notice of a quote; code id
constexpr int BuySellStored = 12;         // buy/sell volumes of a product; code id
constexpr int BlockProductsChanged = 13;  // the products of a favourites block; 0
constexpr int BlockProductMoved = 14;     // a product moved inside a favourites block; 0
constexpr int BlockListChanged = 15;      // a favourites block added, deleted or renamed; 0
constexpr int ServerStateChanged = 18;    // a market-data server's connection state; 0
constexpr int TrafficUpdated = 19;        // network traffic counters; 0
constexpr int PackageCountUpdated = 20;   // count of received packages; 0
constexpr int TradeLoginChanged = 21;     // login state of the trade session; 0
constexpr int ServerRefusedLogin = 22;    // a market-data server refused the login; the result
constexpr int DictionaryRebuilt = 25;     // dictionary rebuilt (after 26); 0
constexpr int DictionaryRebuilding = 26;  // dictionary rebuild begins (first of 26, 25, 27); 0
constexpr int DictionaryReady = 27;       // dictionary rebuild done (last of 26, 25, 27); 0
constexpr int DayDataCleared = 29;        // stored ticks of a data kind cleared; 0
constexpr int DataReplaced = 30;          // stored data replaced wholesale, reload all; -1
constexpr int MarketSourceLost = 33;      // the market-data source lost its connection; 0
constexpr int BarsFetching = 34;          // bars a window asked for are being fetched; a record
constexpr int DeepReportChanged = 36;     // the extended quote-list data; 0
constexpr int SymbolRemoved = 37;         // the trade server deleted a product's symbol; code id
constexpr int ServerStateReported = 39;   // a market-data server reported a state; 0
constexpr int TradeViewsRefresh = 38;     // trade data changed: chart views reload their trade lines; 0
constexpr int TimesRedraw = 40;           // display time zone set, or a product's ticks dropped; 0

// Configuration, language and usage habits.
constexpr int ConfigChanged = 16;         // settings or colours: views re-read options; 0
constexpr int ListConfigChanged = 17;     // list configuration: re-announce the selected product; 0
constexpr int LanguageChanged = 23;       // the UI language; 0
constexpr int FormulasChanged = 24;       // formulas or indicator parameters; 0
constexpr int ThemeChanged = 181;         // theme or chart colour mode; 0

// Trade data store.
constexpr int TradeSymbolUpdated = 152;       // symbol id
constexpr int TradeSymbolAdded = 153;         // symbol id
constexpr int TradeSymbolDeleted = 154;       // 0
constexpr int TradingTimeUpdated = 155;       // its id
constexpr int TradingTimeAdded = 156;         // added or fetched; its id
constexpr int TradingTimeDeleted = 157;       // the deleted id
constexpr int HolidayUpdated = 158;           // its id
constexpr int HolidayAdded = 159;             // added or fetched; its id
constexpr int HolidayDeleted = 160;           // the deleted id
constexpr int TradeAccountUpdated = 174;      // group added, account updated or balance moved; 0

}  // namespace platform::notice
