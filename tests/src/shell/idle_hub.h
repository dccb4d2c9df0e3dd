#pragma once
// A session hub with no login behind it (its trade session idle), in place
// for as long as the object lives, for the shell tests that need one.
#include "trade/hub/session_hub.h"
#include "trade/hub/trading_module.h"
#include "trade/store/trade_data.h"

#include <memory>

class ScopedIdleHub {
public:
    ScopedIdleHub() { TradingModule().hub = std::make_unique<CPelmoraDlg>(&m_tradeData, &m_view); }
    ~ScopedIdleHub() { TradingModule().hub.reset(); }
    ScopedIdleHub(const ScopedIdleHub&) = delete;
    ScopedIdleHub& operator=(const ScopedIdleHub&) = delete;

private:
    struct NoLoginView : IHubLoginView {
        void SetLoginStep(int, int, int) override {}
        void SetLoginUiState(int) override {}
        QString AccountText() const override { return {}; }
        QString PasswordText() const override { return {}; }
    };
    NoLoginView m_view;
    CTradeData m_tradeData;
};
