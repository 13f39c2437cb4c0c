// The whole program with its real web engine, as a person opens files in the viewers the Files
// tab pushes: the document viewer takes the whole screen, and the TV-out view loads the file
// from its one address.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/foundation/URL.h"
#include "tests/app/ProgramRun.h"
#include "tests/support/media/VideoFiles.h"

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

// A movie of the top folder and one of a subfolder, shown on the external screen's view: each
// address is the file's own, with no empty path component.
TEST_F(ProgramTest, TheTVOutViewLoadsTheFileFromItsOwnAddress) {
    for (const fs::path relative : {"clip.mp4", "Movies/clip.mp4"}) {
        SCOPED_TRACE(relative);
        fs::remove_all(home);
        fs::create_directories(home / "Documents" / "Movies");
        const fs::path movie = home / "Documents" / relative;
        ASSERT_TRUE(writeVideoFile(movie.string(), VideoFileShape{}));
        const std::string address =
            platform::fnd::URL::fileURLWithPath(movie.string()).absoluteString();
        ASSERT_EQ(address, "file://" + movie.string());
        std::string script = "display connect\ntap \"Files\"\n";
        if (relative.has_parent_path()) script += "tap \"Movies\"\n";
        const auto finished = start(script +
                                    "accessory \"clip.mp4\"\n"
                                    "tap \"Open with TV-Out\"\n" +
                                    waitFor("address \"" + address + "\""));
        EXPECT_THAT(finished.out, Not(HasSubstr("Documents//")));
    }
}

}  // namespace
}  // namespace corvanella::test
