#pragma once
// The trade panel's account column: the eight figures of the logged-in
// account as texts with the equity and profit colours, computed from the
// same inputs the mini window reads, and the margin warning given once each
// time the equity falls to the account's warning amount. Pure over their
// inputs except the warning's sound; UI thread only.
#include "shell/mini_account_summary.h"

#include "platform/colorref.h"

#include <QString>

#include <array>

struct AccountFigures {
    static constexpr int kRows = 8;
    // Account, balance, equity, warning amount, margin, free margin,
    // floating profit, margin level.
    std::array<QString, kRows> values;
    COLORREF equityColour = 0;
    COLORREF profitColour = 0;
};

// Every row but the account "---" while the figures are not available.
AccountFigures ComputeAccountFigures(const MiniAccountFigures& in);

// Row 7: "%.2f%" of (balance + profit) / margin, both at cents; a margin
// that rounds to no cent gives "0.00%", none at all "---".
QString AccountMarginLevelText(double balance, double profit, double margin);

// The panel's own warning latch: the mini window keeps its own.
class MarginWarningLatch {
public:
    // Warns (last-sound kind 4, the sound while the user's sounds are on)
    // when the figures are available, a warning amount is set and the
    // equity is at or below it, once until the equity rises above it again
    // or the latch is cleared. True when it warned now.
    bool Check(const MiniAccountFigures& in);
    void Clear() { latched_ = false; }
    bool IsLatched() const { return latched_; }

private:
    bool latched_ = false;
};

// What button 5008 opens for the server file's [INDENT] gofrontid.
enum class AccountLinkTarget { None, Deposit, Registration };
AccountLinkTarget AccountLinkTargetOf(int gofrontid);
