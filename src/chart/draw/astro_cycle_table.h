#pragma once
// The K-line price pane's astronomical cycle table: four columns of dates
// counted from a start date by fixed day steps. Its texts come from here,
// so the painter, the probe and the tests share one rule. Qt Core only.

#include <QString>

#include <array>
#include <cstdint>

struct AstroCycleColumn {
    const char* heading;
    std::array<int, 9> daySteps;  // from one row's date to the next
};

inline constexpr std::array<AstroCycleColumn, 4> kAstroCycleColumns = {{
    {"Sun", {25, 10, 8, 13, 15, 19, 25, 31, 40}},
    {"Moon", {29, 12, 10, 15, 17, 23, 29, 37, 47}},
    {"Mer2", {87, 37, 28, 44, 52, 69, 86, 109, 140}},
    {"Mer1", {58, 24, 19, 30, 34, 46, 57, 73, 93}},
}};

// The table's frame (at the plot's top-left corner) and its cells.
inline constexpr int kAstroTableWidth = 212;
inline constexpr int kAstroTableHeight = 144;
inline constexpr int kAstroRowHeight = 13;
inline constexpr int kAstroCellWidth = 53;

struct AstroCycleTexts {
    QString title;
    std::array<QString, 4> headings;
    std::array<std::array<QString, 4>, 9> rows;  // [row][column]
};

// The local date of a time as the table writes it: the last eight
// characters of "%Y-%m-%d" (YY-MM-DD). Empty when the date cannot be had.
QString AstroDateText(int64_t seconds);

// The texts of a table counted from start (seconds; 0 is now). Every row
// adds whole days of 86,400 seconds. A start whose dates cannot be had
// counts from now instead. `now` is the clock read once for the paint.
AstroCycleTexts MakeAstroCycleTexts(int64_t start, int64_t now);
