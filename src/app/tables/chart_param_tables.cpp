/*
 * Describes the parameter records of three chart kinds as tables of rows, each with a length and a
 * function that writes defaults, and reads saved streams against such a table. For a stream record
 * with a known row the reader builds a zeroed buffer of the row's length, fills in the defaults,
 * lays the saved bytes over them and hands the result to the caller. The steps must keep this
 * order, or defaults would overwrite saved values.
 */
#include "app/tables/chart_param_tables.h"

#include <algorithm>
#include <cstring>

namespace tables {

namespace {

// A value that would run past the record's end is dropped whole. Copying bytes lets the offset be
// unaligned.
template <class T>
void Put(ParamBytes& bytes, size_t offset, T value)
{
    if (offset + sizeof(T) <= bytes.size())
        std::memcpy(bytes.data() + offset, &value, sizeof(T));
}

template <class T>
T Get(const uint8_t* p)
{
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

// {int, int, double}
ChartParamRow IntIntDouble(int32_t length, int32_t a, int32_t b, double c)
{
    return {length, [=](ParamBytes& r) { Put(r, 0, a); Put(r, 4, b); Put(r, 8, c); }};
}

ChartParamRow Ints(int32_t length, std::vector<int32_t> values, bool applies = true)
{
    return {length,
            [values](ParamBytes& r) {
                for (size_t i = 0; i < values.size(); ++i)
                    Put(r, i * 4, values[i]);
            },
            applies};
}

ChartParamRow ColorRecord(int offset = kParamColorOffset)
{
    return {144, [offset](ParamBytes& r) { Put<uint32_t>(r, size_t(offset), 0x00FF00FFu); }};
}

}  // namespace

const std::vector<ChartParamRow>& TimeSharingParamTable()
{
    static const std::vector<ChartParamRow> table = {
        IntIntDouble(16, 0, 1, 3.0), Ints(8, {0, 0}), Ints(4, {0}), Ints(8, {1, 0}, false), ColorRecord(),
    };
    return table;
}

std::vector<ChartParamRow> KLineParamTable(const KLineParamSeed& seed)
{
    // Bytes 8 to 35 stay zero. The seed is copied into the function, so it may be gone by the time
    // the row is used.
    ChartParamRow first{52, [seed](ParamBytes& r) {
                            Put<int32_t>(r, 0, 5);
                            Put<int32_t>(r, 4, 5);
                            Put<int32_t>(r, 36, seed.a);
                            Put<int32_t>(r, 40, seed.b);
                            Put<int32_t>(r, 44, seed.c);
                            Put<int32_t>(r, 48, 0);
                        }};
    return {first, IntIntDouble(24, 0, 1, 3.0), Ints(4, {0}, false), Ints(8, {1, 0}), Ints(4, {0}), ColorRecord()};
}

const std::vector<ChartParamRow>& TickChartParamTable()
{
    static const std::vector<ChartParamRow> table = {
        IntIntDouble(16, 0, 0, 1.0), IntIntDouble(16, 0, 1, 3.0), Ints(8, {1, 0}), ColorRecord(kTickParamColorOffset),
    };
    return table;
}

int RestoreParamStream(const std::vector<ChartParamRow>& table, const uint8_t* stream, size_t size,
                       const std::function<void(int row, const ParamBytes& record)>& apply)
{
    return RestoreParamStreamText(table, stream, size, [&](int row, const ParamBytes& record, ParamText) {
        if (apply)
            apply(row, record);
    });
}

int RestoreParamStreamText(const std::vector<ChartParamRow>& table, const uint8_t* stream, size_t size,
                           const std::function<void(int row, const ParamBytes& record, ParamText text)>& apply,
                           size_t* consumed)
{
    constexpr size_t kHeader = 12;
    int applied = 0;
    size_t pos = 0;
    // pos never passes size, so the subtraction cannot wrap.
    while (stream && size - pos >= kHeader) {
        const int32_t total = Get<int32_t>(stream + pos);
        const int32_t dataLength = Get<int32_t>(stream + pos + 4);
        const int32_t row = Get<int32_t>(stream + pos + 8);
        // A record must hold its header and its data and fit in the stream.
        if (total < int32_t(kHeader) || size_t(total) > size - pos || dataLength < 0 ||
            size_t(dataLength) > size_t(total) - kHeader)
            break;
        // A row number outside the table is stepped over by its total length and not counted;
        // reading goes on behind it.
        if (row >= 0 && size_t(row) < table.size()) {
            const ChartParamRow& def = table[size_t(row)];
            ParamBytes record(size_t(def.length), 0);
            if (def.fillDefaults)
                def.fillDefaults(record);
            // Shorter data leaves the defaults behind it: 8 saved bytes for row 0 of the
            // time-sharing table replace both integers and keep the 3.0. Longer data is cut at the
            // row's length.
            std::memcpy(record.data(), stream + pos + kHeader, std::min<size_t>(size_t(dataLength), record.size()));
            // What follows the data is the text: a total of 32 with 16 data bytes leaves 32 - 12 -
            // 16 = 4 bytes.
            const ParamText text{stream + pos + kHeader + size_t(dataLength),
                                 size_t(total) - kHeader - size_t(dataLength)};
            if (def.applies && apply)
                apply(row, record, text);
            // Counts known rows, also those whose applies flag keeps them from the caller.
            ++applied;
        }
        pos += size_t(total);
    }
    if (consumed)
        *consumed = stream ? pos : 0;
    return applied;
}

}  // namespace tables
