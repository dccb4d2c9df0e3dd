/*
 * Holds the fixed table of drawing tools and answers lookups between tool codes and commands, with
 * two small makers of a default font and a pixel shape. FindDrawTool and CommandToTool scan the
 * same table, one by code, the other by command; ToolToCommand goes through FindDrawTool after
 * filtering out codes that must give 0. IsOnePointTool does not read the table: its switch repeats
 * the rows whose point count is 1, so a new one-point tool has to be entered in both places.
 */
#include "chart/draw/draw_model.h"

#include <array>

namespace {

// Codes 9, 16 and 17 are not used.
constexpr std::array<DrawToolInfo, 33> kTools = {{
    {0, "ToolSegment", 700, "线段", "Segment", 4944, 2, true},
    {1, "ToolHorizontal", 702, "水平线", "Horizontal", 4946, 1, true},
    {2, "ToolVertical", 703, "垂直线", "Vertical", 4947, 1, true},
    {3, "ToolUp45", 705, "上45度", "Up 45°", 5127, 1, true},
    {4, "ToolParallel", 701, "平行线", "Parallel", 4945, 2, true},
    {5, "ToolSpeedLines", 709, "速阻线", "Speed Line", 4950, 2, true},
    {6, "ToolReserved6", 733, nullptr, nullptr, 0, 2, false},
    {7, "ToolGannFan", 710, "甘氏线", "Gann Fan", 4949, 2, true},
    {8, "ToolGoldenSection", 711, "黄金分割线", "Fibonacci Retracements", 4952, 2, true},
    {10, "ToolPercentage", 712, "百分比线", "Percentage", 4951, 2, true},
    {11, "ToolRegressionBand", 716, "线性回归带", "Linear Regression", 4953, 2, true},
    {12, "ToolRegressionChannel", 717, "回归通道", "Regression Channel", 4954, 2, true},
    {13, "ToolReserved13", 731, nullptr, nullptr, 0, 2, false},
    {14, "ToolCycleLines", 714, "周期线", "Cycle Line", 4956, 2, true},
    {15, "ToolFibCycle", 715, "斐波纳奇周期线", "Fibonacci Cycle", 4955, 1, true},
    {18, "ToolReserved18", 732, nullptr, nullptr, 0, 2, false},
    {19, "ToolUpArrow", 720, "上涨箭头", "Up Arrow", 4958, 1, true},
    {20, "ToolDownArrow", 723, "下跌箭头", "Down Arrow", 4957, 1, true},
    {21, "ToolRectangle", 704, "矩形", "Rectangle", 4960, 2, true},
    {22, "ToolText", 718, "文本输入", "Text", 4959, 1, true},
    {23, "ToolAstroCycles", 719, "螺历", "Snail Calendar", 5132, 0, false},
    {24, "ToolStraightLine", 699, "直线", "Trend line", 4943, 2, true},
    {25, "ToolDown45", 706, "下45度", "Down 45°", 5128, 1, true},
    {26, "ToolSineCurve", 707, "正弦线", "Sine Spiral", 5129, 2, true},
    {27, "ToolArc", 708, "圆弧", "Arc", 5130, 2, true},
    {28, "ToolComplexPercentage", 713, "复杂百分比线", "Complex Percentage", 5131, 2, true},
    {29, "ToolUpRightArrow", 721, "右上箭头", "North-east Arrow", 5133, 1, true},
    {30, "ToolUpLeftArrow", 722, "左上箭头", "North-west Arrow", 5134, 1, true},
    {31, "ToolDownRightArrow", 724, "右下箭头", "South-east Arrow", 5135, 1, true},
    {32, "ToolDownLeftArrow", 725, "左下箭头", "South-west Arrow", 5136, 1, true},
    {33, "ToolEraser", 726, "删除划线", "Delete Drawn Lines", 0, 0, false},
    {34, "ToolNone", 697, nullptr, nullptr, 0, 0, false},
    {-1, "ToolUnset", 698, nullptr, nullptr, 0, 0, false},
}};

}  // namespace

// Compares codes instead of indexing, because the gaps in the numbering put rows out of step: code
// 10 sits at index 9. The pointer leads into the constant table, so it stays valid and is not the
// caller's to free.
const DrawToolInfo* FindDrawTool(int code)
{
    for (const DrawToolInfo& t : kTools)
        if (t.code == code && t.command != 0)
            return &t;
    return nullptr;
}

// Not the inverse of ToolToCommand for every code: 733 gives 6 here, while ToolToCommand(6) gives
// 0. Command 698 gives -1, a real row, so "no match" needs the separate value -2.
int CommandToTool(int command)
{
    for (const DrawToolInfo& t : kTools)
        if (t.command != 0 && t.command == command)
            return t.code;
    return kNoDrawTool;
}

int ToolToCommand(int code)
{
    // The reserved codes, the idle state and the unset tool release with 0.
    if (code == ToolReserved6 || code == ToolReserved13 || code == ToolReserved18 || code == ToolNone
        || code == ToolUnset)
        return 0;
    const DrawToolInfo* t = FindDrawTool(code);
    // A code without a row, such as 9, ends here with 0; the eraser has a row and gives 726
    // although it is never placed.
    return t ? t->command : 0;
}

bool IsOnePointTool(int code)
{
    switch (code) {
    case ToolHorizontal:
    case ToolVertical:
    case ToolUp45:
    case ToolFibCycle:
    case ToolUpArrow:
    case ToolDownArrow:
    case ToolText:
    case ToolDown45:
    case ToolUpRightArrow:
    case ToolUpLeftArrow:
    case ToolDownRightArrow:
    case ToolDownLeftArrow:
        return true;
    default:
        return false;
    }
}

LogFontRecord DefaultDrawTextFont()
{
    LogFontRecord f = AllZeroLogFont();
    // Negative, as in a Windows LOGFONT: the height of the characters, not of the cell.
    f.lfHeight = -12;
    f.lfWeight = 400;
    f.lfCharSet = 134;
    return f;
}

// Colour, text and font keep their defaults, so the result suits SameObject but is not enough to
// paint from.
DrawShape PixelShapeOf(const DrawLineItem& item)
{
    DrawShape s;
    s.type = item.tool;
    s.x1 = item.beginX;
    s.y1 = item.beginY;
    s.x2 = item.endX;
    s.y2 = item.endY;
    return s;
}
