// trader-probe as a script uses it: one line per record, exit codes, and a
// dealer killed between two runs losing nothing.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "tests/server/dealer_process.h"

namespace {

// Both texts stay empty when exitCode is -1, because RunProbe returns before it reads any output.
struct ProbeRun {
    int exitCode = -1;
    QStringList lines;
    QString error;
};

// trader-probe on the dealer's folder with `env`; an exit code of -1 when it
// did not finish in time.
ProbeRun RunProbe(const QString& dealerDir, const QStringList& command, const QProcessEnvironment& env,
                  int timeoutMs = 30000)
{
    QProcess p;
    p.setProcessEnvironment(env);
    // The dealer's folder goes in front of the command, so the words of the command and its own
    // options follow in the order the test gave them.
    p.start(QStringLiteral(TRADER_INSTALL_TREE "/trader-probe"),
            QStringList{QStringLiteral("--dealer"), dealerDir} + command);
    ProbeRun r;
    // The early return leaves the defaults in place. A probe still running is killed by the
    // destructor of QProcess, which waits for it to end, so no child outlives the call. A program
    // that could not be started ends here too.
    if (!p.waitForFinished(timeoutMs)) return r;
    r.exitCode = p.exitCode();
    // Output ends its last record with a newline, so a plain split would add an empty entry and
    // the size checks of the tests would be one too high.
    r.lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    r.error = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Gives each test a dealer of its own and one fresh account. A fatal failure in SetUp makes the
// framework skip the test body, so tests may rely on a started dealer and filled credentials.
class TraderProbe : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dealer_.CreateAccount(&account_, &password_));
        ASSERT_TRUE(dealer_.Start());
    }

    // Runs the probe with the account's credentials in the environment, which leaves the command
    // line free for a test to pass others.
    ProbeRun Run(const QStringList& command, bool withPassword = true)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Both variables are removed first, because the copied environment may already hold them.
        // Without this, a run with withPassword false could still log in with values from the
        // caller's shell.
        env.remove(QStringLiteral("TRADER_PROBE_ACCOUNT"));
        env.remove(QStringLiteral("TRADER_PROBE_PASSWORD"));
        if (withPassword) {
            env.insert(QStringLiteral("TRADER_PROBE_ACCOUNT"), account_);
            env.insert(QStringLiteral("TRADER_PROBE_PASSWORD"), password_);
        }
        return RunProbe(dealer_.dir(), command, env);
    }

    // Finds the value behind "key=" in a record of parts separated by spaces. For "position=7
    // reason=8" and the key "reason" it gives "8". The "=" is part of the match, so "pos" does not
    // find "position=7". A value ends at its first space, so "name=Spot Gold" would give "Spot". A
    // missing key gives an empty string.
    static QString Field(const QString& line, const QString& key)
    {
        for (const QString& part : line.split(QLatin1Char(' ')))
            if (part.startsWith(key + QLatin1Char('='))) return part.mid(key.size() + 1);
        return {};
    }

    dealer::test::DealerProcess dealer_;
    QString account_, password_;
};

// Leaves one position open and closes another, then expects exactly that state after the restart.
// Each Run is a new process, so the position numbers are carried from one command to the next
// through the printed records.
TEST_F(TraderProbe, LogsInTradesAndListsAndTheRecordsSurviveAKilledDealer)
{
    ProbeRun login = Run({QStringLiteral("login")});
    ASSERT_EQ(login.exitCode, 0) << login.error.toStdString();
    ASSERT_EQ(login.lines.size(), 1);
    EXPECT_EQ(Field(login.lines[0], QStringLiteral("account")), account_);

    const ProbeRun buy = Run({QStringLiteral("buy"), QStringLiteral("BTCUSD"), QStringLiteral("0.2")});
    ASSERT_EQ(buy.exitCode, 0) << buy.error.toStdString();
    // value(0) gives an empty string when nothing was printed, where an index would go out of
    // range.
    const QString kept = Field(buy.lines.value(0), QStringLiteral("position"));
    const ProbeRun sell = Run({QStringLiteral("sell"), QStringLiteral("ETHUSD"), QStringLiteral("1")});
    ASSERT_EQ(sell.exitCode, 0) << sell.error.toStdString();
    const QString closed = Field(sell.lines.value(0), QStringLiteral("position"));
    const ProbeRun close = Run({QStringLiteral("close"), closed});
    ASSERT_EQ(close.exitCode, 0) << close.error.toStdString();
    EXPECT_EQ(Field(close.lines.value(0), QStringLiteral("position")), closed);
    EXPECT_EQ(Field(close.lines.value(0), QStringLiteral("reason")), QStringLiteral("8"));

    // Nothing held only in the killed process's memory can help here: the login, the open position
    // and the deals must all come back from what it had stored.
    dealer_.Kill();
    ASSERT_TRUE(dealer_.Start());
    const ProbeRun positions = Run({QStringLiteral("positions")});
    ASSERT_EQ(positions.exitCode, 0) << positions.error.toStdString();
    ASSERT_EQ(positions.lines.size(), 1);
    EXPECT_EQ(Field(positions.lines[0], QStringLiteral("position")), kept);
    const ProbeRun deals = Run({QStringLiteral("deals")});
    ASSERT_EQ(deals.exitCode, 0);
    // Three deals belong to the account: the opening buy, the opening sell and the one that closed
    // the sell.
    EXPECT_EQ(deals.lines.size(), 3);
}

// Each case needs a nonzero exit code and a piece of the expected reason on standard error. The
// checks are not fatal, so one failing case still lets the rest run, and `what` names it in the
// message.
TEST_F(TraderProbe, FailsWithAReason)
{
    // In the wrong password case the environment holds the right password, so the refusal also
    // shows that --password on the command line wins over the variable.
    const struct {
        const char* what;
        QStringList command;
        bool withPassword;
        const char* reason;
    } cases[] = {
        {"no password", {QStringLiteral("login")}, false, "needs --account"},
        {"wrong password", {QStringLiteral("--password"), QStringLiteral("nope"), QStringLiteral("login")}, true,
         "login refused"},
        {"unknown product", {QStringLiteral("buy"), QStringLiteral("NOPE"), QStringLiteral("1")}, true, "refused"},
        {"bad lots", {QStringLiteral("buy"), QStringLiteral("BTCUSD"), QStringLiteral("0")}, true, "LOTS"},
        {"unknown position", {QStringLiteral("close"), QStringLiteral("424242")}, true, "refused"},
        {"unknown command", {QStringLiteral("dance")}, true, "unknown command"},
    };
    for (const auto& c : cases) {
        const ProbeRun r = Run(c.command, c.withPassword);
        EXPECT_NE(r.exitCode, 0) << c.what;
        EXPECT_TRUE(r.error.contains(QLatin1String(c.reason))) << c.what << ": " << r.error.toStdString();
    }
}

}  // namespace

namespace {

// These commands run without credentials, so they must answer with no login.
TEST_F(TraderProbe, DictionaryAndSearchAnswerFromTheStore)
{
    const ProbeRun dict = Run({QStringLiteral("dict"), QStringLiteral("--language"), QStringLiteral("2")}, false);
    ASSERT_EQ(dict.exitCode, 0) << dict.error.toStdString();
    EXPECT_GT(dict.lines.size(), 10);
    // The whole line is compared, so the order of the fields, the digits of the market and the
    // English name for language 2 are all fixed by this check.
    EXPECT_TRUE(dict.lines.contains(QStringLiteral("code=XAUUSD id=3223601 market=080302 digits=2 name=Spot Gold")))
        << dict.lines.join(QLatin1Char('\n')).toStdString();

    // The letters are the pinyin initials of the Chinese word for gold, which each line found must
    // contain.
    const ProbeRun search = Run({QStringLiteral("search"), QStringLiteral("hj")}, false);
    ASSERT_EQ(search.exitCode, 0) << search.error.toStdString();
    // Without this check an empty answer would pass, since the loop below would have nothing to
    // test.
    ASSERT_FALSE(search.lines.isEmpty());
    for (const QString& line : search.lines)
        EXPECT_TRUE(line.contains(QStringLiteral("黄金"))) << line.toStdString();

    const ProbeRun usage = Run({QStringLiteral("search")}, false);
    EXPECT_EQ(usage.exitCode, 1);
    EXPECT_TRUE(usage.error.contains(QStringLiteral("usage"))) << usage.error.toStdString();
}

// Every product quotes a spread: the bid (what a seller gets) lies below
// the ask (what a buyer pays), and the spread between them is positive.
TEST_F(TraderProbe, QuoteLinesShowTheBidBelowTheAsk)
{
    // The count covers the whole run: two products with a count of 4 print four lines together,
    // not four for each.
    const ProbeRun watch = Run({QStringLiteral("watch"), QStringLiteral("EURUSD"), QStringLiteral("XAUUSD"),
                                QStringLiteral("--count"), QStringLiteral("4")},
                               false);
    ASSERT_EQ(watch.exitCode, 0) << watch.error.toStdString();
    ASSERT_EQ(watch.lines.size(), 4);
    for (const QString& line : watch.lines) {
        bool bidOk = false, askOk = false, spreadOk = false;
        const double bid = Field(line, QStringLiteral("bid")).toDouble(&bidOk);
        const double ask = Field(line, QStringLiteral("ask")).toDouble(&askOk);
        const double spread = Field(line, QStringLiteral("spread")).toDouble(&spreadOk);
        ASSERT_TRUE(bidOk && askOk && spreadOk) << line.toStdString();
        EXPECT_LT(bid, ask) << line.toStdString();
        EXPECT_GT(spread, 0) << line.toStdString();
    }
}

}  // namespace

namespace {

// A dealer with 1,988 generated currency pairs beside its 12 shipped ones:
// the terminal's stores hold the 2,000-product list and page it live from
// any position. Sorting by the last price makes the dealer work out every
// product's day once, which takes a while.
TEST(TraderProbeLongList, PagesTheCurrencyListLiveFromPosition1000)
{
    dealer::test::DealerProcess dealer;
    ASSERT_TRUE(dealer.Start({QStringLiteral("--extra-products"), QStringLiteral("1988")}));
    // Calls RunProbe directly, since no account is needed and the sorted page may take far longer
    // than the default 30 seconds.
    const auto run = [&](const QStringList& command) {
        return RunProbe(dealer.dir(), command, QProcessEnvironment::systemEnvironment(), 330000);
    };
    const ProbeRun page = run({QStringLiteral("page"), QStringLiteral("0x80301"), QStringLiteral("1"),
                               QStringLiteral("1"), QStringLiteral("--start"), QStringLiteral("1000"),
                               QStringLiteral("--count"), QStringLiteral("40")});
    ASSERT_EQ(page.exitCode, 0) << page.error.toStdString();
    ASSERT_EQ(page.lines.size(), 40);
    // The start counts from 0 and the printed row number from 1, so start 1000 prints 1001 first
    // and 1040 last. The space after the number keeps 1001 from matching a longer number such as
    // 10010.
    for (int i = 0; i < 40; ++i) {
        const QString& line = page.lines[i];
        EXPECT_TRUE(line.startsWith(QString::number(1001 + i) + QLatin1Char(' '))) << line.toStdString();
        EXPECT_FALSE(line.contains(QLatin1String("bid=- ")) || line.contains(QLatin1String("ask=- ")))
            << "not live: " << line.toStdString();
    }

    // The list holds exactly 2,000: the last position pages one row, the next none.
    const ProbeRun last = run({QStringLiteral("page"), QStringLiteral("0x80301"), QStringLiteral("0"),
                               QStringLiteral("1"), QStringLiteral("--start"), QStringLiteral("1999")});
    ASSERT_EQ(last.exitCode, 0) << last.error.toStdString();
    ASSERT_EQ(last.lines.size(), 1);
    EXPECT_TRUE(last.lines[0].startsWith(QLatin1String("2000 "))) << last.lines[0].toStdString();
    // Position 2000 is one behind the last row, and the probe must report that as an error instead
    // of printing an empty page.
    const ProbeRun past = run({QStringLiteral("page"), QStringLiteral("0x80301"), QStringLiteral("0"),
                               QStringLiteral("1"), QStringLiteral("--start"), QStringLiteral("2000")});
    EXPECT_EQ(past.exitCode, 1);
    EXPECT_TRUE(past.error.contains(QLatin1String("past the 2000 products"))) << past.error.toStdString();
}

TEST(TraderProbeLongList, TheDealerRefusesAnExtraProductCountOutOfRange)
{
    // One count lies above the range, one below it and one is no number; all three must end with
    // the same message.
    for (const char* count : {"10001", "-1", "many"}) {
        QTemporaryDir dir;
        QProcess p;
        // Name and value are joined by "=" into one argument, so "-1" cannot be read as an option
        // of its own.
        p.start(dealer::test::DealerProcess::Program(),
                {QStringLiteral("--data"), dir.path(), QStringLiteral("--extra-products=") + QLatin1String(count)});
        ASSERT_TRUE(p.waitForFinished(30000)) << count;
        EXPECT_EQ(p.exitCode(), 1) << count;
        EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains(QLatin1String("--extra-products takes")))
            << count;
    }
}

}  // namespace
