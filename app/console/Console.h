#pragma once
// The console: reads command lines (CommandParser.h), runs them (CommandRunner.h) and prints
// the screen after each one (ScreenDescriber.h), or a one-line "error: ..." (with the line's
// number when reading a script) when the line is
// no command or the command could not be done; blank lines and comments print nothing,
// `help` prints the list of commands and `lock-screen` what the lock screen shows
// (MediaCommands.h).
//
// After each command the run loop settles before the screen is printed and the next line is
// read: what the command set going runs (posted work, and animations and delayed steps due
// within kSettleBound, for at most kSettleLimit in all), so a script needs no `wait` for a
// screen to come up, a pop to end or a field to take the keyboard; `go` and taps on buttons
// while a web page shows also wait for the page load they set going (BrowserCommands.h). On a
// LeapingClock the console moves time on to each of those steps instead of waiting for it.
// `wait N` lets time pass and prints the screen whenever it changed, at most once a second;
// `wait-for "TEXT"` does so until the screen shows TEXT, so that a script waits for what it
// expects (a download ended, a page loaded) rather than for a time a slow machine may outlast.
//
// A local notification the application presents (a download finished or failed, the reminder
// to come back) is printed the moment it reaches the notification centre, as one line:
//   notification "Download completed for \"a.zip\"" action "View"
// and `tap-notification "TEXT"` taps it, as a person would on the lock screen.
//
// runConsole is the program's loop. It prints the screen once at the start; a reader thread
// hands the lines of the input over one at a time, and each runs on the main run loop, which
// keeps running between them: posted work and timers run as in real use while the next line
// is awaited. `quit` and the end of the input both terminate the application as the platform
// would; nothing is read after that. So do SIGTERM, SIGINT and SIGHUP, also in the middle of a
// `wait` or `wait-for`: the stores, the download list and the settings are saved before the
// program ends. A script can stop at its first error.

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

namespace corvanella::console {

struct Command;

class Console {
  public:
    // Delays due within this much of a command are waited for before the screen is printed...
    static constexpr double kSettleBound = 0.6;
    // ...for at most this long after it.
    static constexpr double kSettleLimit = 1.5;
    // While time passes, the screen is printed at most this often.
    static constexpr double kWatchInterval = 1.0;

    // With numberLines an error names the line it came from, counting from 1. Notifications
    // are printed while the console lives; they are presented on the main thread.
    explicit Console(std::ostream& out, bool numberLines = false);
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // Runs one line; answers false once the application has terminated.
    bool runLine(std::string_view line);
    // Whether the last line was no command or its command could not be done.
    bool lastLineFailed() const { return lastLineFailed_; }
    void printScreen();
    // Runs what is due soon (see above).
    static void settle();

  private:
    void error(const std::string& message);
    void printNotification(const std::string& body, const std::string& action);
    void watchFor(double seconds);
    void waitFor(const Command& command);

    std::ostream& out_;
    std::string lastPrinted_;
    const bool numberLines_;
    std::size_t lineNumber_ = 0;
    bool lastLineFailed_ = false;
};

struct ConsoleOptions {
    // Stops at the first line that fails (terminating the application as `quit` does).
    bool stopAtFirstError = false;
    // Errors say "line N: " first, so a script's faulty line can be found.
    bool numberLines = false;
};

// Main thread; returns once the application has terminated, with the program's exit status:
// 1 when it stopped at an error, else 0.
int runConsole(std::istream& in, std::ostream& out, ConsoleOptions options = {});

}  // namespace corvanella::console
