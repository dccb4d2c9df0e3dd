// The tick-list page in the workspace's default page (the real main view
// over its stand-ins for the other views): its collapse message folds the
// page's right-hand column to one pixel and unfolds it to its width again.
#include "chart/intraday/tick_list_view.h"
#include "tests/src/shell/workspace_fixture.h"

namespace {

using namespace workspace_fixture;

class TickListViewPageTest : public WorkspaceTest {
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        CFenbiView::Register();
    }
    void TearDown() override
    {
        WorkspaceTest::TearDown();
        RegisterPlaceholderViews();
    }
};

TEST_F(TickListViewPageTest, TheCollapseMessageFoldsAndUnfoldsTheColumn)
{
    GetConfig()->m_nSkin = 1;
    CMainView& main = View();
    main.InitDefaultPage();
    PumpEvents();
    auto* page = dynamic_cast<CFenbiView*>(main.Layout().m_pTickList.data());
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->m_nFixedWidth, 300);
    const int width = page->width();
    ASSERT_GT(width, 250);
    // The restored page shows the configured default product.
    EXPECT_EQ(page->ShownCode(), kCodeA);

    platform::PostWindowMessage(page, CFenbiView::kCollapseMessage);
    PumpEvents();
    EXPECT_TRUE(page->m_bCollapsed);
    EXPECT_EQ(page->m_nFixedWidth, 1);
    EXPECT_LE(page->width(), 1);
    EXPECT_FALSE(page->Host()->isVisible());
    EXPECT_FALSE(page->m_bCaptionStrip);
    EXPECT_EQ(page->CollapseButton()->m_crBack, 0xFFFFFFu);

    platform::PostWindowMessage(page, CFenbiView::kCollapseMessage);
    PumpEvents();
    EXPECT_FALSE(page->m_bCollapsed);
    EXPECT_EQ(page->m_nFixedWidth, 300);
    EXPECT_EQ(page->width(), width);
    EXPECT_TRUE(page->Host()->isVisible());
    EXPECT_TRUE(page->m_bCaptionStrip);
    EXPECT_EQ(page->CollapseButton()->m_crBack, 0xEEEEEEu);
    GetConfig()->m_nSkin = 0;
}

}  // namespace
