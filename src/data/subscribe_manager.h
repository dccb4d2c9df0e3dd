#pragma once
// Reference counts of the products the windows show; the products with a
// positive count form the push set the quote library streams. UI thread only.

#include <cstdint>
#include <map>
#include <vector>

class CSubscribeManager {
public:
    // A change with a non-zero id is applied once. Ids <= 0 are not counted.
    void ChangeRefCount(int delta, bool withDependents, int changeId, const std::vector<int32_t>& codes);
    void AddCodes(bool withDependents, int changeId, const std::vector<int32_t>& codes)
    {
        ChangeRefCount(1, withDependents, changeId, codes);
    }
    void RemoveCodes(bool withDependents, int changeId, const std::vector<int32_t>& codes)
    {
        ChangeRefCount(-1, withDependents, changeId, codes);
    }
    // Ascending code ids with a positive count.
    std::vector<int32_t> GetLiveCodes() const;
    // The USD cross quote a cross product's profit is converted through.
    static std::vector<int32_t> GetDependentCodes(int32_t codeId);
    int RefCount(int32_t codeId) const;

    // The push set sent last (also beyond the 128 the record carries).
    const std::vector<int32_t>& LastPushed() const { return m_lastPushed; }
    void SetLastPushed(std::vector<int32_t> codes) { m_lastPushed = std::move(codes); }

private:
    void Apply(int delta, int32_t codeId);

    std::map<uint32_t, int> m_counts;
    std::map<int, uint8_t> m_applied;
    std::vector<int32_t> m_lastPushed;
};
