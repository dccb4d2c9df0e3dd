#pragma once
// The drawing tools' vocabulary: tool codes and the commands that select
// them, the model point of an object and the renderer's pixel copy of it.
// The object record itself is the charts' DrawLineItem. Qt Core only.

#include "app/config/config.h"
#include "chart/kline/chart_draw_managers.h"  // DrawLineItem, the object record
#include "platform/colorref.h"

#include <QString>

#include <cstdint>

enum DrawToolType : int32_t {
    ToolUnset = -1,
    ToolSegment = 0,
    ToolHorizontal = 1,
    ToolVertical = 2,
    ToolUp45 = 3,
    ToolParallel = 4,
    ToolSpeedLines = 5,
    ToolReserved6 = 6,
    ToolGannFan = 7,
    ToolGoldenSection = 8,
    ToolPercentage = 10,
    ToolRegressionBand = 11,
    ToolRegressionChannel = 12,
    ToolReserved13 = 13,
    ToolCycleLines = 14,
    ToolFibCycle = 15,
    ToolReserved18 = 18,
    ToolUpArrow = 19,
    ToolDownArrow = 20,
    ToolRectangle = 21,
    ToolText = 22,
    ToolAstroCycles = 23,
    ToolStraightLine = 24,
    ToolDown45 = 25,
    ToolSineCurve = 26,
    ToolArc = 27,
    ToolComplexPercentage = 28,
    ToolUpRightArrow = 29,
    ToolUpLeftArrow = 30,
    ToolDownRightArrow = 31,
    ToolDownLeftArrow = 32,
    ToolEraser = 33,
    ToolNone = 34,
};

// One row of the tool table. Points is 0 for codes that are never placed.
struct DrawToolInfo {
    int code;
    const char* name;
    int command;
    const char* menuZh;  // UTF-8; null where the menu has no entry
    const char* menuEn;
    int tipTextId;       // 0: no tool name in the tip
    int points;
    bool hasShape;
};

// The whole table in code order; null for codes outside it (9, 16, 17, ...).
const DrawToolInfo* FindDrawTool(int code);
// The tool a command selects, or kNoDrawTool when the command selects none.
constexpr int kNoDrawTool = -2;
int CommandToTool(int command);
// The command of a placeable tool; 0 for 6, 13, 18, 34, -1 and unknown codes.
int ToolToCommand(int code);
// True for the twelve one-point codes only; every other value is two-point.
bool IsOnePointTool(int code);
// The six arrow codes (19, 20, 29-32).
constexpr bool IsArrowTool(int code)
{
    return code == ToolUpArrow || code == ToolDownArrow || (code >= ToolUpRightArrow && code <= ToolDownLeftArrow);
}

// Byte-wise exclusive or of two colours: what an inverting copy of ink a
// shows on background b.
constexpr COLORREF XorColor(COLORREF a, COLORREF b) { return (a ^ b) & 0xFFFFFFu; }

// A point of an object in chart coordinates.
struct DrawLinePoint {
    int64_t time = 0;    // element time, seconds; files keep the low 32 bits
    double offset = 0.0; // elements forward from time, folded in later
    float price = 0.0f;  // value on the pane's vertical axis
};

// The renderer's pixel copy of one visible object.
struct DrawShape {
    int32_t type = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;
    int32_t x2 = 0;
    int32_t y2 = 0;
    COLORREF colour = 0;
    uint8_t hasText = 0;
    QString text;
    LogFontRecord font = AllZeroLogFont();

    // Identity of a hovered or selected object: type and pixels.
    bool SameObject(const DrawShape& o) const
    {
        return type == o.type && x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2;
    }
};

// The object's shape at its last pixel points (type and points only): what
// the hover detection selects it by.
DrawShape PixelShapeOf(const DrawLineItem& item);

// The font a manager's text dialog starts from.
LogFontRecord DefaultDrawTextFont();

// Ids of the drawing tools' own texts.
enum : int {
    kTextDeleteSelected = 50104,
    kTextDeleteAll = 50105,
    kTextProperties = 50252,
    kTextPriceInTip = 50253,
    kTextInputPrompt = 50234,
};
