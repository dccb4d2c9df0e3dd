/*
 * Keeps the latest quote of each product and turns incoming pages, pushes, finance blocks and
 * single price updates into that record. Pages and pushes pass through SaveRecord, which applies
 * the trade spread, and MergeQuote, which replaces the record or updates parts of it; pushes may
 * then feed the tick and bar stores. Changed code ids are only flagged, and PostChangedMarkets
 * later sends the notices in one batch. Readers get a copy from GetOneMarket, with derived ratios
 * written over some of the stored words. m_lock guards quotes, pages and the snapshot, and
 * m_changedLock the flags; where both are needed, m_lock is taken first.
 */
#include "data/market_stores.h"
#include "data/price_format.h"
#include "data/product_dictionary.h"
#include "data/quote_request_port.h"
#include "data/quote_store.h"
#include "data/server_clock.h"
#include "data/trade_side_link.h"

#include "app/log/log_writer.h"

#include <algorithm>
#include <cmath>

using namespace quote_record;

namespace {

// The category is the third byte of the market key, the same byte MarketInfo::Category() reads
// from its market array.
uint8_t CategoryOf(const uint8_t* q) { return q[kMarketKey + 2]; }

// The status byte sits at a different offset in categories 1, 2 and 3; other categories have none
// and give 0.
uint8_t StatusLetter(const uint8_t* q, uint8_t category)
{
    switch (category) {
    case 1:
        return q[kCategory76];
    case 2:
        return q[kStatus2];
    case 3:
        return q[kCategory80];
    default:
        return 0;
    }
}

// Category 1 letters under which a push leaves the stored quote alone.
bool IsHaltedLetter(uint8_t letter)
{
    return letter == 'D' || letter == 'M' || letter == 'P' || letter == 'X' || letter == 'C';
}

bool IsForexLike(uint8_t category) { return category == 4 || category == 8; }

// Guards the divisions in GetOneMarket. The empty value is a NaN, which fails both comparisons in
// IsZero, so it needs its own test.
bool IsUsableReference(float v) { return !IsZero(v) && !IsEmptyValue(v); }

// A time that says nothing about the trading day (never set, or the marker
// of a quote that came without a time).
bool IsDayless(uint32_t time) { return time == 0 || time == 0xFFFFFFFFu; }

// Starts with all bits set, so a float that no record has filled yet reads as the empty value and
// not as a price of 0.
StoredQuote EmptyStoredQuote()
{
    StoredQuote q;
    q.fill(0xFF);
    return q;
}

}  // namespace

void MarketInfoPage::Clear()
{
    for (MarketInfo& item : items) {
        item.numeric.fill(0);
        item.codeId = 0;
        item.valid = 0;
        item.code.clear();  // no text of an earlier fill under an empty item
        item.name.clear();
    }
    count = 0;
}

// Widens the gap between buy and sell by bidSpread, given in units of the last digit. With digits
// 2, bidSpread 30 and askSpread 10, the scale is 100: sell drops by 0.10 and buy rises by 0.20, so
// the gap grows by 0.30. digits is set even when the result is false because the symbol is absent.
bool AdjustBuySell(float& buy, float& sell, const QString& code, int* digits)
{
    TradeProductInfo product;
    const bool found = QueryProductOfSource(code, product);
    if (digits)
        *digits = found ? product.digits : -1;
    if (!found || !product.symbolPresent)
        return false;
    const float scale = static_cast<float>(std::pow(10.0, product.digits));
    const float t = static_cast<float>(product.bidSpread);
    const float s = static_cast<float>(product.askSpread);
    sell = sell - s / scale;
    buy = buy + (t - s) / scale;
    return true;
}

bool AdjustBuySell(float& buy, float& sell, int32_t codeId)
{
    return GetData()->Dict().HasCode(codeId) && AdjustBuySell(buy, sell, CodeIdToString(codeId));
}

// The code id doubles as the request id, so a code id of 0 sends nothing.
void CancelQuoteOfCode(int32_t codeId)
{
    SymbolInfo info;
    if (!GetData()->Dict().GetSymbolInfo(codeId, info) || !quote_requests::IsBound())
        return;
    quote_requests::SendCancel(info.MarketKey(), static_cast<uint32_t>(codeId), static_cast<uint32_t>(codeId));
}

CMarketData::CMarketData() : m_pageBuffer(50)
{
    // The dictionary calls this on the quote library's thread; it reaches the
    // singleton's store, so a store made on its own never dangles here.
    product_dictionary::SetFirstQuoteRequester(
        [](int32_t first, int32_t second) { GetData()->MarketData().RequestFirstQuotes(first, second); });
}
CMarketData::~CMarketData() = default;

// Leaves the snapshot slot and the change flags as they are. m_pagesVersion must move with every
// change of m_pages, here and in OnRecvMarketPage.
void CMarketData::Clear()
{
    CMySingleLock lock(&m_lock);
    m_quotes.clear();
    m_pages.clear();
    ++m_pagesVersion;
}

size_t CMarketData::QuoteCount() const
{
    CMySingleLock lock(&m_lock);
    return m_quotes.size();
}

// Inserts only: an existing quote stays untouched and gives false. The size is not checked here,
// so the caller must pass a record that reaches 4 bytes past kExtra. MergeQuote calls this with
// m_lock already held, so the lock has to allow a second entry by the same thread.
bool CMarketData::AddOneMarket(int32_t codeId, const uint8_t* record)
{
    CMySingleLock lock(&m_lock);
    auto [it, added] = m_quotes.try_emplace(codeId, EmptyStoredQuote());
    if (!added)
        return false;
    std::memcpy(it->second.data(), record, kMergedSize);
    std::memcpy(it->second.data() + 128, record + kExtra, 4);
    WriteLog(4, "AddOneMarket: nid=%d", codeId);
    return true;
}

// Creates a quote that has only its finance block; the prices stay empty until a page fills them.
bool CMarketData::AddFinanceRecord(int32_t codeId, const uint8_t* record)
{
    CMySingleLock lock(&m_lock);
    auto [it, added] = m_quotes.try_emplace(codeId, EmptyStoredQuote());
    if (!added)
        return false;
    std::memcpy(it->second.data() + 88, record, 40);
    return true;
}

// Stores 40 of the 48 bytes of each record; the code id is read from byte 44. The count in the
// head is capped by what the block can hold: 248 bytes hold (248 - 8) / 48 = 5 records, so a claim
// of 6 reads 5. Products are not marked as changed here.
void CMarketData::OnRecvFinance(const uint8_t* block, size_t size)
{
    constexpr size_t kHead = 8;
    if (!block || size < kHead)
        return;
    const size_t count = block[0] | block[1] << 8;
    const size_t fits = (size - kHead) / kFinanceSize;
    if (count > fits)
        WriteLog(1, "finance block claims %zu records, holds %zu", count, fits);
    CMySingleLock lock(&m_lock);
    for (size_t i = 0; i < std::min(count, fits); ++i) {
        const uint8_t* r = block + kHead + i * kFinanceSize;
        const int32_t codeId = static_cast<int32_t>(GetU32(r, 44));
        const auto it = m_quotes.find(codeId);
        if (it != m_quotes.end())
            std::memcpy(it->second.data() + 88, r, 40);
        else
            AddFinanceRecord(codeId, r);
    }
}

// Overwrites a single slot, so only the latest snapshot is kept, and the stored quotes are not
// touched. A missing or short record is ignored but still returns true.
bool CMarketData::OnSnapShotMarket(int32_t codeId, const uint8_t* record, size_t size)
{
    if (!record || size < kSize)
        return true;
    {
        // The scope ends before the observers are notified, so they can read the slot without
        // waiting for this thread.
        CMySingleLock lock(&m_lock);
        std::memcpy(m_snapshot.data(), record, kMergedSize);
        m_snapshotCode = codeId;
    }
    NotifyObservers(platform::notice::SnapshotStored, codeId);
    return true;
}

// out is filled in either case; a code id of 0 means the slot holds no product.
bool CMarketData::GetSnapshotSlot(int32_t& codeId, StoredQuote& out) const
{
    CMySingleLock lock(&m_lock);
    codeId = m_snapshotCode;
    out = m_snapshot;
    return codeId != 0;
}

// Recomputes the change along with the price so the two agree: 10.5 against a previous close of 10
// stores a change of 0.5.
void CMarketData::SetNominalPrice(int32_t codeId, const uint8_t* record, size_t size)
{
    UpdateStoredQuote(codeId, record, size, 8, [](uint8_t* s, const uint8_t* r) {
        const float price = GetF(r, 4);
        PutF(s, kLast, price);
        PutF(s, kChange, price - GetF(s, kPrevClose));
    });
}

// Copies both words bit for bit, with no conversion, so an empty value arrives as an empty value.
void CMarketData::SetFairPrice(int32_t codeId, const uint8_t* record, size_t size)
{
    UpdateStoredQuote(codeId, record, size, 12, [](uint8_t* s, const uint8_t* r) {
        PutU32(s, kCategory68, GetU32(r, 4));
        PutU32(s, kCategory80, GetU32(r, 8));
    });
}

void CMarketData::SetSettlementPrice(int32_t codeId, const uint8_t* record, size_t size)
{
    UpdateStoredQuote(codeId, record, size, 8,
                      [](uint8_t* s, const uint8_t* r) { PutU32(s, kCategory64, GetU32(r, 4)); });
}

// Shared path of the single price updates. need is the smallest record that change may read;
// shorter records and products without a stored quote are ignored. change is a plain function
// pointer, so its lambda cannot capture anything, and it runs under m_lock.
void CMarketData::UpdateStoredQuote(int32_t codeId, const uint8_t* record, size_t size, size_t need,
                                    void (*change)(uint8_t* stored, const uint8_t* record))
{
    if (!record || size < need)
        return;
    CMySingleLock lock(&m_lock);
    const auto it = m_quotes.find(codeId);
    if (it == m_quotes.end())
        return;
    change(it->second.data(), record);
    MarkChanged(codeId);
}

// Several changes of one product between two posts collapse into one flag. Callers may hold
// m_lock, so code that holds m_changedLock must not wait for m_lock.
void CMarketData::MarkChanged(int32_t codeId)
{
    CMySingleLock lock(&m_changedLock);
    m_changed[codeId] = true;
}

// Clears the flags but keeps the map entries, so a product that changes again needs no new node.
// m_posting is a member reused from call to call and is protected by the same lock.
void CMarketData::PostChangedMarkets()
{
    CMySingleLock lock(&m_changedLock);
    m_posting.clear();
    for (auto& [codeId, changed] : m_changed) {
        if (!changed)
            continue;
        changed = false;
        m_posting.emplace_back(platform::notice::QuoteChanged, codeId);
        m_posting.emplace_back(platform::notice::TickAppended, codeId);
    }
    // One posted run per window: 500 products to 20 windows are 20 posts.
    NotifyObserversRun(m_posting);
}

// Merges q in one of three ways: an unknown product is added, a kind other than 2 replaces the
// quote, and a push (kind 2) updates it field by field. Only a push for an unknown product returns
// false. oldLast receives the last price from before the merge and keeps the caller's value when
// the product is new.
bool CMarketData::MergeQuote(int32_t codeId, uint8_t* q, int kind, uint8_t category, uint8_t status,
                             bool spreadKnown, float& oldLast)
{
    CMySingleLock lock(&m_lock);
    const auto it = m_quotes.find(codeId);
    if (it == m_quotes.end()) {
        if (kind == 2)
            return false;  // pushes only update products a page has reported
        AddOneMarket(codeId, q);
        return true;
    }
    uint8_t* s = it->second.data();
    oldLast = GetF(s, kLast);
    // Read before the loop below overwrites the stored time; the check for a new trading day needs
    // both.
    const uint32_t oldTime = GetU32(s, kTime);
    if (kind != 2) {
        // Without a trade spread the stored buy and sell win. They are written into q first, so
        // the copy of the whole block puts them back.
        if (!spreadKnown) {
            PutU32(q, kBuy, GetU32(s, kBuy));
            PutU32(q, kSell, GetU32(s, kSell));
        }
        // Stops at byte 83, so the finance block behind it survives a page.
        std::memcpy(s, q, kMergedSize);
        return true;
    }
    // Counts as merged, and oldLast is already set, so SaveRecord can carry on with the old price.
    if (category == 1 && IsHaltedLetter(status))
        return true;
    for (size_t off : {kCurrentVolume, kVolume, kAmount, kTime})
        PutU32(s, off, GetU32(q, off));
    const float last = GetF(q, kLast);
    // An open of zero means no trade yet, so the first pushed price becomes the open.
    if (IsZeroAt4Decimals(GetF(s, kOpen)))
        PutF(s, kOpen, last);
    if (last > GetF(s, kHigh))
        PutF(s, kHigh, last);
    // A low of zero means not set; without that test no positive price could replace it. With low
    // 0, a push of 12.5 sets 12.5, and a later 12.3 lowers it to 12.3.
    const float low = GetF(s, kLow);
    if (IsZeroAt4Decimals(low) || low > last)
        PutF(s, kLow, last);
    if (IsForexLike(category)) {
        PutF(s, kLast, last);
        if (spreadKnown) {
            PutU32(s, kBuy, GetU32(q, kBuy));
            PutU32(s, kSell, GetU32(q, kSell));
        }
        // Without a previous close the open is the base: last 1.2050 and open 1.2000 give a change
        // of 0.0050.
        const float prevClose = GetF(s, kPrevClose);
        PutF(s, kChange, last - (IsZero(prevClose) ? GetF(s, kOpen) : prevClose));
        // Day's extremes of buy and sell; the word at 76 is overwritten by the
        // direction hints right after, so only the first three are kept.
        const float buy = GetF(q, kBuy);
        const float sell = GetF(q, kSell);
        if (buy > GetF(s, kCategory64))
            PutF(s, kCategory64, buy);
        const float lowBuy = GetF(s, kCategory68);
        if (IsZero(lowBuy) || lowBuy > buy)
            PutF(s, kCategory68, buy);
        if (sell > GetF(s, kCategory72))
            PutF(s, kCategory72, sell);
        const float lowSell = GetF(s, kCategory76);
        if (IsZero(lowSell) || lowSell > sell)
            PutF(s, kCategory76, sell);
    }
    std::memcpy(s + kCategory76, q + kCategory76, 3);
    if (IsForexLike(category)) {
        const uint32_t newTime = GetU32(q, kTime);
        // Both times must be real: SaveRecord turns a missing time into 0xFFFFFFFF, and comparing
        // that as a date could look like a new trading day and clear the details.
        if (!IsDayless(oldTime) && !IsDayless(newTime)) {
            const int64_t oldDay = GetTradingDate(oldTime);
            const int64_t newDay = GetTradingDate(newTime);
            if (oldDay != newDay) {
                WriteLog(1, "Clear forex local data. oldtime=%lld,newtime=%lld,oldday=%lld,newday=%lld",
                         static_cast<long long>(oldTime), static_cast<long long>(newTime),
                         static_cast<long long>(oldDay), static_cast<long long>(newDay));
                GetData()->ClearDetailByKind(8);
            }
        }
    }
    return true;
}

bool CMarketData::SaveOneMarket(int32_t codeId, const uint8_t* record, size_t size, int kind)
{
    return SaveRecord(codeId, record, size, kind, true);
}

// Takes the push path of SaveOneMarket but leaves the tick and bar stores alone.
bool CMarketData::MergePushedQuote(int32_t codeId, const uint8_t* record, size_t size)
{
    return SaveRecord(codeId, record, size, 2, false);
}

// Works through a fixed order: time check, dictionary lookup, spread, merge, and for pushes the
// other stores, a possible full request and the change flag. It returns false for a short record,
// a code the dictionary lacks, or a push for a product not stored yet. Kinds other than 2 end
// after the merge without a change flag, so their caller has to set one.
bool CMarketData::SaveRecord(int32_t codeId, const uint8_t* record, size_t size, int kind, bool toTickAndBarStores)
{
    if (!record || size < kSize)
        return false;
    // A private copy, because the time, buy, sell and last price are rewritten on the way.
    std::array<uint8_t, kSize> buffer;
    uint8_t* q = buffer.data();
    std::memcpy(q, record, kSize);
    const bool timeless = GetU32(q, kTime) == 0;
    if (timeless) {
        PutU32(q, kTime, 0xFFFFFFFFu);
        WriteLog(2, "CMarketData::SaveOneMarket(), Market time is illegal!");
    }
    SymbolInfo info;
    if (!GetData()->Dict().GetSymbolInfo(codeId, info))
        return false;
    const uint8_t category = CategoryOf(q);
    const uint8_t status = StatusLetter(q, category);
    float buy = GetF(q, kBuy);
    float sell = GetF(q, kSell);
    int tradeDigits = -1;  // the trade side's digits, for the tick store
    // The trade side names a product by the text its code id packs, which
    // need not be the dictionary's code text.
    const bool spreadKnown = AdjustBuySell(buy, sell, CodeIdToString(codeId), &tradeDigits);
    if (spreadKnown) {
        PutF(q, kBuy, buy);
        PutF(q, kSell, sell);
    }
    float oldLast = 0.0f;
    if (!MergeQuote(codeId, q, kind, category, status, spreadKnown, oldLast))
        return false;
    if (kind != 2)
        return true;

    // A quote without a time would file a tick and bars in 2106.
    if (!timeless && toTickAndBarStores) {
        CData* data = GetData();
        // Must come before the branches below, which may replace the last price in q: the tick
        // keeps the pushed price.
        data->DetailData().AddQuoteTick(codeId, q, quote_record::kSize, tradeDigits);
        // During a halt the curve and the bars go on with the price from before the push.
        if (category == 1 && IsHaltedLetter(status)) {
            PutF(q, kLast, oldLast);
            data->UptrendData().UpdateFromQuote(codeId, q, quote_record::kSize);
            data->KLineData().UpdateCurrentBarFromRecord(codeId, q, quote_record::kSize);
        } else if ((category == 2 || category == 3) && status != 0 && status != 1) {
            PutF(q, kLast, oldLast);
            data->KLineData().UpdateCurrentBarFromRecord(codeId, q, quote_record::kSize);
        } else {
            data->UptrendData().UpdateFromQuote(codeId, q, quote_record::kSize);
            data->KLineData().UpdateCurrentBarFromRecord(codeId, q, quote_record::kSize);
        }
    }
    // Where a branch above has put oldLast into q, both prices are equal and the first test cannot
    // hold. The second compares the whole word, so byte 76 must be 0x55 and the three bytes after
    // it 0.
    if ((IsZeroAt4Decimals(oldLast) && !IsZeroAt4Decimals(GetF(q, kLast)))
        || (category == 1 && GetU32(q, kCategory76) == 0x55)) {
        // The first real price of the day: ask for the whole quote once.
        const uint32_t id = QuoteRequestCounter::Next();
        protocol::market::ZiXuanRequest request;
        request.requestId = id;
        request.pairs.push_back({static_cast<uint32_t>(codeId), info.MarketKey()});
        quote_requests::SendZiXuan(request);
        // Names the id just sent, so it has to follow the request.
        quote_requests::SendCancel(info.MarketKey(), static_cast<uint32_t>(codeId), id);
    }
    MarkChanged(codeId);
    return true;
}

// Builds a reader's copy. A code the dictionary lacks returns false with only numeric emptied; a
// product without a stored quote also returns false, but with code, name and market filled and
// valid set to 1, so callers should go by the result. Despite its name, requestMissing sends the
// request whether or not a quote is stored. The ids in request are read but not advanced.
bool CMarketData::GetOneMarket(int32_t codeId, MarketInfo& out, RequestIds* request, bool requestMissing)
{
    out.numeric.fill(0xFF);
    SymbolInfo info;
    if (!GetData()->Dict().GetSymbolInfo(codeId, info))
        return false;
    const uint32_t key = info.MarketKey();
    if (requestMissing && request) {
        if (request->previousId != 0 && quote_requests::IsBound())
            quote_requests::SendCancel(key, static_cast<uint32_t>(codeId), request->previousId);
        protocol::market::ZiXuanRequest zixuan;
        zixuan.requestId = request->newId;
        zixuan.pairs.push_back({static_cast<uint32_t>(codeId), key});
        quote_requests::SendZiXuan(zixuan);
    }
    out.code = info.code;
    out.name = info.name;
    std::memcpy(out.market, info.market, 3);
    out.market[3] = 0;
    out.zeroWord = 0;
    out.valid = 1;
    out.codeId = codeId;
    {
        CMySingleLock lock(&m_lock);
        const auto it = m_quotes.find(codeId);
        if (it == m_quotes.end()) {
            WriteLog(5, "GetOneMarket: id=%d, marketmap not FOUND. size=%zu", codeId, m_quotes.size());
            return false;
        }
        std::memcpy(out.numeric.data(), it->second.data(), kMergedSize);
        // The finance block moves from 88 to 96, which leaves 84..95 empty for derived values; the
        // stored value at 120 lands at 128, where FinanceValue() reads it.
        std::memcpy(out.numeric.data() + 96, it->second.data() + 88, 40);
    }
    TradeProductInfo product;
    // Rounds to the trade side's digits before anything is derived, so change and ratios match the
    // prices shown. Empty values are skipped to keep their bit pattern.
    if (QueryProductOfSource(CodeIdToString(codeId), product) && product.symbolPresent) {
        for (size_t off : {kLast, kBuy, kSell, kHigh, kLow, kPrevClose, kOpen}) {
            const float v = out.F(off);
            if (!IsEmptyValue(v) && std::isfinite(v))
                out.SetF(off, static_cast<float>(RoundPrice(product.digits, v)));
        }
    }
    // The open stands in for a zero previous close, but not for an empty one, which leaves no
    // reference. With reference 50, last 51, high 52 and low 49, the change is 1, the ratio 0.02
    // and the amplitude 0.06.
    const float prevClose = out.F(kPrevClose);
    const float reference = IsZero(prevClose) ? out.F(kOpen) : prevClose;
    const bool hasReference = IsUsableReference(reference);
    const float last = out.F(kLast);
    const float high = out.F(kHigh);
    const float low = out.F(kLow);
    const float volume = out.F(kVolume);
    out.SetF(kChange, hasReference ? last - reference : 0.0f);
    const float ratio = hasReference ? (last - reference) / reference : 0.0f;
    const float amplitude = hasReference ? (high - low) / reference : 0.0f;
    const bool hasVolume = !IsZero(volume);
    const float average = hasVolume ? out.F(kAmount) / volume : 0.0f;
    // Change ratio, amplitude (only with a high) and average price at the
    // category's offsets; empty without a reference price.
    auto setDerived = [&](size_t ratioAt, size_t amplitudeAt, size_t averageAt) {
        out.SetF(ratioAt, EmptyValue());
        out.SetF(amplitudeAt, EmptyValue());
        if (hasReference) {
            out.SetF(ratioAt, ratio);
            if (!IsZero(high))
                out.SetF(amplitudeAt, amplitude);
        }
        if (hasVolume)
            out.SetF(averageAt, average);
    };
    switch (out.Category()) {
    case 1: {
        out.SetF(72, 0.0f);
        out.SetF(116, 0.0f);
        setDerived(76, 80, 84);
        double capital;
        std::memcpy(&capital, out.numeric.data() + 120, sizeof capital);
        // If no finance record has arrived, these bytes form a NaN, both comparisons fail and 72
        // stays 0. Otherwise it is a percentage, unlike the ratio at 76: volume 5000 over capital
        // 1000000 gives 0.5.
        if (capital > 1e-8 || capital < -1e-8)
            out.SetF(72, static_cast<float>(volume / capital * 100.0));
        const float earnings = out.F(128);
        if (!IsZero(earnings))
            out.SetF(116, last / earnings);
        break;
    }
    case 2:
        setDerived(84, 88, 92);
        break;
    case 3:
        setDerived(76, 80, 84);
        break;
    case 4:
    case 8:
        // The store keeps the day's buy extremes in these two words; the reader's copy gets ratio
        // and amplitude instead, and 0 rather than empty when there is no reference.
        out.SetF(64, 0.0f);
        out.SetF(68, 0.0f);
        if (hasReference) {
            out.SetF(64, ratio);
            out.SetF(68, amplitude);
        }
        break;
    default:
        break;
    }
    return true;
}

// Reads a little-endian head of 12 bytes (key, sequence, order, start, count), records which
// product stands at which list position, and then saves the quotes. The count is capped by the
// size: 220 bytes hold (220 - 12) / 104 = 2 records.
void CMarketData::OnRecvMarketPage(const uint8_t* page, size_t size, bool notify)
{
    constexpr size_t kHead = 12;
    if (!page || size < kHead)
        return;
    const uint32_t key = GetU32(page, 0);
    const int sequence = page[4] | page[5] << 8;
    const int order = page[6] | page[7] << 8;
    const int start = page[8] | page[9] << 8;
    size_t count = page[10] | page[11] << 8;
    const size_t fits = (size - kHead) / kSize;
    if (count > fits) {
        WriteLog(1, "market page claims %zu records, holds %zu", count, fits);
        count = fits;
    }
    const uint8_t* records = page + kHead;
    CData* data = GetData();
    const int total = data->FenLei().GetCount(key);
    {
        CMySingleLock lock(&m_lock);
        std::map<int, int32_t>& entry = m_pages[key][sequence];
        ++m_pagesVersion;
        for (size_t i = 0; i < count; ++i) {
            const int at = start + static_cast<int>(i);
            // Order 2 counts from the end of the list: with 100 products and start 0, the first
            // record takes position 99 and the second 98.
            const int position = order == 2 ? total - at - 1 : at;
            const int32_t codeId = static_cast<int32_t>(GetU32(records + i * kSize, kCodeId));
            // Drops only the position; the loop further down still saves the quote.
            if (position < 0 || position >= total) {
                WriteLog(2, "market page %u: position %d of code %d outside the %d products", key, position, codeId,
                         total);
                continue;
            }
            entry[position] = codeId;
        }
        // Taken while m_lock is held, so code that holds the data lock must not wait for m_lock.
        CMySingleLock dataLock(&data->Lock());
        MarketCodeSet& codes = data->FindMarketCodeSet(key);
        // Fills the code set only while it is empty; positions already known are not overwritten
        // by a later page.
        if (codes.empty())
            for (const auto& [position, codeId] : entry)
                codes[codeId] = position;
    }
    // Runs after m_lock is released. Kind 1 replaces the stored quotes and feeds no ticks or bars.
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* r = records + i * kSize;
        SaveOneMarket(static_cast<int32_t>(GetU32(r, kCodeId)), r, kSize, 1);
    }
    // Kind 1 sets no flags, so this marks one product for the whole page, the last one.
    if (count > 0)
        MarkChanged(static_cast<int32_t>(GetU32(records + (count - 1) * kSize, kCodeId)));
    if (notify) {
        // A page of one record announces its code id; other pages, an empty one included, announce
        // the market key.
        const platform::LPARAM what = count == 1 ? static_cast<platform::LPARAM>(GetU32(records, kCodeId))
                                                 : static_cast<platform::LPARAM>(key);
        NotifyObservers(platform::notice::QuotePageStored, what);
        NotifyObservers(platform::notice::DataReplaced, -1);
    }
}
