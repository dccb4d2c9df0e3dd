/*
 * Moves the hub from one dealer account to another, by a direct call and by window messages
 * carrying a request, and checks what is cleared, kept and reloaded. The hub first empties its
 * stores and changes the environment, then tells the login view; there the fixture takes a
 * snapshot and queues the new login. Once the new lists are in, the shell recorder shows the
 * finishing steps in order. Configuration, habits, colours and client store are shared by the
 * whole process, so the fixture prepares them before a login and releases them afterwards.
 */
#include "hub_dealer_fixture.h"

#include "trade/hub/account_switch_request.h"
#include "trade/hub/real_demo_logic.h"
#include "trade/store/interface_symbol.h"

#include "app/color/color_manager.h"
#include "app/common/login_user.h"
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "app/http/http_client.h"
#include "data/market_stores.h"
#include "libs/clientstore/client_store.h"
#include "libs/protocol/command_codes.h"
#include "libs/speedtest/speed_test.h"
#include "platform/profile_ini.h"

#include <QTimer>

namespace {

// Layout, mode text and colour steps go into one list because their order matters; the other two
// are only counted. A wait for finishes to grow tells the end of a new switch from that of an
// earlier one.
struct SwitchShell : IHubShellCalls {
    void SaveLoginAccount() override { ++plainLogins; }
    void NotifyMainWindowTextsChanged() override { ++finishes; }  // a step of a finished switch only
    // With the frame visible, the first login already updates the mode text and the colours, which
    // is why the expected list starts with these two.
    bool MainFrameVisible() override { return true; }
    void ApplyDefaultPageLayout() override { calls.push_back("Layout"); }
    void SetAccountSwitched() override { calls.push_back("Switched"); }
    void UpdateAccountModeText() override { calls.push_back("ModeText"); }
    void ApplyColorScheme() override { calls.push_back("ColorScheme"); }
    int plainLogins = 0;
    int finishes = 0;
    std::vector<std::string> calls;
};

// The hub's speed test, of which only the environment is looked at.
struct EnvironmentSpeedTest : ITestServerPerformance {
    void Init() override {}
    void Uninit() override {}
    void SetNotifyWindow(QObject*, uint32_t) override {}
    void SetDemo(int d) override { demo = d; }
    void SetServerIndex(int) override {}
    void SetUserName(const QString&) override {}
    void SetTestOption(int) override {}
    void TestServers(int, int, std::list<ServerSpeedResult>&) override {}
    void StopTest() override {}
    // Starts at -1, so that a hub that never sets the environment is told apart from one that sets
    // 0 for real.
    int demo = -1;
};

// What the hub had done when the login window was told to log in again.
struct AtNewLogin {
    // Later state cannot prove the order of the work, since the new login fills the stores again;
    // these values are therefore copied at that moment.
    size_t positions = 0, products = 0, dictionary = 0;
    bool storeOpen = false, storeFileExists = false;
    QString user, environment, fieldAccount, fieldPassword;
    int demoFlag = -1, speedTestDemo = -1, tradeLoginState = -1, sessions = -1;
    bool autoRelogin = false;
};

// Adds a demo account to the dealer of the base fixture, whose own account plays the real one.
// Both live on the same dealer, so a switch is visible in the account id and in the data that
// comes with it.
class HubAccountSwitch : public HubAgainstDealer {
protected:
    void SetUp() override
    {
        HubAgainstDealer::SetUp();
        ASSERT_TRUE(dataDir_.isValid());
        // Set before the log, the client store and the configuration are used below, so that their
        // files land in the temporary directory.
        platform::SetDataDirForTesting(dataDir_.path());
        QDir(dataDir_.path()).mkpath(QStringLiteral("log"));
        SetLogFileName(QStringLiteral("switch.log"));
        // The raised level makes sure there is a log to search for passwords; the old one is put
        // back in TearDown.
        oldLogLevel_ = GetLogLevel();
        SetLogLevel(5);
        // Drops an instance left from before the directory was set; the hub is then given a fresh
        // one.
        CClientStore::ReleaseInstance();
        GetInterfaceSymbol()->Clear();
        hub_->SetListCache(CClientStore::GetInstance());
        hub_->SetShellCalls(&shell_);
        hub_->SetTradeHosts({DealerHost()});
        hub_->SetMessageHosts({{QStringLiteral("127.0.0.1"), server_->ports().message}});
        hub_->SetSpeedTestSource([this] { return &speedTest_; });
        hub_->InitSpeedTest();
        QString error;
        QByteArray password;
        uint32_t demo = 0;
        // The dealer chooses the id and the password and returns them through the pointers, so
        // both are kept for the switch.
        ASSERT_TRUE(core_->CreateAccount("13900000000", 5000, &demo, &password, &error));
        demoAccount_ = QString::number(demo);
        demoPassword_ = QString::fromUtf8(password);
        // Saved now because a switch writes the new account and password into the fields of the
        // view.
        realAccount_ = view_.account;
        realPassword_ = view_.password;
        ASSERT_TRUE(GetConfig()->SetCurrentUser(realAccount_, realPassword_, 0));
        // Called by the hub in the middle of a switch, after the old account is cleared and before
        // the new login.
        view_.onTypeStates = [this](int) {
            AtNewLogin s;
            s.positions = tradeData_.PositionCount();
            s.products = tradeData_.ProductsBySource().size();
            s.dictionary = GetData()->Dict().Count();
            s.storeOpen = CClientStore::GetInstance()->IsDbOpen();
            s.user = GetConfig()->GetUserName();
            s.storeFileExists = QFile::exists(CClientStore::UserDbPath(s.user));
            s.environment = GetLoginUser()->environmentName;
            s.fieldAccount = view_.account;
            s.fieldPassword = view_.password;
            s.demoFlag = GetConfig()->m_bDemo;
            s.speedTestDemo = speedTest_.demo;
            s.tradeLoginState = GetState()->m_nTradeLoginState;
            s.sessions = hub_->sessionState(0) + hub_->sessionState(1);
            s.autoRelogin = hub_->autoRelogin();
            atNewLogin_.push_back(s);
            // The login dialog starts the new login once the switch returns.
            QTimer::singleShot(0, hub_.get(), [this] { hub_->StartLogin(false); });
        };
    }
    void TearDown() override
    {
        // The base goes first, as it ends the hub, which uses the speed test, the client store and
        // the other objects released below.
        HubAgainstDealer::TearDown();
        GetHttpClient()->SetTrustedCaFile({});
        SetLogLevel(oldLogLevel_);
        // The request test leaves an account in this shared state, so it is set back to its
        // defaults.
        GetRealDemoSwitchState() = {};
        CClientStore::ReleaseInstance();
        DestroyUserUsageHabit();
        DestroyColorManager();
        DestroyConfig();
        GetLoginUser()->environmentName.clear();
        platform::SetDataDirForTesting({});
    }

    void LogInAndDownload()
    {
        hub_->StartLogin(false);
        // An assertion in a helper ends only the helper; a failed login shows up again in the
        // checks of the caller.
        ASSERT_TRUE(WaitFor([&] { return hub_->download().mainWindowShown; }));
    }

    // Switches and waits until the new account's lists are in.
    void SwitchAndDownload(int bReal, const QString& account, const QString& password)
    {
        // The main-window flag alone could still stem from the previous login, so the wait also
        // needs one more finish than before the switch.
        const int finishes = shell_.finishes;
        hub_->SwitchLoginEx(bReal, account, password);
        // Checked right after the call: the new login has only been queued and cannot have
        // finished.
        EXPECT_TRUE(hub_->switchingAccount());
        ASSERT_TRUE(WaitFor([&] { return hub_->download().mainWindowShown && shell_.finishes > finishes; }));
    }

    QTemporaryDir dataDir_;
    SwitchShell shell_;
    EnvironmentSpeedTest speedTest_;  // the hub, gone in TearDown, releases it
    std::vector<AtNewLogin> atNewLogin_;
    QString realAccount_, realPassword_, demoAccount_, demoPassword_;
    int oldLogLevel_ = 0;
};

// Goes from real to demo and back. The real account has one position and the demo account none, so
// the position count tells whose data is in the store.
TEST_F(HubAccountSwitch, SwitchesBetweenTwoDealerAccountsAndBack)
{
    // Submitted at the dealer before the login, so the position arrives with the account's first
    // download.
    dealer::OrderRequest order;
    order.accountId = account_;
    order.type = dealer::kOrderMarket;
    order.dir = dealer::kBuy;
    order.symbol = "EURUSD";
    order.volume = 1;
    core_->SubmitOrder(order);
    LogInAndDownload();
    ASSERT_EQ(tradeData_.PositionCount(), 1u);
    ASSERT_EQ(shell_.plainLogins, 1);
    // Gives the dictionary an entry, without which finding it empty during the switch would prove
    // nothing.
    SymbolInfo product;
    product.codeId = 7;
    product.code = QStringLiteral("EURUSD");
    GetData()->Dict().SetSymbols({product});
    // The demo account's stored display habits.
    const QString demoDir = dataDir_.path() + QStringLiteral("/UserData/") + demoAccount_;
    // The habits are read from a file in a folder named after the account, which must exist before
    // the values are written.
    ASSERT_TRUE(QDir().mkpath(demoDir));
    const QString setting = demoDir + QStringLiteral("/setting.ini");
    platform::WriteProfileString(QStringLiteral("DefaultMode"), QStringLiteral("Theme"), QStringLiteral("1"), setting);
    platform::WriteProfileString(QStringLiteral("DefaultMode"), QStringLiteral("ChartMode"), QStringLiteral("4"), setting);
    platform::WriteProfileString(QStringLiteral("DefaultMode"), QStringLiteral("UpDownColorMode"), QStringLiteral("1"),
                                 setting);
    // Makes the later check meaningful: the demo account's store file can only have been created
    // by the switch.
    ASSERT_FALSE(QFile::exists(CClientStore::UserDbPath(demoAccount_)));

    SwitchAndDownload(0, demoAccount_, demoPassword_);
    // The old session is logged out at the dealer and not merely dropped.
    EXPECT_TRUE(WaitFor([&] { return core_->requests().Of(protocol::kCmdUserLogout2) >= 1; }));
    ASSERT_EQ(atNewLogin_.size(), 1u);
    const AtNewLogin& toDemo = atNewLogin_[0];
    EXPECT_EQ(toDemo.positions, 0u);
    EXPECT_EQ(toDemo.products, 0u);
    EXPECT_EQ(toDemo.dictionary, 0u);
    // The store of the new account is already open here, so that the login which follows finds it
    // ready.
    EXPECT_TRUE(toDemo.storeOpen);
    EXPECT_TRUE(toDemo.storeFileExists);
    EXPECT_EQ(toDemo.user, demoAccount_);
    EXPECT_EQ(toDemo.environment, QStringLiteral("Demo"));
    EXPECT_EQ(toDemo.demoFlag, 1);
    EXPECT_EQ(toDemo.speedTestDemo, 1);
    EXPECT_EQ(toDemo.fieldAccount, demoAccount_);
    EXPECT_EQ(toDemo.fieldPassword, demoPassword_);
    EXPECT_EQ(toDemo.tradeLoginState, 0);
    EXPECT_EQ(toDemo.sessions, Idle);
    // A switch keeps automatic login on, unlike the return to the login window.
    EXPECT_TRUE(toDemo.autoRelogin);
    EXPECT_NE(std::find(view_.uiStates.begin(), view_.uiStates.end(), 3), view_.uiStates.end());

    // Logged in to the demo account, its lists downloaded, the switch finished once.
    EXPECT_EQ(hub_->accountId(), demoAccount_.toUInt());
    EXPECT_EQ(tradeData_.PositionCount(), 0u);
    EXPECT_GT(tradeData_.ProductsBySource().size(), 0u);
    EXPECT_FALSE(hub_->switchingAccount());
    // The condition is never true, so this only runs events for 100 ms; a second finish would then
    // show in the count below.
    WaitFor([] { return false; }, 100);  // anything still queued
    EXPECT_EQ(shell_.finishes, 1);
    // The switch does not go through the saving of the login account that an ordinary login does.
    EXPECT_EQ(shell_.plainLogins, 1);
    // Its stored habits applied, the light skin with them.
    CUserUsageHabit* habit = GetUserUsageHabit();
    EXPECT_EQ(habit->m_nTheme, 1);
    // The stored chart mode 4 is not taken over as it stands: the habit reads 2. Theme and colour
    // mode keep their stored 1.
    EXPECT_EQ(habit->m_nChartMode, 2);
    EXPECT_EQ(habit->m_nUpDownColorMode, 1);
    // The theme from the habits reaches both the configuration and the colour manager, which must
    // agree on the skin.
    EXPECT_EQ(GetConfig()->m_nSkin, 1);
    EXPECT_EQ(GetColorManager()->m_nSkin, 1);
    // The first login's button text and scheme (the frame is shown), then
    // the switch's, the frame's scheme after the habits.
    EXPECT_EQ(shell_.calls, (std::vector<std::string>{"ModeText", "ColorScheme", "Layout", "Switched", "ModeText",
                                                      "ColorScheme"}));
    // One message link, the new account's.
    EXPECT_EQ(server_->message()->liveConnections(), 1);

    // Back to the real account, which has no stored habits: the current ones stay.
    SwitchAndDownload(1, realAccount_, realPassword_);
    ASSERT_EQ(atNewLogin_.size(), 2u);
    EXPECT_EQ(atNewLogin_[1].environment, QStringLiteral("Real"));
    EXPECT_EQ(atNewLogin_[1].demoFlag, 0);
    EXPECT_EQ(atNewLogin_[1].speedTestDemo, 0);
    EXPECT_EQ(atNewLogin_[1].user, realAccount_);
    EXPECT_EQ(atNewLogin_[1].dictionary, 0u);
    EXPECT_EQ(hub_->accountId(), account_);
    // The position is back because it was downloaded again; the snapshot of the first switch
    // showed the store emptied.
    EXPECT_EQ(tradeData_.PositionCount(), 1u);
    EXPECT_EQ(shell_.finishes, 2);
    EXPECT_EQ(habit->m_nTheme, 1);
    EXPECT_EQ(GetConfig()->m_nSkin, 1);

    // No password of either account in the log.
    QFile log(GetLogFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    // Proves that the switch was logged at all; without it, an empty log would pass the two
    // password checks.
    EXPECT_TRUE(text.contains("SwitchLoginEx"));
    EXPECT_FALSE(text.contains(realPassword_.toUtf8()));
    EXPECT_FALSE(text.contains(demoPassword_.toUtf8()));
}

// Each environment lists its own servers: the switched login reads the new
// environment's list (here a closed host first, then the dealer), never the
// old one's.
TEST_F(HubAccountSwitch, TheNewEnvironmentsServersAreReadBeforeItsLogin)
{
    LoadAllTextTables();
    QTemporaryDir install;
    // The server lists are read from the install directory, so they are written into a temporary
    // one, which the last line of the test takes back.
    platform::SetInstallDirForTesting(install.path());
    ASSERT_TRUE(QDir(install.path()).mkpath(QStringLiteral("config")));
    const QString trade = QString::number(server_->ports().trade);
    const QString message = QString::number(server_->ports().message);
    // The lists differ in length on purpose. The dealer is entry 1 of the real list but entry 2 of
    // the demo list, so the host index shows which list was used.
    const struct {
        const char* file;
        std::vector<QString> tradePorts;
    } lists[] = {{"config/ruridreal.ini", {trade}}, {"config/ruriddemo.ini", {QString::number(ClosedPort()), trade}}};
    for (const auto& l : lists) {
        const QString path = install.filePath(QString::fromLatin1(l.file));
        platform::WriteProfileString(QStringLiteral("QVGAMESVR"), QStringLiteral("count"),
                                     QString::number(l.tradePorts.size()), path);
        // Entries are numbered from 1: i = 0 writes host1 and port1, and count holds how many
        // there are.
        for (size_t i = 0; i < l.tradePorts.size(); ++i) {
            platform::WriteProfileString(QStringLiteral("QVGAMESVR"), QStringLiteral("host%1").arg(i + 1),
                                         QStringLiteral("127.0.0.1"), path);
            platform::WriteProfileString(QStringLiteral("QVGAMESVR"), QStringLiteral("port%1").arg(i + 1),
                                         l.tradePorts[i], path);
        }
        platform::WriteProfileString(QStringLiteral("QVMARKETSVR"), QStringLiteral("count"), QStringLiteral("1"), path);
        platform::WriteProfileString(QStringLiteral("QVMARKETSVR"), QStringLiteral("host1"), QStringLiteral("127.0.0.1"),
                                     path);
        platform::WriteProfileString(QStringLiteral("QVMARKETSVR"), QStringLiteral("port1"), message, path);
    }
    // The real environment is selected first, then the configuration is handed to the hub, and
    // only then are the servers read, since the environment decides which file that is.
    GetConfig()->SetEnvironment(false);
    hub_->SetConfig(GetConfig());
    hub_->ReadServerCount();
    LogInAndDownload();
    EXPECT_EQ(hub_->hostIndex(), 1);

    SwitchAndDownload(0, demoAccount_, demoPassword_);
    EXPECT_EQ(hub_->accountId(), demoAccount_.toUInt());
    // Reaching entry 2 also shows that the login moves on after the closed port of entry 1.
    EXPECT_EQ(hub_->hostIndex(), 2);  // the demo list's dealer, not the real list's only host
    platform::SetInstallDirForTesting({});
}

// Sends the two switch messages without a request, with a pending no-real-account answer, and in
// the ordinary way. No login is started, so only the immediate effects are compared.
TEST_F(HubAccountSwitch, SwitchMessagesOwnTheirRequestAndOpenTheRealAccountPageOnce)
{
    std::vector<std::tuple<QString, QString, int>> pages;
    hub_->SetNoRealAccountHandler([&](const QString& phone, const QString& uuid, int skip) {
        pages.emplace_back(phone, uuid, skip);
    });
    // Removes the fixture's callback, which would otherwise queue a login after each switch.
    view_.onTypeStates = {};
    // Points to the state shared with the account linking, so the test can set a pending answer
    // and see it cleared.
    RealDemoSwitchState* logic = &GetRealDemoSwitchState();

    // Without a request nothing happens.
    platform::SendWindowMessage(hub_.get(), platform::msg::SwitchLoginReal);
    platform::SendWindowMessage(hub_.get(), platform::msg::SwitchLoginDemo);
    EXPECT_TRUE(view_.typeStates.empty());
    EXPECT_FALSE(hub_->switchingAccount());

    SwitchLoginRequest request;
    request.real = 0;
    request.account = demoAccount_;
    request.password = demoPassword_;
    request.phone = QStringLiteral("13900000000");
    request.uuid = QStringLiteral("u-1");

    // A pending bind-customer answer: the page instead of a switch, once.
    logic->pendingNoRealAccount = true;
    logic->skipQuestion = 1;
    logic->statusWord[1] = 5;
    platform::SendWindowMessage(hub_.get(), platform::msg::SwitchLoginDemo, 0, 0, &request);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0], std::make_tuple(request.phone, request.uuid, 1));
    EXPECT_FALSE(logic->pendingNoRealAccount);
    EXPECT_EQ(logic->skipQuestion, 0);
    EXPECT_EQ(logic->statusWord[1], 0);
    EXPECT_TRUE(view_.typeStates.empty());

    // The same request again: with the flag gone it is an ordinary switch, and the page count
    // stays at 1.
    platform::SendWindowMessage(hub_.get(), platform::msg::SwitchLoginDemo, 0, 0, &request);
    EXPECT_EQ(pages.size(), 1u);
    EXPECT_EQ(view_.typeStates, std::vector<int>{0});
    EXPECT_TRUE(hub_->switchingAccount());
    EXPECT_EQ(GetConfig()->m_bDemo, 1);
    EXPECT_EQ(logic->current.account, demoAccount_);
    EXPECT_EQ(logic->current.real, 0);

    // The real-account message: a switch, its status word cleared.
    logic->statusWord[0] = 3;
    // Only the direction and the account change. The password is still the demo one, which has no
    // effect here because no login follows.
    request.real = 1;
    request.account = realAccount_;
    platform::SendWindowMessage(hub_.get(), platform::msg::SwitchLoginReal, 0, 0, &request);
    // One entry for each real switch; the message that opened the page added none.
    EXPECT_EQ(view_.typeStates, (std::vector<int>{0, 0}));
    EXPECT_EQ(logic->statusWord[0], 0);
    EXPECT_EQ(GetConfig()->m_bDemo, 0);
    EXPECT_EQ(GetLoginUser()->environmentName, QStringLiteral("Real"));
    EXPECT_EQ(GetConfig()->GetUserName(), realAccount_);
}

}  // namespace
