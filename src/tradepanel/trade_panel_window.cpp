#include "tradepanel/trade_panel_window.h"

#include "tradepanel/trade_panel_top.h"

#include "orders/gui/order_windows.h"
#include "shell/pane_drag_tracker.h"
#include "shell/pane_manager.h"
#include "trade/hub/session_hub.h"
#include "trade/hub/trade_notice_center.h"

#include <QWidget>

namespace {

// The panel with its children, hidden until the layout window takes it.
CDlgIndent* MakePanel()
{
    auto* panel = new CDlgIndent;
    panel->OnInitDialog();
    panel->hide();
    return panel;
}

// The owner the panel centres on: the module's owner window.
QWidget* OwnerWidget() { return qobject_cast<QWidget*>(TradingModule().owner.data()); }

void CentreOn(QWidget* w, const QWidget* owner)
{
    if (!w || !owner)
        return;
    const QRect o(owner->mapToGlobal(QPoint(0, 0)), owner->size());
    w->move(o.center() - QPoint(w->width() / 2, w->height() / 2));
}

}  // namespace

TradePanelWindow::TradePanelWindow(CPelmoraDlg* hub, IOrderWindows* orders)
    : TradePanelViews(MakePanel(), hub ? hub->TradeData() : nullptr), hub_(hub), orders_(orders),
      panel_(PanelDialog())
{
    // The notices grid is rebuilt from the hub's history of the session.
    if (panel_ && hub_)
        panel_->SetNoticeHistory([hub = hub_] { return &hub->notices().History(); });
    // The actions open the module's order windows on the hub's store.
    if (panel_) {
        PanelActionServices actions;
        actions.orders = dynamic_cast<OrderWindows*>(orders_);
        actions.store = hub_ ? hub_->TradeData() : nullptr;
        panel_->SetActionServices(std::move(actions));
    }
    ReadFloatSize();
    CentreOnOwner();
}

TradePanelWindow::~TradePanelWindow() { delete panel_.data(); }

void TradePanelWindow::SelectTab(int tab)
{
    if (!panel_)
        return;
    switch (tab) {
    case CDlgIndent::kTabOrders: panel_->ShowOrdersTab(); break;
    case CDlgIndent::kTabTodayProfit: panel_->ShowTodayProfitTab(); break;
    case CDlgIndent::kTabNotices: panel_->ShowNoticesTab(); break;
    default: panel_->ShowPositionsTab(); break;
    }
}

bool TradePanelWindow::IsVisible() { return panel_ && panel_->isVisible(); }

void TradePanelWindow::CentreOnOwner()
{
    if (!panel_)
        return;
    // Docked, the band places the panel; floating, its window moves.
    if (!panel_->parentWidget())
        CentreOn(panel_, OwnerWidget());
    else if (auto* floating = dynamic_cast<CDragWnd*>(panel_->parentWidget()))
        floating->CentreOnOwner();
}

void TradePanelWindow::ShowScrolled()
{
    if (!panel_)
        return;
    // Outside the band and the floating window it would be a window of its
    // own: the layout window shows it when it takes it.
    panel_->ShowWindowScrolled(panel_->parentWidget() != nullptr || panel_->isVisible());
}

void TradePanelWindow::ReadFloatSize()
{
    if (!panel_)
        return;
    panel_->GetFloatSize();
}

void TradePanelWindow::BringToTop()
{
    if (!panel_)
        return;
    QWidget* window = panel_->window();
    window->raise();
    if (window != panel_)
        panel_->raise();
}

void TradePanelWindow::ShowCentred()
{
    if (!panel_ || panel_->isVisible())
        return;
    ITradePanelLayoutWindow* layout = panel_->LayoutWindow();
    QObject* host = layout ? layout->Window() : nullptr;
    if (!panel_->parentWidget() && host) {
        constexpr platform::WPARAM kFloat = 1;
        platform::PostWindowMessage(host, platform::msg::TradePanelLayout, kFloat,
                                    reinterpret_cast<platform::LPARAM>(static_cast<QObject*>(panel_.data())));
        return;
    }
    CentreOnOwner();
    ShowScrolled();
    if (!panel_->parentWidget())
        panel_->show();
    BringToTop();
}

void TradePanelWindow::ApplyTradeSkin()
{
    if (panel_)
        panel_->UpdateSkin();
}

void TradePanelWindow::ReloadDialogTexts()
{
    if (!panel_)
        return;
    panel_->UpdateTabCaptions();
    panel_->UpdateSummaryToggleText();
    if (CDlgIndentTop* top = panel_->HeaderStrip())
        top->update();
}

void TradePanelWindow::ResetPanel()
{
    if (panel_)
        panel_->ResetPanel();
}

void TradePanelWindow::ReloadTexts()
{
    if (panel_)
        panel_->ReloadTexts();
}
