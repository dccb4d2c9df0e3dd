/*
 * Turns the trade hub's login progress into messages for the login dialog. The hub calls
 * SetLoginStep and SetLoginUiState; these update the stored status, state and countdown, then post
 * to the window named in the current-user record. The account and password travel the other way:
 * SetLoginFields stores them and the hub reads them back through the view interface. A timer
 * drives the re-login countdown, which changes only the text and does not log in itself.
 */
#include "login/trade_login_relay.h"

#include "app/common/login_user.h"
#include "app/lang/lang_public.h"
#include "app/log/log_writer.h"
#include "login/login_dialog.h"
#include "login/real_demo_logic.h"
#include "platform/window_message.h"
#include "trade/hub/trade_result_texts.h"

#include <QRandomGenerator>

#include <memory>

namespace {

constexpr int kTextConnecting = 7009;
constexpr int kTextConnectFailed = 7012;
constexpr int kTextTradeLoggingIn = 7021;
constexpr int kTextLoginFailed = 23230;
constexpr int kTextNoServerAnswered = 23239;
constexpr int kTextLoginRefused = 23248;
constexpr int kTextCountdown = 23221;

// WM_USER+107 codes.
constexpr platform::WPARAM kProgressText = 0;
// The two text codes carry the text as payload and 0 as value; the other two carry their value and
// no payload.
constexpr platform::WPARAM kErrorText = 1;
constexpr platform::WPARAM kLoggedIn = 2;
constexpr platform::WPARAM kUiState = 3;

void PostToLoginDialog(platform::WPARAM code, platform::LPARAM value,
                       std::unique_ptr<platform::MessagePayload> payload = nullptr)
{
    // The window and message number are looked up for each post, so a newly registered window gets
    // the next one. Without a window the payload is simply freed.
    CLoginUser* user = GetLoginUser();
    if (user->notifyWindow)
        platform::PostWindowMessage(user->notifyWindow, static_cast<uint32_t>(user->notifyMessage), code, value,
                                    std::move(payload));
}

// The login dialog the trade session reports to.
CDlgLogin* LoginDialog() { return dynamic_cast<CDlgLogin*>(GetLoginUser()->notifyWindow.data()); }

}  // namespace

CLoginDlg::CLoginDlg() : m_random([] { return static_cast<int>(QRandomGenerator::global()->bounded(1 << 15)); })
{
    setObjectName(QStringLiteral("tradeLoginRelay"));
}

CLoginDlg::~CLoginDlg() = default;

void CLoginDlg::SetLoginStatusText(const QString& text, int isError)
{
    // Stored before posting, so StatusText is right even when no window is registered.
    m_strStatus = text;
    PostToLoginDialog(isError ? kErrorText : kProgressText, 0,
                      std::make_unique<platform::ValuePayload<QString>>(text));
}

// States 1, 2, 2 post UI state 1, then logged-in and UI state 2, then UI state 2 alone. State 3 is
// stored but not posted, and a 2 after it counts as a new login again. Unknown states change
// nothing.
void CLoginDlg::SetLoginUiState(int state)
{
    switch (state) {
    case 0:
    case 3:
        m_bLoggingIn = false;
        break;
    case 1:
        m_bLoggingIn = true;
        break;
    // Leaves the logging-in flag as it was; only 0 and 3 clear it.
    case 2:
        break;
    default:
        return;
    }
    // Logged in is news once: the hub passes its state again after changes
    // of its own, and the dialog would start a second market-data test.
    const bool newlyLoggedIn = state == 2 && m_nUiState != 2;
    m_nUiState = state;
    if (newlyLoggedIn)
        PostToLoginDialog(kLoggedIn, 1);
    if (state != 3)
        PostToLoginDialog(kUiState, state);
}

void CLoginDlg::SetLoginStep(int session, int step, int code)
{
    // Steps 2 to 12 count for session 0 only. Steps 0, 1 and 13 are taken from any session.
    if (step >= 2 && step <= 12 && session != 0)
        return;
    switch (step) {
    case 0:
    case 1:
        StopCountdown();
        SetLoginStatusText(QString(), 0);
        break;
    case 2:
        SetLoginStatusText(LoadTextRes(kTextConnecting), 0);
        break;
    case 4:
        // The code doubles as the error flag: 0 sends the text as progress, any other value as an
        // error.
        SetLoginStatusText(LoadTextRes(kTextConnectFailed), code);
        break;
    case 5:
        SetLoginStatusText(LoadTextRes(kTextTradeLoggingIn), 0);
        break;
    case 7:
        SetLoginStatusText(FormatTradeError(code), 1);
        break;
    case 8:
        SetLoginStatusText(LoadTextRes(kTextLoginFailed), 1);
        break;
    case 9:
        SetLoginStatusText(LoadTextRes(kTextNoServerAnswered), 1);
        break;
    case 12:
        SetLoginStatusText(LoadTextRes(kTextLoginRefused), 1);
        break;
    case 13: {
        m_nCountdown = kCountdownStart;
        m_bCountdownRunning = true;
        // One pace per countdown, between half a second and just under five.
        const int period = 500 + (m_random() & 0x7fff) % 4500;
        // The mask keeps a negative random number from giving a negative remainder. For example
        // 32767 % 4500 = 1267, a tick every 1767 ms.
        m_timers.Set(kTimerCountdown, period);
        break;
    }
    default:
        break;  // 3, 6, 10, 11: nothing to show
    }
}

void CLoginDlg::OnCountdownTick()
{
    // A tick that comes after the countdown was stopped must not change the text.
    if (!m_bCountdownRunning)
        return;
    --m_nCountdown;
    // From 10, the first four ticks (9 to 6) show nothing, the next six show 5 down to 0.
    if (m_nCountdown <= 5) {
        SetLoginStatusText(LoadTextRes(kTextCountdown).replace(QLatin1String("%d"), QString::number(m_nCountdown)),
                           0);
    }
    // Stopped once it has shown 0: the re-login itself follows.
    if (m_nCountdown <= 0)
        StopCountdown();
}

void CLoginDlg::StopCountdown()
{
    // The count keeps its last value; only the flag tells whether it is running.
    m_bCountdownRunning = false;
    m_timers.Kill(kTimerCountdown);
}

QString CLoginDlg::PhoneLoginNumber() const
{
    CRealDemoLogic& logic = CRealDemoLogic::Instance();
    return logic.GetLoginMode() != 0 ? logic.GetPhone() : QString();
}

void CLoginDlg::OnTypeStates(int state)
{
    if (state != 0)
        return;
    if (CDlgLogin* dialog = LoginDialog())
        dialog->OnTypeStates(0);
}

void CLoginDlg::SetLoginFields(const QString& account, const QString& password)
{
    // Kept here first, so the hub can read the fields even when there is no dialog to fill.
    m_strAccount = account;
    m_strPassword = password;
    if (CDlgLogin* dialog = LoginDialog())
        dialog->FillLoginFields(account, password);
}
