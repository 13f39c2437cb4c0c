// The lists the program keeps its state in, against files that another program, a crash or a
// full disk left damaged: each is kept aside, never replaced by the next save.
#include "platform/foundation/StoredList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "tests/support/TempHome.h"

namespace platform::fnd {
namespace {

namespace fs = std::filesystem;
using corvanella::test::TempHome;

// What readStored... logged.
template <class Read>
std::string logOf(Read read) {
    // Capture starts before the read, and flushLog pushes out buffered log text before the
    // captured stderr is taken.
    testing::internal::CaptureStderr();
    read();
    flushLog();
    return testing::internal::GetCapturedStderr();
}

// Builds an opening tag followed by `depth` unclosed array tags; the test uses 300 as its "nested
// too deeply" form.
std::string nested(int depth) {
    std::string text = "<plist>";
    for (int i = 0; i < depth; ++i) text += "<array>";
    return text;
}

// Each damaged form is written in turn to the same path. Every read answers nullopt, and the file
// moves aside. Earlier kept files still hold their names, so the i-th form takes the i-th free
// name: form 0 gets "downloads (unreadable).plist" and form 2 gets "downloads (unreadable)
// (2).plist". The log names both the reason, in parentheses, and the kept name.
TEST(StoredList, WhatCannotBeReadIsKeptAsideUnderAFreeNameAndTheLogSaysWhere) {
    TempHome home;
    const fs::path list = home.settings() / "downloads.plist";
    const std::string valid = xmlPropertyList(
        Value(Value::Array{Value::Dictionary{{"fileName", "a.zip"}, {"downloadStatus", 7}}}));
    const struct {
        const char* what;
        std::string bytes;
    } damaged[] = {
        {"truncated", valid.substr(0, valid.size() / 2)},
        {"junk", std::string("\x00\xff junk \x01\x02", 11)},
        {"nested too deeply", nested(300)},
        {"broken binary list", std::string("bplist00\xd1\x01\x02\x51\x61\x51\x62", 15)},
        {"no array at its root", xmlPropertyList(Value(Value::Dictionary{{"a", 1}}))},
        {"empty", ""},
    };
    for (std::size_t i = 0; i < std::size(damaged); ++i) {
        SCOPED_TRACE(damaged[i].what);
        // The temporary ofstream writes and closes at the end of this statement, before the read
        // opens the file.
        std::ofstream(list, std::ios::binary) << damaged[i].bytes;
        std::optional<Value::Array> read;
        const auto logged = logOf([&] { read = readStoredArray(list.string()); });
        EXPECT_FALSE(read);
        // Moving aside means the list's own name is free, so the next save cannot overwrite the
        // damaged bytes.
        EXPECT_FALSE(fs::exists(list));
        const std::string aside = i == 0
                                      ? "downloads (unreadable).plist"
                                      : "downloads (unreadable) (" + std::to_string(i) + ").plist";
        EXPECT_EQ(TempHome::readFile(home.settings() / aside), damaged[i].bytes);
        EXPECT_NE(logged.find("downloads.plist cannot be read ("), std::string::npos) << logged;
        EXPECT_NE(logged.find(") and is kept as " + aside + "\n"), std::string::npos) << logged;
    }
    // Each kept file is still there: none was replaced by the next.
    for (std::size_t i = 0; i < std::size(damaged); ++i) {
        const std::string aside = i == 0
                                      ? "downloads (unreadable).plist"
                                      : "downloads (unreadable) (" + std::to_string(i) + ").plist";
        EXPECT_EQ(TempHome::readFile(home.settings() / aside), damaged[i].bytes);
    }
}

// The file is resized to 100 << 20 = 104857600 bytes, zero-filled past its short header, and kept
// aside with its size unchanged.
TEST(StoredList, AHugeFileIsKeptAsideWithoutBeingRead) {
    TempHome home;
    const fs::path prefs = home.preferences() / "com.corvanella.app.plist";
    std::ofstream(prefs, std::ios::binary) << "<plist><dict>";
    fs::resize_file(prefs, 100 << 20);
    std::optional<Value::Dictionary> read;
    const auto logged = logOf([&] { read = readStoredDictionary(prefs.string()); });
    EXPECT_FALSE(read);
    EXPECT_EQ(fs::file_size(home.preferences() / "com.corvanella.app (unreadable).plist"),
              100u << 20);
    EXPECT_NE(logged.find("kept as com.corvanella.app (unreadable).plist"), std::string::npos)
        << logged;
}

// A missing list answers nullopt without logging or creating anything. writePropertyListToFile
// answers a false value on success, and the directory afterwards holds only the list itself.
TEST(StoredList, AMissingListIsEmptyAndAReadableOneIsRead) {
    TempHome home;
    const fs::path list = home.settings() / "history.plist";
    const auto logged = logOf([&] { EXPECT_FALSE(readStoredArray(list.string())); });
    EXPECT_EQ(logged, "");
    EXPECT_TRUE(fs::is_empty(home.settings()));
    ASSERT_FALSE(writePropertyListToFile(list.string(), Value(Value::Array{"a"})));
    EXPECT_EQ(readStoredArray(list.string()), (Value::Array{"a"}));
    EXPECT_EQ(fs::directory_iterator(home.settings())->path().filename(), "history.plist");
}

// With every name aside taken the file stays where it is, and the log says so.
TEST(StoredList, AFileThatCannotBeMovedStaysAndTheLogSaysWhy) {
    // The plain kept name and "(1)" through "(999)" are all occupied, 1000 names in total.
    TempHome home;
    const fs::path list = home.settings() / "bookmarks.plist";
    std::ofstream(list) << "<plist>";
    std::ofstream(home.settings() / "bookmarks (unreadable).plist") << "kept";
    for (int i = 1; i < 1000; ++i)
        std::ofstream(home.settings() /
                      ("bookmarks (unreadable) (" + std::to_string(i) + ").plist"))
            << "kept";
    std::optional<std::string> kept;
    // keepDamagedFileAside answers the kept name, or nullopt when every name is taken. The reason
    // passed in, "why", appears in the log line.
    const auto logged = logOf([&] { kept = keepDamagedFileAside(list.string(), "why"); });
    EXPECT_FALSE(kept);
    EXPECT_EQ(TempHome::readFile(list), "<plist>");
    EXPECT_EQ(TempHome::readFile(home.settings() / "bookmarks (unreadable) (999).plist"), "kept");
    EXPECT_NE(logged.find("bookmarks.plist cannot be read (why) and could not be kept aside: "),
              std::string::npos)
        << logged;
}

}  // namespace
}  // namespace platform::fnd
