// The module's mini-mode window through the hub's seam: made once, hidden,
// by the setup's factory when the windows are created; shown and hidden with
// the hub's switch, which refuses to enter while a foreign dialog is open.
#include "trade/gui/trade_module_windows.h"
#include "trade/hub/hub_small_handlers.h"
#include "trade/hub/session_hub.h"
#include "trade/hub/trading_module.h"
#include "trade/store/trade_data.h"

#include "libs/langtext/text_res.h"
#include "libs/langtext/text_table.h"

#include <QMessageBox>

#include <gtest/gtest.h>

namespace {

struct RecordingMiniWindow : IMiniModeWindow {
    void SetShown(bool on) override { shown = on, shows.push_back(on); }
    bool IsShown() const override { return shown; }
    void RefreshCustomProductList() override {}
    void NotifySwitchAccount() override {}
    void RefreshAccountInfo() override {}
    int OnDataUpdate(int, intptr_t) override { return 0; }
    void ApplyMiniModeSkin() override {}
    bool shown = true;  // proves the module hides it
    std::vector<bool> shows;
};

class TradeModuleMiniModeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The status box made with the windows reads the text tables: the
        // installation's, as the other tests here load them.
        SetLangRootDirForTesting(QStringLiteral(TRADER_INSTALL_TREE "/res/lang"));
        windows_.SetModalBoxes(false);
        TradingModuleSetup setup;
        setup.ui = &windows_;
        setup.makeMiniModeWindow = [this](QObject* owner) {
            ++made_;
            owners_.push_back(owner);
            auto window = std::make_unique<RecordingMiniWindow>();
            window_ = window.get();
            return std::unique_ptr<IMiniModeWindow>(std::move(window));
        };
        SetTradingModuleSetup(std::move(setup));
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
    RecordingMiniWindow* window_ = nullptr;
    int made_ = 0;
    std::vector<QObject*> owners_;
};

TEST_F(TradeModuleMiniModeTest, CreatedOnceHiddenForTheOwnerAndSwitchedByTheHub)
{
    EXPECT_EQ(GetMiniModeWindow(), nullptr);
    windows_.CreateWindows(hub_);
    windows_.CreateWindows(hub_);  // the module reuses its windows
    ASSERT_EQ(made_, 1);
    EXPECT_EQ(owners_, std::vector<QObject*>{&owner_});
    EXPECT_EQ(GetMiniModeWindow(), window_);
    EXPECT_FALSE(window_->shown);

    TradingModuleService service;
    EXPECT_TRUE(service.HasMiniModeWindow());
    EXPECT_TRUE(handlers_->SwitchMiniMode(1));
    EXPECT_TRUE(window_->shown);
    EXPECT_TRUE(service.IsMiniMode());
    EXPECT_TRUE(handlers_->SwitchMiniMode(0));
    EXPECT_FALSE(window_->shown);
    EXPECT_FALSE(service.IsMiniMode());

    windows_.DestroyWindows();
    EXPECT_EQ(GetMiniModeWindow(), nullptr);
    EXPECT_FALSE(service.HasMiniModeWindow());
}

TEST_F(TradeModuleMiniModeTest, AForeignDialogBlocksEnteringButNotLeaving)
{
    windows_.CreateWindows(hub_);
    QMessageBox box;
    box.show();
    const size_t before = window_->shows.size();
    EXPECT_FALSE(handlers_->SwitchMiniMode(1));
    EXPECT_EQ(window_->shows.size(), before);
    EXPECT_FALSE(TradingModule().miniMode);
    box.hide();
    ASSERT_TRUE(handlers_->SwitchMiniMode(1));
    box.show();
    EXPECT_TRUE(handlers_->SwitchMiniMode(0));
    EXPECT_FALSE(window_->shown);
}

}  // namespace
