/*
 * Keeps one heap-allocated record per symbol id in an ordered map shared by the whole process.
 * Pointers from Find stay good through Add, Update and MarkDeleted, and end with Clear.
 */
#include "trade/store/interface_symbol.h"

int CInterfaceSymbol::Add(const QMR7_DATA_SYMBOL& symbol)
{
    m_symbols.try_emplace(symbol.id, std::make_unique<QMR7_DATA_SYMBOL>(symbol));
    return 1;
}

QMR7_DATA_SYMBOL* CInterfaceSymbol::Find(uint32_t id) const
{
    auto it = m_symbols.find(id);
    return it == m_symbols.end() ? nullptr : it->second.get();
}

int CInterfaceSymbol::Update(const QMR7_DATA_SYMBOL& symbol)
{
    for (auto& [id, record] : m_symbols) {
        if (record->Name != symbol.Name || record->Groupid != symbol.Groupid)
            continue;
        // The whole record is overwritten next, so what must survive is saved first; the id has to
        // go on matching its map key.
        const uint32_t keepId = record->id;
        const RecordHead keepHead = record->head;
        const QString keepDipName = record->DipName;
        *record = symbol;
        record->id = keepId;
        record->head = keepHead;
        record->carried28 = symbol.DipName;
        record->DipName = keepDipName;
        return 1;
    }
    return 0;
}

int CInterfaceSymbol::MarkDeleted(uint32_t id)
{
    QMR7_DATA_SYMBOL* record = Find(id);
    if (!record)
        return 0;
    record->Enable = 2;
    return 1;
}

void CInterfaceSymbol::Clear() { m_symbols.clear(); }

CInterfaceSymbol* GetInterfaceSymbol()
{
    static CInterfaceSymbol registry;
    return &registry;
}
