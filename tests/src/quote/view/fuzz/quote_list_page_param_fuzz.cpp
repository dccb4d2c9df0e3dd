// Stored quote-list page records (layout blobs of the local store, possibly
// truncated or hand-made) through the normaliser and the field reader.
#include "quote/view/quote_list_page_param.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (const auto normal = QuoteListPageParam::Normalise(data, size)) {
        const QuoteListPageParam p = QuoteListPageParam::Read(*normal);
        // What was read writes back to the same fields.
        if (QuoteListPageParam::Read(p.Write()).topRow != p.topRow)
            __builtin_trap();
    }
    return 0;
}
