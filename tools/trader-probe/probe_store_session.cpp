#include "tools/trader-probe/probe_store_session.h"

#include <cstdio>

#include "data/market_stores.h"

namespace probe {

int Fail(const QString& why)
{
    std::fprintf(stderr, "trader-probe: %s\n", qPrintable(why));
    return 1;
}

void PrintLine(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

bool ParseNumber(const QString& text, int64_t& out)
{
    bool ok = false;
    out = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? text.mid(2).toLongLong(&ok, 16)
                                                                      : text.toLongLong(&ok, 10);
    return ok;
}

bool FindProduct(const QString& text, SymbolInfo& out)
{
    CDict& dict = GetData()->Dict();
    if (dict.FindSymbolByName(text, out))
        return true;
    int64_t id = 0;
    return ParseNumber(text, id) && id > 0 && id <= INT32_MAX && dict.GetSymbolInfo(static_cast<int32_t>(id), out);
}

}  // namespace probe
