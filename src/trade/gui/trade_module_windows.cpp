/*
 * Creates, shows, updates and destroys the trading module's windows on behalf of the session hub.
 * CreateWindows registers this object as the hub's GUI and adds the trade views of the order
 * windows, the panel and the account summary, so the hub can reach them; DestroyWindows takes
 * those views out again before it frees their owners. Between the two, many calls are thin
 * forwards that do nothing when their window is missing. Texts for message boxes are recorded
 * first and then go to one service, and prices flow from the trade store into the tiles of the
 * status box's trade window.
 */
#include "trade/gui/trade_module_windows.h"

#include "trade/gui/status_box.h"
#include "trade/gui/waiting_box.h"
#include "trade/hub/hub_small_handlers.h"
#include "trade/store/trade_data.h"

#include "app/desktop/link_opener.h"
#include "app/gui/app_services.h"
#include "app/gui/morante_app.h"
#include "app/lang/lang_public.h"
#include "app/log/log_writer.h"
#include "libs/controls/trade_window.h"
#include "platform/app_paths.h"
#include "ui/controls/draw_helpers.h"
#include "ui/controls/window_stays_on_top.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QWidget>

#include <typeinfo>

namespace {

// These values equal the Win32 MessageBox style bits, so a button set and an icon combine with |:
// 1 | 32 gives 33 in ConfirmQuestion.
constexpr uint32_t kOkCancel = 1;
constexpr uint32_t kQuestionIcon = 32;
constexpr uint32_t kWarningIcon = 48;
constexpr int kFirstButton = 1;

// A hidden owner counts as none, which is the case after ApplyMiniMode(true): boxes then open
// without a parent instead of on an invisible window.
QWidget* OwnerWidget()
{
    auto* owner = qobject_cast<QWidget*>(TradingModule().owner.data());
    return owner && owner->isVisible() ? owner : nullptr;
}

std::vector<QWidget*> ForeignDialogs()
{
    std::vector<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (IsForeignDialog(w))
            out.push_back(w);
    }
    return out;
}

}  // namespace

bool IsForeignDialog(const QWidget* widget)
{
    if (!widget || !widget->isVisible() || !widget->isWindow() || !qobject_cast<const QDialog*>(widget))
        return false;
    // typeid compares the exact dynamic class, so a derived dialog does not match. CDlgWaiting
    // passes the QDialog cast above but its type is not QDialog itself, and the answer is false.
    // The null check has to come first, since typeid on a null object throws.
    const std::type_info& t = typeid(*widget);
    return t == typeid(QMessageBox) || t == typeid(QFileDialog) || t == typeid(QInputDialog) ||
           t == typeid(QColorDialog) || t == typeid(QFontDialog) || t == typeid(QProgressDialog) ||
           t == typeid(QDialog);
}

void LoadScrollBarSkin()
{
    ReleaseScrollBarSkin();
    const QImage bitmap(platform::InstallPath(QStringLiteral("ScrollBar.bmp")));
    SetScrollBarSkin(&bitmap, true);
}

// Constructor and destructor are defined here because the header only forward-declares
// CHubStatusBox and CDlgWaiting, and unique_ptr needs the complete types to delete them.
TradeModuleWindows::TradeModuleWindows() = default;
TradeModuleWindows::~TradeModuleWindows() = default;

void TradeModuleWindows::CreateWindows(CPelmoraDlg* hub)
{
    hub->SetGui(this);
    hub_ = hub;
    LoadScrollBarSkin();
    statusBox_ = std::make_unique<CHubStatusBox>(hub, TradingModule().smallHandlers, TradingModule().loginWindow.get());
    // Both the factory and its result may be empty, hence the second check before the views are
    // added. A set of order windows that already exists is kept.
    if (!orders_ && OrderWindowsFactory())
        orders_ = OrderWindowsFactory()(*hub);
    if (orders_)
        hub->AddTradeViews(&orders_->Views());
    if (!panel_ && TradePanelFactory()) {
        // The panel receives a raw pointer to the order windows, null when there are none. They
        // must therefore be made before the panel and freed after it.
        panel_ = TradePanelFactory()(*hub, orders_.get());
        if (panel_)
            hub->AddTradeViews(&panel_->Views());
    }
    // The panel starts closed: the login's layout refresh or the dock command places it.
    constexpr platform::WPARAM kPanelClosed = 3;
    // The same message and code 3 as in CloseTradePane, but here the second parameter carries the
    // panel's address, where CloseTradePane passes 0.
    if (QObject* layout = LayoutWindow(); layout && panel_)
        platform::SendWindowMessage(layout, platform::msg::TradePanelLayout, kPanelClosed,
                                    reinterpret_cast<platform::LPARAM>(panel_->Panel()));
    // The hub is given the address of a member of this object, so DestroyWindows has to remove it
    // again while both still exist.
    if (AccountSummaryWindow())
        hub->AddTradeViews(&accountViews_);
    if (!miniMode_ && MiniModeWindowFactory()) {
        miniMode_ = MiniModeWindowFactory()(TradingModule().owner.data());
        if (miniMode_)
            miniMode_->SetShown(false);
    }
}

QObject* TradeModuleWindows::LayoutWindow()
{
    ITradePanelLayoutWindow* layout = TradePanelLayoutWindow();
    return layout ? layout->Window() : nullptr;
}

int TradeModuleWindows::TradePanelLayoutMode()
{
    ITradePanelLayoutWindow* layout = TradePanelLayoutWindow();
    return layout ? layout->State() : 0;
}

QObject* TradeModuleWindows::TradePanel() { return panel_ ? panel_->Panel() : nullptr; }

void TradeModuleWindows::SelectTradePanelTab(int tab)
{
    if (panel_)
        panel_->SelectTab(tab);
}

bool TradeModuleWindows::TradePanelVisible() { return panel_ && panel_->IsVisible(); }

void TradeModuleWindows::CentreTradePanelOnOwner()
{
    if (panel_)
        panel_->CentreOnOwner();
}

void TradeModuleWindows::ShowTradePanelScrolled()
{
    if (panel_)
        panel_->ShowScrolled();
}

void TradeModuleWindows::ReadTradePanelFloatSize()
{
    if (panel_)
        panel_->ReadFloatSize();
}

void TradeModuleWindows::BringTradePanelToTop()
{
    if (panel_)
        panel_->BringToTop();
}

void TradeModuleWindows::ShowTradePanelCentred()
{
    if (panel_)
        panel_->ShowCentred();
}

void TradeModuleWindows::ShowSwapReportCentred()
{
    // A report that is already shown is left alone, so a repeated command does not centre it
    // again.
    if (ISwapReportWindow* report = SwapReportWindow(); report && !report->IsShown())
        report->ShowCentred();
}

void TradeModuleWindows::CloseTradePane()
{
    constexpr platform::WPARAM kClosePane = 3;
    if (QObject* layout = LayoutWindow())
        platform::PostWindowMessage(layout, platform::msg::TradePanelLayout, kClosePane, 0);
}

// Each set of views leaves the hub before its owner is freed, or the hub would keep a dangling
// pointer. The panel goes before the order windows it was given, and hub_ is cleared only after
// the last removal. A second call finds hub_ null and skips the removals.
void TradeModuleWindows::DestroyWindows()
{
    if (hub_)
        hub_->RemoveTradeViews(&accountViews_);
    if (panel_ && hub_)
        hub_->RemoveTradeViews(&panel_->Views());
    panel_.reset();
    if (orders_ && hub_)
        hub_->RemoveTradeViews(&orders_->Views());
    orders_.reset();
    hub_ = nullptr;
    statusBox_.reset();
    waitingBox_.reset();
    miniMode_.reset();
    ReleaseScrollBarSkin();
}

void TradeModuleWindows::ShowWaitingBox(bool show)
{
    if (!show) {
        if (waitingBox_)
            waitingBox_->hide();
        return;
    }
    // The box is made at the first request and its parent is chosen then. If the owner is hidden
    // at that moment, the box stays without a parent and keeps centring on the screen.
    if (!waitingBox_)
        waitingBox_ = std::make_unique<CDlgWaiting>(OwnerWidget());
    // Centred again at each showing, because the owner may have moved since the last one.
    waitingBox_->CenterOnOwner();
    waitingBox_->show();
}

bool TradeModuleWindows::AskOkCancel(const QString& text, const QString& caption)
{
    return ConfirmQuestion(text, caption);
}

// The leading :: selects the free function; without it this method would call itself without end.
void TradeModuleWindows::OpenLink(const QString& url) { ::OpenLink(url); }

void TradeModuleWindows::ShowMessageBox(const QString& text)
{
    // Recorded before the modal check, so shownTexts also holds texts whose box was never run.
    shownTexts_.push_back(text);
    IMessageBoxService* box = GetAppServices().messageBox;
    if (modal_ && box)
        box->DoModal(text, QString(), 0, OwnerWidget(), QString(), QString());
}

// Passes the question icon without the OK/Cancel bit and drops the answer; ConfirmQuestion is the
// variant that returns one.
void TradeModuleWindows::ShowQuestionBox(const QString& text, const QString& caption)
{
    shownTexts_.push_back(text);
    IMessageBoxService* box = GetAppServices().messageBox;
    if (modal_ && box)
        box->DoModal(text, caption, kQuestionIcon, OwnerWidget(), QString(), QString());
}

bool TradeModuleWindows::ConfirmQuestion(const QString& text, const QString& caption)
{
    shownTexts_.push_back(text);
    IMessageBoxService* box = GetAppServices().messageBox;
    // True needs all three: modal boxes switched on, a message box service, and an answer of 1.
    // With no box to ask through, the question counts as declined, so callers must treat false as
    // "do not go on".
    return modal_ && box &&
           box->DoModal(text, caption, kOkCancel | kQuestionIcon, OwnerWidget(), QString(), QString()) == kFirstButton;
}

void TradeModuleWindows::ShowWarningBox(const QString& text, const QString& caption)
{
    shownTexts_.push_back(text);
    IMessageBoxService* box = GetAppServices().messageBox;
    if (modal_ && box)
        box->DoModal(text, caption, kWarningIcon, OwnerWidget(), QString(), QString());
}

bool TradeModuleWindows::StatusBoxVisible() { return statusBox_ && statusBox_->isVisible(); }

void TradeModuleWindows::ShowStatusBoxAtRightEdge()
{
    if (statusBox_)
        statusBox_->ShowAtRightEdge();
}

void TradeModuleWindows::HideStatusBox()
{
    if (statusBox_)
        statusBox_->hide();
}

void TradeModuleWindows::RepaintStatusBox()
{
    if (statusBox_)
        statusBox_->Relayout();
}

int TradeModuleWindows::ForeignDialogCount() { return static_cast<int>(ForeignDialogs().size()); }

void TradeModuleWindows::CloseForeignDialogs()
{
    // ForeignDialogs returns its own list, so hiding dialogs does not disturb the loop. The
    // static_cast relies on IsForeignDialog having checked for QDialog already. reject() ends each
    // dialog as if it had been cancelled.
    for (QWidget* w : ForeignDialogs())
        static_cast<QDialog*>(w)->reject();
}

void TradeModuleWindows::ApplyMiniMode(bool on)
{
    if (statusBox_)
        SetStaysOnTop(statusBox_.get(), on);
    // The owner is cast directly rather than taken from OwnerWidget, which returns null for a
    // hidden widget: leaving the mini mode could then never show the main window again.
    if (QWidget* owner = qobject_cast<QWidget*>(TradingModule().owner.data()))
        owner->setVisible(!on);
    if (miniMode_)
        miniMode_->SetShown(on);
    if (IAccountSummaryWindow* account = AccountSummaryWindow())
        account->SetTopmost(on);
    if (ILiveRoomPopup* liveRoom = LiveRoomPopup())
        liveRoom->SetTopmost(on);
    if (ISwapReportWindow* report = SwapReportWindow())
        report->SetTopmost(on);
}

void TradeModuleWindows::OpenOrderDialog(const OrderDialogParams& params)
{
    if (orders_)
        orders_->OpenOrderDialog(params);
}

void TradeModuleWindows::OpenModifyOrder(const QMR7_DATA_ORDER& copy, int kind)
{
    if (orders_)
        orders_->OpenModifyOrder(copy, kind);
}

void TradeModuleWindows::ShowStopsDialog(const QMR7_CHICANG_INDENT& copy, int kind)
{
    if (orders_)
        orders_->ShowStopsDialog(copy, kind);
}

void TradeModuleWindows::ShowCloseDialog(const QMR7_CHICANG_INDENT& row)
{
    if (orders_)
        orders_->ShowCloseDialog(row);
}

bool TradeModuleWindows::AnyRequestDialogSubmitting() { return orders_ && orders_->AnyRequestDialogSubmitting(); }

void TradeModuleWindows::ShowBusyRequestDialog()
{
    if (orders_)
        orders_->ShowBusyRequestDialog();
}

void TradeModuleWindows::ReloadTexts()
{
    if (orders_)
        orders_->ReloadTexts();
    if (panel_)
        panel_->ReloadTexts();
    if (statusBox_) {
        statusBox_->TradeWindow()->ChangeLange();
        statusBox_->Relayout();
    }
    if (IAccountSummaryWindow* account = AccountSummaryWindow())
        account->UpdateLangText();
    if (ISwapReportWindow* report = SwapReportWindow())
        report->UpdateLangText();
}

// Hides and empties the windows but frees none of them, so they can serve the next login. The
// tiles removed here are built again by ShowTradeWindow.
void TradeModuleWindows::CloseTradeWindows()
{
    CloseForeignDialogs();
    if (orders_)
        orders_->HideAll();
    if (IAccountSummaryWindow* account = AccountSummaryWindow())
        account->HideWindow();
    if (ILiveRoomPopup* liveRoom = LiveRoomPopup())
        liveRoom->HideWindow();
    if (ISwapReportWindow* report = SwapReportWindow())
        report->HideWindow();
    if (panel_)
        panel_->ResetPanel();
    if (statusBox_) {
        statusBox_->TradeWindow()->hide();
        statusBox_->TradeWindow()->RemoveAllTradeWnd();
    }
}

void TradeModuleWindows::SetSvrTime(uint64_t ms)
{
    if (!statusBox_)
        return;
    CPelmoraWnd* wnd = statusBox_->TradeWindow();
    wnd->SetSvrTime(ms);
    // The clock ticks twice a second: the tiles follow the latest prices with it.
    const CTradeData* data = GetTradeData();
    // Each item is a copy, so a changed price reaches the window only through SetTradeWnd. The
    // store's bid is the tile's sell price and its ask the buy price. With a tile at 10/12 and a
    // product at 11/12, the bid differs and the tile is set to 11/12; equal prices cause no
    // update. A tile whose product is no longer found keeps its last prices.
    for (TradeWndItem item : wnd->TradeWnds()) {
        const TradeProduct* p = data->FindProductByCode(item.product);
        if (p && (p->bid != item.sell || p->ask != item.buy)) {
            item.sell = p->bid;
            item.buy = p->ask;
            wnd->SetTradeWnd(item);
        }
    }
}

void TradeModuleWindows::ShowAccountDialog()
{
    // The window is made at its first call: filled before it is seen.
    if (IAccountSummaryWindow* account = AccountSummaryWindow()) {
        account->UpdateAccountInfo();
        account->ShowCentred();
    }
}

// The window is looked up at each call instead of being stored, so these views hold no pointer
// that could go stale.
void TradeModuleWindows::AccountSummaryViews::UpdateAccountDialog()
{
    if (IAccountSummaryWindow* account = AccountSummaryWindow())
        account->UpdateAccountInfo();
}

void TradeModuleWindows::AccountSummaryViews::ApplyTradeSkin()
{
    if (IAccountSummaryWindow* account = AccountSummaryWindow())
        account->UpdateSkinColors();
}

void TradeModuleWindows::ShowTradeWindow()
{
    if (!statusBox_)
        return;
    CPelmoraWnd* wnd = statusBox_->TradeWindow();
    const CTradeData* data = GetTradeData();
    // The tiles are built from nothing, so a product that has left the store leaves no tile
    // behind. Sorting waits until all are in, and the window is shown only once it is complete.
    wnd->RemoveAllTradeWnd();
    for (const auto& [code, product] : data->ProductsByCode()) {
        const std::string key = code.toStdString();
        wnd->SetTradeWnd(
            {code, data->GetProductShowName(key), data->GetProductDigits(key), product->bid, product->ask});
    }
    wnd->SortAllTradeWnd();
    wnd->show();
}

// The text is loaded once, so the log and the login window carry the same wording. Without a frame
// service the call ends after the log entry and the hiding of the status box.
void TradeModuleWindows::BackToLogin(int textId)
{
    const QString text = LoadTextRes(textId);
    WriteLogText(1, QStringLiteral("Trade session back to login: %1").arg(text));
    HideStatusBox();
    // The frame's re-login: the session reset, the workspace hidden and the
    // login window shown with the text.
    if (IMainFrameService* frame = GetAppServices().mainFrame)
        frame->ShowReLoginDlg(text);
}
