/*
 * Turns loosely typed JSON values into text and integers. The readers test a value's type before
 * converting it and fall back to empty text or 0, and Member gives null for a missing key, so its
 * result can go straight into a reader.
 */
#include "web/json_fields.h"

#include "platform/locale_numbers.h"
#include "web/web_text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace jsonfields {

const Json::Value& Member(const Json::Value& object, const char* key)
{
    // Static because a reference to it is returned; a local value would be gone by then.
    static const Json::Value kNull;
    if (!object.isObject())
        return kNull;
    const Json::Value* v = object.find(key, key + std::strlen(key));
    return v ? *v : kNull;
}

std::string_view StringBytes(const Json::Value& v)
{
    if (!v.isString())
        return {};
    const char* begin = nullptr;
    const char* end = nullptr;
    v.getString(&begin, &end);
    // The view points into the value's own buffer, so it must not outlive v or a change to it.
    return std::string_view(begin, static_cast<size_t>(end - begin));
}

QString LenientText(const Json::Value& v)
{
    if (v.isString())
        return Utf8ToCString(StringBytes(v));
    // A fractional type with a whole value passes this test as well: 3.0 reads as "3", while 3.5
    // ends up empty.
    if (v.isInt64())
        return QString::number(v.asInt64());
    if (v.isUInt64())
        return QString::number(v.asUInt64());
    return {};
}

int64_t LenientInt64(const Json::Value& v)
{
    if (v.isInt64())
        return v.asInt64();
    if (v.isUInt64())
        return std::numeric_limits<int64_t>::max();
    if (v.isDouble()) {
        const double d = v.asDouble();
        if (!std::isfinite(d))
            return 0;
        // 9.2e18 lies just under 2^63 (about 9.223e18), which keeps the cast below in range. 1e20
        // gives the largest int64, and -2.7 is cut to -2.
        if (d >= 9.2e18)
            return std::numeric_limits<int64_t>::max();
        if (d <= -9.2e18)
            return std::numeric_limits<int64_t>::min();
        return static_cast<int64_t>(d);
    }
    if (v.isString())
        return platform::LeadingInt64(StringBytes(v));
    if (v.isBool())
        return v.asBool() ? 1 : 0;
    return 0;
}

int LenientInt(const Json::Value& v)
{
    const int64_t n = LenientInt64(v);
    // 3000000000 becomes 2147483647 instead of wrapping to a negative number.
    return static_cast<int>(std::clamp<int64_t>(n, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace jsonfields
