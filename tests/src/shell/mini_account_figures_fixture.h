#pragma once
// An account's figures as the mini window and the trade panel read them,
// for the tests of both: a named USD account.
#include "shell/mini_account_summary.h"

inline MiniAccountFigures NamedAccountFigures(double balance, double margin, double warning, double profit,
                                         bool valid = true)
{
    MiniAccountFigures f;
    f.balance = balance;
    f.margin = margin;
    f.warning = warning;
    f.profit = profit;
    f.userName = QStringLiteral("Alice");
    f.userNumber = 8001;
    f.currency = QStringLiteral("USD");
    f.valid = valid;
    return f;
}
