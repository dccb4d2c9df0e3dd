// The login from the Enter key to the dictionary against the in-process
// dealer, and the ways it ends early there.
#include "login_flow_fixture.h"

#include "trade/hub/trade_result_texts.h"

using namespace loginflow;
using Progress = RecordedLoginDialog::Progress;

namespace {
// Position of each line in the text, in order; -1 from the first one missing.
bool LinesInOrder(const QString& text, const QStringList& lines, QString* missing)
{
    qsizetype at = 0;
    for (const QString& line : lines) {
        at = text.indexOf(line, at);
        if (at < 0) {
            *missing = line;
            return false;
        }
    }
    return true;
}
}  // namespace

class LoginEndToEndTest : public LoginFlowFixture {};

TEST_F(LoginEndToEndTest, EnterLogsInTestsTheMarketServersAndLoadsTheDictionary)
{
    TypeAndEnter(Account(), m_password);
    ASSERT_TRUE(WaitUntil([&] { return m_dialog->completions > 0; }, 20000))
        << "status " << m_dialog->StatusText().toStdString() << ", " << m_dialog->progress.size() << " messages";
    EXPECT_EQ(m_dialog->completions, 1);

    // The relay's last words: logged in, then the logged-in state.
    const std::vector<Progress>& p = m_dialog->progress;
    ASSERT_GE(p.size(), 2u);
    EXPECT_EQ((std::vector<Progress>(p.end() - 2, p.end())), (std::vector<Progress>{{2, 1}, {3, 2}}));
    EXPECT_EQ(p.front(), (Progress{3, 1}));
    EXPECT_EQ(std::count(p.begin(), p.end(), Progress{2, 1}), 1);

    EXPECT_EQ(GetConfig()->m_bDemo, 1);  // the dealer's accounts are demo numbers
    EXPECT_FALSE(m_frame.DataSourceServers().empty());
    EXPECT_GT(GetData()->Dict().ArrivalCount(), 0);
    EXPECT_FALSE(m_dialog->LoginTimerRunning(CDlgLogin::kTimerDictionaryWait));
    EXPECT_FALSE(m_dialog->LoginTimerRunning(CDlgLogin::kTimerMarketTestWait));

    const QString log = LogText();
    QString missing;
    EXPECT_TRUE(LinesInOrder(log,
                             {"Login btn Click begin!", "LocalInfo: osver=",
                              "[realdemo] login::IsAccountNumber " + Account() + ", env=demo",
                              "[realdemo] login::_startlogin breal=0, account=" + Account(),
                              "[login]: OnTypeStates StartLinkSrv Pelmora::start acc=" + Account(), "Login btn Click !",
                              "Start test market server....", "OK ip(127.0.0.1) port(",
                              "CDataInterface::Initialize start.", "CDataInterface::Initialize end.",
                              "Success connect market server, start get init information..."},
                             &missing))
        << missing.toStdString();
    EXPECT_FALSE(log.contains(m_password));
}

TEST_F(LoginEndToEndTest, WrongPasswordShowsTheRefusalAndEndsTheAttempt)
{
    TypeAndEnter(Account(), m_password + QStringLiteral("x"));
    EXPECT_TRUE(m_dialog->IsBusy());
    // The relay's error text ends the attempt; the dealer refuses with result 1.
    ASSERT_TRUE(WaitUntil([&] { return !m_dialog->IsBusy(); }, 30000));
    EXPECT_EQ(m_dialog->StatusText(), FormatTradeError(1));
    EXPECT_NE(std::find(m_dialog->progress.begin(), m_dialog->progress.end(), Progress{1, 0}), m_dialog->progress.end());
    Pump(100);
    EXPECT_TRUE(m_frame.DataSourceServers().empty());
    EXPECT_FALSE(LogText().contains("Start test market server"));
    EXPECT_FALSE(LogText().contains(m_password));
}

TEST_F(LoginEndToEndTest, ForcedLogoutReachesTheReloginThroughTheFrame)
{
    TypeAndEnter(Account(), m_password);
    ASSERT_TRUE(WaitUntil([&] { return m_dialog->completions > 0; }, 60000)) << LogText().toStdString();
    m_dialog->hide();  // the workspace is shown after a completed login
    const size_t before = m_dialog->progress.size();
    m_core->ForceLogout(m_account, 1);
    ASSERT_TRUE(WaitUntil([&] { return !m_service->reLogins.empty(); }, 30000)) << LogText().toStdString();
    EXPECT_FALSE(m_service->reLogins.front().isEmpty());
    EXPECT_TRUE(m_dialog->isVisible());
    EXPECT_EQ(m_dialog->StatusText(), m_service->reLogins.front());
    // The reset left the market data unbound and started no new test.
    Pump(100);
    EXPECT_TRUE(m_frame.DataSourceServers().empty());
    const std::vector<Progress> after(m_dialog->progress.begin() + before, m_dialog->progress.end());
    EXPECT_EQ(std::count(after.begin(), after.end(), Progress{2, 1}), 0);
}

TEST_F(LoginEndToEndTest, QuoteServerLostWhileTheDialogIsShownEndsInStateSix)
{
    TypeAndEnter(Account(), m_password);
    ASSERT_TRUE(WaitUntil([&] { return m_dialog->completions > 0; }, 60000));
    m_server->quote()->DropAll();
    ASSERT_TRUE(WaitUntil([&] { return m_dialog->StatusText() == LoadLangString(33659); }, 30000))
        << m_dialog->StatusText().toStdString();
    EXPECT_FALSE(m_dialog->IsBusy());
    EXPECT_TRUE(m_frame.DataSourceServers().empty());  // the session was reset
}
