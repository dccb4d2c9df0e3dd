/*
 * Keeps the shared market data of the client and hands copies of it to other threads. Library
 * threads fill the dictionary, exchange and session records. Readers get them through GetData,
 * which builds the singleton on first use. Each store copies entries in or out under its own lock,
 * and calls into other stores are made after that lock is released. Whatever can change a
 * product's digits or session record also drops the cached day sessions, after the new data is in
 * place. Favourites are loaded on top of the two fixed blocks and resolved to products through the
 * dictionary.
 */
#include "data/market_stores.h"

#include "data/market_data_interface.h"

#include "app/config_blobs/config_blobs.h"
#include "app/config_blobs/config_store.h"
#include "app/lang/lang_public.h"
#include "app/log/log_writer.h"
#include "data/product_search.h"
#include "data/trade_side_link.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <ctime>
#include <mutex>
#include <set>
#include <type_traits>

// Only the server and login states are reset; the data gate, the guest flag and the other fields
// keep their values.
void CState::Clear()
{
    m_nQuoteState = 2;
    m_nOtherQuoteState = 2;
    m_nHistoryState = 2;
    m_nTradeLoginState = 0;
}

CState* GetState()
{
    // Never deleted, so a library thread that still reports a state while the program ends finds a
    // live object.
    static CState* state = new CState;
    return state;
}

void CDict::Touch()
{
    // Unique over every dictionary, so a new one never repeats an old number.
    static std::atomic<uint64_t> last{0};
    // The counter is shared by all dictionaries and the + 1 makes the first number 1, which leaves
    // 0 for a dictionary never touched. The release store pairs with the acquire load in
    // Generation().
    m_generation.store(last.fetch_add(1, std::memory_order_relaxed) + 1, std::memory_order_release);
}

void CDict::SetSymbols(std::vector<SymbolInfo> symbols)
{
    {
        CMySingleLock lock(&m_lock);
        m_symbols.clear();
        m_nameClasses.clear();
        for (SymbolInfo& s : symbols) {
            // Must come before the move on the next line, which may leave s.names[0] empty. If a
            // code id occurs twice, the later product replaces the earlier one.
            product_search::NameClasses(s.names[0], m_nameClasses[s.codeId]);
            m_symbols[s.codeId] = std::move(s);
        }
        Touch();
    }
    GetData()->DropSessionCache();  // digits may have changed
}

void CDict::SelectNameLanguage(int language)
{
    // Keeps the index inside names[3]; any other language leaves the current display names and the
    // generation as they are.
    if (language < 0 || language > 2)
        return;
    CMySingleLock lock(&m_lock);
    for (auto& [id, s] : m_symbols)
        s.name = s.names[language];
    for (auto& [id, s] : m_past)
        s.name = s.names[language];
    Touch();
}

namespace {

// The integer value of a code's leading digits, as the search orders by it.
int LeadingCodeValue(const QString& code)
{
    int64_t value = 0;
    for (QChar c : code) {
        if (c < u'0' || c > u'9')
            break;
        // Clamping at each digit keeps the product within 64 bits however long the code is.
        // "00700" gives 700, "12A3" gives 12, "HSI" gives 0 and "99999999999" gives 2147483647.
        value = std::min<int64_t>(value * 10 + (c.unicode() - u'0'), INT32_MAX);
    }
    return static_cast<int>(value);
}

}  // namespace

bool CDict::SearchSymbols(const QString& text, std::multimap<int, SymbolInfo>& out) const
{
    const CLangPublic* lang = PeekLangPublic();
    // Without a language object the search runs as language 0, simplified Chinese.
    const int language = lang ? lang->GetLanguage() : 0;
    CMySingleLock lock(&m_lock);
    std::set<int32_t> found;
    if (!product_search::SearchSymbolText(m_symbols, text, language, found, &m_nameClasses))
        return false;
    for (int32_t id : found) {
        // at() throws for an unknown id, so the lock must stay held from the search to the end of
        // this loop.
        const SymbolInfo& s = m_symbols.at(id);
        // The set yields ids in ascending order and a multimap puts an equal key after those
        // present, so "700" and "00700" share key 700 in code-id order. Entries already in out are
        // kept.
        out.emplace(LeadingCodeValue(s.code), s);
    }
    return true;
}

size_t CDict::Count() const
{
    CMySingleLock lock(&m_lock);
    return m_symbols.size();
}

bool CDict::GetSymbolInfo(int32_t codeId, SymbolInfo& out) const { return CopyEntry(m_symbols, codeId, out); }

bool CDict::CopyEntry(const std::map<int32_t, SymbolInfo>& map, int32_t codeId, SymbolInfo& out) const
{
    CMySingleLock lock(&m_lock);
    const auto it = map.find(codeId);
    if (it == map.end())
        return false;
    out = it->second;
    return true;
}

bool CDict::HasCode(int32_t codeId) const
{
    CMySingleLock lock(&m_lock);
    return m_symbols.count(codeId) != 0;
}

void CDict::Clear()
{
    {
        CMySingleLock lock(&m_lock);
        m_nArrivals = 0;
        m_symbols.clear();
        m_nameClasses.clear();
        m_past.clear();
        m_chain.Clear();
        for (auto& items : m_spreadItems)
            items.clear();
        // An emptied dictionary gets a new number too, so answers cached from the old products are
        // seen as stale.
        Touch();
    }
    GetData()->DropSessionCache();
}


namespace {
// The callback threads may be first to ask, so creation is locked.
std::atomic<CData*> g_data{nullptr};
std::mutex g_dataMutex;

// Code-set keys in the order Init creates them; this is the market list.
constexpr uint32_t kMarketKeys[] = {0xFF, 0x80306, 0x80302, 0x80304, 0x80305, 0x80307, 0x80301, 0x80303};

template <typename T>
T ReadLe(const uint8_t* p)
{
    T v = 0;
    // Builds the value byte by byte, so neither the alignment of p nor the host's byte order
    // matters: 0x34 0x12 reads as 0x1234. The unsigned type avoids shifting a set bit into the
    // sign. The caller checks that sizeof(T) bytes are there.
    for (size_t i = 0; i < sizeof(T); ++i)
        v = static_cast<T>(v | static_cast<T>(static_cast<std::make_unsigned_t<T>>(p[i]) << (8 * i)));
    return v;
}
}  // namespace

int32_t SessionOpenRecord::CodeId() const { return ReadLe<int32_t>(bytes.data()); }
uint16_t SessionOpenRecord::OpenMinute() const { return ReadLe<uint16_t>(bytes.data() + 20); }

// GetData runs this constructor with g_dataMutex held, so nothing called from here may call
// GetData: the mutex is not recursive. The stores are reached through the reference instead.
CData::CData() { ConnectStoreRequests(*this); }
CData::~CData() = default;

bool CData::Init()
{
    // g_fMissingValue is a constant bit pattern, set when the program loads.
    DropSessionCache();  // Init follows a dictionary rebuild
    m_kline.Init();
    m_zixuan.Init();
    CMySingleLock lock(&m_lock);
    for (uint32_t key : kMarketKeys) {
        // A repeated Init adds nothing: existing sets keep their codes and the market list gets no
        // duplicate keys.
        if (m_codeSets.count(key) == 0) {
            m_codeSets[key];
            m_marketOrder.push_back(static_cast<int32_t>(key));
        }
    }
    return true;
}

void CData::Clear()
{
    // Each store under its own lock; CData's lock is a leaf and not held here.
    m_zixuan.Clear();
    m_fenLei.Clear();
    m_detail.Clear();
    m_kline.Clear();
    m_uptrend.Clear();
    m_market.Clear();
    m_buySell.Clear();
    m_dict.Clear();
    CMySingleLock lock(&m_lock);
    m_exchanges.clear();
}

int CData::GetMarketCount() const
{
    CMySingleLock lock(&m_lock);
    return static_cast<int>(m_marketOrder.size());
}

int32_t CData::GetMarketKey(int index) const
{
    CMySingleLock lock(&m_lock);
    return index >= 0 && index < static_cast<int>(m_marketOrder.size()) ? m_marketOrder[static_cast<size_t>(index)]
                                                                          : 0;
}

std::vector<int32_t> CData::Markets() const
{
    CMySingleLock lock(&m_lock);
    return m_marketOrder;
}

void CData::SetShownLists(std::vector<int32_t> keys)
{
    CMySingleLock lock(&m_lock);
    m_shownLists = std::move(keys);
}

std::vector<int32_t> CData::ShownLists() const
{
    CMySingleLock lock(&m_lock);
    return m_shownLists;
}

MarketCodeSet& CData::FindMarketCodeSet(uint32_t marketKey)
{
    static MarketCodeSet empty;
    CMySingleLock lock(&m_lock);
    // The lock taken here covers the lookup only. The returned reference stays valid afterwards
    // because a std::map does not move its entries when others are added.
    const auto it = m_codeSets.find(marketKey);
    if (it != m_codeSets.end())
        return it->second;
    empty.clear();  // a caller that filled it by mistake must not leak codes to the next
    return empty;
}

void CData::SaveBourseInfo(const uint8_t* block, size_t size)
{
    constexpr size_t kHeader = 4;
    constexpr size_t kEntry = 24;
    if (block == nullptr || size < kHeader)
        return;
    const size_t count = ReadLe<uint16_t>(block);
    // Only whole entries count: a block of 52 bytes holds (52 - 4) / 24 = 2, so a claimed count of
    // 5 is logged and two entries are stored.
    const size_t fits = (size - kHeader) / kEntry;
    if (count > fits)
        WriteLog(1, "exchange block claims %zu entries, holds %zu", count, fits);
    CMySingleLock lock(&m_lock);
    for (size_t i = 0; i < std::min(count, fits); ++i) {
        const uint8_t* entry = block + kHeader + i * kEntry;
        ExchangeRecord record;
        std::memcpy(record.data(), entry, record.size());
        // The id follows the 20 record bytes. A repeated id overwrites the earlier record, and
        // exchanges absent from this block stay.
        m_exchanges[ReadLe<uint32_t>(entry + 20)] = record;
    }
}

bool CData::GetBourseInfo(uint32_t exchangeId, ExchangeRecord& out) const
{
    CMySingleLock lock(&m_lock);
    const auto it = m_exchanges.find(exchangeId);
    if (it == m_exchanges.end())
        return false;
    out = it->second;
    return true;
}

void CData::SaveSessionInfo(const uint8_t* record, size_t size)
{
    if (record == nullptr)
        return;
    if (size < SessionOpenRecord::kSize) {
        WriteLog(1, "session record of %zu bytes ignored", size);
        return;
    }
    SessionOpenRecord copy;
    std::memcpy(copy.bytes.data(), record, copy.bytes.size());
    {
        CMySingleLock lock(&m_lock);
        m_sessions[copy.CodeId()] = copy;
    }
    // Dropped only after the new record is stored; the other way round, a reader could fill the
    // cache again from the old record.
    DropSessionCache();
}

bool CData::GetSessionOpenTime(int32_t codeId, int& hour, int& minute) const
{
    CMySingleLock lock(&m_lock);
    const auto it = m_sessions.find(codeId);
    if (it == m_sessions.end())
        return false;
    // Minutes since midnight: 570 gives 9:30.
    const int open = it->second.OpenMinute();
    hour = open / 60;
    minute = open % 60;
    return true;
}

void CData::ClearDetailByKind(uint8_t kind)
{
    m_market.NotifyObservers(platform::notice::DayDataCleared, 0);
    m_detail.ClearKind(kind);
}

void CData::NotifyReloadAll() { m_market.NotifyObservers(platform::notice::DataReplaced, -1); }

void CData::SetNetFlow(int total, int current)
{
    // Both counters are stored before the notice, so an observer reads the new pair. A reader
    // outside the notice may meet a new total with an old current value.
    m_nNetFlowTotal.store(total, std::memory_order_relaxed);
    m_nNetFlowCurrent.store(current, std::memory_order_relaxed);
    NotifyObservers(platform::notice::TrafficUpdated, 0);
}

void CData::SetPackageCount(int count)
{
    m_nPackageCount.store(count, std::memory_order_relaxed);
    NotifyObservers(platform::notice::PackageCountUpdated, 0);
}

CData* GetData()
{
    // The usual path takes no lock; acquire makes sure a thread that sees the pointer also sees
    // the finished object.
    if (CData* data = g_data.load(std::memory_order_acquire))
        return data;
    std::lock_guard lock(g_dataMutex);
    // Checked again because another thread may have made the object while this one waited for the
    // mutex.
    if (!g_data.load(std::memory_order_relaxed))
        g_data.store(new CData, std::memory_order_release);
    return g_data.load(std::memory_order_relaxed);
}

void DestroyData()
{
    std::lock_guard lock(g_dataMutex);
    // The slot is null before the destructor runs, and the mutex stays held until it ends, so no
    // store's destructor may call GetData. Pointers and references obtained earlier become invalid
    // here; a later GetData makes a new, empty object.
    delete g_data.exchange(nullptr);
}

int CDataInterface::OnServerTime(uint32_t serverTime)
{
    const time_t t = static_cast<time_t>(serverTime);
    tm local{};
    localtime_r(&t, &local);
    WriteLog(3, "Recv Sever Time: %d-%d-%d %d:%d:%d.", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
             local.tm_hour, local.tm_min, local.tm_sec);
    // The clock is set before the time shift is reset, and the log line after them shows the
    // values that result. The local time above serves the log only.
    SetMarketServerTime(serverTime);
    ResetDataTimeShift();
    WriteLog(1, "***** s_nTimeDiff :%d ,  s_nDataSeason: %d****;", GetDataTimeShift(), GetDataSeason());
    PassServerTimeToTradeSide(serverTime);
    return 0;
}

bool GetBlockProducts(const QString& blockName, std::vector<SymbolInfo>& out)
{
    CData* data = GetData();
    CZiXuan& zixuan = data->ZiXuan();
    int count = 0;
    zixuan.Lock().Lock(INFINITE_WAIT);
    if (const ZiXuanBlock* block = zixuan.FindBlock(blockName))
        count = static_cast<int>(block->codes.size());
    zixuan.Lock().Unlock();
    for (int i = 0; i < count; ++i) {
        SymbolInfo info;
        // The favourites lock is free again, so the block may have changed since it was counted.
        // GetCodeAt gives 0 for a position that is gone, and ids the dictionary lacks are skipped.
        if (data->Dict().GetSymbolInfo(zixuan.GetCodeAt(blockName, i), info))
            out.push_back(std::move(info));
    }
    return true;
}

int LoadFavouriteBlocks(CZiXuan& zixuan, int accountKind)
{
    // Done before the early returns, so both fixed blocks are requested even when nothing is
    // loaded.
    for (const QString& name : {CZiXuan::DefaultBlockName(), CZiXuan::HeldBlockName()})
        if (!zixuan.HasBlock(name))
            zixuan.AddBlock(name);
    if (accountKind == 3 || accountKind == 5)
        return 0;
    IConfigStore* store = GetConfigStore();
    Bytes bytes;
    if (!store || !ReadUserBlob(*store, DB_CONFIG_FAVOURITES, bytes))
        return 0;
    std::vector<FavouriteBlock> blocks;
    // Decoded into a separate list first, so a damaged blob leaves the existing blocks untouched.
    if (!DecodeFavourites(bytes, blocks)) {
        LogBadBlob(DB_CONFIG_FAVOURITES, "block or code count beyond the stored bytes");
        return 0;
    }
    for (const FavouriteBlock& b : blocks) {
        // The fixed blocks normally exist by now, so a stored one takes this path and its codes
        // are replaced, not merged. A block stored without codes ends up empty.
        if (zixuan.AddBlock(b.name) == -3)
            zixuan.ClearBlock(b.name);
        // Held products do not come from the blob: a stored block of that name is not filled.
        if (!b.codes.empty() && b.name != CZiXuan::HeldBlockName())
            zixuan.SetBlockCodes(b.name, b.codes);
    }
    return 1;
}
