// The message centre's query values on any bytes: the query and sort
// documents, the counts and the plain text of a message. Each reads or
// refuses, never crashes, and counts stay within their bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "server/web/message_queries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    dealer::web::ParseNoticeDocument(input);
    dealer::web::ParseSortDocument(input);
    const int64_t n = dealer::web::ClampedCount(input, 100, 1, 100);
    if (n < 1 || n > 100)
        std::abort();
    dealer::web::PlainTextHtml(input);
    return 0;
}
