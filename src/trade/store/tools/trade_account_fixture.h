#pragma once
// For galleries, benchmarks and tests: the account figures a window reads
// from the trade store, and a trade login with the quote link up.
#include "data/market_stores.h"
#include "trade/store/trade_data.h"

#include <QString>

inline void SetTradeAccountFigures(double balance, double margin, double warning, double profit)
{
    CTradeData* td = GetTradeData();
    QMR7_ACCOUNT_INFO account;
    account.Balance = balance;
    account.Margin = margin;
    account.SetWarningAmount(warning);
    td->SetCurrentAccount(account);
    td->m_openProfitTotal = profit;
}

// Account `login` of a USD group, logged in, with the quote link up.
inline void SetTradeLoginUp(const QString& login)
{
    CTradeData* td = GetTradeData();
    TradeLoginRecord user;
    user.texts20[0] = login;
    td->SetLoginRecord(user);
    QMR7_GROUP_INFO group;
    group.Currency = QStringLiteral("USD");
    td->SetCurrentGroup(group);
    GetState()->m_nTradeLoginState = 3;
    GetState()->m_nQuoteState = 3;
}
