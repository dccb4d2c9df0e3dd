/*
 * Answers market-data questions about trading through one process-wide link pointer, which the
 * trade side registers. Each query loads the pointer once into a local, so the null test and the
 * call that follows use the same link. Without a link, a query falls back on the symbol
 * dictionary, on its own input or on a fixed default, so callers need not know whether a trade
 * side exists.
 */
#include "data/trade_side_link.h"

#include "data/data_settings.h"
#include "data/market_stores.h"
#include "data/server_clock.h"

#include <atomic>

namespace {
// The release store pairs with the acquire load, so a thread that sees the pointer also sees the
// fully built link.
std::atomic<ITradeSideLink*> g_link{nullptr};
}  // namespace

void RegisterTradeSideLink(ITradeSideLink* link) { g_link.store(link, std::memory_order_release); }
ITradeSideLink* GetTradeSideLink() { return g_link.load(std::memory_order_acquire); }

TradeCodeStatus QueryCodeTradeStatus(int32_t codeId)
{
    TradeCodeStatus status;
    if (ITradeSideLink* link = GetTradeSideLink(); link && link->GetCodeTradeStatus(codeId, status))
        return status;
    // Reached without a link and also when the link does not know the code. If the dictionary
    // misses too, a client without link returns the defaults: not allowed, 0 digits, empty name.
    SymbolInfo info;
    if (GetData()->Dict().GetSymbolInfo(codeId, info)) {
        status.allowed = info.PassesCompanyTest(GetDataSettings().companyMode);
        status.digits = info.digits;
        status.tradeName = info.code;
    }
    return status;
}

QString QueryCodeAlias(const QString& code)
{
    ITradeSideLink* link = GetTradeSideLink();
    return link && !code.isEmpty() ? link->MapCodeAlias(code) : code;
}

bool QueryProductOfSource(const QString& sourceCode, TradeProductInfo& out)
{
    ITradeSideLink* link = GetTradeSideLink();
    return link && link->GetProductOfSource(sourceCode, out);
}

int32_t QueryQuoteCodeId(const QString& productCode)
{
    ITradeSideLink* link = GetTradeSideLink();
    return link ? link->GetQuoteCodeId(productCode) : 0;
}

QString QueryAccountCurrency()
{
    // Without a trade side amounts stay in dollars: conversion is a no-op.
    ITradeSideLink* link = GetTradeSideLink();
    return link ? link->GetAccountCurrency() : QStringLiteral("USD");
}

int QueryQuoteDisplayDigits(int32_t quoteCodeId)
{
    // A registered link's answer is final here; unlike QueryCodeTradeStatus, there is no second
    // try in the dictionary.
    if (ITradeSideLink* link = GetTradeSideLink())
        return link->GetQuoteDisplayDigits(quoteCodeId);
    SymbolInfo info;
    return GetData()->Dict().GetSymbolInfo(quoteCodeId, info) ? info.digits : 0;
}

bool QueryContractCode(const QString& code, QString& out)
{
    ITradeSideLink* link = GetTradeSideLink();
    return link && link->MakeContractCode(code, out);
}

void PassServerTimeToTradeSide(int64_t serverTime)
{
    if (ITradeSideLink* link = GetTradeSideLink())
        link->OnMarketServerTime(serverTime);
    else
        SetTradeServerTime(serverTime);  // the trade store's clock, which skips 0
}
