#pragma once
// The program's command line:
//   corvanella [--home DIR] [--device phone|tablet] [--script FILE] [--version] [--help]
// Without --home the home comes from the environment (platform/foundation/Home.h); without
// --script the commands come from standard input.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/uikit/Device.h"

namespace corvanella::console {

inline constexpr std::string_view kUsage =
    "usage: corvanella [--home DIR] [--device phone|tablet] [--script FILE] [--version] [--help]";

struct ProgramOptions {
    std::optional<std::string> home;  // absolute
    platform::ui::UserInterfaceIdiom device = platform::ui::UserInterfaceIdiom::Phone;
    std::optional<std::string> script;
    bool version = false;
    bool help = false;
};

struct ParsedOptions {
    std::optional<ProgramOptions> options;
    std::string error;  // one line, empty unless the arguments are wrong
};

// The arguments after the program's name.
ParsedOptions parseProgramOptions(std::span<const std::string_view> arguments);

}  // namespace corvanella::console
