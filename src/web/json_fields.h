#pragma once
// Reading the members of the dealers' JSON answers leniently: a missing
// member reads as null, a text as its UTF-8 and a whole number as its digits.

#include <QString>

#include <json/value.h>

#include <cstdint>
#include <string_view>

namespace jsonfields {

// The member key of object; null when object is no object or has no such key.
const Json::Value& Member(const Json::Value& object, const char* key);

// The bytes of a JSON text; empty for any other value.
std::string_view StringBytes(const Json::Value& v);

// The member as the dealer's text: a text as its UTF-8 (invalid sequences
// become U+FFFD), whole numbers as their digits, anything else empty.
QString LenientText(const Json::Value& v);

// A number however the dealer sent it: whole or fractional (cut toward zero),
// a text's leading digits, true as 1; saturated, 0 for anything else.
int64_t LenientInt64(const Json::Value& v);

// LenientInt64 saturated to int.
int LenientInt(const Json::Value& v);

}  // namespace jsonfields
