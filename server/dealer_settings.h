#pragma once
// Settings of the demo dealer, read from <data>/dealer.ini when present:
//   [ports]    trade=17001  message=17002  web=17080  admin=17090
//   [security] scrypt_n=32768  scrypt_r=8  scrypt_p=1
//   [accounts] demo_deposit=100000
//   [web]      aes_key_1=…  aes_key_2=…  (the terminal's two 16-character keys)
//              api_users=   (configuration-centre API users besides the default, empty one)
//   [limits]   what one client and all of them may use (DealerLimits, LoginLockout;
//              the keys are listed in dealer_settings.cpp)
//   [quotas]   upload_bytes=1 GiB  record_bytes=256 MiB  max_age_days=30

#include <QString>

#include "server/dealer_limits.h"
#include "server/dealer_server.h"
#include "server/dealing_core.h"
#include "server/password_hash.h"
#include "server/web/web_settings.h"

namespace dealer {

using web::WebSettings;

struct DealerSettings {
    DealerPorts ports;
    ScryptCost scrypt;
    double demoDeposit = 100000;
    WebSettings web;
    DealerLimits limits;
    LoginLockout lockout;
};

// False with a reason when a value is out of range.
bool ReadDealerSettings(const QString& dataDir, DealerSettings* out, QString* error);

}  // namespace dealer
