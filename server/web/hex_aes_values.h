#pragma once
// Values the terminal encrypts for account-page queries and demo-account
// bodies: AES-128-ECB with PKCS#7 padding, as upper-case hexadecimal.

#include <optional>
#include <string>

namespace dealer::web {

// The plain text of a hexadecimal value (either case); nullopt for a bad key,
// hex, length or padding, or a value over `maxHex` characters.
std::optional<std::string> DecryptHexValue(const std::string& key16, const std::string& hex, size_t maxHex = 1024);

}  // namespace dealer::web
