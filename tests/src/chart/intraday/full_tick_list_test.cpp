// The full tick list over the real tick store: column groups, paging by
// tick keys in both directions with the refill at either end, the return to
// the live page, and the volume filter driven through its real controls.
#include "tests/src/chart/intraday/tick_list_test_fixture.h"

#include "app/config/config.h"
#include "app/lang/lang_public.h"
#include "ui/controls/log_font.h"
#include "ui/controls/skin_edit_menu.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QTest>

#include <algorithm>

using namespace tick_list_test;

namespace {

std::vector<int32_t> KeyRange(int32_t first, int32_t last)
{
    std::vector<int32_t> keys;
    for (int32_t k = first; k <= last; ++k)
        keys.push_back(k);
    return keys;
}

}  // namespace

TEST_F(TickListTest, FullListGroupsRowsAndCells)
{
    struct Case {
        int32_t code;
        int width, height;
        int groups, rows;
        int groupWidth;
    } cases[] = {
        // 1000 = 3 x 260 + 220: 73 more pixels a group, shared 21, 19, 25
        // by time, price and volume, each share taken from the widths so far.
        {kKindOne, 1000, 600, 3, 27, 313},
        {kKindOne, 200, 600, 1, 27, 248},   // narrower than one group: the base widths
        {kKindOne, 1000, 79, 3, 1, 313},    // under 80: one row per group
        {kKindFour, 1000, 600, 6, 27, 153},  // time and price only: 6 x 160 + 40
    };
    for (const Case& c : cases) {
        Feed(c.code, 20);
        CFullFenBiWnd& list = AddFull(c.code, c.width, c.height);
        EXPECT_EQ(list.GetGroupCount(), c.groups) << c.width << "x" << c.height;
        EXPECT_EQ(list.GetRowsPerGroup(), c.rows) << c.width << "x" << c.height;
        EXPECT_EQ(list.m_columns.groupWidth, c.groupWidth) << c.width << "x" << c.height;
        EXPECT_EQ(list.m_columns.timeX, 6);
        EXPECT_EQ(list.m_columns.priceX, list.m_columns.timeWidth + 6);
    }
    // Newest first: the newest tick at the top of the first group, the
    // (rows + 1)-th newest at the top of the second.
    CFullFenBiWnd& list = AddFull(kKindOne, 1000, 600);
    Feed(kKindOne, 100);
    list.UpdateData(kKindOne, false);
    const int newest = list.m_ticks.windowStart + list.m_ticks.count - 1;
    EXPECT_EQ(list.GetCellOrigin(newest), QPoint(0, 60));
    EXPECT_EQ(list.GetCellOrigin(newest - 27), QPoint(325, 60));
    EXPECT_EQ(list.GetCellOrigin(newest - 28), QPoint(325, 80));
    GetConfig()->m_options[3] = 1;
    EXPECT_EQ(list.GetCellOrigin(list.m_ticks.windowStart), QPoint(0, 60));
}

TEST_F(TickListTest, FullListPagesByKeysAndTurnsLiveAtTheNewestTick)
{
    Feed(kKindOne, 200);
    CFullFenBiWnd& list = AddFull(kKindOne, 1000, 600);  // 81 ticks a page
    ASSERT_EQ(list.GetTicksPerPage(), 81);
    struct Step {
        int key;  // 33 PageUp, 34 PageDown
        int32_t first, last;
        bool olderTick;
        bool live;
    } steps[] = {
        {33, 120, 200, true, true},   // the live page has nothing newer
        {34, 39, 119, true, false},
        {34, 1, 81, false, false},    // 38 older ticks: refilled forward from the oldest
        {34, 1, 81, false, false},    // the oldest page stays
        {33, 82, 162, true, false},
        {33, 120, 200, true, true},   // onto the newest tick: refilled backward, live again
    };
    EXPECT_EQ(ShownKeys(list), KeyRange(120, 200));
    EXPECT_EQ(list.m_nReferenceKey, 119);
    for (const Step& s : steps) {
        list.OnKeyDown(uint32_t(s.key));
        EXPECT_EQ(ShownKeys(list), KeyRange(s.first, s.last)) << s.key << " to " << s.first;
        EXPECT_EQ(list.m_bOlderTick, s.olderTick) << s.first;
        EXPECT_EQ(list.m_nAnchorId == -1, s.live) << s.first;
    }

    // Live: a new tick comes in. Paged: the page stays while ticks arrive.
    Feed(kKindOne, 1, 201);
    list.UpdateData(kKindOne, false);
    EXPECT_EQ(ShownKeys(list), KeyRange(121, 201));
    list.OnButtonClicked(1);
    EXPECT_EQ(ShownKeys(list), KeyRange(40, 120));
    Feed(kKindOne, 1, 202);
    list.UpdateData(-1, false);
    EXPECT_EQ(ShownKeys(list), KeyRange(40, 120));
    // Back to the live page with the product again.
    list.SetProduct(kKindOne);
    EXPECT_EQ(ShownKeys(list), KeyRange(122, 202));
}

TEST_F(TickListTest, FullListFilterThroughItsControlsAndTheTitleShift)
{
    // A name long enough to push the controls right.
    std::vector<SymbolInfo> symbols;
    SymbolInfo s;
    s.codeId = kKindOne;
    s.code = QStringLiteral("XAUUSD");
    s.name = QStringLiteral("Gold spot against the US dollar, London");
    s.digits = 2;
    s.SetMarketKey(0x010001);
    GetData()->Dict().SetSymbols({s});
    Feed(kKindOne, 400);
    CFullFenBiWnd& list = AddFull(kKindOne, 1200, 600);
    const QString title = s.name + QLatin1Char(' ') + LoadTextRes(6080);
    const int shift = QFontMetrics(FontFromLogFont(GetConfig()->m_fonts[5])).horizontalAdvance(title) - 230;
    ASSERT_GT(shift, 0);
    EXPECT_EQ(list.m_nShift, shift);
    EXPECT_EQ(m_host->GetVirtualWndRect(&list.m_buttons[0]), paint::Rect(240 + shift, 0, 270 + shift, 40));
    EXPECT_EQ(m_host->GetVirtualWndRect(&list.m_buttons[2]), paint::Rect(560 + shift, 0, 590 + shift, 40));
    EXPECT_EQ(list.m_pFilterCheck->geometry(), QRect(340 + shift, 10, 15, 16));
    EXPECT_EQ(list.m_pMinEdit->geometry(), QRect(390 + shift, 10, 60, 21));
    EXPECT_EQ(list.m_pMaxEdit->geometry(), QRect(470 + shift, 10, 60, 21));
    Picture();  // shown, as a trader sees it

    EXPECT_FALSE(list.m_pMinEdit->isEnabled());
    QTest::mouseClick(list.m_pFilterCheck, Qt::LeftButton, {}, QPoint(7, 8));
    ASSERT_TRUE(list.m_pFilterCheck->isChecked());
    EXPECT_TRUE(list.m_pMinEdit->isEnabled());
    EXPECT_TRUE(list.m_pMaxEdit->isEnabled());

    const auto apply = [&](const char* low, const char* high) {
        for (auto [edit, text] : {std::pair{list.m_pMinEdit.data(), low}, std::pair{list.m_pMaxEdit.data(), high}}) {
            edit->clear();
            QTest::keyClicks(edit, QString::fromLatin1(text));
        }
        QTest::mouseClick(m_host.get(), Qt::LeftButton, {}, QPoint(575 + shift, 20));
    };
    struct Case {
        const char* low;
        const char* high;
        float min, max;  // the bounds after Apply
    } cases[] = {
        {"5K", "", 5000, 0},
        {"5k", "", 5000, 0},      // refused: bounds and page unchanged
        {"1.5K", "", 5000, 0},
        {"-3", "", 5000, 0},
        {"", "2M", 0, 2000000},
        {"", "0", 0, 2000000},    // a maximum that reads as 0
        {"", "K", 0, 2000000},
        {"", "100", 0, 100},
        {"200", "100", 0, 100},   // minimum above maximum
        {"99999999999999", "", 2147483647.0f, 0},  // saturates: a large bound, no tick
    };
    for (const Case& c : cases) {
        const std::vector<int32_t> before = ShownKeys(list);
        apply(c.low, c.high);
        EXPECT_EQ(list.m_fMinVolume, c.min) << c.low << "/" << c.high;
        EXPECT_EQ(list.m_fMaxVolume, c.max) << c.low << "/" << c.high;
        if (list.m_ticks.count <= 0)
            continue;
        for (int i = list.m_ticks.windowStart; i < list.m_ticks.windowStart + list.m_ticks.count; ++i) {
            const float v = list.m_ticks.items[i].volume;
            EXPECT_TRUE((c.min == 0 || v >= c.min) && (c.max == 0 || v <= c.max)) << v << " " << c.low << "/" << c.high;
        }
        if (c.min == 0 && c.max == 100)
            EXPECT_EQ(list.m_ticks.count, list.GetTicksPerPage());
        if (std::string(c.low) == "5k")
            EXPECT_EQ(ShownKeys(list), before);
    }
    EXPECT_EQ(list.m_ticks.count, -1) << "no tick reaches the saturated minimum";

    // The box off and Apply: no bounds, the live page.
    QTest::mouseClick(list.m_pFilterCheck, Qt::LeftButton, {}, QPoint(7, 8));
    EXPECT_FALSE(list.m_pMinEdit->isEnabled());
    QTest::mouseClick(m_host.get(), Qt::LeftButton, {}, QPoint(575 + shift, 20));
    EXPECT_EQ(list.m_fMinVolume, 0.0f);
    EXPECT_EQ(list.m_fMaxVolume, 0.0f);
    EXPECT_EQ(ShownKeys(list).back(), 400);
    EXPECT_EQ(int(ShownKeys(list).size()), list.GetTicksPerPage());
    // The texts stay for the next time the box is checked.
    EXPECT_EQ(list.m_pMinEdit->text(), QStringLiteral("99999999999999"));
}

TEST_F(TickListTest, FullListCancelsItsRequestAndHoldsNoSubscription)
{
    Feed(kKindOne, 50);
    CFullFenBiWnd& list = AddFull(kKindOne, 1000, 600);
    EXPECT_TRUE(GetDataInterface()->Subscriptions().GetLiveCodes().empty());
    ASSERT_NE(list.m_nRequestId, 0u);
    m_cancels.clear();
    list.SetActive(false);
    EXPECT_EQ(m_cancels, std::vector<uint32_t>{list.m_nRequestId});
    EXPECT_EQ(list.m_ticks.count, 50) << "the shown page stays until the next load";
    EXPECT_FALSE(list.LoadPage(0, false));
    EXPECT_EQ(list.m_ticks.count, -1);
}
