#pragma once
// Parses outside JSON text (server answers, downloaded files) strictly
// enough for hostile input: depth limited, no comments, trailing bytes refused.
#include <json/value.h>

#include <string_view>

bool ParseOutsideJson(std::string_view text, Json::Value& out);
