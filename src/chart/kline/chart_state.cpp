/*
 * Turns the state of the K-line, time-sharing and tick charts into byte streams of tagged records
 * and back. Each encoder first sums the size, then writes its records in a fixed order through one
 * buffer; each decoder gives the stream to the parameter-table reader with a callback that fills
 * the state from a record's fixed bytes and text. Write order, read offsets and the matching
 * EncodedSize must therefore change together. Drawn objects share one head in all three charts,
 * and two converters link their records to the drawing tools' items.
 */
#include "chart/kline/chart_state.h"

#include "app/tables/chart_param_tables.h"
#include "chart/kline/chart_draw_managers.h"
#include "chart/kline/kline_period_table.h"
#include "platform/text_codec.h"

#include <algorithm>
#include <cstring>

namespace chart_state {

namespace {

// Records are written into bytes sized once by EncodedSize, field by field
// at a cursor: a per-field append costs more than the encoding itself.
class RecordBuffer {
public:
    explicit RecordBuffer(int size) : m_bytes(qsizetype(size), Qt::Uninitialized) {}
    void Write(const void* data, size_t n)
    {
        if (m_bytes.size() - m_pos < qsizetype(n))  // a size that was not exact: grow rather than overrun
            m_bytes.resize(m_pos + qsizetype(n));
        std::memcpy(m_bytes.data() + m_pos, data, n);
        m_pos += qsizetype(n);
    }
    // Moves the bytes out, so one buffer serves one encoding. Cutting at the cursor drops the
    // uninitialised tail that a size reckoned too large would leave.
    QByteArray Take()
    {
        m_bytes.truncate(m_pos);
        return std::move(m_bytes);
    }

private:
    QByteArray m_bytes;
    qsizetype m_pos = 0;
};

// T fixes the width on the stream, so a caller names it wherever the value's own type is not the
// stored one, as for the 64-bit times of a tick object.
template <class T>
void Append(RecordBuffer& out, T value)
{
    out.Write(&value, sizeof(T));
}

// A field that does not lie wholly inside the record reads as zero, so a short record leaves its
// last fields at 0. Copying the bytes also lets a field sit at any alignment.
template <class T>
T At(const tables::ParamBytes& bytes, size_t offset)
{
    T v{};
    if (offset + sizeof(T) <= bytes.size())
        std::memcpy(&v, bytes.data() + offset, sizeof(T));
    return v;
}

// Two bytes per UTF-16 unit plus two for the terminator: a name of 3 units takes 3 * 2 + 2 = 8
// bytes, an empty one 2.
int32_t TextBytes(const QString& text)
{
    return int32_t(text.size()) * 2 + 2;
}

// Must write exactly TextBytes(text) bytes, since the record header and EncodedSize both count on
// that number.
void AppendText(RecordBuffer& out, const QString& text)
{
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        out.Write(text.utf16(), size_t(text.size()) * 2);
    } else {
        for (QChar c : text)
            Append<uint16_t>(out, c.unicode());
    }
    Append<uint16_t>(out, 0);
}

// Three 32-bit values: the record's whole length with this header, the fixed part's length and the
// tag. DecodeChartState steps from record to record by the first, so it has to equal the bytes
// really written.
void AppendRecordHeader(RecordBuffer& out, int32_t tag, int32_t fixedSize, int32_t textBytes)
{
    Append<int32_t>(out, kHeaderSize + fixedSize + textBytes);
    Append<int32_t>(out, fixedSize);
    Append<int32_t>(out, tag);
}

void AppendHeader(RecordBuffer& out, Tag tag, int32_t textBytes)
{
    AppendRecordHeader(out, tag, kFixedSize[tag], textBytes);
}

// Up to the terminator; an odd trailing byte is no code unit.
QString ReadText(tables::ParamText text)
{
    const size_t units = text.size / 2;
    std::vector<char16_t> buffer(units);
    if (units)
        std::memcpy(buffer.data(), text.bytes, units * 2);
    return platform::Utf16ToQString(buffer.data(), units);
}

// What every chart's drawn object starts with: type, text size and font.
void AppendDrawnObjectHead(RecordBuffer& out, int32_t tag, int32_t fixedSize, const DrawnObjectRecord& o)
{
    AppendRecordHeader(out, tag, fixedSize, TextBytes(o.text));
    Append(out, o.type);
    // At least 2 because of the terminator, so even an object with an empty text reads back with
    // hasText set.
    Append(out, TextBytes(o.text));
    out.Write(&o.font, sizeof(LogFontRecord));
}

// With a text size of 0 both text and font keep the record's defaults. The font is copied only
// when the record is long enough to hold all of it. The fields after the head differ by chart and
// are left to the caller.
DrawnObjectRecord ReadDrawnObjectHead(const tables::ParamBytes& r, tables::ParamText text)
{
    DrawnObjectRecord o;
    o.type = At<int32_t>(r, 0);
    o.hasText = At<int32_t>(r, 4) != 0;
    if (o.hasText) {
        o.text = ReadText(text);
        if (r.size() >= 8 + sizeof(LogFontRecord))
            std::memcpy(&o.font, r.data() + 8, sizeof(LogFontRecord));
    }
    return o;
}

// A drawn object's 144-byte fixed part and text, the same in every chart's
// snapshot under that chart's tag.
void AppendDrawnObject(RecordBuffer& out, int32_t tag, const DrawnObjectRecord& o)
{
    AppendDrawnObjectHead(out, tag, kFixedSize[kDrawnObject], o);
    // The head ends at offset 100, where ReadDrawnObject picks up beginTime. The later offsets
    // 104, 112, 116, 120, 128 and 132 follow from the field widths in this order, with no padding,
    // so a changed type or order here moves everything behind it.
    Append(out, o.beginTime);
    Append(out, o.beginOffset);
    Append(out, o.beginPrice);
    Append(out, o.endTime);
    Append(out, o.endOffset);
    Append(out, o.endPrice);
    Append(out, o.pane);
    Append(out, o.colour);
    // Fills the last four of the 144 bytes; the reader does not look at them.
    Append<int32_t>(out, 0);
    AppendText(out, o.text);
}

DrawnObjectRecord ReadDrawnObject(const tables::ParamBytes& r, tables::ParamText text)
{
    DrawnObjectRecord o = ReadDrawnObjectHead(r, text);
    o.beginTime = At<uint32_t>(r, 100);
    o.beginOffset = At<double>(r, 104);
    o.beginPrice = At<float>(r, 112);
    o.endTime = At<uint32_t>(r, 116);
    o.endOffset = At<double>(r, 120);
    o.endPrice = At<float>(r, 128);
    o.pane = At<int32_t>(r, 132);
    o.colour = At<uint32_t>(r, tables::kParamColorOffset);
    return o;
}

}  // namespace

// Has to add up the same records that EncodeChartState writes. Panes and overlays carry no text,
// so a product is enough for them; formulas and objects are summed one by one because their texts
// differ in length.
int EncodedSize(const ChartState& state)
{
    int size = kHeaderSize + kFixedSize[kSettings];
    size += int(state.panes.size()) * (kHeaderSize + kFixedSize[kPane]);
    for (const QString& name : state.mainFormulas)
        size += kHeaderSize + kFixedSize[kMainFormula] + TextBytes(name);
    for (const SubFormulaRecord& sub : state.subFormulas)
        size += kHeaderSize + kFixedSize[kSubFormula] + TextBytes(sub.name);
    size += int(state.overlays.size()) * (kHeaderSize + kFixedSize[kOverlay]);
    for (const DrawnObjectRecord& object : state.objects)
        size += kHeaderSize + kFixedSize[kDrawnObject] + TextBytes(object.text);
    return size;
}

QByteArray EncodeChartState(const ChartState& state)
{
    RecordBuffer out(EncodedSize(state));
    const Settings& s = state.settings;
    AppendHeader(out, kSettings, 0);
    // Thirteen values of 4 bytes, 52 in all. The zero in third place fills offset 8, which the
    // decoder skips, so that chartStyle lands at 12 and linkage at 48.
    for (int32_t v : {s.period, s.barWidth, int32_t(0), s.chartStyle, s.reverseAxis, s.reverseSubPanes,
                      s.coordinateType, s.overlayMode, s.crossCursor, s.customMinutes, s.customHours, s.customDays,
                      s.linkage})
        Append(out, v);
    for (const PaneRecord& pane : state.panes) {
        AppendHeader(out, kPane, 0);
        Append(out, pane.index);
        Append(out, pane.visible);
        Append(out, pane.weight);
        // Eight more bytes that the panes of the other two charts do not have; the decoder reads
        // only offsets 0, 4 and 8.
        Append<int64_t>(out, 0);
    }
    for (const QString& name : state.mainFormulas) {
        AppendHeader(out, kMainFormula, TextBytes(name));
        Append(out, TextBytes(name));
        AppendText(out, name);
    }
    for (const SubFormulaRecord& sub : state.subFormulas) {
        AppendHeader(out, kSubFormula, TextBytes(sub.name));
        Append(out, sub.slot);
        Append(out, TextBytes(sub.name));
        AppendText(out, sub.name);
    }
    for (int32_t codeId : state.overlays) {
        AppendHeader(out, kOverlay, 0);
        Append(out, codeId);
    }
    for (const DrawnObjectRecord& o : state.objects)
        AppendDrawnObject(out, kDrawnObject, o);
    return out.Take();
}

// Fills the state record by record: a second settings record overwrites the first, while the other
// kinds append in the order they are handed over. The custom-period defaults go only into the
// parameter table. wellFormed means that the whole input was consumed; hasSettings is set when a
// settings record was applied.
DecodeResult DecodeChartState(const uint8_t* data, size_t size, const Defaults& defaults)
{
    DecodeResult result;
    ChartState& state = result.state;
    std::vector<tables::ChartParamRow> table =
        tables::KLineParamTable({defaults.customMinutes, defaults.customHours, defaults.customDays});
    // The chart ignores the main-formula records, a reader still sees them.
    for (tables::ChartParamRow& row : table)
        row.applies = true;

    // The case labels are the tags the encoder writes, so the row numbers passed in have to agree
    // with them.
    const auto apply = [&](int row, const tables::ParamBytes& r, tables::ParamText text) {
        switch (row) {
        case kSettings: {
            Settings& s = state.settings;
            s.period = At<int32_t>(r, 0);
            s.barWidth = At<int32_t>(r, 4);
            s.chartStyle = At<int32_t>(r, 12);
            s.reverseAxis = At<int32_t>(r, 16);
            s.reverseSubPanes = At<int32_t>(r, 20);
            s.coordinateType = At<int32_t>(r, 24);
            s.overlayMode = At<int32_t>(r, 28);
            s.crossCursor = At<int32_t>(r, 32);
            s.customMinutes = At<int32_t>(r, 36);
            s.customHours = At<int32_t>(r, 40);
            s.customDays = At<int32_t>(r, 44);
            s.linkage = At<int32_t>(r, 48);
            state.hasSettings = true;
            break;
        }
        case kPane:
            state.panes.push_back({At<int32_t>(r, 0), At<int32_t>(r, 4), At<double>(r, 8)});
            break;
        case kMainFormula:
            // The stored name size is not consulted here, unlike in the time-sharing decoder; the
            // text is read as it comes.
            state.mainFormulas.append(ReadText(text));
            break;
        case kSubFormula:
            state.subFormulas.push_back({At<int32_t>(r, 0), ReadText(text)});
            break;
        case kOverlay:
            state.overlays.push_back(At<int32_t>(r, 0));
            break;
        case kDrawnObject:
            state.objects.push_back(ReadDrawnObject(r, text));
            break;
        default:
            break;
        }
    };
    size_t consumed = 0;
    // Count every well-formed record, unknown tags included.
    tables::RestoreParamStreamText(table, data, size, apply, &consumed);
    // Walks the consumed part only. Each stored length counts its own header, so adding it reaches
    // the next record: lengths of 64 and 36 give the positions 0 and 64 and end at 100.
    for (size_t pos = 0; pos < consumed;) {
        int32_t total = 0;
        std::memcpy(&total, data + pos, 4);
        pos += size_t(total);
        ++result.records;
    }
    result.consumed = consumed;
    result.wellFormed = consumed == size;
    return result;
}

// Works on a copy, so the decoded settings stay as they were read and only the chart sees the
// adjusted period and bar width.
Settings ApplicableSettings(const Settings& settings)
{
    Settings s = settings;
    if (kline_period::GetPeriodIndex(uint32_t(s.period)) >= 14)
        s.period = 5;
    s.barWidth = std::clamp(s.barWidth, 0, 65);
    // Leaves an odd width from 1 to 65: 0 becomes 1, 8 becomes 9, and 70 is cut to 65. The clamp
    // has to come first; as its upper limit is odd, the step up cannot pass it.
    if (s.barWidth % 2 == 0)
        s.barWidth += 1;
    return s;
}

// The pixel points are left out, since they hold only for the mapping they were computed with, and
// the display colour is the one colour stored. The pane is a parameter because the item does not
// carry it.
DrawnObjectRecord DrawnObjectRecordOf(const DrawLineItem& item, int pane)
{
    DrawnObjectRecord o;
    o.type = item.tool;
    o.hasText = true;
    o.text = item.text;
    o.font = item.font;
    o.beginTime = item.beginTime;
    o.beginOffset = item.beginOffset;
    o.beginPrice = item.beginPrice;
    o.endTime = item.endTime;
    o.endOffset = item.endOffset;
    o.endPrice = item.endPrice;
    o.pane = pane;
    o.colour = item.colour1;
    return o;
}

// The pixel points stay 0 here and have to be worked out again from times, offsets and prices. The
// one stored colour fills both colour fields, and without a text the item keeps its all-zero font.
DrawLineItem DrawLineItemOf(const DrawnObjectRecord& o)
{
    DrawLineItem item;
    item.tool = o.type;
    if (o.hasText) {
        item.text = o.text;
        item.font = o.font;
    }
    item.beginTime = o.beginTime;
    item.beginOffset = o.beginOffset;
    item.beginPrice = o.beginPrice;
    item.endTime = o.endTime;
    item.endOffset = o.endOffset;
    item.endPrice = o.endPrice;
    item.colour1 = item.colour2 = o.colour;
    return item;
}

}  // namespace chart_state

namespace chart_state {

int EncodedSize(const TimeSharingState& state)
{
    int size = int(state.panes.size()) * (kHeaderSize + kTimeSharingFixedSize[kTimeSharingPane]);
    // The same test as in EncodeTimeSharingState; the size is exact only while both agree.
    if (state.hasView)
        size += kHeaderSize + kTimeSharingFixedSize[kTimeSharingView];
    for (const QString& name : state.mainFormulas)
        size += kHeaderSize + kTimeSharingFixedSize[kTimeSharingMainFormula] + TextBytes(name);
    for (const SubFormulaRecord& sub : state.subFormulas)
        size += kHeaderSize + kTimeSharingFixedSize[kTimeSharingSubFormula] + TextBytes(sub.name);
    for (const DrawnObjectRecord& object : state.objects)
        size += kHeaderSize + kTimeSharingFixedSize[kTimeSharingDrawnObject] + TextBytes(object.text);
    return size;
}

QByteArray EncodeTimeSharingState(const TimeSharingState& state)
{
    RecordBuffer out(EncodedSize(state));
    for (const PaneRecord& pane : state.panes) {
        AppendRecordHeader(out, kTimeSharingPane, kTimeSharingFixedSize[kTimeSharingPane], 0);
        Append(out, pane.index);
        Append(out, pane.visible);
        Append(out, pane.weight);
    }
    if (state.hasView) {
        AppendRecordHeader(out, kTimeSharingView, kTimeSharingFixedSize[kTimeSharingView], 0);
        Append(out, state.crossCursor);
        Append(out, state.overlay);
    }
    for (const QString& name : state.mainFormulas) {
        AppendRecordHeader(out, kTimeSharingMainFormula, kTimeSharingFixedSize[kTimeSharingMainFormula],
                           TextBytes(name));
        Append(out, TextBytes(name));
        AppendText(out, name);
    }
    for (const SubFormulaRecord& sub : state.subFormulas) {
        AppendRecordHeader(out, kTimeSharingSubFormula, kTimeSharingFixedSize[kTimeSharingSubFormula],
                           TextBytes(sub.name));
        Append(out, sub.slot);
        Append(out, TextBytes(sub.name));
        AppendText(out, sub.name);
    }
    for (const DrawnObjectRecord& o : state.objects)
        AppendDrawnObject(out, kTimeSharingDrawnObject, o);
    return out.Take();
}

// Works like DecodeChartState but counts no records. A view record sets hasView together with its
// two fields, which is what makes the encoder write them again.
TimeSharingDecodeResult DecodeTimeSharingState(const uint8_t* data, size_t size)
{
    TimeSharingDecodeResult result;
    TimeSharingState& state = result.state;
    std::vector<tables::ChartParamRow> table = tables::TimeSharingParamTable();
    // The chart ignores the sub-pane formula records, a reader still sees them.
    for (tables::ChartParamRow& row : table)
        row.applies = true;
    const auto apply = [&](int row, const tables::ParamBytes& r, tables::ParamText text) {
        switch (row) {
        case kTimeSharingPane:
            state.panes.push_back({At<int32_t>(r, 0), At<int32_t>(r, 4), At<double>(r, 8)});
            break;
        case kTimeSharingView:
            state.hasView = true;
            state.crossCursor = At<int32_t>(r, 0);
            state.overlay = At<int32_t>(r, 4);
            break;
        case kTimeSharingMainFormula:
            // A name size of 0 names nothing.
            state.mainFormulas.append(At<int32_t>(r, 0) != 0 ? ReadText(text) : QString());
            break;
        case kTimeSharingSubFormula:
            // The entry is added even without a name, so its slot is kept.
            state.subFormulas.push_back({At<int32_t>(r, 0), At<int32_t>(r, 4) != 0 ? ReadText(text) : QString()});
            break;
        case kTimeSharingDrawnObject:
            state.objects.push_back(ReadDrawnObject(r, text));
            break;
        default:
            break;
        }
    };
    tables::RestoreParamStreamText(table, data, size, apply, &result.consumed);
    result.wellFormed = result.consumed == size;
    return result;
}

}  // namespace chart_state

namespace chart_state {

namespace {

// The tick chart's drawn object: times as 64-bit values, offsets as ints.
void AppendTickDrawnObject(RecordBuffer& out, const DrawnObjectRecord& o)
{
    // After the shared head the order is this chart's own: colour at 100, begin time at 104, price
    // at 112 and offset at 116, end time at 120, price at 128, pane at 132, offset at 136, and a
    // zero that fills up to 144.
    AppendDrawnObjectHead(out, kTickChartDrawnObject, kTickChartFixedSize[kTickChartDrawnObject], o);
    Append(out, o.colour);
    Append<int64_t>(out, o.beginTime);
    Append(out, o.beginPrice);
    // The cast drops the fraction: an offset of 2.7 is stored as 2 and reads back as 2.0.
    Append<int32_t>(out, int32_t(o.beginOffset));
    Append<int64_t>(out, o.endTime);
    Append(out, o.endPrice);
    Append(out, o.pane);
    Append<int32_t>(out, int32_t(o.endOffset));
    Append<int32_t>(out, 0);
    AppendText(out, o.text);
}

DrawnObjectRecord ReadTickDrawnObject(const tables::ParamBytes& r, tables::ParamText text)
{
    DrawnObjectRecord o = ReadDrawnObjectHead(r, text);
    o.colour = At<uint32_t>(r, tables::kTickParamColorOffset);
    // The stream holds 64 bits, the record 32; values written by AppendTickDrawnObject come back
    // unchanged, as they were widened from 32.
    o.beginTime = uint32_t(At<int64_t>(r, 104));
    o.beginPrice = At<float>(r, 112);
    o.beginOffset = At<int32_t>(r, 116);
    o.endTime = uint32_t(At<int64_t>(r, 120));
    o.endPrice = At<float>(r, 128);
    o.pane = At<int32_t>(r, 132);
    o.endOffset = At<int32_t>(r, 136);
    return o;
}

}  // namespace

// The view record is counted without a condition because EncodeTickChartState writes it whatever
// hasView says, unlike the time-sharing pair.
int EncodedSize(const TickChartState& state)
{
    int size = kHeaderSize + kTickChartFixedSize[kTickChartView];
    size += int(state.panes.size()) * (kHeaderSize + kTickChartFixedSize[kTickChartPane]);
    for (const SubFormulaRecord& sub : state.subFormulas)
        size += kHeaderSize + kTickChartFixedSize[kTickChartSubFormula] + TextBytes(sub.name);
    for (const DrawnObjectRecord& object : state.objects)
        size += kHeaderSize + kTickChartFixedSize[kTickChartDrawnObject] + TextBytes(object.text);
    return size;
}

QByteArray EncodeTickChartState(const TickChartState& state)
{
    RecordBuffer out(EncodedSize(state));
    AppendRecordHeader(out, kTickChartView, kTickChartFixedSize[kTickChartView], 0);
    // Takes the first four bytes, so that crossCursor lies at 4 and pixelsPerTick at 8, where the
    // decoder reads them.
    Append<int32_t>(out, 0);
    Append(out, state.crossCursor);
    Append(out, state.pixelsPerTick);
    for (const PaneRecord& pane : state.panes) {
        AppendRecordHeader(out, kTickChartPane, kTickChartFixedSize[kTickChartPane], 0);
        Append(out, pane.index);
        Append(out, pane.visible);
        Append(out, pane.weight);
    }
    for (const SubFormulaRecord& sub : state.subFormulas) {
        AppendRecordHeader(out, kTickChartSubFormula, kTickChartFixedSize[kTickChartSubFormula], TextBytes(sub.name));
        Append(out, sub.slot);
        Append(out, TextBytes(sub.name));
        AppendText(out, sub.name);
    }
    for (const DrawnObjectRecord& o : state.objects)
        AppendTickDrawnObject(out, o);
    return out.Take();
}

// Uses the parameter table as it comes, without setting applies on its rows as the other two
// decoders do. hasView tells the caller whether crossCursor and pixelsPerTick came from the stream
// or are still the state's own defaults.
TickChartDecodeResult DecodeTickChartState(const uint8_t* data, size_t size)
{
    TickChartDecodeResult result;
    TickChartState& state = result.state;
    const auto apply = [&](int row, const tables::ParamBytes& r, tables::ParamText text) {
        switch (row) {
        case kTickChartView:
            state.hasView = true;
            state.crossCursor = At<int32_t>(r, 4);
            state.pixelsPerTick = At<double>(r, 8);
            break;
        case kTickChartPane:
            state.panes.push_back({At<int32_t>(r, 0), At<int32_t>(r, 4), At<double>(r, 8)});
            break;
        case kTickChartSubFormula:
            state.subFormulas.push_back({At<int32_t>(r, 0), At<int32_t>(r, 4) != 0 ? ReadText(text) : QString()});
            break;
        case kTickChartDrawnObject:
            state.objects.push_back(ReadTickDrawnObject(r, text));
            break;
        default:
            break;
        }
    };
    tables::RestoreParamStreamText(tables::TickChartParamTable(), data, size, apply, &result.consumed);
    result.wellFormed = result.consumed == size;
    return result;
}

}  // namespace chart_state
