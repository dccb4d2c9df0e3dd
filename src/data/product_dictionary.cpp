/*
 * Turns the quote library's binary dictionary blocks into the current and the past symbol tables
 * and answers lookups on them. A block is split into records, each record is decoded and its names
 * completed, then the display names are set again for the selected language; only after that does
 * a current block notify observers and ask for first quotes. The symbol tables, option chain and
 * spread lists share m_lock. Some lookups call others while holding it, so it must stay
 * re-enterable by the same thread. The first-quote callback has a mutex of its own.
 */
#include "data/product_dictionary.h"

#include "app/lang/lang_public.h"
#include "app/log/log_writer.h"
#include "data/data_settings.h"
#include "data/market_data_interface.h"
#include "data/product_search.h"
#include "data/trade_side_link.h"
#include "platform/text_codec.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>


#include <algorithm>
#include <cstring>
#include <mutex>

namespace product_dictionary {

namespace {

// Builds the value byte by byte, so p needs no alignment and the host's byte order does not
// matter: the bytes 04 03 08 00 read as 0x00080304.
template <typename T>
T ReadLe(const uint8_t* p)
{
    T v = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        v |= static_cast<T>(static_cast<T>(p[i]) << (8 * i));
    return v;
}

// A text field ends at its NUL or, without one, at the field's end.
QString ReadText(const uint8_t* record, size_t offset, size_t units)
{
    // units must not exceed 64; the longest field, the English name, uses the buffer in full.
    char16_t buffer[64];
    for (size_t i = 0; i < units; ++i)
        buffer[i] = ReadLe<uint16_t>(record + offset + 2 * i);
    return platform::Utf16ToQString(buffer, units);
}

// Guards g_requester between SetFirstQuoteRequester and the copy taken in OnRecvDict, which runs
// on the quote library's thread.
std::mutex g_requesterMutex;
FirstQuoteRequester g_requester;

}  // namespace

void DecodeRecord(const uint8_t* record, SymbolInfo& out)
{
    out.codeId = ReadLe<int32_t>(record);
    out.SetMarketKey(ReadLe<uint32_t>(record + 4) & 0xFFFFFF);
    out.digits = ReadLe<int32_t>(record + 8);
    out.unit = ReadLe<uint16_t>(record + 12);
    out.flagA = record[16];
    out.flagB = record[17];
    // The offsets follow from the field widths at two bytes a unit: 18 + 50 = 68, 68 + 82 = 150,
    // 150 + 122 = 272, 272 + 128 = 400. Changing one width moves every field after it and the
    // record size.
    out.code = ReadText(record, 18, 25);
    out.names[0] = ReadText(record, 68, 41);
    out.names[1] = ReadText(record, 150, 61);
    out.names[2] = ReadText(record, 272, 64);
    out.companyMask = ReadLe<uint64_t>(record + 400);
}

std::vector<const uint8_t*> SplitBlock(const uint8_t* block, size_t size)
{
    std::vector<const uint8_t*> records;
    if (block == nullptr || size < 4)
        return records;
    const size_t count = ReadLe<uint32_t>(block);
    // Only whole records count: 820 bytes hold (820 - 4) / 408 = 2, whatever the block claims. The
    // returned pointers lead into the block, so they are valid only as long as the caller keeps
    // it.
    const size_t fits = (size - 4) / kRecordSize;
    if (count > fits)
        WriteLog(1, "dictionary block claims %zu records, holds %zu", count, fits);
    records.reserve(std::min(count, fits));
    for (size_t i = 0; i < std::min(count, fits); ++i)
        records.push_back(block + 4 + i * kRecordSize);
    return records;
}

void SetFirstQuoteRequester(FirstQuoteRequester requester)
{
    std::lock_guard lock(g_requesterMutex);
    g_requester = std::move(requester);
}

}  // namespace product_dictionary

using product_dictionary::DecodeRecord;

bool CDict::IsAllowed(const SymbolInfo& s) const
{
    // The trade side's answer decides when it knows the code; the company test is only the
    // fallback, for no link or an unknown code.
    if (ITradeSideLink* link = GetTradeSideLink()) {
        TradeCodeStatus status;
        if (link->GetCodeTradeStatus(s.codeId, status))
            return status.allowed;
    }
    return s.PassesCompanyTest(GetDataSettings().companyMode);
}

void CDict::SaveOneSymbol(int32_t codeId, const uint8_t* record)
{
    if (record == nullptr)
        return;
    CMySingleLock lock(&m_lock);
    // Creates the entry or reuses the one from an earlier block. The spare flag is not part of a
    // record, so its old value is put back after decoding.
    SymbolInfo& s = m_symbols[codeId];
    const uint8_t spare = s.spareFlag;
    DecodeRecord(record, s);
    s.codeId = codeId;
    s.spareFlag = spare;
    for (QString& name : s.names)
        name = name.trimmed();
    const uint8_t category = s.market[2];
    if (category == contract_names::kFuturesCategory || category == contract_names::kOptionCategory) {
        // Futures and options get their first two names from the contract code, and m_chain is
        // filled in the same step for FindOption. That is why the call sits inside the lock.
        AppendContractNames(category, s.MarketKey(), s.code, codeId, contract_names::CurrentContractYear(), s.names[0],
                            s.names[1], m_chain);
    } else {
        // Other products show the English name where the simplified or traditional one is blank,
        // which the trimming above turns into empty.
        for (int i : {0, 1})
            if (s.names[i].isEmpty())
                s.names[i] = s.names[2];
    }
    // Must follow the name steps above, since the kept classes have to match the final simplified
    // name that the initials search works on.
    product_search::NameClasses(s.names[0], m_nameClasses[codeId]);
    // The trade symbol name until the language is selected.
    QString tradeName = s.code;
    if (ITradeSideLink* link = GetTradeSideLink()) {
        TradeCodeStatus status;
        if (link->GetCodeTradeStatus(codeId, status))
            tradeName = status.tradeName;
    }
    s.name = QueryCodeAlias(tradeName);
    Touch();
}

void CDict::SavePastSymbol(int32_t codeId, const uint8_t* record)
{
    if (record == nullptr)
        return;
    SymbolInfo decoded;
    // Decodes into a local first, so the lock is held only for the copy. Unit and company mask are
    // not carried over to the past entry.
    DecodeRecord(record, decoded);
    CMySingleLock lock(&m_lock);
    SymbolInfo& s = m_past[codeId];
    s.codeId = codeId;
    s.SetMarketKey(decoded.MarketKey());
    s.code = decoded.code;
    s.digits = decoded.digits;
    s.flagA = decoded.flagA;
    s.flagB = decoded.flagB;
    s.spareFlag = 0;
    for (int i = 0; i < 3; ++i)
        s.names[i] = decoded.names[i].trimmed();
    for (int i : {0, 1})
        if (s.names[i].isEmpty())
            s.names[i] = s.names[2];
}

void CDict::OnRecvDict(const uint8_t* block, size_t size)
{
    CData* data = GetData();
    CFenLei& fenLei = data->FenLei();
    for (const uint8_t* record : product_dictionary::SplitBlock(block, size)) {
        SymbolInfo decoded;
        DecodeRecord(record, decoded);
        SaveOneSymbol(decoded.codeId, record);
        fenLei.SaveOneStock(decoded.MarketKey(), decoded.code, decoded.codeId);
        // Files the code a second time under the top byte alone, so a key of 0x080304 is also
        // listed under 0x080000.
        fenLei.SaveOneStock(decoded.MarketKey() & 0xFF0000, decoded.code, decoded.codeId);
    }
    const CLangPublic* lang = PeekLangPublic();
    // SaveOneSymbol has just reset the display names to trade names, so the selected language has
    // to be applied again after each block.
    if (lang && lang->GetLanguage() != CLangPublic::kUnset)
        SelectNameLanguage(lang->GetLanguage());
    int arrivals = m_nArrivals.fetch_add(1) + 1;
    // In this state the block counts as the first one again, so the first quotes are requested
    // once more below.
    if (GetState()->m_nQuoteState == 3) {
        m_nArrivals = 1;
        arrivals = 1;
    }
    data->DropSessionCache();  // digits may have changed
    NotifyObservers(platform::notice::DictionaryRebuilding, 0);
    if (arrivals == 1) {
        product_dictionary::FirstQuoteRequester requester;
        {
            // The callback is copied under the mutex and run after its release, so it may take its
            // time or install another requester without a deadlock.
            std::lock_guard lock(product_dictionary::g_requesterMutex);
            requester = product_dictionary::g_requester;
        }
        if (requester)
            requester(GetFirstQueryCode(), GetSecondQueryCode());
    }
    NotifyObservers(platform::notice::DictionaryRebuilt, 0);
    NotifyObservers(platform::notice::DictionaryReady, 0);

    if (QueryAccountCurrency() == QLatin1String("CNY")) {
        int32_t code = 0x313231;  // "121" when the dictionary has no USDCNY
        for (const SymbolInfo& s : SymbolsInCodeOrder()) {
            if (s.code == QLatin1String("USDCNY")) {
                code = s.codeId;
                break;
            }
        }
        // The subscription registry belongs to the UI thread; this runs on
        // the quote library's.
        auto subscribe = [code] { GetDataInterface()->SubscribeCode(code); };
        QCoreApplication* app = QCoreApplication::instance();
        if (!app || QThread::currentThread() == app->thread())
            subscribe();
        else
            QMetaObject::invokeMethod(app, subscribe, Qt::QueuedConnection);
    }
}

void CDict::OnRecvPastDict(const uint8_t* block, size_t size)
{
    // Reading the id at offset 0 needs no size check, as SplitBlock returns whole records only.
    for (const uint8_t* record : product_dictionary::SplitBlock(block, size))
        SavePastSymbol(product_dictionary::ReadLe<int32_t>(record), record);
    const CLangPublic* lang = PeekLangPublic();
    if (lang && lang->GetLanguage() != CLangPublic::kUnset)
        SelectNameLanguage(lang->GetLanguage());
}

void CDict::AddSpreadInfo(const uint8_t* block, size_t size)
{
    using product_dictionary::ReadLe;
    if (block == nullptr || size < product_dictionary::kSpreadBlockSize) {
        WriteLog(1, "spread block of %zu bytes ignored", size);
        return;
    }
    // Each group has room for 51 items of 12 bytes, 612 in all: 16 + 612 = 628, 628 + 612 = 1240,
    // and 1240 + 612 = 1852 is the block size checked above.
    static constexpr size_t kItemOffsets[3] = {16, 628, 1240};
    CMySingleLock lock(&m_lock);
    for (size_t g = 0; g < 3; ++g) {
        const uint16_t id = ReadLe<uint16_t>(block + 2 * g);
        const size_t count = ReadLe<uint16_t>(block + 8 + 2 * g);
        if (count > product_dictionary::kMaxSpreadItems) {
            WriteLog(1, "spread group %u of %zu items refused", static_cast<unsigned>(id), count);
            continue;
        }
        // A group's list is the position at which its id was first seen, not its place in this
        // block, so a known id goes on filling the same list.
        auto it = std::find(m_spreadIds.begin(), m_spreadIds.end(), id);
        if (it == m_spreadIds.end())
            it = m_spreadIds.insert(m_spreadIds.end(), id);
        const size_t position = static_cast<size_t>(it - m_spreadIds.begin());
        // Only three lists are filled. A fourth distinct id is remembered in m_spreadIds, but its
        // items are dropped.
        if (position > 2)
            continue;
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* item = block + kItemOffsets[g] + 12 * i;
            SpreadItem copy;
            const uint64_t bits = ReadLe<uint64_t>(item);
            std::memcpy(&copy.value, &bits, sizeof bits);
            copy.word = ReadLe<uint32_t>(item + 8);
            m_spreadItems[position].push_back(copy);
        }
    }
}

bool CDict::FindSymbolByName(const QString& text, SymbolInfo& out) const
{
    const int64_t companyMode = GetDataSettings().companyMode;
    CMySingleLock lock(&m_lock);
    for (const auto& [id, s] : m_symbols) {
        if (!s.PassesCompanyTest(companyMode))
            continue;
        // The code matches as written or without slashes and dots, so both "EUR/USD" and "EURUSD"
        // find EUR/USD. The text itself is not stripped, and out is untouched when nothing
        // matches.
        if (s.code == text || QString(s.code).remove(u'/').remove(u'.') == text) {
            out = s;
            return true;
        }
    }
    return false;
}

int32_t CDict::GetFirstQueryCode() const
{
    const int32_t configured = GetDataSettings().firstQueryId;
    CMySingleLock lock(&m_lock);
    const auto it = m_symbols.find(configured);
    if (it != m_symbols.end() && IsAllowed(it->second))
        return configured;
    // Without a usable configured product, the allowed one with the lowest code id is taken; 0
    // means there is none.
    for (const auto& [id, s] : m_symbols)
        if (IsAllowed(s))
            return id;
    return 0;
}

int32_t CDict::GetSecondQueryCode() const
{
    CMySingleLock lock(&m_lock);
    // Takes m_lock a second time on this thread, so both answers come from the same state of the
    // dictionary.
    const int32_t first = GetFirstQueryCode();
    if (m_symbols.empty())
        return 0;
    for (auto it = std::next(m_symbols.begin()); it != m_symbols.end(); ++it)
        if (it->first != first && IsAllowed(it->second))
            return it->first;
    return 0;
}

int32_t CDict::PickTradableCode(int& index, int32_t current) const
{
    // Unlike the other lookups the walk is not atomic with a dictionary
    // arriving, but it must not read a map being rebuilt: it copies it.
    const std::vector<SymbolInfo> symbols = SymbolsInCodeOrder();
    // The index moves on by one per call, whatever is found. The walk does not wrap: once the
    // index is past the end, current is returned.
    const int start = index++;
    for (size_t i = static_cast<size_t>(std::max(start, 0)); i < symbols.size(); ++i)
        if (symbols[i].codeId != current && IsAllowed(symbols[i]))
            return symbols[i].codeId;
    return current;
}

std::vector<SymbolInfo> CDict::SymbolsInCodeOrder() const
{
    CMySingleLock lock(&m_lock);
    std::vector<SymbolInfo> out;
    out.reserve(m_symbols.size());
    for (const auto& [id, s] : m_symbols)
        out.push_back(s);
    return out;
}

bool CDict::GetPastSymbolInfo(int32_t codeId, SymbolInfo& out) const { return CopyEntry(m_past, codeId, out); }

bool CDict::FindOption(const QString& root, int year, int month, int strike, std::pair<int32_t, int32_t>& out) const
{
    CMySingleLock lock(&m_lock);
    return m_chain.Find(root, year, month, strike, out);
}

std::vector<uint16_t> CDict::SpreadIds() const
{
    CMySingleLock lock(&m_lock);
    return m_spreadIds;
}

size_t CDict::SpreadItemCount(int list) const
{
    CMySingleLock lock(&m_lock);
    return list >= 0 && list < 4 ? m_spreadItems[static_cast<size_t>(list)].size() : 0;
}
