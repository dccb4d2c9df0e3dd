// The login click, the trading module's login relay and the login state
// machine, with the frame and the market-data libraries recorded.
#include "login_dialog_fixture.h"
#include "login_frame_fixture.h"

#include "app/common/login_user.h"
#include "app/config_blobs/config_blob_io.h"
#include "app/config_blobs/config_store.h"
#include "app/log/log_writer.h"
#include "data/market_data_interface.h"
#include "data/market_stores.h"
#include "formula/store/formular_store.h"
#include "libs/clientstore/client_store.h"
#include "libs/controls/new_combo_box.h"
#include "libs/marketdata/login_server_list.h"
#include "login/real_demo_logic.h"
#include "login/trade_login_relay.h"
#include "platform/notice_codes.h"
#include "platform/profile_ini.h"
#include "trade/hub/trade_result_texts.h"
#include "trade/hub/trading_module.h"
#include "ui/controls/skin_edit_menu.h"

#include <QDir>
#include <QFileInfo>

#include <mutex>

using namespace logintest;

// Named: the test fixture below holds these types, in unity builds too.
namespace login_flow_test {

// Counts completions in place of the dialog's own completion step, so a test can drive the state
// machine to its end without opening the workspace.
class FlowDialog : public CDlgLogin {
public:
    using CDlgLogin::CDlgLogin;
    void OnLoginCompleted() override { ++completions; }
    int completions = 0;
};

// A market-data library that keeps the block it was initialised with.
class BlockKeeper : public marketdata::IKDataInterface {
public:
    // The object is handed over to the market-data link, so the block goes into an array the test
    // owns and can read without reaching the library. That array has to outlive every Init call.
    explicit BlockKeeper(QByteArray* block) : m_block(block) {}
    int Init(marketdata::IKDataCallBack*, const QByteArray& list) override
    {
        *m_block = list;
        return 0;
    }
    // The remaining calls answer 0 and do nothing, since the tests look only at the block passed
    // to Init.
    int ReqMarket(const protocol::market::MarketRequest&) override { return 0; }
    int ReqZiXuan(const protocol::market::ZiXuanRequest&) override { return 0; }
    int ReqUptrend(const protocol::market::UptrendRequest&) override { return 0; }
    int ReqKLine(const protocol::market::KLineRequest&) override { return 0; }
    int ReqTick(const protocol::market::TickRequest&) override { return 0; }
    int ReqCancel(const protocol::market::CancelRequest&) override { return 0; }
    int Login(const QString&) override { return 0; }
    int Exit() override { return 0; }
    int ClearData(const marketdata::ClearDataRequest&) override { return 0; }
    int SetPushCodes(const protocol::market::PushSetRequest&) override { return 0; }

private:
    QByteArray* m_block;
};

// WM_USER+107 as the login dialog would get it.
class ProgressLog : public platform::MessageWindow<QObject> {
public:
    // Compared member by member, so a vector of entries checks the number, the order and the
    // content of the posted messages at once.
    struct Entry {
        int code;
        platform::LPARAM value;
        QString text;
        bool operator==(const Entry&) const = default;
    };
    platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
    {
        // A message without a payload, or with one of another type, gives null here and is logged
        // with an empty text. Expected entries with an empty text therefore also cover messages
        // that carry none.
        const auto* text = dynamic_cast<const platform::ValuePayload<QString>*>(m.payload);
        entries.push_back({int(m.wParam), m.lParam, text ? text->value : QString()});
        return 0;
    }
    // Delivers what is still queued before it empties the log, so each call returns exactly the
    // messages since the last one.
    std::vector<Entry> Take()
    {
        Pump();
        return std::exchange(entries, {});
    }
    std::vector<Entry> entries;
};

}  // namespace login_flow_test

using namespace login_flow_test;

// Drives a real login dialog by posted messages and clicks. What it does shows in three places:
// the dialog's own state, the calls recorded by m_frame, and the log file, which tells which path
// a click took.
class LoginFlowTest : public LoginDialogFixture {
protected:
    void SetUp() override
    {
        LoginDialogFixture::SetUp();
        // No trade server in either environment: a click never reaches a dealer.
        for (const char* env : {"demo", "real"}) {
            // Both environments need the empty list, because the account number decides during the
            // click which of the two is used.
            Put(QStringLiteral("config/%1/rurid.ini").arg(env), "[QVTRADESVR]\ncount=0\n");
            Put(QStringLiteral("config/%1/kdatadown.ini").arg(env), "[log]\nclient_loglevel=4\n");
        }
        // Keeps the phone-number path on this machine too: the account centre it would ask is a
        // loopback address.
        SetClientValue("PhoneAccount", "CenterUrl", "https://127.0.0.1:1/center");
        QDir().mkpath(Data("log"));
        // Several tests read the log as their evidence. A fatal failure in SetUp makes the test
        // framework skip the test body, so none of them runs without a log.
        ASSERT_TRUE(SetLogFileName(QStringLiteral("flow.txt")));
        SetLogLevel(4);
        GetAppServices().mainFrame = &m_frame;
        GetLoginUser()->notifyWindow = nullptr;
        GetState()->Clear();
        GetState()->m_nTradeReconnect = 0;
    }
    void TearDown() override
    {
        // The frame's ResetData calls into the dialog through this pointer, so it is cleared
        // before the dialog is destroyed.
        m_frame.dialog = nullptr;
        m_flow.reset();
        // The factories may capture a finished test's local variables by reference. They are
        // dropped before the data interface is deleted, so nothing can call them again.
        market_data_link::SetInterfaceFactories({}, {});
        DeleteDataInterface();
        GetAppServices().mainFrame = nullptr;
        GetLoginUser()->notifyWindow = nullptr;
        LoginDialogFixture::TearDown();
    }
    // Replaces any earlier dialog and returns the new one initialised, shown and known to the
    // frame. The reference stays valid until the next call or TearDown.
    FlowDialog& OpenFlow()
    {
        m_flow = std::make_unique<FlowDialog>(LoginDialogStyle::Classic);
        m_flow->OnInitDialog();
        // Set before any login timer starts; the tests that wait for an expiry with WaitUntil
        // depend on these values.
        m_flow->SetLoginTimings({60, 60, 10});
        m_flow->show();
        // Lets the recorded ResetData stop the login timers, as the real frame's reset does.
        // Without it a timer from a finished attempt could fire into the next step of a test.
        m_frame.dialog = m_flow.get();
        Pump();
        return *m_flow;
    }
    // Sends a message through the queue, as the trading module and the libraries do, and pumps
    // until it has been handled. The message takes ownership of the payload; an empty text is sent
    // as no payload at all.
    void Post(uint32_t message, platform::WPARAM w, platform::LPARAM l, const QString& text = {})
    {
        std::unique_ptr<platform::MessagePayload> payload;
        if (!text.isEmpty())
            payload = std::make_unique<platform::ValuePayload<QString>>(text);
        platform::PostWindowMessage(m_flow.get(), message, w, l, std::move(payload));
        Pump();
    }
    void Notice(int code, platform::LPARAM value = 0) { Post(platform::msg::Notify, code, value); }
    // Reads the whole file anew each time, so a test that wants the lines of one action removes
    // the file first.
    QString LogText() const { return QString::fromUtf8(configtest::ReadText(GetLogFilePath())); }
    // Fills the fields from code, which does not raise the line edit's textEdited signal.
    void Type(const QString& account, const QString& password)
    {
        m_flow->AccountCombo()->setEditText(account);
        m_flow->PasswordEdit()->setText(password);
    }

    RecordingFrame m_frame;
    std::unique_ptr<FlowDialog> m_flow;
};

TEST_F(LoginFlowTest, RelayTurnsStepsAndStatesIntoMessages)
{
    ProgressLog log;
    GetLoginUser()->notifyWindow = &log;
    GetLoginUser()->notifyMessage = int(platform::msg::LoginProgress);
    CLoginDlg relay;
    using E = ProgressLog::Entry;
    struct Case {
        int session, step, code;
        std::vector<E> posted;
    };
    // The first number of an entry is 0 for plain progress and 1 for a failure. Step 4 shows both
    // with the same text: code 0 posts 0, code 1 posts 1. Steps 8, 9 and 12 count as failures even
    // with code 0. The last row is step 1, outside the range bound to the trade session, so
    // session 1 gets its message through.
    const std::vector<Case> cases = {
        {0, 2, 0, {{0, 0, LoadTextRes(7009)}}},
        {1, 2, 0, {}},  // steps 2 to 12 speak only for the trade session
        {-1, 7, 5, {}},
        {0, 3, 0, {}},
        {0, 4, 0, {{0, 0, LoadTextRes(7012)}}},
        {0, 4, 1, {{1, 0, LoadTextRes(7012)}}},
        {0, 5, 0, {{0, 0, LoadTextRes(7021)}}},
        {0, 6, 0, {}},  // accepted: the UI state tells the dialog
        {0, 7, 3, {{1, 0, FormatTradeError(3)}}},
        {0, 8, 0, {{1, 0, LoadTextRes(23230)}}},
        {0, 9, 0, {{1, 0, LoadTextRes(23239)}}},
        {0, 11, 0, {}},
        {0, 12, 0, {{1, 0, LoadTextRes(23248)}}},
        {1, 1, 0, {{0, 0, QString()}}},
    };
    for (const Case& c : cases) {
        relay.SetLoginStep(c.session, c.step, c.code);
        EXPECT_EQ(log.Take(), c.posted) << c.session << "/" << c.step << "/" << c.code;
    }
    // If the text library were not loaded, the table above would compare empty texts with empty
    // texts and prove nothing.
    EXPECT_FALSE(LoadTextRes(7009).isEmpty());

    relay.SetLoginUiState(1);
    EXPECT_TRUE(relay.IsLoggingIn());
    relay.SetLoginUiState(2);
    relay.SetLoginUiState(2);  // passed again unchanged: no second login
    relay.SetLoginUiState(3);
    relay.SetLoginUiState(0);
    relay.SetLoginUiState(7);
    // Six calls leave five entries. The logged-in entry {2, 1} appears once although state 2 was
    // passed twice, while the plain state entry {3, 2} appears both times. States 3 and 7 leave no
    // entry with their number.
    EXPECT_EQ(log.Take(), (std::vector<E>{{3, 1, {}}, {2, 1, {}}, {3, 2, {}}, {3, 2, {}}, {3, 0, {}}}));
    EXPECT_FALSE(relay.IsLoggingIn());

    // The countdown at a fixed pace: nothing for ticks 1-4, then 5 down to 0, then stopped.
    relay.SetRandomSource([] { return 0; });
    // Step 13 starts the countdown. The random source set above returns 0 each time, which makes
    // the number of ticks repeatable.
    relay.SetLoginStep(0, 13, 0);
    EXPECT_TRUE(relay.CountdownRunning());
    std::vector<QString> texts;
    // Twelve ticks are more than needed: four silent ones and six texts, 5 to 0, make ten. The
    // ticks left over must add no text once the countdown has stopped.
    for (int tick = 1; tick <= 12; ++tick) {
        relay.OnCountdownTick();
        for (const E& e : log.Take())
            texts.push_back(e.text);
        if (tick == 4) {
            EXPECT_TRUE(texts.empty());
        }
    }
    std::vector<QString> expected;
    // The library text has a %d where the number goes, so the expected list is built by filling it
    // in from 5 down to 0.
    for (int n = 5; n >= 0; --n)
        expected.push_back(LoadTextRes(23221).replace(QLatin1String("%d"), QString::number(n)));
    EXPECT_EQ(texts, expected);
    EXPECT_FALSE(relay.CountdownRunning());
    // Step 0 stops a running countdown.
    relay.SetLoginStep(0, 13, 0);
    // Session -1 is enough here: step 0 is not bound to the trade session.
    relay.SetLoginStep(-1, 0, 0);
    EXPECT_FALSE(relay.CountdownRunning());
    log.Take();

    // The payload is freed with the message when the dialog is gone.
    {
        ProgressLog gone;
        GetLoginUser()->notifyWindow = &gone;
        // Nothing is pumped before the scope ends, so the message is still queued when its
        // receiver is destroyed. The Pump after the block then has to cope with a message that has
        // no window.
        relay.SetLoginStatusText(QStringLiteral("late"), 1);
    }
    Pump();
    // The pointer still names the destroyed log and has to be cleared before anything else
    // notifies through it.
    GetLoginUser()->notifyWindow = nullptr;
}

TEST_F(LoginFlowTest, SubmissionDecidesPathAndEnvironment)
{
    auto& d = OpenFlow();
    struct Case {
        const char* account;
        const char* password;
        const char* logLine;  // what the click decided; null: refused
        int statusText;       // library text shown, 0 none
    };
    // Eleven digits starting with 1 take the phone path; eleven starting with 2, or ten digits,
    // are treated as an account number. For the 8 and 9 digit accounts the first digit decides: 5
    // gives demo, 6 gives real. The shorter numbers after them expect demo although the rows
    // before were real, so the environment is not carried over from the last click.
    const std::vector<Case> cases = {
        {"13800138000", "pw", "login::IsPhoneNumber 138******00", 0},
        {"23800138000", "pw", "IsAccountNumber 23800138000, env=demo", 0},
        {"1380013800", "pw", "IsAccountNumber 1380013800, env=demo", 0},
        {"51234567", "pw", "env=demo", 0},
        {"512345678", "pw", "env=demo", 0},
        {"61234567", "pw", "env=real", 0},
        {"612345678", "pw", "env=real", 0},
        {"123456", "pw", "env=demo", 0},
        {"1234567", "pw", "env=demo", 0},
        {"  ", "pw", nullptr, 59990},
        {"61234567", "   ", nullptr, 59987},
        {"a/b", "pw", nullptr, 94008},
        {"900000001", "pw", nullptr, 0},  // the guest number typed by hand
    };
    for (const Case& c : cases) {
        // Starts each row with an empty log, so a line found below was written by this row's
        // click.
        QFile::remove(GetLogFilePath());
        // A marker that tells three outcomes apart: an accepted click clears it, a refusal with a
        // message replaces it, and the refused guest number leaves it standing.
        d.SetStatusText(QStringLiteral("old"));
        Type(QString::fromUtf8(c.account), QString::fromUtf8(c.password));
        d.OnLoginClick(0);
        Pump();
        const QString log = LogText();
        SCOPED_TRACE(c.account);
        EXPECT_TRUE(log.contains("Login btn Click begin!"));
        // Holds for every row, also the one that logs 23800138000 in full, since that number does
        // not contain the phone number. The masked form keeps the first three and the last two
        // digits.
        EXPECT_FALSE(log.contains("13800138000")) << log.toStdString();  // phone numbers are masked
        if (c.logLine) {
            EXPECT_TRUE(log.contains(QString::fromUtf8(c.logLine))) << log.toStdString();
            EXPECT_TRUE(d.StatusText().isEmpty());
        } else {
            EXPECT_TRUE(log.contains("Login CheckData return!"));
            EXPECT_EQ(d.StatusText(), c.statusText ? LoadTextRes(c.statusText) : QStringLiteral("old"));
        }
        // Ends the attempt before the next row; a click on a busy dialog stops after its first log
        // line and would decide nothing.
        d.ShowProgress(false);
    }
    // An account login with an empty trade-server list starts nothing and shows nothing.
    Type(QStringLiteral("61234567"), QStringLiteral("secret"));
    d.OnLoginClick(0);
    EXPECT_EQ(GetConfig()->m_bDemo, 0);
    EXPECT_EQ(CRealDemoLogic::Instance().GetAccount(), QStringLiteral("61234567"));
    // The count is 0, so the start index has already moved past the end of the list: there is no
    // server left to try.
    EXPECT_GT(d.StartIndex(), d.TradeServerCount());
    EXPECT_FALSE(d.IsBusy());
    // No hub means that the click did not get as far as building a trade connection.
    EXPECT_EQ(TradingModule().hub, nullptr);
    EXPECT_FALSE(LogText().contains(QStringLiteral("secret")));

    // A phone number as login name (the query-failure path) is masked too.
    QFile::remove(GetLogFilePath());
    // Calls StartLogin directly, without the click and its phone check, so the masking is seen to
    // work in this function's own log line as well.
    d.StartLogin(1, QStringLiteral("13800138000"), QStringLiteral("pw"));
    EXPECT_TRUE(LogText().contains("account=138******00")) << LogText().toStdString();
    EXPECT_FALSE(LogText().contains("13800138000"));
    d.ShowProgress(false);

    // Enter while busy writes only the first line.
    d.ShowProgress(true);
    QFile::remove(GetLogFilePath());
    d.OnOK();
    const QString busy = LogText();
    EXPECT_TRUE(busy.contains("Login btn Click begin!"));
    EXPECT_FALSE(busy.contains("LocalInfo"));
    d.ShowProgress(false);

    // A link fills the fields and never starts.
    QFile::remove(GetLogFilePath());
    d.PrefillFromLink(QStringLiteral("zh_CN"), QStringLiteral("Real"), QStringLiteral("7654321"), QStringLiteral("linkpw"));
    EXPECT_EQ(d.AccountCombo()->currentText(), QStringLiteral("7654321"));
    EXPECT_EQ(d.PasswordEdit()->text(), QStringLiteral("linkpw"));
    // "Real" in the link selects the real environment, which reads as 0 here.
    EXPECT_EQ(d.DemoSelected(), 0);
    EXPECT_FALSE(LogText().contains("Login btn Click"));
    EXPECT_FALSE(LogText().contains("linkpw"));
    // The instance keeps the account of the last login, so it is dropped before another test can
    // see it.
    CRealDemoLogic::DestroyInstance();
}

TEST_F(LoginFlowTest, TheClickDiscardsOlderStoredSettingsAndReadsTheUsersServers)
{
    auto& d = OpenFlow();
    CClientStore* store = CClientStore::GetInstance();
    // The store becomes the one that configuration is saved to and loaded from. The end of the
    // test takes it out again before it releases the instance, so the configuration is not left
    // with a dead pointer.
    SetConfigStore(store);
    const unsigned char option[4] = {1, 0, 0, 0};
    struct Case {
        const char* account;
        int32_t storedVersion;
        bool keepsSettings;
        const char* tradeIp;  // the user's preferred trade server, null: none stored
    };
    // The second account's settings are just one version old, the closest case that must still be
    // discarded.
    const Case cases[] = {
        {"61234567", kCurrentSettingsVersion, true, "10.0.0.1"},
        {"61234568", kCurrentSettingsVersion - 1, false, nullptr},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(store->OpenDb(c.account), 1);
        ASSERT_EQ(SaveConfigVersionBlob(*store, c.storedVersion), 1);
        // Any stored option will do: the test asks later only whether this one survived the click.
        ASSERT_EQ(store->SavUserConfigParamBlobInfo(4, option, 4), 1);
        // Closed again so that the click itself has to open the right account's store.
        store->CloseDb();
        if (c.tradeIp) {
            const QString info = Data(QStringLiteral("UserData/%1/UserDataInfo.ini").arg(c.account));
            platform::WriteProfileString("DefaultTrade", "Ip", c.tradeIp, info);
            platform::WriteProfileString("DefaultTrade", "Port", "17001", info);
        }
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account);
        Type(QString::fromUtf8(c.account), QStringLiteral("pw"));
        d.OnLoginClick(0);
        Pump();
        // The account's store is open for this session to save into.
        EXPECT_TRUE(store->IsDbOpen());
        int size = 0;
        // The null buffer asks only whether the option exists: 1 for the kept settings, 0 for the
        // discarded ones.
        EXPECT_EQ(store->LoadUserConfigParamBlobInfo(4, nullptr, size), c.keepsSettings ? 1 : 0);
        // Both accounts end at the current version, the outdated one too, because its old settings
        // are gone.
        EXPECT_EQ(GetConfig()->m_nSettingsVersion, kCurrentSettingsVersion);
        EXPECT_EQ(GetConfig()->m_strDefaultTradeIp, c.tradeIp ? QString::fromUtf8(c.tradeIp) : QString());
        EXPECT_EQ(GetConfig()->m_nDefaultTradePort, c.tradeIp ? 17001 : 0);
        // The user's own formula file, not one all accounts share.
        EXPECT_EQ(QFileInfo(formula::FormularUserFilePath()).absoluteFilePath(),
                  QFileInfo(Data(QStringLiteral("UserData/%1/formular.dat").arg(c.account))).absoluteFilePath());
        d.ShowProgress(false);
    }
    SetConfigStore(nullptr);
    CClientStore::ReleaseInstance();
}

TEST_F(LoginFlowTest, TradeModuleStatusAndMarketTestFailures)
{
    auto& d = OpenFlow();
    using platform::msg::LoginProgress;

    // A refused trade login: the error text, then code 2 with 0.
    d.ShowProgress(true);
    Post(LoginProgress, 1, 0, QStringLiteral("refused (3)"));
    Post(LoginProgress, 2, 0);
    EXPECT_EQ(d.StatusText(), QStringLiteral("refused (3)"));
    EXPECT_FALSE(d.IsBusy());
    EXPECT_TRUE(d.DrawnRemember());
    EXPECT_EQ(m_frame.calls, QStringList{"ResetData"});
    m_frame.calls.clear();

    // Logged in: the market test starts; two empty results end the attempt.
    d.ShowProgress(true);
    Post(LoginProgress, 3, 1);
    Post(LoginProgress, 2, 1);
    EXPECT_EQ(GetState()->m_nTradeLoginState, 1);
    // The frame is told to stop retrying before it connects the first data source, index 0, and
    // the wait timer then covers the answer.
    EXPECT_EQ(m_frame.calls, (QStringList{"Retry 0", "ConnectDataSource 0"}));
    EXPECT_TRUE(d.LoginTimerRunning(CDlgLogin::kTimerMarketTestWait));
    // The recording frame lists no servers, so this result counts as empty. The first one moves on
    // to data source 1 and keeps the dialog busy; the second finds the retry used up, shows the
    // text and resets the data.
    Post(CDlgLogin::kMarketServersTestedMessage, 2, 0);
    EXPECT_EQ(d.MarketTestRetried(), 1);
    EXPECT_TRUE(d.IsBusy());
    Post(CDlgLogin::kMarketServersTestedMessage, 2, 0);
    EXPECT_EQ(d.StatusText(), LoadLangString(33659));
    EXPECT_FALSE(d.IsBusy());
    EXPECT_EQ(m_frame.calls, (QStringList{"Retry 0", "ConnectDataSource 0", "Retry 0", "ConnectDataSource 1", "ResetData"}));
    m_frame.calls.clear();

    // A test that never answers ends at the first expiry of timer 105.
    d.ShowProgress(true);
    Post(LoginProgress, 2, 1);
    // Nothing answers this test, so only the timer's expiry can end the busy state.
    ASSERT_TRUE(WaitUntil([&] { return !d.IsBusy(); }));
    EXPECT_EQ(d.StatusText(), LoadTextRes(10171));
    EXPECT_TRUE(m_frame.calls.contains("ResetData"));
    m_frame.calls.clear();

    // A reconnect's logged-in state starts no test.
    Post(LoginProgress, 3, 0);
    // Code 3 with value 0 marks the session as reconnecting. The logged-in message that follows
    // uses the mark up and clears it, and does nothing else.
    EXPECT_EQ(GetState()->m_nTradeReconnect, 1);
    Post(LoginProgress, 2, 1);
    EXPECT_EQ(GetState()->m_nTradeReconnect, 0);
    EXPECT_TRUE(m_frame.calls.isEmpty());
    EXPECT_FALSE(d.LoginTimerRunning(CDlgLogin::kTimerMarketTestWait));
}

TEST_F(LoginFlowTest, MarketDataStatesAndNotices)
{
    auto& d = OpenFlow();
    // Refused market-data logins: only two codes are shown, in hexadecimal.
    d.ShowProgress(true);
    Notice(platform::notice::ServerRefusedLogin, -1);
    EXPECT_TRUE(d.IsBusy());
    EXPECT_TRUE(m_frame.calls.isEmpty());
    Notice(platform::notice::ServerRefusedLogin, -4147);
    // The code is shown with its sign and hexadecimal digits: 4147 = 0x1033, so -4147 becomes
    // "-1033". The closing bracket belongs to a text that the library string opens.
    EXPECT_EQ(d.StatusText(), LoadLangString(50130) + QStringLiteral("-1033)"));
    EXPECT_FALSE(d.IsBusy());
    EXPECT_EQ(m_frame.calls, QStringList{"ResetData"});
    m_frame.calls.clear();

    // The quote server lost while the dialog is shown: state 6; hidden: nothing.
    GetState()->m_nQuoteState = 4;
    // The same notice is sent twice, first to the hidden dialog and then to the shown one, so that
    // visibility is the only difference.
    d.hide();
    d.SetStatusText(QString());
    Notice(platform::notice::ServerStateChanged);
    EXPECT_TRUE(d.StatusText().isEmpty());
    d.show();
    Notice(platform::notice::ServerStateChanged);
    EXPECT_EQ(d.StatusText(), LoadLangString(33659));
    EXPECT_EQ(m_frame.calls, QStringList{"ResetData"});

    // Quote server up while the market test is awaited: state 7 waits for
    // the dictionary, which completes the login. Up again later: no new wait.
    d.ShowProgress(true);
    GetState()->m_nQuoteState = 1;
    Notice(platform::notice::ServerStateChanged);
    // No market test is being awaited yet, so the notice does not start the dictionary wait.
    EXPECT_FALSE(d.LoginTimerRunning(CDlgLogin::kTimerDictionaryWait));
    Post(platform::msg::LoginProgress, 2, 1);
    GetState()->m_nQuoteState = 3;
    Notice(platform::notice::ServerStateChanged);
    EXPECT_TRUE(d.LoginTimerRunning(CDlgLogin::kTimerDictionaryWait));
    // One wait replaces the other: the dictionary timer starts and the market-test timer stops, so
    // the old one cannot end a login that is moving forward.
    EXPECT_FALSE(d.LoginTimerRunning(CDlgLogin::kTimerMarketTestWait));
    Notice(platform::notice::DictionaryReady);
    EXPECT_EQ(d.completions, 1);
    EXPECT_FALSE(d.LoginTimerRunning(CDlgLogin::kTimerDictionaryWait));

    Notice(platform::notice::ServerStateChanged);
    EXPECT_FALSE(d.LoginTimerRunning(CDlgLogin::kTimerDictionaryWait));

    // No dictionary: state 9 at the first expiry.
    d.SetStatusText(QString());
    // Awaits a market test again; the quote state is still 3, so the next notice goes straight to
    // the dictionary wait. This time no DictionaryReady follows. The blanked status text shows
    // that the message below comes from the expiry.
    Post(platform::msg::LoginProgress, 2, 1);
    Notice(platform::notice::ServerStateChanged);
    ASSERT_TRUE(WaitUntil([&] { return !d.IsBusy(); }));
    EXPECT_EQ(d.StatusText(), LoadLangString(33799));
}

TEST_F(LoginFlowTest, TestedServersBindTheLibrariesWithTheirBlock)
{
    QByteArray quoteBlock, historyBlock;
    // The first factory makes the history library and the second the quote library. Both lambdas
    // refer to this test's local arrays, which is why TearDown removes them.
    market_data_link::SetInterfaceFactories([&] { return std::make_unique<BlockKeeper>(&historyBlock); },
                                            [&] { return std::make_unique<BlockKeeper>(&quoteBlock); });
    auto& d = OpenFlow();
    GetConfig()->SetEnvironment(true);
    const QString longHost(1024, QLatin1Char('h'));
    // The middle server has a host of 1024 characters, too long for its place in the block. It
    // stays in the list with its port 1002 but with an empty host, so the entries after it keep
    // their positions.
    m_frame.servers = {{1, QStringLiteral("127.0.0.1"), 1001}, {1, longHost, 1002}, {1, QStringLiteral("10.0.0.2"), 1003}};
    Post(CDlgLogin::kMarketServersTestedMessage, 2, 0);
    bool demo = false;
    std::vector<marketdata::ServerEntry> entries;
    // The flag starts as false, so the true expected below has to come out of the block, where the
    // demo environment was written.
    ASSERT_TRUE(marketdata::ParseLoginServerList(quoteBlock, &demo, &entries));
    EXPECT_EQ(historyBlock, quoteBlock);
    EXPECT_TRUE(demo);
    EXPECT_EQ(entries, (std::vector<marketdata::ServerEntry>{{1, QStringLiteral("127.0.0.1"), 1001},
                                                            {1, QString(), 1002},
                                                            {1, QStringLiteral("10.0.0.2"), 1003}}));
    // Two texts for three servers: the overlong host is not passed on to the frame.
    EXPECT_EQ(m_frame.quoteTexts, (QStringList{"127.0.0.1", "10.0.0.2"}));
    EXPECT_EQ(d.MarketTestRetried(), 0);
}

TEST_F(LoginFlowTest, ElevenAutomaticReloginsThenTheReloginMessage)
{
    auto& d = OpenFlow();
    // Marks the session as reconnecting, the state that the final relogin message has to clear.
    GetState()->m_nTradeReconnect = 1;
    for (unsigned i = 0; i < CDlgLogin::kMaxReloginAttempts; ++i) {
        Post(CDlgLogin::kArmReloginMessage, 0, 0);
        // Each message arms the timer for one attempt, so the loop waits for the expiry to be
        // counted before it arms the next.
        ASSERT_TRUE(WaitUntil([&] { return d.ReloginAttempts() == i + 1; }));
    }
    EXPECT_TRUE(m_frame.calls.isEmpty());
    Post(CDlgLogin::kArmReloginMessage, 0, 0);
    // Past the limit the expiry reports the broken connection to the frame. The test therefore
    // waits for a frame call and not for the attempt counter.
    ASSERT_TRUE(WaitUntil([&] { return !m_frame.calls.isEmpty(); }));
    EXPECT_EQ(m_frame.calls, QStringList{"NetBreak 33730"});
    EXPECT_EQ(GetState()->m_nTradeReconnect, 0);
    EXPECT_FALSE(d.LoginTimerRunning(CDlgLogin::kTimerRelogin));
    // A completed login counts anew.
    d.ResetReloginAttempts();
    EXPECT_EQ(d.ReloginAttempts(), 0u);
}
