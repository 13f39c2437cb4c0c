#pragma once
// The system log: plain formatted lines on standard error, no levels, no file.

#include <string_view>

namespace platform::fnd {

void logLine(std::string_view line);

}  // namespace platform::fnd
