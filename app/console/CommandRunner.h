#pragma once
// Runs one console command as the platform would see it: a finger on what the screen shows
// (ScreenDescriber.h), the device turned, or the system moving the application through its
// life cycle. A command that names nothing on the screen, or something that takes no taps,
// changes nothing and answers a one-line error. Main thread only.

#include <string>

#include "app/console/CommandParser.h"

namespace corvanella::console {

struct CommandOutcome {
    std::string error;  // empty when the command ran
    bool quit = false;  // the application has terminated
};

CommandOutcome runCommand(const Command& command);

}  // namespace corvanella::console
