/*
 * Implements the JSON and form helpers declared in CloudJSON.h. Parsing and lookups never throw: a
 * bad body, a non-object or a missing key becomes nullopt, "" or a shared null value. The writers
 * build ASCII-only JSON, form bodies and joined URLs.
 */
#include "platform/cloud/CloudJSON.h"

#include "platform/cloud/CloudHTTP.h"
#include "platform/foundation/Strings.h"

namespace platform::services {

std::optional<Json> parseJSONObject(std::string_view body) {
    // With no callback and exceptions turned off, malformed input gives a discarded value instead
    // of throwing, and that value is rejected below.
    Json value = Json::parse(body.begin(), body.end(), nullptr, false);
    if (value.is_discarded() || !value.is_object()) return std::nullopt;
    return value;
}

const Json& jsonMember(const Json& object, std::string_view key) {
    // A function-local static, so the reference returned for a missing key stays valid after the
    // call returns.
    static const Json null;
    if (!object.is_object()) return null;
    const auto it = object.find(key);
    return it == object.end() ? null : *it;
}

std::string jsonText(const Json& object, std::string_view key) {
    const Json& value = jsonMember(object, key);
    return value.is_string() ? value.get<std::string>() : std::string();
}

std::optional<std::int64_t> jsonCount(const Json& object, std::string_view key) {
    const Json& value = jsonMember(object, key);
    // The unsigned case is checked first because nlohmann stores non-negative integers as
    // unsigned. A value above INT64_MAX, such as 18446744073709551615, and any negative integer
    // fall through to nullopt.
    if (value.is_number_unsigned()) {
        const auto count = value.get<std::uint64_t>();
        if (count <= static_cast<std::uint64_t>(INT64_MAX)) return static_cast<std::int64_t>(count);
    } else if (value.is_number_integer()) {
        const auto count = value.get<std::int64_t>();
        if (count >= 0) return count;
    } else if (value.is_string()) {
        // Some services write large counts as decimal text.
        return parseDecimalCount(value.get<std::string>());
    }
    return std::nullopt;
}

std::string asciiJSON(const Json& value) {
    return value.dump(-1, ' ', true, Json::error_handler_t::replace);
}

std::string formEncoded(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string text;
    for (const auto& [name, value] : fields) {
        // The separator goes before every field except the first, so an empty list gives "".
        if (!text.empty()) text += '&';
        text += fnd::stringByAddingPercentEscapesForQueryValue(name);
        text += '=';
        text += fnd::stringByAddingPercentEscapesForQueryValue(value);
    }
    return text;
}

std::string joinURL(std::string_view base, std::string_view path) {
    while (!base.empty() && base.back() == '/') base.remove_suffix(1);
    return std::string(base) + std::string(path);
}

}  // namespace platform::services
