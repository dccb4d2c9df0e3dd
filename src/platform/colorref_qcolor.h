#pragma once
// COLORREF to QColor at paint time (needs Qt Gui).

#include "platform/colorref.h"

#include <QColor>

namespace platform {
inline QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
inline COLORREF FromQColor(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }
}  // namespace platform
