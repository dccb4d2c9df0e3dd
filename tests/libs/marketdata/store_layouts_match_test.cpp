// The declared layouts of the bar cache file and the server-list block
// against the hand-written codecs they replaced: every corpus input, every
// fixture and a run of damaged copies of them decode to the same result
// (refusals included) and encode back to the same bytes.
#include "tests/libs/marketdata/store_records_before.h"
#include "tests/support/damaged_copies.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using namespace marketdata;
using protocol::market::BarRecord;

namespace {

std::vector<QByteArray> AllDamaged(const std::vector<QByteArray>& inputs, qsizetype head)
{
    std::mt19937 rng(150);
    std::vector<QByteArray> all;
    for (const QByteArray& in : inputs)
        for (QByteArray& d : DamagedCopies(in, rng, head)) all.push_back(std::move(d));
    return all;
}

// Records compared as bytes: a NaN price is never equal to itself.
bool SameRecords(const std::vector<KLineItem>& a, const std::vector<KLineItem>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(KLineItem)) == 0);
}

void ExpectSameFile(const KDataCacheFile& now, const KDataCacheFile& before, const QByteArray& b)
{
    const std::string hex = b.left(96).toHex().toStdString();
    EXPECT_EQ(0, std::memcmp(now.headerWords, before.headerWords, sizeof now.headerWords)) << hex;
    EXPECT_EQ(now.sectionCount, before.sectionCount) << hex;
    ASSERT_EQ(now.sections.size(), before.sections.size()) << hex;
    for (std::size_t i = 0; i < now.sections.size(); ++i) {
        const KDataCacheSection& x = now.sections[i];
        const KDataCacheSection& y = before.sections[i];
        EXPECT_EQ(x.time, y.time) << hex;
        EXPECT_EQ(x.word, y.word) << hex;
        EXPECT_EQ(x.kind, y.kind) << hex;
        EXPECT_EQ(x.tag, y.tag) << hex;
        EXPECT_EQ(x.declaredCount, y.declaredCount) << hex;
        EXPECT_TRUE(SameRecords(x.records, y.records)) << hex;
    }
}

std::map<uint32_t, BarRecord> BarsByTime(const std::vector<BarRecord>& bars)
{
    std::map<uint32_t, BarRecord> out;
    for (const BarRecord& b : bars) out[b.time] = b;
    return out;
}

std::vector<QByteArray> CacheFixtures()
{
    const std::vector<BarRecord> one{{86400, 1, 2, 0.5f, 1.5f, 10, 15}};
    const std::vector<BarRecord> three{{60, 1, 2, 0.5f, 1.5f, 1e9f, 15}, {120, 0, 0, 0, 0, -3.5f, 0}, {180, 2, 2, 2, 2, 0, 7}};
    QByteArray two = store_before::EncodeCacheBefore(0x313031, 16 | (3u << 16), BarsByTime(three));
    // A second section after the first: the writer never makes one, old files may hold it.
    two[40] = 2;
    two += two.mid(static_cast<qsizetype>(kCacheHeaderSize));
    std::vector<QByteArray> out = CorpusFiles("tests/libs/marketdata/fuzz/kline_cache_reader");
    EXPECT_GE(out.size(), 2u) << "the cache corpus was not found";
    out.push_back(store_before::EncodeCacheBefore(0x313031, 5, BarsByTime(one)));
    out.push_back(store_before::EncodeCacheBefore(0xFFFFFFFF, 0xFFFFFFFF, BarsByTime(three)));
    out.push_back(two);
    out.push_back(QByteArray(static_cast<qsizetype>(kCacheHeaderSize), '\0'));
    return out;
}

std::vector<QByteArray> ServerListFixtures()
{
    const ServerEntry full{2, QString(static_cast<qsizetype>(kServerHostUnits - 1), QChar(0x4E2D)), 65535};
    const ServerEntry tooLong{1, QString(static_cast<qsizetype>(kServerHostUnits), QLatin1Char('h')), 7};
    return {
        store_before::BuildLoginServerListBefore(false, {}),
        store_before::BuildLoginServerListBefore(true, {{1, QStringLiteral("quotes.example.net"), 8001}}),
        store_before::BuildLoginServerListBefore(false, {full, tooLong, {-1, QString(), -5}}),
    };
}

}  // namespace

TEST(StoreLayoutsMatch, CacheFilesDecodeAndEncodeAsBefore)
{
    for (const QByteArray& b : AllDamaged(CacheFixtures(), kCacheHeaderSize + kCacheSectionHeaderSize + 8)) {
        const auto* p = reinterpret_cast<const uint8_t*>(b.constData());
        const auto size = static_cast<std::size_t>(b.size());
        KDataCacheFile now, before;
        now.sectionCount = 9;  // what a refusal leaves must match too
        const bool okNow = KDataCacheReader().Decode(p, size, now);
        if (!b.startsWith("KDCACHE1")) {
            // Another magic is no file of ours: nothing of it is read.
            EXPECT_FALSE(okNow) << b.toHex().toStdString();
            ExpectSameFile(now, KDataCacheFile{}, b);
            continue;
        }
        ASSERT_EQ(okNow, store_before::DecodeCacheBefore(p, size, before)) << b.toHex().toStdString();
        ExpectSameFile(now, before, b);
        // What was read written again: the same bytes from both writers.
        std::vector<BarRecord> bars;
        for (const KDataCacheSection& s : before.sections)
            for (const KLineItem& k : s.records) bars.push_back({k.time, k.open, k.high, k.low, k.close, k.volume, k.amount});
        const std::map<uint32_t, BarRecord> byTime = BarsByTime(bars);
        if (byTime.empty()) continue;
        std::vector<BarRecord> sorted;
        for (const auto& [time, bar] : byTime) sorted.push_back(bar);
        const uint32_t kind = before.headerWords[1] | (before.headerWords[2] << 16);
        EXPECT_EQ(EncodeCacheFile(before.headerWords[0], kind, sorted),
                  store_before::EncodeCacheBefore(before.headerWords[0], kind, byTime));
    }
    KDataCacheFile none;
    EXPECT_FALSE(KDataCacheReader().Decode(nullptr, 100, none));
}

TEST(StoreLayoutsMatch, ServerListsParseAndBuildAsBefore)
{
    for (const QByteArray& b : AllDamaged(ServerListFixtures(), 16)) {
        const std::vector<ServerEntry> untouched{{9, QStringLiteral("kept"), 9}};
        bool demoNow = true, demoBefore = true;
        std::vector<ServerEntry> now = untouched, before = untouched;
        const bool okNow = ParseLoginServerList(b, &demoNow, &now);
        ASSERT_EQ(okNow, store_before::ParseLoginServerListBefore(b, &demoBefore, &before))
            << b.left(32).toHex().toStdString();
        EXPECT_EQ(demoNow, demoBefore);
        EXPECT_EQ(now, before);
        if (okNow) {
            EXPECT_EQ(BuildLoginServerList(demoNow, now), store_before::BuildLoginServerListBefore(demoBefore, before));
        }
    }
    // A host that does not fit is sent empty, the entry kept.
    const std::vector<ServerEntry> tooLong{{1, QString(static_cast<qsizetype>(kServerHostUnits), QLatin1Char('h')), 7}};
    EXPECT_EQ(BuildLoginServerList(true, tooLong), store_before::BuildLoginServerListBefore(true, tooLong));
}
