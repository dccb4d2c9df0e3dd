/*
 * Finds products for a typed text by trying up to three searches that add to one result set.
 * SearchSymbolText normalises the text, and its kind decides whether the code search and the
 * initials search run; the display-name search comes last and uses the text as typed. Since the
 * set is shared, a product found twice counts once and the limit applies to all searches together.
 * Name classes come ready-made from the caller's map or are computed for the one product.
 */
#include "data/product_search.h"

#include "data/market_stores.h"
#include "data/pinyin_initials.h"
#include "platform/text_codec.h"

#include <cstring>
#include <string>
#include <vector>

namespace product_search {

namespace {

bool Full(const std::set<int32_t>& out) { return out.size() >= kMaxResults; }

// Typed characters (lower-case letters, digits, '*', ' ') against a run of
// name characters, each in the initial set of the name character's class.
bool MatchesInitials(const std::vector<int>& classes, std::string_view typed, bool spaceFlag, std::vector<int>& name)
{
    // name is the caller's scratch buffer, reused so that a walk over all products does not
    // allocate for each one.
    name.clear();
    for (int cls : classes) {
        if (cls < 0)
            break;  // the name's initials end at a character without a class (a bracket, a dot)
        if (spaceFlag && cls == pinyin::kSpaceClass)
            continue;
        name.push_back(cls);
    }
    if (typed.empty())
        return false;
    // The typed run may start anywhere in the name: two letters against four classes are tried at
    // starts 0, 1 and 2.
    for (size_t start = 0; start + typed.size() <= name.size(); ++start) {
        size_t k = 0;
        // strchr also finds the terminating NUL of the set, so a typed NUL would match every class
        // without the last test.
        while (k < typed.size() && std::strchr(pinyin::InitialSet(name[start + k]), typed[k]) && typed[k] != 0)
            ++k;
        if (k == typed.size())
            return true;
    }
    return false;
}

}  // namespace

void NameClasses(const QString& name, std::vector<int>& classes)
{
    const std::string gbk = platform::QStringToGbk(name);
    classes.clear();
    for (size_t i = 0; i < gbk.size(); ++i) {
        auto code = static_cast<uint16_t>(static_cast<unsigned char>(gbk[i]));
        if (code >= 0x80) {
            // A lead byte with nothing after it has no class; -1 ends the name there for the
            // initials search.
            if (i + 1 >= gbk.size()) {
                classes.push_back(-1);
                break;
            }
            // Joins lead and second byte into one code, B0 A1 giving 0xB0A1, and steps over the
            // second byte, so each character yields one class.
            code = static_cast<uint16_t>(code << 8 | static_cast<unsigned char>(gbk[++i]));
        }
        classes.push_back(pinyin::CharClass(code));
    }
}

void SearchByCode(std::string_view normalised, const ProductMap& products, std::set<int32_t>& out)
{
    const QString text = QString::fromLatin1(normalised.data(), static_cast<qsizetype>(normalised.size()));
    for (const auto& [id, s] : products) {
        if (Full(out))
            return;
        // Codes are ASCII: the typed letters are lower case already.
        if (s.code.contains(text, Qt::CaseInsensitive))
            out.insert(id);
    }
}

void SearchByName(const QString& typed, const ProductMap& products, std::set<int32_t>& out)
{
    for (const auto& [id, s] : products) {
        if (Full(out))
            return;
        if (s.name.contains(typed, Qt::CaseSensitive))
            out.insert(id);
    }
}

void SearchByInitials(const ProductMap& products, std::string_view normalised, bool spaceFlag,
                      std::set<int32_t>& out, const NameClassMap* nameClasses)
{
    std::vector<int> computed;
    std::vector<int> name;
    auto kept = nameClasses ? nameClasses->begin() : NameClassMap::const_iterator{};
    for (const auto& [id, s] : products) {
        if (Full(out))
            return;
        // Both maps are in code-id order: one walk finds the kept classes.
        const std::vector<int>* classes = nullptr;
        if (nameClasses) {
            // kept only moves forward, which is enough because the ids rise in both maps; ids that
            // are no longer among the products are stepped over.
            while (kept != nameClasses->end() && kept->first < id)
                ++kept;
            if (kept != nameClasses->end() && kept->first == id)
                classes = &kept->second;
        }
        if (!classes) {
            NameClasses(s.names[0], computed);
            classes = &computed;
        }
        if (MatchesInitials(*classes, normalised, spaceFlag, name))
            out.insert(id);
    }
}

bool SearchSymbolText(const ProductMap& products, const QString& typed, int language, std::set<int32_t>& out,
                      const NameClassMap* nameClasses)
{
    out.clear();
    if (typed.isEmpty())
        return false;
    std::string normalised;
    bool spaceFlag = true;
    const pinyin::SearchTextKind kind = pinyin::NormaliseSearchText(platform::QStringToGbk(typed), normalised, spaceFlag);
    if (kind == pinyin::SearchTextKind::Digits) {
        // Digits are looked for in codes only, not in the initials.
        SearchByCode(normalised, products, out);
    } else if (kind == pinyin::SearchTextKind::Letters) {
        SearchByCode(normalised, products, out);
        if ((language == 0 || language == 1) && out.size() < kMaxResults - 1)
            SearchByInitials(products, normalised, spaceFlag, out, nameClasses);
    }
    // The later searches are skipped once 49 codes are found, one below the limit that Full tests.
    if (out.size() < kMaxResults - 1)
        SearchByName(typed, products, out);
    // True says that a search was made; out may still be empty.
    return true;
}

}  // namespace product_search
