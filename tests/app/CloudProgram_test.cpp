// The whole program with a cloud account, used from the console as a person would, against the
// TLS stand-in of the cloud services: the settings point the program at it, the login's address
// is opened in a "browser" while the program waits, a remote file is downloaded into the
// Downloads tab, a file of the Files tab is uploaded into a chosen remote folder, and a remote
// file is deleted. The bytes are checked on both sides.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/CloudTestKit.h"
#include "tests/support/RealTimeWait.h"
#include "tests/support/TempHome.h"

namespace corvanella::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Only stops a hung run: a passing one, even on a loaded machine, takes a fraction of it.
constexpr auto kPatience = std::chrono::seconds(60);

template <class Predicate>
bool eventually(Predicate done) {
    return waitFor(done, static_cast<double>(kPatience.count()));
}

// The program running on its own, fed one command line at a time while its screens are read
// as they come; what it logs goes to a file.
class RunningProgram {
  public:
    RunningProgram(const std::vector<std::string>& arguments, const fs::path& errPath) {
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
                std::lock_guard lock(mutex_);
                out_.append(buffer, std::size_t(n));
                arrived_.notify_all();
            }
            close(from);
        });
    }
    ~RunningProgram() {
        finish();
        if (reader_.joinable()) reader_.join();
    }
    bool started() const { return pid_ != 0; }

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
        const bool arrived = arrived_.wait_until(lock, Clock::now() + kPatience, [&] {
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
        for (const auto end = Clock::now() + kPatience; Clock::now() < end;) {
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
    // Ends the input (as a person's end of file) and answers the exit status; a program that
    // has not ended within the patience is killed, so that it never outlives its test.
    int finish() {
        if (toProgram_ >= 0) close(toProgram_);
        toProgram_ = -1;
        if (pid_ == 0) return exitStatus_;
        int status = 0;
        if (!eventually([&] { return waitpid(pid_, &status, WNOHANG) != 0; })) {
            ADD_FAILURE() << "the program did not end at the end of its input";
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
        pid_ = 0;
        exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return exitStatus_;
    }

  private:
    pid_t pid_ = 0;
    int toProgram_ = -1;
    int exitStatus_ = -1;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::string out_;
};

std::string randomBytes(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    std::mt19937 generator(seed);
    for (auto& c : bytes) c = static_cast<char>(generator());
    return bytes;
}

std::string contentsOf(const fs::path& path) {
    return fs::exists(path) ? TempHome::readFile(path) : std::string();
}

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

TEST(CloudProgramTest, AnAccountIsLinkedAndFilesGoBothWaysWithTheirBytes) {
    TempHome scratch;
    const fs::path home = scratch.path() / "home";
    CloudTestServer server;
    const std::string account = server.account(CloudTestService::Dropbox).name;
    const std::string remote = randomBytes(700 * 1024 + 3, 1);
    const std::string local = randomBytes(1024 * 1024 + 5, 2);
    fs::create_directories(server.dropboxRoot() / "Photos");
    scratch.writeFile("remote-cat.bin", remote);
    fs::copy_file(scratch.path() / "remote-cat.bin", server.dropboxRoot() / "Photos/cat.bin");
    scratch.writeFile("home/Documents/local.bin", local);

    // What the program logged goes with a failure, once the program has ended.
    struct LogOnFailure {
        fs::path path;
        ~LogOnFailure() {
            if (::testing::Test::HasFailure()) std::cerr << contentsOf(path);
        }
    } log{scratch.path() / "stderr.txt"};
    RunningProgram program({"--home", home.string()}, log.path);
    ASSERT_TRUE(program.started());
    const std::vector<std::pair<std::string, std::string>> settings{
        {"kDropboxClientIdKey", CloudTestServer::kClientId},
        {"kDropboxAuthorizeURLKey", server.authorizeURL(CloudTestService::Dropbox)},
        {"kDropboxTokenURLKey", server.tokenURL(CloudTestService::Dropbox)},
        {"kDropboxAPIURLKey", server.apiURL(CloudTestService::Dropbox)},
        {"kDropboxContentURLKey", server.contentURL(CloudTestService::Dropbox)},
        {"kCloudCAFileKey", server.caFile()},
    };
    for (const auto& [key, value] : settings)
        program.send("defaults-write " + quoted(key) + " " + quoted(value));

    // Linking: the login screen shows the address; the browser follows it back to the program.
    program.send("tap \"Cloud\"");
    program.send("tap \"Add\"");
    auto mark = program.send("tap \"Dropbox\"");
    const std::string address = program.waitFor(
        mark, "label \"(https://127\\.0\\.0\\.1:[0-9]+/dropbox/oauth2/authorize\\?[^\"]*)\"");
    ASSERT_FALSE(address.empty()) << program.printed();
    EXPECT_EQ(visitInBrowser(address, server.caFile()), 200);
    ASSERT_TRUE(program.waitForScreen("row " + quoted(account))) << program.printed();

    // Browsing, refreshing by a pull, and a download into the Downloads tab.
    program.send("tap " + quoted(account));
    // Each folder is listed once the server has answered.
    ASSERT_TRUE(program.waitForScreen("row \"Photos\"")) << program.printed();
    mark = program.send("tap \"Photos\"");
    ASSERT_FALSE(program.waitFor(mark, "row \"cat.bin\"").empty()) << program.printed();
    std::ofstream(server.dropboxRoot() / "Photos/dog.txt") << "woof";
    program.send("pull");
    ASSERT_TRUE(program.waitForScreen("row \"dog.txt\"")) << program.printed();
    program.send("tap \"cat.bin\"");
    program.send("tap \"Download\"");
    program.send("tap \"Done\"");
    const fs::path downloaded = home / "Documents/cat.bin";
    EXPECT_TRUE(eventually([&] { return contentsOf(downloaded) == remote; }));
    mark = program.send("tap \"Downloads\"");
    EXPECT_FALSE(program.waitFor(mark, "row \"cat.bin\"").empty());

    // A remote file deleted from its folder list.
    program.send("tap \"Cloud\"");
    program.send("tap \"dog.txt\"");
    program.send("tap \"Delete\"");
    program.send("tap \"Delete\"");
    EXPECT_TRUE(eventually([&] { return !fs::exists(server.dropboxRoot() / "Photos/dog.txt"); }));
    // Its row goes once the deleting dialog has closed.
    ASSERT_TRUE(
        program.waitForScreen(R"(^(?![\s\S]*(Deleting|row "dog.txt"))[\s\S]*row "cat.bin")"))
        << program.printed();

    // An upload from the Files tab into the remote folder chosen in the account list.
    program.send("tap \"Files\"");
    ASSERT_TRUE(program.waitForScreen("row \"local.bin\"")) << program.printed();
    program.send("tap \"Edit\"");
    program.send("tap \"local.bin\"");
    program.send("tap \"Move\"");
    mark = program.send("tap \"Upload to Cloud\"");
    EXPECT_FALSE(program.waitFor(mark, "title \"Select Destination Folder\"").empty());
    program.send("tap " + quoted(account));
    ASSERT_TRUE(program.waitForScreen("row \"Photos\"")) << program.printed();
    mark = program.send("tap \"Photos\"");
    ASSERT_FALSE(program.waitFor(mark, "bar-button \"Select\"").empty()) << program.printed();
    program.send("tap \"Select\"");
    EXPECT_TRUE(
        eventually([&] { return contentsOf(server.dropboxRoot() / "Photos/local.bin") == local; }));
    EXPECT_EQ(contentsOf(home / "Documents/local.bin"), local);

    program.send("quit");
    EXPECT_EQ(program.finish(), 0);
}

}  // namespace
}  // namespace corvanella::test
