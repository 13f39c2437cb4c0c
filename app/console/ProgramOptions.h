#pragma once
// The program's command line:
//   corvanella [--home DIR] [--device phone|tablet] [--script FILE [--keep-going]]
//              [--sharing web|webdav] [--port N] [--settle-at-once] [--version] [--help]
// --sharing turns the Wi-Fi file server on after the start-up steps, as a user would in the
// settings; --port chooses its port (8080 unless given; 0 takes a free one).
// --settle-at-once runs the program on a LeapingClock: after each command the console moves
// time on over the animations and short delayed steps it settles on instead of waiting for
// them (the same screens, printed at once; a script that feeds many commands, such as a
// benchmark's, is not held up by them).
// Without --home the home comes from the environment (platform/foundation/Home.h); without
// --script the commands come from standard input. A script stops at its first failing line
// with exit status 1, unless --keep-going is given.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/uikit/Device.h"

namespace corvanella::console {

inline constexpr std::string_view kUsage =
    "usage: corvanella [--home DIR] [--device phone|tablet] [--script FILE [--keep-going]]\n"
    "                  [--sharing web|webdav] [--port N] [--settle-at-once] [--version]\n"
    "                  [--help]\n"
    "The program reads console commands (from FILE, else from standard input) and prints the\n"
    "screen after each; type help for the list of commands. A script stops at its first\n"
    "failing line (exit status 1) unless --keep-going is given. With --settle-at-once the\n"
    "program's clock leaps over the animations and short delays that follow a command, so the\n"
    "same screen comes at once; the clock then runs ahead of the wall clock.";

struct ProgramOptions {
    std::optional<std::string> home;  // absolute
    platform::ui::UserInterfaceIdiom device = platform::ui::UserInterfaceIdiom::Phone;
    std::optional<std::string> script;
    bool keepGoing = false;              // a script goes on after a failing line
    std::optional<std::string> sharing;  // the sharing mode to turn on: "1" web page, "2" WebDAV
    std::optional<std::uint16_t> port;
    bool settleAtOnce = false;  // the console leaps over what it settles on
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
