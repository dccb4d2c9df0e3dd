#pragma once
#include <QString>

#include <cstdio>

// The probe's refusal: the reason on standard error, exit code 1.
inline int IntradayProbeFail(const QString& why)
{
    std::fprintf(stderr, "trader-window-probe intraday: %s\n", qPrintable(why));
    return 1;
}

// intraday --dealer DIR --account A --password P quick-buy CODE LOTS:
// the trading module logged in to the dealer as the terminal does, the
// quick-trade panel of the product in one-click mode (in memory, the
// disclaimer agreed), the lots typed into its edit and its buy button
// clicked with mouse events; prints "quick buy CODE LOTS: sent" once the
// dealer opened the position (0), else the refusal (1).
int RunQuickBuy(const QString& dealer, const QString& account, const QString& password, const QString& code,
                const QString& lots);
