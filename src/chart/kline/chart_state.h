#pragma once
// ChartState: the K-line chart's state as a run of tagged records, kept in
// the chart view's page parameter and as the program-wide starting state.
// Each record is {total size, fixed size, tag (int32 each), fixed part,
// text}; the fixed parts and their defaults are the rows of
// tables::KLineParamTable, so a record shorter or longer than the current
// layout still loads. Qt Core only: the bytes come from saved layouts and
// other subsystems' page parameters and are decoded without a window.

#include "app/config/config.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <vector>

struct DrawLineItem;

namespace chart_state {

enum Tag : int32_t { kSettings = 0, kPane = 1, kMainFormula = 2, kSubFormula = 3, kOverlay = 4, kDrawnObject = 5 };

// Fixed sizes of the current layout, by tag.
constexpr int32_t kFixedSize[6] = {52, 24, 4, 8, 4, 144};
constexpr int32_t kHeaderSize = 12;

struct Settings {
    int32_t period = 5;
    int32_t barWidth = 5;
    int32_t chartStyle = 0;
    int32_t reverseAxis = 0;
    int32_t reverseSubPanes = 0;
    int32_t coordinateType = 0;
    int32_t overlayMode = 0;
    int32_t crossCursor = 0;
    int32_t customMinutes = 8;
    int32_t customHours = 2;
    int32_t customDays = 5;
    int32_t linkage = 0;
};

struct PaneRecord {
    int32_t index = 0;
    int32_t visible = 1;
    double weight = 3.0;
};

struct SubFormulaRecord {
    int32_t slot = 1;  // pane - 1
    QString name;
};

// One object of the drawing managers (the fields of DrawLineItem).
struct DrawnObjectRecord {
    int32_t type = 0;
    bool hasText = false;  // the record counts text bytes (a writer always does)
    QString text;
    LogFontRecord font;
    uint32_t beginTime = 0;
    double beginOffset = 0.0;
    float beginPrice = 0.0f;
    uint32_t endTime = 0;
    double endOffset = 0.0;
    float endPrice = 0.0f;
    int32_t pane = 0;
    uint32_t colour = 0x00FF00FF;
};

// The record of one drawn object of pane `pane`, as both charts save it.
DrawnObjectRecord DrawnObjectRecordOf(const ::DrawLineItem& item, int pane);
// The object a record restores: the user's colour is both the shown and
// the kept one until the tools recolour it.
::DrawLineItem DrawLineItemOf(const DrawnObjectRecord& record);

struct ChartState {
    bool hasSettings = false;
    Settings settings;
    std::vector<PaneRecord> panes;
    QStringList mainFormulas;
    std::vector<SubFormulaRecord> subFormulas;
    std::vector<int32_t> overlays;
    std::vector<DrawnObjectRecord> objects;
};

struct DecodeResult {
    ChartState state;
    int records = 0;        // records read, unknown tags included
    size_t consumed = 0;    // bytes read before the first malformed record
    bool wellFormed = false;  // every byte belonged to a well-formed record
};

// Seeds of a tag-0 record's defaults: the configured custom multiples.
struct Defaults {
    int32_t customMinutes = 8;
    int32_t customHours = 2;
    int32_t customDays = 5;
};

// Records in the order tag 0, tag 1 per pane, tag 2 per main formula, tag 3
// per sub-pane formula, tag 4 per overlay, tag 5 per drawn object.
QByteArray EncodeChartState(const ChartState& state);
// Size EncodeChartState gives, without encoding.
int EncodedSize(const ChartState& state);
// Reads records until the end or the first malformed one (total below 12 or
// past the end, fixed size outside 0..total-12); records before it stay in
// the result. Unknown tags are skipped; a text is read up to its terminator
// inside the record.
DecodeResult DecodeChartState(const uint8_t* data, size_t size, const Defaults& defaults = {});
inline DecodeResult DecodeChartState(const QByteArray& bytes, const Defaults& defaults = {})
{
    return DecodeChartState(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), defaults);
}

// The values a chart takes from a settings record: the width made odd and
// clamped to 1..65, a period the chart does not know read as the day.
Settings ApplicableSettings(const Settings& settings);

}  // namespace chart_state

// The time-sharing chart's snapshot: the same record frame over its own
// tags and fixed parts (the rows of tables::TimeSharingParamTable).
namespace chart_state {

enum TimeSharingTag : int32_t {
    kTimeSharingPane = 0,
    kTimeSharingView = 1,
    kTimeSharingMainFormula = 2,
    kTimeSharingSubFormula = 3,
    kTimeSharingDrawnObject = 4,
};
constexpr int32_t kTimeSharingFixedSize[5] = {16, 8, 4, 8, 144};

struct TimeSharingState {
    std::vector<PaneRecord> panes;
    bool hasView = false;
    int32_t crossCursor = 0;
    int32_t overlay = 0;
    QStringList mainFormulas;
    std::vector<SubFormulaRecord> subFormulas;  // slot 0..3: panes 1 to 4
    std::vector<DrawnObjectRecord> objects;
};

struct TimeSharingDecodeResult {
    TimeSharingState state;
    size_t consumed = 0;
    bool wellFormed = false;
};

// Records in the order tag 0 per pane, tag 1, tag 2 per main formula, tag 3
// per sub-pane formula, tag 4 per drawn object.
QByteArray EncodeTimeSharingState(const TimeSharingState& state);
int EncodedSize(const TimeSharingState& state);
// Bounded as DecodeChartState; every record the table knows is returned,
// the sub-pane formulas too (the chart ignores them).
TimeSharingDecodeResult DecodeTimeSharingState(const uint8_t* data, size_t size);

}  // namespace chart_state

// The tick chart's snapshot: the same record frame over the rows of
// tables::TickChartParamTable, with a drawn object in the tick chart's own
// 144-byte layout (64-bit times, whole offsets, the colour at 100).
namespace chart_state {

enum TickChartTag : int32_t {
    kTickChartView = 0,
    kTickChartPane = 1,
    kTickChartSubFormula = 2,
    kTickChartDrawnObject = 3,
};
constexpr int32_t kTickChartFixedSize[4] = {16, 16, 8, 144};

struct TickChartState {
    bool hasView = false;
    int32_t crossCursor = 0;
    double pixelsPerTick = 1.0;
    std::vector<PaneRecord> panes;
    std::vector<SubFormulaRecord> subFormulas;  // slot 0..3: panes 1 to 4
    std::vector<DrawnObjectRecord> objects;
};

struct TickChartDecodeResult {
    TickChartState state;
    size_t consumed = 0;
    bool wellFormed = false;
};

// Records in the order tag 0, tag 1 per pane, tag 2 per sub-pane formula,
// tag 3 per drawn object.
QByteArray EncodeTickChartState(const TickChartState& state);
int EncodedSize(const TickChartState& state);
// Bounded as DecodeChartState: a record whose size is below its header or
// runs past the end ends the walk; an unknown tag is skipped by its size.
TickChartDecodeResult DecodeTickChartState(const uint8_t* data, size_t size);

}  // namespace chart_state
