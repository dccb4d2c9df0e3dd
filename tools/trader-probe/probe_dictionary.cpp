/*
 * Answers dict and search from the market-data store once a StoreSession has bound it to the
 * dealer. The arguments are checked before the session opens; right after Open the session is
 * unbound, so the printing loops read a store that no callback changes. A failed Open is unbound
 * too and sets the exit code.
 */
#include "tools/trader-probe/probe_dictionary.h"

#include <map>

#include "data/market_stores.h"
#include "tools/trader-probe/probe_store_session.h"

namespace probe {

namespace {

void Print(const SymbolInfo& s)
{
    // The market key is padded to six hex digits, so a key of 0x301 prints as 000301.
    PrintLine(QStringLiteral("code=%1 id=%2 market=%3 digits=%4 name=%5")
                  .arg(s.code)
                  .arg(s.codeId)
                  .arg(QStringLiteral("%1").arg(s.MarketKey(), 6, 16, QLatin1Char('0')))
                  .arg(s.digits)
                  .arg(s.name));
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
    StoreSession session;
    QString error;
    const bool opened = session.Open(dealerDir, error);
    session.Unbind();  // no callback after this
    int rc = 0;
    if (!opened) {
        rc = Fail(error);
    } else {
        CDict& dict = GetData()->Dict();
        dict.SelectNameLanguage(language);
        if (search) {
            // Matches print in ascending order of the int key, and products with equal keys are
            // all kept.
            std::multimap<int, SymbolInfo> found;
            dict.SearchSymbols(args[1], found);
            for (const auto& [key, s] : found)
                Print(s);
        } else {
            for (const SymbolInfo& s : dict.SymbolsInCodeOrder())
                Print(s);
        }
    }
    return rc;
}

}  // namespace probe
