#pragma once
// Colours as stored in files and settings: 0x00BBGGRR integers. Stored values
// stay as stored (an unset -1 stays -1); only the conversion to a drawing
// colour masks the top byte. Qt Core only; colorref_qcolor.h converts.

#include <cstdint>

using COLORREF = uint32_t;

// A colour left to the default of whoever draws. Compared before any
// conversion: the conversion to a drawing colour ignores the top byte and
// would make it black.
constexpr COLORREF CLR_DEFAULT = 0xFF000000;

constexpr COLORREF RGB(int r, int g, int b)
{
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF c) { return static_cast<int>(c & 0xFF); }
constexpr int GetGValue(COLORREF c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int GetBValue(COLORREF c) { return static_cast<int>((c >> 16) & 0xFF); }
