/*
 * Turns the current account's figures into the text rows and colours of a short summary, and
 * sounds a warning when equity falls to the warning level. ReadMiniAccountFigures copies what is
 * needed from the trade data and connection state into one struct, which the formatting and the
 * warning check then take as input. Figures that are not finite show as dashes. The warned flag
 * lives on between checks, so one fall sounds once until equity is above the level again.
 */
#include "shell/mini_account_summary.h"

#include "app/common/login_user.h"
#include "app/gui/wave_player.h"
#include "data/market_stores.h"
#include "data/price_format.h"
#include "platform/app_paths.h"
#include "shell/change_color.h"
#include "trade/store/trade_data.h"

#include <cmath>

namespace {

constexpr int kAlertMarginWarning = 4;
const QString kDash = QStringLiteral("---");

bool g_marginWarned = false;

}  // namespace

double AccountCents(double x)
{
    return RoundPrice(2, x);
}

bool AccountFinite(double a, double b, double c)
{
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c);
}

QString AccountCentsOrZero(double exact, double shown)
{
    // The zero test uses the unrounded value, the text the rounded one; amounts smaller than
    // 0.0001 either way give a plain 0.00 without a sign.
    return std::fabs(exact) < 1e-4 ? QStringLiteral("0.00") : FormatPriceOrZero(shown, 2);
}

bool MiniAccountFiguresValid(int tradeLoginState, int quoteState)
{
    return tradeLoginState != 0 && tradeLoginState != 1 && (quoteState == 1 || quoteState == 3);
}

MiniAccountFigures ReadMiniAccountFigures()
{
    MiniAccountFigures f;
    const CTradeData* data = GetTradeData();
    const QMR7_ACCOUNT_INFO& account = data->GetCurrentAccount();
    f.balance = account.Balance;
    f.margin = account.Margin;
    f.warning = account.WarningAmount();
    f.stopOut = account.StopOutAmount();
    f.profit = data->m_openProfitTotal;
    const TradeLoginRecord& user = data->GetLoginRecord();
    f.userName = user.texts20[0];
    f.userNumber = user.userId;
    f.currency = data->GetCurrentGroup().Currency;
    const CState* state = GetState();
    f.valid = MiniAccountFiguresValid(state->m_nTradeLoginState.load(), state->m_nQuoteState.load());
    return f;
}

MiniAccountSummary ComputeMiniAccountSummary(const MiniAccountFigures& f)
{
    MiniAccountSummary s;
    const double B = f.balance, M = f.margin, W = f.warning, P = f.profit;
    s.values[kRowAccount] = f.userName.isEmpty() ? QStringLiteral("%1(%2)").arg(f.userNumber).arg(f.currency)
                                                 : QStringLiteral("%1(%2)").arg(f.userName, f.currency);
    s.values[kRowBalance] = AccountFinite(B) ? QString::asprintf("%.2f", AccountCents(B)) : kDash;
    if (AccountFinite(B, P)) {
        s.values[kRowEquity] = FormatPriceOrZero(AccountCents(P) + AccountCents(B), 2);
        s.equityColor = GetChangeColor(AccountCents(P) + AccountCents(B) - B);
    } else {
        s.values[kRowEquity] = kDash;
        s.equityColor = GetChangeColor(0);
    }
    s.values[kRowMargin] = AccountFinite(M) ? AccountCentsOrZero(M, AccountCents(M)) : kDash;
    s.values[kRowWarning] = AccountFinite(W) ? FormatPriceOrDash(false, AccountCents(W), 2) : kDash;
    // Adding the rounded parts keeps this row in step with the balance, profit and margin rows,
    // which are rounded one by one.
    s.values[kRowFreeMargin] = AccountFinite(B, P, M)
                                   ? AccountCentsOrZero(B + P - M, AccountCents(B) + AccountCents(P) - AccountCents(M))
                                   : kDash;
    if (AccountFinite(P)) {
        s.values[kRowProfit] = AccountCentsOrZero(P, AccountCents(P));
        s.profitColor = GetChangeColor(P);
    } else {
        s.values[kRowProfit] = kDash;
        s.profitColor = GetChangeColor(0);
    }
    s.values[kRowMarginLevel] = kDash;
    // The lower limit on margin keeps the division away from zero; without margin in use the row
    // stays a dash.
    if (AccountFinite(B, P, M) && M > 1e-6) {
        const double level = (B + P) / M;
        // Rounds to hundredths of a percent: a level of 1.23456 gives 12345.6 + 0.5, cut to 12346,
        // shown as 123.46%. A result too large for a double leaves the dash.
        const double hundredths = std::trunc(level * 10000 + 0.5) / 100;
        if (std::isfinite(hundredths))
            s.values[kRowMarginLevel] = QString::asprintf("%.2f%%", hundredths);
    }
    if (!f.valid) {
        // Starting at the balance row leaves the account name and currency readable while the
        // connection is down.
        for (int row = kRowBalance; row < kMiniSummaryRows; ++row)
            s.values[row] = kDash;
    }
    return s;
}

QString MarginWarningSoundPath() { return platform::InstallPath(QStringLiteral("sound/margin_warn.wav")); }

// Returns true only on the check that sounds the warning. With a level of 500, equity of 520 arms
// it, 500 sounds it, 480 stays silent, and 501 arms it again.
bool CheckMarginWarningAt(const MiniAccountFigures& f, double level, MarginLevelUnset unset, bool& warned)
{
    // Figures that cannot be judged leave the warned state as it is, so a
    // short loss of the quote link does not sound the warning again.
    const double equity = f.balance + f.profit;
    if (!f.valid || !AccountFinite(level, equity))
        return false;
    // The two rules differ for tiny levels: 0.004 rounds to zero cents and counts as unset there,
    // but is a real level under the millionth rule.
    const bool none = unset == MarginLevelUnset::AtMostMillionth ? level <= 1e-6 : AccountCents(level) == 0;
    if (none || level < equity) {
        warned = false;
        return false;
    }
    if (warned)
        return false;
    warned = true;
    SoundMarginWarning();
    return true;
}

bool CheckMarginWarning(const MiniAccountFigures& f)
{
    return CheckMarginWarningAt(f, f.warning, MarginLevelUnset::RoundsToZeroCents, g_marginWarned);
}

void SoundMarginWarning()
{
    CLoginUser* user = GetLoginUser();
    // The event is recorded even when the user has sounds switched off.
    user->lastTradeEvent = kAlertMarginWarning;
    if (user->soundSwitch != 0)
        PlayWaveFile(MarginWarningSoundPath());
}

void ResetMarginWarningForTesting() { g_marginWarned = false; }
