/*
 * Checks parseProgramOptions, which turns a list of argument strings into ParsedOptions holding
 * either filled options or, when options is empty, an error text. The tests cover the defaults
 * with no arguments, each flag read once, a relative home made absolute, and every refused input
 * with its exact message.
 */
#include "app/console/ProgramOptions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace corvanella::console {
namespace {

using platform::ui::UserInterfaceIdiom;

// Taking the vector by value lets each test write a braced list such as parse({"--home", "data"}).
ParsedOptions parse(std::vector<std::string_view> arguments) {
    return parseProgramOptions(arguments);
}

TEST(ProgramOptions, NoArgumentsMeanAPhoneOnStandardInputWithTheEnvironmentsHome) {
    const auto parsed = parse({});
    ASSERT_TRUE(parsed.options);
    EXPECT_FALSE(parsed.options->home);
    EXPECT_FALSE(parsed.options->script);
    EXPECT_EQ(parsed.options->device, UserInterfaceIdiom::Phone);
    EXPECT_FALSE(parsed.options->version);
    EXPECT_FALSE(parsed.options->help);
    EXPECT_FALSE(parsed.options->settleAtOnce);
}

TEST(ProgramOptions, ReadsEveryOption) {
    const auto parsed =
        parse({"--device", "tablet", "--home", "/tmp/x/../home/", "--script", "s.txt", "--help"});
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_EQ(parsed.options->device, UserInterfaceIdiom::Tablet);
    // The home is normalised: "/tmp/x/../home/" drops "x/.." and becomes "/tmp/home/", keeping its
    // trailing slash.
    EXPECT_EQ(parsed.options->home, "/tmp/home/");
    EXPECT_EQ(parsed.options->script, "s.txt");
    EXPECT_TRUE(parsed.options->help);
    EXPECT_TRUE(parse({"--version"}).options->version);
    EXPECT_TRUE(parse({"--settle-at-once"}).options->settleAtOnce);
    EXPECT_FALSE(parsed.options->sharing);
    EXPECT_FALSE(parsed.options->keepGoing);
    EXPECT_TRUE(parse({"--script", "s.txt", "--keep-going"}).options->keepGoing);

    const auto sharing = parse({"--sharing", "webdav", "--port", "0"});
    ASSERT_TRUE(sharing.options) << sharing.error;
    // The sharing kind is stored as a digit string, "2" for webdav and "1" for web.
    EXPECT_EQ(sharing.options->sharing, "2");
    // Port 0 is accepted, as is 65535 below; 65536, -1 and "80a" are refused in the table further
    // down.
    EXPECT_EQ(sharing.options->port, 0);
    EXPECT_EQ(parse({"--sharing", "web"}).options->sharing, "1");
    EXPECT_EQ(parse({"--port", "65535"}).options->port, 65535);
}

TEST(ProgramOptions, ARelativeHomeBecomesAbsolute) {
    const auto parsed = parse({"--home", "data"});
    ASSERT_TRUE(parsed.options);
    // A relative home is joined to the current working directory.
    EXPECT_EQ(*parsed.options->home, (std::filesystem::current_path() / "data").string());
}

TEST(ProgramOptions, RefusesWrongArguments) {
    // Each case pairs the arguments with the exact error text. An empty value counts as missing, a
    // bare word is an unknown option, and --keep-going alone is refused.
    const std::vector<std::pair<std::vector<std::string_view>, std::string>> cases{
        {{"--home"}, "--home needs a value"},
        {{"--home", ""}, "--home needs a value"},
        {{"--script"}, "--script needs a value"},
        {{"--device", "watch"}, "--device takes phone or tablet"},
        {{"--device", "phone", "--device", "tablet"}, "--device given twice"},
        {{"--home", "a", "--home", "b"}, "--home given twice"},
        {{"--script", "a", "--script", "b"}, "--script given twice"},
        {{"--sharing", "ftp"}, "--sharing takes web or webdav"},
        {{"--sharing", "web", "--sharing", "web"}, "--sharing given twice"},
        {{"--port", "65536"}, "--port takes a number from 0 to 65535"},
        {{"--port", "80a"}, "--port takes a number from 0 to 65535"},
        {{"--port", "-1"}, "--port takes a number from 0 to 65535"},
        {{"--colour"}, "unknown option --colour"},
        {{"script.txt"}, "unknown option script.txt"},
        {{"--keep-going"}, "--keep-going needs --script"},
    };
    for (const auto& [arguments, error] : cases) {
        const auto parsed = parse(arguments);
        // The expected text is streamed so a failure names its case.
        EXPECT_FALSE(parsed.options) << error;
        EXPECT_EQ(parsed.error, error);
    }
}

}  // namespace
}  // namespace corvanella::console
