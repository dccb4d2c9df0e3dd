// The chart-state snapshot's bytes: sizes, round trip, short and long
// records, and where malformed input stops the reading.
#include "chart/kline/chart_state.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

using namespace chart_state;

namespace {

// Checks the binary form of a ChartState in both directions. FullState supplies a state holding
// the various record kinds, which is encoded, measured, decoded and encoded again. AppendInt and
// Record put records together by hand, to produce lengths and tags that a normal encoding would
// not contain. Decoding returns the state along with a well-formed flag, a record count and the
// bytes consumed, so the tests can tell skipped records from those that end the reading.
ChartState FullState()
{
    ChartState s;
    s.hasSettings = true;
    s.settings = {16, 9, 3, 1, 0, 1, 1, 1, 12, 3, 4, 1};
    for (int pane = 0; pane < 5; ++pane)
        s.panes.push_back({pane, pane < 2, pane == 0 ? 3.0 : 0.8});
    s.mainFormulas = {"MA", "BOLL"};
    s.subFormulas = {{0, "MACD"}, {1, "KDJ"}, {2, ""}, {3, "RSI"}};
    s.overlays = {1001, 2002};
    DrawnObjectRecord line;
    line.type = 3;
    line.beginTime = 1700000000;
    line.beginOffset = 0.25;
    line.beginPrice = 12.5f;
    line.endTime = 1700086400;
    line.endOffset = -1.5;
    line.endPrice = 13.75f;
    line.pane = 1;
    line.colour = 0x123456;
    // Starts as a copy of the line and then gains text and a font, so the two objects cover
    // records with and without a text part.
    DrawnObjectRecord note = line;
    note.type = 9;
    note.hasText = true;
    note.text = QStringLiteral("支撑 1");
    note.font.lfHeight = -14;
    note.font.lfFaceName[0] = u'A';
    note.pane = 0;
    s.objects = {line, note};
    return s;
}

// Appends the four bytes as they lie in memory, that is, in the machine's own byte order.
void AppendInt(QByteArray& out, int32_t v)
{
    out.append(reinterpret_cast<const char*>(&v), 4);
}

// Puts the 12-byte header (total size, fixed size, tag) before the body. The sizes are written as
// given and not checked against the body, which lets a test claim a wrong length. A correct total
// includes the 12 header bytes.
QByteArray Record(int32_t total, int32_t fixed, int32_t tag, const QByteArray& body)
{
    QByteArray out;
    AppendInt(out, total);
    AppendInt(out, fixed);
    AppendInt(out, tag);
    return out + body;
}

}  // namespace

TEST(ChartState, SizesFollowTheRecordLayout)
{
    ChartState state = FullState();
    // 64 + 5 x 36, then 18 + 2n per main formula, 22 + 2n per sub-pane
    // formula, 16 per overlay, 158 + 2n per drawn object.
    const int expected = 244 + (18 + 4) + (18 + 8) + (22 + 8) + (22 + 6) + 22 + (22 + 6) + 2 * 16 + 158 +
                         (158 + 2 * 4);
    // The sum is 756 bytes. For example, MA takes 18 + 2 x 2 = 22, the empty sub-pane name still
    // takes 22, and the note's four characters add 8 to its 158.
    EXPECT_EQ(EncodedSize(state), expected);
    EXPECT_EQ(EncodeChartState(state).size(), expected);
}

TEST(ChartState, RoundTripKeepsEveryField)
{
    const ChartState in = FullState();
    const QByteArray bytes = EncodeChartState(in);
    const DecodeResult out = DecodeChartState(bytes);
    ASSERT_TRUE(out.wellFormed);
    // One settings record, five panes, two main and four sub-pane formulas, two overlays and two
    // objects: 16 in all.
    EXPECT_EQ(out.records, 1 + 5 + 2 + 4 + 2 + 2);
    const ChartState& s = out.state;
    EXPECT_TRUE(s.hasSettings);
    EXPECT_EQ(std::memcmp(&s.settings, &in.settings, sizeof(Settings)), 0);
    ASSERT_EQ(s.panes.size(), 5u);
    EXPECT_EQ(s.panes[1].visible, 1);
    EXPECT_EQ(s.panes[4].weight, 0.8);
    EXPECT_EQ(s.mainFormulas, in.mainFormulas);
    ASSERT_EQ(s.subFormulas.size(), 4u);
    EXPECT_EQ(s.subFormulas[3].slot, 3);
    EXPECT_EQ(s.subFormulas[3].name, "RSI");
    EXPECT_EQ(s.subFormulas[2].name, "");
    EXPECT_EQ(s.overlays, in.overlays);
    ASSERT_EQ(s.objects.size(), 2u);
    EXPECT_TRUE(s.objects[0].text.isEmpty());
    EXPECT_EQ(s.objects[0].endOffset, -1.5);
    EXPECT_EQ(s.objects[0].endPrice, 13.75f);
    EXPECT_EQ(s.objects[0].colour, 0x123456u);
    EXPECT_EQ(s.objects[1].text, QStringLiteral("支撑 1"));
    EXPECT_EQ(s.objects[1].font.lfHeight, -14);
    EXPECT_EQ(s.objects[1].font.lfFaceName[0], u'A');
    // Encoding the decoded state again compares the fields that the checks above do not name.
    EXPECT_EQ(EncodeChartState(s), bytes);
}

TEST(ChartState, ApplicableSettingsWidthAndPeriod)
{
    struct Case {
        int32_t width, period, wantWidth, wantPeriod;
    };
    // Widths end up odd and between 1 and 65: 8 goes up to 9, 0 and -6 become 1, 99 becomes 65 and
    // 7 stays. Periods 0 and 99 are not accepted and become 5, while 15, 16, 35 and 38 pass.
    for (const Case& c : {Case{8, 5, 9, 5}, Case{0, 16, 1, 16}, Case{99, 35, 65, 35}, Case{-6, 99, 1, 5},
                          Case{INT_MAX, 0, 65, 5}, Case{INT_MIN, 15, 1, 15}, Case{7, 38, 7, 38}}) {
        Settings s;
        s.barWidth = c.width;
        s.period = c.period;
        const Settings a = ApplicableSettings(s);
        EXPECT_EQ(a.barWidth, c.wantWidth) << c.width;
        EXPECT_EQ(a.period, c.wantPeriod) << c.period;
    }
}

TEST(ChartState, ShortRecordsKeepDefaultsLongOnesAreCut)
{
    QByteArray body;
    AppendInt(body, 6);   // period
    AppendInt(body, 11);  // width; the rest defaults
    // The fixed size of 8 covers just the period and the width, so the remaining settings must
    // come from the defaults handed to the decoder.
    QByteArray bytes = Record(12 + 8, 8, kSettings, body);
    // A pane record written by a longer layout: 40 fixed bytes.
    QByteArray pane(40, '\0');
    const int32_t index = 2;
    std::memcpy(pane.data(), &index, 4);
    // This layout has 24 fixed bytes for a pane, so 16 of the 40 are surplus. The overlay after it
    // is found only if the reader advances by the stated total and not by its own size.
    bytes += Record(12 + 40, 40, kPane, pane);
    bytes += Record(16, 4, kOverlay, QByteArray("\x07\0\0\0", 4));

    const DecodeResult out = DecodeChartState(bytes, Defaults{20, 6, 3});
    ASSERT_TRUE(out.wellFormed);
    const Settings& s = out.state.settings;
    EXPECT_EQ(s.period, 6);
    EXPECT_EQ(s.barWidth, 11);
    EXPECT_EQ(s.chartStyle, 0);
    EXPECT_EQ(s.customMinutes, 20);
    EXPECT_EQ(s.customDays, 3);
    ASSERT_EQ(out.state.panes.size(), 1u);
    EXPECT_EQ(out.state.panes[0].index, 2);
    EXPECT_EQ(out.state.panes[0].visible, 0);  // the record's own zero, not the default
    EXPECT_EQ(out.state.overlays, std::vector<int32_t>{7});
}

TEST(ChartState, MalformedRecordsStopTheReadingAndKeepWhatCameBefore)
{
    ChartState two;
    two.overlays = {5, 6};
    const QByteArray good = EncodeChartState(two);  // settings + two overlays
    const qsizetype goodSize = good.size();

    QByteArray oddText;  // 'A' 'B' and half a unit, no terminator
    AppendInt(oddText, 5);
    oddText += QByteArray("A\0B\0C", 5);

    struct Case {
        const char* name;
        QByteArray bytes;
        bool wellFormed;
        size_t overlays;
        int records;
    };
    // The good bytes hold three records with two overlays. Cutting three bytes off spoils the last
    // one, leaving two records and one overlay. A record with impossible sizes is not counted, so
    // the count stays at 3, while an unknown tag with sound sizes is counted and skipped, giving
    // 4. Seven trailing bytes are too few for a header.
    const Case cases[] = {
        {"truncated", good.left(goodSize - 3), false, 1, 2},
        {"total below 12", good + Record(8, 0, kOverlay, QByteArray(4, '\0')), false, 2, 3},
        {"total past the end", good + Record(400, 4, kOverlay, QByteArray(4, '\0')), false, 2, 3},
        {"fixed past the record", good + Record(16, 5, kOverlay, QByteArray(4, '\0')), false, 2, 3},
        {"negative fixed size", good + Record(16, -4, kOverlay, QByteArray(4, '\0')), false, 2, 3},
        {"unknown tag skipped", good + Record(16, 4, 77, QByteArray(4, '\0')), true, 2, 4},
        {"negative tag skipped", good + Record(12, 0, -1, {}), true, 2, 4},
        {"odd text", good + Record(12 + 4 + 5, 4, kMainFormula, oddText), true, 2, 4},
        {"trailing bytes", good + QByteArray(7, '\x01'), false, 2, 3},
    };
    for (const Case& c : cases) {
        const DecodeResult out = DecodeChartState(c.bytes);
        EXPECT_EQ(out.wellFormed, c.wellFormed) << c.name;
        EXPECT_EQ(out.state.overlays.size(), c.overlays) << c.name;
        EXPECT_EQ(out.records, c.records) << c.name;
        // A claimed total of 400 must not push the reading position beyond the real input.
        EXPECT_LE(out.consumed, size_t(c.bytes.size())) << c.name;
        EXPECT_TRUE(out.state.hasSettings) << c.name;
    }
    // Five text bytes make two whole 16-bit units; the odd fifth byte is dropped and the missing
    // terminator is tolerated.
    const DecodeResult odd = DecodeChartState(good + Record(12 + 4 + 5, 4, kMainFormula, oddText));
    EXPECT_EQ(odd.state.mainFormulas, QStringList{"AB"});

    // No input at all is well formed but yields no settings, which callers can tell from a stored
    // record by the flag.
    EXPECT_FALSE(DecodeChartState(nullptr, 0).state.hasSettings);
    EXPECT_TRUE(DecodeChartState(nullptr, 0).wellFormed);
}
