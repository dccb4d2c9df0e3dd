/*
 * Checks three sets of fixed tables (chart parameters, title strip buttons, formula style
 * defaults) and the reader that turns a saved byte stream back into chart parameter rows. Each
 * chart row has a byte length and a fillDefaults function that writes into a buffer of that
 * length, so the tests read single fields back by byte offset. The restore test builds its stream
 * by hand, record by record, to reach the cutting, skipping and stopping paths.
 */
#include "app/tables/chart_param_tables.h"
#include "app/tables/formula_style_defaults.h"
#include "app/tables/title_strip_buttons.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using tables::ParamBytes;

// Writes a header of three int32 values (total, dataLength, row) and then the data. The two
// lengths are stored as given, even when they contradict the data, which is how the damaged
// records are made.
void AppendRecord(std::vector<uint8_t>& stream, int32_t total, int32_t dataLength, int32_t row,
                  const std::vector<uint8_t>& data)
{
    const size_t at = stream.size();
    stream.resize(at + 12);
    std::memcpy(stream.data() + at, &total, 4);
    std::memcpy(stream.data() + at + 4, &dataLength, 4);
    std::memcpy(stream.data() + at + 8, &row, 4);
    stream.insert(stream.end(), data.begin(), data.end());
    // The record ends at total bytes, padded with zeros or cut, but never inside its header: total
    // 0 still leaves 12 bytes, and total 16 with 4 data bytes fits exactly.
    stream.resize(at + size_t(std::max(total, 12)), 0);
}

// Copies the bytes out because a field in a byte buffer need not be aligned for T. Nothing is
// range checked, so offset + sizeof(T) must stay within the buffer.
template <class T>
T At(const ParamBytes& r, size_t offset)
{
    T v;
    std::memcpy(&v, r.data() + offset, sizeof(T));
    return v;
}

TEST(AppTablesChartParams, RowLengthsAndDefaults)
{
    auto lengths = [](const std::vector<tables::ChartParamRow>& t) {
        std::vector<int32_t> out;
        for (const auto& row : t)
            out.push_back(row.length);
        return out;
    };
    EXPECT_EQ(lengths(tables::TimeSharingParamTable()), (std::vector<int32_t>{16, 8, 4, 8, 144}));
    EXPECT_EQ(lengths(tables::KLineParamTable({})), (std::vector<int32_t>{52, 24, 4, 8, 4, 144}));
    EXPECT_EQ(lengths(tables::TickChartParamTable()), (std::vector<int32_t>{16, 16, 8, 144}));

    const auto kline = tables::KLineParamTable({7, 8, 9});
    // Filled with 0xEE so that a field fillDefaults leaves alone can't pass for a default. Of the
    // {7, 8, 9} passed in, the first lands at offset 36 and the third at 44.
    ParamBytes first(52, 0xEE);
    kline[0].fillDefaults(first);
    EXPECT_EQ(At<int32_t>(first, 0), 5);
    EXPECT_EQ(At<int32_t>(first, 4), 5);
    EXPECT_EQ(At<int32_t>(first, 36), 7);
    EXPECT_EQ(At<int32_t>(first, 44), 9);
    ParamBytes tick(16, 0);
    tables::TickChartParamTable()[0].fillDefaults(tick);
    EXPECT_EQ(At<double>(tick, 8), 1.0);
    // The tick chart's drawn object keeps its colour at 100; 136 is its end offset.
    ParamBytes color(144, 0);
    tables::TickChartParamTable()[3].fillDefaults(color);
    EXPECT_EQ(At<uint32_t>(color, tables::kTickParamColorOffset), 0x00FF00FFu);
    EXPECT_EQ(At<int32_t>(color, 136), 0);
    ParamBytes timeSharingColor(144, 0);
    tables::TimeSharingParamTable()[4].fillDefaults(timeSharingColor);
    EXPECT_EQ(At<uint32_t>(timeSharingColor, tables::kParamColorOffset), 0x00FF00FFu);
}

TEST(AppTablesChartParams, RestoreCutsLongDataKeepsDefaultsAndStopsOnBadSizes)
{
    const auto& table = tables::TimeSharingParamTable();
    std::vector<uint8_t> stream;
    // Row 0 with 20 data bytes (cut to 16), row 2 with 2 bytes (rest default),
    // row 3 (applying does nothing), an unknown row, then a record longer
    // than what remains.
    AppendRecord(stream, 32, 20, 0, std::vector<uint8_t>(20, 0x11));
    AppendRecord(stream, 14, 2, 2, {0x22, 0x22});
    AppendRecord(stream, 20, 8, 3, std::vector<uint8_t>(8, 0x33));
    AppendRecord(stream, 12, 0, 99, {});
    AppendRecord(stream, 12, 0, 1, {});
    // The last record is a bare header, so its total field starts 12 bytes before the end. It now
    // claims 1000 bytes where 12 remain.
    const int32_t huge = 1000;
    std::memcpy(stream.data() + stream.size() - 12, &huge, 4);

    std::vector<std::pair<int, ParamBytes>> applied;
    const int count = tables::RestoreParamStream(table, stream.data(), stream.size(),
                                                 [&](int row, const ParamBytes& r) { applied.emplace_back(row, r); });
    // The count is not the number of callback calls: it is 3, while the callback runs for rows 0
    // and 2 alone.
    EXPECT_EQ(count, 3);
    ASSERT_EQ(applied.size(), 2u);
    EXPECT_EQ(applied[0].first, 0);
    EXPECT_EQ(applied[0].second, ParamBytes(16, 0x11));
    EXPECT_EQ(applied[1].first, 2);
    EXPECT_EQ(applied[1].second, (ParamBytes{0x22, 0x22, 0, 0}));

    // Zero total size, and a data length beyond its record: nothing more is read.
    std::vector<uint8_t> bad;
    AppendRecord(bad, 0, 0, 0, {});
    EXPECT_EQ(tables::RestoreParamStream(table, bad.data(), bad.size(), {}), 0);
    bad.clear();
    AppendRecord(bad, 16, 400, 0, {1, 2, 3, 4});
    EXPECT_EQ(tables::RestoreParamStream(table, bad.data(), bad.size(), {}), 0);
}

TEST(AppTablesTitleStrip, Rows)
{
    ASSERT_EQ(tables::TitleStripButtons(0).size(), 7u);
    ASSERT_EQ(tables::TitleStripButtons(1).size(), 2u);
    ASSERT_EQ(tables::TitleStripButtons(2).size(), 7u);
    EXPECT_TRUE(tables::TitleStripButtons(3).empty());
    const auto& last = tables::TitleStripButtons(2).back();
    EXPECT_EQ(std::make_tuple(last.periodCode, last.first, last.second, last.reserved1, last.reserved2),
              std::make_tuple(36, 606, 4158, -1, -1));
    EXPECT_TRUE(last.caption.isEmpty());
    EXPECT_EQ(tables::TitleStripButtons(0)[5].first, 605);
}

TEST(AppTablesFormulaStyle, Defaults)
{
    tables::FormulaStyleBlock block;
    // A value other than the default, so the 0 expected below must have been written by the init
    // call.
    block.flag = 9;
    tables::InitFormulaStyleDefaults(block);
    EXPECT_EQ(block.widths[3], 5);
    EXPECT_EQ(block.colors[0], COLORREF(0xFF0000));
    EXPECT_EQ(block.colors[1], COLORREF(0x00FF00));
    EXPECT_EQ(block.flag, 0);
    EXPECT_FLOAT_EQ(block.values[0], -0.2f);
    EXPECT_FLOAT_EQ(block.values[3], 10000.0f);
}

}  // namespace
