#pragma once
// Settings of the web services, read with the dealer's (dealer_settings.h).

#include <string>
#include <vector>

namespace dealer::web {

struct WebSettings {
    // Keys of the account-page queries and demo-account bodies: the first for
    // every company but 2, the second for company 2. Every installation of the
    // terminal holds them, so they are no secret.
    std::string aesKey1 = "PLQ4RZNWK8305961";
    std::string aesKey2 = "qoz#mutevK,3bc7r";
    std::vector<std::string> apiUsers;
};

}  // namespace dealer::web
