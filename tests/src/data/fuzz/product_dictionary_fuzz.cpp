// Any bytes as the dictionary, retired-products and spread blocks: the
// dictionary reads only the whole records and groups the bytes hold.
#include "data/product_dictionary.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CDict& dict = GetData()->Dict();
    dict.OnRecvDict(data, size);
    dict.OnRecvPastDict(data, size);
    dict.AddSpreadInfo(data, size);
    if (size >= 4 && dict.Count() > (size - 4) / product_dictionary::kRecordSize)
        __builtin_trap();
    for (int list = 0; list < 4; ++list)
        if (dict.SpreadItemCount(list) > product_dictionary::kMaxSpreadItems * 3)
            __builtin_trap();
    GetData()->Clear();
    return 0;
}
