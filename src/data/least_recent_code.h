#pragma once
// The bar, tick and trend stores keep at most a fixed number of products:
// before one more is added, the product used least recently goes (the
// lowest code id among equals, as the map is ordered by code id).

#include <cstddef>

template <class CodeMap>
void DropLeastRecentCode(CodeMap& codes, std::size_t maxCodes)
{
    if (codes.size() < maxCodes)
        return;
    auto victim = codes.begin();
    for (auto it = codes.begin(); it != codes.end(); ++it) {
        if (it->second.lastUse < victim->second.lastUse)
            victim = it;
    }
    codes.erase(victim);
}
