// The WebDAV mode against litmus, the WebDAV protocol test suite: basic, copymove and http
// pass in full; props and locks need PROPPATCH and enforced locks, which the server does not
// offer, and only their counts are recorded.

#include <gtest/gtest.h>

#include <regex>

#include "tests/transfer/wifi/ExternalProgram.h"
#include "tests/transfer/wifi/WifiServerFixture.h"

namespace corvanella::test {
namespace {

class LitmusTest : public WifiServerFixture {
  protected:
    LitmusTest() : WifiServerFixture(WifiFileServer::Mode::WebDAV) {}

    // Passed and run counts of one suite.
    std::pair<int, int> runSuite(const std::string& suite) {
        setenv("TESTS", suite.c_str(), 1);
        const auto result = runProgram({"litmus", base_ + "/"}, "", home_.path(), 100);
        unsetenv("TESTS");
        const std::regex summary("of (\\d+) tests run: (\\d+) passed");
        std::smatch match;
        if (!std::regex_search(result.output, match, summary)) {
            ADD_FAILURE() << result.output;
            return {0, -1};
        }
        return {std::stoi(match[2]), std::stoi(match[1])};
    }
};

TEST_F(LitmusTest, BasicCopyMoveAndHttpSuitesPassInFull) {
    for (const char* suite : {"basic", "copymove", "http"}) {
        const auto [passed, run] = runSuite(suite);
        EXPECT_EQ(passed, run) << suite;
        EXPECT_GT(run, 0) << suite;
        RecordProperty(suite, std::to_string(passed) + "/" + std::to_string(run));
    }
}

TEST_F(LitmusTest, PropsAndLocksAsFarAsTheMethodsGo) {
    // Property listing and lock discovery pass; setting properties and lock enforcement do not
    // exist here.
    const auto [propsPassed, propsRun] = runSuite("props");
    const auto [locksPassed, locksRun] = runSuite("locks");
    RecordProperty("props", std::to_string(propsPassed) + "/" + std::to_string(propsRun));
    RecordProperty("locks", std::to_string(locksPassed) + "/" + std::to_string(locksRun));
    EXPECT_GE(propsPassed, 11);
    EXPECT_GE(locksPassed, 19);
}

}  // namespace
}  // namespace corvanella::test
