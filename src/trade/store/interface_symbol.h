#pragma once
// CInterfaceSymbol: the tradable symbols of the user's group as the trade
// server describes them, one owned record per symbol id. UI thread only.
#include "libs/protocol/trade_records.h"

#include <cstdint>
#include <map>
#include <memory>

class CInterfaceSymbol {
public:
    virtual ~CInterfaceSymbol() = default;

    // 1; an id already present keeps its record.
    int Add(const QMR7_DATA_SYMBOL& symbol);
    QMR7_DATA_SYMBOL* Find(uint32_t id) const;
    // Copies over the first record (id order) of the same Name and group,
    // keeping its id and head; the text at byte 28 takes the new display
    // code and the record keeps its own. 1 when a record matched.
    int Update(const QMR7_DATA_SYMBOL& symbol);
    // Enable 2 marks a deleted symbol; the record stays. 0 when absent.
    int MarkDeleted(uint32_t id);
    void Clear();
    const std::map<uint32_t, std::unique_ptr<QMR7_DATA_SYMBOL>>& Records() const { return m_symbols; }

private:
    std::map<uint32_t, std::unique_ptr<QMR7_DATA_SYMBOL>> m_symbols;
};

CInterfaceSymbol* GetInterfaceSymbol();
