#pragma once
// Classifications: the dictionary's products filed under their 24-bit market
// key and under the key of their market category alone. Filled on the quote
// library's thread while the dictionary arrives, read on the UI thread; one
// lock serialises both. No observers, no notices.

#include "platform/sync_lock.h"

#include <QString>

#include <cstdint>
#include <map>
#include <vector>

class CFenLei {
public:
    static constexpr uint32_t kKeyMask = 0x00FFFFFF;

    virtual ~CFenLei() = default;
    virtual bool Init() { return true; }

    // Adds (text, code id) in code-text order unless that pair is there.
    void SaveOneStock(uint32_t key, const QString& code, int32_t codeId);
    // False (and out empty) for an unknown key.
    bool GetCodeList(uint32_t key, std::vector<int32_t>& out) const;
    // Looks the key up as given, unmasked: 0 for an unknown key or index.
    int32_t GetCodeAt(uint32_t key, int index) const;
    int GetCount(uint32_t key) const;
    int GetTradableCount(uint32_t key) const;
    // The next (previous) allowed code after (before) current, going round
    // the list; current itself when there is none or the key is unknown.
    int32_t GetNextTradableCode(int32_t current, uint32_t key) const;
    int32_t GetPrevTradableCode(int32_t current, uint32_t key) const;
    bool HasCode(uint32_t key, int32_t codeId) const;
    virtual void Clear();

private:
    struct Entry {
        QString code;
        int32_t codeId = 0;
    };
    using EntryList = std::vector<Entry>;

    const EntryList* Find(uint32_t key) const;
    int32_t StepTradable(int32_t current, uint32_t key, int direction) const;

    mutable CMyCriticalSection m_lock;
    std::map<uint32_t, EntryList> m_lists;
};
