// The chart view's page record as bytes: where each field sits, a round trip
// with three snapshots, and what a malformed record still applies.
#include "chart/kline/chart_view_page_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

using namespace chart_page;

// Copies the bytes instead of casting, because sizes behind a snapshot sit at unaligned offsets
// such as 139. Nothing checks the range: at + 4 must lie within the record.
int32_t I32(const std::vector<uint8_t>& b, size_t at)
{
    int32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// Overwrites four bytes in place and leaves the length alone, so one field can be falsified in an
// otherwise whole record.
void PutI32(std::vector<uint8_t>& b, size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); }

ChartPageFields SampleFields()
{
    ChartPageFields f;
    f.codeId = 3223601;
    f.marketKey = 0x0A0B0C;
    f.mode = 2;
    f.infoBar = 1;
    f.listKind = 255;
    f.blockName = QStringLiteral("自选一");
    f.indicatorStrip = 0;
    f.titleStrip = 1;
    return f;
}

// The lengths 11, 2 and 4 differ, so a size or snapshot read from the wrong place shows up.
const std::array<QByteArray, 3> kSnapshots = {QByteArray("kline-state", 11), QByteArray("fs", 2), QByteArray("tick", 4)};

TEST(ChartViewPageRecord, FieldsSitAtTheirOffsets)
{
    const std::vector<uint8_t> b = EncodeChartPageParam(1, 1, SampleFields(), kSnapshots);
    // The 124 bytes before the snapshot area plus three 4-byte sizes make 136, and 17 snapshot
    // bytes bring it to 153, the total also stored at offset 12.
    ASSERT_EQ(b.size(), size_t(136 + 11 + 2 + 4));
    // Each snapshot follows its own size: the first size at 124 has its bytes at 128 to 138, so
    // the second size is at 139 with bytes from 143, and the third at 145 with bytes from 149.
    const struct {
        size_t at;
        int32_t value;
    } expected[] = {{0, 2},  {4, 0},    {8, 24},   {12, 153}, {16, 1},  {20, 1},       {24, 124},
                    {28, 3223601}, {36, 2}, {40, 1},  {44, 0},   {48, 255}, {112, 0},   {116, 0},
                    {120, 1}, {124, 11}, {128 + 11, 2}, {132 + 13, 4}};
    for (const auto& e : expected)
        EXPECT_EQ(I32(b, e.at), e.value) << "offset " << e.at;
    EXPECT_EQ(b[32], 0x0C);
    EXPECT_EQ(b[33], 0x0B);
    EXPECT_EQ(b[34], 0x0A);
    EXPECT_EQ(b[35], 0);
    EXPECT_EQ(b[52], 0xEA);  // U+81EA low byte first
    EXPECT_EQ(b[52 + 6], 0);  // terminator after three units
    EXPECT_EQ(std::memcmp(b.data() + 128, "kline-state", 11), 0);
}

TEST(ChartViewPageRecord, RoundTripKeepsFieldsAndSnapshots)
{
    const std::vector<uint8_t> b = EncodeChartPageParam(0, 1, SampleFields(), kSnapshots);
    const ChartPageDecoded d = DecodeChartPageParam(b.data(), b.size(), ChartPageFields());
    EXPECT_EQ(d.kind, 2);
    EXPECT_EQ(d.linked, 1);
    ASSERT_TRUE(d.fixedApplied);
    EXPECT_EQ(d.fields.codeId, 3223601);
    EXPECT_EQ(d.fields.marketKey, 0x0A0B0Cu);
    EXPECT_EQ(d.fields.mode, 2);
    EXPECT_EQ(d.fields.listKind, 255);
    EXPECT_EQ(d.fields.blockName, QStringLiteral("自选一"));
    EXPECT_TRUE(d.hasSnapshotArea);
    ASSERT_EQ(d.snapshots.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(d.snapshots[i], kSnapshots[i]);
}

TEST(ChartViewPageRecord, BlockNameIsCutTo29Characters)
{
    ChartPageFields f = SampleFields();
    f.blockName = QString(40, QLatin1Char('x'));
    const std::vector<uint8_t> b = EncodeChartPageParam(0, 0, f, {});
    // 29 units of two bytes fill 58 bytes, so the terminator lies at 110 and the field ends at
    // 112.
    EXPECT_EQ(b[52 + 58], 0);  // the thirtieth unit is the terminator
    EXPECT_EQ(DecodeChartPageParam(b.data(), b.size(), {}).fields.blockName, QString(29, QLatin1Char('x')));
}

// Records that must stop cleanly: what is applied, how many snapshots.
TEST(ChartViewPageRecord, MalformedRecordsApplyWhatFits)
{
    const std::vector<uint8_t> good = EncodeChartPageParam(0, 0, SampleFields(), kSnapshots);
    // The base is at offset 8, the total at 12 and the snapshot offset at 24. A base above 24 or
    // below zero, or a total not above the base, rejects the fixed fields too; a bad size keeps
    // the snapshots before it. With total 139 the first snapshot ends exactly at the limit and
    // counts. A third size of 5 would end at 149 + 5 = 154, past 153, so two remain. Cut to 142
    // bytes, the record has no complete second size at 139, so one remains.
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        bool fixedApplied;
        size_t snapshots;
    } cases[] = {
        {"intact", [](auto&) {}, true, 3},
        {"base above 24", [](auto& b) { PutI32(b, 8, 28); }, false, 0},
        {"negative base", [](auto& b) { PutI32(b, 8, -4); }, false, 0},
        {"total below base", [](auto& b) { PutI32(b, 12, 20); }, false, 0},
        {"total equal to base", [](auto& b) { PutI32(b, 12, 24); }, false, 0},
        {"no snapshot area (total 124)", [](auto& b) { PutI32(b, 12, 124); }, true, 0},
        {"K-line snapshot only", [](auto& b) { PutI32(b, 12, 128 + 11); }, true, 1},
        {"first size past the end", [](auto& b) { PutI32(b, 124, 100000); }, true, 0},
        {"negative second size", [](auto& b) { PutI32(b, 128 + 11, -1); }, true, 1},
        {"third size one too many", [](auto& b) { PutI32(b, 132 + 13, 5); }, true, 2},
        {"snapshot offset past the total", [](auto& b) { PutI32(b, 24, 5000); }, true, 0},
        {"negative snapshot offset", [](auto& b) { PutI32(b, 24, -8); }, true, 0},
        {"total past the bytes", [](auto& b) { b.resize(128 + 11 + 3); }, true, 1},
        {"shorter than the base", [](auto& b) { b.resize(10); }, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row damages its own copy, so no damage carries over to the next.
        std::vector<uint8_t> b = good;
        c.damage(b);
        const ChartPageDecoded d = DecodeChartPageParam(b.data(), b.size(), SampleFields());
        EXPECT_EQ(d.fixedApplied, c.fixedApplied);
        EXPECT_EQ(d.snapshots.size(), c.snapshots);
        if (!d.fixedApplied)
            EXPECT_EQ(d.fields.codeId, SampleFields().codeId);  // the defaults stand
    }
}

}  // namespace
