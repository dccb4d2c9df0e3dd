// What the login dialog makes of a phone login's answer: an error box, the
// choice of the real or demo environment with the phone as login name, a
// password confirmation that binds the phone's accounts, or the login with
// the account the configuration centre chose; and the bindings' results.
#include "login/login_dialog.h"

#include "app/config/config.h"
#include "app/config/user_accounts.h"
#include "app/gui/morante_app.h"
#include "app/lang/lang_public.h"
#include "app/log/log_writer.h"
#include "libs/clientstore/client_store.h"
#include "login/binding_dialogs.h"
#include "login/config_centre_request.h"
#include "login/real_demo_logic.h"
#include "trade/hub/account_switch_request.h"

namespace {
constexpr int kPhoneTextChooseEnvironment = 64651;
constexpr int kPhoneTextCaption = 43126;  // module text
constexpr int kPhoneTextRealButton = 7160;
constexpr int kPhoneTextDemoButton = 7163;
constexpr int kPhoneTextManyAccounts = 64654;
constexpr int kPhoneTextWrongPassword = 26060;
constexpr int kPhoneTextCannotLogIn = 64678;
constexpr int kPhoneTextBindFailed = 64657;
constexpr uint32_t kPhoneBoxExclamation = 0x30;

QString PhoneText(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

void CDlgLogin::SelectPhoneLoginEnvironment(int real)
{
    CConfig* config = GetConfig();
    // The flag has the opposite sense: real is 1 for the real environment, while SetEnvironment
    // gets true for demo.
    config->SetEnvironment(real == 0);
    // The environment has its own trade-server list.
    config->LoadTradeServers();
    // Comes after the load, so that it works on the new environment's list.
    TakeTradeServerCount();
}

namespace {
// An account login with the account the phone's answer or binding chose,
// in that account's local store.
void LogInToPhoneAccount(CDlgLogin& dialog, int real, const QString& account, const QString& password, bool openStore)
{
    // Off when the phone's answer has loginByPhone 0; a binding's result always asks for it.
    if (openStore)
        CClientStore::GetInstance()->OpenDb(account);
    CRealDemoLogic& logic = CRealDemoLogic::Instance();
    const QString phone = logic.GetPhone();
    logic.SetLoginInfo(phone, account, password, real, 1);
    // Mode 0 goes with an account as login name; the path where the user picks the environment
    // passes 1 and logs in with the phone.
    logic.SetLoginMode(0, phone);
    dialog.StartLogin(real, account, password);
}
}  // namespace

// Sorts the answer in three stages. A failed query ends in an error box or in the user's choice of
// environment; then the situation may ask for a confirmation or refuse; then the status may still
// refuse. An answer that passes all three and names a valid account goes on to the login. The
// paths that give up take the progress display down first.
void CDlgLogin::OnPhoneLoginResult(const PhoneLoginResult* result)
{
    if (!result) {
        ShowProgress(false);
        return;
    }
    // A copy, so nothing below depends on the pointer staying valid while the modal boxes run
    // their event loops.
    const PhoneLoginResult r = *result;
    WriteLog(1, "[realdemo] login::executelogin status=%d", r.status);
    const QString account = PhoneText(r.account);
    const QString password = PhoneText(r.password);
    CRealDemoLogic& logic = CRealDemoLogic::Instance();

    if (r.queryResult != 0) {
        const QString code = PhoneText(r.errorCode);
        // Without an error code, or when the code formats to an empty text, control falls through
        // to the choice of environment.
        const QString text = code.isEmpty() ? QString() : FormatBindError(code, PhoneText(r.errorMessage));
        if (!text.isEmpty()) {
            ShowProgress(false);
            ShowMessageBox(text);
            return;
        }
        // The centre could not tell: the user picks the environment and the
        // phone itself is the login name.
        const int choice = ShowMessageBoxForWindow(LoadTextRes(kPhoneTextChooseEnvironment), LoadLangString(kPhoneTextCaption),
                                                   this, LoadTextRes(kPhoneTextRealButton), LoadTextRes(kPhoneTextDemoButton));
        // 1 is the real button and 2 the demo button; any other answer, such as a closed box, ends
        // the attempt.
        if (choice != 1 && choice != 2) {
            ShowProgress(false);
            return;
        }
        const int real = choice == 1 ? 1 : 0;
        const QString phone = logic.GetPhone();
        SelectPhoneLoginEnvironment(real);
        logic.SetLoginInfo(phone, account, password, real, 1);
        logic.SetLoginMode(1, phone);
        StartLogin(real, phone, password);
        return;
    }

    // The answer's environment holds unless situation 4108 or 4114 sets it to real below.
    int real = r.environment;
    switch (r.situation) {
    case 4103:
    case 4105:
    case 4107:
        // With both passwords matching there is nothing to confirm: the break leads on to the
        // status checks.
        if (r.realPasswordMatches && r.demoPasswordMatches)
            break;
        {
            CDlgConfirmPwd confirm(this, this);
            confirm.SetRealAccount(PhoneText(r.realAccount));
            confirm.SetDemoAccount(PhoneText(r.demoAccount));
            confirm.SetSituation(r.situation);
            confirm.SetPromptKind(0);
            // False for 4107, true for 4103 and 4105.
            confirm.SetBindReal(r.situation != 4107);
            confirm.SetReportReal(true);
            confirm.OnInitDialog();
            // On acceptance the progress display stays up, because the login goes on in
            // OnBindingResult once the binding's result arrives.
            if (confirm.exec() != QDialog::Accepted) {
                ShowProgress(false);
                SetStatusText(QString());
            }
        }
        return;
    case 4108:
    case 4114:
        // Both passwords fit, so either environment would do, and the real one is taken whatever
        // the answer named.
        if (r.realPasswordMatches && r.demoPasswordMatches) {
            real = 1;
            break;
        }
        ShowProgress(false);
        ShowMessageBox(LoadTextRes(kPhoneTextCannotLogIn), kPhoneBoxExclamation, this);
        return;
    case 4110:
    case 4112:
    case 4113:
        ShowProgress(false);
        ShowMessageBox(LoadTextRes(kPhoneTextCannotLogIn), kPhoneBoxExclamation, this);
        return;
    default:
        break;
    }

    // Reached when the situation did not settle the matter; a status not listed here goes on to
    // the account check.
    switch (r.status) {
    case 512:
        ShowProgress(false);
        SetStatusText(LoadTextRes(kPhoneTextManyAccounts));
        return;
    case 2048:
        ShowProgress(false);
        SetStatusText(QStringLiteral("%1 %2").arg(LoadTextRes(kPhoneTextWrongPassword), PhoneText(r.errorCode)));
        return;
    case 4096:
        ShowProgress(false);
        ShowMessageBox(LoadTextRes(kPhoneTextCannotLogIn), kPhoneBoxExclamation, this);
        return;
    default:
        break;
    }
    // The account names a folder and a store: one the account rule refuses goes no further.
    if (account.isEmpty() || !IsValidUserName(account)) {
        WriteLog(1, "[realdemo] login::executelogin no usable account");
        ShowProgress(false);
        return;
    }
    // As on the other paths, the environment and its server list are in place before StartLogin
    // runs.
    SelectPhoneLoginEnvironment(real);
    LogInToPhoneAccount(*this, real, account, password, r.loginByPhone != 0);
}

// A non-zero wParam means the binding failed. The payload's type differs between the two cases: a
// BindCustomerResult for a failure, a SwitchLoginRequest for a success.
void CDlgLogin::OnBindingResult(const platform::WindowMessage& m)
{
    if (m.wParam != 0) {
        ShowProgress(false);
        // The cast gives null for a missing payload or one of another type, and the general
        // failure text is shown instead.
        const auto* failed = dynamic_cast<const BindCustomerResult*>(m.payload);
        SetStatusText(failed ? PhoneText(failed->errorMessage) + PhoneText(failed->errorCode)
                             : LoadTextRes(kPhoneTextBindFailed));
        return;
    }
    const auto* request = dynamic_cast<const SwitchLoginRequest*>(m.payload);
    if (!request)
        return;
    // The same account rule as for the phone's answer, applied before the name reaches OpenDb.
    if (request->account.isEmpty() || !IsValidUserName(request->account)) {
        ShowProgress(false);
        return;
    }
    const int real = request->real ? 1 : 0;
    SelectPhoneLoginEnvironment(real);
    LogInToPhoneAccount(*this, real, request->account, request->password, true);
}
