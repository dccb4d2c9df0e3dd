#include "web/json_fields.h"

#include "web/web_text.h"

#include <cstring>

namespace jsonfields {

const Json::Value& Member(const Json::Value& object, const char* key)
{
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
    return std::string_view(begin, static_cast<size_t>(end - begin));
}

QString LenientText(const Json::Value& v)
{
    if (v.isString())
        return Utf8ToCString(StringBytes(v));
    if (v.isInt64())
        return QString::number(v.asInt64());
    if (v.isUInt64())
        return QString::number(v.asUInt64());
    return {};
}

}  // namespace jsonfields
