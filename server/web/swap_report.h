#pragma once
// The swap report (rpt_swap.ucs): the swap rates the dealer applies at its
// nightly rollover, one row per product and trading night of a date range,
// newest first, a page at a time, as a UTF-8 XML document. The rates are the
// published ones, the same for every account: the login only has to name an
// account of this dealer.

#include <cstdint>
#include <functional>
#include <string>

#include "server/product_table.h"

namespace httplib {
class Server;
}  // namespace httplib

namespace dealer {
class DealerCore;
}

namespace dealer::web {

struct SwapReportQuery {
    std::string login;
    std::string pageNo;
    std::string pageCount;
    std::string beginTime;  // yyyy-MM-dd
    std::string endTime;
};

inline constexpr int kSwapReportMaxDays = 366;
inline constexpr int kSwapReportMaxPageCount = 100;

// The answer document; knownLogin tells whether the login names an account.
std::string SwapReportAnswer(const ProductTable& table, const SwapReportQuery& query,
                             const std::function<bool(const std::string&)>& knownLogin);

// GET rpt_swap.ucs under /, /report and /reports.
void RouteSwapReport(httplib::Server& server, DealerCore& core);

}  // namespace dealer::web
