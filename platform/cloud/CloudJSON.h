#pragma once
// Small helpers the service APIs share to read and write their JSON and form bodies. Replies
// are untrusted: a missing or mistyped value reads as empty, never as an exception.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::services {

using Json = nlohmann::json;

// The body when it is a JSON object.
std::optional<Json> parseJSONObject(std::string_view body);
std::string jsonText(const Json& object, std::string_view key);  // "" unless a string
std::optional<std::int64_t> jsonCount(const Json& object, std::string_view key);  // >= 0
const Json& jsonMember(const Json& object, std::string_view key);  // null unless present
// Compact JSON with every non-ASCII character escaped, as HTTP header values need it.
std::string asciiJSON(const Json& value);

// "a=1&b=2", each value escaped for a form or query.
std::string formEncoded(const std::vector<std::pair<std::string, std::string>>& fields);
// `base` without its trailing "/" followed by `path`.
std::string joinURL(std::string_view base, std::string_view path);

}  // namespace platform::services
