#pragma once
// The trading module's trade panel: the panel window made (hidden) when the
// module opens its windows, reached by the module's trade-panel calls and
// answered by the hub through its part of the trade views. UI thread only.
#include "tradepanel/trade_panel.h"
#include "tradepanel/trade_panel_views.h"

#include "trade/hub/hub_trade_views.h"
#include "trade/hub/trading_module.h"

#include <QPointer>

class TradePanelWindow : public ITradePanelWindow, public TradePanelViews {
public:
    // The hub and the order windows are what the panel's actions will reach.
    TradePanelWindow(CPelmoraDlg* hub, IOrderWindows* orders);
    ~TradePanelWindow() override;

    CDlgIndent* Dialog() const { return panel_; }

    // ITradePanelWindow
    QObject* Panel() override { return panel_; }
    void SelectTab(int tab) override;
    bool IsVisible() override;
    void CentreOnOwner() override;
    void ShowScrolled() override;
    void ReadFloatSize() override;
    void BringToTop() override;
    // When the panel is in no window yet it is floated through the layout window.
    void ShowCentred() override;
    IHubTradeViews& Views() override { return *this; }

    // The panel's part of IHubTradeViews beside its rows.
    void ApplyTradeSkin() override;
    void ReloadDialogTexts() override;
    // The language switch: every text of the panel.
    void ReloadTexts() override;
    void ResetPanel() override;

private:
    CPelmoraDlg* hub_;
    IOrderWindows* orders_;
    QPointer<CDlgIndent> panel_;
};
