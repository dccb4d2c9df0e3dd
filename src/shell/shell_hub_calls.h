#pragma once
// The shell's side of what the trade hub calls: the main frame's flags and
// the workspace page's chart refreshes and trade lines. src/main.cpp hands
// them to each hub it prepares.
#include "trade/hub/hub_shell_calls.h"
#include "trade/hub/hub_trade_views.h"

class MainFrameService;

class ShellHubCalls : public IHubShellCalls {
public:
    explicit ShellHubCalls(MainFrameService& frame) : m_frame(frame) {}
    void RefreshAllChartViews() override;
    bool MainFrameVisible() override;
    void ApplyDefaultPageLayout() override;
    void ReloadMenusAndHotKeys() override;
    void SetAccountSwitched() override;
    void ClearAccountSwitched() override;
    void UpdateAccountModeText() override;
    void ApplyColorScheme() override;
    // The tool bar and the status bar.
    void ReloadToolBarButtons() override;
    int SyncTimeZoneCombo(int hours) override;
    void ClearStatusBarNotice() override;
    void RefreshStatusBarNotice() override;
    void RefreshTickPages() override;
    void RefreshQuoteList() override;
    // The mini-mode window: products refilled and the account switched, its
    // products alone, its skin.
    void RefreshMiniMode() override;
    void RefreshMiniModeProducts() override;
    void RefreshTradeDialogsSkin() override;

private:
    MainFrameService& m_frame;
};

class ShellTradeViews : public IHubTradeViews {
public:
    void UpdateTradeLines(int32_t codeId, uint32_t id, int kind, int action) override;
    void RefreshTradeLines() override;
    // The latest trade notice shows in the status bar.
    void OnTradeNotice(const TradeNoticeItem& item) override;
    // The dictionary arrived: notice 13 posted to the mini-mode window.
    void NotifyMiniModeDictionary() override;
    // The mini window's account figures, while no account summary is set up
    // (the summary's refresh runs the mini window's first).
    void UpdateAccountDialog() override;
};
