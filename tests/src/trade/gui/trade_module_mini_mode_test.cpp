// The module's mini-mode window through the hub's seam: made once, hidden,
// by the setup's factory when the windows are created; shown and hidden with
// the hub's switch, which refuses to enter while a foreign dialog is open.
#include "tests/src/trade/gui/hub_module_windows_fixture.h"

#include "libs/langtext/text_res.h"

#include <QMessageBox>

namespace {

// Replaces the real mini window and keeps every SetShown call in order, so a case can tell a
// refused switch from one that was made and undone. The other methods do nothing.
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

class TradeModuleMiniModeTest : public HubModuleWindowsFixture {
protected:
    // Installs the setup before the shared fixture makes the hub. Here the real windows object is
    // the module's interface, so a switch runs through it to the mini window; the shared TearDown
    // empties the setup again.
    void SetUp() override
    {
        TradingModuleSetup setup;
        setup.ui = &windows_;
        // Runs only when the windows are created. The module takes ownership of the window, and
        // the fixture keeps a plain pointer that is valid until DestroyWindows.
        setup.makeMiniModeWindow = [this](QObject* owner) {
            ++made_;
            owners_.push_back(owner);
            auto window = std::make_unique<RecordingMiniWindow>();
            window_ = window.get();
            return std::unique_ptr<IMiniModeWindow>(std::move(window));
        };
        SetTradingModuleSetup(std::move(setup));
        HubModuleWindowsFixture::SetUp();
    }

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
    // The factory is handed the owner stored in the module, which the shared fixture set to its
    // own object.
    EXPECT_EQ(owners_, std::vector<QObject*>{&owner_});
    EXPECT_EQ(GetMiniModeWindow(), window_);
    EXPECT_FALSE(window_->shown);

    TradingModuleService service;
    EXPECT_TRUE(service.HasMiniModeWindow());
    // One switch has to change two things: the window's visibility and the mode that the service
    // reports.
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
    // Creating the windows has already recorded at least one hide, so the refusal is checked
    // against this count and not against an empty list.
    const size_t before = window_->shows.size();
    EXPECT_FALSE(handlers_->SwitchMiniMode(1));
    EXPECT_EQ(window_->shows.size(), before);
    EXPECT_FALSE(TradingModule().miniMode);
    box.hide();
    // Leaving can be tested only from inside the mini mode, so the case stops here if entering
    // fails.
    ASSERT_TRUE(handlers_->SwitchMiniMode(1));
    box.show();
    EXPECT_TRUE(handlers_->SwitchMiniMode(0));
    EXPECT_FALSE(window_->shown);
}

}  // namespace
