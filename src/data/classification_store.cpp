/*
 * Keeps one list of text and code id pairs per market key, sorted by text. SaveOneStock finds the
 * place for a new pair, and the readers walk the list in that order, so an index or a step to the
 * next code follows the text. Whether a code may be traded is not stored but asked anew at each
 * count or step. The public methods take the lock, and the private Find relies on it being held.
 */
#include "data/classification_store.h"

#include "app/log/log_writer.h"
#include "data/trade_side_link.h"

#include <algorithm>

namespace {

bool IsAllowed(int32_t codeId) { return QueryCodeTradeStatus(codeId).allowed; }

}  // namespace

// Call it with the lock held and use the pointer only until the lock is released. The key is not
// masked here.
const CFenLei::EntryList* CFenLei::Find(uint32_t key) const
{
    auto it = m_lists.find(key);
    return it == m_lists.end() ? nullptr : &it->second;
}

void CFenLei::SaveOneStock(uint32_t key, const QString& code, int32_t codeId)
{
    CMySingleLock guard(&m_lock);
    // Drops the top byte: 0x01020304 files under 0x020304.
    key &= kKeyMask;
    WriteLog(1, "SaveOneStock %d %s %d", static_cast<int>(key), code.toUtf8().constData(), codeId);
    EntryList& list = m_lists[key];
    // Ordinal order of the UTF-16 text; a text already there keeps its
    // earlier pairs first.
    auto less = [](const Entry& a, const Entry& b) { return QString::compare(a.code, b.code) < 0; };
    Entry entry{code, codeId};
    // Narrows the search to the entries with the same text. Only the same code id among them
    // counts as a duplicate; another id is inserted at last, behind the earlier ones, which keeps
    // the list sorted.
    auto [first, last] = std::equal_range(list.begin(), list.end(), entry, less);
    if (std::any_of(first, last, [codeId](const Entry& e) { return e.codeId == codeId; }))
        return;
    list.insert(last, std::move(entry));
}

bool CFenLei::GetCodeList(uint32_t key, std::vector<int32_t>& out) const
{
    CMySingleLock guard(&m_lock);
    out.clear();
    const EntryList* list = Find(key & kKeyMask);
    if (!list)
        return false;
    out.reserve(list->size());
    for (const Entry& e : *list)
        out.push_back(e.codeId);
    return true;
}

int32_t CFenLei::GetCodeAt(uint32_t key, int index) const
{
    CMySingleLock guard(&m_lock);
    const EntryList* list = Find(key);
    if (!list || index < 0 || static_cast<size_t>(index) >= list->size())
        return 0;
    return (*list)[static_cast<size_t>(index)].codeId;
}

int CFenLei::GetCount(uint32_t key) const
{
    CMySingleLock guard(&m_lock);
    const EntryList* list = Find(key & kKeyMask);
    return list ? static_cast<int>(list->size()) : 0;
}

int CFenLei::GetTradableCount(uint32_t key) const
{
    CMySingleLock guard(&m_lock);
    const EntryList* list = Find(key & kKeyMask);
    if (!list)
        return 0;
    return static_cast<int>(std::count_if(list->begin(), list->end(), [](const Entry& e) { return IsAllowed(e.codeId); }));
}

// Walks the circle from current through the other n - 1 places and returns the first allowed code.
// With four entries, a forward step from index 3 tries 0, 1, 2.
int32_t CFenLei::StepTradable(int32_t current, uint32_t key, int direction) const
{
    CMySingleLock guard(&m_lock);
    const EntryList* list = Find(key & kKeyMask);
    if (!list)
        return current;
    auto at = std::find_if(list->begin(), list->end(), [current](const Entry& e) { return e.codeId == current; });
    if (at == list->end())
        return current;
    const size_t n = list->size();
    const size_t start = static_cast<size_t>(at - list->begin());
    for (size_t step = 1; step < n; ++step) {
        // Adding n before subtracting keeps the unsigned index from wrapping: back from 0 in a
        // list of four is (0 + 4 - 1) % 4 = 3.
        const size_t i = direction > 0 ? (start + step) % n : (start + n - step) % n;
        const int32_t id = (*list)[i].codeId;
        // The same code id can be listed under two texts, so current itself may turn up again on
        // the way.
        if (id != current && IsAllowed(id))
            return id;
    }
    return current;
}

int32_t CFenLei::GetNextTradableCode(int32_t current, uint32_t key) const { return StepTradable(current, key, +1); }

int32_t CFenLei::GetPrevTradableCode(int32_t current, uint32_t key) const { return StepTradable(current, key, -1); }

bool CFenLei::HasCode(uint32_t key, int32_t codeId) const
{
    CMySingleLock guard(&m_lock);
    const EntryList* list = Find(key & kKeyMask);
    return list && std::any_of(list->begin(), list->end(), [codeId](const Entry& e) { return e.codeId == codeId; });
}

void CFenLei::Clear()
{
    CMySingleLock guard(&m_lock);
    m_lists.clear();
}
