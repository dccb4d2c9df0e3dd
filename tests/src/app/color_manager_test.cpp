/*
 * Checks the colour tables: an id and a skin give a colour, with white for whatever is not set.
 * GetColor with one argument uses m_nSkin, with two it uses the skin passed. The up and down
 * colours can be rewritten at run time, and indicator lines and skin bitmaps have look-ups of
 * their own.
 */
#include "app/color/color_manager.h"

#include <gtest/gtest.h>

TEST(ColorManagerTest, SkinSelectsBlock)
{
    CColorManager cm;
    // Only skin 1 has the second block; 2 and -1 get the colours of skin 0.
    const struct { int skin; int id; COLORREF expected; } cases[] = {
        {0, CLR_BACK, 0x000000}, {1, CLR_BACK, 0xFFFFFF}, {2, CLR_BACK, 0x000000}, {-1, CLR_BACK, 0x000000},
        {0, CLR_STATUS_TEXT_ALERT, 0xFFFFFF}, {1, CLR_STATUS_TEXT_ALERT, 0xC80000},
        {0, CLR_VIEW_FRAME, 0x2F2D2B}, {1, CLR_VIEW_FRAME, 0xCBC4B9},
        {0, CLR_DISCLAIMER_BUTTON, 0x4E4D4F}, {1, CLR_DISCLAIMER_BUTTON, 0xE2E2E2},
        {0, 71, 0x000000}, {1, 71, 0xFFFFFF},
    };
    for (const auto& c : cases) {
        cm.m_nSkin = c.skin;
        EXPECT_EQ(cm.GetColor(c.id), c.expected) << "skin " << c.skin << " id " << c.id;
    }
}

TEST(ColorManagerTest, UnsetAndOutOfRangeIdsAreWhite)
{
    CColorManager cm;
    // These ids lie inside the table but have no colour; 178, 1000 and -1 lie outside it. Both
    // kinds read as white, so a caller can't tell them apart.
    std::vector<int> unset = {4, 5, 45, 113, 114, 143, 144};
    for (int id = 27; id <= 38; ++id)
        unset.push_back(id);
    for (int skin : {0, 1})
        for (int id : unset)
            EXPECT_EQ(cm.GetColor(id, skin), 0xFFFFFFu) << id;
    for (int id : {178, 1000, -1})
        EXPECT_EQ(cm.GetColor(id), 0xFFFFFFu);
    for (int id = 72; id <= 79; ++id)
        EXPECT_EQ(cm.GetColor(id, 0), cm.GetColor(id, 1));
}

TEST(ColorManagerTest, UpDownModeAndBrightPair)
{
    CColorManager cm;
    EXPECT_EQ(cm.GetUpColor(0), 0x31B443u);
    EXPECT_EQ(cm.GetDownColor(0), 0x3232D7u);
    // Mode 1 swaps the pair of mode 0.
    EXPECT_EQ(cm.GetUpColor(1), 0x3232D7u);
    EXPECT_EQ(cm.GetDownColor(1), 0x31B443u);
    // Writes four ids in both skins at once: 0 sets the bright pair, while 5 brings back the pair
    // of mode 0.
    cm.SetBrightUpDownColors(0);
    for (int skin : {0, 1}) {
        EXPECT_EQ(cm.GetColor(CLR_UP, skin), 0x20993Au);
        EXPECT_EQ(cm.GetColor(CLR_UP_2, skin), 0x20993Au);
        EXPECT_EQ(cm.GetColor(CLR_DOWN, skin), 0x3131CCu);
        EXPECT_EQ(cm.GetColor(CLR_DOWN_2, skin), 0x3131CCu);
    }
    cm.SetBrightUpDownColors(5);
    EXPECT_EQ(cm.GetColor(CLR_UP, 1), 0x31B443u);
    EXPECT_EQ(cm.GetColor(CLR_DOWN_2, 0), 0x3232D7u);
}

TEST(ColorManagerTest, IndicatorLinesAndSkinBitmaps)
{
    CColorManager cm;
    EXPECT_EQ(cm.GetIndicatorLineColor(0), cm.GetColor(CLR_LINE_1));
    EXPECT_EQ(cm.GetIndicatorLineColor(5), cm.GetColor(CLR_LINE_6));
    EXPECT_EQ(cm.GetIndicatorLineColor(6), cm.GetColor(CLR_LINE_OTHER));
    EXPECT_EQ(cm.GetIndicatorLineColor(40), cm.GetColor(CLR_LINE_OTHER));

    EXPECT_EQ(CColorManager::SkinBitmapResourceId(0, 0), 483);
    EXPECT_EQ(CColorManager::SkinBitmapResourceId(0, 1), 423);
    // Skin 2 gets the bitmap of skin 0, as with the colours.
    EXPECT_EQ(CColorManager::SkinBitmapResourceId(0, 2), 483);
    EXPECT_EQ(CColorManager::SkinBitmapResourceId(22, 1), 582);
    for (int kind : {13, 23, -1})
        EXPECT_EQ(cm.GetSkinBitmapPath(kind), "") << kind;
    EXPECT_TRUE(cm.GetSkinBitmapPath(16).endsWith("res/img/skin/53103.png"));
}
