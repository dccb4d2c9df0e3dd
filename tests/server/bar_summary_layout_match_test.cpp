// The declared layout of the kept bars against the hand-written codec it
// replaced: every corpus input, the fixtures and a run of damaged copies of
// them decode to the same result (refusals included) and encode back to the
// same bytes.
#include "tests/server/bar_summary_file_before.h"
#include "tests/support/damaged_copies.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using namespace dealer::market;

namespace {

std::vector<QByteArray> Fixtures()
{
    OhlcBar bar;
    bar.time = 1797386400;
    bar.Add(bar.time - 3000, 2000.5, 3);
    bar.Add(bar.time - 5, 2001.25, 4);
    OhlcBar closed;
    closed.time = bar.time + 3600;
    OhlcBar day;
    day.time = 1797379200;
    day.Add(day.time - 21600, 5, 1);
    std::vector<QByteArray> out = CorpusFiles("tests/server/fuzz/bar_summaries");
    EXPECT_GE(out.size(), 1u) << "the kept-bars corpus was not found";
    out.push_back(bar_summary_before::EncodeBarSummariesBefore(7, 3600, {bar, closed}));
    out.push_back(bar_summary_before::EncodeBarSummariesBefore(7, 0, {day}));
    out.push_back(bar_summary_before::EncodeBarSummariesBefore(42, 3600, {}));
    return out;
}

}  // namespace

TEST(BarSummaryLayoutMatch, EveryInputDecodesAndEncodesAsBefore)
{
    std::mt19937 rng(150);
    for (const QByteArray& in : Fixtures())
        for (const QByteArray& b : DamagedCopies(in, rng, 28 + 72)) {
            // The fingerprint the bytes name as well as fixed ones, so the
            // damaged bars reach the checks of each field.
            uint64_t named = 0;
            if (b.size() >= 16) std::memcpy(&named, b.constData() + 8, 8);
            for (uint64_t fingerprint : {uint64_t{7}, named})
                for (int64_t period : {int64_t{0}, int64_t{3600}}) {
                    std::vector<OhlcBar> now{OhlcBar{}}, before;
                    const bool okNow = DecodeBarSummaries(b, fingerprint, period, &now);
                    ASSERT_EQ(okNow, bar_summary_before::DecodeBarSummariesBefore(b, fingerprint, period, &before))
                        << b.left(100).toHex().toStdString();
                    ASSERT_EQ(now.size(), before.size());
                    if (!now.empty()) {
                        EXPECT_EQ(0, std::memcmp(now.data(), before.data(), now.size() * sizeof(OhlcBar)));
                    }
                    if (okNow) {
                        EXPECT_EQ(EncodeBarSummaries(fingerprint, period, now),
                                  bar_summary_before::EncodeBarSummariesBefore(fingerprint, period, before));
                    }
                }
        }
}
