#pragma once
// CDlgTradeSetting::LoadSettings: the trade-settings step of every session
// reset. Loads UserData/<user>/TradeSetting.ini into the trade data and, for
// a user who has none yet, writes the defaults once; an existing file is
// never rewritten. Without a valid user nothing is written. UI thread.

class CTradeData;

class CDlgTradeSetting {
public:
    // True when the defaults were written.
    static bool LoadSettings(CTradeData& data);
};
