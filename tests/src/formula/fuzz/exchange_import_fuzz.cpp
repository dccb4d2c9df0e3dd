// The exchange-file importer's parse of a whole file: malformed input is
// refused as a whole, and what it accepts is written back and read again to
// the same bytes.
#include "formula/store/formular_store.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    auto records = formula::ParseFormularExchangeFile(bytes);
    if (!records)
        return 0;
    std::vector<CFormularContent*> list;
    for (auto& r : *records)
        list.push_back(r.get());
    const QByteArray again = formula::SerializeFormularExchangeFile(list);
    auto back = formula::ParseFormularExchangeFile(again);
    if (!back || back->size() != records->size())
        std::abort();
    std::vector<CFormularContent*> list2;
    for (auto& r : *back)
        list2.push_back(r.get());
    if (formula::SerializeFormularExchangeFile(list2) != again)
        std::abort();
    return 0;
}
