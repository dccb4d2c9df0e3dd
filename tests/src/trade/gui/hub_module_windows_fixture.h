#pragma once
// The hub with the module's windows and small handlers, without a dealer:
// the installation's text tables (the status box made with the windows reads
// them) and no modal boxes. A case sets its module setup and creates the
// windows.
#include "trade/gui/trade_module_windows.h"
#include "trade/hub/hub_small_handlers.h"
#include "trade/hub/session_hub.h"
#include "trade/hub/trading_module.h"
#include "trade/store/trade_data.h"

#include "libs/langtext/text_table.h"

#include <QObject>

#include <gtest/gtest.h>

#include <memory>

class HubModuleWindowsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetLangRootDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/res/lang"));
        windows_.SetModalBoxes(false);
        TradingModule().miniMode = false;
        TradingModule().owner = &owner_;
        TradingModule().hub = std::make_unique<CPelmoraDlg>(&tradeData_, &login_);
        hub_ = TradingModule().hub.get();
        handlers_ = std::make_unique<HubSmallHandlers>(hub_);
        TradingModule().smallHandlers = handlers_.get();
    }
    void TearDown() override
    {
        windows_.DestroyWindows();
        TradingModule().smallHandlers = nullptr;
        TradingModule().owner = nullptr;
        TradingModule().miniMode = false;
        handlers_.reset();
        TradingModule().hub.reset();
        SetTradingModuleSetup({});
        SetLangRootDirForTesting(QString());
    }

    QObject owner_;
    CTradeData tradeData_;
    TradeLoginWindow login_;
    TradeModuleWindows windows_;
    CPelmoraDlg* hub_ = nullptr;
    std::unique_ptr<HubSmallHandlers> handlers_;
};
