/*
 * Gathers the account from the trade store and the password from the login window into web login
 * inputs stamped with the current time; without a store or a window the matching field stays
 * empty.
 */
#include "web/gui/web_login_inputs.h"

#include "trade/hub/trading_module.h"
#include "trade/store/trade_data.h"

#include <QDateTime>

#include <utility>

weblogin::LoginInputs CurrentWebLoginInputs(const CConfig& config, int languageIndex)
{
    const CTradeData* trade = GetTradeData();
    QString password;
    if (TradingModule().loginWindow)
        password = TradingModule().loginWindow->PasswordText();
    return weblogin::LoginInputsFromConfig(config, trade ? trade->GetLoginAccount() : QString(), std::move(password),
                                           languageIndex, QDateTime::currentSecsSinceEpoch());
}

void WipeLoginPassword(weblogin::LoginInputs& in)
{
    // Clearing alone would let go of the buffer with its characters still in place, so they are
    // overwritten first.
    in.password.fill(QChar());
    in.password.clear();
}
