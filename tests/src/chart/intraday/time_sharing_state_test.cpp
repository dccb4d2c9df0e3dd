// The time-sharing chart's state snapshot: the bytes it writes, a page
// snapshot carried to another chart with its drawings, the first chart's
// defaults, damaged snapshots, and the habits read back per view.
#include "tests/src/chart/intraday/time_sharing_indicators_fixture.h"

#include <cstring>

using namespace time_sharing_test;

namespace {

// Adds nothing to the indicator fixture; it gives these tests a suite name of their own.
class TimeSharingStateTest : public TimeSharingIndicatorFixture {};

// An independent writer of the record frame: little-endian fields in order.
struct SnapshotRecordBytes {
    QByteArray bytes;
    template <class T>
    SnapshotRecordBytes& Put(T v)
    {
        // Copies the value's memory as it stands, so the field width comes from T. Where a
        // literal's or variable's own type could give the wrong width, callers name it, as in
        // Put<int32_t>(0).
        bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
        return *this;
    }
    // Widens each Latin-1 character to a 16-bit unit. Passing false for terminated leaves out the
    // closing zero, which the damaged-name cases need.
    SnapshotRecordBytes& Text(const char* latin1, bool terminated = true)
    {
        for (const char* c = latin1; *c; ++c)
            Put<uint16_t>(uint16_t(*c));
        if (terminated)
            Put<uint16_t>(0);
        return *this;
    }
    // The total counts the whole record with its 12 header bytes, while fixed counts only the
    // fixed fields after them. A View record is therefore 12 + 8 = 20.
    SnapshotRecordBytes& Header(int32_t total, int32_t fixed, int32_t tag) { return Put(total).Put(fixed).Put(tag); }
    SnapshotRecordBytes& View(int32_t cross, int32_t overlay) { return Header(20, 8, 1).Put(cross).Put(overlay); }
    SnapshotRecordBytes& Main(const char* name)
    {
        // The stored length is in bytes and includes the terminator: "MA" gives (2 + 1) * 2 = 6
        // and a record of 16 + 6 = 22.
        const int32_t bytes = int32_t(std::strlen(name) + 1) * 2;
        return Header(16 + bytes, 4, 2).Put(bytes).Text(name);
    }
};

QStringList MainNamesOf(const CFenShiWnd& chart)
{
    QStringList names;
    for (const auto& main : chart.m_mainIndicators)
        names << main->name;
    return names;
}

// Begin and end get different times, offsets of opposite sign and prices one apart, so a field
// swapped or dropped on the way through a snapshot shows up in the comparison.
DrawLineItem SampleSnapshotDrawing(int tool, const char* text, float price)
{
    DrawLineItem item;
    item.tool = tool;
    item.text = QString::fromLatin1(text);
    // A drawing without text keeps the font that DrawLineItem starts with.
    if (!item.text.isEmpty())
        item.font = LogFontRecord{};
    item.beginTime = 1704160000;
    item.beginOffset = 1.5;
    item.beginPrice = price;
    item.endTime = 1704163600;
    item.endOffset = -2.25;
    item.endPrice = price + 1.0f;
    item.colour1 = 0x123456;
    return item;
}

}  // namespace

// Builds the expected bytes independently of the chart's own writer. The sum is 5 * 28 for the
// panes, 20 for the view flags, 22 + 26 for MA and BOLL, and 28 + 30 + 28 + 28 for the
// sub-formulas, which makes 322.
TEST_F(TimeSharingStateTest, TheGlobalSnapshotOfTwoMainAndFourSubFormulasIsThe322Bytes)
{
    CFenShiWnd& chart = AddChart();
    chart.SetIndicatorOverlay(1);
    chart.SetIndicator(QStringLiteral("MA"));
    chart.SetIndicator(QStringLiteral("BOLL"));
    const char* subs[] = {"VOL", "MACD", "KDJ", "RSI"};
    for (int i = 0; i < 4; ++i)
        chart.m_subIndicators[i].name = QString::fromLatin1(subs[i]);
    // The names and this flag are assigned straight to the fields, so they must be in place before
    // SetPaneCount writes the snapshot.
    chart.m_bCrossCursor = true;
    chart.SetPaneCount(2);  // a change of visibility writes the snapshot
    // Makes sure SetPaneCount kept the names put in by hand; the expected sub-formula records
    // depend on them.
    ASSERT_EQ(chart.m_subIndicators[0].name, QStringLiteral("VOL"));

    // Record order is part of the format checked here: panes, view flags, main formulas, then
    // sub-formulas. A pane's 16 fixed bytes are its index, its visibility and an 8-byte weight.
    SnapshotRecordBytes want;
    for (int32_t pane = 0; pane < 5; ++pane)
        want.Header(28, 16, 0).Put(pane).Put<int32_t>(pane < 2 ? 1 : 0).Put(pane == 0 ? 3.0 : 0.8);
    want.View(1, 1).Main("MA").Main("BOLL");
    for (int32_t j = 0; j < 4; ++j) {
        const int32_t bytes = int32_t(std::strlen(subs[j]) + 1) * 2;
        want.Header(20 + bytes, 8, 3).Put(j).Put(bytes).Text(subs[j]);
    }
    ASSERT_EQ(want.bytes.size(), 322);
    EXPECT_EQ(chart.GetStateSize(false), 322);
    EXPECT_EQ(CFenShiWnd::GlobalSnapshot().toHex(), want.bytes.toHex());
    EXPECT_EQ(chart.SaveState(false), want.bytes) << "no drawings: the page snapshot is the same";
}

TEST_F(TimeSharingStateTest, APageSnapshotRestoresFlagsMainFormulasAndDrawingsInAnotherChart)
{
    FakeDrawManagers fromDrawings;
    fromDrawings.managers[0].items = {SampleSnapshotDrawing(3, "", 100.5f), SampleSnapshotDrawing(17, "note", 101.0f)};
    fromDrawings.managers[2].items = {SampleSnapshotDrawing(5, "", 0.25f)};
    CFenShiWnd& from = AddChart();
    from.SetViewLinks(fromDrawings.Links());
    from.SetIndicatorOverlay(1);
    from.SetIndicator(QStringLiteral("MA"));
    from.SetIndicator(QStringLiteral("BOLL"));
    from.m_bCrossCursor = true;
    from.SetPaneCount(3);
    const QByteArray page = from.SaveState(false);
    // The two flags do not mean the same thing: SaveState(false) writes the drawings here, and
    // GetStateSize(true) is the size that counts them.
    EXPECT_EQ(page.size(), from.GetStateSize(true));
    // 160 is five pane records plus the view record. A sub-formula takes 22 bytes with an empty
    // name and two more per character. A drawing takes 158, and "note" adds 4 * 2 = 8.
    EXPECT_EQ(page.size(), 160 + 22 + 26 + (2 * 3 + 22) + (2 * 4 + 22) + 22 + 22 + 158 * 2 + (158 + 8));

    FakeDrawManagers toDrawings;
    CFenShiWnd& to = AddChart();
    to.SetViewLinks(toDrawings.Links());
    // The target gets a selection, formulas and a pick of its own, so the checks after the load
    // can tell replaced state from kept state.
    to.m_nSelectedSubPane = 1;
    to.SetIndicator(QStringLiteral("KDJ"));
    to.SetIndicator(QStringLiteral("EXPMA"));
    to.m_nPickedPane = 1;
    // Sub-formula i belongs to pane i + 1, so this pointer matches the picked pane 1 set above.
    to.m_pPickedIndicator = &to.m_subIndicators[0];
    to.LoadState(page);

    EXPECT_TRUE(to.m_bCrossCursor);
    EXPECT_TRUE(to.m_bOverlay);
    EXPECT_EQ(MainNamesOf(to), (QStringList{"MA", "BOLL"}));
    // Panes come back in the default layout; sub-pane records change nothing.
    EXPECT_EQ(to.GetPaneCount(), 1);
    EXPECT_EQ(to.m_stack[0].weight, 3.0);
    EXPECT_EQ(to.m_subIndicators[0].name, QStringLiteral("KDJ"));
    EXPECT_EQ(to.m_nSelectedSubPane, -1);
    EXPECT_EQ(to.GetSelectedIndicator(), QString()) << "a pick on a pane the layout hid goes with it";
    // Covers hidden panes too: the drawing of pane 2 must arrive although only the price pane is
    // showing.
    for (int pane = 0; pane < CFenShiWnd::kPaneCount; ++pane) {
        const auto& want = fromDrawings.managers[pane].items;
        const auto& got = toDrawings.managers[pane].items;
        ASSERT_EQ(got.size(), want.size()) << pane;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].tool, want[i].tool);
            EXPECT_EQ(got[i].text, want[i].text);
            EXPECT_EQ(std::memcmp(&got[i].font, &want[i].font, sizeof(LogFontRecord)), 0);
            EXPECT_EQ(got[i].beginTime, want[i].beginTime);
            EXPECT_EQ(got[i].beginOffset, want[i].beginOffset);
            EXPECT_EQ(got[i].beginPrice, want[i].beginPrice);
            EXPECT_EQ(got[i].endTime, want[i].endTime);
            EXPECT_EQ(got[i].endOffset, want[i].endOffset);
            EXPECT_EQ(got[i].endPrice, want[i].endPrice);
            EXPECT_EQ(got[i].colour1, want[i].colour1);
        }
    }
    // Loading wrote the global snapshot: no drawings in it, and the next
    // chart starts from it.
    EXPECT_EQ(CFenShiWnd::GlobalSnapshot(), to.SaveState(false).left(CFenShiWnd::GlobalSnapshot().size()));
    // The comparison above looks only at a prefix, which an empty or shortened global snapshot
    // would also pass; the size check rules that out.
    EXPECT_EQ(CFenShiWnd::GlobalSnapshot().size(), to.GetStateSize(false));
    CFenShiWnd& next = AddChart();
    EXPECT_TRUE(next.m_bCrossCursor);
    EXPECT_EQ(MainNamesOf(next), (QStringList{"MA", "BOLL"}));
}

TEST_F(TimeSharingStateTest, AChartBeforeAnySnapshotShowsThePricePaneAndWritesTheSnapshot)
{
    // The global snapshot is shared by all charts and read when one is added, so the defaults can
    // be seen only while it is empty.
    ASSERT_TRUE(CFenShiWnd::GlobalSnapshot().isEmpty());
    CFenShiWnd& chart = AddChart();
    EXPECT_EQ(chart.GetPaneCount(), 1);
    EXPECT_EQ(chart.m_stack[0].weight, 3.0);
    for (int pane = 1; pane < CFenShiWnd::kPaneCount; ++pane)
        EXPECT_EQ(chart.m_stack[pane].weight, 0.8);
    EXPECT_FALSE(chart.m_bOverlay);
    EXPECT_FALSE(chart.m_bCrossCursor);
    // Five pane records and the view record make 160; each of the four unnamed sub-formulas adds
    // 20 + 2 for a lone terminator. There is no main record.
    EXPECT_EQ(CFenShiWnd::GlobalSnapshot().size(), 160 + 4 * 22);
}

TEST_F(TimeSharingStateTest, DamagedSnapshotsAreReadUpToTheFirstBadRecord)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        bool cross;
        QStringList mains;
        int objects;
    };
    SnapshotRecordBytes shortObject;  // only the tool type stored
    // An 18-byte record: the header, a fixed part cut down to the 4-byte tool, and one zero
    // character.
    shortObject.Header(12 + 4 + 2, 4, 4).Put<int32_t>(9).Put<uint16_t>(0);
    // A bad total or fixed size stops the walk but keeps what was read before it, so "MA" survives
    // the record claiming 400 bytes. A bad name length does not stop it: the name claiming 100
    // bytes is cut to the 4 its record holds, and the walk goes on by the record's total to the
    // view flags. With 5 name bytes stored, only the two whole characters "EX" remain.
    const Case cases[] = {
        {"total 0 ends the walk", SnapshotRecordBytes().View(1, 0).Header(0, 4, 2).Put<int32_t>(0).Main("MA").bytes, true, {}, 0},
        {"total past the end", SnapshotRecordBytes().Main("MA").Header(400, 8, 1).Put<int32_t>(1).Put<int32_t>(1).bytes,
         false, {"MA"}, 0},
        {"fixed larger than the record", SnapshotRecordBytes().Header(20, 12, 1).Put<int32_t>(1).Put<int32_t>(1).bytes, false,
         {}, 0},
        {"a name without terminator ends with its record",
         SnapshotRecordBytes().Header(12 + 4 + 4, 4, 2).Put<int32_t>(100).Text("MA", false).View(1, 1).bytes, true, {"MA"}, 0},
        {"an odd name length drops the odd byte",
         SnapshotRecordBytes().Header(12 + 4 + 5, 4, 2).Put<int32_t>(6).Text("EX", false).Put<uint8_t>('P').bytes, false,
         {"EX"}, 0},
        {"unknown tag skipped", SnapshotRecordBytes().Header(16, 4, 9).Put<int32_t>(7).View(1, 0).bytes, true, {}, 0},
        {"short fixed part keeps the defaults", shortObject.bytes, false, {}, 1},
        {"a few bytes", QByteArray("\x05\x00\x00", 3), false, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDrawManagers drawings;
        CFenShiWnd& chart = AddChart();
        chart.SetViewLinks(drawings.Links());
        chart.LoadState(c.bytes);
        EXPECT_EQ(chart.m_bCrossCursor, c.cross);
        EXPECT_EQ(MainNamesOf(chart), c.mains);
        // Must stop the test on a mismatch, because the first item is indexed below.
        ASSERT_EQ(int(drawings.managers[0].items.size()), c.objects);
        if (c.objects) {
            const DrawLineItem& o = drawings.managers[0].items[0];
            EXPECT_EQ(o.tool, 9);
            // The colour was not in the shortened record, so this is the default a drawing starts
            // with.
            EXPECT_EQ(o.colour1, 0xFF00FFu);
            EXPECT_TRUE(o.text.isEmpty());
            EXPECT_EQ(o.font.lfHeight, 0) << "text size 0: the zero font";
        }
        // Loading writes the global snapshot, so without this reset the next case's chart would
        // start with this case's flags and formulas.
        CFenShiWnd::ResetGlobalSnapshot();
    }
}

TEST_F(TimeSharingStateTest, SettingsGiveTheSubPanesTheViewsFormulas)
{
    CUserUsageHabit* habits = GetUserUsageHabit();
    // The arguments are chart kind, view, pane and formula. Only this entry fits view 3 and names
    // a known formula, and pane 1 maps to sub-formula 0.
    habits->SetSubChartIndicator(kChartTimeSharing, 3, 1, QStringLiteral("RSI"));
    habits->SetSubChartIndicator(kChartTimeSharing, 3, 2, QStringLiteral("NOSUCH"));
    habits->SetSubChartIndicator(kChartTimeSharing, 2, 3, QStringLiteral("KDJ"));  // another view
    habits->SetSubChartIndicator(kChartKLine, 3, 4, QStringLiteral("MACD"));      // another chart kind
    CFenShiWnd& chart = AddChart();
    FakeDrawManagers drawings;
    chart.SetViewLinks(drawings.Links(3));
    // Gives every sub-pane the same known name first, so an entry wrongly applied from another
    // view, another chart kind or an unknown formula would show as something other than VOL.
    for (ChartIndicator& sub : chart.m_subIndicators)
        sub.name = QStringLiteral("VOL");
    chart.LoadSettings();
    EXPECT_EQ(chart.m_subIndicators[0].name, QStringLiteral("RSI"));
    EXPECT_EQ(chart.m_subIndicators[1].name, QStringLiteral("VOL"));
    EXPECT_EQ(chart.m_subIndicators[2].name, QStringLiteral("VOL"));
    EXPECT_EQ(chart.m_subIndicators[3].name, QStringLiteral("VOL"));
    EXPECT_EQ(m_counting.computed.size(), 0) << "nothing is computed here";
}
