/*
 * Lists the process IDs whose /proc/<pid>/cmdline contains a given text, by scanning the all-digit
 * entries of /proc and reading each command line whole. A process that ends mid-scan, or has an
 * empty command line, reads as "" and matches only an empty text.
 */
#include "tests/support/ProcessTable.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

namespace corvanella::test {

namespace {

// "" when the process is gone (reading a command line can fail while the process ends).
std::string commandLineOf(const std::filesystem::path& processFolder) {
    std::string text;
    const int fd = open((processFolder / "cmdline").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, std::size_t(n));
    close(fd);
    return text;
}

}  // namespace

std::vector<pid_t> processesWhoseCommandLineHas(const std::string& text) {
    std::vector<pid_t> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        // Arguments are separated by NUL bytes, so a text without NUL matches only inside one
        // argument.
        if (commandLineOf(entry.path()).find(text) != std::string::npos)
            found.push_back(std::stoi(name));
    }
    return found;
}

}  // namespace corvanella::test
