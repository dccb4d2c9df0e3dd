// The login click: the input checks, the choice between a phone-number and
// an account-number login, the demo or live environment, the per-login
// resets, and the start of the login state machine. Also the link's
// prefill and the speed-test dialog's chosen trade server.
#include "login/login_dialog.h"

#include "app/catalogues/stock_public.h"
#include "app/config/client_config.h"
#include "app/config/config.h"
#include "app/config/user_accounts.h"
#include "app/config_blobs/config_steps.h"
#include "app/config_blobs/config_store.h"
#include "app/lang/lang_public.h"
#include "app/log/log_writer.h"
#include "data/market_stores.h"
#include "libs/clientstore/client_store.h"
#include "libs/controls/new_combo_box.h"
#include "login/config_centre_request.h"
#include "login/real_demo_logic.h"
#include "login/server_list_markers.h"
#include "platform/app_paths.h"
#include "trade/hub/hub_small_handlers.h"
#include "trade/hub/trading_module.h"
#include "trade/store/trade_data.h"
#include "ui/controls/skin_edit_menu.h"

#include <QCheckBox>
#include <QDateTime>
#include <QLineEdit>
#include <QOperatingSystemVersion>
#include <QRandomGenerator>
#include <QSysInfo>

namespace {
constexpr int kTextEnterAccount = 59990;
constexpr int kTextEnterPassword = 59987;
constexpr int kTextAccountRefused = 94008;
const QString kFavouritesBlock = QStringLiteral("自选板块");
}  // namespace

bool CDlgLogin::IsDemoLogin(const QString& account) { return IsDemoAccountNumber(account); }

void CDlgLogin::OnLoginClick(int code)
{
    CConfig* config = GetConfig();
    config->LoadTradeServers();
    config->LoadKDataLogLevel();
    SetLogLevel(config->m_nKDataLogLevel);
    WriteLog(1, "Login btn Click begin!");
    if (m_bBusy)
        return;
    const QOperatingSystemVersion os = QOperatingSystemVersion::current();
    WriteLogText(1, QStringLiteral("LocalInfo: osver=%1.%2.%3.%4[%5], CurDir=[%6]")
                        .arg(os.majorVersion())
                        .arg(os.minorVersion())
                        .arg(os.microVersion())
                        .arg(0)
                        .arg(QSysInfo::prettyProductName(), platform::InstallDir()));

    m_strAccount = m_pAccount->currentText();
    m_strPassword = m_pPassword->text();
    if (code == kGuestLoginCode) {
        m_strAccount = GuestAccountNumber();
        m_strPassword = GuestPassword();
        m_nDemo = 1;
        // The guest login is configuration: without it the link only logs.
        if (m_strAccount.isEmpty() || !IsValidUserName(m_strAccount)) {
            WriteLog(1, "Login CheckData return!");
            SetGuestLogin(false);
            return;
        }
    } else if (!CheckInput()) {
        WriteLog(1, "Login CheckData return!");
        return;
    }

    SetStatusText(QString());
    config->SetEnvironment(m_nDemo != 0);

    GetStockPublic()->LoadColumnCatalogues();
    CZiXuan& favourites = GetData()->ZiXuan();
    favourites.RemoveAll();
    favourites.AddBlock(kFavouritesBlock);

    TakeTradeServerCount();
    m_nMarketRetry = 0;

    GetServerListMarkers().backupList = false;
    config->m_nSkin = 0;  // the user's scheme comes with the completion
    if (TradingModule().hub)
        TradingModule().hub->ReadServerCount();
    GetState()->m_nTradeReconnect = 0;

    const bool phone = IsMobileNumber(m_strAccount);
    GetTradeData()->LoadTradeSetting();
    if (!m_strAccount.isEmpty() && !phone) {
        CClientStore* store = CClientStore::GetInstance();
        // Settings stored in an older format are not kept: the account starts
        // from the defaults in a new store, which this session then saves to.
        if (store->OpenDb(m_strAccount) && GetConfigStore() && LoadConfigVersion(*config) == 1) {
            WriteLog(1, "login: stored settings of an older version discarded");
            store->CloseDb();
            store->DelUserDb();
            store->OpenDb(m_strAccount);
        }
    }
    if (TradingModule().smallHandlers)
        TradingModule().smallHandlers->ApplyLanguage();

    CRealDemoLogic& logic = CRealDemoLogic::Instance();
    logic.SetCompanyId(GetClientConfig()->ReadInt(QStringLiteral("CONFIGVALUE"), QStringLiteral("login-companyid"), 1) &
                       0xFF);
    if (phone) {
        logic.SetLoginInfo(m_strAccount, QString(), m_strPassword, 1, 1);
        ShowProgress(true);
        WriteLog(1, "[realdemo] login::IsPhoneNumber %s", MaskPhone(m_strAccount.toStdString()).c_str());
        logic.LoginByPhone(m_strAccount, m_strPassword, this);
        return;
    }
    // The guest logs in to the demo environment whatever its number says.
    const bool demo = code == kGuestLoginCode || IsDemoLogin(m_strAccount);
    WriteLogText(1, QStringLiteral("[realdemo] login::IsAccountNumber %1, env=%2")
                        .arg(m_strAccount, demo ? QStringLiteral("demo") : QStringLiteral("real")));
    config->SetEnvironment(demo);
    // The account's environment may differ from the one shown: its own trade list counts.
    config->LoadTradeServers();
    TakeTradeServerCount();
    logic.SetLoginMode(0, QString());
    logic.SetLoginInfo(QString(), m_strAccount, m_strPassword, demo ? 0 : 1, 0);
    StartLogin(demo ? 0 : 1, m_strAccount, m_strPassword);
    WriteLog(1, "Login btn Click !");
}

void CDlgLogin::TakeTradeServerCount()
{
    m_nTradeServerCount = GetConfig()->m_nTradeServerCount;
    m_nStartIndex = m_nTradeServerCount > 1
                        ? static_cast<int>(QRandomGenerator::global()->bounded(m_nTradeServerCount)) + 1
                        : 1;
}

int CDlgLogin::CheckInput()
{
    const QString guest = GuestAccountNumber();
    if (!guest.isEmpty() && m_strAccount.trimmed() == guest)
        return 0;
    SetGuestLogin(false);
    m_strAccount = m_strAccount.trimmed();
    if (m_strAccount.isEmpty()) {
        SetStatusText(LoadTextRes(kTextEnterAccount));
        ShowProgress(false);
        m_pAccount->setFocus();
        return 0;
    }
    // The account names a folder and a store: a name the account rule
    // refuses goes no further.
    if (!IsValidUserName(m_strAccount)) {
        SetStatusText(LoadTextRes(kTextAccountRefused));
        ShowProgress(false);
        m_pAccount->setFocus();
        return 0;
    }
    m_strPassword = m_strPassword.trimmed();
    if (m_strPassword.isEmpty()) {
        QString text = LoadTextRes(kTextEnterPassword);
        if (m_bNewStyle)
            text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        SetStatusText(text);
        ShowProgress(false);
        m_pPassword->setFocus();
        return 0;
    }
    return 1;
}

void CDlgLogin::StartLogin(int real, const QString& account, const QString& password)
{
    // A phone number is a login name on the query-failure path: masked, as in every log line.
    WriteLogText(1, QStringLiteral("[realdemo] login::_startlogin breal=%1, account=%2")
                        .arg(real)
                        .arg(IsMobileNumber(account) ? QString::fromStdString(MaskPhone(account.toStdString())) : account));
    CRealDemoLogic& logic = CRealDemoLogic::Instance();
    const QString loginName = logic.GetLoginMode() != 0 ? logic.GetPhone() : account;
    const QString guest = GuestAccountNumber();
    if (guest.isEmpty() || loginName != guest)
        FillLoginFields(loginName, password);
    m_strAccount = loginName;
    m_strPassword = password;
    CConfig* config = GetConfig();
    config->SetEnvironment(!real);
    // The password stays in memory; a remembered one goes to the secret store.
    QString error;
    if (!config->SetCurrentUser(account, password, IsRememberChecked() ? 1 : 0, &error))
        WriteLogText(1, QStringLiteral("login: account refused: %1").arg(error));
    // The user's preferred servers, written back as they are at the session's end.
    config->LoadUserDataInfo();
    config->LoadProductTypeSettings();
    GetTradeData()->LoadTradeSetting();
    GetServerListMarkers().userServerList = false;
    OnTypeStates(0);
}

void CDlgLogin::FillLoginFields(const QString& account, const QString& password)
{
    if (!m_pAccount)
        return;
    m_pAccount->setEditText(account);
    m_pPassword->setText(password);
}

void CDlgLogin::PrefillFromLink(const QString& language, const QString& accountType, const QString& loginName,
                                const QString& password)
{
    OnLanguageChosen(language.compare(QLatin1String("zh_CN"), Qt::CaseInsensitive) == 0 ? 0 : 1);
    // The environment list of this client is empty: the account type only
    // decides the demo choice.
    SetDemoSelected(accountType.toLower().startsWith(QLatin1String("real")) ? 0 : 1);
    m_strAccount = loginName;
    m_strPassword = password;
    FillLoginFields(loginName, password);
    // A link's fields are never logged and never start the login.
    WriteLog(1, "login: link account applied");
}

void UseChosenTradeServer(const QString& host, int port)
{
    CConfig* config = GetConfig();
    GetServerListMarkers().chosenServer = true;
    config->m_strSavedTradeHost = host;
    config->m_nSavedTradePort = static_cast<uint16_t>(port);
    if (HubSmallHandlers* handlers = TradingModule().smallHandlers)
        handlers->ReconnectWithChosenServers(true);
}
