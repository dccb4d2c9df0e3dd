/*
 * Answers a key's row from its insertion number, so no stored position has to move when rows come
 * and go. Each insert takes the next number, marks it in the tree and files the key in its groups,
 * and a removal undoes all of it. Entries, keys by number, tree marks and the live count have to
 * change together. When the numbers run out, the live keys are packed down to 1..n before the
 * insert goes on.
 */
#include "tradepanel/panel_row_index.h"

#include <algorithm>

namespace {

// Lets the group lookups return a reference even when there is no group.
const std::unordered_set<QString>& NoKeys()
{
    static const std::unordered_set<QString> none;
    return none;
}

}  // namespace

void PanelRowIndex::Clear()
{
    entries_.clear();
    keyOfSeq_.clear();
    tree_.clear();
    // Numbers start at 1: for 0 the step `i & -i` is 0 and Add would never end.
    next_ = 1;
    live_ = 0;
    byProduct_.clear();
    byConversion_.clear();
}

void PanelRowIndex::Add(int seq, int delta)
{
    // With capacity 64, number 5 touches 5, 6, 8, 16, 32 and 64; CountUpTo(5) then reads 5 and 4.
    for (int i = seq; i < static_cast<int>(tree_.size()); i += i & -i)
        tree_[i] += delta;
}

int PanelRowIndex::CountUpTo(int seq) const
{
    int sum = 0;
    for (int i = seq; i > 0; i -= i & -i)
        sum += tree_[i];
    return sum;
}

void PanelRowIndex::Renumber()
{
    std::vector<QString> keys;
    keys.reserve(static_cast<size_t>(live_));
    // Lowest number first, which keeps the row order. A null key marks a free number, so a real
    // key must not be null.
    for (const QString& key : keyOfSeq_)
        if (!key.isNull())
            keys.push_back(key);
    // 40 live keys give room for 82 numbers, 10 keys the minimum of 64.
    const int capacity = std::max(64, 2 * static_cast<int>(keys.size()) + 2);
    keyOfSeq_.assign(static_cast<size_t>(capacity) + 1, QString());
    tree_.assign(static_cast<size_t>(capacity) + 1, 0);
    next_ = 1;
    for (const QString& key : keys) {
        entries_[key].seq = next_;
        keyOfSeq_[static_cast<size_t>(next_)] = key;
        Add(next_, 1);
        ++next_;
    }
}

void PanelRowIndex::InsertTop(const QString& key, const std::string& product, uint32_t conversionId)
{
    // A held key gives up its old number and groups first, or it would count twice.
    Remove(key);
    // Also true for an empty index, whose tree has no size yet.
    if (next_ >= static_cast<int>(tree_.size()))
        Renumber();
    Entry& e = entries_[key];
    e.seq = next_++;
    e.product = product;
    e.conversionId = conversionId;
    keyOfSeq_[static_cast<size_t>(e.seq)] = key;
    Add(e.seq, 1);
    ++live_;
    byProduct_[product].insert(key);
    if (conversionId != 0)
        byConversion_[conversionId].insert(key);
}

bool PanelRowIndex::Remove(const QString& key)
{
    const auto it = entries_.find(key);
    if (it == entries_.end())
        return false;
    // `e` points into the map, so the entry is erased last.
    const Entry& e = it->second;
    Add(e.seq, -1);
    keyOfSeq_[static_cast<size_t>(e.seq)] = QString();
    --live_;
    if (auto p = byProduct_.find(e.product); p != byProduct_.end() && p->second.erase(key) && p->second.empty())
        byProduct_.erase(p);
    if (auto c = byConversion_.find(e.conversionId); c != byConversion_.end() && c->second.erase(key) &&
                                                        c->second.empty())
        byConversion_.erase(c);
    entries_.erase(it);
    return true;
}

int PanelRowIndex::RowOf(const QString& key) const
{
    const auto it = entries_.find(key);
    if (it == entries_.end())
        return -1;
    // Rows inserted later sit above.
    return 1 + live_ - CountUpTo(it->second.seq);
}

// The set is the index's own: do not insert or remove rows while walking it.
const std::unordered_set<QString>& PanelRowIndex::KeysOfProduct(const std::string& product) const
{
    const auto it = byProduct_.find(product);
    return it == byProduct_.end() ? NoKeys() : it->second;
}

const std::unordered_set<QString>& PanelRowIndex::KeysOfConversion(uint32_t conversionId) const
{
    const auto it = byConversion_.find(conversionId);
    return it == byConversion_.end() ? NoKeys() : it->second;
}

std::vector<QString> PanelRowIndex::KeysInRowOrder() const
{
    std::vector<QString> keys;
    keys.reserve(static_cast<size_t>(live_));
    for (auto it = keyOfSeq_.rbegin(); it != keyOfSeq_.rend(); ++it)
        if (!it->isNull())
            keys.push_back(*it);
    return keys;
}
