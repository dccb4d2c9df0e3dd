#pragma once
// CDlgLogin: the window in which the user logs in. A frameless, translucent
// top-level window of its background picture's size, in the classic style
// (real child controls) or the new style (most widgets drawn). It keeps the
// login inputs, the remembered accounts, the language choice, the hot
// regions of its drawn elements, the progress animation and the status line.
// The submission, the state machine and the completion build on it.
// UI thread only.

#include "app/config/user_accounts.h"
#include "login/login_hot_regions.h"
#include "platform/id_timers.h"
#include "platform/window_message.h"

#include <QFont>
#include <QImage>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class CGifImage;
class CNewComboBox;
class CPngButton2;
class CPopMenuWnd;
class CSkinButtonEx;
class CSkinEdit;
class QCheckBox;
class QPainter;
struct PhoneLoginResult;

enum class LoginDialogStyle { FromConfig, Classic, New };

// Periods of the login's timers; tests scale them down.
struct LoginTimings {
    int dictionaryWaitMs = 60000;   // timer 103
    int marketTestWaitMs = 120000;  // timer 105
    int reloginDelayMs = 10000;     // timer 106
};

class CDlgLogin : public platform::MessageWindow<QWidget> {
public:
    static constexpr uint32_t kLoginClickMessage = platform::WM_USER + 102;  // wParam 888 the guest link
    static constexpr uint32_t kMarketServersTestedMessage = platform::WM_USER + 101;  // wParam 2 tested, 3 completed
    static constexpr uint32_t kCloseRequestMessage = platform::WM_USER + 103;
    static constexpr uint32_t kLanguageChosenMessage = platform::WM_USER + 105;
    static constexpr uint32_t kArmReloginMessage = platform::WM_USER + 106;
    static constexpr uint32_t kMinButtonMessage = platform::WM_USER + 6457;    // does nothing
    static constexpr uint32_t kCloseButtonMessage = platform::WM_USER + 6459;  // does nothing
    static constexpr uint32_t kNetworkButtonMessage = platform::WM_USER + 6461;  // does nothing
    static constexpr uint32_t kShowAccountControlsMessage = platform::WM_USER + 7788;
    static constexpr uint32_t kAdNoticeMessage = platform::WM_USER + 9400;
    static constexpr uint32_t kDeleteAccountMessage = platform::WM_USER + 12500;  // wParam the item
    static constexpr uint32_t kAccountChangedMessage = platform::WM_USER + 12501;
    // Server lists for the user (the UTF-8 XML text as a ValuePayload<QByteArray>).
    static constexpr uint32_t kLoginServerListMessage = platform::WM_USER + 2000;
    static constexpr uint32_t kMarketServerListMessage = platform::WM_USER + 2001;
    static constexpr uint32_t kUserServerListMessage = platform::WM_USER + 2002;  // no payload: no list
    // The version download ended (lParam 102) or started (lParam 0).
    static constexpr uint32_t kVersionInfoMessage = platform::WM_USER + 200;

    static constexpr int kAccountComboId = 890;
    static constexpr int kRememberBoxId = 896;
    static constexpr int kPasswordEditId = 1076;
    static constexpr int kLoginButtonId = 100001;
    static constexpr int kExitButtonId = 100002;
    static constexpr int kLanguageMenuId = 100003;
    static constexpr int kMinButtonId = 7480;
    static constexpr int kCloseButtonId = 7482;
    static constexpr int kNetworkButtonId = 7484;
    static constexpr int kGuestLoginCode = 888;
    // The account and the password take at most this many characters.
    static constexpr int kMaxInputLength = 64;
    // Login timers.
    static constexpr int kTimerDictionaryWait = 103;
    static constexpr int kTimerMarketTestWait = 105;
    static constexpr int kTimerRelogin = 106;
    static constexpr int kTimerStartLog = 1000;
    static constexpr int kStartLogDelayMs = 10;
    // The version answer's request type.
    static constexpr int kVersionInfoRequest = 102;
    // Quote-server states of the connection store.
    static constexpr int kQuoteAcceptsLogin = 1;
    static constexpr int kQuoteLoggedIn = 3;
    static constexpr int kQuoteLost = 4;
    // Automatic re-logins of one run before the re-login message.
    static constexpr unsigned kMaxReloginAttempts = 11;

    explicit CDlgLogin(LoginDialogStyle style = LoginDialogStyle::FromConfig);
    ~CDlgLogin() override;

    // Builds the children, reads the remembered accounts and lays the window
    // out, hidden and centred on the screen.
    void OnInitDialog();
    bool IsNewStyle() const { return m_bNewStyle; }

    // --- remembered accounts ---
    void LoadAccountCombo();
    void OnAccountChanged();
    void OnAccountEdited();
    // The delete glyph of item index was clicked: asks, then removes it.
    void OnDeleteAccount(int index);
    void OnRememberClicked();
    bool IsRememberChecked() const;
    // The environment chosen for the dialog (a re-login, a link): its
    // certificate is trusted from now on.
    void SetDemoSelected(int demo);
    int DemoSelected() const { return m_nDemo; }
    // The environment the dialog shows: the one chosen for it, else the
    // installation's default.
    bool ShownEnvironmentIsDemo() const;

    // --- language and texts ---
    void OnLanguageChosen(int index);
    void ReloadTexts();
    void LoadPhoneHint();

    // --- progress and status ---
    // Busy: the animation runs and the links are not drawn.
    void ShowProgress(bool busy);
    bool IsBusy() const { return m_bBusy; }
    void SetStatusText(const QString& text);

    // --- input ---
    // Enter: the login click.
    void OnOK();
    // The login button, Enter and the guest link (code 888).
    virtual void OnLoginClick(int code);

    // --- submission (login_submission.cpp) ---
    // 1 when the typed account and password allow a login.
    int CheckInput();
    virtual void StartLogin(int real, const QString& account, const QString& password);
    // A link's fields: filled, never started.
    void PrefillFromLink(const QString& language, const QString& accountType, const QString& loginName,
                         const QString& password);
    // The account combo and the password edit show these (an account switch).
    void FillLoginFields(const QString& account, const QString& password);
    // The demo or live environment of the account typed, as the login chose it.
    static bool IsDemoLogin(const QString& account);

    // --- phone login and bindings (phone_login_result.cpp) ---
    // WM_USER+907: the phone-account query's answer (null: progress off).
    void OnPhoneLoginResult(const PhoneLoginResult* result);
    // WM_USER+4301 / +4302: a failed binding, or a confirmed one to log in to.
    void OnBindingResult(const platform::WindowMessage& m);

    // --- state machine (login_state_machine.cpp) ---
    int OnTypeStates(int state);
    void KillLoginTimers();
    // WM_USER+107 from the trading module's login window; text is the
    // payload of codes 0 and 1 (null when none came).
    void OnTradeModuleStatus(int code, platform::LPARAM value, const QString* text);
    // WM_USER+101: 2 the frame's market-data test has results, 3 completes.
    void OnMarketServersTested(int code);
    void UseChosenMarketServer(const QString& host, int port);
    void OnDataNotice(int code, platform::LPARAM value);
    void OnTimer(int id);
    void OnArmRelogin();
    void OnReloginTick();
    // A completed login starts the count of automatic re-logins anew.
    void ResetReloginAttempts() { m_nReloginAttempts = 0; }
    // --- server lists for the user (login_server_lists.cpp) ---
    // Null text: no list. 1 when the list was taken, else 0.
    int OnLoginServerList(const QByteArray* text);
    int OnMarketServerList(const QByteArray* text);
    int OnUserServerList(const QByteArray* text);
    // --- version check and start log (login_update_check.cpp) ---
    // At initialisation: the version download and, once per process, the start log.
    void StartUpdateCheck();
    void OnVersionInfo(platform::LPARAM lParam);
    void OnStartLogTimer();
    // --- completion (login_completion.cpp) ---
    // Notice 27 or WM_USER+101 wParam 3: the hand-over to the workspace, or
    // the end of a re-login of a running one.
    virtual void OnLoginCompleted();
    // WM_USER+103 (the exit button): OnCancel.
    void OnCloseRequest() { OnCancel(); }
    // Hidden, the account combo focused, no progress; the caller shows it.
    void ResetForShow();
    // The disclaimer was declined: the guest's fields emptied, the password
    // and the remember box cleared, the selected account's record taken again.
    void ResetAccountFields();
    void SetLoginTimings(const LoginTimings& timings) { m_timings = timings; }
    int StartIndex() const { return m_nStartIndex; }
    int TradeServerCount() const { return m_nTradeServerCount; }
    int MarketTestRetried() const { return m_nMarketRetry; }
    unsigned ReloginAttempts() const { return m_nReloginAttempts; }
    bool LoginTimerRunning(int id) const { return m_timers.IsActive(id); }
    // Esc, the close region and the exit button: the main frame closes the
    // application without asking.
    virtual void OnCancel();
    void ShowAccountControls();
    void OnAdNotice(int code);

    // The caption answer of the window's non-client test.
    bool IsCaptionAt(QPoint clientPoint) const { return IsCaptionPoint(m_regions, clientPoint); }

    // What the window shows now.
    const HotRegions& Regions() const { return m_regions; }
    int HoverIndex() const { return m_nHover; }
    int LanguageIndex() const { return m_nLangIndex; }
    QString HintText() const { return m_strHint; }
    QString AccountText() const { return m_strAccount; }
    QString PasswordText() const { return m_strPassword; }
    QString StatusText() const { return m_strStatus; }
    bool DrawnRemember() const { return m_bRemember; }
    const std::vector<AccountRecord>& RememberedAccounts() const { return m_accounts; }
    CNewComboBox* AccountCombo() const { return m_pAccount; }
    CSkinEdit* PasswordEdit() const { return m_pPassword; }
    QCheckBox* RememberBox() const { return m_pRemember; }
    CPopMenuWnd* LanguageMenu() const { return m_pLangMenu.get(); }
    CPngButton2* LoginButton() const { return m_pLoginButton; }

protected:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void LoadPictures();
    void CreateChildren();
    void LayoutChildren();
    // The hot regions for the width, the links fitted to their captions.
    void LayoutRegions();
    void CreateLanguageMenu();
    void WatchInput(QWidget* widget);
    void UpdateRegion(int index);
    void ToggleLanguageMenu();
    void OnMouseMove(QPoint pos, bool onDialog);
    void OnLeftButtonUp(QPoint pos);
    bool AdvertClickable() const;
    void TakeAccountRecord(const AccountRecord* record);
    // The remembered record of that account name (password, remember box), or none.
    void TakeRememberedRecordOf(const QString& name);
    // The market-data server block from a server list; the hosts become the
    // frame's quote server text in turn.
    QByteArray BuildServerBlock(const std::vector<struct DataSourceServer>& servers);
    void ResetMainFrameData();
    // The trade-server count of the configuration and a start index in it.
    void TakeTradeServerCount();
    QString LanguageName(int index) const;
    // The first hand-over of a login: habits, settings, layouts, then the
    // disclaimer or the workspace.
    void HandOverToWorkspace();
    // The post-login disclaimer, shown centred and on top; false when there
    // is no disclaimer window.
    bool ShowDisclaimer();
    void RememberLoggedInAccount();
    // The environment a phone login's answer chose, with its trade-server list.
    void SelectPhoneLoginEnvironment(int real);

    // Painting (login_dialog_paint.cpp).
    void PaintClassic(QPainter& p);
    void PaintNewStyle(QPainter& p);
    void PaintLinksClassic(QPainter& p);
    void DrawTextIn(QPainter& p, const QRect& rect, const QString& text, int flags);

    bool m_bNewStyle = false;
    bool m_bNetworkButton = false;  // a network dialog is registered
    HotRegions m_regions{};
    int m_nHover = -1;
    int m_nLangIndex = 0;
    int m_nSelectedAccount = -1;
    int m_nDemo = 0;
    bool m_bDemoChosen = false;  // m_nDemo was chosen, not left at its start value
    bool m_bBusy = false;
    bool m_bRemember = false;
    bool m_bLoginEnable = false;
    bool m_bOnlySimplified = false;

    QString m_strAccount, m_strPassword, m_strStatus;
    QString m_strHint, m_strPhoneHint, m_strPhoneHint2;
    QString m_strAdLink, m_strAdText, m_strAdImagePath;
    QString m_regRealFirst, m_regRealSecond, m_regPwdFirst, m_regPwdSecond;
    std::vector<AccountRecord> m_accounts;

    // Pictures; a missing one stays null and is not drawn.
    QImage m_background, m_minimise, m_close, m_network, m_langButton, m_linkIcon;
    QImage m_flags[3];
    QImage m_labelAccount, m_labelPassword, m_checkbox, m_passwordBack, m_passwordBackDisabled;
    QImage m_comboBack, m_comboBackDisabled, m_passwordCue, m_comboClassicBack, m_exitStrip, m_adImage;

    QFont m_fontTitle28, m_fontArial22, m_fontSong14, m_fontSong13, m_fontSong12;
    QFont m_fontYaHei13, m_fontYaHei14;

    CNewComboBox* m_pAccount = nullptr;
    CSkinEdit* m_pPassword = nullptr;
    QCheckBox* m_pRemember = nullptr;
    CPngButton2* m_pLoginButton = nullptr;
    CSkinButtonEx* m_pExitButton = nullptr;
    CPngButton2* m_pMinButton = nullptr;
    CPngButton2* m_pCloseButton = nullptr;
    CPngButton2* m_pNetworkButton = nullptr;  // new style, while a network dialog is registered
    std::unique_ptr<CPopMenuWnd> m_pLangMenu;
    std::unique_ptr<CGifImage> m_pProgress;

    // Login attempt.
    int m_nTradeServerCount = 0;
    int m_nStartIndex = 1;
    int m_nMarketRetry = 0;
    unsigned m_nReloginAttempts = 0;  // automatic re-logins of this run
    LoginTimings m_timings;
    platform::IdTimers m_timers{[this](int id) { OnTimer(id); }};
};

// Tests: the next login dialog sends the start log as at a process start.
void ResetStartLogForTesting();

// The guest account number and password of the client configuration
// ([guest] account and password of config/ziver.ini; empty as shipped, then
// the guest link only logs). The number is never listed among the
// remembered accounts.
QString GuestAccountNumber();
QString GuestPassword();
// The guest-login flag of the application and of the connection state, kept together.
void SetGuestLogin(bool on);
// The speed-test dialog's chosen trade server: the hub's start server from
// now on, and the hub logs in to it again.
void UseChosenTradeServer(const QString& host, int port);

// Sorts remembered accounts newest first, last times compared as unsigned
// 64-bit numbers.
void SortAccountsByLastTime(std::vector<AccountRecord>& list);

// A picture of the client configuration ([PIC] key) under img/, or the
// default file there: a value naming another folder ("/", "\\" or "..") is
// refused and the default used.
QString LoginPicturePath(const char* picKey, const QString& defaultFile);
