#pragma once
// Base64 (RFC 4648, with padding) for the engine protocol's binary fields. Any thread.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::web {

std::string base64Encode(std::span<const std::uint8_t> bytes);
// nullopt for text that is not Base64; whitespace is skipped.
std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text);

}  // namespace platform::web
