// Account linking: the configuration centre's answers fetched from the demo
// dealer over https by the real/demo account service, and the binding answers
// the hub handles, with the dialogs, the switch and the waiting box recorded.
#include "login/config_centre_request.h"
#include "login/real_demo_logic.h"

#include "trade/hub/hub_account_linking.h"
#include "trade/hub/session_hub.h"
#include "trade/store/trade_data.h"

#include "app/config/config.h"
#include "app/crypto/crypto_keys.h"
#include "app/http/http_client.h"
#include "app/lang/lang_public.h"
#include "app/log/log_writer.h"
#include "platform/app_paths.h"
#include "server/dealer_secrets.h"
#include "server/dealer_server.h"
#include "server/dealing_core.h"
#include "server/password_hash.h"
#include "tests/support/in_process_dealer.h"
#include "tests/support/wait_for.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cctype>
#include <functional>

namespace {

// Plays the login window: the two texts are whatever the test sets, and step or state changes are
// ignored.
struct LoginView : IHubLoginView {
    void SetLoginStep(int, int, int) override {}
    void SetLoginUiState(int) override {}
    QString AccountText() const override { return account; }
    QString PasswordText() const override { return password; }
    QString account, password;
};

// Everything the linking does to the screen, in order.
struct RecordingUi : IAccountLinkingUi {
    void ShowWaitingBox(bool show) override { events.push_back(show ? "wait" : "unwait"); }
    void ShowMessage(const QString& text) override { events.push_back("msg " + text.toStdString()); }
    bool AskOkCancel(const QString& text, const QString&) override
    {
        events.push_back("ask " + text.toStdString());
        return okAnswer;
    }
    void OpenLink(const QString& url) override { events.push_back("open " + url.toStdString()); }
    // The last "wait" or "unwait" decides, whatever else follows it: "wait", "msg x" still counts
    // as waiting, and an empty list does not.
    bool Waiting() const
    {
        bool shown = false;
        for (const std::string& e : events)
            shown = e == "wait" ? true : e == "unwait" ? false : shown;
        return shown;
    }
    // Every message, question and page came after the waiting box went away.
    bool HiddenBeforeEachMessage() const
    {
        // Follows the box through the events and fails at the first other event while it is up:
        // "wait", "msg x" gives false, "wait", "unwait", "msg x" gives true.
        bool shown = false;
        for (const std::string& e : events) {
            if (e == "wait" || e == "unwait")
                shown = e == "wait";
            else if (shown)
                return false;
        }
        return true;
    }
    std::vector<std::string> events;
    // False answers Cancel, so a test that wants a question accepted must set it first.
    bool okAnswer = false;
};

// The service with the hub's follow-up requests and the dialogs recorded,
// so each handler's next step shows; the centre download runs for real.
class RecordingLogic : public CRealDemoLogic {
public:
    // None of these overrides calls the base class, so nothing is sent and no dialog opens; the
    // flow stops at the recorded step.
    void QueryBindAccount(const QString& phone, const QString&, int queryType, QObject*) override
    {
        bindQueries.push_back({phone, queryType});
    }
    void RequestNewDemoAccount(const QString& uuid, const QString&, const QString&) override
    {
        newDemoUuids.push_back(uuid);
    }
    void StartBindCustomer(const BindCustomerRequest& request) override
    {
        BindCustomerRequest kept = request;
        // The recorded copy loses its password, so tests can check the account and the other
        // fields but not the password.
        kept.password.clear();
        bindCustomerRequests.push_back(kept);
    }
    // The return value steers the linking: 0, the default, takes the waiting box down, and 1
    // leaves it up for the binding that follows.
    int RunConfirmPassword(const ConfirmPasswordRequest& request) override
    {
        confirmations.push_back(request);
        return confirmAnswer;
    }
    void RunBindDemoAccount(const std::vector<CustomerAccountInfo>& entries, const QString&, int, QObject*) override
    {
        // Only the number of entries is kept, such as "demo 0" for an answer that brought none.
        dialogs.push_back(QStringLiteral("demo %1").arg(entries.size()));
    }
    void RunBindRealAccount(const QString& account, const QString&, const CustomerAccountInfo&, const QString&,
                            int, QObject*) override
    {
        dialogs.push_back(QStringLiteral("real %1").arg(account));
    }

    struct BindQuery {
        QString phone;
        int queryType = 0;
    };
    std::vector<BindQuery> bindQueries;
    std::vector<QString> newDemoUuids;
    std::vector<BindCustomerRequest> bindCustomerRequests;
    std::vector<ConfirmPasswordRequest> confirmations;
    std::vector<QString> dialogs;
    int confirmAnswer = 0;
};

// Gives the linking a window to name as the receiver of replies. It drops what arrives, so tests
// on this fixture call the handlers directly.
class HubWindow : public platform::MessageWindow<QObject> {
public:
    platform::LRESULT OnWindowMessage(const platform::WindowMessage&) override { return 0; }
};

// Puts a real HubAccountLinking between recorders: ui_ holds what the user would see, logic_ the
// follow-up requests, and switches the login changes and saves, in the order they happened.
class AccountLinkingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The logic is registered through a raw pointer to a member, so TearDown has to take it
        // out again before the fixture is destroyed.
        RegisterRealDemoLogic(&logic_);
        view_.account = QStringLiteral("5001");
        view_.password = QStringLiteral("secret");
        // The record and the view name the same account. The centre's replies are compared with
        // it, so 5001 as the demo number means the user's own demo.
        SetLoginRecord(QStringLiteral("5001"), QString());
        AccountLinkingSources s;
        s.companyId = [] { return 1; };
        s.saveUserConfig = [this] { switches.push_back("save"); };
        s.setDemoFlag = [this](bool demo) { switches.push_back(demo ? "demo flag 1" : "demo flag 0"); };
        s.registrationUrl = [] { return QStringLiteral("https://dealer.example/regreal"); };
        // Read when the linking asks for it, so a test can set openingUrl after SetUp; until then
        // the address is empty.
        s.accountOpeningUrl = [this] { return openingUrl; };
        // A text is its id in digits, so expected events such as "ask 64672" do not depend on the
        // language.
        s.text = [](int id) { return QString::number(id); };
        // Records direction, account and password in one string, for example "demo 7002 pw".
        s.switchLoginEx = [this](bool real, const QString& account, const QString& password) {
            switches.push_back((real ? "real " : "demo ") + account.toStdString() + " " + password.toStdString());
        };
        s.returnToLogin = [this] { switches.push_back("login window"); };
        linking_ = std::make_unique<HubAccountLinking>(&hub_, &tradeData_, &view_, &ui_, std::move(s));
    }
    void TearDown() override { RegisterRealDemoLogic(nullptr); }

    // Text 0 of the record holds the account and text 7 the phone; the other texts stay as a new
    // CItemUser has them.
    void SetLoginRecord(const QString& account, const QString& phone)
    {
        CItemUser user;
        user.texts[0] = account;
        user.texts[7] = phone;
        tradeData_.UpdateLoginRecord(&user);
    }

    // The linking gets pointers to the members below and lambdas that capture the fixture. It is
    // declared last so that it is destroyed first, while they still exist.
    HubWindow hub_;
    CTradeData tradeData_;
    LoginView view_;
    RecordingUi ui_;
    RecordingLogic logic_;
    QString openingUrl;
    std::vector<std::string> switches;
    std::unique_ptr<HubAccountLinking> linking_;
};

// "T<id>" stands for the text library's text of that id.
std::string Expand(const std::string& event)
{
    // Replaces the first mark only: "msg T26057(-1001)" becomes "msg ", the library's text 26057,
    // then "(-1001)". An event without a mark comes back unchanged. Digits must follow the T, as
    // std::stoi throws on an empty string.
    const size_t t = event.find(" T");
    if (t == std::string::npos)
        return event;
    size_t end = t + 2;
    while (end < event.size() && std::isdigit(static_cast<unsigned char>(event[end])))
        ++end;
    const int id = std::stoi(event.substr(t + 2, end - t - 2));
    return event.substr(0, t + 1) + LoadTextRes(id).toStdString() + event.substr(end);
}

CustomerAccountInfo Entry(const char* account, bool match)
{
    CustomerAccountInfo e;
    e.account = QString::fromLatin1(account);
    e.matchPassword = match;
    return e;
}

// Sends one answer per row to the handler of its kind and compares three things: the login
// switches, the screen events and the follow-up step asked of the logic.
TEST_F(AccountLinkingTest, BindingAnswers)
{
    enum Kind { RealToDemo, DemoToReal, Bind };
    struct Case {
        const char* name;
        Kind kind;
        int status;
        std::function<void(BindingAnswer&)> fill;
        std::vector<std::string> switches;
        std::vector<std::string> events;  // after the "wait" each case starts with
        const char* recorded;             // what the logic was asked: "new", "dialog", "confirm", "bind" or ""
    };
    // Sets the match on the answer itself, which the real-to-demo rows rely on. The entry helper
    // below sets it on a single account in the list, for the other two directions.
    auto match = [](int code) { return [code](BindingAnswer& a) { a.matchPassword = true, a.resultCode = code; }; };
    auto entry = [](const char* acc, bool m, int code) {
        return [=](BindingAnswer& a) { a.entries = {Entry(acc, m)}, a.resultCode = code; };
    };
    // A matched password is not enough to switch; the result code decides as well. From real to
    // demo, 4114 logs in while 4109 asks for the password. Demo-to-real logs in with the answer's
    // own account, 7002, while the bind answer uses the entry's, 7001. Events are compared
    // exactly, so the offer row lists "unwait" twice. In the error row the flag wins over status
    // 4, and the code "0" is not added to the message.
    const Case cases[] = {
        {"r2d new demo", RealToDemo, 1, {}, {}, {}, "new"},
        {"r2d choose demo", RealToDemo, 2, {}, {}, {"unwait"}, "dialog"},
        {"r2d matched 4114", RealToDemo, 3, match(4114), {"demo flag 1", "demo 7002 pw"}, {}, ""},
        {"r2d matched 4109", RealToDemo, 3, match(4109), {}, {"unwait"}, "confirm"},
        {"r2d related 4", RealToDemo, 4, {}, {}, {"unwait"}, "confirm"},
        {"r2d related 5", RealToDemo, 5, {}, {}, {"unwait"}, "confirm"},
        {"r2d error status", RealToDemo, 6, {}, {}, {"unwait"}, ""},
        {"d2r no real, message",
         DemoToReal,
         1,
         [](BindingAnswer& a) { a.errorMessage = "none", a.errorCode = "E1"; },
         {},
         {"unwait", "msg noneE1"},
         ""},
        {"d2r no real, offer", DemoToReal, 1, {}, {}, {"unwait", "unwait", "ask 64672"}, ""},
        {"d2r choose real 2", DemoToReal, 2, {}, {}, {"unwait"}, "dialog"},
        {"d2r choose real 3", DemoToReal, 3, {}, {}, {"unwait"}, "dialog"},
        {"d2r matched 4108", DemoToReal, 4, entry("7001", true, 4108), {"demo flag 0", "real 7002 pw"}, {}, ""},
        {"d2r not matched", DemoToReal, 4, entry("7001", false, 4114), {}, {"unwait"}, "confirm"},
        {"bind matched", Bind, 0, entry("7001", true, 4114), {"real 7001 pw"}, {}, ""},
        {"bind 4109 asks", Bind, 0, entry("7001", true, 4109), {}, {"unwait"}, "confirm"},
        {"bind entry unmatched", Bind, 1, entry("7001", false, 0), {}, {"unwait"}, "confirm"},
        {"bind message",
         Bind,
         1,
         [](BindingAnswer& a) { a.errorMessage = "m", a.errorCode = "c"; },
         {},
         {"unwait", "msg mc"},
         ""},
        {"bind uuid offers page",
         Bind,
         1,
         [](BindingAnswer& a) { a.uuid = "u", a.skipQuestion = 1; },
         {},
         {"unwait"},
         ""},
        {"bind uuid 4109 binds", Bind, 1, [](BindingAnswer& a) { a.uuid = "u", a.resultCode = 4109; }, {}, {}, "bind"},
        {"error flag",
         DemoToReal,
         4,
         [](BindingAnswer& a) { a.errorFlag = 1, a.errorCode = "0", a.errorMessage = "busy"; },
         {},
         {"unwait", "msg busy"},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The box starts out shown, as it would be while a request runs; without it the check for
        // hiding before messages would pass trivially.
        ui_.events = {"wait"};
        switches.clear();
        // The rows share one fixture, so what an earlier row recorded has to go or it would count
        // for this one.
        logic_.newDemoUuids.clear(), logic_.dialogs.clear(), logic_.confirmations.clear();
        logic_.bindCustomerRequests.clear();
        BindingAnswer a;
        // Common values come first so that a row's fill can override them: the uuid rows replace
        // "uu" with "u".
        a.status = c.status;
        a.account = QStringLiteral("7002");
        a.password = QStringLiteral("pw");
        a.uuid = QStringLiteral("uu");
        // A row written with {} holds an empty std::function, and calling that would throw.
        if (c.fill)
            c.fill(a);
        if (c.kind == RealToDemo)
            linking_->handlerswitchreal2demo(&a);
        else if (c.kind == DemoToReal)
            linking_->handlerswitchdemo2real(&a);
        else
            linking_->handlerbindcustomer(&a);
        EXPECT_EQ(switches, c.switches);
        // Leaves out the "wait" put in above, so the rows list just what the handler added.
        std::vector<std::string> events(ui_.events.begin() + 1, ui_.events.end());
        EXPECT_EQ(events, c.events);
        EXPECT_TRUE(ui_.HiddenBeforeEachMessage());
        // Names the first recorder that is not empty, in this order; a row that filled two of them
        // would show the earlier one.
        const std::string recorded = !logic_.newDemoUuids.empty()           ? "new"
                                     : !logic_.dialogs.empty()              ? "dialog"
                                     : !logic_.confirmations.empty()        ? "confirm"
                                     : !logic_.bindCustomerRequests.empty() ? "bind"
                                                                            : "";
        EXPECT_EQ(recorded, c.recorded);
    }
}

// Checks who is named as real and as demo in each direction, then that the binding request is
// built from the login and the answer together.
TEST_F(AccountLinkingTest, PasswordConfirmationNamesTheAccountsAndBindingUsesTheLogin)
{
    BindingAnswer a;
    a.status = 4;
    a.account = QStringLiteral("7002");
    ui_.events.clear();
    linking_->handlerswitchreal2demo(&a);
    ASSERT_EQ(logic_.confirmations.size(), 1u);
    EXPECT_EQ(logic_.confirmations[0].realAccount, "5001");
    EXPECT_EQ(logic_.confirmations[0].demoAccount, "7002");
    // The prompt is text 64693 followed by the demo account 7002, run together because the
    // fixture's texts are bare ids.
    EXPECT_EQ(logic_.confirmations[0].prompt, "646937002");

    // A confirmed password keeps the waiting box up until the binding answers.
    logic_.confirmAnswer = 1;
    ui_.events = {"wait"};
    a.status = 4;
    // The entry's password does not match, which leads to the confirmation. The account confirmed
    // is still the answer's 7002, not the entry's 7001.
    a.entries = {Entry("7001", false)};
    linking_->handlerswitchdemo2real(&a);
    EXPECT_TRUE(ui_.Waiting());
    // The roles are swapped against the first half: the login 5001 is now the demo and the
    // answer's account the real one.
    EXPECT_EQ(logic_.confirmations.back().realAccount, "7002");
    EXPECT_EQ(logic_.confirmations.back().demoAccount, "5001");

    // A uuid with code 4109 leads to a binding request instead of the account-opening page, here
    // with status 2.
    BindingAnswer bind;
    bind.status = 2;
    bind.resultCode = 4109;
    bind.skipQuestion = 3;
    bind.uuid = QStringLiteral("u");
    linking_->handlerbindcustomer(&bind);
    // Exactly one also shows that the two confirmations before did not record a binding request.
    ASSERT_EQ(logic_.bindCustomerRequests.size(), 1u);
    const BindCustomerRequest& r = logic_.bindCustomerRequests[0];
    EXPECT_TRUE(r.pendingNoRealAccount);
    EXPECT_EQ(r.skipQuestion, 3);
    // The answer carries no account here; 5001 comes from the login.
    EXPECT_EQ(r.account, "5001");
    EXPECT_EQ(r.replyWindow.data(), &hub_);
}

// Covers three ends of the flow: a demo account refused or made, records that are null, and the
// page for opening a real account.
TEST_F(AccountLinkingTest, NewDemoAccountMissingRecordsAndTheRealAccountPage)
{
    NewDemoAnswer refused;
    // A result code other than the default: the box goes down first, then text 64702 is shown and
    // no login follows.
    refused.resultCode = 3;
    ui_.events = {"wait"};
    linking_->handlernewdemo(&refused);
    EXPECT_EQ(ui_.events, (std::vector<std::string>{"wait", "unwait", "msg 64702"}));
    // The result code keeps its default, which counts as success, so the new account is logged in
    // at once with its own password.
    NewDemoAnswer made;
    made.account = QStringLiteral("7003");
    made.password = QStringLiteral("np");
    linking_->handlernewdemo(&made);
    EXPECT_EQ(switches, std::vector<std::string>{"demo 7003 np"});

    // Missing records only hide the waiting box.
    ui_.events = {"wait"};
    linking_->handlernewdemo(nullptr);
    linking_->handlerbindcustomer(nullptr);
    linking_->_handlerloginconfigcenterresult(nullptr, realdemo::kCentreRegisterReal, 4);
    EXPECT_FALSE(ui_.Waiting());
    // The starting "wait" and one "unwait" from each of the three calls make four, so no message
    // or question was added.
    EXPECT_EQ(ui_.events.size(), 4u);

    // The account-opening page: asked first unless skipped; nothing without an address.
    ui_.events.clear();
    // The 1 skips the question, but openingUrl is still empty, so no page opens either.
    linking_->_HandlerNoRealAccount(QStringLiteral("13800000000"), QStringLiteral("u"), 1);
    EXPECT_EQ(ui_.events, std::vector<std::string>{"unwait"});
    openingUrl = QStringLiteral("https://dealer.example/open");
    ui_.okAnswer = true;
    ui_.events.clear();
    // With 0 the question comes first, and the page opens because okAnswer is now true; Cancel
    // would end it at the question.
    linking_->_HandlerNoRealAccount(QString(), QStringLiteral("u"), 0);
    EXPECT_EQ(ui_.events, (std::vector<std::string>{"unwait", "ask 64672", "open https://dealer.example/open"}));
}

// Hands made-up replies straight to the handler, so broken bodies and failed requests can be tried
// without a server.
TEST_F(AccountLinkingTest, CentreRepliesWithoutADealer)
{
    struct Case {
        const char* name;
        int result;
        uint32_t message;
        int type;
        const char* body;
        std::vector<std::string> events;
        std::vector<std::string> switches;
        int queries;
    };
    // A body that is no JSON shows text 26057 with (-1001); JSON of the wrong shape shows the bare
    // text. Texts marked T come from the language library, bare numbers from the fixture's text
    // source. Error code 1026 gets a text of its own, while code 0 shows the reply's message with
    // the code after it. When the phone belongs to another demo account, type 2 asks first and
    // type 1 goes straight on to the binding query. A failed request of type 4 still opens the
    // registration page.
    const Case cases[] = {
        {"not json", 200, realdemo::kCentreDemoToReal, 2, "<html>", {"unwait", "msg T26057(-1001)"}, {}, 0},
        {"array root", 200, realdemo::kCentreDemoToReal, 2, "[1,2]", {"unwait", "msg 26057"}, {}, 0},
        {"numeric code",
         200,
         realdemo::kCentreDemoToReal,
         2,
         R"({"errors":[{"code":"1026","message":"m"}]})",
         {"unwait", "msg T64648(1026)"},
         {},
         0},
        {"code 0",
         200,
         realdemo::kCentreDemoToReal,
         2,
         R"({"errors":[{"code":"0","message":"bad"}]})",
         {"unwait", "msg bad0"},
         {},
         0},
        {"no errors", 200, realdemo::kCentreRealToDemo, 1, R"({"errors":[]})", {"unwait", "msg 26057"}, {}, 0},
        {"wrong types",
         200,
         realdemo::kCentreDemoToReal,
         2,
         R"({"mobilePhone":{},"errors":"x"})",
         {"unwait", "msg 26057"},
         {},
         0},
        {"other demo, cancel",
         200,
         realdemo::kCentreDemoToReal,
         2,
         R"({"mobilePhone":"138","relatedCustomer":{"demoCustomerNumber":9}})",
         {"unwait", "ask 64675"},
         {},
         0},
        {"other demo, type 1",
         200,
         realdemo::kCentreRealToDemo,
         1,
         R"({"mobilePhone":"138","relatedCustomer":{"demoCustomerNumber":9}})",
         {},
         {},
         1},
        {"own demo",
         200,
         realdemo::kCentreRegisterReal,
         4,
         R"({"mobilePhone":"86138","relatedCustomer":{"demoCustomerNumber":"5001"}})",
         {},
         {},
         1},
        {"failed, register",
         1,
         realdemo::kCentreRegisterReal,
         4,
         R"({"mobilePhone":"138"})",
         {"unwait", "open https://dealer.example/regreal"},
         {},
         0},
        {"failed, switch",
         1,
         realdemo::kCentreDemoToReal,
         2,
         R"({"mobilePhone":"138"})",
         {"unwait", "msg oops"},
         {},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The switches are not cleared here: no row expects one, so a login change in any row also
        // fails the rows after it.
        ui_.events = {"wait"};
        logic_.bindQueries.clear();
        ConfigCentreReply reply;
        reply.result = c.result;
        reply.body = c.body;
        reply.errorText = "oops";
        linking_->_handlerloginconfigcenterresult(&reply, c.message, c.type);
        // Marks are expanded while the test runs, because the text depends on the language loaded.
        std::vector<std::string> expected;
        for (const std::string& e : c.events)
            expected.push_back(Expand(e));
        EXPECT_EQ(std::vector<std::string>(ui_.events.begin() + 1, ui_.events.end()), expected);
        EXPECT_EQ(switches, c.switches);
        EXPECT_EQ(static_cast<int>(logic_.bindQueries.size()), c.queries);
    }
    // "86" is dropped only at the start; the log holds the phone masked.
    logic_.bindQueries.clear();
    // A data folder of its own makes the log hold just this test's lines, which the count below
    // needs.
    QTemporaryDir data;
    platform::SetDataDirForTesting(data.path());
    ASSERT_TRUE(QDir(data.path()).mkdir(QStringLiteral("log")));
    ASSERT_TRUE(SetLogFileName(QStringLiteral("linking.txt")));
    // The level is kept and put back right after the two calls, as it is shared by the whole
    // process.
    const int level = GetLogLevel();
    SetLogLevel(1);
    // Both numbers also hold an 86 further in, 138-86-000000, so removing every 86 would spoil
    // them. The first loses its leading 86 and the second stays whole, which makes them equal.
    linking_->querybindaccount(QStringLiteral("8613886000000"), QString(), 1, &hub_);
    linking_->querybindaccount(QStringLiteral("13886000000"), QString(), 1, &hub_);
    SetLogLevel(level);
    ASSERT_EQ(logic_.bindQueries.size(), 2u);
    EXPECT_EQ(logic_.bindQueries[0].phone, "13886000000");
    EXPECT_EQ(logic_.bindQueries[1].phone, "13886000000");
    QFile log(GetLogFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray lines = log.readAll();
    platform::SetDataDirForTesting({});
    // Two lines, one per call: the prefix is gone before masking, so both show the first three
    // digits, six stars and the last two.
    EXPECT_EQ(lines.count("querybindaccount phone=138******00,type=1"), 2) << lines.constData();
    EXPECT_FALSE(lines.contains("3886000000"));

    // OK on the bound-elsewhere question returns to the login window.
    ui_.okAnswer = true;
    // The same body as the row that was cancelled above, now with OK and as type 4.
    ConfigCentreReply other;
    other.result = 200;
    other.body = R"({"mobilePhone":"138","relatedCustomer":{"demoCustomerNumber":9}})";
    linking_->_handlerloginconfigcenterresult(&other, realdemo::kCentreRegisterReal, 4);
    // The order matters: the settings are saved before the login window comes back.
    EXPECT_EQ(switches, (std::vector<std::string>{"save", "login window"}));
}

// The address comes back empty, rather than partly built, when there is no key or the base is not
// a web address.
TEST(ConfigCentreLoginUrl, OnlyWebBasesAndAKey)
{
    CryptoKeys none;
    // Empty keys make even a valid https base fail. The override is lifted before the loop, so
    // that the bases are what is tested there.
    SetCryptoKeysForTesting(&none);
    EXPECT_TRUE(BuildConfigCentreLoginUrl(QStringLiteral("https://h"), {}, "1", "p", false, 1, 1).isEmpty());
    SetCryptoKeysForTesting(nullptr);
    for (const char* base : {"file:///tmp", "javascript:alert(1)", "", "ftp://h"})
        EXPECT_TRUE(BuildConfigCentreLoginUrl(QString::fromLatin1(base), {}, "1", "p", false, 1, 1).isEmpty()) << base;
}

// The answers travel as posted messages through the hub's window procedure.
TEST(AccountLinkingCallbacks, PostedAnswersReachTheLinking)
{
    // These objects outlive the linking, which holds pointers to them: locals are destroyed in
    // reverse order.
    LoginView view;
    CTradeData tradeData;
    CPelmoraDlg hub(&tradeData, &view);
    RecordingUi ui;
    std::vector<std::string> switches;
    // Only the login switch is given, since both answers below end in one.
    AccountLinkingSources s;
    s.switchLoginEx = [&](bool real, const QString& account, const QString&) {
        switches.push_back((real ? "real " : "demo ") + account.toStdString());
    };
    HubAccountLinking linking(&hub, &tradeData, &view, &ui, std::move(s));
    hub.SetAccountLinking(&linking);
    // The same callbacks the hub hands out for real answers. They take the answer as a unique_ptr,
    // so the caller no longer owns it once it is posted.
    const RealDemoResultCallbacks c = HubRealDemoCallbacks();
    auto answer = std::make_unique<BindingAnswer>();
    answer->status = 0;
    answer->resultCode = 4114;
    answer->entries = {Entry("7001", true)};
    c.bindCustomer(&hub, std::move(answer));
    auto made = std::make_unique<NewDemoAnswer>();
    made->account = QStringLiteral("7003");
    c.newDemo(&hub, std::move(made));
    c.demoToReal(nullptr, std::make_unique<BindingAnswer>());  // no window: dropped
    // Posted messages arrive later, when the event loop runs, so the test has to wait. The order
    // of the switches shows the answers are handled in the order they were posted.
    ASSERT_TRUE(WaitFor([&] { return switches.size() == 2; }));
    EXPECT_EQ(switches, (std::vector<std::string>{"real 7001", "demo 7003"}));
    // The linking is destroyed before the hub, so the hub must let go of its pointer first.
    hub.SetAccountLinking(nullptr);
}

// The dealer's configuration centre over https with its published key.
class LinkingAgainstDealer : public AccountLinkingTest {
protected:
    // Starts a dealer inside the test process and points the HTTP client, the keys, the web
    // address and the login at it. The base SetUp runs first, as the login values it sets are
    // replaced here.
    void SetUp() override
    {
        AccountLinkingTest::SetUp();
        ASSERT_TRUE(dir_.isValid());
        QByteArray password;
        // A fatal failure in the helper returns from the helper alone; the macro makes SetUp stop
        // as well.
        ASSERT_NO_FATAL_FAILURE(StartInProcessDealer(dir_.path(), core_, server_, &account_, &password));
        const dealer::DealerSecrets secrets = dealer::SecretsIn(dir_.path());
        // The dealer's certificate is in its own folder, so the client has to be told to trust it
        // before any https request.
        GetHttpClient()->SetTrustedCaFile(secrets.tlsCertPath);
        QFile pem(secrets.rsaPublicPath);
        ASSERT_TRUE(pem.open(QIODevice::ReadOnly));
        keys_.rsaPublicKeyPem = pem.readAll().toStdString();
        // Hands over a pointer, which is why the keys are a member that lasts until TearDown lifts
        // the override.
        SetCryptoKeysForTesting(&keys_);
        // The port is known only once the server is running.
        GetConfig()->m_strWebApiUrl = QStringLiteral("https://127.0.0.1:%1").arg(server_->ports().web);
        view_.account = QString::number(account_);
        view_.password = QString::fromUtf8(password);
        SetLoginRecord(view_.account, QString());
    }
    void TearDown() override
    {
        // A request still running would use the address, the certificate and the keys reset below,
        // so wait until the logic has none left.
        ASSERT_TRUE(WaitFor([&] { return logic_.Running() == 0; }));
        GetConfig()->m_strWebApiUrl.clear();
        GetHttpClient()->SetTrustedCaFile({});
        SetCryptoKeysForTesting(nullptr);
        AccountLinkingTest::TearDown();
    }

    // Starts a command and hands the posted answer to the linking, as the hub does.
    void Run(const std::function<void()>& command)
    {
        // Passes each message to the linking and notes whether it was taken, which is how Run
        // knows that the answer has arrived.
        struct Receiver : platform::MessageWindow<QObject> {
            platform::LRESULT OnWindowMessage(const platform::WindowMessage& m) override
            {
                answered = linking->OnMessage(m);
                return 0;
            }
            HubAccountLinking* linking = nullptr;
            bool answered = false;
        };
        // Each run starts with empty screen events and binding queries; the switches are kept from
        // one run to the next.
        ui_.events.clear();
        logic_.bindQueries.clear();
        Receiver receiver;
        receiver.linking = linking_.get();
        // The answer goes to the window the linking names: ours stands in for the hub.
        linking_ = std::make_unique<HubAccountLinking>(&receiver, &tradeData_, &view_, &ui_, Sources());
        // The linking was just replaced, so the pointer stored earlier is stale and has to be set
        // again before a message can arrive.
        receiver.linking = linking_.get();
        command();
        // The receiver is a local, so Run may not return before the answer has been delivered to
        // it.
        ASSERT_TRUE(WaitFor([&] { return receiver.answered; }));
    }
    // Fewer sources than the base fixture gives: with no saveUserConfig, a return to the login
    // window records no "save".
    AccountLinkingSources Sources()
    {
        AccountLinkingSources s;
        s.text = [](int id) { return QString::number(id); };
        s.registrationUrl = [] { return QStringLiteral("https://dealer.example/regreal"); };
        s.returnToLogin = [this] { switches.push_back("login window"); };
        return s;
    }

    // The server is declared after the core and the folder, so it is destroyed before them.
    QTemporaryDir dir_;
    CryptoKeys keys_;
    std::unique_ptr<dealer::DealerCore> core_;
    std::unique_ptr<dealer::DealerServer> server_;
    uint32_t account_ = 0;
};

// Runs the whole path for the three commands: the request to the dealer, its reply, the posted
// message and the binding query with the right type.
TEST_F(LinkingAgainstDealer, EachQueryTypeReachesTheBindingQuery)
{
    // The lambdas read linking_ when they are called, not when the table is built; Run replaces
    // the object before calling them.
    const std::pair<std::function<void()>, int> commands[] = {
        {[this] { linking_->switchdemo2real(); }, 2},
        {[this] { linking_->toolbarClickRegisterRealAccount(); }, 4},
        {[this] { linking_->switchreal2demo(); }, 1},
    };
    for (const auto& [command, type] : commands) {
        SCOPED_TRACE(type);
        Run(command);
        // The dealer names the account itself as its demo: straight on to the binding query.
        ASSERT_EQ(logic_.bindQueries.size(), 1u);
        EXPECT_EQ(logic_.bindQueries[0].phone, "13800000000");
        EXPECT_EQ(logic_.bindQueries[0].queryType, type);
        // The box stays up because the binding query is recorded instead of sent, and so nothing
        // answers it.
        EXPECT_EQ(ui_.events, std::vector<std::string>{"wait"});
    }
}

// Three ways to end without a binding query: the phone belongs to another demo, the password is
// refused, or the server cannot be reached.
TEST_F(LinkingAgainstDealer, OtherDemoWrongPasswordAndNoAnswer)
{
    // Logged in as another account than the phone's demo: types 2 and 4 ask first.
    SetLoginRecord(QStringLiteral("99"), QString());
    ui_.okAnswer = true;
    Run([this] { linking_->toolbarClickRegisterRealAccount(); });
    EXPECT_EQ(ui_.events, (std::vector<std::string>{"wait", "unwait", "ask 64675"}));
    // OK leads back to the login window. No "save" comes before it, unlike in the test without a
    // dealer, because Sources gives no saveUserConfig.
    EXPECT_EQ(switches, std::vector<std::string>{"login window"});
    EXPECT_TRUE(logic_.bindQueries.empty());

    // A wrong password: the dealer answers without a phone.
    view_.password = QStringLiteral("wrong");
    // The changed password reaches the dealer because the linking asks the view for it when the
    // command starts.
    Run([this] { linking_->switchdemo2real(); });
    EXPECT_EQ(ui_.events, (std::vector<std::string>{"wait", "unwait", "msg 26057"}));

    // Nobody answers: the empty body is not JSON.
    GetConfig()->m_strWebApiUrl = QStringLiteral("https://127.0.0.1:1");
    Run([this] { linking_->switchdemo2real(); });
    // Has to be fatal: with fewer than three events the index 2 below would read past the end.
    ASSERT_EQ(ui_.events.size(), 3u);
    EXPECT_EQ(ui_.events[2], "msg " + (LoadTextRes(26057) + QStringLiteral("(-1001)")).toStdString());
}

}  // namespace
