#pragma once
// The account summary: the logged-in account's figures in a 5 x 4 grid
// (account, currency, balance, equity, used margin, stop-out margin, free
// margin, floating profit, margin level), refreshed on every account notice
// of the trade store, and the margin warning given once when the equity
// falls to the stop-out margin. Created hidden at start-up and kept for the
// session; the trading module reaches it through IAccountSummaryWindow.
// UI thread only.
#include "platform/window_message.h"
#include "trade/hub/trading_module.h"
#include "ui/controls/skin_dialog.h"

#include "shell/mini_account_summary.h"

#include <memory>

class CGridCtrl;

class CDlgAccount : public platform::MessageWindow<IBaseSkinDialog>, public IAccountSummaryWindow {
public:
    static constexpr int kTemplateId = 1684;
    static constexpr int kGridId = 1806;
    static constexpr int kRows = 5, kCols = 4;
    static constexpr int kWidth = 550, kHeight = 250;

    explicit CDlgAccount(QWidget* parent = nullptr);
    ~CDlgAccount() override;

    // IAccountSummaryWindow
    void ShowCentred() override;
    void HideWindow() override { hide(); }
    void UpdateAccountInfo() override;
    void UpdateLangText() override;
    void UpdateSkinColors() override;
    void SetTopmost(bool on) override;

    // The grid filled from given figures (UpdateAccountInfo reads the trade
    // store's first); the mini window's texts where the cells are the same.
    void ShowFigures(const MiniAccountFigures& figures);
    CGridCtrl* Grid() const { return grid_; }

    // The process-wide mark of a given warning.
    static bool MarginWarningGiven();
    static void ResetMarginWarningForTesting();

protected:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Layout();
    void CheckMarginWarning(const MiniAccountFigures& f);

    CGridCtrl* grid_ = nullptr;
};

// What the terminal registers at start-up: the window itself is made, hidden,
// at the first call, when the skin and the texts are loaded.
class AccountSummaryWindowHost : public IAccountSummaryWindow {
public:
    AccountSummaryWindowHost();
    ~AccountSummaryWindowHost() override;
    void ShowCentred() override { Window().ShowCentred(); }
    void HideWindow() override
    {
        if (window_)
            window_->HideWindow();
    }
    void UpdateAccountInfo() override { Window().UpdateAccountInfo(); }
    void UpdateLangText() override { Window().UpdateLangText(); }
    void UpdateSkinColors() override { Window().UpdateSkinColors(); }
    // Remembered, and applied when the window is made.
    void SetTopmost(bool on) override;
    CDlgAccount& Window();

private:
    std::unique_ptr<CDlgAccount> window_;
    bool topmost_ = false;
};
