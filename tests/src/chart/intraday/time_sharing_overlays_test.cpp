// What follows the cursor on the time-sharing chart and what a quote tick
// repaints: the data box's entries, the value and time labels, the box
// moving out of the pointer's way, the picked formula's marks, the
// sub-pane title buttons, and a tick's partial repaint against a full one.
#include "tests/src/chart/intraday/time_sharing_input_fixture.h"

#include "app/color/color_manager.h"
#include "app/lang/lang_public.h"
#include "chart/kline/chart_colour_roles.h"
#include "data/price_format.h"
#include "data/quote_store.h"

#include <QDateTime>
#include <QPainter>

using namespace time_sharing_test;

namespace {

class TimeSharingOverlayTest : public TimeSharingInputFixture {
protected:
    // The data box's texts after the pointer went to x over the price pane
    // with the cross cursor on.
    QStringList InfoTexts(CFenShiWnd& c, int x)
    {
        c.m_bCrossCursor = true;
        Move(QPoint(x, c.GetPlotTop(0) + 40));
        c.BuildCursorInfo();
        QStringList texts;
        for (const CursorInfoItem& item : c.m_cursorInfo)
            texts << item.text;
        return texts;
    }
    static paint::Rect InfoBox(CFenShiWnd& c)
    {
        std::vector<paint::Rect> rects;
        c.InvalidateCursorInfo(rects);
        return rects.empty() ? paint::Rect() : rects.front();
    }
};

}  // namespace

TEST_F(TimeSharingOverlayTest, TheDataBoxListsTheMinuteByProductKind)
{
    CFenShiWnd& c = LinkedChart(60);
    const int x = c.BarToX(10);
    const int m = c.XToMinute(x);  // minutes are narrower than a pixel
    const UptrendItem& minute = *c.m_shownPoints[size_t(m)];
    struct Case {
        int kind;
        int count;
        int amountLabel;  // 0: none
    };
    GetLangPublic()->SetLanguage(0);
    ASSERT_NE(LoadLangString(6106), LoadLangString(6107));
    for (const Case k : {Case{1, 16, 6106}, Case{2, 16, 6107}, Case{3, 16, 6107}, Case{4, 10, 0}, Case{8, 10, 0},
                         Case{5, 16, 6106}}) {
        SCOPED_TRACE(k.kind);
        c.m_days.days[0].marketKey[2] = uint8_t(k.kind);
        const QStringList texts = InfoTexts(c, x);
        ASSERT_EQ(texts.size(), k.count);
        EXPECT_EQ(texts[0], LoadLangString(6103));
        EXPECT_EQ(texts[2], LoadLangString(6020));
        EXPECT_EQ(texts[3], QDateTime::fromSecsSinceEpoch(minute.time, Qt::UTC).toString(QStringLiteral("hh:mm")));
        EXPECT_EQ(texts[5], FormatPrice(minute.price, c.m_nDigits, false));
        EXPECT_EQ(texts[9], QString::asprintf("%.2f%%", (double(minute.price) - c.m_fPrevClose) * 100.0 / c.m_fPrevClose));
        if (k.amountLabel) {
            EXPECT_EQ(texts[14], LoadLangString(k.amountLabel));
        }
    }
    // No previous close: no change in percent, in the plain colour.
    c.m_fPrevClose = 0.0f;
    c.BuildCursorInfo();
    EXPECT_EQ(c.m_cursorInfo[9].text, QStringLiteral("---"));
    EXPECT_EQ(c.m_cursorInfo[9].colour, GetColorManager()->GetColor(CLR_CHART_2));

    // Off the plot or past the shown minutes the list is empty.
    Move(QPoint(30, c.GetPlotTop(0) + 40));
    EXPECT_TRUE(c.m_cursorInfo.empty());
    ASSERT_LT(c.XToMinute(kWidth - 70), 1440);
    ASSERT_GT(c.XToMinute(kWidth - 70), int(c.m_shownPoints.size()));
    Move(QPoint(kWidth - 70, c.GetPlotTop(0) + 40));
    EXPECT_TRUE(c.m_cursorInfo.empty());
}

TEST_F(TimeSharingOverlayTest, LabelsStayInsideThePlotAndTheChart)
{
    ReceiveDays(kGold, 2, 1440);
    CFenShiWnd& c = LinkedChart(1440, 0, 2);
    ASSERT_EQ(c.m_nDaysLoaded, 2);
    const QFontMetrics axis(c.AxisFont());
    // Near the price pane's top the value label is pushed down onto it.
    Move(QPoint(400, c.GetPlotTop(0) + 2));
    std::vector<paint::Rect> rects;
    c.InvalidateCursorLabels(rects);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0].top, c.GetPlotTop(0));
    EXPECT_EQ(rects[0].left, kWidth - 62);
    EXPECT_EQ(rects[1].left, 400);
    EXPECT_EQ(rects[1].top, c.m_stack.TimeAxisTop());

    // Near the right edge the time label, its 5 pixels of padding too, ends at the chart's.
    Move(QPoint(kWidth - 67, c.GetPlotTop(0) + 40));
    rects.clear();
    c.InvalidateCursorLabels(rects);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[1].right, kWidth);
    const QString time = QDateTime::fromSecsSinceEpoch(c.m_shownPoints[size_t(c.XToMinute(kWidth - 67))]->time, Qt::UTC)
                             .toString(QStringLiteral("MM/dd hh:mm"));
    EXPECT_EQ(rects[1].Width(), axis.horizontalAdvance(time) + 5) << "several days: the date too";

    // The labels follow without the cross cursor; lines and box need it.
    c.m_bCrossCursor = false;
    const QImage off = Layer0();  // composes every layer
    m_host->grab(QRect(0, 0, 1, 1));
    VirtualLayerInfo info;
    m_host->GetLayerInfo(2, &info);
    const QImage top(info.pixels, info.width, info.height, QImage::Format_RGB32);
    EXPECT_NE(top.pixelColor(kWidth - 3, c.m_stack.TimeAxisTop() + 7), off.pixelColor(kWidth - 3, c.m_stack.TimeAxisTop() + 7))
        << "the time label stands on layer 2";
    EXPECT_TRUE(InfoBox(c).IsEmpty());
}

TEST_F(TimeSharingOverlayTest, APointerMoveRepaintsLayerTwoAsAFullRepaintWould)
{
    // A move repaints the labels' boxes where they stood and stand, and the
    // cross lines: nothing of the old labels may stay behind.
    ReceiveDays(kGold, 2, 1440);
    CFenShiWnd& c = LinkedChart(1440, 1, 2);
    ASSERT_EQ(c.m_nDaysLoaded, 2);
    ASSERT_TRUE(c.m_stack[1].visible);
    c.m_bCrossCursor = true;
    // Shown, a grab repaints only what is marked (hidden, each grab resizes).
    m_host->setAttribute(Qt::WA_DontShowOnScreen);
    m_host->show();
    const auto layer2 = [&] {
        m_host->grab(QRect(0, 0, 1, 1));
        VirtualLayerInfo info;
        m_host->GetLayerInfo(2, &info);
        return QImage(info.pixels, info.width, info.height, QImage::Format_RGB32).copy(0, 0, kWidth, kHeight);
    };
    Move(QPoint(300, c.GetPlotTop(0) + 40));
    layer2();
    const int axis = c.m_stack.TimeAxisTop();
    const QPoint moves[] = {
        {700, c.GetPlotTop(0) + 90},  // along the plot
        {701, c.GetPlotTop(0) + 2},   // the value label pushed down onto the plot
        {kWidth - 67, axis - 2},      // the time label held at the chart's right edge
        {400, c.GetPlotTop(1) + 20},  // into a sub-pane: its value label
        {30, c.GetPlotTop(0) + 40},   // off the plot: the labels go
        {500, c.GetPlotTop(0) + 60},  // and come back
    };
    for (const QPoint& at : moves) {
        Move(at);
        const QImage partial = layer2();
        m_host->InvalidateVirtualWnd(2, &c);
        EXPECT_TRUE(partial == layer2()) << at.x() << "," << at.y();
    }
}

TEST_F(TimeSharingOverlayTest, TheDataBoxJumpsToTheOtherSideWhenThePointerReachesIt)
{
    CFenShiWnd& c = LinkedChart(1440);
    c.m_bCrossCursor = true;
    const int y = c.GetPlotTop(0) + 40;
    struct Step {
        int x;
        int boxLeft;
    };
    for (const Step s : {Step{300, 66}, Step{132, 66}, Step{131, kWidth - 131}, Step{400, kWidth - 131},
                         Step{kWidth - 132, kWidth - 131}, Step{kWidth - 131, 66}}) {
        Move(QPoint(s.x, y));
        EXPECT_EQ(InfoBox(c).left, s.boxLeft) << s.x;
    }
    // The box is painted where it was reported.
    const QImage composed = m_host->grab(QRect(0, 0, kWidth, kHeight)).toImage();
    const COLORREF fill = ChartRoleColour(ChartColourRole::InfoFill);
    const auto filled = [&](int left) {
        int n = 0;
        for (int y = c.GetPaneOrigin(0) + 1; y < c.GetPaneOrigin(0) + 100; ++y)
            for (int x = left + 1; x < left + 64; ++x)
                n += composed.pixelColor(x, y) == QColor(GetRValue(fill), GetGValue(fill), GetBValue(fill)) ? 1 : 0;
        return n;
    };
    EXPECT_GT(filled(66), 3000);
    EXPECT_LT(filled(kWidth - 131), 100);
}

TEST_F(TimeSharingOverlayTest, MarksStandOnEveryTwentiethMinuteTimesTheDayStep)
{
    // One day keeps minutes apart; the step is the same up to ten days.
    CFenShiWnd& c = LinkedChart(60, 1);
    ASSERT_GT(c.m_dPixelsPerMinute, 0.5);
    c.m_nSelectedSubPane = 1;
    c.SetIndicator(QStringLiteral("FLAT"));  // 50, 0 and 100 on every minute
    c.m_nPickedPane = 1;
    c.m_pPickedIndicator = &c.m_subIndicators[0];
    const COLORREF mark = ChartRoleColour(ChartColourRole::SelectionMark);
    const auto marked = [&](int m) {
        const QImage image = (c.m_pHost->InvalidateVirtualWnd(0, &c), Layer0());
        const QColor at = image.pixelColor(c.BarToX(m) + 1, Y(c, 50.0, 1) + 1);
        return at == QColor(GetRValue(mark), GetGValue(mark), GetBValue(mark));
    };
    for (int m : {0, 20, 40, 160})
        EXPECT_TRUE(marked(m)) << m;
    for (int m : {10, 30, 170})
        EXPECT_FALSE(marked(m)) << m;
    // Over more than ten days (s = 2) every fortieth.
    c.m_nDaysLoaded = 12;
    EXPECT_TRUE(marked(40));
    EXPECT_FALSE(marked(20));
    EXPECT_TRUE(marked(80));
    c.m_nDaysLoaded = 1;
}

TEST_F(TimeSharingOverlayTest, SubPaneTitleButtonsFollowTheFormula)
{
    CFenShiWnd& c = LinkedChart(60, 2);
    const std::vector<PaneTitleButton>& buttons = c.m_stack[2].buttons;
    ASSERT_EQ(buttons.size(), 4u);
    const QFontMetrics title(c.TitleFont());
    const int nameRight = 66 + title.horizontalAdvance(QStringLiteral("MACD(12,26,9)")) + 10;
    EXPECT_EQ(buttons[0].right, nameRight);
    EXPECT_EQ(buttons[0].top, c.GetPaneOrigin(2) - 2);
    EXPECT_EQ(buttons[0].parameter, 1);
    for (size_t k = 1; k < buttons.size(); ++k) {
        EXPECT_EQ(buttons[k].left, nameRight + int(k - 1) * 100) << k;
        EXPECT_EQ(buttons[k].right, kWidth - 66);
        EXPECT_EQ(buttons[k].parameter, 0);
    }
    // The pointer over a value button frames that one only.
    Move(QPoint(buttons[2].left + 5, buttons[2].top + 6));
    for (size_t k = 0; k < buttons.size(); ++k)
        EXPECT_EQ(buttons[k].hover, k == 2 ? 1 : 0) << k;
    Move(QPoint(300, c.GetPlotTop(0) + 40));
    EXPECT_EQ(buttons[2].hover, 0);

    // The titles' texts repaint when a move changes the minute they show:
    // with the cross cursor on, not without it (the last minute's values);
    // past the texts the strip stays. (Away from the vertical cross line,
    // which runs through every strip.)
    const paint::Rect macdValues(buttons[1].left + 14, buttons[1].top, buttons[1].left + 40, buttons[1].bottom);
    const paint::Rect pastTexts(kWidth - 300, buttons[1].top, kWidth - 200, buttons[1].bottom);
    ASSERT_LT(buttons[3].left + 120, pastTexts.left);
    for (const bool cross : {true, false}) {
        c.m_bCrossCursor = cross;
        Move(QPoint(300, c.GetPlotTop(0) + 40));
        m_host->grab(QRect(0, 0, 1, 1));
        Move(QPoint(c.BarToX(c.XToMinute(300) + 3), c.GetPlotTop(0) + 40));
        EXPECT_EQ(m_host->IsLayerRectDirty(2, macdValues), cross) << cross;
        EXPECT_FALSE(m_host->IsLayerRectDirty(2, pastTexts)) << cross;
    }

    // A formula missing from the list has no buttons.
    c.m_subIndicators[1].name = QStringLiteral("GONE");
    c.LayoutSubPaneTitle(&c.m_subIndicators[1], 2, true);
    EXPECT_TRUE(buttons.empty());
}

TEST_F(TimeSharingOverlayTest, ATickRepaintsOnlyWhatChangedWithTheFullRepaintsPixels)
{
    // The store fills the minutes up to the server's (10:31) with no
    // volume, so a little more in the newest keeps VOL's range.
    CFenShiWnd& c = LinkedChart(31, 2);
    c.UpdateData(kGold, false);  // the first notice computes the sub-panes again
    c.m_bCrossCursor = true;
    Move(QPoint(c.BarToX(12), c.GetPlotTop(0) + 40));
    m_host->grab();
    std::vector<uint8_t> quote(quote_record::kSize, 0);
    quote_record::PutU32(quote.data(), quote_record::kCodeId, uint32_t(kGold));
    quote_record::PutU32(quote.data(), quote_record::kTime, kToday + 3600);
    ASSERT_TRUE(GetData()->MarketData().SaveOneMarket(kGold, quote.data(), quote.size(), 1));  // the page's record
    const auto tick = [&](float last, float volume) {
        const UptrendItem& newest = *c.m_shownPoints.back();
        quote_record::PutF(quote.data(), quote_record::kLast, last);
        quote_record::PutF(quote.data(), quote_record::kSell, last + 0.02f);
        quote_record::PutF(quote.data(), quote_record::kBuy, last - 0.02f);
        quote_record::PutF(quote.data(), quote_record::kCurrentVolume, volume);
        quote_record::PutU32(quote.data(), quote_record::kTime, newest.time - 30);
        ASSERT_TRUE(GetData()->MarketData().SaveOneMarket(kGold, quote.data(), quote.size(), 2));
        c.UpdateData(kGold, false);
    };
    const QRect chart(0, 0, kWidth, kHeight);
    const paint::Rect left(70, c.GetPlotTop(1) + 5, 90, c.GetPlotTop(1) + 15);  // old VOL bars

    const float price = c.m_shownPoints.back()->price;
    const size_t minutes = c.m_shownPoints.size();
    tick(price - 0.05f, 0.25f);  // inside the range
    ASSERT_EQ(c.m_shownPoints.size(), minutes);
    EXPECT_FALSE(m_host->IsLayerRectDirty(0, left)) << "the old minutes stay";
    const int newest = c.BarToX(int(minutes) - 1);
    EXPECT_TRUE(m_host->IsLayerRectDirty(0, paint::Rect(newest, left.top, newest + 1, left.bottom)));
    const paint::Rect pastNewest(newest + 8, left.top, kWidth - 70, left.bottom);
    EXPECT_FALSE(m_host->IsLayerRectDirty(0, pastNewest)) << "nothing of a minute reaches the plot's right";
    const QImage partial = m_host->grab(chart).toImage();
    m_host->InvalidateVirtualWnd(0, &c);
    const QImage full = m_host->grab(chart).toImage();
    EXPECT_TRUE(partial == full) << "the partial repaint differs from a full one";

    // A drawn object may follow the data anywhere: the columns then run to
    // the plot's right edge.
    m_managers[0].items.emplace_back();
    tick(price - 0.04f, 0.0f);
    EXPECT_FALSE(m_host->IsLayerRectDirty(0, left));
    EXPECT_TRUE(m_host->IsLayerRectDirty(0, pastNewest));
    m_managers[0].items.clear();
    m_host->grab(chart);

    // A price far off moves the range: everything repaints.
    tick(price + 40.0f, 0.25f);
    EXPECT_TRUE(m_host->IsLayerRectDirty(0, left));
}

TEST_F(TimeSharingOverlayTest, KeptTitlesTagsAndLabelsGiveTheDrawnPixels)
{
    // The titles, tags and axis labels come from kept lines: the pixels of
    // drawing each text, on the paint that lays them out and the next that
    // finds them kept, whole and through a clip that cuts the texts.
    CFenShiWnd& c = LinkedChart(1440, 2);
    c.m_quote.SetF(quote_record::kLast, c.m_shownPoints.back()->price);
    c.m_quote.SetF(quote_record::kSell, c.m_shownPoints.back()->price + 0.05f);
    c.m_quote.SetF(quote_record::kBuy, c.m_shownPoints.back()->price - 0.05f);
    c.m_bQuoteValid = true;
    c.m_bCrossCursor = true;
    struct Restore {
        ~Restore() { intraday_paint::SetKeptLinesForTesting(true); }
    } restore;
    const auto paint = [&](const paint::Rect* clip) {
        QImage image(kWidth, kHeight, QImage::Format_RGB32);
        image.fill(0x102030);
        QPainter painter(&image);
        paint::Dc dc(&painter);
        if (clip)
            dc.SetClipRect(*clip);
        c.OnDraw(0, &dc);
        c.OnDraw(2, &dc);
        return image;
    };
    const std::vector<PaneTitleButton>& macd = c.m_stack[2].buttons;
    ASSERT_EQ(macd.size(), 4u);
    const int titleMiddle = (macd[1].top + macd[1].bottom) / 2;
    const QPoint pointers[] = {
        {500, c.GetPlotTop(0) + 60},                // titles at the cursor's minute, both labels
        {kWidth - 70, c.GetPlotTop(2) + 20},        // a sub-pane's value label at the right edge
        {macd[2].left + 5, macd[2].top + 6},        // a framed title button
    };
    const paint::Rect clips[] = {
        {0, 0, kWidth, kHeight},
        {100, titleMiddle, kWidth, titleMiddle + 3},  // through the MACD title's texts
        {kWidth - 64, 0, kWidth, kHeight},           // the right axis with its labels and tags
    };
    for (const QPoint& at : pointers) {
        Move(at);
        for (const paint::Rect& clip : clips) {
            SCOPED_TRACE(testing::Message() << "pointer " << at.x() << "," << at.y() << " clip " << clip.left << ","
                                            << clip.top);
            intraday_paint::SetKeptLinesForTesting(false);
            const QImage drawn = paint(&clip);
            intraday_paint::SetKeptLinesForTesting(true);
            for (int round = 1; round <= 2; ++round)
                EXPECT_TRUE(paint(&clip) == drawn) << "round " << round;
        }
    }
    EXPECT_GT(c.m_keptLines.Size(), 10u);
}

TEST_F(TimeSharingOverlayTest, ASubPaneTitleLeavesNoPixelPastWhatItsRepaintCovers)
{
    // A strip's repaint stops at its texts' reach: at several minutes and
    // with a line unticked (its dashed text), nothing of the strip stands
    // past the rectangles it reports.
    CFenShiWnd& c = LinkedChart(60, 2);
    c.m_bCrossCursor = true;
    const ChartIndicator* macd = &c.m_subIndicators[1];
    std::vector<PaneTitleButton>& buttons = c.m_stack[2].buttons;
    ASSERT_EQ(buttons.size(), 4u);
    const QRgb background = 0xFF102030;
    for (const uint8_t pressed : {uint8_t(1), uint8_t(0)}) {
        buttons[3].pressed = pressed;
        for (const int x : {100, 300, 500, 700}) {
            Move(QPoint(x, c.GetPlotTop(0) + 40));
            QImage image(kWidth, kHeight, QImage::Format_RGB32);
            image.fill(background);
            {
                QPainter painter(&image);
                paint::Dc dc(&painter);
                c.PaintSubPaneTitle(&dc, macd, 2);
            }
            std::vector<paint::Rect> rects;
            c.InvalidateSubPaneTitle(rects, macd, 2);
            int reach = 0;
            for (const paint::Rect& r : rects)
                reach = std::max(reach, r.right);
            int inked = -1;
            for (int y = buttons[0].top; y < buttons[0].bottom; ++y)
                for (int col = 0; col < kWidth; ++col)
                    if (image.pixel(col, y) != background)
                        inked = std::max(inked, col);
            EXPECT_GT(inked, buttons[3].left + 14) << x << " pressed " << int(pressed);
            EXPECT_LT(inked, reach) << x << " pressed " << int(pressed);
        }
    }
}
