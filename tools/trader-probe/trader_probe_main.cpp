// trader-probe: talks to the demo dealer from the command line.
//   trader-probe [--dealer DIR] [--account A --password P] COMMAND
//   COMMAND: login | buy CODE LOTS | sell CODE LOTS | close POSITION | positions | deals
//            | orders   (the account's working pending orders)
//            quotes CODE... [--count N] | bars CODE KIND[/N] COUNT | ticks CODE COUNT | trend CODE DAYS
//            | messages [SECONDS]   (web login, then pushed notices and messages)
//            | dict | search TEXT [--language 0|1|2]   (the terminal's dictionary store; no account)
//            | watch CODE... [--count N] | page KEY COLUMN ORDER [--start N] [--count N]
//            | kline CODE KIND[/N] COUNT [--count N]
//              (the terminal's quote and bar stores; no account)
//            | speedtest [market|trade]   (the installation's demo server lists; no account)
// The dealer's folder gives the port (ports.json) and the certificate to
// trust. Without --dealer: the folder scripts/run.sh uses (build/dealer-data).
// The account and password may come from TRADER_PROBE_ACCOUNT and
// TRADER_PROBE_PASSWORD instead, which keeps the password off the process list.
// One line per record; exit 0 on success, else 1 with the reason on stderr;
// an unknown option or command prints the usage and exits 2.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cstdio>

#include "libs/protocol/command_bodies.h"
#include "tools/trader-probe/probe_client.h"
#include "tools/trader-probe/probe_dictionary.h"
#include "tools/trader-probe/probe_kline.h"
#include "tools/trader-probe/probe_market.h"
#include "tools/trader-probe/probe_quotes.h"
#include "tools/trader-probe/probe_speed_test.h"
#include "tools/trader-probe/probe_web_login.h"

namespace {

// Returns the exit code as well as printing, so that main can leave with `return Fail(...)`.
int Fail(const QString& why)
{
    std::fprintf(stderr, "trader-probe: %s\n", qPrintable(why));
    return 1;
}

// Does not flush: main flushes once before it disconnects, and the `messages` branch flushes after
// each push.
void Print(const QString& line) { std::printf("%s\n", line.toUtf8().constData()); }

// Any value other than kDirectionBuy reads as "sell".
const char* Side(uint8_t dir) { return dir == kDirectionBuy ? "buy" : "sell"; }

// Five fixed decimals first, then the trailing zeros and a bare point go: 1.50000 gives 1.5 and
// 100.00000 gives 100. The fixed decimals matter, because the same pattern applied to a plain
// "100" would leave "1".
QString Number(double v) { return QString::number(v, 'f', 5).remove(QRegularExpression(QStringLiteral("\\.?0+$"))); }

void PrintPosition(const _st_Data2_Pos& p)
{
    // Each arg call fills the lowest-numbered places still open: posid takes %1, the seven strings
    // take %2 to %8 in one pass, and Status takes %9. A new field must keep the calls in the order
    // of the numbers.
    Print(QStringLiteral("position=%1 code=%2 side=%3 lots=%4 price=%5 sl=%6 tp=%7 swap=%8 state=%9")
              .arg(p.posid).arg(p.symbol, QLatin1String(Side(p.dr)), Number(p.volume), Number(p.price),
                                Number(p.stoploss), Number(p.takeprofit), Number(p.swap))
              .arg(p.Status));
}

void PrintDeal(const QMR7_DATA_DEAL& d)
{
    // Filled in the order of the place numbers: id, posid, five strings for %3 to %7, then Reason
    // and ADst as %8 and %9.
    Print(QStringLiteral("deal=%1 position=%2 code=%3 side=%4 lots=%5 price=%6 profit=%7 reason=%8 balance=%9")
              .arg(d.id).arg(d.posid).arg(d.Symbol, QLatin1String(Side(d.dr)), Number(d.volume), Number(d.price),
                                          Number(d.Profit)).arg(d.Reason).arg(Number(d.ADst)));
}

void PrintOrder(const QMR7_DATA_ORDER& o)
{
    // Type 2 is a limit order and any other type prints as a stop, so callers must filter first;
    // main lets only types 2 and 4 through.
    const char* kind = o.type == 2 ? (o.dir == kDirectionBuy ? "buy-limit" : "sell-limit")
                                   : (o.dir == kDirectionBuy ? "buy-stop" : "sell-stop");
    Print(QStringLiteral("order=%1 code=%2 kind=%3 lots=%4 price=%5 sl=%6 tp=%7")
              .arg(o.id).arg(o.symbol, QLatin1String(kind), Number(o.volume), Number(o.price), Number(o.stoploss),
                             Number(o.takeprofit)));
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Logs into the demo dealer and trades."));
    parser.addHelpOption();
    const QCommandLineOption dealerOption(QStringLiteral("dealer"), QStringLiteral("The dealer's data folder."),
                                          QStringLiteral("DIR"));
    const QCommandLineOption accountOption(QStringLiteral("account"), QStringLiteral("Account, or 86 and the phone."),
                                           QStringLiteral("A"));
    const QCommandLineOption passwordOption(QStringLiteral("password"), QStringLiteral("Password."),
                                            QStringLiteral("P"));
    const QCommandLineOption countOption(QStringLiteral("count"),
                                         QStringLiteral("quotes, watch: stop after N quotes; page: N rows; "
                                                        "kline: follow N live changes of the newest bar."),
                                         QStringLiteral("N"));
    const QCommandLineOption startOption(QStringLiteral("start"),
                                         QStringLiteral("page: the first list position, counted from 0."),
                                         QStringLiteral("N"));
    const QCommandLineOption languageOption(QStringLiteral("language"),
                                            QStringLiteral("dict, search: names in 0 simplified Chinese, "
                                                           "1 traditional Chinese, 2 English."),
                                            QStringLiteral("N"), QStringLiteral("0"));
    parser.addOptions({dealerOption, accountOption, passwordOption, countOption, startOption, languageOption});
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("login | buy CODE LOTS | sell CODE LOTS | close POSITION | positions | deals | orders | "
                                                "messages [SECONDS] | dict | search TEXT | watch CODE... | "
                                                "page KEY COLUMN ORDER [--start N] | kline CODE KIND[/N] COUNT | speedtest [market|trade]"));
    // Negative counts (bars 101 5 -500) are numbers, not options.
    QStringList arguments = app.arguments();
    // `bars 101 5 -500` reaches the parser as `~500`, which it takes as a positional argument. The
    // tilde stays in `args`, so a command that accepts negative numbers has to read it as a minus.
    // `--count -5` arrives as `~5` and fails the number conversion, while `--count=-5` does not
    // match the pattern and is caught by the test for negative counts.
    static const QRegularExpression negative(QStringLiteral("^-[0-9]+$"));
    for (QString& a : arguments)
        if (negative.match(a).hasMatch()) a.replace(0, 1, QLatin1Char('~'));
    // Exit code 2 marks a command line that could not be understood, as against 1 from Fail for a
    // command that failed.
    const auto usage = [&](const QString& why) {
        std::fprintf(stderr, "trader-probe: %s\n%s", qPrintable(why), qPrintable(parser.helpText()));
        return 2;
    };
    // parse() reports errors and leaves the reaction to the caller, where process() would print
    // and exit by itself. That keeps exit code 2 for bad options, and is why --help is handled by
    // hand below.
    if (!parser.parse(arguments)) return usage(parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        std::printf("%s", qPrintable(parser.helpText()));
        return 0;
    }

    const QStringList args = parser.positionalArguments();
    if (args.isEmpty()) return usage(QStringLiteral("no command"));
    const QString command = args[0];
    // The default is relative to the executable, not the working directory, so the probe can be
    // started from anywhere.
    const QString dealerDir = parser.isSet(dealerOption)
                                  ? parser.value(dealerOption)
                                  : QCoreApplication::applicationDirPath() + QStringLiteral("/../dealer-data");
    // The store, market and speed-test commands are dispatched before the credentials are looked
    // at. args[0] is still the command name in the list they receive.
    if (probe::IsSpeedTestCommand(command))
        return probe::RunSpeedTestCommand(args);
    if (probe::IsMarketCommand(command)) {
        // `ok` starts true because toInt sets it only when the option is present; an absent
        // --count passes on as 0.
        bool ok = true;
        const int count = parser.isSet(countOption) ? parser.value(countOption).toInt(&ok) : 0;
        if (!ok || count < 0) return Fail(QStringLiteral("--count takes a positive number"));
        return probe::RunMarketCommand(dealerDir, args, count);
    }
    if (probe::IsQuoteStoreCommand(command) || probe::IsKLineCommand(command)) {
        bool ok = true;
        const int count = parser.isSet(countOption) ? parser.value(countOption).toInt(&ok) : 0;
        if (!ok || count < 0) return Fail(QStringLiteral("--count takes a positive number"));
        // `ok` is still true here, since a bad --count has already returned, so an absent --start
        // gives 0 without tripping the next test.
        const int start = parser.isSet(startOption) ? parser.value(startOption).toInt(&ok) : 0;
        if (!ok || start < 0) return Fail(QStringLiteral("--start takes a position from 0"));
        return probe::IsKLineCommand(command) ? probe::RunKLineCommand(dealerDir, args, count)
                                              : probe::RunQuoteStoreCommand(dealerDir, args, count, start);
    }
    if (probe::IsDictionaryCommand(command)) {
        bool ok = true;
        // The option's default of "0" converts cleanly, so no isSet test is needed when --language
        // is absent.
        const int language = parser.value(languageOption).toInt(&ok);
        if (!ok) return Fail(QStringLiteral("--language takes 0, 1 or 2"));
        return probe::RunDictionaryCommand(dealerDir, args, language);
    }
    static const QStringList accountCommands = {"login", "buy",   "sell",  "close",
                                                "positions", "orders", "deals", "messages"};
    // Tested before the credentials, so that a mistyped command gets the usage and exit code 2
    // rather than a request for a password.
    if (!accountCommands.contains(command)) return usage(QStringLiteral("unknown command %1").arg(command));
    // An option that is present wins over the environment even with an empty value, which then
    // fails the test below.
    const QString account = parser.isSet(accountOption) ? parser.value(accountOption)
                                                        : qEnvironmentVariable("TRADER_PROBE_ACCOUNT");
    const QString password = parser.isSet(passwordOption) ? parser.value(passwordOption)
                                                          : qEnvironmentVariable("TRADER_PROBE_PASSWORD");
    if (account.isEmpty() || password.isEmpty())
        return Fail(QStringLiteral("needs --account and --password (or TRADER_PROBE_ACCOUNT and TRADER_PROBE_PASSWORD)"));

    QFile portsFile(QDir(dealerDir).filePath(QStringLiteral("ports.json")));
    if (!portsFile.open(QIODevice::ReadOnly))
        return Fail(QStringLiteral("no ports.json in %1: is the dealer running?").arg(dealerDir));
    // A missing key, a broken file or a value that is no number gives 0 here, and the range test
    // rejects it before the cast to quint16.
    const int port = QJsonDocument::fromJson(portsFile.readAll()).object().value(QStringLiteral("trade")).toInt();
    if (port <= 0 || port > 65535) return Fail(QStringLiteral("ports.json names no trade port"));

    probe::ProbeClient client;
    // Login runs only if Connect succeeded, and error() then tells about whichever of the two
    // failed. The argument checks below come after this, so even a wrong argument count is
    // reported only once the login has worked.
    if (!client.Connect(static_cast<quint16>(port), QDir(dealerDir).filePath(QStringLiteral("secrets/tls_cert.pem"))) ||
        !client.Login(account, password))
        return Fail(client.error());

    // n leaves out the command name: `buy 101 0.5` has three entries and satisfies expectArgs(2).
    // With a wrong count no branch matches and the last else reports it.
    auto expectArgs = [&](int n) { return args.size() == n + 1; };
    int rc = 0;
    if (command == QLatin1String("login") && expectArgs(0)) {
        const QMR7_ACCOUNT_INFO& a = client.account();
        Print(QStringLiteral("account=%1 balance=%2 equity=%3 margin=%4 free=%5")
                  .arg(a.AccID).arg(Number(a.Balance), Number(a.Equity), Number(a.Margin), Number(a.freeMargin)));
    } else if ((command == QLatin1String("buy") || command == QLatin1String("sell")) && expectArgs(2)) {
        bool ok = false;
        const double lots = args[2].toDouble(&ok);
        // Written as !(lots > 0) so that NaN is refused too; a test for lots <= 0 would let it
        // pass.
        if (!ok || !(lots > 0)) return Fail(QStringLiteral("LOTS must be a positive number"));
        const auto answer = command == QLatin1String("buy") ? client.Buy(args[1], lots) : client.Sell(args[1], lots);
        // Two kinds of failure: no answer at all, explained by the client's error, and an answer
        // whose nonzero result is the dealer's refusal. Only past both does `position` get
        // printed.
        if (!answer) return Fail(client.error());
        if (answer->result != 0) return Fail(QStringLiteral("refused: %1").arg(probe::ResultText(answer->result)));
        PrintPosition(answer->position);
    } else if (command == QLatin1String("close") && expectArgs(1)) {
        bool ok = false;
        const uint position = args[1].toUInt(&ok);
        // Zero is refused as a position number, along with text that does not convert.
        if (!ok || position == 0) return Fail(QStringLiteral("POSITION must be a position number"));
        const auto answer = client.Close(position);
        if (!answer) return Fail(client.error());
        if (answer->result != 0) return Fail(QStringLiteral("refused: %1").arg(probe::ResultText(answer->result)));
        PrintDeal(answer->deal);
    } else if (command == QLatin1String("positions") && expectArgs(0)) {
        const auto positions = client.Positions();
        if (!positions) return Fail(client.error());
        for (const _st_Data2_Pos& p : *positions) PrintPosition(p);
    } else if (command == QLatin1String("orders") && expectArgs(0)) {
        const auto orders = client.Orders();
        if (!orders) return Fail(client.error());
        // Keeps orders of type 2 or 4 with status 1 or 3 and passes over the rest silently, so an
        // empty output with exit code 0 is a normal result.
        for (const QMR7_DATA_ORDER& o : *orders)
            if ((o.type == 2 || o.type == 4) && (o.status == 1 || o.status == 3)) PrintOrder(o);
    } else if (command == QLatin1String("deals") && expectArgs(0)) {
        const auto deals = client.DealsToday();
        if (!deals) return Fail(client.error());
        for (const QMR7_DATA_DEAL& d : *deals) PrintDeal(d);
    } else if (command == QLatin1String("messages") && (expectArgs(0) || expectArgs(1))) {
        bool ok = true;
        const int seconds = args.size() > 1 ? args[1].toInt(&ok) : 30;
        // The upper limit also keeps the conversion to milliseconds within int: 86400 * 1000 is
        // 86,400,000.
        if (!ok || seconds <= 0 || seconds > 86400) return Fail(QStringLiteral("SECONDS must be 1 to 86400"));
        QString error;
        const QString token = probe::WebLogin(dealerDir, account, password, &error);
        if (token.isEmpty()) return Fail(error);
        // The file was read to its end for the trade port. Without seek(0) this readAll would
        // return nothing and the port would come out as 0.
        const int messagePort =
            QJsonDocument::fromJson([&] { portsFile.seek(0); return portsFile.readAll(); }())
                .object().value(QStringLiteral("message")).toInt();
        // A second client for the message server; the trade client stays connected until the end
        // of main.
        probe::ProbeClient messages(seconds * 1000);
        protocol::MessageLoginRequestBody login;
        login.token = token;
        login.account = account;
        // The order counts: the port range is tested before the cast, and the login record is sent
        // only over a connection that was made.
        if (messagePort <= 0 || messagePort > 65535 ||
            !messages.Connect(static_cast<quint16>(messagePort),
                              QDir(dealerDir).filePath(QStringLiteral("secrets/tls_cert.pem"))) ||
            !messages.Send(protocol::kCmdMessageLogin, 1, protocol::EncodeRecord(login)))
            return Fail(messages.error());
        protocol::MessageLoginAnswerBody answer;
        const auto first = messages.Next();
        // The first frame has to be the login answer with result 0. Another code or a body that
        // does not decode is reported as a refusal as well.
        if (!first || first->code != protocol::kCmdMessageLogin || !protocol::DecodeRecord(first->body, answer) ||
            answer.result != 0)
            return Fail(QStringLiteral("the message server refused the web token"));
        Print(QStringLiteral("listening until %1 s pass without a push").arg(seconds));
        std::fflush(stdout);
        // Runs until Next() returns nothing, which is the normal way out and leaves the exit code
        // at 0. Frames with another code or an undecodable body are skipped without ending the
        // wait.
        while (const auto f = messages.Next()) {
            protocol::MessagePushBody push;
            if (f->code != protocol::kCmdMessagePush || !protocol::DecodeRecord(f->body, push)) continue;
            // Both strings go into one arg call, so a %1 or %2 inside the pushed text is printed
            // as it stands.
            Print(QStringLiteral("%1 %2").arg(push.type == protocol::kPushNotice ? QStringLiteral("notice")
                                                                                 : QStringLiteral("message"),
                                              push.text));
            std::fflush(stdout);
        }
        messages.Disconnect();
    } else {
        // Known commands with a wrong argument count end here too: `buy 101` has two entries where
        // three are needed. The exit code is 1, not 2, and the login has already taken place.
        rc = Fail(QStringLiteral("unknown command or wrong arguments: %1").arg(args.join(QLatin1Char(' '))));
    }
    // Print leaves its lines in the buffer, so they are pushed out before the connection is taken
    // down.
    std::fflush(stdout);
    client.Disconnect();
    return rc;
}
