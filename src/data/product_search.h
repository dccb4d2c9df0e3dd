#pragma once
// The product search: by a piece of the code, by the pinyin initials of the
// simplified Chinese name, or by a piece of the display name. Every search
// walks the products in code-id order and stops at 50 codes.

#include <QString>

#include <cstdint>
#include <map>
#include <set>
#include <string_view>
#include <vector>

struct SymbolInfo;

namespace product_search {

inline constexpr size_t kMaxResults = 50;
using ProductMap = std::map<int32_t, SymbolInfo>;

void SearchByCode(std::string_view normalised, const ProductMap& products, std::set<int32_t>& out);
void SearchByName(const QString& typed, const ProductMap& products, std::set<int32_t>& out);
// The initial classes of each product's simplified name, kept by the
// dictionary so a search does not convert every name again; a product
// missing here has its classes computed on the spot.
using NameClassMap = std::map<int32_t, std::vector<int>>;
// Classes of the GBK characters of a name; -1 for a character without one.
void NameClasses(const QString& name, std::vector<int>& classes);
void SearchByInitials(const ProductMap& products, std::string_view normalised, bool spaceFlag,
                      std::set<int32_t>& out, const NameClassMap* nameClasses = nullptr);
// False for empty text. language is the UI language (2 English: no
// initials search).
bool SearchSymbolText(const ProductMap& products, const QString& typed, int language, std::set<int32_t>& out,
                      const NameClassMap* nameClasses = nullptr);

}  // namespace product_search
