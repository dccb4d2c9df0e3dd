// Pages of quote snapshots for the quote list, its tiles and the mini mode:
// favourites pages built and sorted here, classification pages in the
// server's order (sorted here only by spread and for the rolling groups).

#include "data/market_stores.h"
#include "data/quote_request_port.h"
#include "data/quote_store.h"
#include "data/trade_side_link.h"

#include "app/common/common_helpers.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>

using namespace quote_record;

namespace {

constexpr uint32_t kRollingFutures = 0x80304;
constexpr uint32_t kRegionIndices = 0x80305;
constexpr int kSpreadColumn = 21;
constexpr int kFavouritesSetKey = 0xFF;
constexpr int kMaxFavouritesPage = 100;

// Only order 1 keeps the ascending result; any other value, 0 included, reverses it.
int Ordered(int ascending, int order) { return order == 1 ? ascending : -ascending; }

int CompareFloats(float a, float b)
{
    // This makes equality intransitive: 1 equals NaN and NaN equals 2, yet 1 is below 2. A sort
    // must therefore set missing values apart before it calls this.
    if (std::isnan(a) || std::isnan(b) || a == b)
        return 0;  // an empty value is equal to anything
    return a < b ? -1 : 1;
}

// The category an "only" column belongs to, 0 for the others.
int OnlyCategory(int column)
{
    if (column == 13 || (column >= 276 && column <= 281))
        return 1;
    if (column == 532 || column == 533)
        return 2;
    return 0;
}

size_t OnlyColumnOffset(int column)
{
    // Meant only for columns to which OnlyCategory gives a category; any other column would end in
    // the default.
    switch (column) {
    case 13: return kAmount;
    case 276: return 72;
    case 277: return 112;
    case 278: return 116;
    case 279: return 68;
    case 280:
    case 281: return 104;
    case 532: return 64;
    default: return 72;  // 533
    }
}

// Offset of the column's float; SIZE_MAX for the columns compared otherwise.
size_t FloatColumnOffset(int column, uint8_t category)
{
    switch (column) {
    case 1: return kLast;
    case 2: return kBuy;
    case 3: return kSell;
    case 4: return kChange;
    case 6: return kCurrentVolume;
    case 7: return kVolume;
    case 9: return kOpen;
    case 10: return kHigh;
    case 11: return kLow;
    case 12: return kPrevClose;
    case 15: return 100;
    case 16: return 96;
    case 18: return kValueB;
    case 19: return kValueA;
    case 14:
        // The field's place depends on the category. SIZE_MAX - 1 marks a category without this
        // field, unlike SIZE_MAX, which says that the column has no float at all.
        return category == 1 ? 76 : category == 2 ? 84 : (category == 4 || category == 8) ? 64 : SIZE_MAX - 1;
    case 17:
        return category == 1 ? 80 : category == 2 ? 88 : (category == 4 || category == 8) ? 68 : SIZE_MAX - 1;
    default: return SIZE_MAX;
    }
}

// A category without the field counts as 0.0, so in column 14 such a row still has a place among
// the numbers.
float FloatColumnValue(const MarketInfo& m, size_t off) { return off == SIZE_MAX - 1 ? 0.0f : m.F(off); }

double SpreadPoints(const MarketInfo& m)
{
    const int digits = QueryQuoteDisplayDigits(m.codeId);
    // The spread in points at the product's displayed decimals: 1300.5 against 1300.25 at 2 digits
    // is 0.25 x 100 = 25.
    const double points = (static_cast<double>(m.F(kBuy)) - m.F(kSell)) * std::pow(10.0, digits);
    return RoundToDigitsDouble(4, points);
}

int CompareSpreads(double a, double b)
{
    // Tiny differences from the arithmetic count as a tie: 25.0 and 25.000005 are equal, 25.0 and
    // 25.1 are not.
    if (std::isnan(a) || std::isnan(b) || std::fabs(a - b) <= 1e-5)
        return 0;
    return a < b ? -1 : 1;
}

int CompareCodes(const QString& a, const QString& b)
{
    // The shorter code goes first and the text decides only at equal length, so "ES9" comes before
    // "ES10", which a plain text comparison would reverse.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    const int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Ascending comparison of the column alone.
int CompareColumn(int column, const MarketInfo& x, const MarketInfo& y)
{
    if (const int only = OnlyCategory(column)) {
        const bool xIn = x.Category() == only;
        const bool yIn = y.Category() == only;
        // Rows of the column's own category count as higher than all others, so they lead in a
        // descending sort and trail in an ascending one.
        if (xIn != yIn)
            return xIn ? 1 : -1;  // the other categories rank below
        if (!xIn)
            return 0;
        const size_t off = OnlyColumnOffset(column);
        return CompareFloats(x.F(off), y.F(off));
    }
    switch (column) {
    case 0: return CompareCodes(x.code, y.code);
    case 5: {
        const uint32_t a = x.U32(kTime), b = y.U32(kTime);
        return a == b ? 0 : a < b ? -1 : 1;
    }
    case 8: {
        const int c = x.name.compare(y.name);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    case kSpreadColumn: return CompareSpreads(SpreadPoints(x), SpreadPoints(y));
    // Reversed on purpose of the result: the smaller list position counts as the greater value, so
    // a descending sort gives the list's own order.
    case 26: return x.listPosition == y.listPosition ? 0 : x.listPosition < y.listPosition ? 1 : -1;
    default: break;
    }
    const size_t xo = FloatColumnOffset(column, x.Category());
    // Testing x alone is enough, because SIZE_MAX depends on the column and not on the category.
    if (xo == SIZE_MAX)
        return 0;
    // Each side is read at the offset for its own category, as columns 14 and 17 lie in different
    // places.
    return CompareFloats(FloatColumnValue(x, xo), FloatColumnValue(y, FloatColumnOffset(column, y.Category())));
}

// A value the column cannot order by (empty or not a number).
bool ColumnValueMissing(int column, const MarketInfo& m)
{
    if (OnlyCategory(column)) {
        // Rows of another category are not missing here; CompareColumn ranks them below instead.
        return m.Category() == OnlyCategory(column) && std::isnan(m.F(OnlyColumnOffset(column)));
    }
    if (column == kSpreadColumn)
        return std::isnan(m.F(kBuy)) || std::isnan(m.F(kSell));
    const size_t off = FloatColumnOffset(column, m.Category());
    // Both markers are excluded: neither stands for a real offset, and F must not be called with
    // one.
    return off < SIZE_MAX - 1 && std::isnan(m.F(off));
}

// Sorts n items by a precomputed key; only the order of the items moves.
template <typename Key, typename Less>
void SortByKey(MarketInfo* items, int n, const std::vector<Key>& keys, Less less)
{
    // Sorts indexes instead of items, so each key is computed once and the large items move only
    // at the end. keys needs one entry per item, in the same order; items with equal keys may
    // change places.
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return less(keys[static_cast<size_t>(a)],
                                                                        keys[static_cast<size_t>(b)]); });
    std::vector<MarketInfo> sorted;
    sorted.reserve(static_cast<size_t>(n));
    for (int i : order)
        sorted.push_back(std::move(items[i]));
    std::move(sorted.begin(), sorted.end(), items);
}

// The page sort. "Equal to anything" is no ordering, so the standard sort
// would be undefined: items whose value is missing go after the others, and
// the spread is computed once per item.
void SortItems(MarketInfo* items, int n, uint32_t context)
{
    if (n < 2)
        return;
    // The context holds the column in the low 16 bits and the order in the high 16: 0x00020015 is
    // column 21 with order 2.
    const int column = static_cast<int>(context & 0xFFFF);
    const int order = static_cast<int>(context >> 16);
    if (column == kSpreadColumn) {
        struct SpreadKey {
            bool leading;
            bool missing;
            double spread;
        };
        std::vector<SpreadKey> keys;
        keys.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            const MarketInfo& m = items[i];
            const bool missing = !m.valid || ColumnValueMissing(column, m);
            // The leading flag is compared before anything else and ignores the order, so such
            // rows stay on top both ways. A missing spread is stored as 0.0, which keeps NaN out
            // of the comparison.
            keys.push_back({m.U32(kLeading) != 0, missing, missing ? 0.0 : SpreadPoints(m)});
        }
        SortByKey(items, n, keys, [order](const SpreadKey& a, const SpreadKey& b) {
            if (a.leading != b.leading)
                return a.leading;
            if (a.missing != b.missing)
                return !a.missing;
            // Two missing rows are equal. Answering true here would put each before the other,
            // which std::sort does not allow.
            if (a.missing)
                return false;
            return Ordered(CompareSpreads(a.spread, b.spread), order) < 0;
        });
        return;
    }
    std::sort(items, items + n, [column, order](const MarketInfo& a, const MarketInfo& b) {
        const bool la = a.U32(kLeading) != 0, lb = b.U32(kLeading) != 0;
        if (la != lb)
            return la;
        // An invalid item counts as missing whatever its old fields say, so it goes behind the
        // usable rows in either order.
        const bool ma = !a.valid || ColumnValueMissing(column, a);
        const bool mb = !b.valid || ColumnValueMissing(column, b);
        if (ma != mb)
            return !ma;
        if (ma)
            return false;
        return Ordered(CompareColumn(column, a, b), order) < 0;
    });
}

void SortRolling(MarketInfo* items, int n, uint32_t key)
{
    if (n < 2 || (key != kRollingFutures && key != kRegionIndices))
        return;
    struct RollingKey {
        int group;
        int rank;
        QString text;
    };
    std::vector<RollingKey> keys;
    keys.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        // The name needs a dictionary lookup, so it is fetched once per item here and not at each
        // comparison.
        const QString name = GetEnglishNameOrCode(items[i].code, items[i].codeId);
        if (key == kRollingFutures) {
            QString contract;
            if (!QueryContractCode(name, contract))
                contract = name;
            // Contracts of up to five characters form the first group and longer ones the second;
            // within a group the text decides.
            keys.push_back({contract.size() > 5 ? 1 : 0, 0, contract});
        } else {
            const int rank = GetIndexRegionRank(name);
            // The rank is negated because the higher one goes first: 6 and 5 become -6 and -5.
            // Ranks from 100 up, the names with brackets, form the second group.
            keys.push_back({rank < 100 ? 0 : 1, -rank, {}});
        }
    }
    SortByKey(items, n, keys, [](const RollingKey& a, const RollingKey& b) {
        if (a.group != b.group)
            return a.group < b.group;
        if (a.rank != b.rank)
            return a.rank < b.rank;
        return a.text < b.text;
    });
}

}  // namespace

int CompareMarketInfo(uint32_t context, const MarketInfo& x, const MarketInfo& y)
{
    // Rows with the leading flag go first in either order, as in SortItems. Missing values compare
    // as equal here, so this suits comparing two rows but not a standard sort over rows with gaps.
    const bool lx = x.U32(kLeading) != 0, ly = y.U32(kLeading) != 0;
    if (lx != ly)
        return lx ? -1 : 1;
    return Ordered(CompareColumn(static_cast<int>(context & 0xFFFF), x, y), static_cast<int>(context >> 16));
}

int CompareRollingProducts(const MarketInfo& x, const MarketInfo& y)
{
    const QString nx = GetEnglishNameOrCode(x.code, x.codeId);
    const QString ny = GetEnglishNameOrCode(y.code, y.codeId);
    // Only x's key is looked at, so both rows must come from the same market; for any key but the
    // two handled below all rows are equal.
    const uint32_t key = x.MarketKey();
    if (key == kRollingFutures) {
        QString cx, cy;
        if (!QueryContractCode(nx, cx))
            cx = nx;
        if (!QueryContractCode(ny, cy))
            cy = ny;
        if (cx.size() == 5 && cy.size() > 5)
            return -1;
        if (cy.size() == 5 && cx.size() > 5)
            return 1;
        const int c = cx.compare(cy);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    if (key == kRegionIndices) {
        const int rx = GetIndexRegionRank(nx), ry = GetIndexRegionRank(ny);
        if ((rx < 100) != (ry < 100))
            return rx < 100 ? -1 : 1;
        return rx == ry ? 0 : rx > ry ? -1 : 1;
    }
    return 0;
}

QString GetEnglishNameOrCode(const QString& code, int32_t codeId)
{
    SymbolInfo info;
    // The code is used only when the dictionary lacks the product. A known product with an empty
    // English name gives an empty text.
    return GetData()->Dict().GetSymbolInfo(codeId, info) ? info.names[2] : code;
}

int GetIndexRegionRank(const QString& name)
{
    const QString upper = name.toUpper();
    // A name with none of the prefixes keeps 10 and so sorts ahead of all the listed ones, since
    // higher ranks go first.
    int rank = 10;
    if (upper.startsWith(u"HK"))
        rank = 6;
    else if (upper.startsWith(u"CHINA"))
        rank = 5;
    else if (upper.startsWith(u"JPN"))
        rank = 4;
    else if (upper.startsWith(u"DJ"))
        rank = 3;
    else if (upper.startsWith(u"SP"))
        rank = 2;
    else if (upper.startsWith(u"TECH"))
        rank = 1;
    if (upper.contains(u'(') && upper.contains(u')'))
        rank += 100;
    return rank;
}

void CMarketData::RequestMarket(uint32_t listKey, int column, int order, int start, int count, RequestIds* request)
{
    // The previous request is cancelled under the market key it was sent with, which may differ
    // from the new one.
    if (request && request->previousId != 0)
        quote_requests::SendCancel(request->previousMarketKey, 0, request->previousId);
    protocol::market::MarketRequest r;
    r.requestId = request ? request->newId : 0;
    r.marketKey = listKey & CFenLei::kKeyMask;
    r.sequence = static_cast<uint16_t>(column);
    r.order = static_cast<uint16_t>(order);
    // The fields are 16 bits wide; clamping makes 70000 into 65535 where a bare cast would wrap to
    // 4464.
    r.start = static_cast<uint16_t>(std::clamp(start, 0, 0xFFFF));
    r.count = static_cast<uint16_t>(std::clamp(count, 0, 0xFFFF));
    quote_requests::SendMarket(r);
}

void CMarketData::RequestWholeQuotes(const std::vector<int32_t>& codeIds)
{
    protocol::market::ZiXuanRequest request;
    const auto send = [&request] {
        if (request.pairs.empty())
            return;
        quote_requests::SendZiXuan(request);
        request.pairs.clear();
    };
    for (const int32_t code : codeIds) {
        SymbolInfo info;
        // A code the dictionary does not know has no market key to send, so it is left out.
        if (!GetData()->Dict().GetSymbolInfo(code, info))
            continue;
        request.pairs.push_back({static_cast<uint32_t>(code), info.MarketKey()});
        // A full batch goes out at once and the list starts again; the call after the loop sends
        // the rest, or nothing if the list is empty.
        if (request.pairs.size() == protocol::market::kMaxZiXuanPairs)
            send();
    }
    send();
}

void CMarketData::RequestFirstQuotes(int32_t first, int32_t second)
{
    for (const int32_t code : {first, second}) {
        RequestIds ids{0, 0, QuoteRequestCounter::Next()};
        // The quote itself is not used: the call is made for the request it sends when asked to
        // fetch, each with an id of its own.
        MarketInfo scratch;
        GetOneMarket(code, scratch, &ids, true);
    }
    struct PageAsk {
        uint32_t key;
        int column;
        int order;
    };
    static constexpr PageAsk kPages[] = {{0x80301, 0, 0}, {0x80302, 0, 0}, {0x80304, 0, 0},
                                         {0x80306, 0, 0}, {0x80303, 0, 0}, {0x80307, 8, 2}};
    // The page holds room for MarketInfoPage::kCapacity items, so it is kept off the stack and
    // reused for every key; its contents are ignored.
    auto page = std::make_unique<MarketInfoPage>();
    for (const PageAsk& ask : kPages) {
        RequestIds ids{0, 0, QuoteRequestCounter::Next()};
        GetFenLeiMarkets(ask.key, ask.column, ask.order, 0, GetData()->FenLei().GetCount(ask.key), *page, &ids, true);
    }
}

int CMarketData::GetZiXuanMarkets(const QString& blockName, uint32_t listKey, int sortColumn, int order, int start,
                                  MarketInfoPage& page, RequestIds* request, bool requestMissing)
{
    page.Clear();
    // Favourites keys have 0xFF in the low or in the third byte: 0xFF0000 passes, 0x80304 returns
    // an empty page.
    if ((listKey & 0xFF) != 0xFF && ((listKey >> 16) & 0xFF) != 0xFF)
        return 0;
    CData* data = GetData();
    CZiXuan& zixuan = data->ZiXuan();
    const int n = zixuan.GetCount(blockName);
    // The buffer only grows, so after a longer list it has more slots than n. It is a member used
    // without a lock here, so two calls must not overlap.
    if (n > static_cast<int>(m_pageBuffer.size()))
        m_pageBuffer = std::vector<MarketInfo>(static_cast<size_t>(n));
    protocol::market::ZiXuanRequest zixuanRequest;
    // Runs over the whole buffer and not just n, so that slots left from a longer list are marked
    // invalid too.
    for (int i = 0; i < static_cast<int>(m_pageBuffer.size()); ++i) {
        MarketInfo& item = m_pageBuffer[static_cast<size_t>(i)];
        const int32_t code = zixuan.GetCodeAt(blockName, i);
        if (code == 0) {
            item.valid = 0;  // never shows an item of an earlier call
            continue;
        }
        item.codeId = code;
        item.listPosition = i;
        // Asks for no quote here; the codes are gathered and requested together below.
        const bool ok = GetOneMarket(code, item, request, false);
        item.valid = ok ? 1 : 0;
        if (ok) {
            CMySingleLock lock(&data->Lock());
            data->FindMarketCodeSet(kFavouritesSetKey)[code] = i;
        }
        // The server needs the market key exactly for the codes without a
        // quote yet: the dictionary's key, 0 only for an unknown code.
        uint32_t type = ok ? item.MarketKey() : 0u;
        if (SymbolInfo info; !ok && data->Dict().GetSymbolInfo(code, info))
            type = info.MarketKey();
        // Codes that already have a quote are sent as well, so the request covers the whole list
        // and not just the gaps.
        zixuanRequest.pairs.push_back({static_cast<uint32_t>(code), type});
    }
    if (requestMissing && request) {
        if (request->previousId != 0 && quote_requests::IsBound())
            quote_requests::SendCancel(0, 0, request->previousId);
        if (!zixuanRequest.pairs.empty()) {
            zixuanRequest.requestId = request->newId;
            quote_requests::SendZiXuan(zixuanRequest);
        }
    }
    // The whole list is sorted before the page is cut out of it, so neighbouring pages fit
    // together. The cast to 16 bits keeps the column from spilling into the order.
    SortItems(m_pageBuffer.data(), n, static_cast<uint32_t>(order) << 16 | static_cast<uint16_t>(sortColumn));
    int copied = 0;
    for (int i = std::max(start, 0); i < n && copied < kMaxFavouritesPage; ++i) {
        const MarketInfo& item = m_pageBuffer[static_cast<size_t>(i)];
        if (!item.valid)
            continue;
        MarketInfo& out = page.items[static_cast<size_t>(copied)];
        out.numeric = item.numeric;
        std::memcpy(out.market, item.market, sizeof out.market);
        out.codeId = item.codeId;
        out.code = item.code;
        out.name = item.name;
        out.valid = item.valid;
        // Positions shown count from 1 over the whole list: with start 20 the third row copied
        // gets 20 + 1 + 2 = 23.
        out.listPosition = start + 1 + copied;
        ++copied;
    }
    page.count = copied;
    return copied;
}

int CMarketData::GetFenLeiMarkets(uint32_t listKey, int sortColumn, int order, int start, int count,
                                  MarketInfoPage& page, RequestIds* request, bool requestMissing)
{
    const int n = std::clamp(count, 0, MarketInfoPage::kCapacity);
    const int first = std::max(start, 0);
    // The server is not asked for the spread column. Its rows are taken in the order of column 0,
    // also as the key of the kept pages, and only the page shown is sorted by spread.
    const int serverColumn = sortColumn == kSpreadColumn ? 0 : sortColumn;
    page.Clear();
    CData* data = GetData();
    const int total = data->FenLei().GetCount(listKey);
    if (first > 0 && first >= total)
        return 0;  // past the list: nothing to show or ask for
    {
        CMySingleLock lock(&m_lock);
        const std::map<int, int32_t>* found = nullptr;
        if (const auto keyIt = m_pages.find(listKey & CFenLei::kKeyMask); keyIt != m_pages.end())
            if (const auto seqIt = keyIt->second.find(serverColumn); seqIt != keyIt->second.end())
                found = &seqIt->second;
        if (!found) {
            // The lock is released before sending. The caller gets an empty page now and has to
            // ask again once the answer has arrived.
            lock.Unlock();
            if (requestMissing)
                RequestMarket(listKey, serverColumn, order, first, n, request);
            return 0;
        }
        const std::map<int, int32_t>& entry = *found;
        MappedCodeSet& mapped = m_mappedCodeSets[listKey];
        {
            // The code set maps every code of the entry to its position, and
            // the codes shown to their list positions (below).
            CMySingleLock dataLock(&data->Lock());
            MarketCodeSet& codes = data->FindMarketCodeSet(listKey);
            // Writing every code is needed only when the column or the stored pages changed.
            // Otherwise only the rows shown last time differ from their stored positions, and just
            // those are put back.
            if (mapped.column != serverColumn || mapped.pagesVersion != m_pagesVersion) {
                for (const auto& [position, code] : entry)
                    codes[code] = position;
            } else {
                for (const auto& [code, position] : mapped.shown)
                    codes[code] = position;
            }
        }
        mapped.column = serverColumn;
        mapped.pagesVersion = m_pagesVersion;
        mapped.shown.clear();
        for (int i = 0; i < n; ++i) {
            MarketInfo& item = page.items[static_cast<size_t>(i)];
            const int at = first + i;
            item.valid = 0;
            item.listPosition = at + 1;
            // Order 2 reads the stored list from its end: of 10 entries, row 0 shows position 9
            // and row 9 shows position 0. Beyond that p is negative and the row stays empty.
            const int p = order == 2 ? total - at - 1 : at;
            const auto it = p >= 0 ? entry.find(p) : entry.end();
            if (it == entry.end())
                continue;
            item.codeId = it->second;
            if (GetOneMarket(it->second, item, request, false)) {
                item.valid = 1;
                // Keeps the stored position p, not the shown one, so that the next call can undo
                // the at + 1 written below.
                mapped.shown.emplace_back(it->second, p);
                CMySingleLock dataLock(&data->Lock());
                data->FindMarketCodeSet(listKey)[it->second] = at + 1;
            } else {
                item.valid = 0;
            }
        }
        // Rows past the end of the list stay out of the sorts: with 25 entries, first 20 and n 10,
        // only 5 are sorted.
        const int sorted = std::clamp(total - first, 0, n);
        if (sortColumn == kSpreadColumn)
            SortItems(page.items.data(), sorted, static_cast<uint32_t>(order) << 16 | kSpreadColumn);
        // Changes the page only for the two keys that SortRolling knows; there it overrides the
        // order built above.
        SortRolling(page.items.data(), sorted, listKey & CFenLei::kKeyMask);
    }
    // Counts the rows asked for, with or without a quote, so the reader has to check valid on
    // each.
    page.count = n;
    // Sent even when the page was filled from stored data, so that it gets refreshed, and only
    // after m_lock is released.
    if (requestMissing)
        RequestMarket(listKey, serverColumn, order, first, n, request);
    return n;
}
