#include "app/console/Console.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "app/console/CommandParser.h"
#include "app/console/LeapingClock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/Application.h"
#include "tests/app/TestScreens.h"
#include "tests/support/RealTimeWait.h"

namespace corvanella::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// runConsole with a script; answers everything it printed.
std::string runScript(const std::string& script) {
    std::istringstream in(script);
    std::ostringstream out;
    console::runConsole(in, out);
    return out.str();
}

std::size_t screensIn(const std::string& printed) {
    std::size_t count = 0;
    for (std::size_t at = printed.find("screen "); at != std::string::npos;
         at = printed.find("screen ", at + 1))
        if (at == 0 || printed[at - 1] == '\n') ++count;
    return count;
}

TEST_F(ConsoleTest, AScriptRunsLineByLineFromTheFirstScreenToQuit) {
    const auto printed = runScript(
        "# a song's page\n"
        "tap \"Beta\"\n"
        "dance\n"
        "\n"
        "tap \"Name\"\n"
        "type \"Mine\\n\"\n"
        "quit\n"
        "tap \"Gamma\"\n");
    EXPECT_EQ(screensIn(printed), 4u);  // the first, then one per command that ran
    EXPECT_TRUE(printed.starts_with("screen phone portrait active\n"));
    EXPECT_THAT(printed, HasSubstr("\nerror: unknown command \"dance\"\n"));
    EXPECT_THAT(printed, HasSubstr("field \"Name\" text \"Mine\"\n"));
    // Nothing is read after quit.
    EXPECT_THAT(log, ElementsAre("launched", "return in Name with Mine", "terminate"));
}

TEST_F(ConsoleTest, HelpListsEveryCommandOnALineOfItsOwn) {
    const auto printed = run("help");
    EXPECT_EQ(printed, std::string(console::kCommandHelp));
    for (const char* command :
         {"screen", "tap", "type", "clear", "swipe-delete", "back", "scroll", "rotate",
          "background", "open-url", "tap-notification", "wait", "wait-for", "go", "help", "quit"})
        EXPECT_THAT("\n" + printed, HasSubstr("\n" + std::string(command) + " ")) << command;
}

TEST_F(ConsoleTest, AScriptCanStopAtItsFirstError) {
    std::istringstream in("tap \"Beta\"\ntap \"Nowhere\"\ntap \"Name\"\n");
    std::ostringstream out;
    EXPECT_EQ(console::runConsole(in, out, {true}), 1);
    EXPECT_THAT(out.str(), HasSubstr("error: nothing on the screen is \"Nowhere\"\n"));
    EXPECT_EQ(screensIn(out.str()), 2u);  // the first screen and Beta's; nothing after the error
    EXPECT_THAT(log, ElementsAre("launched", "terminate"));
}

TEST_F(ConsoleTest, TheEndOfTheInputTerminatesTheApplication) {
    const auto printed = runScript("tap \"Settings\"");
    EXPECT_EQ(screensIn(printed), 2u);
    EXPECT_THAT(log, ElementsAre("launched", "selected Settings", "terminate"));
}

TEST_F(ConsoleTest, AnEmptyInputShowsTheFirstScreenAndEnds) {
    EXPECT_EQ(screensIn(runScript("")), 1u);
    EXPECT_THAT(log, ElementsAre("launched", "terminate"));
}

// An input that gives its lines, then, where it would wait for the next one, has the process
// sent `signal` and ends only once the application has terminated.
class SignalledInput : public std::streambuf {
  public:
    SignalledInput(std::string lines, int signal) : lines_(std::move(lines)), signal_(signal) {
        setg(lines_.data(), lines_.data(), lines_.data() + lines_.size());
    }

  private:
    int_type underflow() override {
        if (!signalled_) {
            signalled_ = true;
            ::raise(signal_);
            waitFor([] { return platform::ui::Application::sharedApplication().hasTerminated(); });
        }
        return traits_type::eof();
    }
    std::string lines_;
    int signal_;
    bool signalled_ = false;
};

TEST_F(ConsoleTest, TheSignalsThatEndAProcessTerminateTheApplicationAsQuitDoes) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        platform::ui::Application::sharedApplication().launch();
        log.clear();
        SignalledInput lines("tap \"Settings\"\n", signal);
        std::istream in(&lines);
        std::ostringstream out;
        EXPECT_EQ(console::runConsole(in, out), 0);
        EXPECT_EQ(log.back(), "terminate");
        EXPECT_EQ(std::count(log.begin(), log.end(), "terminate"), 1);
        EXPECT_EQ(screensIn(out.str()), 2u) << out.str();
        // The process's own handling is back once the console has ended.
        struct sigaction now {};
        ::sigaction(signal, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_DFL);
    }
}

// On a leaping clock the console moves time on to what it settles on instead of waiting for it;
// a step due later than it settles on is left to its time.
TEST(LeapingConsole, SettlingLeapsOverTheStepsDueSoonOnly) {
    VirtualTime time;  // this thread is the main one; the loop is reset at the end
    auto& loop = platform::fnd::RunLoop::main();
    const auto clock = std::make_shared<console::LeapingClock>();
    loop.setClock(clock);
    const int target = 0;
    std::vector<std::string> ran;
    loop.performAfterDelay(&target, "soon", 0.5, [&] { ran.push_back("soon"); });
    loop.performAfterDelay(&target, "sooner", 0.2, [&] { ran.push_back("sooner"); });
    loop.performAfterDelay(&target, "later", 60, [&] { ran.push_back("later"); });
    console::Console::settle();
    EXPECT_THAT(ran, ElementsAre("sooner", "soon"));
    EXPECT_GT(clock->leapt(), 0);
    EXPECT_LT(clock->leapt(), 0.5 + 1e-9);
    loop.cancelPreviousPerformRequests(&target);
}

}  // namespace
}  // namespace corvanella::test
