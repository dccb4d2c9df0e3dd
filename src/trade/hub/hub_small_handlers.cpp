/*
 * Routes the hub's posted messages, copy-data commands and status-box buttons to the trade
 * module's windows. The object hooks itself into the hub when constructed and unhooks when
 * destroyed, so the hub has to outlive it. Window work goes through TradeModuleUi(), while the
 * mini mode and the language live in the shared TradingModule() state, which is updated before the
 * windows are told to follow it.
 */
#include "trade/hub/hub_small_handlers.h"

#include "trade/hub/session_hub.h"
#include "trade/hub/trading_module.h"
#include "trade/store/trade_data.h"

#include "app/config/client_config.h"
#include "app/lang/lang_public.h"
#include "app/log/log_writer.h"
#include "data/market_stores.h"
#include "libs/langtext/text_res.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {

constexpr int kTextNotLoggedIn = 32024;
constexpr int kTextLinkDown = 60754;
constexpr int kTextMiniModeCaption = 31018;

bool LoggedInNow(const CPelmoraDlg* hub) { return hub && hub->sessionState(0) == LoggedIn; }

}  // namespace

HubSmallHandlers::HubSmallHandlers(CPelmoraDlg* hub) : hub_(hub)
{
    // The hook captures this object by pointer, which is why the destructor has to replace it with
    // an empty one.
    hub_->SetMessageHook([this](const platform::WindowMessage& m) { return OnMessage(m); });
}

HubSmallHandlers::~HubSmallHandlers() { hub_->SetMessageHook({}); }

bool HubSmallHandlers::OnMessage(const platform::WindowMessage& m)
{
    // The cast gives null for a missing payload or one of another type. A text message is then
    // swallowed without a box, and a product message goes on with an empty code.
    const auto* text = dynamic_cast<const platform::ValuePayload<QString>*>(m.payload);
    switch (m.message) {
    case kHubShowText:
        if (text)
            TradeModuleUi().ShowMessageBox(text->value);
        return true;
    case kHubIgnored:
        return true;
    case kHubOpenProduct:
        OpenOrderDialogForProduct(text ? text->value : QString());
        return true;
    default:
        return false;
    }
}

void HubSmallHandlers::OpenOrderDialogForProduct(const QString& product)
{
    // The checks run from login to busy request to link, and the first that fails gives its own
    // message and ends the call. The link is tested before the empty code, so a dead link is
    // reported even when no product came with the message.
    if (!LoggedInNow(hub_)) {
        PostHubText(kTextNotLoggedIn);
        return;
    }
    if (!IsNoRequestBusy()) {
        ShowBusyRequestDialog();
        return;
    }
    if (!CheckTradeLinked() || product.isEmpty())
        return;
    if (!GetTradeData()->IsOpenAllowed(product.toStdString(), nullptr))
        return;
    OrderDialogParams params;
    params.symbolName = product;
    TradeModuleUi().OpenOrderDialog(params);
}

void HubSmallHandlers::OnCopyData(int command)
{
    ITradeModuleUi& ui = TradeModuleUi();
    switch (command) {
    case 0:
        // The hub's exit: logged out at once, then the module (and this
        // object with it) goes once this call has returned.
        hub_->LogoutAndReset();
        ui.HideStatusBox();
        // Destroying the module here would delete this object while its own method is still
        // running, so the call is queued for the event loop.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { DestroyTradingModule(); }, Qt::QueuedConnection);
        break;
    case 1:
        if (!ui.StatusBoxVisible())
            ui.ShowStatusBoxAtRightEdge();
        break;
    case 3:
        if (!LoggedInNow(hub_))
            PostHubText(kTextNotLoggedIn);
        break;
    case 4:
        ui.ShowTradePanelCentred();
        break;
    case 5:
        ui.ShowSwapReportCentred();
        break;
    default:
        break;  // 2 and anything else: nothing
    }
}

void HubSmallHandlers::OnStatusBoxButton(int button)
{
    ITradeModuleUi& ui = TradeModuleUi();
    switch (button) {
    case kButtonClose:
        // Outside the mini mode the close button only hides the box; in the mini mode it closes
        // the owner window, queued so that this handler finishes first.
        if (!TradingModule().miniMode)
            ui.HideStatusBox();
        else if (QObject* owner = TradingModule().owner)
            QMetaObject::invokeMethod(owner, "close", Qt::QueuedConnection);  // the main window's close
        break;
    case kButtonTradePanel:
        if (LoggedInNow(hub_))
            ui.ShowTradePanelCentred();
        break;
    case kButtonReport:
        if (LoggedInNow(hub_))
            ui.ShowReportView();
        break;
    case kButtonAccount:
        if (LoggedInNow(hub_))
            ui.ShowAccountDialog();
        break;
    case kButtonMiniMode:
        SwitchMiniMode(TradingModule().miniMode ? 0 : 1);
        break;
    case kButtonExpand:
        expanded_ = !expanded_;
        break;
    default:
        break;
    }
    ui.RepaintStatusBox();
}

bool HubSmallHandlers::CheckTradeLinked()
{
    // The state is loaded once so that both comparisons see the same value.
    const int state = GetState()->m_nQuoteState.load();
    if (state == 1 || state == 3)
        return true;
    PostHubText(kTextLinkDown);
    return false;
}

bool HubSmallHandlers::IsNoRequestBusy() { return !TradeModuleUi().AnyRequestDialogSubmitting(); }

void HubSmallHandlers::ShowBusyRequestDialog() { TradeModuleUi().ShowBusyRequestDialog(); }

void HubSmallHandlers::CloseOtherDialogs() { TradeModuleUi().CloseForeignDialogs(); }

bool HubSmallHandlers::SwitchMiniMode(int mode)
{
    ITradeModuleUi& ui = TradeModuleUi();
    // Open foreign dialogs block entering only; leaving goes through whatever is open.
    if (mode == 1 && ui.ForeignDialogCount() > 0) {
        ui.ShowQuestionBox(QStringLiteral("请先关闭提示窗口,再进行切换！"), LoadTextRes(kTextMiniModeCaption));
        return false;
    }
    TradingModuleState& m = TradingModule();
    m.miniMode = mode == 1;
    ui.ApplyMiniMode(m.miniMode);
    if (m.owner)
        platform::PostWindowMessage(m.owner, kMainMiniModeSwitched, m.miniMode ? 0 : 1, 0);
    ui.RepaintStatusBox();
    return true;
}

void HubSmallHandlers::ApplyLanguage()
{
    TradingModuleState& m = TradingModule();
    // The index is the input here: the code, the link language and the text resource are all
    // derived from it, so the caller sets languageIndex first. The text resource switches before
    // the windows reload their texts.
    m.languageCode = LanguageCodeForIndex(m.languageIndex);
    if (CClientConfig* config = GetClientConfig())
        config->SetLinkLanguageFromUi(m.languageIndex);
    CTextRes::GetInstance()->SetLangType(m.languageIndex);
    TradeModuleUi().ReloadTexts();
    TradeModuleUi().RepaintStatusBox();
    if (IAccountReportViews* views = AccountReportViews()) {
        views->ReloadReports();
        views->RefreshMessageCenter();
    }
}

void HubSmallHandlers::ReconnectWithChosenServers(bool chosenServersSet)
{
    if (!chosenServersSet)
        return;
    // The old session is ended before the login state and server count are taken again, so the new
    // login starts from the newly chosen servers.
    hub_->LogoutAndReset();
    hub_->PassLoginUiState();
    hub_->ReadServerCount();
    hub_->StartLogin(false);
}
