// The whole program with a cloud account, used from the console as a person would, against the
// TLS stand-in of the cloud services: the settings point the program at it, the login's address
// is opened in a "browser" while the program waits, a remote file is downloaded into the
// Downloads tab, a file of the Files tab is uploaded into a chosen remote folder, and a remote
// file is deleted. The bytes are checked on both sides.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/app/ProgramRun.h"
#include "tests/support/CloudTestKit.h"
#include "tests/support/RealTimeWait.h"
#include "tests/support/TempHome.h"

namespace corvanella::test {
namespace {

namespace fs = std::filesystem;

template <class Predicate>
bool eventually(Predicate done) {
    return waitFor(done, RunningProgram::kPatience);
}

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

using CloudProgramTest = ProgramTest;

TEST_F(CloudProgramTest, AnAccountIsLinkedAndFilesGoBothWaysWithTheirBytes) {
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
