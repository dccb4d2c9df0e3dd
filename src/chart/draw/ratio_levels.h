#pragma once
// The ratios of the level tools (golden section, percentage, complex
// percentage) and of the fans, with the one level function that both their
// painters and their hit rules use: a user hits exactly the lines drawn.

#include "chart/draw/draw_model.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

struct LevelRatio {
    double ratio;       // measured from the second point toward the first
    const char* label;  // written beside the level
};

inline constexpr std::array<LevelRatio, 5> kGoldenSectionLevels = {{
    {2.618, "261.8%"},
    {1.618, "161.8%"},
    {0.618, "61.8%"},
    {0.5, "50%"},
    {0.382, "38.2%"},
}};

// Labels count from the first point: 100 x (1 - r).
inline constexpr std::array<LevelRatio, 3> kPercentageLevels = {{
    {0.75, "25%"},
    {0.5, "50%"},
    {0.25, "75%"},
}};

inline constexpr std::array<LevelRatio, 9> kComplexPercentageLevels = {{
    {0.875, "12.5%"},
    {0.75, "25%"},
    {0.667, "33.3%"},
    {0.625, "37.5%"},
    {0.5, "50%"},
    {0.375, "62.5%"},
    {0.333, "66.7%"},
    {0.25, "75%"},
    {0.125, "87.5%"},
}};

// The levels of a level tool; empty for every other code.
inline std::span<const LevelRatio> LevelRatiosOf(int tool)
{
    switch (tool) {
    case ToolGoldenSection:
        return kGoldenSectionLevels;
    case ToolPercentage:
        return kPercentageLevels;
    case ToolComplexPercentage:
        return kComplexPercentageLevels;
    default:
        return {};
    }
}

// The y of a level: from the second point toward the first by r times the
// rise. Equal y give the second point's y. Far-off points saturate
// instead of overflowing.
inline int LevelY(int y1, int y2, double ratio)
{
    const int64_t d = y1 < y2 ? int64_t(y2) - y1 : int64_t(y1) - y2;
    const auto step = int64_t(ratio * double(d));
    const int64_t y = y1 < y2 ? y2 - step : y2 + step;
    return int(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX));
}

// Fan slopes as multiples of the slope between the two points; the ray of
// ratio 1 is the solid one.
inline constexpr std::array<float, 9> kGannFanRatios = {0.125f, 0.25f, 0.33f, 0.5f, 1.0f, 2.0f, 3.03f, 4.0f, 8.0f};
inline constexpr std::array<float, 3> kSpeedLineRatios = {0.333f, 0.667f, 1.0f};

// The fan ratios of a fan tool; empty for every other code.
inline std::span<const float> FanRatiosOf(int tool)
{
    if (tool == ToolGannFan)
        return kGannFanRatios;
    if (tool == ToolSpeedLines)
        return kSpeedLineRatios;
    return {};
}
