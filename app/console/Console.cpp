/*
 * Drives the application from text lines. A reader thread takes each line from the input and posts
 * it to the main run loop, where Console parses and runs it, lets due timers settle, and prints
 * the resulting screen or a one-line error. The reader waits on the shared Reading state until the
 * main thread marks the line done, so only one line is in flight at a time. Reading stops at quit,
 * end of input, a terminated application or, when stopAtFirstError is set, the first failed line.
 * Local notifications are printed as they are presented, through an observer the Console holds for
 * its lifetime.
 */
#include "app/console/Console.h"

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app/console/CommandParser.h"
#include "app/console/CommandRunner.h"
#include "app/console/LeapingClock.h"
#include "app/console/MediaCommands.h"
#include "app/console/ScreenDescriber.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TerminationSignals.h"
#include "platform/uikit/Application.h"

namespace corvanella::console {

namespace {

bool terminated() {
    return platform::ui::Application::sharedApplication().hasTerminated();
}

}  // namespace

// Notifications presented while a command runs are printed at once, among that command's output.
// The observer is keyed by this, which is why the destructor removes it before the Console goes
// away.
Console::Console(std::ostream& out, bool numberLines) : out_(out), numberLines_(numberLines) {
    platform::fnd::NotificationCenter::defaultCenter().addObserver(
        this, platform::ui::kApplicationDidPresentLocalNotificationNotification,
        [this](const platform::fnd::Notification& posted) {
            const platform::fnd::Value info(posted.userInfo);
            printNotification(info["alertBody"].stringValue(), info["alertAction"].stringValue());
        });
}

Console::~Console() {
    platform::fnd::NotificationCenter::defaultCenter().removeObserver(this);
}

void Console::printNotification(const std::string& body, const std::string& action) {
    out_ << "notification " << quoteText(body);
    if (!action.empty()) out_ << " action " << quoteText(action);
    out_ << std::endl;
}

// Every failed line passes through here, and that is how lastLineFailed_, and so stopAtFirstError,
// sees it. lineNumber_ counts every line read, including lines that hold no command and lines that
// failed to parse.
void Console::error(const std::string& message) {
    lastLineFailed_ = true;
    out_ << "error: ";
    if (numberLines_) out_ << "line " << lineNumber_ << ": ";
    out_ << message << std::endl;
}

// Answers false only when the command that ran was quit, telling the caller to feed no more lines;
// every other line, failed or not, answers true. wait and wait-for are handled here rather than by
// runCommand because they print screens while they run.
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
    // Timers the command started are run before anything is printed, so the printout shows where
    // the command lands; this happens whether or not the command failed.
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

// Prints the screen after each kWatchInterval step in which it changed, so a long wait shows what
// happened during it. The final step prints nothing because runLine prints the screen afterwards,
// and a terminated application ends the watch early.
void Console::watchFor(double seconds) {
    auto& loop = platform::fnd::RunLoop::main();
    for (double left = seconds; left > 0 && !terminated();) {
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
    // An intermediate screen is printed only when it differs from the last one printed and at
    // least kWatchInterval has passed since that print, so fast polling does not flood the output.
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

namespace {

// What the reader thread shares with the main thread; the reader may outlive runConsole.
struct Reading {
    std::mutex mutex;
    std::condition_variable changed;
    bool closed = false;  // runConsole returned: nothing more is posted or run
    bool lineDone = false;
    bool running = true;
    bool stoppedAtError = false;
};

}  // namespace

int runConsole(std::istream& in, std::ostream& out, ConsoleOptions options) {
    auto& loop = platform::fnd::RunLoop::main();
    Console console(out, options.numberLines);
    Console::settle();
    console.printScreen();
    const auto reading = std::make_shared<Reading>();
    // A posted call runs only while runConsole has not returned (it runs on the main thread,
    // where `closed` is set).
    auto onMain = [reading, &console](std::function<void(Console&)> call) {
        platform::fnd::RunLoop::main().post([reading, &console, call = std::move(call)] {
            if (!reading->closed) call(console);
        });
    };
    // The signals that would end the process end the application as `quit` does, also in the
    // middle of a `wait`.
    bool signalled = false;
    // The handler only posts work. The quit runs on the main thread between lines, only if the
    // application has not already ended, and the loop is stopped either way.
    auto signals = std::make_unique<platform::fnd::TerminationSignals>([&signalled, onMain](int) {
        onMain([&signalled](Console& shown) {
            signalled = true;
            if (!terminated()) shown.runLine("quit");
            platform::fnd::RunLoop::main().stop();
        });
    });
    std::jthread reader([reading, onMain, &in, options] {
        std::string line;
        while (std::getline(in, line)) {
            std::unique_lock lock(reading->mutex);
            if (reading->closed) return;
            // lineDone is cleared under the lock before posting, and the lock is released only
            // inside the wait, so a quickly finished line cannot signal before the reader is
            // waiting.
            reading->lineDone = false;
            onMain([reading, line, options](Console& shown) {
                const bool running = !terminated() && shown.runLine(line);
                std::lock_guard done(reading->mutex);
                reading->running = running;
                reading->stoppedAtError =
                    running && options.stopAtFirstError && shown.lastLineFailed();
                reading->lineDone = true;
                reading->changed.notify_all();
            });
            reading->changed.wait(lock, [&] { return reading->lineDone || reading->closed; });
            if (reading->closed || !reading->running || reading->stoppedAtError) break;
        }
        // After end of input or a stop, quit is run only if the last line left the application
        // running. If closed is already set, the main loop has finished and nothing is posted.
        std::lock_guard lock(reading->mutex);
        if (reading->closed) return;
        onMain([reading](Console& shown) {
            if (reading->running && !terminated()) shown.runLine("quit");
            platform::fnd::RunLoop::main().stop();
        });
    });
    loop.run();
    signals.reset();
    {
        std::lock_guard lock(reading->mutex);
        reading->closed = true;
        reading->changed.notify_all();
    }
    // A terminal may never send another line: the reader, which holds nothing of this call's,
    // is left to end with the process.
    if (signalled && &in == &std::cin) reader.detach();
    // Exit status is 1 only when reading stopped at a failed line under stopAtFirstError; a signal
    // or an ordinary end gives 0.
    return reading->stoppedAtError ? 1 : 0;
}

}  // namespace corvanella::console
