#pragma once
// The quote library as the quote store, the page builders and the
// subscription registry send to it. The market-data callback object binds
// its quote interface here when it binds the libraries and unbinds it
// (nullptr) before the library exits; requests are dropped while unbound.

#include "libs/marketdata/kdata_interface.h"

#include <cstdint>
#include <vector>

namespace quote_requests {

void Bind(marketdata::IKDataInterface* quote);
bool IsBound();

// A request id of 0 sends nothing.
void SendCancel(uint32_t marketKey, uint32_t codeId, uint32_t requestId);
void SendZiXuan(const protocol::market::ZiXuanRequest& request);
void SendMarket(const protocol::market::MarketRequest& request);
// The slot's result; 0 while unbound.
int SendPushSet(const protocol::market::PushSetRequest& request);

}  // namespace quote_requests
