/*
 * Pins down the fixed values that the drawing tools rely on: which codes need a single point, how
 * codes and menu commands map to each other, how colours are combined, and what new records
 * contain. The functions are called directly, with no chart or window. The two mappings are
 * checked separately because they are not exact inverses.
 */
#include "chart/draw/draw_model.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

TEST(DrawModel, OnePointToolsAreExactlyTheTwelve)
{
    const std::set<int> onePoint = {1, 2, 3, 15, 19, 20, 22, 25, 29, 30, 31, 32};
    // The range runs past both ends of the known codes, so gaps and negative values must be
    // answered with false too.
    for (int code = -3; code <= 100; ++code)
        EXPECT_EQ(IsOnePointTool(code), onePoint.count(code) == 1) << code;
    EXPECT_FALSE(IsOnePointTool(INT32_MIN));
}

TEST(DrawModel, ToolsAndCommandsMapBothWays)
{
    struct Case {
        int code;
        int command;      // ToolToCommand(code)
        int selectedBy;   // the command that selects the code
    };
    const Case cases[] = {
        {0, 700, 700},  {1, 702, 702},  {2, 703, 703},  {3, 705, 705},  {4, 701, 701},
        {5, 709, 709},  {7, 710, 710},  {8, 711, 711},  {10, 712, 712}, {11, 716, 716},
        {12, 717, 717}, {14, 714, 714}, {15, 715, 715}, {19, 720, 720}, {20, 723, 723},
        {21, 704, 704}, {22, 718, 718}, {23, 719, 719}, {24, 699, 699}, {25, 706, 706},
        {26, 707, 707}, {27, 708, 708}, {28, 713, 713}, {29, 721, 721}, {30, 722, 722},
        {31, 724, 724}, {32, 725, 725}, {33, 726, 726},
        // Selected by a command but released with 0.
        {6, 0, 733},    {13, 0, 731},   {18, 0, 732},   {34, 0, 697},   {-1, 0, 698},
    };
    // Tool 6 shows why a row has two commands: 733 selects it, yet its release reports 0.
    for (const Case& c : cases) {
        EXPECT_EQ(ToolToCommand(c.code), c.command) << c.code;
        EXPECT_EQ(CommandToTool(c.selectedBy), c.code) << c.selectedBy;
    }
    for (int unknown : {9, 16, 17, 35, -2, 99})
        EXPECT_EQ(ToolToCommand(unknown), 0) << unknown;
    // These are 0 and the numbers bordering the used ranges 697 to 726 and 731 to 733. Code 0
    // would be a misleading answer, as 700 selects it.
    for (int command : {0, 696, 727, 728, 729, 730, 734})
        EXPECT_EQ(CommandToTool(command), kNoDrawTool) << command;
}

TEST(DrawModel, XorColorIsBytewiseAndRoundTrips)
{
    // Per byte, FF with 1A gives E5 and 00 with 1A gives 1A.
    EXPECT_EQ(XorColor(0xFF00FF, 0x1A1A1A), 0xE51AE5u);
    EXPECT_EQ(XorColor(XorColor(0x00FF00, 0xFBFBFB), 0xFBFBFB), 0x00FF00u);
    EXPECT_EQ(XorColor(0x123456, 0), 0x123456u);
}

TEST(DrawModel, ConstructionValues)
{
    const DrawLineItem item;
    // The OR of the four is zero exactly when each of them is.
    EXPECT_EQ(item.beginX | item.beginY | item.endX | item.endY, 0);
    EXPECT_TRUE(item.text.isEmpty());
    EXPECT_EQ(item.colour1, 0xFF00FFu);
    EXPECT_EQ(item.colour2, 0xFF00FFu);
    const LogFontRecord zero = AllZeroLogFont();
    for (size_t i = 0; i < sizeof zero; ++i)
        ASSERT_EQ(reinterpret_cast<const unsigned char*>(&item.font)[i], 0) << i;

    const DrawShape shape;
    EXPECT_EQ(0, std::memcmp(&shape.font, &zero, sizeof zero));
    EXPECT_EQ(shape.hasText, 0);

    const LogFontRecord text = DefaultDrawTextFont();
    // In a Windows font record a negative height means character height, not cell height; zero
    // width and an empty face name leave those choices to font matching.
    EXPECT_EQ(text.lfHeight, -12);
    EXPECT_EQ(text.lfWeight, 400);
    EXPECT_EQ(text.lfCharSet, 134);
    EXPECT_EQ(text.lfWidth, 0);
    EXPECT_EQ(text.lfFaceName[0], u'\0');
}
