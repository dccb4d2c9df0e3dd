/*
 * Narrows the amount to float and tests it against a dead band around zero; NaN fails both
 * comparisons and so gets the neutral colour.
 */
#include "shell/change_color.h"

#include "app/color/color_manager.h"
#include "app/config/user_usage_habit.h"

COLORREF GetChangeColor(double value)
{
    constexpr float kThreshold = 0.001f;
    const CColorManager* colors = GetColorManager();
    const int mode = GetUserUsageHabit()->m_nUpDownColorMode;
    const float v = static_cast<float>(value);
    if (v > kThreshold)
        return colors->GetUpColor(mode);
    if (v < -kThreshold)
        return colors->GetDownColor(mode);
    return colors->GetColor(CLR_FLAT);
}
