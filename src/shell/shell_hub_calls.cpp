/*
 * Carries requests from the trading side to the shell's windows: the frame, the main view, the
 * bars and the mini-mode window. Each method looks its target up at the moment of the call and
 * does nothing when it is missing, so calls may come before a window is created or after it is
 * gone. No window pointer is kept between calls here.
 */
#include "shell/shell_hub_calls.h"

#include "platform/command_ids.h"
#include "shell/main_frame.h"
#include "shell/main_frame_service.h"
#include "shell/main_view.h"
#include "shell/mini_mode_window.h"
#include "platform/notice_codes.h"
#include "shell/status_bar.h"
#include "shell/title_bar.h"
#include "shell/tool_bar.h"
#include "shell/top_strip.h"
#include "trade/hub/trading_module.h"

void ShellHubCalls::RefreshAllChartViews()
{
    if (CMainView* view = GetMainView()) {
        view->RefreshAllChartViews();
        view->OnViewCommand(platform::cmd::RefreshCharts);
    }
}

bool ShellHubCalls::MainFrameVisible()
{
    // False stands both for a missing frame and for one that is hidden.
    CMainFrame* frame = m_frame.Frame();
    return frame && frame->isVisible();
}

void ShellHubCalls::ApplyDefaultPageLayout()
{
    // A hidden frame is passed over, and the request is not remembered for when it is shown.
    if (CMainFrame* frame = m_frame.Frame(); frame && frame->isVisible())
        frame->ApplyDefaultPageLayout();
}

void ShellHubCalls::ReloadMenusAndHotKeys()
{
    // The menu is reached through the view, which a frame may not have yet, so both are checked.
    if (CMainFrame* frame = m_frame.Frame(); frame && frame->MainView())
        frame->MainView()->ReloadMainMenu();
}

void ShellHubCalls::SetAccountSwitched()
{
    // Only sets the mark on the frame; without a frame it is lost. ClearAccountSwitched resets it
    // to 0.
    if (CMainFrame* frame = m_frame.Frame())
        frame->m_nDefaultMode = 1;
}

void ShellHubCalls::ClearAccountSwitched()
{
    if (CMainFrame* frame = m_frame.Frame())
        frame->m_nDefaultMode = 0;
}

void ShellHubCalls::UpdateAccountModeText()
{
    // Each link of the chain is tested in order before the next is followed, as the strip hangs on
    // the title bar and that on the frame.
    if (CMainFrame* frame = m_frame.Frame(); frame && frame->TitleBar() && frame->TitleBar()->TopStrip())
        frame->TitleBar()->TopStrip()->UpdateAccountModeText();
}

void ShellHubCalls::ApplyColorScheme()
{
    if (CMainFrame* frame = m_frame.Frame())
        frame->ApplyColorScheme();
}

void ShellTradeViews::UpdateTradeLines(int32_t codeId, uint32_t id, int kind, int action)
{
    if (CMainView* view = GetMainView())
        view->Layout().UpdateTradeLines(codeId, id, kind, action);
}

void ShellTradeViews::RefreshTradeLines()
{
    if (CMainView* view = GetMainView())
        view->Layout().RefreshTradeLines();
}

void ShellTradeViews::OnTradeNotice(const TradeNoticeItem& item)
{
    if (CQVStatusBar* bar = GetStatusBar())
        bar->SetStatusBarNotice(&item);
}

void ShellHubCalls::ReloadToolBarButtons()
{
    if (CQVToolBar* bar = GetToolBar())
        bar->ReloadToolBar();
}

int ShellHubCalls::SyncTimeZoneCombo(int hours)
{
    CQVStatusBar* bar = GetStatusBar();
    // Without a status bar the answer is -1, so callers must be ready for it.
    return bar ? bar->SyncTimeZoneCombo(hours) : -1;
}

void ShellHubCalls::ClearStatusBarNotice()
{
    if (CQVStatusBar* bar = GetStatusBar())
        bar->ClearStatusBarNotice();
}

void ShellHubCalls::RefreshStatusBarNotice()
{
    if (CQVStatusBar* bar = GetStatusBar())
        bar->RefreshStatusBarNotice();
}

void ShellHubCalls::RefreshTickPages()
{
    if (CMainView* view = GetMainView())
        view->RefreshTickPages();
}

void ShellHubCalls::RefreshQuoteList()
{
    if (CMainView* view = GetMainView())
        view->RefreshQuoteList();
}

void ShellHubCalls::RefreshMiniMode()
{
    // The product list is refreshed before the window is told of the account switch.
    // RefreshMiniModeProducts does the first half alone, for when the account stays the same.
    if (IMiniModeWindow* mini = GetMiniModeWindow()) {
        mini->RefreshCustomProductList();
        mini->NotifySwitchAccount();
    }
}

void ShellHubCalls::RefreshMiniModeProducts()
{
    if (IMiniModeWindow* mini = GetMiniModeWindow())
        mini->RefreshCustomProductList();
}

void ShellHubCalls::RefreshTradeDialogsSkin()
{
    if (IMiniModeWindow* mini = GetMiniModeWindow())
        mini->ApplyMiniModeSkin();
}

void ShellTradeViews::NotifyMiniModeDictionary()
{
    // Goes to the concrete window rather than the IMiniModeWindow interface, because the notice is
    // posted as a window message instead of called as a method.
    if (CDlgMiniMode* mini = CDlgMiniMode::Instance())
        platform::PostWindowMessage(mini, platform::msg::Notify, platform::notice::BlockProductsChanged, 0);
}

void ShellTradeViews::UpdateAccountDialog()
{
    // The account summary's own refresh runs the mini window's: once per tick.
    if (AccountSummaryWindow())
        return;
    if (IMiniModeWindow* mini = GetMiniModeWindow())
        mini->RefreshAccountInfo();
}
