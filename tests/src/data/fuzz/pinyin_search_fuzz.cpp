// Any GBK bytes as typed search text and as product names: the normalising,
// the initials and the search read only the bytes they are given.
#include "data/market_stores.h"
#include "data/pinyin_initials.h"
#include "data/product_search.h"
#include "platform/text_codec.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string normalised;
    bool spaceFlag = true;
    pinyin::NormaliseSearchText(bytes, normalised, spaceFlag);
    if (normalised.size() > size) __builtin_trap();

    const QString text = platform::GbkToQString(bytes);
    pinyin::GetPinyinInitials(text);

    product_search::ProductMap products;
    SymbolInfo s;
    s.codeId = 1;
    s.code = text.left(8);
    s.name = text;
    s.names[0] = text;
    products.emplace(1, s);
    std::set<int32_t> found;
    for (int language = 0; language <= 2; language += 2)
        product_search::SearchSymbolText(products, text, language, found);
    if (found.size() > 1) __builtin_trap();
    return 0;
}
