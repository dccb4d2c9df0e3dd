/*
 * Turns a product's finished bars into the bytes of a summary file and back. Both directions go
 * through one layout table, so a field's offset stands in a single place. Decoding hands bars out
 * only after the header matches the fingerprint and period the caller asked for and each bar has
 * passed IsSound.
 */
#include "server/market/bar_summary_file.h"

#include <cmath>

#include "libs/protocol/fixed_layout.h"

namespace dealer::market {
namespace {
using namespace protocol::layout;

constexpr int64_t kDay = 86400;
constexpr int64_t kDateShift = 21600;  // a trading date starts at 18:00 UTC the day before

struct BarSummaryFile {
    uint64_t fingerprint = 0;
    int64_t period = 0;
    std::vector<OhlcBar> bars;
};

using OhlcBarLayout = Fixed<kBarSummaryRecordBytes, Num<&OhlcBar::time, 0>, Num<&OhlcBar::open, 8>,
                            Num<&OhlcBar::high, 16>, Num<&OhlcBar::low, 24>, Num<&OhlcBar::close, 32>,
                            Num<&OhlcBar::volume, 40>, Num<&OhlcBar::amount, 48>, Num<&OhlcBar::firstTick, 56>,
                            Num<&OhlcBar::lastTick, 64>>;
using BarSummaryLayout = Block<Fixed<28, Const<0, uint32_t, static_cast<uint32_t>(Tag("TBSM"))>,
                                     Const<4, uint32_t, 1>, Num<&BarSummaryFile::fingerprint, 8>,
                                     Num<&BarSummaryFile::period, 16>>,
                               24, uint32_t, &BarSummaryFile::bars, OhlcBarLayout, 0xFFFFFFFFu>;

// Stamps on the period's grid; ticks inside the bar's span; prices sane.
bool IsSound(const OhlcBar& b, int64_t period)
{
    // Period 0 means trading dates, which are stamped on the grid of whole days.
    const int64_t span = period > 0 ? period : kDay;
    if (b.time <= 0 || b.time % span != 0) return false;
    if (b.empty()) return b.firstTick == 0;
    // A timed bar is stamped with its end: at period 300, time 600 covers ticks 300 to 599. A
    // trading date stamped 172800 covers 151200 to 237599.
    const int64_t begin = period > 0 ? b.time - period : b.time - kDateShift;
    if (b.firstTick < begin || b.lastTick < b.firstTick || b.lastTick >= begin + span) return false;
    // This has to come before the comparisons below: each of them is false for a NaN, which would
    // let it through.
    for (double v : {b.open, b.high, b.low, b.close, b.volume, b.amount})
        if (!std::isfinite(v) || v < 0) return false;
    return !(b.low > b.open || b.low > b.close || b.high < b.open || b.high < b.close);
}

}  // namespace

QByteArray EncodeBarSummaries(uint64_t fingerprint, int64_t period, const std::vector<OhlcBar>& bars)
{
    return BarSummaryLayout::encode(BarSummaryFile{fingerprint, period, bars});
}

bool DecodeBarSummaries(const QByteArray& bytes, uint64_t fingerprint, int64_t period, std::vector<OhlcBar>* out)
{
    out->clear();
    BarSummaryFile file;
    if (!BarSummaryLayout::decode(bytes, file) || file.fingerprint != fingerprint || file.period != period) return false;
    // One unsound bar discards the whole file; `out` was cleared first and is filled only after
    // the loop.
    for (const OhlcBar& b : file.bars)
        if (!IsSound(b, period)) return false;
    *out = std::move(file.bars);
    return true;
}

}  // namespace dealer::market
