// The whole program with its real web engine, as a person opens files in the viewers the Files
// tab pushes: the document viewer takes the whole screen.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "tests/app/ProgramRun.h"

namespace corvanella::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// The tabs go while the document shows, on a phone and on a tablet, and come back with the list.
TEST_F(ProgramTest, TheDocumentViewerHidesTheTabsWhileItShows) {
    for (const char* device : {"phone", "tablet"}) {
        SCOPED_TRACE(device);
        fs::remove_all(home);
        fs::create_directories(home / "Documents");
        std::ofstream(home / "Documents" / "notes.html") << "<title>Notes</title><p>Kept.</p>";
        const auto finished = start(
            "tap \"Files\"\n"
            "tap \"notes.html\"\n" +
                waitFor("page \"Notes\"") + "back\n",
            {"--device", device});
        const auto shown = screens(finished.out);
        const auto viewer = std::find_if(shown.begin(), shown.end(), [](const std::string& s) {
            return s.find("page \"Notes\"") != std::string::npos;
        });
        ASSERT_NE(viewer, shown.end()) << finished.out;
        EXPECT_THAT(*viewer, Not(HasSubstr("tab \""))) << *viewer;
        EXPECT_THAT(lastScreen(finished.out), HasSubstr("tab \"Files\" selected\n"));
        EXPECT_THAT(lastScreen(finished.out), HasSubstr("row \"notes.html\""));
    }
}

}  // namespace
}  // namespace corvanella::test
