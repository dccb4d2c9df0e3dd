/*
 * Holds the trade store's core: the command queue between gateway and reader, listener notices,
 * session resets, the request registry, market look-ups and deferred deletion. Commands enter
 * through PushCommand and leave in the same order through PopCommand, ownership moving with them.
 * Look-ups go through the replaceable functions of m_marketSide, whose defaults read the
 * market-data singleton and the client configuration. Clearing the lists hands rows, deals and
 * orders to the deferred list, so pointers to them outlive the clearing until a later
 * PurgeDeferred. The group kind, the group-known flag, the request counter and the deferred list
 * belong to the process, not to one CTradeData, and outlive DestroyTradeData.
 */
#include "trade/store/trade_data.h"

#include "app/config/client_config.h"
#include "app/config/config.h"
#include "app/lang/lang_public.h"
#include "app/log/log_writer.h"
#include "data/market_stores.h"
#include "libs/gateway/ack_commands.h"
#include "platform/clock.h"
#include "platform/window_message.h"

#include <QHash>

#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>

namespace {
CTradeData* g_tradeData = nullptr;
uint32_t g_requestCounter = 256;
int g_groupKind = 0;
bool g_groupKnown = false;

// Deferred deletion.
struct DeferredEntry {
    int64_t expiryMs;
    // A shared_ptr<void> keeps the deleter of the type it was made from, so one list can hold
    // rows, deals and orders and still destroy each correctly.
    std::shared_ptr<void> object;
};
constexpr int64_t kDeferMs = 5000;
std::mutex g_deferMutex;
std::deque<DeferredEntry>& DeferredList()
{
    // Built at the first call, so the list exists however early something is deferred.
    static std::deque<DeferredEntry> list;
    return list;
}
int64_t RealClockMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
int64_t (*g_deferClock)() = &RealClockMs;

// The products' search answers by exact code, kept while the dictionary
// and the language stay as they were: trade notices and product rules ask
// for every update, most often for a product the dictionary lacks.
class KeptSymbolAnswers {
public:
    // False when no answer is kept for the code under this generation.
    bool Find(uint64_t generation, int language, const QString& code, std::optional<SymbolInfo>& answer) const
    {
        // True with an empty answer means the code was searched before and not found; false means
        // the caller has to search. Mixing the two up would repeat the search for each unknown
        // code.
        std::lock_guard lock(m_mutex);
        if (generation != m_generation || language != m_language)
            return false;
        const auto it = m_answers.constFind(code);
        if (it == m_answers.constEnd())
            return false;
        answer = it.value();
        return true;
    }

    void Keep(uint64_t generation, int language, const QString& code, const std::optional<SymbolInfo>& answer)
    {
        std::lock_guard lock(m_mutex);
        // One generation and language is held at a time, and a full table is emptied whole rather
        // than entry by entry: with 4096 answers kept, the next Keep drops them all and starts
        // again with its own.
        if (generation != m_generation || language != m_language || m_answers.size() >= kMaxAnswers) {
            m_answers.clear();
            m_generation = generation;
            m_language = language;
        }
        m_answers.insert(code, answer);
    }

private:
    static constexpr qsizetype kMaxAnswers = 4096;
    mutable std::mutex m_mutex;
    uint64_t m_generation = 0;
    int m_language = -1;
    QHash<QString, std::optional<SymbolInfo>> m_answers;
};

// The language the products' search runs in.
int SearchLanguage()
{
    const CLangPublic* lang = PeekLangPublic();
    return lang ? lang->GetLanguage() : 0;
}

TradeMarketSide DefaultMarketSide()
{
    TradeMarketSide side;
    side.getSymbolInfo = [](int32_t codeId, SymbolInfo& out) { return GetData()->Dict().GetSymbolInfo(codeId, out); };
    // std::function needs a copyable callable and the cache holds a mutex, so it sits behind a
    // shared_ptr; copies of this TradeMarketSide share one cache.
    side.findSymbolByName = [answers = std::make_shared<KeptSymbolAnswers>()](const QString& code, SymbolInfo& out) {
        if (code.isEmpty())
            return false;
        const CDict& dict = GetData()->Dict();
        const int language = SearchLanguage();
        // Read before the search: a change during it makes the answer stale.
        const uint64_t generation = dict.Generation();
        std::optional<SymbolInfo> answer;
        if (!answers->Find(generation, language, code, answer)) {
            std::multimap<int, SymbolInfo> found;
            dict.SearchSymbols(code, found);
            for (auto& [key, info] : found) {
                // The search can return other codes as well, so the first exact, case-sensitive
                // match is taken; without one the empty answer is kept too.
                if (info.code == code) {
                    answer = std::move(info);
                    break;
                }
            }
            // If the language changed during the search, the result may belong to either one, so
            // it is returned this once but not kept.
            if (SearchLanguage() == language)
                answers->Keep(generation, language, code, answer);
        }
        if (!answer)
            return false;
        out = *answer;
        return true;
    };
    side.getQuote = [](int32_t codeId, QuotePrices& out) {
        MarketInfo m;
        // False means no market record at all; a record with absent prices still gives true, with
        // those prices 0.
        if (!GetData()->MarketData().GetOneMarket(codeId, m))
            return false;
        // An absent price is all bits set: it reads as no price, not as NaN.
        auto price = [&m](size_t off) {
            const float v = m.F(off);
            return quote_record::IsEmptyValue(v) || !std::isfinite(v) ? 0.0 : static_cast<double>(v);
        };
        out.bid = price(quote_record::kBuy);
        out.ask = price(quote_record::kSell);
        out.last = price(quote_record::kLast);
        return true;
    };
    side.ruleConfig = [] {
        TradeRuleConfig c;
        CClientConfig* cc = GetClientConfig();
        c.companyMode = static_cast<int64_t>(cc->GetConfigInt(1));
        c.goldCode = cc->GetConfigString(2);
        c.silverCode = cc->GetConfigString(3);
        c.defaultDigits = cc->GetConfigInt(4);
        c.demo = GetConfig()->EnvironmentWord() == QLatin1String("demo");
        if (CLangPublic* lang = PeekLangPublic())
            c.language = lang->GetLanguage() == CLangPublic::kUnset ? 0 : lang->GetLanguage();
        return c;
    };
    return side;
}
}  // namespace

CTradeData::CTradeData() : m_marketSide(DefaultMarketSide()) {}

CTradeData::~CTradeData() = default;

// ---- queue ----

void CTradeData::PushCommand(CQmr7AckCmd* command)
{
    // Takes ownership of the command; null is ignored.
    if (!command)
        return;
    std::unique_ptr<CQmr7AckCmd> owned(command);
    // Same lock order as PopCommand: listener lock first, then queue lock. Reversing it in one of
    // the two could deadlock them against each other.
    CMySingleLock listeners(&m_listenerLock);
    CMySingleLock queue(&m_queueLock);
    m_queue.push_back(std::move(owned));
    m_queueCount.release(1);
}

// Never waits: gives null when nothing is queued. The caller owns the returned pointer and must
// delete it; PopCommandOwned does the same with a unique_ptr.
CQmr7AckCmd* CTradeData::PopCommand()
{
    CQmr7AckCmd* result = nullptr;
    CMySingleLock listeners(&m_listenerLock);
    CMySingleLock queue(&m_queueLock);
    // Count and queue change together under the lock, so each entry removed takes exactly one
    // permit.
    if (!m_queue.empty() && m_queueCount.tryAcquire(1)) {
        result = m_queue.front().release();
        m_queue.pop_front();
    }
    return result;
}

std::unique_ptr<CQmr7AckCmd> CTradeData::PopCommandOwned() { return std::unique_ptr<CQmr7AckCmd>(PopCommand()); }

size_t CTradeData::QueuedCommandCount() const
{
    CMySingleLock queue(&m_queueLock);
    return m_queue.size();
}

// ---- listeners ----

void CTradeData::AddObserver(QObject* window)
{
    CMySingleLock lock(&m_listenerLock);
    // No check for duplicates: a window added twice gets each notice twice.
    m_listeners.emplace_back(window);
}

void CTradeData::NotifyObservers(int code, intptr_t lParam)
{
    CMySingleLock lock(&m_listenerLock);
    for (const QPointer<QObject>& window : m_listeners) {
        // The QPointer turns null when its window is destroyed, so dead listeners are skipped
        // though their entries stay.
        if (window)
            platform::PostWindowMessage(window, platform::msg::Notify, static_cast<platform::WPARAM>(code),
                                        static_cast<platform::LPARAM>(lParam));
    }
}

// ---- session ----

void CTradeData::SetServerTime(int64_t time)
{
    // Zero counts as no time and leaves the last stored time and tick as they were.
    if (time == 0)
        return;
    m_slotServerTick.store(platform::TickCount(), std::memory_order_relaxed);
    m_slotServerTime.store(time, std::memory_order_relaxed);
}

void CTradeData::SetTradeServerClock(int64_t time)
{
    m_latestServerTime = time;
    // Zero marks "not set yet", so the first time sticks until ResetSession, while the latest one
    // follows each call.
    if (m_firstServerTime == 0)
        m_firstServerTime = time;
}

// Resets totals, clocks and session marks only; products, positions, orders and deals stay until
// ClearTradeLists or ClearAll.
bool CTradeData::ResetSession()
{
    FlushAndForgetSymbolDigitPips();
    m_openProfitTotal = 0;
    m_openMarginTotal = 0;
    m_latestServerTime = 0;
    m_firstServerTime = 0;
    m_dictionaryReceived = false;
    m_companyId = 1;
    return true;
}

void CTradeData::ClearTradeLists()
{
    // Written directly rather than through SetGroupKnown, so the change hook isn't run over
    // half-cleared lists; Changed at the end reports it.
    g_groupKnown = false;
    m_openProfitTotal = 0;
    m_openMarginTotal = 0;
    // Sums over the rows emptied below: the rows written again rebuild them.
    m_productTotals.clear();

    for (auto& [id, row] : m_positionRows) {
        // Products keep pointers to their rows, so these are dropped before the rows go, and while
        // the products still exist.
        if (row->product)
            row->product->positionRows.clear();
        DeferDelete(std::move(row));
    }
    m_positionRows.clear();

    ClearProducts();

    for (auto& [id, deal] : m_deals)
        DeferDelete(std::move(deal));
    m_deals.clear();
    // Holds plain pointers into m_deals, so it must be emptied along with it.
    m_dealList.clear();

    ClearHolidays();
    m_requests.clear();

    for (auto& [id, order] : m_orders)
        DeferDelete(std::move(order));
    m_orders.clear();

    m_aliases.clear();
    m_reverseAliases.clear();
    ClearMarginLevels();
    m_listTime = 0;
    Changed();
}

// m_positions is cleared only here, not in ClearTradeLists, and its entries are freed at once
// instead of deferred.
void CTradeData::ClearAll()
{
    ClearTradeLists();
    m_positions.clear();
    // The next connect sets the password again.
    m_sessionTexts[2].fill(QChar(0));
    m_sessionTexts[2].clear();
}

// The hook runs directly in the caller, so call this after the tables are consistent again.
void CTradeData::Changed() const
{
    if (m_changeHook)
        m_changeHook();
}

// ---- request registry ----

uint32_t CTradeData::NextRequestId()
{
    // Ids run from 257 to UINT32_MAX; after 4294967295 the counter goes back to 256 and the next
    // id is 257 again.
    if (g_requestCounter == UINT32_MAX)
        g_requestCounter = 256;
    return ++g_requestCounter;
}

// try_emplace keeps the first kind when the id is already registered.
void CTradeData::AddRequest(const RequestEntry& entry) { m_requests.try_emplace(entry.id, entry.kind); }

// The pointer leads into the map and stays valid until that id is removed or ClearTradeLists
// empties the registry.
int* CTradeData::FindRequest(uint32_t id)
{
    auto it = m_requests.find(id);
    return it == m_requests.end() ? nullptr : &it->second;
}

void CTradeData::RemoveRequest(uint32_t id) { m_requests.erase(id); }

// ---- market side ----

void CTradeData::SetMarketSideForTesting(TradeMarketSide side) { m_marketSide = std::move(side); }

bool CTradeData::LookupSymbolInfo(int32_t codeId, SymbolInfo& out) const
{
    // An unset function counts as "not found" and leaves out untouched; the other look-ups do the
    // same.
    return m_marketSide.getSymbolInfo && m_marketSide.getSymbolInfo(codeId, out);
}

bool CTradeData::LookupSymbolByName(const QString& code, SymbolInfo& out) const
{
    return m_marketSide.findSymbolByName && m_marketSide.findSymbolByName(code, out);
}

bool CTradeData::LookupQuote(int32_t codeId, QuotePrices& out) const
{
    return m_marketSide.getQuote && m_marketSide.getQuote(codeId, out);
}

TradeRuleConfig CTradeData::RuleConfig() const
{
    return m_marketSide.ruleConfig ? m_marketSide.ruleConfig() : TradeRuleConfig{};
}

// ---- singleton and process-wide values ----

CTradeData* GetTradeData()
{
    // Created on first use, so a call after DestroyTradeData makes a new, empty store.
    if (!g_tradeData)
        g_tradeData = new CTradeData();
    return g_tradeData;
}

void DestroyTradeData()
{
    delete g_tradeData;
    g_tradeData = nullptr;
}

int GetAccountGroupKind() { return g_groupKind; }
bool IsGroupKnown() { return g_groupKnown; }
void SetGroupKnown(bool known)
{
    g_groupKnown = known;
    GetTradeData()->Changed();
}

bool MakeGroupType() { return MakeGroupType(GetTradeData()->GetCurrentGroup().Name); }

bool MakeGroupType(const QString& name)
{
    g_groupKind = 0;
    // Tested first, so this wins over the other two marks. Otherwise exactly one of them must be
    // present: "pm1" gives 1, "fx1" gives 2, "pmfx" gives 0. Mixed case such as "Pm" matches
    // nothing.
    if (name.contains(QLatin1String("zuca")) || name.contains(QLatin1String("ZUCA"))) {
        g_groupKind = 3;
    } else {
        const bool p = name.contains(QLatin1String("pm")) || name.contains(QLatin1String("PM"));
        const bool f = name.contains(QLatin1String("fx")) || name.contains(QLatin1String("FX"));
        if (p && !f)
            g_groupKind = 1;
        else if (f && !p)
            g_groupKind = 2;
    }
    GetTradeData()->Changed();
    return g_groupKind != 0;
}

// ---- deferred deletion ----

void DeferDeleteHolder(std::shared_ptr<void> object)
{
    if (!object)
        return;
    std::lock_guard lock(g_deferMutex);
    // The clock is read under the lock and the delay is constant, so entries stand in order of
    // expiry, which PurgeDeferred relies on.
    DeferredList().push_back({g_deferClock() + kDeferMs, std::move(object)});
}

void PurgeDeferred()
{
    std::vector<std::shared_ptr<void>> expired;
    std::lock_guard lock(g_deferMutex);
    const int64_t now = g_deferClock();
    auto& list = DeferredList();
    // Stops at the first entry not yet due. An object deferred at 1000 expires at 6000: a purge at
    // 5999 keeps it, one at 6000 frees it.
    while (!list.empty() && list.front().expiryMs <= now) {
        expired.push_back(std::move(list.front().object));
        list.pop_front();
    }
    expired.clear();
}

size_t DeferredCount()
{
    std::lock_guard lock(g_deferMutex);
    // Also counts entries already expired but not yet purged.
    return DeferredList().size();
}

void SetDeferClockForTesting(int64_t (*clockMs)()) { g_deferClock = clockMs ? clockMs : &RealClockMs; }
