#pragma once
// Client-configuration values the market-data store reads on library
// threads and in hot paths: read once from the configuration, kept in
// atomics, read again by ReloadDataSettings (UI thread) after the
// configuration changed.

#include <cstdint>

struct DataSettings {
    int foreignTimeSpan = 21600;   // [CONFIGVALUE] timespan-foreign, seconds
    bool uptrendOneDay = true;     // [FUNCCTL] uptrend-1day
    bool kline8Hour = true;        // [FUNCCTL] kline-8hour
    int64_t companyMode = 1;       // [CONFIGVALUE] company-mode, sign-extended
    int32_t firstQueryId = 3223601;  // [CONFIGVALUE] firstqueryid: the default product ("101")
};

// The values, read from the configuration on first use.
DataSettings GetDataSettings();
int GetForeignTimeSpanSetting();
void ReloadDataSettings();
// Tests: fixed values in place of the configuration's.
void SetDataSettingsForTesting(const DataSettings& settings);
