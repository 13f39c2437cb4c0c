#include "app/console/Console.h"

#include <istream>
#include <ostream>
#include <string>
#include <thread>

#include "app/console/CommandParser.h"
#include "app/console/CommandRunner.h"
#include "app/console/ScreenDescriber.h"
#include "platform/foundation/RunLoop.h"

namespace corvanella::console {

bool Console::runLine(std::string_view line) {
    const auto parsed = parseCommandLine(line);
    if (!parsed.error.empty()) {
        out_ << "error: " << parsed.error << std::endl;
        return true;
    }
    if (!parsed.command) return true;
    const auto outcome = runCommand(*parsed.command);
    if (outcome.quit) return false;
    if (!outcome.error.empty()) {
        out_ << "error: " << outcome.error << std::endl;
        return true;
    }
    platform::fnd::RunLoop::main().runPending();
    printScreen();
    return true;
}

void Console::printScreen() {
    out_ << describeScreen().text() << std::flush;
}

void runConsole(std::istream& in, std::ostream& out) {
    auto& loop = platform::fnd::RunLoop::main();
    Console console(out);
    loop.runPending();
    console.printScreen();
    // Joined only after the loop stopped, when the reader has nothing left to do.
    std::jthread reader([&] {
        bool running = true;
        std::string line;
        while (running && std::getline(in, line))
            loop.postAndWait([&] { running = console.runLine(line); });
        if (running) loop.postAndWait([&] { console.runLine("quit"); });
        loop.stop();
    });
    loop.run();
}

}  // namespace corvanella::console
