#pragma once
// The mini window's account summary as texts: the account row, balance,
// equity, warning amount, margin, free margin, floating profit and margin
// level, each rounded to cents, "---" for a figure the dealer sent as NaN or
// infinity and for every figure while the trade login or the quote link is
// not up. And the margin warning: a sound once each time the equity falls
// to the account's warning amount. Reads the trade store; UI thread only.
#include "platform/colorref.h"

#include <QString>

#include <array>
#include <cstdint>

// What the summary is computed from.
struct MiniAccountFigures {
    double balance = 0;
    double margin = 0;
    double warning = 0;  // the dealer's margin-call equity; 0 none
    double stopOut = 0;  // the dealer's stop-out equity; 0 none
    double profit = 0;   // floating profit of the open positions
    QString userName;
    uint32_t userNumber = 0;
    QString currency;
    bool valid = false;  // trade login and quote link up
};

enum MiniSummaryRow {
    kRowAccount = 0,
    kRowBalance,
    kRowEquity,
    kRowWarning,
    kRowMargin,
    kRowFreeMargin,
    kRowProfit,
    kRowMarginLevel,
    kMiniSummaryRows
};

struct MiniAccountSummary {
    std::array<QString, kMiniSummaryRows> values;
    COLORREF equityColor = 0;
    COLORREF profitColor = 0;
};

// Figures are valid with a trade-login state that is set and not 1 and a
// quote server that is connected (1) or logged in (3).
bool MiniAccountFiguresValid(int tradeLoginState, int quoteState);
// The current account of the trade store, its floating profit, the login's
// user record and the group's currency, with the validity of CState.
MiniAccountFigures ReadMiniAccountFigures();
MiniAccountSummary ComputeMiniAccountSummary(const MiniAccountFigures& figures);

// The account figures' shared formatting: a figure rounded to cents; all
// given figures finite; the shown cents, or "0.00" when the exact figure is
// under a hundredth of a cent.
double AccountCents(double x);
bool AccountFinite(double a, double b = 0, double c = 0);
QString AccountCentsOrZero(double exact, double shown);

// The warning is due when the warning amount is set (rounds to a non-zero
// cent) and the equity is at or below it. The first check that finds it due
// after one that found it not due sets the login's alert state to 4 and
// plays sound/margin_warn.wav of the installation when the user's sounds are
// on; true then. Invalid or non-finite figures decide nothing. The warned
// state is process-wide.
bool CheckMarginWarning(const MiniAccountFigures& figures);
void ResetMarginWarningForTesting();
// The check itself against a given level (the mini window's warning amount,
// the account summary's stop-out level), with the caller's warned state: a
// level that is not set either is at most a millionth or rounds to zero
// cents, the equity is the balance plus the floating profit.
enum class MarginLevelUnset { AtMostMillionth, RoundsToZeroCents };
bool CheckMarginWarningAt(const MiniAccountFigures& figures, double level, MarginLevelUnset unset, bool& warned);
QString MarginWarningSoundPath();
// The warning itself: the login's alert state 4 and, while the user's
// sounds are on, sound/margin_warn.wav (the trade panel warns too).
void SoundMarginWarning();
