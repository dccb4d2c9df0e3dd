// The small tick list over the real tick store: rows, the reference tick,
// columns by product kind, stripes and order, notices, its subscription and
// request, pixels read after real paints.
#include "tests/src/chart/intraday/tick_list_test_fixture.h"

#include "app/color/color_manager.h"
#include "app/config/config.h"
#include "chart/intraday/tick_list_paint.h"
#include "platform/colorref_qcolor.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTest>

#include <cmath>
#include <tuple>

using namespace tick_list_test;

namespace {

QColor SkinEntry(int id) { return platform::ToQColor(GetColorManager()->GetColor(id)); }

// Whether any pixel of the rectangle has the colour.
bool AreaHasColour(const QImage& image, const QRect& r, const QColor& colour)
{
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

}  // namespace

TEST_F(TickListTest, SmallListLoadsRowsPlusOneAndKeepsTheOldestAsReference)
{
    struct Case {
        int height;
        int stored;        // ticks in the store
        int rows;          // rows the height gives
        int shown;
        bool olderTick;
        int32_t firstKey;  // oldest shown
    } cases[] = {
        {10, 50, 1, 1, true, 50},    // under the header: one row, two ticks loaded
        {72, 50, 1, 1, true, 50},    // just under two rows
        {73, 50, 2, 2, true, 49},
        {25 + 5 * 24, 3, 5, 3, false, 1},  // fewer ticks than rows: all, the oldest without reference
        {25 + 5 * 24, 6, 5, 5, true, 2},   // exactly rows + 1: the oldest is the reference
    };
    for (const Case& c : cases) {
        GetData()->DetailData().RemoveCode(kKindOne);
        Feed(kKindOne, c.stored);
        m_requests.sent.clear();
        CFenBiWnd& list = AddSmall(kKindOne, 300, c.height);
        EXPECT_EQ(list.GetRowCount(), c.rows) << c.height;
        ASSERT_EQ(list.m_ticks.count, c.shown) << c.height;
        ASSERT_FALSE(m_requests.sent.empty());
        EXPECT_EQ(m_requests.sent.back().count, -(c.rows + 1)) << c.height;
        EXPECT_EQ(list.m_bOlderTick, c.olderTick) << c.height;
        EXPECT_EQ(ShownKeys(list).front(), c.firstKey) << c.height;
        EXPECT_EQ(ShownKeys(list).back(), c.stored) << c.height;
    }
}

TEST_F(TickListTest, SmallListRowsStripesArrowsAndColumnsOnScreen)
{
    // Kind 1 (three columns) beside kind 4 (two), newest at the top, then
    // the oldest at the top: stripes start with entry 157 on the oldest shown
    // tick; the arrow stands 10 pixels right of the price cell.
    Feed(kKindOne, 40);
    Feed(kKindFour, 40);
    for (int oldestTop : {0, 1}) {
        GetConfig()->m_options[3] = oldestTop;
        m_host.reset();
        m_panes.clear();
        m_host = std::make_unique<CVirtualScreen>();
        m_host->resize(620, 169);
        m_host->CreateLayer(0);
        CFenBiWnd& one = Add<CFenBiWnd>(paint::Rect(0, 0, 300, 169));  // 6 rows
        CFenBiWnd& four = Add<CFenBiWnd>(paint::Rect(320, 0, 620, 169));
        for (CFenBiWnd* l : {&one, &four}) {
            l->SetActive(true);
            l->SetProduct(l == &one ? kKindOne : kKindFour);
            ASSERT_EQ(l->m_ticks.count, 6);
        }
        const QImage picture = Picture();
        const int oldestTop0 = oldestTop ? 25 : 25 + 5 * 24;
        const int secondTop = oldestTop ? 25 + 24 : 25 + 4 * 24;
        EXPECT_EQ(one.GetRowTop(one.m_ticks.windowStart), oldestTop0);
        EXPECT_EQ(picture.pixelColor(2, oldestTop0 + 1), SkinEntry(157)) << oldestTop;
        EXPECT_EQ(picture.pixelColor(2, secondTop + 1), SkinEntry(97)) << oldestTop;
        EXPECT_EQ(picture.pixelColor(0, oldestTop0 + 1), SkinEntry(82)) << "the rows leave the edge column";
        EXPECT_EQ(picture.pixelColor(2, 2), SkinEntry(86)) << "header";

        // Every shown row has a reference here, so each row with a price
        // change has its arrow in the rise or fall colour at 6 + 2c - 5.
        for (auto [list, left, c] : {std::tuple{&one, 0, (300 - 40) / 3}, std::tuple{&four, 320, (300 - 40) / 2}}) {
            int arrows = 0;
            for (int i = list->m_ticks.windowStart; i < list->m_ticks.windowStart + list->m_ticks.count; ++i) {
                const float price = list->m_ticks.items[i].price, before = list->m_ticks.items[i - 1].price;
                const int y = list->GetRowTop(i);
                const QRect arrow(left + 6 + 2 * c - 5, y + 5, 7, 13);
                const bool drawn = AreaHasColour(picture, arrow, QColor(0x43, 0xB4, 0x31)) ||
                                   AreaHasColour(picture, arrow, QColor(0xD7, 0x32, 0x32));
                EXPECT_EQ(drawn, std::fabs(price - before) > 0.001f) << "row at " << y << " kind " << left;
                arrows += drawn ? 1 : 0;
            }
            EXPECT_GT(arrows, 0);
        }
    }
}

TEST_F(TickListTest, SmallListFollowsItsProductOnlyAndHandsItsSubscriptionOver)
{
    Feed(kKindOne, 30);
    Feed(kKindFour, 30);
    CFenBiWnd& list = AddSmall(kKindOne, 300, 145);
    EXPECT_EQ(GetDataInterface()->Subscriptions().GetLiveCodes(), std::vector<int32_t>{kKindOne});
    const uint32_t request = list.m_nRequestId;
    EXPECT_NE(request, 0u);

    // Another product's notice does nothing; one of its own (or -1) reloads.
    Feed(kKindOne, 2, 31);
    list.UpdateData(kKindFour, false);
    EXPECT_EQ(ShownKeys(list).back(), 30);
    list.UpdateData(-1, false);
    EXPECT_EQ(ShownKeys(list).back(), 32);
    EXPECT_EQ(list.m_nRequestId, request) << "a notice asks for nothing new";

    // Before any product nothing is read.
    CFenBiWnd& empty = Add<CFenBiWnd>(paint::Rect(300, 0, 600, 145));
    empty.SetActive(true);
    empty.UpdateData(-1, true);
    EXPECT_EQ(empty.m_ticks.count, -1);

    list.SetProduct(kKindFour);
    EXPECT_EQ(GetDataInterface()->Subscriptions().GetLiveCodes(), std::vector<int32_t>{kKindFour});
    // Deactivated, then gone: the request is cancelled and the code dropped.
    m_cancels.clear();
    list.SetActive(false);
    EXPECT_EQ(m_cancels, std::vector<uint32_t>{list.m_nRequestId});
    EXPECT_EQ(list.LoadTicks(false), false);
    m_host.reset();
    m_panes.clear();
    EXPECT_TRUE(GetDataInterface()->Subscriptions().GetLiveCodes().empty());
}

TEST_F(TickListTest, SmallListReloadsOnceAfterAHeightChange)
{
    Feed(kKindOne, 60);
    CFenBiWnd& list = AddSmall(kKindOne, 300, 145);
    ASSERT_EQ(list.m_ticks.count, 5);
    m_host->MoveVirtualWnd(&list, paint::Rect(0, 0, 300, 265));
    EXPECT_TRUE(list.m_bReloadPending);
    EXPECT_EQ(list.m_ticks.count, 5) << "the timer reloads";
    list.OnTimer(0);
    EXPECT_FALSE(list.m_bReloadPending);
    EXPECT_EQ(list.m_ticks.count, 10);
    m_host->MoveVirtualWnd(&list, paint::Rect(0, 0, 280, 265));
    EXPECT_FALSE(list.m_bReloadPending) << "a width change needs no reload";
}

TEST_F(TickListTest, ListTextsZoneMarkVolumeAndSide)
{
    struct ZoneCase {
        const char* text;
        int zone;
        const char* shown;
    } zones[] = {
        {"Ticks(GMT+d)", 8, "Ticks(GMT+8)"},
        {"(GMT+d) / (GMT+d)", -5, "(GMT-5) / (GMT-5)"},
        {"Ticks", 8, "Ticks"},
        {"%s(GMT+d)%n", 0, "%s(GMT+0)%n"},  // data, never a format
    };
    for (const ZoneCase& z : zones)
        EXPECT_EQ(tick_list::ReplaceZoneMark(QString::fromLatin1(z.text), z.zone), QString::fromLatin1(z.shown));

    DetailItem tick;
    tick.volume = 48000.0f;
    tick.word = 'B';
    EXPECT_EQ(tick_list::VolumeText(tick, 1), QStringLiteral("48K  B"));
    EXPECT_EQ(tick_list::VolumeText(tick, 2), QStringLiteral("48K  "));
    tick.word = 0x1200;  // no side letter in the low byte
    EXPECT_EQ(tick_list::VolumeText(tick, 1), QStringLiteral("48K    "));

    // A tick time of 0 repeats the time painted before it.
    TimeInfo fields;
    EXPECT_EQ(tick_list::TimeText(0, fields), QStringLiteral("00:00:00"));
    EXPECT_EQ(tick_list::TimeText(kStart + 61, fields), QStringLiteral("09:01:01"));
    EXPECT_EQ(tick_list::TimeText(0, fields), QStringLiteral("09:01:01"));
}

TEST_F(TickListTest, DoubleClickAndEscapeReachTheOwnersHook)
{
    Feed(kKindOne, 30);
    CFenBiWnd& small = AddSmall(kKindOne, 300, 145);
    CFullFenBiWnd& full = Add<CFullFenBiWnd>(paint::Rect(300, 0, 1300, 600));
    full.SetActive(true);
    full.SetProduct(kKindOne);
    // Without a hook nothing happens.
    small.OnLButtonDblClk(10, 40);
    full.OnKeyDown(27);
    int toggles = 0;
    small.SetFullListToggle([&] { ++toggles; });
    full.SetFullListToggle([&] { ++toggles; });
    // A real click, then the second one as the host receives it.
    const QPoint at(10, 40);
    QTest::mouseMove(m_host.get(), at);
    QTest::mouseClick(m_host.get(), Qt::LeftButton, {}, at);
    QMouseEvent second(QEvent::MouseButtonDblClick, at, m_host->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                       Qt::NoModifier);
    QCoreApplication::sendEvent(m_host.get(), &second);
    EXPECT_EQ(toggles, 1);
    full.OnLButtonDblClk(10, 100);
    full.OnKeyDown(27);
    EXPECT_EQ(toggles, 3);
}
