#pragma once
// The dealer's records in the wire's forms, and the wire's requests in the
// dealer's.

#include "libs/protocol/command_bodies.h"
#include "server/dealing_core.h"

namespace dealer {

QMR7_DATA_ORDER ToWire(const DealerOrder& o);
_st_Data2_Pos ToWire(const DealerPosition& p);
QMR7_DATA_DEAL ToWire(const DealerDeal& d);
QMR7_ACCOUNT_INFO ToWire(const DealerAccountState& s);
CItemAccout ToLoginItem(const DealerAccountState& s);

QMR7_GROUP_INFO GroupToWire(const GroupInfo& g);
QMR7_DATA_SYMBOL SymbolToWire(const Product& p, const GroupInfo& g);
std::vector<QMR7_TRADETIME_INFO> SessionsToWire(const Product& p);
std::vector<QMR7_SYMBOL_MARGIN_LEVEL> MarginLevelsToWire(const Product& p);
QMR7_HOLIDAY_INFO HolidayToWire(const Holiday& h);

// An order request of the terminal for the logged-in account (the request's
// own account field is not trusted).
OrderRequest OrderRequestFromWire(const QMR7_DATA_ORDER& o, uint32_t accountId, uint32_t requestId);

}  // namespace dealer
