/*
 * Checks the table of cycle dates twice over: as texts, from MakeAstroCycleTexts under pinned time
 * zones, and as pixels, painted into black images where whatever is no longer black counts as ink.
 * The painting tests go through a renderer's DrawAll, which reads the start and the on/off switch
 * from the shared chart draw state, or call DrawAstroCycles with the start and colour given.
 * AstroFixture changes that shared state and puts it back. A renderer needs its owner and an
 * updated plot rectangle before it paints.
 */
#include "chart/draw/astro_cycle_table.h"
#include "app/color/color_manager.h"
#include "chart/draw/shape_renderer.h"
#include "chart/kline/kline_paint_style.h"
#include "chart/kline/kline_wnd.h"
#include "platform/colorref_qcolor.h"
#include "platform/paint/dc.h"
#include "tests/support/fake_draw_host.h"
#include "ui/virtual/virtual_screen.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QImage>

#include <ctime>
#include <limits>

namespace {

// Pins the process's time zone for one test.
class ZoneScope {
public:
    // m_had tells an unset TZ from an empty one, which qgetenv alone can't do, so the destructor
    // can unset it again.
    explicit ZoneScope(const char* zone) : m_had(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        // The C library takes up a changed TZ here; setting the variable alone may leave the old
        // zone in force.
        tzset();
    }
    ~ZoneScope()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool m_had;
    QByteArray m_old;
};

// Midnight in the zone in force at the call, so a ZoneScope has to be set up first.
int64_t AstroLocalMidnight(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0)).toSecsSinceEpoch();
}

TEST(AstroCycleTableTest, DatesCountedFromTheStart)
{
    ZoneScope zone("Asia/Shanghai");
    const AstroCycleTexts t = MakeAstroCycleTexts(AstroLocalMidnight(2024, 3, 1), 0);
    EXPECT_EQ(t.title, QStringLiteral("24-03-01"));
    EXPECT_EQ(t.headings, (std::array<QString, 4>{QStringLiteral("Sun"), QStringLiteral("Moon"), QStringLiteral("Mer2"),
                                                  QStringLiteral("Mer1")}));
    // Row 0 of the Moon column is 29 days on: 1 March + 29 = 30 March.
    EXPECT_EQ(t.rows[0][1], QStringLiteral("24-03-30"));
    const int sunDays[9] = {25, 35, 43, 56, 71, 90, 115, 146, 186};
    for (int r = 0; r < 9; ++r)
        EXPECT_EQ(t.rows[size_t(r)][0], QDate(2024, 3, 1).addDays(sunDays[r]).toString(QStringLiteral("yy-MM-dd")))
            << r;
    // 652 days from 1 March 2024 is 13 December 2025, so the two-digit year has to roll over too.
    EXPECT_EQ(t.rows[8][2], QDate(2024, 3, 1).addDays(652).toString(QStringLiteral("yy-MM-dd")));
    EXPECT_EQ(t.rows[8][3], QDate(2024, 3, 1).addDays(434).toString(QStringLiteral("yy-MM-dd")));
}

TEST(AstroCycleTableTest, WholeDaysAcrossADaylightSavingChange)
{
    // 00:30 summer time; 29 days of 86,400 s later the clocks have gone back
    // an hour, so the date shown is the 30th at 23:30, not the calendar's 31st.
    ZoneScope zone("Europe/Berlin");
    const int64_t start = QDateTime(QDate(2024, 10, 2), QTime(0, 30)).toSecsSinceEpoch();
    const AstroCycleTexts t = MakeAstroCycleTexts(start, 0);
    EXPECT_EQ(t.title, QStringLiteral("24-10-02"));
    EXPECT_EQ(t.rows[0][1], QStringLiteral("24-10-30"));
    // The clocks go back at 03:00 on the 27th, two and a half hours after this moment.
    EXPECT_EQ(t.rows[0][0], QStringLiteral("24-10-27"));  // 25 days: still summer time at 00:30
}

TEST(AstroCycleTableTest, StartsOutsideTheUsualRange)
{
    ZoneScope zone("UTC");
    // Noticeably different from every start below, so a title of 25-06-15 can only come from the
    // fallback to now.
    const int64_t now = AstroLocalMidnight(2025, 6, 15);
    struct Case {
        int64_t start;
        const char* title;
    };
    const Case cases[] = {
        {0, "25-06-15"},                                    // 0 is now
        {-86400, "69-12-31"},                               // before 1970
        {AstroLocalMidnight(2150, 1, 2), "50-01-02"},       // after 2100
        {std::numeric_limits<int64_t>::max(), "25-06-15"},  // no such date: now
        {std::numeric_limits<int64_t>::min(), "25-06-15"},
    };
    for (const Case& c : cases) {
        const AstroCycleTexts t = MakeAstroCycleTexts(c.start, now);
        EXPECT_EQ(t.title, QString::fromLatin1(c.title)) << c.start;
        for (const auto& row : t.rows)
            for (const QString& cell : row)
                EXPECT_EQ(cell.size(), 8) << c.start;
    }
}

// The K-line renderer of a 600 x 500 chart; the table's frame is at the
// plot's top-left corner (61, 22).
struct AstroFixture {
    // The state is saved in the initialiser, before the body changes it. Fixtures may nest: each
    // restores what it found, and they are destroyed in reverse order.
    explicit AstroFixture(int pane = 0) : stateBefore(GetChartDrawState())
    {
        host.width = 600;
        host.panes[0] = {0, 300, 0};
        host.panes[1] = {300, 200, 0};
        r.SetOwner(&host, pane);
        // Needs the owner and the pane sizes set above.
        r.UpdatePlotRect();
        layer.fill(Qt::black);
        GetChartDrawState().astroMarksShown = true;
        GetChartDrawState().astroReferenceTime = AstroLocalMidnight(2024, 3, 1);
    }
    ~AstroFixture() { GetChartDrawState() = stateBefore; }
    // QRect's right() and bottom() are the last pixels inside, hence the inclusive loops.
    int InkIn(const QRect& area) const
    {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += layer.pixel(x, y) != QColor(Qt::black).rgb();
        return n;
    }
    int InkAnywhere() const { return InkIn(layer.rect()); }

    ChartDrawState stateBefore;
    FakeDrawHost host;
    CKlineDrawLine r;
    // 20 pixels larger than the chart each way, so ink that strays past its edges is counted as
    // well.
    QImage layer{620, 520, QImage::Format_RGB32};
};

TEST(AstroCycleTableTest, PaintedByDrawAllOnTheKLinePricePaneOnly)
{
    AstroFixture f;
    {
        paint::Dc dc(&f.layer);
        f.r.DrawAll(&dc);
    }
    const QRgb ink = platform::ToQColor(kline_paint::AxisTextColour()).rgb();
    // The frame: its top and left edges, its right and bottom ones inside.
    EXPECT_EQ(f.layer.pixel(61, 22), ink);
    // The frame is 212 x 144 pixels, so its last column is 61 + 211 = 272 and its last row 22 +
    // 143 = 165.
    EXPECT_EQ(f.layer.pixel(61 + 211, 22 + 143), ink);
    EXPECT_NE(f.layer.pixel(61 + 212, 22 + 100), ink);
    // Text in the title row and in the last row of each column, nothing
    // outside the frame.
    EXPECT_GT(f.InkIn(QRect(62, 23, 210, 12)), 20);
    // Columns are 53 wide. The title and heading rows take 26 pixels, and eight rows of 13 more
    // lead to the ninth, at y = 152. A width of 51 keeps the frame's right edge, x = 272, out of
    // the last column's count.
    for (int c = 0; c < 4; ++c)
        EXPECT_GT(f.InkIn(QRect(62 + 53 * c, 22 + 26 + 13 * 8, 51, 12)), 20) << c;
    EXPECT_EQ(f.InkAnywhere(), f.InkIn(QRect(61, 22, 212, 144)));

    // Switched off: nothing.
    AstroFixture off;
    // Set after the fixture is built, because its constructor switches the marks on.
    GetChartDrawState().astroMarksShown = false;
    {
        paint::Dc dc(&off.layer);
        off.r.DrawAll(&dc);
    }
    EXPECT_EQ(off.InkAnywhere(), 0);

    // Panes 1 to 4, and the other chart kinds, never show it.
    for (int pane = 1; pane < 5; ++pane) {
        // The constructor switches the marks on again after the case above left them off, so a
        // blank layer is due to the pane and not to the switch.
        AstroFixture sub(pane);
        paint::Dc dc(&sub.layer);
        sub.r.DrawAll(&dc);
        EXPECT_EQ(sub.InkAnywhere(), 0) << pane;
    }
    for (ChartKind kind : {kChartTimeSharing, kChartTick}) {
        AstroFixture other;
        CShapeRenderer renderer(kind);
        renderer.SetOwner(&other.host, 0);
        paint::Dc dc(&other.layer);
        renderer.DrawAll(&dc);
        EXPECT_EQ(other.InkAnywhere(), 0) << kind;
    }
}

TEST(AstroCycleTableTest, PaintedOnlyWhereTheChartRepaints)
{
    CKLineWnd::ResetProgramState();
    CVirtualScreen screen;
    screen.resize(600, 400);
    for (int layer = 0; layer < 3; ++layer)
        screen.CreateLayer(layer);
    CKLineWnd chart;
    screen.AddVirtualWnd(&chart, nullptr, true, paint::Rect(0, 0, 600, 400));
    screen.setAttribute(Qt::WA_DontShowOnScreen);
    screen.show();
    QCoreApplication::processEvents();  // the first paint: nothing dirty after it

    CKlineDrawLine r;
    r.SetOwner(&chart, 0);
    r.UpdatePlotRect();
    const paint::Rect plot = r.PlotRect();
    // Paints onto a fresh black image and counts the ink. No events are processed between an
    // invalidation and this call, as a paint of the screen would leave nothing dirty.
    const auto inkAfterPaint = [&] {
        QImage layer(600, 400, QImage::Format_RGB32);
        layer.fill(Qt::black);
        {
            paint::Dc dc(&layer);
            r.DrawAstroCycles(&dc, AstroLocalMidnight(2024, 3, 1), 0xFFFFFF);
        }
        int n = 0;
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 600; ++x)
                n += layer.pixel(x, y) != QColor(Qt::black).rgb();
        return n;
    };
    // A repaint of the chart's lower right corner leaves the table alone.
    const paint::Rect elsewhere(400, 300, 600, 400);
    screen.InvalidateVirtualWnd(1, &chart, &elsewhere);
    EXPECT_EQ(inkAfterPaint(), 0);
    // One that touches the frame's corner paints it.
    const paint::Rect corner(plot.left + 200, plot.top + 140, plot.left + 220, plot.top + 150);
    screen.InvalidateVirtualWnd(1, &chart, &corner);
    // The invalid area covers only 12 x 4 = 48 pixels of the table, so more than 100 inked pixels
    // show that painting isn't confined to that area.
    EXPECT_GT(inkAfterPaint(), 100);
    screen.hide();
}

}  // namespace

// The table keeps its cells' pictures by text: a cursor moving day by day
// shows the pixels of every text drawn straight onto the chart.
TEST(AstroCycleTableTest, KeptCellsShowThePixelsOfTheTextsDrawnDirectly)
{
    AstroFixture f;
    const COLORREF colour = 0xCCCCCC;
    const paint::Rect plot = f.r.ComputePlotRect();
    constexpr uint32_t format = paint::DT_CENTER | paint::DT_VCENTER | paint::DT_SINGLELINE;
    const int64_t first = AstroLocalMidnight(2024, 3, 1);
    // Steps of three days make dates come back in other cells: 18 days on, the Sun column's first
    // row (25 days) shows the date its third row (43 days) had at the start, since 18 + 25 = 43.
    for (int day = 0; day < 40; day += 3) {
        const int64_t start = first + int64_t(day) * 86400;
        f.layer.fill(Qt::black);
        {
            paint::Dc dc(&f.layer);
            f.r.DrawAstroCycles(&dc, start, colour);
        }
        QImage direct(f.layer.size(), QImage::Format_RGB32);
        direct.fill(Qt::black);
        {
            paint::Dc dc(&direct);
            dc.SelectPen(paint::Pen{paint::PenStyle::Solid, 1, colour});
            // Without a brush the inside of the frame stays black.
            dc.SelectNullBrush();
            dc.Rectangle(paint::Rect(plot.left, plot.top, plot.left + kAstroTableWidth, plot.top + kAstroTableHeight));
            dc.SetBkMode(paint::TRANSPARENT);
            dc.SetTextColor(colour);
            // The renderer's own label font; any other would give different glyph pixels.
            dc.SelectFont(f.r.m_labelFont);
            const AstroCycleTexts texts = MakeAstroCycleTexts(start, 0);
            dc.DrawText(texts.title, paint::Rect(plot.left, plot.top, plot.left + kAstroTableWidth, plot.top + 13),
                        format);
            for (int c = 0; c < 4; ++c) {
                const int left = plot.left + kAstroCellWidth * c;
                int top = plot.top + kAstroRowHeight;
                dc.DrawText(texts.headings[size_t(c)], paint::Rect(left, top, left + kAstroCellWidth, top + 13), format);
                for (const auto& row : texts.rows) {
                    // Moved on before drawing, so row 0 lies two row heights below the plot's top,
                    // under the title and the headings.
                    top += kAstroRowHeight;
                    dc.DrawText(row[size_t(c)], paint::Rect(left, top, left + kAstroCellWidth, top + 13), format);
                }
            }
        }
        // Compares whole images, so a stray pixel outside the table fails as well.
        EXPECT_EQ(f.layer, direct) << day;
    }
}
