#pragma once
// The system log: plain formatted lines on standard error, no levels, no file. Logging never
// waits on standard error: lines are written by a thread of their own, in order, and dropped
// (with a count of them) while more than 1 MiB waits; at exit the rest is written within 2 s.
//
// Lines often carry outside text (addresses handed over, names from servers), so control
// characters are written as escapes and never reach a terminal: a line cannot move the cursor,
// change colours or forge a line of its own.

#include <string>
#include <string_view>

namespace platform::fnd {

void logLine(std::string_view line);

// Returns once every line logged before the call has been written, or after 2 s: for readers of
// standard error in the same process (tests).
void flushLog();

// `line` as logLine writes it: trailing line breaks dropped, and each other control character
// (C0, DEL, C1) written as \n, \r, \t or \xHH (\u00HH for C1).
std::string escapedLogLine(std::string_view line);

}  // namespace platform::fnd
