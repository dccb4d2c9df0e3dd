#pragma once
// What the binding dialogs and requests post to the session hub to switch
// the trade login to another account (platform::msg::SwitchLoginReal and
// SwitchLoginDemo). The message owns it.
#include "platform/window_message.h"

#include <QString>

#include <cstdint>

struct SwitchLoginRequest : platform::MessagePayload {
    uint8_t real = 0;  // 1 the real account, 0 the demo account
    QString account;
    QString password;
    QString phone;
    QString uuid;
};
