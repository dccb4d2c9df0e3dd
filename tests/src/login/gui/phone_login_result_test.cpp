// What the login dialog makes of a phone login's answer and of the binding
// results that reach it: fixture records against the account service (read
// back through its getters), recorded message boxes and a recorded login.
#include "binding_dialogs_fixture.h"

#include "app/config/config.h"
#include "libs/clientstore/client_store.h"
#include "login/config_centre_request.h"
#include "ui/controls/skin_edit_menu.h"

#include <QFileInfo>

using namespace logintest;

namespace {

constexpr char kOutcomePhone[] = "13800000000";

// The dialog with its account login recorded instead of started.
class PhoneOutcomeDialog : public CDlgLogin {
public:
    using CDlgLogin::CDlgLogin;
    // One recorded login. storeOpen tells whether the client store was already open when the login
    // was requested, which separates logins to a known account from those with just a phone
    // number.
    struct Login {
        int real;
        QString account, password;
        bool storeOpen;
        bool operator==(const Login&) const = default;
    };
    // Takes the place of the real login, so nothing is started. The store is looked at inside the
    // call because its state afterwards would not show what the login had found.
    void StartLogin(int real, const QString& account, const QString& password) override
    {
        logins.push_back({real, account, password, CClientStore::GetInstance()->IsDbOpen()});
    }
    std::vector<Login> logins;
};

// The fields the outcome depends on. The defaults describe a successful query that leads to a demo
// login, so a case names only what differs.
struct PhoneRecordFixture {
    int queryResult = 0;
    const char* errorCode = "";
    int situation = 4104;
    int status = 4098;
    int environment = 0;
    bool realMatches = false, demoMatches = false;
    const char* account = "51000009";
};

// Fills in what is the same for all cases: password "pw", real account 61000007 and demo account
// 51000009. The account field is separate, which lets a case show which of the three numbers the
// dialog picks.
std::unique_ptr<PhoneLoginResult> MakePhoneRecord(const PhoneRecordFixture& in)
{
    auto r = std::make_unique<PhoneLoginResult>();
    r->queryResult = in.queryResult;
    r->errorCode = in.errorCode;
    r->errorMessage = "centre says no";
    r->situation = in.situation;
    r->status = in.status;
    r->environment = in.environment;
    r->realPasswordMatches = in.realMatches;
    r->demoPasswordMatches = in.demoMatches;
    r->account = in.account;
    r->password = "pw";
    r->realAccount = "61000007";
    r->demoAccount = "51000009";
    r->loginByPhone = 1;
    return r;
}

}  // namespace

// Brings the dialog to the point where a phone login has been sent and its answer is awaited.
// Deliver then plays the account service's part.
class PhoneLoginResultTest : public BindingDialogFixture {
protected:
    void SetUp() override
    {
        BindingDialogFixture::SetUp();
        // Starts with the store closed, so an open store in a recorded login must have been opened
        // by the dialog.
        CClientStore::GetInstance()->CloseDb();
        m_phoneDialog = std::make_unique<PhoneOutcomeDialog>(LoginDialogStyle::Classic);
        m_phoneDialog->OnInitDialog();
        m_phoneDialog->show();
        Pump();
        // As the login click leaves it for a phone.
        CRealDemoLogic::Instance().SetLoginInfo(QString::fromLatin1(kOutcomePhone), QString(), QStringLiteral("pw"), 1, 1);
        CRealDemoLogic::Instance().SetLoginMode(0, QString());
        // The progress display is on when an answer arrives; the tests for an idle dialog would
        // mean nothing without it.
        m_phoneDialog->ShowProgress(true);
    }
    void TearDown() override
    {
        // The dialog goes first, while the store and the login logic it works with are still
        // there.
        m_phoneDialog.reset();
        CClientStore::GetInstance()->CloseDb();
        CRealDemoLogic::DestroyInstance();
        BindingDialogFixture::TearDown();
    }
    // Posts the record the way an answer arrives, giving its ownership to the message, and pumps
    // until the dialog has handled it.
    void Deliver(const PhoneRecordFixture& record)
    {
        platform::PostWindowMessage(m_phoneDialog.get(), realdemo::kPhoneLoginResult, 0, 0, MakePhoneRecord(record));
        Pump();
    }
    std::unique_ptr<PhoneOutcomeDialog> m_phoneDialog;
};

// Each row is one answer with the boxes, status text, logins and login mode it must lead to. A
// failed query that carries an error code is just reported; without a code the user may choose an
// environment and log in with the phone number.
TEST_F(PhoneLoginResultTest, OutcomeTable)
{
    using Login = PhoneOutcomeDialog::Login;
    const QString phone = QString::fromLatin1(kOutcomePhone);
    const QString cannot = LoadTextRes(64678);
    // In the environment box, answer 1 chooses real, 2 chooses demo and 8 closes it. The login
    // mode becomes 1 only when the login goes on with the phone number instead of an account.
    struct Case {
        const char* name;
        PhoneRecordFixture record;
        int boxAnswer;
        std::vector<QString> boxes;
        QString status;
        std::vector<Login> logins;
        int loginMode;
    };
    // Two patterns are easy to miss. Logins after a failed query use the phone number with the
    // store closed, the others an account with the store open. An unknown status and situation
    // still logs in, while an empty or refused account ends without a box or a status text.
    const std::vector<Case> cases = {
        {"query failed with a code", {.queryResult = 2, .errorCode = "RA0001"}, 1,
         {FormatBindError(QStringLiteral("RA0001"), QStringLiteral("centre says no"))}, {}, {}, 0},
        {"query failed, real chosen", {.queryResult = 2}, 1, {LoadTextRes(64651)}, {},
         {{1, phone, QStringLiteral("pw"), false}}, 1},
        {"query failed, demo chosen", {.queryResult = -1}, 2, {LoadTextRes(64651)}, {},
         {{0, phone, QStringLiteral("pw"), false}}, 1},
        {"query failed, box closed", {.queryResult = 2}, 8, {LoadTextRes(64651)}, {}, {}, 0},
        {"4107 both match", {.situation = 4107, .status = 16, .environment = 1, .realMatches = true,
                             .demoMatches = true, .account = "61000007"},
         1, {}, {}, {{1, QStringLiteral("61000007"), QStringLiteral("pw"), true}}, 0},
        {"4114 both match goes real", {.situation = 4114, .realMatches = true, .demoMatches = true}, 1, {}, {},
         {{1, QStringLiteral("51000009"), QStringLiteral("pw"), true}}, 0},
        {"4114 mismatched", {.situation = 4114, .status = 16, .realMatches = true}, 1, {cannot}, {}, {}, 0},
        {"4112", {.situation = 4112, .status = 4098}, 1, {cannot}, {}, {}, 0},
        {"512", {.situation = 4111, .status = 512}, 1, {}, LoadTextRes(64654), {}, 0},
        {"2048", {.errorCode = "E7", .situation = 4101, .status = 2048}, 1, {},
         LoadTextRes(26060) + QStringLiteral(" E7"), {}, 0},
        {"4096", {.situation = 4106, .status = 4096}, 1, {cannot}, {}, {}, 0},
        {"4098 demo by phone", {}, 1, {}, {}, {{0, QStringLiteral("51000009"), QStringLiteral("pw"), true}}, 0},
        {"unknown status and situation", {.situation = 9, .status = 77}, 1, {},
         {}, {{0, QStringLiteral("51000009"), QStringLiteral("pw"), true}}, 0},
        {"no account", {.status = 16, .account = ""}, 1, {}, {}, {}, 0},
        {"account the rule refuses", {.status = 16, .account = "../x"}, 1, {}, {}, {}, 0},
    };
    // Box answers, status, store and login mode all carry over from one row to the next, so they
    // are reset before each delivery.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_box.texts.clear();
        m_box.captions.clear();
        m_box.answer = c.boxAnswer;
        m_phoneDialog->logins.clear();
        m_phoneDialog->SetStatusText(QString());
        m_phoneDialog->ShowProgress(true);
        CClientStore::GetInstance()->CloseDb();
        CRealDemoLogic::Instance().SetLoginMode(0, QString());

        Deliver(c.record);

        EXPECT_EQ(m_box.texts, c.boxes);
        EXPECT_EQ(m_phoneDialog->StatusText(), c.status);
        EXPECT_EQ(m_phoneDialog->logins, c.logins);
        EXPECT_EQ(CRealDemoLogic::Instance().GetLoginMode(), c.loginMode);
        // Without a login the dialog has to become idle again. With one, the configuration flag is
        // the reverse of the login's real value: real 1 gives m_bDemo 0.
        if (c.logins.empty()) {
            EXPECT_FALSE(m_phoneDialog->IsBusy());
        } else {
            EXPECT_EQ(GetConfig()->m_bDemo, c.logins[0].real ? 0 : 1);
            EXPECT_EQ(CRealDemoLogic::Instance().GetPhone(), phone);
            // In mode 1 the login uses the phone number, but the logic still keeps the account
            // from the record. For the chosen environments above that is 51000009, while the
            // recorded login holds the phone.
            EXPECT_EQ(CRealDemoLogic::Instance().GetAccount(),
                      c.loginMode ? QString::fromLatin1(c.record.account) : c.logins[0].account);
        }
    }
    // The environment choice: the centre's words in the phone login's box.
    m_box.captions.clear();
    m_box.answer = 8;
    // A failed query without a code brings up the environment box, and answer 8 closes it, so only
    // the caption is left to check.
    Deliver({.queryResult = 2});
    EXPECT_EQ(m_box.captions, (std::vector<QString>{LoadLangString(43126)}));
}

// A message without a record must still end the waiting state, or the dialog would stay busy with
// nothing more to come.
TEST_F(PhoneLoginResultTest, NullRecordOnlyStopsTheProgress)
{
    platform::PostWindowMessage(m_phoneDialog.get(), realdemo::kPhoneLoginResult, 0, 0);
    Pump();
    EXPECT_FALSE(m_phoneDialog->IsBusy());
    EXPECT_TRUE(m_phoneDialog->logins.empty());
    EXPECT_TRUE(m_box.texts.empty());
}

// When just one of the two passwords matches, the dialog asks for the other in a confirmation box.
// The first half declines it, the second completes the binding and follows it to the login.
TEST_F(PhoneLoginResultTest, OneMissingMatchOpensTheConfirmationAndItsBindingLogsIn)
{
    // 4107 with the demo match missing: the confirmation with both numbers,
    // no real binding first, reported as real. Declined: idle, empty status.
    CDlgConfirmPwd* seen = nullptr;
    QString prompt;
    bool bindReal = true, reportReal = false;
    // Set up before Deliver, since the confirmation is answered while that call is running. The
    // values are copied out there; the pointer is later only compared with null.
    DriveModal<CDlgConfirmPwd>([&](CDlgConfirmPwd* confirm) {
        seen = confirm;
        prompt = confirm->Prompt();
        bindReal = confirm->BindReal();
        reportReal = confirm->ReportReal();
        confirm->reject();
    });
    // A non-empty text to start from, so the empty status afterwards shows that declining cleared
    // it.
    m_phoneDialog->SetStatusText(QStringLiteral("before"));
    Deliver({.situation = 4107, .status = 16, .environment = 1, .realMatches = true});
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(prompt, FormatLangText(LoadTextRes(64642), {QStringLiteral("61000007"), QStringLiteral("51000009")}));
    EXPECT_FALSE(bindReal);
    EXPECT_TRUE(reportReal);
    EXPECT_FALSE(m_phoneDialog->IsBusy());
    EXPECT_TRUE(m_phoneDialog->StatusText().isEmpty());
    EXPECT_TRUE(m_phoneDialog->logins.empty());

    // 4103: real, then demo with the same password; the login dialog logs in
    // to the real account the binding reports.
    m_script.Succeed(2);
    DriveModal<CDlgConfirmPwd>([&](CDlgConfirmPwd* confirm) {
        bindReal = confirm->BindReal();
        confirm->PasswordEdit()->setText(QStringLiteral("pw2"));
        // Posted instead of sent, so OK is handled after this function has returned and the new
        // password is already in the edit field.
        platform::PostWindowMessage(confirm, CBindingDialog::kOkMessage);
    });
    m_phoneDialog->ShowProgress(true);
    Deliver({.situation = 4103, .status = 2048});
    // The login comes only after both bindings have been answered, so the test waits for it
    // instead of pumping once.
    ASSERT_TRUE(WaitUntil([&] { return !m_phoneDialog->logins.empty(); }));
    EXPECT_TRUE(bindReal);
    EXPECT_EQ(m_script.calls.size(), 2u);
    // The password is the one typed into the confirmation, not the "pw" from the record, and the
    // login goes to the real account.
    EXPECT_EQ(m_phoneDialog->logins[0], (PhoneOutcomeDialog::Login{1, QStringLiteral("61000007"), QStringLiteral("pw2"), true}));
    EXPECT_EQ(CRealDemoLogic::Instance().GetLoginMode(), 0);
    EXPECT_EQ(GetConfig()->m_bDemo, 0);
}

// Results of a binding can reach the login dialog directly. A wParam other than 0 is a failure
// here, and its text goes into the status line.
TEST_F(PhoneLoginResultTest, BindingFailureShowsMessageAndCodeInOneStatusLine)
{
    auto failed = std::make_unique<BindCustomerResult>();
    failed->errorMessage = "refused";
    failed->errorCode = "RA0002";
    // The message parameter is a WPARAM, so the negative result is cast explicitly.
    platform::PostWindowMessage(m_phoneDialog.get(), realdemo::kBindRealResult, static_cast<platform::WPARAM>(-5), 0,
                                std::move(failed));
    Pump();
    EXPECT_FALSE(m_phoneDialog->IsBusy());
    // Message and code are joined without a space: "refused" and "RA0002" give "refusedRA0002".
    EXPECT_EQ(m_phoneDialog->StatusText(), QStringLiteral("refusedRA0002"));

    // Markup in a centre's text stays text.
    auto marked = std::make_unique<BindCustomerResult>();
    marked->errorMessage = "<b>x</b>";
    platform::PostWindowMessage(m_phoneDialog.get(), realdemo::kBindDemoResult, 1, 0, std::move(marked));
    Pump();
    EXPECT_EQ(m_phoneDialog->StatusText(), QStringLiteral("<b>x</b>"));

    // A success without a record does nothing.
    platform::PostWindowMessage(m_phoneDialog.get(), realdemo::kBindDemoResult, 0, 0);
    Pump();
    // Covers the whole test: neither the two failures nor the success without a record may start a
    // login.
    EXPECT_TRUE(m_phoneDialog->logins.empty());
}
