#include "tools/trader-probe/probe_dictionary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <map>

#include "data/market_data_interface.h"
#include "libs/marketdata/login_server_list.h"
#include "platform/app_paths.h"

namespace probe {

namespace {

int Fail(const QString& why)
{
    std::fprintf(stderr, "trader-probe: %s\n", qPrintable(why));
    return 1;
}

void Print(const SymbolInfo& s)
{
    const QString line = QStringLiteral("code=%1 id=%2 market=%3 digits=%4 name=%5")
                             .arg(s.code)
                             .arg(s.codeId)
                             .arg(QStringLiteral("%1").arg(s.MarketKey(), 6, 16, QLatin1Char('0')))
                             .arg(s.digits)
                             .arg(s.name);
    std::printf("%s\n", line.toUtf8().constData());
}

}  // namespace

bool IsDictionaryCommand(const QString& command)
{
    return command == QLatin1String("dict") || command == QLatin1String("search");
}

int RunDictionaryCommand(const QString& dealerDir, const QStringList& args, int language)
{
    const bool search = args.value(0) == QLatin1String("search");
    if (search ? args.size() != 2 || args[1].isEmpty() : args.size() != 1)
        return Fail(search ? QStringLiteral("usage: search TEXT") : QStringLiteral("usage: dict"));
    if (language < 0 || language > 2)
        return Fail(QStringLiteral("--language takes 0 (simplified), 1 (traditional) or 2 (English)"));
    QFile portsFile(QDir(dealerDir).filePath(QStringLiteral("ports.json")));
    if (!portsFile.open(QIODevice::ReadOnly))
        return Fail(QStringLiteral("no ports.json in %1: is the dealer running?").arg(dealerDir));
    const QJsonObject ports = QJsonDocument::fromJson(portsFile.readAll()).object();
    const int quotePort = ports.value(QStringLiteral("quote")).toInt();
    const int historyPort = ports.value(QStringLiteral("history")).toInt();
    if (quotePort <= 0 || quotePort > 65535 || historyPort <= 0 || historyPort > 65535)
        return Fail(QStringLiteral("ports.json names no market-data ports"));

    // The stores write their folders (dict/, KData/) under a data directory
    // that lives and dies with the probe.
    QTemporaryDir dataDir;
    if (!dataDir.isValid())
        return Fail(QStringLiteral("cannot make a temporary folder"));
    platform::SetDataDirForTesting(dataDir.path());
    GetState()->m_bGuestLogin = 1;  // market data is public: no account
    GetState()->m_bDataEnabled = 1;

    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [] {
        if (GetData()->Dict().ArrivalCount() > 0)
            QCoreApplication::quit();
    });
    poll.start(20);
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::quit(); });
    giveUp.start(30000);
    GetDataInterface()->Initialize(marketdata::BuildLoginServerList(
        false, {{1, QStringLiteral("127.0.0.1"), quotePort}, {1, QStringLiteral("127.0.0.1"), historyPort}}));
    QCoreApplication::exec();
    DeleteDataInterface();  // no callback after this

    int rc = 0;
    if (GetData()->Dict().ArrivalCount() == 0) {
        rc = Fail(QStringLiteral("no dictionary from the dealer"));
    } else {
        CDict& dict = GetData()->Dict();
        dict.SelectNameLanguage(language);
        if (search) {
            std::multimap<int, SymbolInfo> found;
            dict.SearchSymbols(args[1], found);
            for (const auto& [key, s] : found)
                Print(s);
        } else {
            for (const SymbolInfo& s : dict.SymbolsInCodeOrder())
                Print(s);
        }
    }
    std::fflush(stdout);
    DestroyData();
    platform::SetDataDirForTesting({});
    return rc;
}

}  // namespace probe
