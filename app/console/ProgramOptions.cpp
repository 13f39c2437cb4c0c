/*
 * Turns the program's arguments into ProgramOptions in one pass from left to right. The four flags
 * set a bool, and any other accepted option takes the next argument as its value. Each valued
 * option is checked for repeats and for a well-formed value. The first problem found ends the
 * parse with a one-line error and no options. The only rule that spans several options,
 * --keep-going needing --script, is checked once all arguments are read.
 */
#include "app/console/ProgramOptions.h"

#include <charconv>
#include <filesystem>

namespace corvanella::console {

namespace {

// A failed parse carries no options, only the message.
ParsedOptions failure(std::string error) {
    return {std::nullopt, std::move(error)};
}

}  // namespace

ParsedOptions parseProgramOptions(std::span<const std::string_view> arguments) {
    ProgramOptions options;
    bool deviceGiven = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const auto option = arguments[i];
        if (option == "--version") {
            options.version = true;
            continue;
        }
        if (option == "--help") {
            options.help = true;
            continue;
        }
        if (option == "--keep-going") {
            options.keepGoing = true;
            continue;
        }
        if (option == "--settle-at-once") {
            options.settleAtOnce = true;
            continue;
        }
        // Anything that is not a flag and not a valued option fails at once, including a stray
        // value that follows a flag.
        if (option != "--home" && option != "--device" && option != "--script" &&
            option != "--sharing" && option != "--port")
            return failure("unknown option " + std::string(option));
        // A missing value and an empty one are both refused, so `--home ""` fails here rather than
        // being read as the current directory.
        if (i + 1 == arguments.size() || arguments[i + 1].empty())
            return failure(std::string(option) + " needs a value");
        // The pre-increment consumes the value, so the loop's own ++i moves past it.
        const std::string value(arguments[++i]);
        if (option == "--home") {
            if (options.home) return failure("--home given twice");
            // Relative paths are resolved against the current directory and normalised, so
            // "a/../b" becomes that directory's "b".
            options.home = std::filesystem::absolute(value).lexically_normal().string();
        } else if (option == "--script") {
            if (options.script) return failure("--script given twice");
            options.script = value;
        } else if (option == "--sharing") {
            if (options.sharing) return failure("--sharing given twice");
            if (value != "web" && value != "webdav")
                return failure("--sharing takes web or webdav");
            // The mode is stored as a code, as the field in ProgramOptions.h says: "1" for web,
            // "2" for webdav.
            options.sharing = value == "web" ? "1" : "2";
        } else if (option == "--port") {
            if (options.port) return failure("--port given twice");
            unsigned port = 0;
            // The whole value has to be digits and no more than 65535, so "80x", "-1" and "70000"
            // are all refused.
            const auto [end, error] =
                std::from_chars(value.data(), value.data() + value.size(), port);
            if (error != std::errc() || end != value.data() + value.size() || port > 65535)
                return failure("--port takes a number from 0 to 65535");
            options.port = static_cast<std::uint16_t>(port);
        } else {
            // The device field has a default, not an optional, so a separate flag catches a second
            // --device.
            if (deviceGiven) return failure("--device given twice");
            if (value != "phone" && value != "tablet")
                return failure("--device takes phone or tablet");
            deviceGiven = true;
            options.device = value == "tablet" ? platform::ui::UserInterfaceIdiom::Tablet
                                               : platform::ui::UserInterfaceIdiom::Phone;
        }
    }
    // Checked after the loop, so --keep-going may come before or after --script.
    if (options.keepGoing && !options.script) return failure("--keep-going needs --script");
    return {std::move(options), {}};
}

}  // namespace corvanella::console
