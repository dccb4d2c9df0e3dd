#pragma once
// The news pages the terminal's report window and live room show, one set per
// language under /zh_CN/, /zh_TW/ and /en/: the day's moves of the products
// (newsssjp), the week's trading hours and holidays of the product table as a
// calendar whose items call the window's bridge (newscjrl), a commentary on
// the day's biggest moves (newscomment), the programmes as a list of videos
// without media (newsvideo) and the live schedule (liveroom). Built fresh on
// each request from the dealer's own data, never cached.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/product_table.h"

namespace httplib {
class Server;
}  // namespace httplib

namespace dealer {
class DealerCore;
namespace market {
class MarketFeeds;
}  // namespace market
}  // namespace dealer

namespace dealer::web {

class WebStore;

enum class NewsLanguage { kSimplified, kTraditional, kEnglish };

// The language of a path segment: "zh_CN", "zh_TW" or "en".
std::optional<NewsLanguage> NewsLanguageOf(std::string_view segment);

// One product's day as the quote list shows it.
struct DayMove {
    const Product* product = nullptr;
    double prevClose = 0, open = 0, high = 0, low = 0, last = 0;
};

// The documents, UTF-8 HTML with every outside text escaped. `now` in UTC
// seconds; `liveList` is the live schedule's JSON as the dealer serves it.
std::string DayMovesPage(NewsLanguage lang, const std::vector<DayMove>& moves, int64_t now, int timeZoneMinutes);
std::string CalendarPage(NewsLanguage lang, const ProductTable& table, int64_t now);
std::string CommentaryPage(NewsLanguage lang, const std::vector<DayMove>& moves, int64_t now, int timeZoneMinutes);
std::string VideoListPage(NewsLanguage lang, const std::string& liveList, int64_t now);
std::string LiveRoomPage(NewsLanguage lang, const std::string& liveList, int64_t now);

class NewsPages {
public:
    // `feeds` gives the day's moves; without it the moves pages answer 503.
    NewsPages(DealerCore& core, WebStore& store, const market::MarketFeeds* feeds);
    void Route(httplib::Server& server);

private:
    std::vector<DayMove> Moves(int64_t now) const;

    DealerCore& core_;
    WebStore& store_;
    const market::MarketFeeds* feeds_;
};

}  // namespace dealer::web
