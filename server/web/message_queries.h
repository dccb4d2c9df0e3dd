#pragma once
// The message centre's queries: the company's notices (queryMsg/query, with a
// query document read as a filter over known fields only) and the private
// messages of the web session's account (queryPrivateMsg/queryAll and
// queryById). Answers are JSON beginning with {"code":"success", as the
// terminal checks the first bytes.

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/web/web_store.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace dealer {
class DealerCore;
}  // namespace dealer

namespace dealer::web {

inline constexpr int kMaxMessagesPerAnswer = 100;
inline constexpr size_t kMaxQueryDocument = 4096;

// The filter a query document asks for: companyId, lang, "type.column" and
// dataid narrow the list; a lang over 16 characters is ignored, widening the
// list to every language. "channel.ZEVA" is ignored in any form, as every
// stored notice is of that channel; any other key, operator or type is left
// out. Nullopt when the text is too long or not a JSON object.
std::optional<NoticeFilter> ParseNoticeDocument(const std::string& document);
// {"updatetime"|"createtime": -1|1}; anything else is the newest update first.
MessageOrder ParseSortDocument(const std::string& document);
// A count given as text: not a number gives `fallback`; the result is in [low, high].
int64_t ClampedCount(const std::string& text, int64_t fallback, int64_t low, int64_t high);
// The first line of a text, without its "\n" or "\r\n" end.
std::string_view FirstLine(std::string_view text);
// Plain text as message-centre HTML: escaped, line breaks kept.
std::string PlainTextHtml(const std::string& text);
// "yyyy-MM-dd HH:mm:ss" in UTC, as the answers and the pushed notices give it.
QString MessageTimeText(int64_t ms);
// The success answer listing the messages.
std::string MessageListAnswer(const std::vector<WebMessage>& messages);

class MessageQueries {
public:
    MessageQueries(DealerCore& core, WebStore& store) : core_(core), store_(store) {}
    void Route(httplib::Server& server);

private:
    void Notices(const httplib::Request& req, httplib::Response& res);
    void PrivateList(const httplib::Request& req, httplib::Response& res);
    void PrivateById(const httplib::Request& req, httplib::Response& res);
    std::optional<uint32_t> SessionAccount(const httplib::Request& req);

    DealerCore& core_;
    WebStore& store_;
};

}  // namespace dealer::web
