#pragma once
// The market-data callback object's binding: where its two library
// interfaces come from, the singleton, and its deletion at the account
// switch. The class itself is declared with the stores (market_stores.h).

#include "data/market_stores.h"

#include <functional>
#include <memory>

namespace market_data_link {

using InterfaceFactory = std::function<std::unique_ptr<marketdata::IKDataInterface>()>;

// Tests and tools replace the libraries' factories (history, quote); empty
// functions restore the libraries' own.
void SetInterfaceFactories(InterfaceFactory history, InterfaceFactory quote);

}  // namespace market_data_link

// The bar, tick and trend stores of data send their requests through the
// singleton (done when CData is made).
void ConnectStoreRequests(CData& data);

// The singleton, made on first use.
CDataInterface* GetDataInterface();
// The account switch: both libraries stop calling back, then the object is
// deleted; the next GetDataInterface makes a new one.
void DeleteDataInterface();
