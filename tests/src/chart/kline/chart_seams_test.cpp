// The charts' seams with nothing registered and with recording stand-ins,
// the shared helpers, the reference-line file and the pixel runs written
// straight into a host layer.
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "chart/kline/chart_distance.h"
#include "chart/kline/kline_reference_lines.h"
#include "platform/paint/dc.h"
#include "tests/src/chart/kline/kline_chart_fixture.h"
#include "tests/support/chart_seam_fakes.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <climits>
#include <cmath>

using namespace kline_chart_test;

namespace {

// Exercises the chart code from its registration points down to single pixels. The first tests ask
// for draw managers, dialogs and panes with no subsystem registered, then with recording fakes
// registered by address and withdrawn again with a null pointer. The middle tests feed plain
// values and small files to the geometry helpers and the reference-line reader. The fixture tests
// drive a CKLineWnd on a host and read its fields, its draw managers' call counts or the layer's
// pixels. Configuration and registrations are global, so tests that change them also set them
// back.
TEST(ChartSeams, NothingRegisteredMeansNothingHappens)
{
    auto manager = CreateChartDrawManager(kChartKLine, nullptr, 3);
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->m_nPane, 3);
    EXPECT_FALSE(manager->OnLButtonDown(1, 1));
    EXPECT_FALSE(manager->OnSetCursor(1, 1));
    EXPECT_TRUE(manager->Items().empty());
    EXPECT_EQ(GetChartDrawState().currentTool[kChartTick], ChartDrawState::kNoTool);

    // With no dialogs registered, a default object answers false to each question and leaves the
    // out-parameters alone: the price list keeps its one entry and the choice keeps code -1.
    IChartDialogs& dialogs = GetChartDialogs();
    int period = 0;
    std::vector<float> prices{1.0f};
    ChartProductChoice choice;
    EXPECT_FALSE(dialogs.ChooseCustomPeriod(nullptr, &period));
    EXPECT_FALSE(dialogs.ChooseProduct(nullptr, 2, &choice));
    EXPECT_FALSE(dialogs.EditFormula(nullptr, QStringLiteral("MACD")));
    EXPECT_FALSE(dialogs.EditReferenceLines(nullptr, 1, &prices));
    EXPECT_EQ(prices.size(), 1u);
    EXPECT_EQ(choice.codeId, -1);

    // Panes have working defaults too, so callers get an object rather than null. The default pane
    // refuses commands and reports a single pane.
    auto pane = CreateIntradayChartPane(kChartTimeSharing);
    ASSERT_TRUE(pane);
    EXPECT_FALSE(pane->OnChartCommand(1));
    EXPECT_EQ(pane->GetPaneCount(), 1);
    EXPECT_TRUE(CreateFullTickListPane());
}

TEST(ChartSeams, RegisteredSubsystemsAnswerUntilUnregistered)
{
    // The fakes are locals registered by address, so each must be withdrawn before the test
    // returns or later tests would reach a dead object.
    chart_fakes::RecordingDrawFactory draw;
    RegisterChartDrawManagerFactory(&draw);
    auto manager = CreateChartDrawManager(kChartTick, nullptr, 2);
    EXPECT_TRUE(manager->OnLButtonDown(0, 0));
    EXPECT_EQ(manager->m_nPane, 2);
    ASSERT_EQ(draw.created.size(), 1u);
    EXPECT_EQ(draw.created[0], std::make_pair(int(kChartTick), 2));
    RegisterChartDrawManagerFactory(nullptr);
    // Withdrawal affects managers created from now on: this one is the default again and refuses
    // the click that the fake accepted.
    EXPECT_FALSE(CreateChartDrawManager(kChartTick, nullptr, 2)->OnLButtonDown(0, 0));

    chart_fakes::RecordingChartDialogs dialogs;
    RegisterChartDialogs(&dialogs);
    int period = 0;
    EXPECT_TRUE(GetChartDialogs().ChooseCustomPeriod(nullptr, &period));
    EXPECT_EQ(period, 16);
    RegisterChartDialogs(nullptr);
    EXPECT_FALSE(GetChartDialogs().ChooseCustomPeriod(nullptr, &period));
    // Still one entry, because the second question went to the default dialogs and not to the
    // fake.
    EXPECT_EQ(dialogs.asked.size(), 1u);

    chart_fakes::RecordingPaneFactory panes;
    RegisterChartViewPaneFactory(&panes);
    auto tick = CreateIntradayChartPane(kChartTick);
    EXPECT_TRUE(tick->OnChartCommand(7));
    EXPECT_TRUE(CreateFullTickListPane());  // the factory gave none: the default
    RegisterChartViewPaneFactory(nullptr);
}

TEST(ChartHelpers, DistancesUseWideArithmetic)
{
    // The second case projects beyond the segment, so the nearest point is (10, 0) and the offsets
    // 3 and 4 give 5. In the last case the x difference is 2147483647 + 2147483648 = 4294967295,
    // which an int cannot hold, so the helper must widen before it subtracts.
    struct Case {
        int x, y, x1, y1, x2, y2;
        double distance;
    } cases[] = {
        {0, 5, -10, 0, 10, 0, 5.0},   // above the middle
        {13, 4, 0, 0, 10, 0, 5.0},    // beyond an end: to the end point
        {3, 4, 0, 0, 0, 0, 5.0},      // a one-point segment
        {INT_MAX, 0, INT_MIN, 0, INT_MIN, 0, double(INT_MAX) - double(INT_MIN)},
    };
    // The tolerance is relative to the distance: 0.000005 for the small cases, about 4295 for the
    // huge one.
    for (const Case& c : cases)
        EXPECT_NEAR(DistanceToSegment(c.x, c.y, c.x1, c.y1, c.x2, c.y2), c.distance, 1e-6 * c.distance) << c.x;
    // Both differences are 4294967295 here, giving about 6.07e9. Squaring them needs floating
    // point as well.
    EXPECT_NEAR(PointDistance(INT_MAX, INT_MAX, INT_MIN, INT_MIN), std::sqrt(2.0) * (double(INT_MAX) - INT_MIN), 1.0);

    ChartIndicator indicator;
    indicator.lines->lineCount = 2;
    indicator.lines->hasRange = 1;
    indicator.lines->lines[0].buffer = std::make_unique<double[]>(8);
    indicator.lines->lines[0].capacity = 8;
    // Remembers the address so that the last check can show clearing resets the count and the
    // range flag but keeps the allocated buffer for reuse.
    const double* kept = indicator.lines->lines[0].buffer.get();
    indicator.ClearLines();
    EXPECT_EQ(indicator.LineCount(), 0);
    EXPECT_EQ(indicator.lines->hasRange, 0);
    EXPECT_EQ(indicator.lines->lines[0].buffer.get(), kept);
}

TEST(ReferenceLines, EveryRootGivesAPriceAndBadOnesAreSkipped)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The first text has three root elements, which a strict XML document may not have, yet all
    // three prices are expected. In the second, a word, a value too large for float, a nan, a
    // missing attribute and a differently named element are dropped one by one without ending the
    // reading, and the blanks around 7.25 are tolerated.
    struct Case {
        const char* what;
        QByteArray text;
        std::vector<float> prices;
    } cases[] = {
        {"several roots",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ReferenceLine price=\"1.234500\"/>"
         "<ReferenceLine price=\"2.5\"/><ReferenceLine price=\"100\"/>",
         {1.2345f, 2.5f, 100.0f}},
        {"bad prices skipped",
         "<ReferenceLine price=\"abc\"/><ReferenceLine price=\"1e300\"/><ReferenceLine price=\"nan\"/>"
         "<ReferenceLine/><Other price=\"3\"/><ReferenceLine price=\" 7.25 \"/>",
         {7.25f}},
        {"no lines", "<?xml version=\"1.0\"?><Root/>", {}},
        {"not xml", "\x01\x02garbage<<<", {}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("lines.xml"));
        // The same file serves every case, so it is truncated on opening; otherwise a short text
        // would leave the tail of a longer one behind.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.text);
        // Closing flushes the buffered bytes, which the reader needs because it opens the file by
        // its path.
        f.close();
        EXPECT_EQ(ReadReferenceLinesFile(path), c.prices) << c.what;
    }
    // A missing file and an empty path both count as no lines, not as an error to report.
    EXPECT_TRUE(ReadReferenceLinesFile(dir.filePath(QStringLiteral("missing.xml"))).empty());
    EXPECT_TRUE(ReadReferenceLinesFile(QString()).empty());
}

TEST_F(KLineChartTest, TheChartDrivesItsDrawManagersAndReadsItsReferenceLines)
{
    chart_fakes::RecordingDrawManager managers[CKLineWnd::kPaneCount];
    IChartDrawManager* links[CKLineWnd::kPaneCount];
    for (int i = 0; i < CKLineWnd::kPaneCount; ++i)
        links[i] = &managers[i];

    // The user name comes first because the path depends on it; the end of this test shows a name
    // that yields no path at all.
    GetConfig()->m_strUserName = QStringLiteral("trader1");
    const QString path = ReferenceLinesPath(kGold);
    ASSERT_FALSE(path.isEmpty());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<ReferenceLine price=\"101.5\"/><ReferenceLine price=\"99\"/>");
    f.close();

    // The chart is built by hand so that the draw managers are in place before the host adds it
    // and before the product loads.
    m_charts.push_back(std::make_unique<CKLineWnd>());
    CKLineWnd& chart = *m_charts.back();
    chart.m_pDrawManagers = links;
    m_host->AddVirtualWnd(&chart, nullptr, true, paint::Rect(0, 0, kWidth, kHeight));
    chart.SetActive(1);
    chart.SetProduct(kGold, 0);
    EXPECT_EQ(chart.m_referencePrices, (std::vector<float>{101.5f, 99.0f}));
    chart.SetPeriod(2, 0);
    for (const auto& m : managers)
        EXPECT_EQ(m.Count("LoadDrawLines"), 2);  // the product, then the period
    // Earlier steps have already updated the coordinates, so only the increase caused by reversing
    // the axis is checked.
    const int before = managers[0].Count("UpdatePixelCoords");
    chart.SetReverseAxis(1);
    EXPECT_EQ(managers[0].Count("UpdatePixelCoords"), before + 1);
    EXPECT_EQ(managers[1].Count("UpdatePixelCoords"), 0);  // hidden panes get no range

    // A user name that cannot name a folder has no reference-line file.
    GetConfig()->m_strUserName = QStringLiteral("../x");
    EXPECT_TRUE(ReferenceLinesPath(kGold).isEmpty());
    GetConfig()->m_strUserName.clear();
}

TEST_F(KLineChartTest, LinesBehindBarsTouchOnlyBackgroundPixelsInsideTheClip)
{
    // The chart starts 100 pixels to the right of the layer's left edge, so chart x 10 is layer
    // pixel 110. Calls below use chart coordinates, while the pixel helper uses layer ones.
    CKLineWnd& chart = AddChart(kGold, kWidth, 100);
    VirtualLayerInfo info;
    m_host->GetLayerInfo(0, &info);
    ASSERT_TRUE(info.pixels);
    // Gives write access to one layer pixel. Rows are taken as width times four bytes, with no
    // padding between them.
    auto pixel = [&](int x, int y) -> uint32_t& {
        return reinterpret_cast<uint32_t*>(info.pixels + size_t(y) * size_t(info.width) * 4)[x];
    };
    const COLORREF back = GetConfig()->m_colors[0];
    // A COLORREF keeps red in its lowest byte while the layer keeps blue there, so the channels
    // are swapped and the top byte is set to 0xFF. RGB(255, 0, 0) therefore appears below as
    // 0xFFFF0000.
    const uint32_t backPixel = 0xFF000000u | GetRValue(back) << 16 | GetGValue(back) << 8 | GetBValue(back);
    for (int x = 0; x < info.width; ++x)
        pixel(x, 50) = backPixel;
    pixel(115, 50) = 0xFF00FF00u;  // a bar
    pixel(116, 50) = backPixel & 0xFFFFFFu;  // background by RGB, another top byte

    // The end is exclusive: 10 to 30 visits layer pixels 110 to 129, which is 20. The result
    // counts visited pixels, including the bar at 115 that is not overwritten.
    EXPECT_EQ(chart.DrawLineBehindBars(0, 10, 30, 50, RGB(255, 0, 0), 0), 20);
    EXPECT_EQ(pixel(109, 50), backPixel);
    EXPECT_EQ(pixel(110, 50), 0xFFFF0000u);
    EXPECT_EQ(pixel(115, 50), 0xFF00FF00u);  // the bar stays on top
    // Background is recognised by its colour bytes alone, so the pixel with a zero top byte is
    // painted too, and comes out opaque.
    EXPECT_EQ(pixel(116, 50), 0xFFFF0000u);
    EXPECT_EQ(pixel(129, 50), 0xFFFF0000u);
    EXPECT_EQ(pixel(130, 50), backPixel);

    for (int x = 0; x < info.width; ++x)
        pixel(x, 50) = backPixel;
    chart.DrawLineBehindBars(0, 0, 12, 50, RGB(0, 0, 255), 2);  // 3 on, 3 off
    const uint32_t blue = 0xFF0000FFu;
    // Pixels 0 to 2 and 6 to 8 turn blue; 3 to 5 and 9 to 11 keep the background.
    for (int x = 0; x < 12; ++x)
        EXPECT_EQ(pixel(100 + x, 50) == blue, x % 6 < 3) << x;

    // Outside the layer: visited, never written.
    EXPECT_EQ(chart.DrawLineBehindBars(0, -200, -100, 50, RGB(0, 0, 255), 0), 100);
    EXPECT_EQ(chart.DrawLineBehindBars(0, 0, 10, 100000, RGB(0, 0, 255), 0), 10);

    // Inside a painter's clip only.
    for (int x = 0; x < info.width; ++x)
        pixel(x, 50) = backPixel;
    QImage surface(info.width, info.height, QImage::Format_RGB32);
    QPainter painter(&surface);
    // The clip covers layer pixels 105 to 109 out of the 100 to 119 that the line visits. The
    // painter's own image is not looked at: the dc contributes its clip and the pixels still go to
    // the layer.
    painter.setClipRect(QRect(105, 0, 5, info.height));
    paint::Dc dc(&painter);
    chart.DrawLineBehindBars(0, 0, 20, 50, RGB(255, 0, 0), 0, &dc);
    EXPECT_EQ(pixel(104, 50), backPixel);
    EXPECT_EQ(pixel(105, 50), 0xFFFF0000u);
    EXPECT_EQ(pixel(109, 50), 0xFFFF0000u);
    EXPECT_EQ(pixel(110, 50), backPixel);
}

}  // namespace

namespace {

TEST_F(KLineChartTest, SlotHabitsAreReadCheckedAndWritten)
{
    GetConfig()->m_strUserName = QStringLiteral("trader2");
    CUserUsageHabit* habits = GetUserUsageHabit();
    // A valid pair is taken as stored. Style 9 and type 2 both fall back to 0, and so do the
    // negative values.
    struct Case {
        int storedStyle, storedType;
        int style, type;
    } cases[] = {{3, 1, 3, 1}, {9, 2, 0, 0}, {-1, -5, 0, 0}};
    for (const Case& c : cases) {
        habits->SetChartValue(2, QStringLiteral("KlineType"), c.storedStyle);
        habits->SetChartValue(2, QStringLiteral("CoordinateType"), c.storedType);
        CKLineWnd::ResetProgramState();  // the defaults, not the last chart's state
        m_charts.push_back(std::make_unique<CKLineWnd>());
        CKLineWnd& chart = *m_charts.back();
        // The slot has to be known before the host adds the chart, since the stored values for
        // that slot are expected right afterwards.
        chart.m_nSlot = 2;
        m_host->AddVirtualWnd(&chart, nullptr, false, paint::Rect(0, 0, kWidth, kHeight));
        EXPECT_EQ(chart.m_nChartStyle, c.style) << c.storedStyle;
        EXPECT_EQ(chart.m_nCoordinateType, c.type) << c.storedType;
    }
    CKLineWnd& chart = AddChart();
    chart.m_nSlot = 2;
    chart.SetChartStyle(4);
    EXPECT_EQ(habits->GetChartValue(2, QStringLiteral("KlineType"), -1), 4);
    chart.SetChartStyle(12);  // shown, not kept
    EXPECT_EQ(habits->GetChartValue(2, QStringLiteral("KlineType"), -1), 4);
    chart.SetCoordinateType(2);  // the logarithmic axis lives in the snapshot only
    // The -5 is what the last loop case stored, so finding it unchanged proves that type 2 was not
    // written.
    EXPECT_EQ(habits->GetChartValue(2, QStringLiteral("CoordinateType"), -1), -5);
    chart.SetReverseSubPanes(1);
    EXPECT_TRUE(habits->GetChartFlag(2, QStringLiteral("FuTuCoordinateReverse"), false));
    GetConfig()->m_strUserName.clear();
}

TEST_F(KLineChartTest, TheSamePeriodReloadsOnlyForCustomPeriods)
{
    CKLineWnd& chart = AddChart();
    // The request id serves as the sign of a reload: equal means nothing was requested, larger
    // means a new request went out.
    const uint32_t id = chart.m_nRequestId;
    chart.SetPeriod(1, 0);
    EXPECT_EQ(chart.m_nRequestId, id);
    GetConfig()->m_nCustomMinutes = 0;  // read as the default multiple
    chart.SetPeriod(16, 1);
    EXPECT_EQ(chart.m_nCustomMinutes, 8);
    const uint32_t custom = chart.m_nRequestId;
    EXPECT_GT(custom, id);
    // The period code stays 16, but the bars now span 10 minutes instead of 8, so the loaded ones
    // no longer fit and a new request is needed.
    GetConfig()->m_nCustomMinutes = 10;
    chart.SetPeriod(16, 1);
    EXPECT_EQ(chart.m_nCustomMinutes, 10);
    EXPECT_GT(chart.m_nRequestId, custom);
    // The configuration outlives this test, so the multiple goes back to 8.
    GetConfig()->m_nCustomMinutes = 8;
}

}  // namespace
