// The balloon tip: its shape from text and icon, shown by timer 100 with its
// pointer on the anchor and hidden by timer 101 once the cursor moves away.
#include "ui/controls/info_tip.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// Checks the tip's region, its delayed show and its hiding. TipWithCursor answers CursorPos with a
// position the test sets, so the tip is hidden by moving a variable and not the real mouse. The
// timers run only while the test waits in QTest::qWaitFor or qWait.
class TipWithCursor : public CXInfoTip {
public:
    QPoint cursor;
    QPoint CursorPos() const override { return cursor; }
};

}  // namespace

TEST(InfoTip, ShapeFollowsTextAndIcon)
{
    CXInfoTip tip;
    tip.Show(QStringLiteral("Margin call"), QPoint(0, 0));
    QSize plain;
    tip.GetWindowRegion(&plain);
    QImage icon(32, 20, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    tip.SetIcon(icon);
    QSize withIcon;
    const QRegion region = tip.GetWindowRegion(&withIcon);
    // The icon adds its own width of 32 and a gap of 5.
    EXPECT_EQ(withIcon.width(), plain.width() + 32 + 5);
    EXPECT_GE(withIcon.height(), 20);
    // The reported size leaves the pointer out: it hangs below the body near the right edge, so
    // the left side is empty there.
    EXPECT_TRUE(region.contains(QPoint(withIcon.width() - 13, withIcon.height() + 12))) << "the pointer";
    EXPECT_FALSE(region.contains(QPoint(2, withIcon.height() + 12)));
    tip.SetIcon(QImage());
    QSize again;
    tip.GetWindowRegion(&again);
    EXPECT_EQ(again, plain);
}

TEST(InfoTip, ShowsOnTheAnchorAndHidesWhenTheCursorLeaves)
{
    TipWithCursor tip;
    tip.SetShowDelay(10);
    const QPoint anchor(300, 200);
    tip.cursor = anchor;
    tip.Show(QStringLiteral("Price alert"), anchor);
    EXPECT_FALSE(tip.isVisible()) << "not before the show delay";
    ASSERT_TRUE(QTest::qWaitFor([&] { return tip.isVisible(); }, 2000));
    EXPECT_EQ(tip.pos() + tip.PointerTip(), anchor);
    QTest::qWait(600);
    EXPECT_TRUE(tip.isVisible()) << "the cursor rests on the anchor";
    // One pixel off the anchor already counts as leaving.
    tip.cursor = anchor + QPoint(1, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tip.isVisible(); }, 2000));
}
