#pragma once
// The settings windows against the in-process dealer: the hub's fixture with
// a data folder of its own, the installed texts and the trade windows, which
// show no modal boxes. A case adds its own window to `WindowsSetup()`.

#include "tests/src/trade/hub/hub_dealer_fixture.h"
#include "tests/src/trade/hub/recording_module_ui.h"

#include "libs/langtext/text_res.h"
#include "libs/langtext/text_table.h"
#include "trade/gui/trade_module_windows.h"

#include <QObject>
#include <QTemporaryDir>

class SettingsWindowsAgainstDealer : public HubAgainstDealer {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(UseOwnDataFolder(dataDir_));
        platform::SetInstallDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/"));
        SetLangRootDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/res/lang"));
        CTextRes::DestroyInstance();
        HubAgainstDealer::SetUp();
        windows_.SetModalBoxes(false);
    }
    void TearDown() override
    {
        DestroyTradingModule();
        SetTradingModuleSetup({});
        HubAgainstDealer::TearDown();
        platform::SetDataDirForTesting({});
        platform::SetInstallDirForTesting({});
        SetLangRootDirForTesting({});
        CTextRes::DestroyInstance();
    }
    TradingModuleSetup WindowsSetup() { return ModuleSetup(&windows_); }

    QTemporaryDir dataDir_;
    QObject owner_;
    TradeModuleWindows windows_;
};
