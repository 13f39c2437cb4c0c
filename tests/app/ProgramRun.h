#pragma once
// The built program run as a person would run it, from the tests: its arguments, the command
// lines it reads, what it printed and how it ended; the fixture runs scripts against a home
// folder of its own. CORVANELLA_PROGRAM names the program.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <limits>
#include <mutex>
#include <regex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/console/CommandParser.h"
#include "platform/foundation/PropertyList.h"
#include "tests/support/RealTimeWait.h"
#include "tests/support/TempHome.h"

namespace corvanella::test {

struct Finished {
    int exitStatus = -1;
    std::string out;
    std::string err;
};

// The program running on its own: it reads the command lines sent to it while what it prints is
// read as it comes, on a thread of its own; `watch`, when given, sees the output printed so far
// each time more arrives, on that thread. What it logs goes to the file `errPath`.
class RunningProgram {
  public:
    // Only stops a hung program or wait: a passing run, even on a loaded machine, takes a
    // fraction of it.
    static constexpr double kPatience = 60;

    RunningProgram(const std::vector<std::string>& arguments, const std::filesystem::path& errPath,
                   std::function<void(const std::string&)> watch = {})
        : watch_(std::move(watch)) {
        std::vector<char*> argv{const_cast<char*>(CORVANELLA_PROGRAM)};
        for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        int input[2];
        int output[2];
        if (pipe(input) != 0 || pipe(output) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        for (const int end : {input[0], input[1], output[0], output[1]})
            posix_spawn_file_actions_addclose(&actions, end);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(input[0]);
        close(output[1]);
        toProgram_ = input[1];
        if (spawned != 0) pid_ = 0;
        reader_ = std::thread([this, from = output[0]] {
            char buffer[4096];
            for (ssize_t n; (n = read(from, buffer, sizeof buffer)) > 0;) {
                std::unique_lock lock(mutex_);
                out_.append(buffer, std::size_t(n));
                arrived_.notify_all();
                if (!watch_) continue;
                const std::string soFar = out_;
                lock.unlock();
                watch_(soFar);
            }
            close(from);
        });
    }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;
    ~RunningProgram() { finish(); }
    bool started() const { return pid_ != 0; }
    pid_t pid() const { return pid_; }

    // Sends one command line; answers where its output begins.
    std::size_t send(const std::string& line) {
        const std::size_t mark = printed().size();
        const std::string withEnd = line + "\n";
        EXPECT_EQ(write(toProgram_, withEnd.data(), withEnd.size()), ssize_t(withEnd.size()))
            << line;
        return mark;
    }
    // Waits until what the program printed after `mark` holds a match of `pattern`; answers the
    // first match's first group (the whole match without groups), empty when none came.
    std::string waitFor(std::size_t mark, const std::string& pattern) {
        const std::regex expression(pattern);
        std::string found;
        std::unique_lock lock(mutex_);
        const auto end =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(kPatience);
        const bool arrived = arrived_.wait_until(lock, end, [&] {
            const std::string after = out_.substr(std::min(mark, out_.size()));
            std::smatch match;
            if (!std::regex_search(after, match, expression)) return false;
            found = match.str(match.size() > 1 ? 1 : 0);
            return true;
        });
        return arrived ? found : std::string();
    }
    // Lets the program run a quarter of a second at a time, as a person waiting for something
    // to finish would, until a screen it prints shows `pattern`.
    bool waitForScreen(const std::string& pattern) {
        const std::regex expression(pattern);
        const auto end =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(kPatience);
        while (std::chrono::steady_clock::now() < end) {
            const std::size_t mark = send("wait 0.25");
            // The screen printed once the time has passed, up to the blank line that ends it.
            const std::string screen = waitFor(mark, "(screen [^\\n]*\\n(?:[^\\n]+\\n)*)\\n");
            if (std::regex_search(screen, expression)) return true;
        }
        return false;
    }
    std::string printed() const {
        std::lock_guard lock(mutex_);
        return out_;
    }
    // Ends the input (as a person's end of file) and answers the exit status once the program
    // has ended and all it printed is read. One that has not ended within `patience` seconds is
    // killed, so that it never outlives its test.
    int finish(double patience = kPatience) {
        if (toProgram_ >= 0) close(toProgram_);
        toProgram_ = -1;
        if (pid_ != 0) {
            int status = 0;
            if (!test::waitFor([&] { return waitpid(pid_, &status, WNOHANG) != 0; }, patience)) {
                ADD_FAILURE() << "the program did not end at the end of its input";
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
            }
            pid_ = 0;
            exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (reader_.joinable()) reader_.join();
        return exitStatus_;
    }

  private:
    std::function<void(const std::string&)> watch_;
    pid_t pid_ = 0;
    int toProgram_ = -1;
    int exitStatus_ = -1;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::string out_;
};

// Runs the program with `arguments` and no input to the end, however long its script takes (the
// test's own time limit bounds a hang). `watch` is as for RunningProgram; the program's process
// is `*started` meanwhile.
inline Finished runProgram(const std::vector<std::string>& arguments,
                           const std::filesystem::path& scratch,
                           const std::function<void(const std::string&)>& watch = {},
                           pid_t* started = nullptr) {
    const auto errPath = scratch / "stderr.txt";
    Finished finished;
    {
        RunningProgram program(arguments, errPath, watch);
        if (started && program.started()) *started = program.pid();
        finished.exitStatus = program.finish(std::numeric_limits<double>::infinity());
        finished.out = program.printed();
    }
    if (std::filesystem::exists(errPath)) finished.err = TempHome::readFile(errPath);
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
    // by \n), for at most a minute unless `seconds` are given.
    static std::string waitFor(std::string_view text, int seconds = 0) {
        return "wait-for " + console::quoteText(text) +
               (seconds > 0 ? " " + std::to_string(seconds) : std::string()) + "\n";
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
