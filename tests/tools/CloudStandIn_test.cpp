// The cloud stand-in program, run as a person runs it from a terminal: however it is ended (its
// input closed, Ctrl-C, the terminal gone, a kill), it leaves no folder behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>

#include "tests/support/RealTimeWait.h"

namespace corvanella::test {
namespace {

namespace fs = std::filesystem;

// The stand-in running with its input and output on pipes.
class StandIn {
  public:
    StandIn() {
        int input[2];
        int output[2];
        if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        char* argv[] = {const_cast<char*>(CLOUD_STAND_IN), nullptr};
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv, environ) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        ::close(output[1]);
        toProgram_ = input[1];
        fromProgram_ = output[0];
    }
    ~StandIn() {
        closeInput();
        if (pid_ != 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (fromProgram_ >= 0) ::close(fromProgram_);
    }
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

    // What it printed up to the line that says it serves (all of it if it ended before).
    std::string readUntilServing() {
        std::string printed;
        char buffer[4096];
        for (ssize_t n; printed.find("# Serving") == std::string::npos &&
                        (n = ::read(fromProgram_, buffer, sizeof buffer)) > 0;)
            printed.append(buffer, std::size_t(n));
        return printed;
    }
    void closeInput() {
        if (toProgram_ >= 0) ::close(toProgram_);
        toProgram_ = -1;
    }
    pid_t pid() const { return pid_; }
    // The wait status once it has ended; nullopt when it is still running after a minute.
    std::optional<int> ended() {
        int status = 0;
        if (!waitFor([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, 60))
            return std::nullopt;
        pid_ = 0;
        return status;
    }

  private:
    pid_t pid_ = 0;
    int toProgram_ = -1;
    int fromProgram_ = -1;
};

std::string captured(const std::string& text, const std::string& pattern) {
    std::smatch match;
    return std::regex_search(text, match, std::regex(pattern)) ? match[1].str() : std::string();
}

TEST(CloudStandIn, LeavesNoFolderBehindHoweverItIsEnded) {
    for (const int stop : {0, SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(stop == 0 ? std::string("input closed") : std::string(strsignal(stop)));
        StandIn standIn;
        ASSERT_NE(standIn.pid(), 0);
        const std::string printed = standIn.readUntilServing();
        const fs::path dropbox = captured(printed, "# Dropbox's files: ([^\n]+)\n");
        const fs::path caFile = captured(printed, "\"kCloudCAFileKey\" \"([^\"]+)\"");
        ASSERT_FALSE(dropbox.empty()) << printed;
        ASSERT_FALSE(caFile.empty()) << printed;
        const fs::path folders[] = {dropbox.parent_path(), caFile.parent_path()};
        for (const auto& folder : folders) ASSERT_TRUE(fs::is_directory(folder)) << folder;

        if (stop == 0)
            standIn.closeInput();
        else
            ASSERT_EQ(::kill(standIn.pid(), stop), 0);
        const auto status = standIn.ended();
        ASSERT_TRUE(status) << "the stand-in did not end";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
        for (const auto& folder : folders) EXPECT_FALSE(fs::exists(folder)) << folder;
    }
}

}  // namespace
}  // namespace corvanella::test
