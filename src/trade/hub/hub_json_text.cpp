/*
 * Wraps the JsonCpp reader so that malformed and too deeply nested text both come back as a plain
 * false.
 */
#include "trade/hub/hub_json_text.h"

#include <json/reader.h>
#include <json/value.h>

#include <memory>

bool ParseOutsideJson(std::string_view text, Json::Value& out)
{
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    builder["allowComments"] = false;
    builder["failIfExtra"] = true;
    builder["stackLimit"] = 64;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    out = Json::Value();
    // Nesting past the stack limit is reported by an exception, not by false.
    try {
        return reader->parse(text.data(), text.data() + text.size(), &out, &errors);
    } catch (const Json::Exception&) {
        // The exception can leave a half-built tree behind, so the value is reset to null before
        // false is returned.
        out = Json::Value();
        return false;
    }
}
