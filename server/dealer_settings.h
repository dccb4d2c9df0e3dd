#pragma once
// Settings of the demo dealer, read from <data>/dealer.ini when present:
//   [ports]    trade=17001  message=17002
//   [security] scrypt_n=32768  scrypt_r=8  scrypt_p=1
//   [accounts] demo_deposit=100000

#include <QString>

#include "server/dealer_server.h"
#include "server/password_hash.h"

namespace dealer {

struct DealerSettings {
    DealerPorts ports;
    ScryptCost scrypt;
    double demoDeposit = 100000;
};

// False with a reason when a value is out of range.
bool ReadDealerSettings(const QString& dataDir, DealerSettings* out, QString* error);

}  // namespace dealer
