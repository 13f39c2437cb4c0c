// The whole program, run as a person would run it: a script of console commands against a home
// folder of its own.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/foundation/PropertyList.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/TempHome.h"

namespace corvanella::test {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

struct Finished {
    int exitStatus = -1;
    std::string out;
    std::string err;
};

// Runs the program with `arguments`; what it prints goes through a pipe and a file.
Finished runProgram(const std::vector<std::string>& arguments,
                    const std::filesystem::path& scratch) {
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
    close(pipeEnds[1]);
    Finished finished;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        finished.out.append(buffer, std::size_t(n));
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
    // Runs the script against the home; every run must end cleanly.
    Finished start(const std::string& script) {
        const auto path = scratch.writeFile("script.txt", script);
        auto finished =
            runProgram({"--home", home.string(), "--script", path.string()}, scratch.path());
        EXPECT_EQ(finished.exitStatus, 0) << finished.err;
        return finished;
    }
    platform::fnd::Value preferences() const {
        return platform::fnd::readPropertyListFromFile(
                   (home / "Library/Preferences/com.corvanella.app.plist").string())
            .value_or(platform::fnd::Value());
    }
    // The last screen the program printed.
    static std::string lastScreen(const std::string& out) {
        const auto at = out.rfind("screen ");
        return at == std::string::npos ? std::string() : out.substr(at);
    }

    TempHome scratch;
    std::filesystem::path home = scratch.path() / "home";  // made by the program
};

TEST_F(ProgramTest, FirstStartSeedsQuitSavesAndASecondStartIsOrdinary) {
    const auto first = start("tap \"Files\"\nquit\n");
    EXPECT_THAT(first.out, StartsWith("screen phone portrait active\ntab \"Browser\" selected\n"));
    EXPECT_THAT(lastScreen(first.out), HasSubstr("tab \"Files\" selected\n"));
    for (const char* folder : {"Documents", "Library/Caches", "tmp"})
        EXPECT_TRUE(std::filesystem::is_directory(home / folder)) << folder;
    const auto settings = home / "Library/Settings";
    for (const char* list : {"bookmarks", "downloads", "history"})
        EXPECT_EQ(TempHome::readFile(settings / (std::string(list) + ".plist")),
                  TempHome::readFile(std::filesystem::path(CORVANELLA_SOURCE_DIR) / "resources" /
                                     (std::string(list) + ".plist")))
            << list;
    // The termination steps stored the selected tab.
    const auto stored = preferences();
    EXPECT_EQ(stored["_SelectedIndex"].integerValue(), 2);
    EXPECT_TRUE(stored["CorvanellaPlusVersion"].isString());

    // A second start seeds nothing again, and its 1 s step selects the stored tab.
    const auto changed = scratch.writeFile("home/Library/Settings/bookmarks.plist", "kept");
    const auto second = start("wait 1.2\ntap \"Downloads\"\n");
    EXPECT_THAT(second.out, StartsWith("screen phone portrait active\ntab \"Browser\" selected\n"));
    EXPECT_THAT(second.out, HasSubstr("tab \"Files\" selected\n"));
    EXPECT_EQ(TempHome::readFile(changed), "kept");
    // The end of the input ended it as quit does.
    EXPECT_EQ(preferences()["_SelectedIndex"].integerValue(), 1);
}

TEST_F(ProgramTest, ADownloadAddedByHandArrivesWholeAndIsListedAfterARestart) {
    std::string body(700000, '\0');
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 7 % 251);
    HttpTestServer server;
    server.route("/files/blob.bin", HttpReply::bytes(body, "application/octet-stream"));

    const auto first = start("tap \"Downloads\"\ntap \"Add\"\ntap \"Address\"\ntype \"" +
                             server.url("/files/blob.bin") + "\"\ntap \"Done\"\nwait 3\nquit\n");
    EXPECT_EQ(TempHome::readFile(home / "Documents/blob.bin"), body) << first.err;
    EXPECT_FALSE(std::filesystem::exists(home / "Documents/blob.bin.download"));
    const auto list =
        platform::fnd::readArrayFromFile((home / "Library/Settings/downloads.plist").string());
    ASSERT_TRUE(list && list->size() == 1);
    EXPECT_EQ((*list)[0]["downloadStatus"].integerValue(), 7);

    const auto second = start("tap \"Downloads\"\nquit\n");
    EXPECT_THAT(lastScreen(second.out), HasSubstr("row \"blob.bin\""));
}

TEST_F(ProgramTest, ATabletShowsTheSameTabsAndBadLinesDoNotStopIt) {
    const auto path = scratch.writeFile("script.txt", "jump\ntap \"Nothing\"\nscreen\nquit\n");
    const auto finished = runProgram(
        {"--device", "tablet", "--home", home.string(), "--script", path.string()}, scratch.path());
    EXPECT_EQ(finished.exitStatus, 0);
    EXPECT_THAT(finished.out, HasSubstr("\nerror: unknown command \"jump\"\n"
                                        "error: nothing on the screen is \"Nothing\"\n"
                                        "screen tablet portrait active\n"));
    EXPECT_THAT(finished.out, HasSubstr("tab \"Browser\" selected\ntab \"Downloads\"\n"
                                        "tab \"Files\"\ntab \"Settings\"\n"));
    EXPECT_THAT(finished.out, EndsWith("\n\n"));
}

TEST_F(ProgramTest, BadStartsEndAtOnceWithAReason) {
    const auto file = scratch.writeFile("a-file", "");
    const std::vector<std::pair<std::vector<std::string>, int>> cases{
        {{"--device", "watch"}, 2},
        {{"--home"}, 2},
        {{"--home", home.string(), "--script", (scratch.path() / "missing").string()}, 1},
        {{"--home", (file / "home").string(), "--script", file.string()}, 1},
    };
    for (const auto& [arguments, status] : cases) {
        const auto finished = runProgram(arguments, scratch.path());
        EXPECT_EQ(finished.exitStatus, status) << arguments.front();
        EXPECT_EQ(finished.out, "");
        EXPECT_THAT(finished.err, StartsWith("corvanella: "));
    }
    EXPECT_FALSE(std::filesystem::exists(home));
}

}  // namespace
}  // namespace corvanella::test
