#pragma once
// The console: reads command lines (CommandParser.h), runs them (CommandRunner.h) and prints
// the screen after each one (ScreenDescriber.h), or a one-line "error: ..." when the line is
// no command or the command could not be done; blank lines and comments print nothing.
//
// runConsole is the program's loop. It prints the screen once at the start; a reader thread
// hands the lines of the input over one at a time, and each runs on the main run loop, which
// keeps running between them: posted work and timers run as in real use while the next line
// is awaited. After each command the loop first runs what is due, then the screen is printed.
// `quit` and the end of the input both terminate the application as the platform would;
// nothing is read after that.

#include <iosfwd>
#include <string_view>

namespace corvanella::console {

class Console {
  public:
    explicit Console(std::ostream& out) : out_(out) {}

    // Runs one line; answers false once the application has terminated.
    bool runLine(std::string_view line);
    void printScreen();

  private:
    std::ostream& out_;
};

// Main thread; returns once the application has terminated.
void runConsole(std::istream& in, std::ostream& out);

}  // namespace corvanella::console
