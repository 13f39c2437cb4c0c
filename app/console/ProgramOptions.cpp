#include "app/console/ProgramOptions.h"

#include <filesystem>

namespace corvanella::console {

namespace {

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
        if (option != "--home" && option != "--device" && option != "--script")
            return failure("unknown option " + std::string(option));
        if (i + 1 == arguments.size() || arguments[i + 1].empty())
            return failure(std::string(option) + " needs a value");
        const std::string value(arguments[++i]);
        if (option == "--home") {
            if (options.home) return failure("--home given twice");
            options.home = std::filesystem::absolute(value).lexically_normal().string();
        } else if (option == "--script") {
            if (options.script) return failure("--script given twice");
            options.script = value;
        } else {
            if (deviceGiven) return failure("--device given twice");
            if (value != "phone" && value != "tablet")
                return failure("--device takes phone or tablet");
            deviceGiven = true;
            options.device = value == "tablet" ? platform::ui::UserInterfaceIdiom::Tablet
                                               : platform::ui::UserInterfaceIdiom::Phone;
        }
    }
    return {std::move(options), {}};
}

}  // namespace corvanella::console
