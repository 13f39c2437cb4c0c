#pragma once
// The machine's running processes, read from /proc, for tests that must show that a program
// left none of its helpers behind. A process that has ended but is not yet reaped shows no
// command line and is not counted.

#include <sys/types.h>

#include <string>
#include <vector>

namespace corvanella::test {

// The processes whose command line holds `text` (in any of its arguments).
std::vector<pid_t> processesWhoseCommandLineHas(const std::string& text);

}  // namespace corvanella::test
