#include "libs/marketdata/kline_cache_file.h"

#include <QDir>
#include <QFile>

#include <map>

#include "platform/app_paths.h"

namespace marketdata {

using namespace protocol::market;

namespace {
constexpr char kMagic[8] = {'K', 'D', 'C', 'A', 'C', 'H', 'E', '1'};
}

bool KDataCacheReader::Decode(const uint8_t* data, std::size_t size, KDataCacheFile& out) const
{
    out = {};
    if (data == nullptr || size < kCacheHeaderSize) return false;
    out.headerWords[0] = GetU32(data, 8);
    out.headerWords[1] = GetU32(data, 12);
    out.headerWords[2] = GetU32(data, 16);
    out.headerWords[3] = GetU32(data, 32);
    out.headerWords[4] = GetU32(data, 36);
    out.sectionCount = GetU16(data, 40);
    std::size_t pos = kCacheHeaderSize;
    for (uint16_t s = 0; s < out.sectionCount && size - pos >= kCacheSectionHeaderSize; ++s) {
        KDataCacheSection section;
        section.time = GetU32(data, pos);
        section.word = GetU32(data, pos + 4);
        section.kind = GetU8(data, pos + 12);
        section.tag = GetU16(data, pos + 14);
        section.declaredCount = GetI32(data, pos + 16);
        pos += kCacheSectionHeaderSize;
        const std::size_t fit = (size - pos) / kCacheRecordSize;
        const std::size_t n = section.declaredCount > 0
                                  ? std::min(fit, static_cast<std::size_t>(section.declaredCount))
                                  : 0;
        section.records.resize(n);
        for (std::size_t i = 0; i < n; ++i, pos += kCacheRecordSize) {
            KLineItem& k = section.records[i];
            k.time = GetU32(data, pos);
            k.open = GetF32(data, pos + 4);
            k.high = GetF32(data, pos + 8);
            k.low = GetF32(data, pos + 12);
            k.close = GetF32(data, pos + 16);
            k.volume = GetF32(data, pos + 20);
            k.amount = GetF32(data, pos + 24);
            k.extra = -1;
            k.live = 0;
        }
        out.sections.push_back(std::move(section));
        if (n < static_cast<std::size_t>(std::max(0, out.sections.back().declaredCount))) break;  // the file ends
    }
    return true;
}

QString CacheFolder(const QString& root, bool demo)
{
    return platform::JoinPath(root, demo ? QStringLiteral("Demo") : QStringLiteral("Real"));
}

QString CacheFileName(uint32_t codeId, uint32_t kind)
{
    return QStringLiteral("K_%1_%2.dat").arg(codeId, 8, 16, QLatin1Char('0')).arg(kind);
}

bool MergeIntoCache(const QString& root, bool demo, const BarBlock& block)
{
    if (block.bars.empty()) return true;
    const QString folder = CacheFolder(root, demo);
    if (!QDir().mkpath(folder)) return false;
    const QString path = platform::JoinPath(folder, CacheFileName(block.codeId, block.kind));
    std::map<uint32_t, BarRecord> bars;
    QFile old(path);
    if (old.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = old.readAll();
        KDataCacheFile file;
        if (KDataCacheReader().Decode(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                      static_cast<std::size_t>(bytes.size()), file))
            for (const KDataCacheSection& s : file.sections)
                for (const KLineItem& k : s.records)
                    bars[k.time] = {k.time, k.open, k.high, k.low, k.close, k.volume, k.amount};
    }
    for (const BarRecord& b : block.bars) bars[b.time] = b;
    while (bars.size() > kMaxCachedBars) bars.erase(bars.begin());  // the oldest go first

    QByteArray out(static_cast<qsizetype>(kCacheHeaderSize + kCacheSectionHeaderSize + bars.size() * kCacheRecordSize),
                   '\0');
    auto* p = reinterpret_cast<uint8_t*>(out.data());
    std::copy(std::begin(kMagic), std::end(kMagic), p);
    const uint32_t newest = bars.rbegin()->first;
    PutU32(p, 8, block.codeId);
    PutU32(p, 12, block.kind & 0xFFFF);
    PutU32(p, 16, block.kind >> 16);
    PutU32(p, 32, static_cast<uint32_t>(bars.size()));
    PutU32(p, 36, newest);
    PutU16(p, 40, 1);
    uint8_t* s = p + kCacheHeaderSize;
    PutU32(s, 0, newest);
    PutU32(s, 4, block.codeId);
    PutU8(s, 12, static_cast<uint8_t>(block.kind & 0xFF));
    PutU16(s, 14, static_cast<uint16_t>(block.kind >> 16));
    PutI32(s, 16, static_cast<int32_t>(bars.size()));
    uint8_t* r = s + kCacheSectionHeaderSize;
    for (const auto& [time, b] : bars) {
        PutU32(r, 0, b.time);
        PutF32(r, 4, b.open);
        PutF32(r, 8, b.high);
        PutF32(r, 12, b.low);
        PutF32(r, 16, b.close);
        PutF32(r, 20, b.volume);
        PutF32(r, 24, b.amount);
        PutI32(r, 28, static_cast<int32_t>(b.volume));
        PutI32(r, 32, 0);
        r += kCacheRecordSize;
    }
    return platform::WriteFileAtomically(path, out);
}

void RemoveFromCache(const QString& root, bool demo, uint32_t codeId, uint32_t kind)
{
    QDir dir(CacheFolder(root, demo));
    const QString pattern = kind == 0 ? QStringLiteral("K_%1_*.dat").arg(codeId, 8, 16, QLatin1Char('0'))
                                      : CacheFileName(codeId, kind);
    for (const QString& name : dir.entryList({pattern}, QDir::Files)) dir.remove(name);
}

}  // namespace marketdata
