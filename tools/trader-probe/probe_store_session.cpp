/*
 * Gives probe commands one way to report a failure on stderr and to print flushed lines on stdout.
 */
#include "tools/trader-probe/probe_store_session.h"

#include <cstdio>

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

}  // namespace probe
