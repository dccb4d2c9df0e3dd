#pragma once
// Hexadecimal text forms of byte strings. Decoders accept either letter case
// and fail (nullopt) on any other character, never reading past the input.

#include <QString>

#include <optional>
#include <string>
#include <string_view>

// "%02X" per byte.
std::string BytesToHexUpper(std::string_view bytes);
// "%02x" per byte.
std::string BytesToHexLower(std::string_view bytes);

// Each pair of digits gives one byte; an odd length fails.
std::optional<std::string> HexToBytes(std::string_view hex);
std::optional<std::string> HexToBytes(const QString& hex);

// Each pair of digits gives one byte; a last odd digit is ignored.
std::optional<std::string> HexPairsToBytes(std::string_view hex);
