// The time-sharing chart's layer 0 read back pixel by pixel: the price
// pane's rows, lines, labels and tags, the formula lines of every style on
// a sub-pane with its grid rows, anti-aliasing, and a clipped repaint
// against a full one.
#include "tests/src/chart/intraday/indicator_lines_fixture.h"
#include "tests/src/chart/intraday/time_sharing_fixture.h"

#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "app/config/user_usage_habit.h"
#include "chart/intraday/tools/time_sharing_fixture.h"
#include "chart/kline/chart_colour_roles.h"
#include "chart/kline/kline_geometry.h"
#include "data/quote_store.h"
#include "formula/records/formular_content.h"
#include "platform/paint/dc.h"
#include "ui/controls/log_font.h"
#include "ui/grid/grid_kept_text.h"

#include <QPainter>

#include <functional>

using namespace time_sharing_test;
using time_sharing_paint::MinuteX;

namespace {

QColor Qc(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
QColor Role(ChartColourRole role) { return Qc(ChartRoleColour(role)); }
QColor ChartColour(int i) { return Qc(GetConfig()->m_colors[size_t(i)]); }

int Count(const QImage& image, const QRect& area, const std::function<bool(QColor)>& match)
{
    int n = 0;
    const QRect r = area & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += match(image.pixelColor(x, y)) ? 1 : 0;
    return n;
}
int Count(const QImage& image, const QRect& area, const QColor& colour)
{
    return Count(image, area, [&](QColor c) { return c == colour; });
}

class TimeSharingPaintTest : public TimeSharingChartTest {
protected:
    void TearDown() override
    {
        for (int option : {286, 290})
            GetConfig()->SetDisplayOption(option, 1);
        GetConfig()->SetDisplayOption(292, 0);
        TimeSharingChartTest::TearDown();
    }

    // One day: previous close 10.00, 30 minutes from 10.00 up 0.02 a minute,
    // volumes 1, 2, 3; two decimals, the price pane from 9 to 11, no quote.
    CFenShiWnd& TenDollarChart(int width = kWidth, int panes = 1)
    {
        ReceiveDay(kGold, kToday, 10.0f, 30, 10.0f, 0.02f);
        CFenShiWnd& c = AddChart(width);
        c.SetProduct(kGold, true);
        c.SetActive(true);
        for (int pane = 1; pane < panes; ++pane)
            c.SetPaneVisible(pane, 1);
        c.m_nDigits = 2;
        c.m_stack[0].minValue = 9.0;
        c.m_stack[0].maxValue = 11.0;
        c.m_bQuoteValid = false;
        return c;
    }
    // A sub-pane 1 with a named holder and its value range.
    static ChartIndicator& SubPane(CFenShiWnd& c, const QString& name, double lo, double hi)
    {
        ChartIndicator& sub = c.m_subIndicators[0];
        sub.name = name;
        sub.ClearLines();
        c.m_stack[1].minValue = lo;
        c.m_stack[1].maxValue = hi;
        return sub;
    }
    static void SetQuote(CFenShiWnd& c, float last, float ask, float bid)
    {
        c.m_quote.SetF(quote_record::kLast, last);
        c.m_quote.SetF(quote_record::kSell, ask);
        c.m_quote.SetF(quote_record::kBuy, bid);
        c.m_bQuoteValid = true;
    }
    static int Y(const CFenShiWnd& c, double v, int pane = 0)
    {
        return kline_geometry::RoundFloat(float(c.PriceToY(float(v), pane)));
    }
    // Layer 0 painted into `base` (black when none), clipped as the host
    // clips a dirty rectangle.
    static QImage Paint(CFenShiWnd& c, const paint::Rect* clip = nullptr, QImage base = {})
    {
        if (base.isNull()) {
            base = QImage(c.m_nWidth, c.m_nHeight, QImage::Format_RGB32);
            base.fill(Qt::black);
        }
        QPainter painter(&base);
        paint::Dc dc(&painter);
        if (clip)
            dc.SetClipRect(*clip);
        c.OnDraw(0, &dc);
        painter.end();
        return base;
    }
};

}  // namespace

TEST_F(TimeSharingPaintTest, ThePricePaneShowsElevenRowsWithTheirLabelsAndBothLines)
{
    CFenShiWnd& c = TenDollarChart();
    const QImage image = Paint(c);
    const int mode = GetUserUsageHabit()->m_nUpDownColorMode;
    const QColor tones[3] = {Qc(GetColorManager()->GetDownColor(mode)), Role(ChartColourRole::Flat),
                             Qc(GetColorManager()->GetUpColor(mode))};
    for (const auto& row : time_sharing_paint::PlanPriceGrid(10.0f, 9.0, 11.0, 2)) {
        SCOPED_TRACE(row.left.toStdString());
        const int y = Y(c, row.value);
        EXPECT_EQ(image.pixelColor(kWidth - 70, y), row.tone == 0 ? Qc(0x474747) : ChartColour(2));
        EXPECT_GT(Count(image, QRect(0, y - 7, 63, 15), tones[row.tone + 1]), 0);           // left label
        EXPECT_GT(Count(image, QRect(kWidth - 62, y - 7, 62, 15), tones[row.tone + 1]), 0);  // right label
    }
    // Lines through every minute, the average over the price where they meet.
    for (int i : {10, 20}) {
        SCOPED_TRACE(i);
        const UptrendItem& point = *c.m_shownPoints[size_t(i)];
        EXPECT_EQ(image.pixelColor(MinuteX(i, c.m_dPixelsPerMinute), Y(c, point.price)), Role(ChartColourRole::PriceLine));
        EXPECT_EQ(image.pixelColor(MinuteX(i, c.m_dPixelsPerMinute), Y(c, point.avgPrice)),
                  Role(ChartColourRole::AverageLine));
    }

    // A previous close of 0 has no grid and no labels; the lines stay.
    c.m_fPrevClose = 0.0f;
    const QImage bare = Paint(c);
    EXPECT_EQ(Count(bare, bare.rect(), Qc(0x474747)), 0);
    for (const QColor& tone : tones)
        EXPECT_EQ(Count(bare, QRect(0, 0, 63, kHeight), tone), 0);
    EXPECT_GT(Count(bare, bare.rect(), Role(ChartColourRole::PriceLine)), 0);
}

TEST_F(TimeSharingPaintTest, AskAndBidTagsNeedOption290WhileTheirDottedLinesDoNot)
{
    CFenShiWnd& c = TenDollarChart();
    SetQuote(c, 10.5f, 10.7f, 10.3f);
    const QColor fill = ChartColour(20);
    const QColor dotted = Role(ChartColourRole::LastPriceLine);
    const QRect plot(66, 0, kWidth - 132, kHeight);
    const QRect rightAxis(kWidth - 62, 0, 62, kHeight);
    for (int right : {1, 0}) {
        for (int shown : {1, 0}) {
            SCOPED_TRACE(testing::Message() << "286=" << right << " 290=" << shown);
            GetConfig()->SetDisplayOption(286, right);
            GetConfig()->SetDisplayOption(290, shown);
            const QImage image = Paint(c);
            EXPECT_EQ(Count(image, plot, fill) > 0, shown == 1);
            EXPECT_GT(Count(image, rightAxis, fill), 0);  // the last price's tag
            for (float v : {10.5f, 10.7f, 10.3f})
                EXPECT_GT(Count(image, QRect(66, Y(c, v), kWidth - 132, 1), dotted), 0) << v;
            if (shown && right == 0) {  // the bid tag at the left edge, below its line
                EXPECT_GT(Count(image, QRect(66, Y(c, 10.3f) + 2, 30, 12), fill), 0);
            }
        }
    }

    // A last price on the top row: its tag moved down into the plot.
    GetConfig()->SetDisplayOption(290, 0);
    SetQuote(c, 11.0f, 11.0f, 11.0f);
    const QImage top = Paint(c);
    const int plotTop = c.GetPlotTop(0);
    EXPECT_EQ(Count(top, QRect(kWidth - 62, 0, 62, plotTop), fill), 0);
    EXPECT_GT(Count(top, QRect(kWidth - 62, plotTop, 62, 14), fill), 0);

    // No valid quote: no dotted lines and no tags.
    c.m_bQuoteValid = false;
    EXPECT_EQ(Count(Paint(c), QRect(0, 0, kWidth, kHeight), dotted), 0);
}

TEST_F(TimeSharingPaintTest, VolumeAndAmountBarsStandOnTheZeroRowFromEachMinutesOwnValue)
{
    CFenShiWnd& c = TenDollarChart(3014, 2);  // two pixels a minute
    ASSERT_DOUBLE_EQ(c.m_dPixelsPerMinute, 2.0);
    const QColor bar = Qc(0x00C0C0);

    // VOL without outputs: a bar per minute from its volume to the zero row.
    SubPane(c, QStringLiteral("VOL"), 0.0, 3.0);
    QImage image = Paint(c);
    const int zero = Y(c, 0.0, 1);
    for (int i : {4, 5, 12}) {
        SCOPED_TRACE(i);
        const int x = MinuteX(i, 2.0);
        const int top = Y(c, c.m_shownPoints[size_t(i)]->volume, 1);
        EXPECT_EQ(image.pixelColor(x, top), bar);
        EXPECT_EQ(image.pixelColor(x, zero - 1), bar);
        EXPECT_NE(image.pixelColor(x, top - 1), bar);
        EXPECT_NE(image.pixelColor(x + 1, top), bar);
    }

    // AMOUNT: volume times the running average, not times the price.
    SubPane(c, QStringLiteral("AMOUNT"), 29.0, 32.0);
    image = Paint(c);
    int i = 20;
    while (i < 29 && c.m_shownPoints[size_t(i)]->volume < 2.5f)
        ++i;
    const UptrendItem& p = *c.m_shownPoints[size_t(i)];  // volume 3, price 0.2 over the average
    ASSERT_FLOAT_EQ(p.volume, 3.0f);
    const int x = MinuteX(i, 2.0);
    EXPECT_EQ(image.pixelColor(x, Y(c, p.volume * p.avgPrice, 1)), bar);
    EXPECT_NE(image.pixelColor(x, Y(c, p.volume * p.price, 1)), bar);
}

TEST_F(TimeSharingPaintTest, FormulaLinesFollowTheirStylesAndTheirTitleButtons)
{
    CFenShiWnd& c = TenDollarChart(3014, 2);
    ChartIndicator& sub = SubPane(c, QStringLiteral("X"), -1.0, 1.0);
    std::vector<double> alternating, rising, flat(30, 0.5);
    for (int i = 0; i < 30; ++i) {
        alternating.push_back(i % 2 ? -1.0 : 1.0);
        rising.push_back(-1.0 + i / 15.0);
    }
    SetLine(sub, 0, alternating, 6, kLineCurve, 0x112233);  // colorstick
    SetLine(sub, 1, rising, 0, kLineCurve, 0x445566);       // MA1: button 1
    IndicatorLine& sticks = SetLine(sub, 2, std::vector<double>(30, -0.8), 0, kLineSticks, 0x778899);
    sticks.value.points = {{4, 0.8}, {8, 0.8}};
    sticks.value.stickWidths = new float[30];
    std::fill(sticks.value.stickWidths, sticks.value.stickWidths + 30, 0.5f);
    SetLine(sub, 3, flat, 0, kLineCurve, 0xAABBCC);  // MA2: button 2
    SetLine(sub, 4, flat, 2, kLineCurve, 0xCCBBAA);  // stick: not drawn here

    const QRect pane(66, c.GetPaneOrigin(1), 200, c.m_stack[1].height);
    const auto paint = [&](std::vector<uint8_t> pressed) {
        c.m_stack[1].buttons.assign(pressed.size(), PaneTitleButton{});
        for (size_t b = 0; b < pressed.size(); ++b)
            c.m_stack[1].buttons[b].pressed = pressed[b];
        return Paint(c);
    };
    // Colour sticks alternate chart colours [8] and [9] from the zero row.
    QImage image = paint({});
    for (int i : {6, 7}) {
        SCOPED_TRACE(i);
        const int x = MinuteX(i, 2.0);
        EXPECT_EQ(image.pixelColor(x, Y(c, alternating[size_t(i)], 1)), ChartColour(i % 2 ? 9 : 8));
        EXPECT_EQ(image.pixelColor(x, Y(c, alternating[size_t(i)] / 4, 1)), ChartColour(i % 2 ? 9 : 8));
    }
    // A stick box of width 0.5 is one pixel wide, between its two values.
    const int mid = Y(c, 0.3, 1);
    EXPECT_EQ(image.pixelColor(MinuteX(4, 2.0), mid), Qc(0x778899));
    EXPECT_NE(image.pixelColor(MinuteX(4, 2.0) + 1, mid), Qc(0x778899));
    EXPECT_NE(image.pixelColor(MinuteX(4, 2.0) - 1, mid), Qc(0x778899));
    EXPECT_EQ(Count(image, pane, Qc(0xCCBBAA)), 0);

    // Buttons 1 to 4 belong to the colour sticks, MA1, MA2 and the stick
    // style: the stick line has none of its own. Missing buttons paint
    // every line; a released one hides its line only.
    const struct {
        std::vector<uint8_t> pressed;
        bool ma1, ma2;
    } cases[] = {{{}, true, true}, {{1, 1, 1, 0}, true, false}, {{1, 1, 0, 1}, false, true}, {{1, 1, 1}, true, true}};
    for (const auto& t : cases) {
        SCOPED_TRACE(t.pressed.size());
        image = paint(t.pressed);
        EXPECT_EQ(Count(image, pane, Qc(0x445566)) > 0, t.ma1);
        EXPECT_EQ(Count(image, pane, Qc(0xAABBCC)) > 0, t.ma2);
        EXPECT_GT(Count(image, pane, Qc(0x778899)), 0);
    }
}

TEST_F(TimeSharingPaintTest, SubPaneRowsStandAtTheRecordsLevelsElseAtTheRangesEndsAndMiddle)
{
    time_sharing_fixture::InstallFormulas();
    auto f = CFormularContent::CreateObject();
    f->name = QStringLiteral("LEVELS");
    const float levels[7] = {20.0f, 50.0f, 80.0f, -1e30f, 0.0f, 0.0f, 0.0f};
    std::copy(std::begin(levels), std::end(levels), f->fixed.lineLevels);
    GetData()->KLineData().AddFormular(std::move(f));
    CFenShiWnd& c = TenDollarChart(kWidth, 2);
    const QColor grid = ChartColour(2);
    const int x = kWidth - 70;
    const struct {
        const char* name;
        std::vector<double> rows, not_;
    } cases[] = {
        {"LEVELS", {20, 50, 80}, {0, 60, 120}},
        {"NONE", {0, 60, 120}, {20, 50, 80}},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        SubPane(c, QString::fromLatin1(t.name), 0.0, 120.0);
        const QImage image = Paint(c);
        for (double v : t.rows)
            EXPECT_EQ(image.pixelColor(x, Y(c, v, 1)), grid) << v;
        for (double v : t.not_)
            EXPECT_NE(image.pixelColor(x, Y(c, v, 1)), grid) << v;
    }
}

TEST_F(TimeSharingPaintTest, Option292SmoothsPlainLinesOnlyWithColoursBetweenLineAndBackground)
{
    CFenShiWnd& c = TenDollarChart(3014, 2);
    ChartIndicator& sub = SubPane(c, QStringLiteral("X"), -1.0, 1.0);
    std::vector<double> rising;
    for (int i = 0; i < 30; ++i)
        rising.push_back(-1.0 + i / 15.0);
    const QRect pane(66, c.GetPaneOrigin(1) + 13, 200, c.m_stack[1].height - 19);
    const QColor line = Qc(0xFFFFFF);
    const auto between = [&](QColor p) { return p != Qt::black && p != line && p != ChartColour(0) && p != ChartColour(2); };
    for (int style : {0, 4}) {
        sub.ClearLines();
        SetLine(sub, 0, rising, style, kLineCurve, 0xFFFFFF);
        for (int aa : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "style " << style << " aa " << aa);
            GetConfig()->SetDisplayOption(292, aa);
            const QImage image = Paint(c);
            EXPECT_GT(Count(image, pane, line), 0);
            EXPECT_EQ(Count(image, pane, between) > 0, style == 0 && aa == 1);
        }
    }
}

TEST_F(TimeSharingPaintTest, AClippedRepaintGivesThePixelsOfAFullOne)
{
    time_sharing_fixture::InstallFormulas();
    ReceiveDay(kGold, kToday, 10.0f, 1200, 10.0f, 0.0007f);
    CFenShiWnd& c = AddChart();
    c.m_subIndicators[0].name = QStringLiteral("VOL");
    c.m_subIndicators[1].name = QStringLiteral("MACD");
    c.SetPaneVisible(1, 1);
    c.SetPaneVisible(2, 1);
    c.SetProduct(kGold, true);
    c.SetActive(true);
    c.SetIndicator(QStringLiteral("MA"));
    ASSERT_EQ(c.m_subIndicators[1].LineCount(), 3);
    ASSERT_EQ(c.m_mainIndicators.size(), 1u);
    SetQuote(c, 10.4f, 10.45f, 10.35f);
    QImage white(kWidth, kHeight, QImage::Format_RGB32);
    white.fill(Qt::white);
    const paint::Rect rects[] = {
        {300, 0, 340, kHeight},           // a column through every pane
        {301, 40, 302, 300},              // one pixel wide
        {kWidth - 120, 0, kWidth, 120},   // the tags and the right axis
        {0, 200, 200, kHeight},           // left axis, sub-panes and the time axis
        {640, 350, 900, 420},             // a box inside the sub-panes
    };
    for (int aa : {0, 1}) {
        GetConfig()->SetDisplayOption(292, aa);
        const QImage full = Paint(c);
        for (const paint::Rect& r : rects) {
            SCOPED_TRACE(testing::Message() << "aa " << aa << " rect " << r.left << "," << r.top);
            const QImage part = Paint(c, &r, white);
            EXPECT_TRUE(part.copy(r.ToQRect()) == full.copy(r.ToQRect()));
        }
    }
}

// The data box beside the cross cursor drawn from kept lines and pictures
// leaves the pixels of drawing its texts: on the first paint (texts drawn),
// the second (pictures made) and the third (pictures copied), under a clip
// that cuts rows, for texts that overhang their row and one wider than
// the box.
namespace {


QImage DrawInfoBoxImage(const std::vector<CursorInfoItem>& items, const QFont& font, const GridKeptText* kept,
               const QRect& clip)
{
    QImage image(120, 260, QImage::Format_RGB32);
    image.fill(0x203040);
    QPainter painter(&image);
    if (!clip.isNull())
        painter.setClipRect(clip);
    paint::Dc dc(&painter);
    DrawCursorInfoBox(&dc, font, 15, QPoint(10, 4), 65, items, kept);
    return image;
}

TEST(CursorInfoBox, KeptTextsGiveTheDrawnPixels)
{
    const std::vector<CursorInfoItem> items = {
        {QStringLiteral("时间"), RGB(255, 255, 255)},     {QStringLiteral("14:37"), RGB(255, 255, 0)},
        {QStringLiteral("2034.56"), RGB(255, 80, 80)},    {QStringLiteral("-0.25%"), RGB(0, 230, 0)},
        {QStringLiteral("gjpqy|"), RGB(200, 200, 200)},   {QStringLiteral("1,234,567,890.12"), RGB(0, 255, 255)},
        {QString(), RGB(255, 255, 255)},                  {QStringLiteral("VOL"), RGB(128, 128, 255)},
    };
    GridTextCache lines;
    GridPriceGlyphs glyphs;
    GridTextImageCache pictures;
    const GridKeptText kept{lines, glyphs, &pictures, true};
    for (const QFont& font : {FontFromLogFont(MakeLogFont(QStringLiteral("宋体"), 12, 400)),
                              FontFromLogFont(MakeLogFont(QStringLiteral("Arial"), 13, 700))}) {
        for (const QRect& clip : {QRect(), QRect(0, 27, 120, 40)}) {
            const QImage drawn = DrawInfoBoxImage(items, font, nullptr, clip);
            for (int round = 1; round <= 3; ++round) {
                const QImage got = DrawInfoBoxImage(items, font, &kept, clip);
                QString first;
                for (int y = 0; y < got.height() && first.isEmpty(); ++y)
                    for (int x = 0; x < got.width(); ++x)
                        if (got.pixel(x, y) != drawn.pixel(x, y)) {
                            first = QStringLiteral("%1,%2").arg(x).arg(y);
                            break;
                        }
                EXPECT_TRUE(first.isEmpty()) << font.family().toStdString() << " round " << round << " clipped "
                                             << !clip.isNull() << " first differing pixel " << first.toStdString();
            }
        }
    }
    EXPECT_GT(pictures.Size(), 0u);
}

}  // namespace

// A single line from kept lines is placed and clipped as the drawing layer
// draws it: inside its rectangle, cut by a rectangle too narrow or too
// short, centred, right or bottom aligned, unclipped, under the painter's
// clip, and drawn directly outside plain ASCII.
TEST(KeptLine, GivesTheDrawnPixelsPlacedAndClipped)
{
    constexpr uint32_t kLine = paint::DT_SINGLELINE;
    struct Case {
        const char* text;
        paint::Rect rect;
        uint32_t format;
    };
    const Case cases[] = {
        {"MACD(12,26,9)", {10, 10, 200, 23}, paint::DT_LEFT | paint::DT_VCENTER},
        {"MACD(12,26,9)", {10, 30, 50, 43}, paint::DT_LEFT | paint::DT_VCENTER},  // cut on the right
        {"gjpqy|(", {10, 50, 100, 58}, paint::DT_LEFT | paint::DT_VCENTER},       // cut above and below
        {"2034.56", {10, 70, 120, 90}, paint::DT_CENTER | paint::DT_VCENTER},
        {"-0.25%", {10, 95, 120, 115}, paint::DT_RIGHT | paint::DT_BOTTOM},
        {"10:31", {10, 120, 30, 126}, paint::DT_LEFT | paint::DT_NOCLIP | paint::DT_VCENTER},
        {"\xe6\x97\xb6\xe9\x97\xb4 VOL", {10, 135, 120, 150}, paint::DT_LEFT | paint::DT_VCENTER},
        {"", {10, 155, 120, 170}, paint::DT_LEFT | paint::DT_VCENTER},
    };
    intraday_paint::KeptLines kept;
    struct Restore {
        ~Restore() { intraday_paint::SetKeptLinesForTesting(true); }
    } restore;
    for (const QFont& font : {FontFromLogFont(MakeLogFont(QStringLiteral("宋体"), 12, 400)),
                              FontFromLogFont(MakeLogFont(QStringLiteral("Arial"), 15, 700))}) {
        for (const QRect& outer : {QRect(), QRect(0, 0, 40, 200)}) {
            const auto draw = [&] {
                QImage image(220, 180, QImage::Format_RGB32);
                image.fill(0x203040);
                QPainter painter(&image);
                if (!outer.isNull())
                    painter.setClipRect(outer);
                paint::Dc dc(&painter);
                dc.SelectFont(font);
                dc.SetBkMode(paint::TRANSPARENT);
                dc.SetTextColor(RGB(255, 220, 120));
                for (const Case& k : cases)
                    intraday_paint::DrawKeptLine(&dc, &kept, QString::fromUtf8(k.text), k.rect, k.format | kLine);
                return image;
            };
            intraday_paint::SetKeptLinesForTesting(false);
            const QImage drawn = draw();
            intraday_paint::SetKeptLinesForTesting(true);
            for (int round = 1; round <= 2; ++round) {
                const QImage got = draw();
                for (const Case& k : cases) {
                    const QRect row(0, k.rect.top, got.width(), k.rect.Height());
                    EXPECT_TRUE(got.copy(row) == drawn.copy(row))
                        << font.family().toStdString() << " " << k.text << " clipped " << !outer.isNull()
                        << " round " << round;
                }
                EXPECT_TRUE(got == drawn);
            }
        }
    }
    EXPECT_EQ(kept.Size(), 10u);  // five ASCII texts in two fonts
}
