// The page tab strip, the pop-up list and the tab bar driven with real
// input; what they post to their parents is recorded.
#include "tests/src/ui/widget_test_support.h"
#include "ui/controls/page_wnd.h"
#include "ui/controls/pop_menu_wnd.h"
#include "ui/controls/tab_bar.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

using platform::msg::PageSelected;

// Runs the event loop first, because posted messages reach the recorder only then, and returns the
// wParam of each match in order. All recorded messages are dropped afterwards, also those of other
// kinds, so a call covers only what happened since the one before.
std::vector<platform::WPARAM> Posted(MessageRecorder& parent, uint32_t message)
{
    QCoreApplication::processEvents();
    std::vector<platform::WPARAM> out;
    for (const auto& m : parent.messages)
        if (m.message == message)
            out.push_back(m.wParam);
    parent.messages.clear();
    return out;
}

TEST(PageWnd, ClicksPostTheTabAlsoWhenCurrentAndKeysMatchOnBytesZeroAndTwo)
{
    MessageRecorder parent;
    CPageWnd strip;
    ASSERT_TRUE(strip.Create(QString(), QRect(0, 0, 400, 22), &parent));
    strip.AddPage(-1, QStringLiteral("A"), 0x030201);
    strip.AddPage(-1, QStringLiteral("B"), 0x070605);
    strip.SetCurPage(1);
    strip.AddPage(-1, QStringLiteral("C"), 255);  // adding resets the current tab silently
    EXPECT_EQ(strip.CurPage(), 0);
    // This covers SetCurPage above as well: neither choosing a tab in code nor adding one posts a
    // message.
    EXPECT_TRUE(Posted(parent, PageSelected).empty());
    EXPECT_FALSE(strip.IsScrollMode());

    // Tabs start at x = 1 and are 59 wide, so x = 70 is 10 pixels into the second tab. The second
    // press hits a tab that is already current and still posts.
    MousePress(&strip, QPoint(1 + 59 + 10, 10));
    MousePress(&strip, QPoint(1 + 59 + 10, 10));
    EXPECT_EQ(Posted(parent, PageSelected), (std::vector<platform::WPARAM>{1, 1}));
    EXPECT_EQ(strip.GetCurPageInfo().name, QStringLiteral("B"));

    // Byte 0 (01) and byte 2 (03) match tab A with key 0x030201, so that tab is selected and the
    // given name is not used.
    strip.SelectOrAddPage(QStringLiteral("ignored"), 0x03FF01);  // byte 1 differs
    EXPECT_EQ(strip.CurPage(), 0);
    // No tab has 08 in byte 0 and 09 in byte 2, so a fourth one is added. Its stored key loses the
    // top byte 7F.
    strip.SelectOrAddPage(QStringLiteral("D"), 0x7F090008);
    EXPECT_EQ(strip.TabCount(), 4);
    EXPECT_EQ(strip.GetPageMap().at(3).key, 0x090008);
    EXPECT_TRUE(Posted(parent, PageSelected).empty());

    // Unlike the selection by key above, the selection by name posts the tab.
    strip.SelectPageByName(QStringLiteral("C"));
    EXPECT_EQ(Posted(parent, PageSelected), std::vector<platform::WPARAM>{2});
    // Key 255 has a style before any is set here, and SetPageAttr below replaces it.
    EXPECT_EQ(strip.GetPageAttr(255).style, 26);
    EXPECT_EQ(strip.GetPageAttr(0x030201).style, 0);
    EXPECT_EQ(strip.GetPageAttr(42).flag, 0);
    strip.SetPageAttr(255, PageAttr{255, 3, 0});
    EXPECT_EQ(strip.GetPageAttr(255).style, 3);

    strip.RemoveAllPages();
    EXPECT_FALSE(strip.HasPage(QStringLiteral("A")));
    // With no page left the call still answers, with the key -1.
    EXPECT_EQ(strip.GetCurPageInfo().key, -1);
    strip.grab();  // painted with the old count and no names
}

TEST(PageWnd, TwentyFiveTabsScrollWithTheArrows)
{
    MessageRecorder parent;
    CPageWnd strip;
    strip.Create(QString(), QRect(0, 0, 300, 22), &parent);
    for (int i = 0; i < 25; ++i)
        strip.AddPage(-1, QStringLiteral("Tab %1").arg(i), i);
    strip.resize(301, 22);
    QCoreApplication::processEvents();
    EXPECT_TRUE(strip.IsScrollMode());
    EXPECT_FALSE(strip.LeftArrow()->isEnabled());
    EXPECT_TRUE(strip.RightArrow()->isEnabled());
    EXPECT_GE(strip.m_tabMemory.row.size(), 25u);
    // Index 24 is the last of the 25 tabs, so the memory kept for each tab must have grown before
    // this write.
    strip.m_tabMemory.visited[24] = 1;

    Click(strip.RightArrow(), QPoint(5, 5));
    QCoreApplication::processEvents();
    // The division drops the remainder: (301 - 5) / 59 = 5 tabs fit, so one click jumps to tab 25
    // - 5 = 20.
    EXPECT_EQ(strip.FirstVisible(), 25 - (301 - 5) / 59);
    EXPECT_TRUE(strip.LeftArrow()->isEnabled());
    EXPECT_FALSE(strip.RightArrow()->isEnabled());
    // In scroll mode the tabs begin at x = 16, to the right of the left arrow.
    MousePress(&strip, QPoint(16 + 5, 10));  // the first visible tab
    EXPECT_EQ(Posted(parent, PageSelected), std::vector<platform::WPARAM>{20});

    Click(strip.LeftArrow(), QPoint(5, 5));
    QCoreApplication::processEvents();
    EXPECT_EQ(strip.FirstVisible(), 0);

    // Scroll mode from text widths alone: the first tab still stays in range.
    CPageWnd wide;
    wide.Create(QString(), QRect(0, 0, 300, 22), &parent);
    wide.AddPage(-1, QString(200, QLatin1Char('W')), 1);
    EXPECT_TRUE(wide.IsScrollMode());
    Click(wide.RightArrow(), QPoint(5, 5));
    QCoreApplication::processEvents();
    // The same sum would give 1 - 5 = -4 for a single tab, so the result has to be held at 0.
    EXPECT_EQ(wide.FirstVisible(), 0);
    wide.grab();
}

TEST(PopMenuWnd, KeysWrapEnterPostsOnceAndAnAnchorClickKeepsItOpen)
{
    MessageRecorder owner;
    constexpr uint32_t kPick = platform::WM_USER + 60;
    CPopMenuWnd menu;
    menu.m_pOwner = &owner;
    menu.m_nNotifyMessage = kPick;
    for (const char* text : {"one", "two", "three"})
        menu.AddItem(QString::fromLatin1(text));
    // Three rows of 26 pixels and 4 for the edges make a height of 82.
    EXPECT_EQ(menu.size(), QSize(75, 3 * 26 + 4));
    // The anchor lies well away from the menu, so a press on it counts as outside the menu but
    // inside the anchor.
    menu.m_rcAnchor = QRect(500, 500, 40, 20);
    menu.ShowMenu(true, 100, 100);
    auto key = [&](int k) {
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
        QCoreApplication::sendEvent(&menu, &e);
    };
    key(Qt::Key_Down);  // 0 -> 1
    key(Qt::Key_Down);
    key(Qt::Key_Down);  // wraps to the first
    EXPECT_EQ(menu.HotItem(), 0);
    key(Qt::Key_Up);
    EXPECT_EQ(menu.HotItem(), 2);

    // The menu stands at (100, 100), so the local position is the global one minus that. It comes
    // out negative for points left of or above the menu.
    auto pressAt = [&](QPoint global) {
        const QPoint local = global - QPoint(100, 100);
        QMouseEvent e(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&menu, &e);
    };
    pressAt(QPoint(510, 505));
    EXPECT_TRUE(menu.isVisible());
    key(Qt::Key_Return);
    EXPECT_FALSE(menu.isVisible());
    EXPECT_EQ(Posted(owner, kPick), std::vector<platform::WPARAM>{2});
    key(Qt::Key_Return);  // closed: nothing more
    EXPECT_TRUE(Posted(owner, kPick).empty());

    menu.ShowMenu(true, 100, 100);
    // The y of 33 skips the edge of 2 and the first row of 26 and lands 5 pixels into the second
    // row, index 1. The release makes the choice; no press is needed.
    MouseMove(&menu, QPoint(10, 2 + 26 + 5));
    MouseRelease(&menu, QPoint(10, 2 + 26 + 5));
    EXPECT_EQ(Posted(owner, kPick), std::vector<platform::WPARAM>{1});
    EXPECT_FALSE(menu.isVisible());

    menu.ShowMenu(true, 100, 100);
    pressAt(QPoint(20, 20));  // elsewhere: closes, chooses nothing
    EXPECT_FALSE(menu.isVisible());
    EXPECT_TRUE(Posted(owner, kPick).empty());
}

TEST(TabCtlBarEx, FixedWidthLayoutClickSelectionAndADisabledBar)
{
    MessageRecorder parent;
    constexpr uint32_t kTab = platform::WM_USER + 70;
    CTabCtlBarEx bar(&parent);
    bar.m_nNotifyMessage = kTab;
    bar.setGeometry(0, 0, 400, 30);
    bar.m_nFixedWidth = 80;
    bar.AddTab(QStringLiteral("a"), false);
    bar.AddTab(QStringLiteral("a much longer caption"), true);
    ASSERT_EQ(bar.Tabs().size(), 2u);
    // Tabs sit on the lower edge of the bar, 30 - 24 = 6 from the top, and the fixed width holds
    // however long the caption is.
    EXPECT_EQ(bar.Tabs()[0].rect, QRect(1, 30 - 24, 80, 24));
    EXPECT_EQ(bar.Tabs()[1].rect, QRect(81, 30 - 24, 80, 24));

    Click(&bar, QPoint(100, 20));
    Click(&bar, QPoint(100, 20));  // the current one again: nothing
    Click(&bar, QPoint(300, 20));  // outside every tab: nothing
    // The second tab covers x 81 to 160, so of the three clicks only the first changes the
    // selection and posts.
    EXPECT_EQ(Posted(parent, kTab), std::vector<platform::WPARAM>{1});

    bar.setEnabled(false);
    Click(&bar, QPoint(10, 20));
    EXPECT_EQ(bar.GetCurSel(), 1);
    EXPECT_TRUE(Posted(parent, kTab).empty());
    for (int style : {1, 2, 3}) {
        bar.m_nStyle = style;
        // The rectangles are stored, so a new style shows in them only after another layout.
        bar.Layout();
        EXPECT_EQ(bar.Tabs()[0].rect.height(), style == 1 ? 24 : style == 2 ? 22 : 20);
        bar.grab();
    }
}

}  // namespace
