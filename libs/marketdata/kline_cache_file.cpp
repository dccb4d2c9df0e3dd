/*
 * Turns received bars into one cache file per product and period, and reads them back. A merge
 * decodes the stored file, accepts its bars when the wholeness check passes, lays the received
 * bars over them in a map keyed by time, and encodes the result as a single section. The reader is
 * more lenient than the merge: it returns what a cut file still holds, so the wholeness check must
 * follow it wherever content is to be kept. Reader and writer share the layout declarations, so a
 * changed offset moves for both.
 */
#include "libs/marketdata/kline_cache_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <map>
#include <optional>

#include "platform/app_paths.h"

namespace marketdata {

using namespace protocol::market;

namespace {
using namespace protocol::layout;

// The file's three records, declared once for the reader and the writer.
using CacheHeadLayout = Fixed<kCacheHeaderSize, Const<0, uint64_t, Tag("KDCACHE1"), true>,
                              Item<&KDataCacheFile::headerWords, 0, 8>, Item<&KDataCacheFile::headerWords, 1, 12>,
                              Item<&KDataCacheFile::headerWords, 2, 16>, Item<&KDataCacheFile::headerWords, 3, 32>,
                              Item<&KDataCacheFile::headerWords, 4, 36>, Num<&KDataCacheFile::sectionCount, 40>>;
using CacheSectionLayout = Fixed<kCacheSectionHeaderSize, Num<&KDataCacheSection::time, 0>,
                                 Num<&KDataCacheSection::word, 4>, Num<&KDataCacheSection::kind, 12>,
                                 Num<&KDataCacheSection::tag, 14>, Num<&KDataCacheSection::declaredCount, 16>>;
using CacheBarLayout = Fixed<kCacheRecordSize, Num<&KLineItem::time, 0>, Num<&KLineItem::open, 4>,
                             Num<&KLineItem::high, 8>, Num<&KLineItem::low, 12>, Num<&KLineItem::close, 16>,
                             Num<&KLineItem::volume, 20>, Num<&KLineItem::amount, 24>, Num<&KLineItem::extra, 28>,
                             Num<&KLineItem::live, 32>>;
}  // namespace

// True means only that the header was readable; a cut file or one with trailing bytes also gives
// true. IsWholeCacheFile tells these apart.
bool KDataCacheReader::Decode(const uint8_t* data, std::size_t size, KDataCacheFile& out) const
{
    out = {};
    if (data == nullptr || size < kCacheHeaderSize) return false;
    if (!CacheHeadLayout::read(data, out)) {
        out = {};
        return false;
    }
    std::size_t pos = kCacheHeaderSize;
    // The subtraction cannot wrap: pos starts at 52 with size at least that, and moves on only by
    // headers and records already found to fit.
    for (uint16_t s = 0; s < out.sectionCount && size - pos >= kCacheSectionHeaderSize; ++s) {
        KDataCacheSection section;
        CacheSectionLayout::read(data + pos, section);
        pos += kCacheSectionHeaderSize;
        // With 100 bytes left after the section header, two 36-byte records fit; a declared count
        // of 3 then yields 2 records and ends the loop below.
        const std::size_t fit = (size - pos) / kCacheRecordSize;
        // The sign is tested before the cast, since a negative count would become a huge unsigned
        // one. Such a section is kept with no records, and decoding goes on behind it.
        const std::size_t n = section.declaredCount > 0
                                  ? std::min(fit, static_cast<std::size_t>(section.declaredCount))
                                  : 0;
        section.records.resize(n);
        for (std::size_t i = 0; i < n; ++i, pos += kCacheRecordSize) {
            KLineItem& k = section.records[i];
            CacheBarLayout::read(data + pos, k);
            // The last words are the writer's own and never trusted.
            k.extra = -1;
            k.live = 0;
        }
        out.sections.push_back(std::move(section));
        if (n < static_cast<std::size_t>(std::max(0, out.sections.back().declaredCount))) break;  // the file ends
    }
    return true;
}

bool IsWholeCacheFile(const KDataCacheFile& file, std::size_t size)
{
    // Fewer sections than counted means the bytes ran out, either before a section header or
    // inside a section's records.
    if (file.sections.size() != file.sectionCount) return false;
    std::size_t expected = kCacheHeaderSize;
    for (const KDataCacheSection& s : file.sections) {
        if (s.declaredCount < 0 || s.records.size() != static_cast<std::size_t>(s.declaredCount)) return false;
        expected += kCacheSectionHeaderSize + s.records.size() * kCacheRecordSize;
    }
    // One section of two bars must measure exactly 52 + 20 + 72 = 144 bytes; a longer file has
    // bytes that no section accounts for.
    return expected == size;
}

// The section count and the declared counts are written as given, not derived from the vectors. A
// caller whose counts disagree with them gets a file that IsWholeCacheFile rejects.
QByteArray EncodeCacheFile(const KDataCacheFile& file)
{
    std::size_t size = kCacheHeaderSize;
    for (const KDataCacheSection& s : file.sections) size += kCacheSectionHeaderSize + s.records.size() * kCacheRecordSize;
    // The buffer starts uninitialised, so the size summed above must match what the loops below
    // step through.
    QByteArray out(static_cast<qsizetype>(size), Qt::Uninitialized);
    auto* p = reinterpret_cast<uint8_t*>(out.data());
    CacheHeadLayout::write(p, file);
    p += kCacheHeaderSize;
    for (const KDataCacheSection& s : file.sections) {
        CacheSectionLayout::write(p, s);
        p += kCacheSectionHeaderSize;
        for (const KLineItem& k : s.records) {
            CacheBarLayout::write(p, k);
            p += kCacheRecordSize;
        }
    }
    return out;
}

// Bars must be in ascending time order, because the last one supplies the newest time in both
// headers. No bars gives a valid file with one empty section and time 0.
QByteArray EncodeCacheFile(uint32_t codeId, uint32_t kind, const std::vector<BarRecord>& bars)
{
    const uint32_t newest = bars.empty() ? 0 : bars.back().time;
    const auto count = static_cast<uint32_t>(bars.size());
    KDataCacheFile file;
    file.headerWords[0] = codeId;
    // The period kind is split in two halves: 0x00050001 is stored as period 1 here and multiple 5
    // in the next word.
    file.headerWords[1] = kind & 0xFFFF;
    file.headerWords[2] = kind >> 16;
    file.headerWords[3] = count;
    file.headerWords[4] = newest;
    file.sectionCount = 1;
    KDataCacheSection& section = file.sections.emplace_back();
    section.time = newest;
    section.word = codeId;
    section.kind = static_cast<uint8_t>(kind & 0xFF);
    section.tag = static_cast<uint16_t>(kind >> 16);
    section.declaredCount = static_cast<int32_t>(count);
    section.records.reserve(bars.size());
    for (const BarRecord& b : bars)
        // The volume again as a whole number where the reader keeps its own words.
        section.records.push_back(
            {b.time, b.open, b.high, b.low, b.close, b.volume, b.amount, CacheVolumeWord(b.volume), 0});
    return EncodeCacheFile(file);
}

QString CacheFolder(const QString& root, bool demo)
{
    return platform::JoinPath(root, demo ? QStringLiteral("Demo") : QStringLiteral("Real"));
}

// The code id is padded to eight hex digits and the kind is decimal: id 0x1A2B with kind
// 0x00050001 gives K_00001a2b_327681.dat.
QString CacheFileName(uint32_t codeId, uint32_t kind)
{
    return QStringLiteral("K_%1_%2.dat").arg(codeId, 8, 16, QLatin1Char('0')).arg(kind);
}

bool MergeIntoCache(const QString& root, bool demo, const BarBlock& block)
{
    // Nothing received counts as success and leaves the disk untouched.
    if (block.bars.empty()) return true;
    const QString folder = CacheFolder(root, demo);
    if (!QDir().mkpath(folder)) return false;
    const QString path = platform::JoinPath(folder, CacheFileName(block.codeId, block.kind));
    std::map<uint32_t, BarRecord> bars;
    // A user's file: a pipe there must not hang the reader, a device or a
    // huge file must not fill the memory (the read logs why it refuses).
    if (const std::optional<QByteArray> bytes = platform::ReadRegularFile(path, kMaxCacheFileBytes)) {
        KDataCacheFile file;
        const auto size = static_cast<std::size_t>(bytes->size());
        if (KDataCacheReader().Decode(reinterpret_cast<const uint8_t*>(bytes->constData()), size, file) &&
            IsWholeCacheFile(file, size)) {
            for (const KDataCacheSection& s : file.sections)
                for (const KLineItem& k : s.records)
                    bars[k.time] = {k.time, k.open, k.high, k.low, k.close, k.volume, k.amount};
        } else {
            qWarning("bar cache %s is not a whole cache file: written again from the server", qUtf8Printable(path));
        }
    }
    // Something else in the file's place (a pipe, a device, a link to one,
    // an empty folder) goes, so the bars can be written; never a folder's files.
    const QFileInfo there(path);
    // isFile follows links, so a link to a regular file stays. A dangling link does not exist for
    // Qt yet is still a link, hence the second test before removal.
    if (!there.isFile()) {
        if (there.isDir() && !there.isSymLink())
            QDir().rmdir(path);
        else if (there.exists() || there.isSymLink())
            QFile::remove(path);
    }
    // Received bars go in after the stored ones, so they win at equal times. A full cache of
    // 200000 that gains three newer bars loses its three oldest.
    for (const BarRecord& b : block.bars) bars[b.time] = b;
    while (bars.size() > kMaxCachedBars) bars.erase(bars.begin());  // the oldest go first

    std::vector<BarRecord> merged;
    merged.reserve(bars.size());
    // The map iterates by ascending time, which is the order the encoder relies on.
    for (const auto& [time, b] : bars) merged.push_back(b);
    return platform::WriteFileAtomically(path, EncodeCacheFile(block.codeId, block.kind, merged));
}

void RemoveFromCache(const QString& root, bool demo, uint32_t codeId, uint32_t kind)
{
    QDir dir(CacheFolder(root, demo));
    // Kind 0 becomes a wildcard over the periods of this code id; the fixed-width id keeps other
    // products from matching. Only the chosen Real or Demo folder is searched.
    const QString pattern = kind == 0 ? QStringLiteral("K_%1_*.dat").arg(codeId, 8, 16, QLatin1Char('0'))
                                      : CacheFileName(codeId, kind);
    for (const QString& name : dir.entryList({pattern}, QDir::Files)) dir.remove(name);
}

}  // namespace marketdata
