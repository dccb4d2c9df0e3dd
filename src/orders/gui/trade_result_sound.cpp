/*
 * Records the trade event on the login user even when sounds are off; the switch gates only the
 * playback.
 */
#include "orders/gui/trade_result_sound.h"

#include "app/common/common_helpers.h"
#include "app/common/login_user.h"
#include "app/gui/wave_player.h"

void PlayTradeResultSound(const char* file, int kind)
{
    CLoginUser* user = GetLoginUser();
    user->lastTradeEvent = kind;
    if (user->soundSwitch)
        PlayWaveFile(GetAppDir() + QStringLiteral("sound/") + QLatin1String(file));
}
