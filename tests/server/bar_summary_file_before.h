// The hand-written codec of the kept bars as it stood before the file's
// records were declared by layout: kept only so the declared codec can be
// compared with it over every corpus input and fixture. Test code, never
// linked into a product.
#pragma once
#include "server/market/bar_summary_file.h"

#include <QtEndian>

#include <bit>
#include <cmath>
#include <cstring>

namespace bar_summary_before {
using namespace dealer::market;
namespace {

// The encoder and decoder below share one fixed little-endian layout: a 28-byte header with the
// magic at 0, the version at 4, the fingerprint at 8, the period at 16 and the bar count at 24,
// then one record per bar. The offsets are written out by hand on both sides, so a change to one
// needs the same change to the other.
constexpr char kMagic[4] = {'T', 'B', 'S', 'M'};
constexpr uint32_t kVersion = 1;
constexpr std::size_t kHeaderBytes = 28;
constexpr int64_t kDay = 86400;
constexpr int64_t kDateShift = 21600;  // a trading date starts at 18:00 UTC the day before

void PutU64(QByteArray& out, uint64_t v)
{
    char b[8];
    qToLittleEndian(v, b);
    out.append(b, 8);
}

uint64_t GetU64(const char* p) { return qFromLittleEndian<uint64_t>(p); }

}  // namespace

inline QByteArray EncodeBarSummariesBefore(uint64_t fingerprint, int64_t period, const std::vector<OhlcBar>& bars)
{
    QByteArray out;
    out.reserve(static_cast<qsizetype>(kHeaderBytes + bars.size() * kBarSummaryRecordBytes));
    out.append(kMagic, 4);
    char u32[4];
    qToLittleEndian(kVersion, u32);
    out.append(u32, 4);
    PutU64(out, fingerprint);
    PutU64(out, static_cast<uint64_t>(period));
    qToLittleEndian(static_cast<uint32_t>(bars.size()), u32);
    out.append(u32, 4);
    for (const OhlcBar& b : bars) {
        PutU64(out, static_cast<uint64_t>(b.time));
        // The bit pattern is stored rather than a converted value, so each double comes back
        // exactly. The order of this list must match the decoder's fields array.
        for (double v : {b.open, b.high, b.low, b.close, b.volume, b.amount}) PutU64(out, std::bit_cast<uint64_t>(v));
        PutU64(out, static_cast<uint64_t>(b.firstTick));
        PutU64(out, static_cast<uint64_t>(b.lastTick));
    }
    return out;
}

// Returns true only if the whole input is acceptable. The result is cleared first and filled last,
// so a refusal at any point leaves it empty, never holding the bars read so far.
inline bool DecodeBarSummariesBefore(const QByteArray& bytes, uint64_t fingerprint, int64_t period, std::vector<OhlcBar>* out)
{
    out->clear();
    const auto size = static_cast<std::size_t>(bytes.size());
    if (size < kHeaderBytes) return false;
    const char* p = bytes.constData();
    if (std::memcmp(p, kMagic, 4) != 0 || qFromLittleEndian<uint32_t>(p + 4) != kVersion) return false;
    if (GetU64(p + 8) != fingerprint || static_cast<int64_t>(GetU64(p + 16)) != period) return false;
    const uint32_t count = qFromLittleEndian<uint32_t>(p + 24);
    // The count must account for every byte after the header, which also bounds the reserve and
    // the reads below by the real input size. With 72-byte records, 100 bytes fit a count of 1
    // only, and 101 bytes are refused.
    if ((size - kHeaderBytes) / kBarSummaryRecordBytes != count || (size - kHeaderBytes) % kBarSummaryRecordBytes)
        return false;
    const int64_t span = period > 0 ? period : kDay;
    std::vector<OhlcBar> bars;
    bars.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const char* r = p + kHeaderBytes + std::size_t{i} * kBarSummaryRecordBytes;
        OhlcBar b;
        b.time = static_cast<int64_t>(GetU64(r));
        double* fields[] = {&b.open, &b.high, &b.low, &b.close, &b.volume, &b.amount};
        for (int k = 0; k < 6; ++k) *fields[k] = std::bit_cast<double>(GetU64(r + 8 + 8 * k));
        b.firstTick = static_cast<int64_t>(GetU64(r + 56));
        b.lastTick = static_cast<int64_t>(GetU64(r + 64));
        // Stamps on the period's grid; ticks inside the bar's span; prices sane.
        if (b.time <= 0 || b.time % span != 0) return false;
        if (b.empty()) {
            if (b.firstTick != 0) return false;
        } else {
            // An intraday stamp is the bar's end: with period 3600 and stamp 1797386400, ticks run
            // from 1797382800 up to but not including the stamp. A daily stamp of 1797379200
            // covers 1797357600 up to but not including 1797444000.
            const int64_t begin = period > 0 ? b.time - period : b.time - kDateShift;
            if (b.firstTick < begin || b.lastTick < b.firstTick || b.lastTick >= begin + span) return false;
            // This has to come before the high and low comparisons, because comparisons with NaN
            // are false and would let it through.
            for (double v : {b.open, b.high, b.low, b.close, b.volume, b.amount})
                if (!std::isfinite(v) || v < 0) return false;
            if (b.low > b.open || b.low > b.close || b.high < b.open || b.high < b.close) return false;
        }
        bars.push_back(b);
    }
    *out = std::move(bars);
    return true;
}

}  // namespace bar_summary_before
