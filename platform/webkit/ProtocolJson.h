#pragma once
// The engine's JSON as a reader takes it. The engine writes a page's strings as the page holds
// them, so a lone surrogate ("\ud800" without its pair) or bytes that are no UTF-8 can reach the
// text, and a strict reader would refuse the whole message; each such character becomes U+FFFD.
// Any thread.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace platform::web {

std::string mendedJSONText(std::string_view text);
// The mended text read as JSON; a discarded value when it is no JSON even so.
nlohmann::json parseMendedJSON(std::string_view text);

}  // namespace platform::web
