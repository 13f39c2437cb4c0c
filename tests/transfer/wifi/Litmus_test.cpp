// The WebDAV mode against litmus, the WebDAV protocol test suite: every suite passes in full.

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <vector>

#include "tests/support/ExternalProgram.h"
#include "tests/transfer/wifi/WifiServerFixture.h"

namespace corvanella::test {
namespace {

class LitmusTest : public WifiServerFixture {
  protected:
    LitmusTest() : WifiServerFixture(WifiFileServer::Mode::WebDAV) {}

    // Passed and run counts of one suite; `failures` gets its lines that report a failure.
    std::pair<int, int> runSuite(const std::string& suite,
                                 std::vector<std::string>* failures = nullptr) {
        // The suite is picked through the TESTS environment variable and cleared afterwards, so it
        // leaks into no later run.
        setenv("TESTS", suite.c_str(), 1);
        const auto result = runProgram({"litmus", base_ + "/"}, "", home_.path(), 100);
        unsetenv("TESTS");
        if (failures) {
            std::istringstream lines(result.output);
            for (std::string line; std::getline(lines, line);)
                if (line.find("FAIL (") != std::string::npos) failures->push_back(line);
        }
        // A summary such as "of 12 tests run: 10 passed" gives run = 12 and passed = 10, which are
        // returned as {10, 12}.
        const std::regex summary("of (\\d+) tests run: (\\d+) passed");
        std::smatch match;
        if (!std::regex_search(result.output, match, summary)) {
            ADD_FAILURE() << result.output;
            // {0, -1} makes both of the caller's checks fail when no summary line is found.
            return {0, -1};
        }
        return {std::stoi(match[2]), std::stoi(match[1])};
    }
};

TEST_F(LitmusTest, EverySuitePassesInFull) {
    // Each suite's "passed/run" is recorded as a test property under the suite's name.
    for (const char* suite : {"basic", "copymove", "props", "locks", "http"}) {
        std::vector<std::string> failures;
        const auto [passed, run] = runSuite(suite, &failures);
        RecordProperty(suite, std::to_string(passed) + "/" + std::to_string(run));
        EXPECT_EQ(passed, run) << suite;
        EXPECT_GT(run, 0) << suite;
        for (const auto& failure : failures) ADD_FAILURE() << suite << ": " << failure;
    }
}

}  // namespace
}  // namespace corvanella::test
