// The whole program against the files it keeps its state in, used from the console as a person
// would: lists that another program, a crash or a full disk damaged are kept aside rather than
// replaced, and a change that cannot be saved on a full disk says so on the screen.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/foundation/PropertyList.h"
#include "tests/app/ProgramRun.h"
#include "tests/support/ScopedFileSizeLimit.h"

namespace corvanella::test {
namespace {

namespace fs = std::filesystem;
namespace fnd = platform::fnd;
using ::testing::HasSubstr;
using ::testing::Not;

class StoresProgramTest : public ProgramTest {
  protected:
    fs::path settings() const { return home / "Library/Settings"; }
    fs::path preferencesFile() const {
        return home / "Library/Preferences/com.corvanella.app.plist";
    }
};

std::string nestedTooDeeply() {
    std::string text = "<plist>";
    for (int i = 0; i < 400; ++i) text += "<array>";
    return text;
}

// Each damaged download list and preferences file is a start of its own: the program starts
// with an empty list and its own settings, and the damaged file is kept aside, said in the log.
TEST_F(StoresProgramTest, DamagedListsAndPreferencesAreKeptAsideAndTheLogSaysSo) {
    const std::string list = fnd::xmlPropertyList(fnd::Value(
        fnd::Value::Array{fnd::Value::Dictionary{{"fileName", "done.zip"},
                                                 {"urlString", "http://example.test/done.zip"},
                                                 {"downloadStatus", 7},
                                                 {"progress", 1.0}},
                          fnd::Value::Dictionary{{"fileName", "half.iso.download"},
                                                 {"urlString", "http://example.test/half.iso"},
                                                 {"downloadStatus", 3},
                                                 {"currentBytes", 5000},
                                                 {"totalBytes", 10000}}}));
    const struct {
        const char* what;
        std::string bytes;
        bool huge;
    } damaged[] = {
        {"truncated", list.substr(0, list.size() - 40), false},
        {"junk",
         std::string("\x7f"
                     "ELF\x02\x01\x01\x00 junk",
                     14),
         false},
        {"nested too deeply", nestedTooDeeply(), false},
        {"a broken binary list", std::string("bplist00\xd2\x01\x02\x03\x04\x55", 14), false},
        {"100 MB", list, true},
    };
    for (const auto& file : damaged) {
        SCOPED_TRACE(file.what);
        fs::remove_all(home);
        scratch.writeFile("home/Library/Settings/downloads.plist", file.bytes);
        scratch.writeFile("home/Library/Preferences/com.corvanella.app.plist", file.bytes);
        if (file.huge) {
            fs::resize_file(settings() / "downloads.plist", 100 << 20);
            fs::resize_file(preferencesFile(), 100 << 20);
        }
        const auto finished = start(
            "tap \"Downloads\"\n"
            "defaults-write \"kDownloadNotKey\" \"1\"\n"
            "quit\n");
        const auto keptList = settings() / "downloads (unreadable).plist";
        const auto keptPreferences =
            home / "Library/Preferences/com.corvanella.app (unreadable).plist";
        if (file.huge) {
            EXPECT_EQ(fs::file_size(keptList), 100u << 20);
            EXPECT_EQ(fs::file_size(keptPreferences), 100u << 20);
        } else {
            EXPECT_EQ(TempHome::readFile(keptList), file.bytes);
            EXPECT_EQ(TempHome::readFile(keptPreferences), file.bytes);
        }
        EXPECT_THAT(finished.err, HasSubstr("downloads.plist cannot be read ("));
        EXPECT_THAT(finished.err, HasSubstr("kept as downloads (unreadable).plist"));
        EXPECT_THAT(finished.err, HasSubstr("com.corvanella.app.plist cannot be read ("));
        EXPECT_THAT(finished.err, HasSubstr("kept as com.corvanella.app (unreadable).plist"));
        // What the program writes now is new, beside what it kept.
        EXPECT_EQ(fnd::readArrayFromFile((settings() / "downloads.plist").string()),
                  fnd::Value::Array{});
        EXPECT_EQ(preferences()["kDownloadNotKey"].stringValue(), "1");
    }
}

// A bookmark folder made while the disk is full is not saved: the screen says so at once, and
// the file keeps what it held.
TEST_F(StoresProgramTest, ABookmarkChangeThatCannotBeSavedSaysSoOnTheScreen) {
    // A first start lays the settings folder out.
    start("quit\n");
    const auto bookmarks = settings() / "bookmarks.plist";
    const std::string before = TempHome::readFile(bookmarks);
    const auto path = scratch.writeFile("script.txt",
                                        "tap \"Bookmarks\"\n"
                                        "tap \"Edit\"\n"
                                        "tap \"New Folder\"\n"
                                        "type \"Trips\\n\"\n"
                                        "tap \"Ok\"\n"
                                        "quit\n");
    Finished finished;
    {
        // The disk takes no file larger than the bookmarks as they were.
        const ScopedFileSizeLimit fullDisk(before.size());
        finished = runProgram({"--home", home.string(), "--script", path.string()}, scratch.path());
    }
    EXPECT_EQ(finished.exitStatus, 0) << fromLastError(finished.out);
    EXPECT_THAT(finished.out, HasSubstr("alert \"Not Saved\"\n"
                                        "message \"Your bookmarks could not be saved: File too "
                                        "large.\\nAnother try is made with the next change.\"\n"));
    EXPECT_THAT(lastScreen(finished.out), Not(HasSubstr("alert")));
    EXPECT_EQ(TempHome::readFile(bookmarks), before);
}

}  // namespace
}  // namespace corvanella::test
