// The drawn-object properties dialog: the one-point form, times by chart
// period (also across a daylight-saving change), price texts, refused
// prices and the colour.
#include "dialogs/indicator/drawline_property_dialog.h"

#include "app/color/color_manager.h"
#include "platform/colorref_qcolor.h"
#include "tests/src/dialogs/indicator/dialogs_test_support.h"

#include <QDateEdit>
#include <QDateTime>
#include <QImage>
#include <QLineEdit>
#include <QTimeEdit>

#include <gtest/gtest.h>

namespace dialogs_test {
namespace {

// The tests build the dialog from a value record, work its widgets directly, and read the outcome
// from those widgets or, after a button press, from result() and Values(). The record made here is
// the common start, a two-point tool whose end lies three days after its begin, and a test changes
// only the fields it is about. PaintsIn covers what no widget can answer, namely text painted on
// the dialog itself. Language, time zone and colour picker are set by scope objects declared
// before the dialog under test, so they outlast it.
DrawPropertiesDialogValues TwoPointValues(int periodKind = 1)
{
    DrawPropertiesDialogValues v;
    v.tool = 0;
    v.beginTime = 1710466527;  // 2024-03-15 09:35:27 in Shanghai
    v.beginPrice = 1.25;
    v.endTime = v.beginTime + 3 * 86400;
    v.endPrice = 1.5;
    v.colour = 0x0000FF;
    v.periodKind = periodKind;
    return v;
}

// Whether any pixel of the rows differs from the dialog background.
bool PaintsIn(const QImage& image, const QRect& area)
{
    const QRgb back = platform::ToQColor(GetColorManager()->GetColor(CLR_DIALOG_BACK)).rgb();
    // QRect's bottom() and right() are the last row and column inside the area, so both loops
    // include them: a 60 by 10 area is read as exactly 600 pixels.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != back)
                return true;
    return false;
}

TEST(DrawlinePropertyDialogTest, OnePointToolsShowOnlyTheBeginPointInAShorterWindow)
{
    LanguageScope texts(2);
    const CDlgDrawlineProprety twoPoints(TwoPointValues());
    const int fullHeight = twoPoints.height();
    for (int tool : {1, 2, 20, 32, 0, 4, 33}) {
        SCOPED_TRACE(tool);
        DrawPropertiesDialogValues v = TwoPointValues();
        v.tool = tool;
        CDlgDrawlineProprety dialog(v);
        dialog.show();
        const bool onePoint = tool != 0 && tool != 4 && tool != 33;
        EXPECT_EQ(dialog.IsOnePoint(), onePoint);
        // isHidden() reports the widget's own state. A hidden picker keeps its geometry, which is
        // why the end date can still anchor the layout checks below in the one-point form.
        EXPECT_EQ(dialog.m_pEndDate->isHidden(), onePoint);
        EXPECT_EQ(dialog.m_pEndTime->isHidden(), onePoint);
        EXPECT_EQ(dialog.m_pEndPrice->isHidden(), onePoint);
        const QRect endDate = dialog.m_pEndDate->geometry();
        // The end-point heading sits just above the end date picker.
        const QRect endHeading(endDate.left() - 45, endDate.top() - 20, 60, 10);
        EXPECT_EQ(PaintsIn(dialog.grab().toImage(), endHeading), !onePoint);
        if (onePoint) {
            EXPECT_LT(dialog.height(), fullHeight);
            // The buttons move up to 10 pixels above the hidden end date. The heading area checked
            // before covers top - 20 to top - 11, so a button cannot pass for a painted heading.
            for (const CPngButtonEx* button : {&dialog.m_ok, &dialog.m_cancel, &dialog.m_colour})
                EXPECT_EQ(button->geometry().top(), endDate.top() - 10);
            // bottom() is the button's last row, so + 1 steps past it and 10 is the margin
            // beneath.
            EXPECT_EQ(dialog.height(), dialog.m_ok.geometry().bottom() + 1 + 10);
        } else {
            EXPECT_EQ(dialog.height(), fullHeight);
        }
    }
}

TEST(DrawlinePropertyDialogTest, ThePeriodDecidesWhichPartsOfTheTimeOfDayCount)
{
    struct Case {
        const char* zone;
        int periodKind;
        int64_t begin;
        QDate pickedDate;  // null: the shown date stays
        bool timesEnabled;
        int64_t expected;
    };
    // 1710466527 is 27 seconds past 09:35 and 2127 seconds past 09:00. Dropping the seconds gives
    // 1710466500, dropping the minutes too gives 1710464400. With the time fields disabled the
    // stored value must come back to the second.
    const Case cases[] = {
        {"Asia/Shanghai", 5, 1710466527, {}, false, 1710466527},   // day: the stored time of day stays
        {"Asia/Shanghai", 15, 1710466527, {}, false, 1710466527},  // custom days
        {"Asia/Shanghai", -1, 1710466527, {}, true, 1710466527},   // tick: with seconds
        {"Asia/Shanghai", 1, 1710466527, {}, true, 1710466500},    // 5 minutes: no seconds
        {"Asia/Shanghai", 16, 1710466527, {}, true, 1710466500},   // time-sharing
        {"Asia/Shanghai", 38, 1710466527, {}, true, 1710464400},   // 4 hours: no minutes either
        {"Asia/Shanghai", 17, 1710466527, {}, true, 1710464400},
        // 12:00 picked for the day the clocks go forward: 10:00 UTC, one
        // hour earlier than midnight plus twelve hours would make it.
        {"Europe/Berlin", 35, 1711710000, QDate(2024, 3, 31), true, 1711879200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zone << " period " << c.periodKind);
        // Must precede the dialog: the same instant has a different date and time of day in each
        // zone, and the date expected below is computed in this zone too.
        TimeZoneScope zone(c.zone);
        DrawPropertiesDialogValues v = TwoPointValues(c.periodKind);
        v.beginTime = c.begin;
        v.endTime = c.begin + 3 * 86400;
        CDlgDrawlineProprety dialog(v);
        dialog.show();
        EXPECT_EQ(dialog.m_pBeginTime->isEnabled(), c.timesEnabled);
        EXPECT_EQ(dialog.m_pEndTime->isEnabled(), c.timesEnabled);
        EXPECT_EQ(dialog.m_pBeginDate->date(), QDateTime::fromSecsSinceEpoch(c.begin).date());
        // In the Berlin case the begin is 12:00 on 29 March, so moving only the date must keep
        // noon although the offset from UTC grows from one hour to two.
        if (c.pickedDate.isValid())
            dialog.m_pBeginDate->setDate(c.pickedDate);
        Click(&dialog.m_ok);
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.Values().beginTime, c.expected);
        // Shanghai's clocks do not change within these three days, so the end is cut just as the
        // begin is. In the Berlin case only the begin date was moved, so the two points are no
        // longer three days apart.
        if (!c.pickedDate.isValid()) {
            EXPECT_EQ(dialog.Values().endTime, c.expected + 3 * 86400);
        }
    }
}

TEST(DrawlinePropertyDialogTest, PricesShowAtMostSevenDecimals)
{
    // Extra decimals are cut, not rounded: 1.123456789 gives 1.1234567, where rounding would end
    // in 8. Short values get no padding zeros, and a text in exponent form keeps its digits, as
    // 1.2345678e-05 shows.
    const std::pair<double, const char*> cases[] = {
        {1.123456789, "1.1234567"}, {1.25, "1.25"}, {1234.1234567, "1234.1234567"}, {0.00012345678, "0.0001234"},
        {-2.5, "-2.5"}, {0.000012345678, "1.2345678e-05"}, {1.5e16, "1.5e+16"},
    };
    for (const auto& [price, shown] : cases) {
        DrawPropertiesDialogValues v = TwoPointValues();
        v.beginPrice = price;
        v.endPrice = price;
        CDlgDrawlineProprety dialog(v);
        EXPECT_EQ(dialog.m_pBeginPrice->text(), QLatin1String(shown));
        EXPECT_EQ(dialog.m_pEndPrice->text(), QLatin1String(shown));
    }
}

TEST(DrawlinePropertyDialogTest, APriceThatIsNoNumberKeepsTheDialogOpen)
{
    for (bool onePoint : {false, true}) {
        DrawPropertiesDialogValues v = TwoPointValues();
        v.tool = onePoint ? 1 : 0;
        CDlgDrawlineProprety dialog(v);
        dialog.show();
        for (const char* bad : {"abc", "", "1e400", "nan", "inf", "1.2.3", "1,5"}) {
            // The end price is tried in the one-point form too, so a bad text blocks OK there even
            // though the field is hidden.
            for (QLineEdit* edit : {dialog.m_pBeginPrice, dialog.m_pEndPrice}) {
                SCOPED_TRACE(testing::Message() << bad << " in " << edit->objectName().toStdString());
                const QString kept = edit->text();
                edit->setText(QString::fromLatin1(bad));
                Click(&dialog.m_ok);
                EXPECT_TRUE(dialog.isVisible());
                EXPECT_NE(dialog.result(), QDialog::Accepted);
                // Restored so that the next round has exactly one bad field, and the refusal can
                // be traced to it.
                edit->setText(kept);
            }
        }
        dialog.m_pBeginPrice->setText(QStringLiteral(" 2650.75 "));
        Click(&dialog.m_ok);
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.Values().beginPrice, 2650.75);
        EXPECT_EQ(dialog.Values().endPrice, 1.5);
    }
}

TEST(DrawlinePropertyDialogTest, ColourFromThePickerAndCancelKeepsIt)
{
    ScriptedCommonDialogs pickers;
    CDlgDrawlineProprety dialog(TwoPointValues());
    dialog.show();
    // The answer is already set while ok is false, so a dialog that ignored the cancelled result
    // would turn green here.
    pickers.ok = false;
    pickers.colourAnswer = 0x00FF00;
    Click(&dialog.m_colour);
    EXPECT_EQ(pickers.colourAsked, 1);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.Values().colour, 0x0000FFu);
    pickers.ok = true;
    Click(&dialog.m_colour);
    EXPECT_EQ(dialog.Values().colour, 0x00FF00u);
    Click(&dialog.m_cancel);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
}

}  // namespace
}  // namespace dialogs_test
