#pragma once
// The built program run as a person would run it, from the tests: its arguments, what it
// printed and how it ended; the fixture runs scripts against a home folder of its own.
// CORVANELLA_PROGRAM names the program.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/console/CommandParser.h"
#include "platform/foundation/PropertyList.h"
#include "tests/support/TempHome.h"

namespace corvanella::test {

struct Finished {
    int exitStatus = -1;
    std::string out;
    std::string err;
};

// Runs the program with `arguments`; what it prints goes through a pipe and a file. `watch`, when
// given, sees the output printed so far each time more arrives, while the program runs; the
// program's process is `*started` meanwhile.
inline Finished runProgram(const std::vector<std::string>& arguments,
                           const std::filesystem::path& scratch,
                           const std::function<void(const std::string&)>& watch = {},
                           pid_t* started = nullptr) {
    std::vector<char*> argv{const_cast<char*>(CORVANELLA_PROGRAM)};
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const auto errPath = scratch / "stderr.txt";

    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started && spawned == 0) *started = pid;
    close(pipeEnds[1]);
    Finished finished;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        finished.out.append(buffer, std::size_t(n));
        if (watch) watch(finished.out);
    }
    close(pipeEnds[0]);
    if (spawned != 0) return finished;
    int status = 0;
    waitpid(pid, &status, 0);
    finished.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    finished.err = TempHome::readFile(errPath);
    return finished;
}

class ProgramTest : public ::testing::Test {
  protected:
    // Runs the script against the home, with further program arguments; every run must end
    // cleanly.
    Finished start(const std::string& script, const std::vector<std::string>& arguments = {},
                   const std::function<void(const std::string&)>& watch = {}) {
        const auto path = scratch.writeFile("script.txt", script);
        std::vector<std::string> all{"--home", home.string(), "--script", path.string()};
        all.insert(all.end(), arguments.begin(), arguments.end());
        auto finished = runProgram(all, scratch.path(), watch);
        EXPECT_EQ(finished.exitStatus, 0) << finished.err << fromLastError(finished.out);
        return finished;
    }
    // A script line that lets the program run until its screen shows `text` (lines of it joined
    // by \n), for at most a minute.
    static std::string waitFor(std::string_view text) {
        return "wait-for " + console::quoteText(text) + "\n";
    }
    // What the program printed from its last error on (the line that failed and the screen
    // after it); empty without an error.
    static std::string fromLastError(const std::string& out) {
        const auto at = out.rfind("\nerror: ");
        return at == std::string::npos ? std::string() : out.substr(at + 1);
    }
    platform::fnd::Value preferences() const {
        return platform::fnd::readPropertyListFromFile(
                   (home / "Library/Preferences/com.corvanella.app.plist").string())
            .value_or(platform::fnd::Value());
    }
    // The screens the program printed, the first one first.
    static std::vector<std::string> screens(const std::string& out) {
        std::vector<std::string> found;
        for (std::size_t at = out.find("screen "); at != std::string::npos;) {
            const auto next = out.find("\nscreen ", at);
            found.push_back(out.substr(at, next == std::string::npos ? next : next + 1 - at));
            at = next == std::string::npos ? next : next + 1;
        }
        return found;
    }
    // The last screen the program printed.
    static std::string lastScreen(const std::string& out) {
        const auto at = out.rfind("screen ");
        return at == std::string::npos ? std::string() : out.substr(at);
    }

    TempHome scratch;
    std::filesystem::path home = scratch.path() / "home";  // made by the program
};

}  // namespace corvanella::test
