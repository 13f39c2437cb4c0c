#include "tests/support/ProcessTable.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace corvanella::test {

std::vector<pid_t> processesWhoseCommandLineHas(const std::string& text) {
    std::vector<pid_t> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream file(entry.path() / "cmdline", std::ios::binary);
        const std::string commandLine{std::istreambuf_iterator<char>(file), {}};
        if (commandLine.find(text) != std::string::npos) found.push_back(std::stoi(name));
    }
    return found;
}

}  // namespace corvanella::test
