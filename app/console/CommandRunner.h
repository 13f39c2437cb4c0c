#pragma once
// Runs one console command as the platform would see it: a finger on what the screen shows
// (ScreenDescriber.h), the device turned, or the system moving the application through its
// life cycle. A command that names nothing on the screen, or something that takes no taps,
// changes nothing and answers a one-line error. Main thread only.

#include <functional>
#include <string>
#include <string_view>

#include "app/console/CommandParser.h"
#include "app/console/ScreenDescriber.h"

namespace corvanella::console {

struct CommandOutcome {
    std::string error;  // empty when the command ran
    bool quit = false;  // the application has terminated
};

CommandOutcome runCommand(const Command& command);

// wait-for: runs the main loop until the screen's text, as printed, holds the command's text,
// looking at it every kLookInterval of the loop's clock, or every kPageLookInterval while a web
// page is on it (reading the page is work for the page too: read ten times a second, a page's
// autoplaying movie was never reported); once the command's seconds have passed without it, the
// answer is an error. `looked`, when given, sees each screen looked at that did not hold it yet.
inline constexpr double kLookInterval = 0.1;
inline constexpr double kPageLookInterval = 1.0;
CommandOutcome waitUntilShown(const Command& command,
                              const std::function<void(const std::string&)>& looked = {});

// A finger on the Nth thing named by the command's text (its occurrence) for which `can` holds,
// scrolled to first when it lies off its table's page; `act` does what the finger does. When
// nothing so named is shown, or it lies beneath an alert or is disabled, the answer is an error;
// `without` ends it where a thing of that name is shown that `can` refuses ("is no slider").
CommandOutcome touchElement(const Command& command,
                            const std::function<bool(const ScreenElement&)>& can,
                            const std::function<CommandOutcome(const ScreenElement&)>& act,
                            std::string_view without);

}  // namespace corvanella::console
