#include "app/console/Console.h"

#include <algorithm>
#include <istream>
#include <ostream>
#include <string>
#include <thread>

#include "app/console/CommandParser.h"
#include "app/console/CommandRunner.h"
#include "app/console/LeapingClock.h"
#include "app/console/MediaCommands.h"
#include "app/console/ScreenDescriber.h"
#include "platform/foundation/RunLoop.h"

namespace corvanella::console {

void Console::error(const std::string& message) {
    lastLineFailed_ = true;
    out_ << "error: ";
    if (numberLines_) out_ << "line " << lineNumber_ << ": ";
    out_ << message << std::endl;
}

bool Console::runLine(std::string_view line) {
    lastLineFailed_ = false;
    ++lineNumber_;
    const auto parsed = parseCommandLine(line);
    if (!parsed.error.empty()) {
        error(parsed.error);
        return true;
    }
    if (!parsed.command) return true;
    if (parsed.command->verb == Command::Verb::Help) {
        out_ << kCommandHelp << std::flush;
        return true;
    }
    if (parsed.command->verb == Command::Verb::Wait) {
        watchFor(parsed.command->seconds);
        printScreen();
        return true;
    }
    if (parsed.command->verb == Command::Verb::WaitFor) {
        waitFor(*parsed.command);
        return true;
    }
    const auto outcome = runCommand(*parsed.command);
    if (outcome.quit) return false;
    settle();
    if (!outcome.error.empty()) {
        error(outcome.error);
        return true;
    }
    if (parsed.command->verb == Command::Verb::LockScreen) {
        out_ << lockScreenText() << std::flush;
        return true;
    }
    printScreen();
    return true;
}

void Console::printScreen() {
    lastPrinted_ = describeScreen().text();
    out_ << lastPrinted_ << std::flush;
}

void Console::settle() {
    auto& loop = platform::fnd::RunLoop::main();
    auto* const leaping = dynamic_cast<LeapingClock*>(&loop.clock());
    const double limit = loop.now() + kSettleLimit;
    for (;;) {
        loop.runPending();
        const double now = loop.now();
        const auto next = loop.nextOneShotFireTime();
        if (!next || *next > now + kSettleBound || *next > limit) return;
        if (leaping)
            leaping->leapTo(*next);
        else
            loop.runFor(std::max(*next - now, 0.0));
    }
}

void Console::watchFor(double seconds) {
    auto& loop = platform::fnd::RunLoop::main();
    for (double left = seconds; left > 0;) {
        const double step = std::min(kWatchInterval, left);
        loop.runFor(step);
        left -= step;
        if (left <= 0) return;  // the screen after the command follows
        if (describeScreen().text() != lastPrinted_) printScreen();
    }
}

void Console::waitFor(const Command& command) {
    auto& loop = platform::fnd::RunLoop::main();
    double printedAt = loop.now();
    const auto outcome = waitUntilShown(command, [&](const std::string& screen) {
        if (screen == lastPrinted_ || loop.now() < printedAt + kWatchInterval) return;
        lastPrinted_ = screen;
        printedAt = loop.now();
        out_ << screen << std::flush;
    });
    // On a time-out the screen follows the error, so that what it showed instead can be seen.
    if (!outcome.error.empty()) error(outcome.error);
    printScreen();
}

int runConsole(std::istream& in, std::ostream& out, ConsoleOptions options) {
    auto& loop = platform::fnd::RunLoop::main();
    Console console(out, options.numberLines);
    Console::settle();
    console.printScreen();
    bool stoppedAtError = false;
    // Joined only after the loop stopped, when the reader has nothing left to do.
    std::jthread reader([&] {
        bool running = true;
        std::string line;
        while (running && std::getline(in, line)) {
            loop.postAndWait([&] {
                running = console.runLine(line);
                stoppedAtError = running && options.stopAtFirstError && console.lastLineFailed();
            });
            if (stoppedAtError) break;
        }
        if (running) loop.postAndWait([&] { console.runLine("quit"); });
        loop.stop();
    });
    loop.run();
    return stoppedAtError ? 1 : 0;
}

}  // namespace corvanella::console
