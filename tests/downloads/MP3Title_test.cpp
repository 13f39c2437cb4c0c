/*
 * Checks the MP3 title reader against files built by mp3Bytes, and against a tag of deeply nested
 * chapter frames. It also checks the rule that turns a title into a single file name. Every file
 * is written under a TempHome, so only the bytes are read, never the name or the extension.
 */
#include "downloads/MP3Title.h"

#include <gtest/gtest.h>

#include "tests/downloads/MP3Bytes.h"
#include "tests/support/TempHome.h"
#include "tests/support/media/NestedTags.h"

namespace corvanella {
namespace {

TEST(MP3Title, ReadsTheTitleTagOfAnMP3FileWhateverItsName) {
    const test::TempHome home;
    // The .download suffix leaves the reader only the bytes to go on.
    const auto tagged = home.writeFile("Documents/a.mp3.download", test::mp3Bytes("Evening Song"));
    EXPECT_EQ(readMP3Title(tagged.string()), "Evening Song");
    // An empty title makes mp3Bytes write no ID3 tag at all, only audio frames, so there is no
    // title frame to find.
    const auto untagged = home.writeFile("Documents/b.mp3.download", test::mp3Bytes(""));
    EXPECT_EQ(readMP3Title(untagged.string()), std::nullopt);
    // A missing file and a text file with no tag both give nullopt rather than an error.
    EXPECT_EQ(readMP3Title((home.documents() / "missing.mp3").string()), std::nullopt);
    const auto text = home.writeFile("Documents/c.mp3", "no sound here");
    EXPECT_EQ(readMP3Title(text.string()), std::nullopt);
}

// A page may offer an MP3 whose chapters nest deeper than the tag reader can follow.
TEST(MP3Title, ATagNestedThousandsDeepGivesNoTitle) {
    const test::TempHome home;
    const auto deep =
        home.writeFile("Documents/deep.mp3.download",
                       test::nestedChapterTag(3, "CHAP", 60'000) + test::mp3Bytes(""));
    EXPECT_EQ(readMP3Title(deep.string()), std::nullopt);
}

TEST(MP3Title, TitlesBecomeOneFileName) {
    // The expected values show the rules. A slash becomes an underscore, as in "Song/Name" to
    // "Song_Name", and a dot becomes a hyphen. Spaces stay as they are, and leading control
    // characters such as the tab are skipped. The name ends at the first control character after
    // text, which is why "\tHello\nWorld" keeps only "Hello".
    const std::pair<std::string, std::string> cases[] = {
        {"Song/Name. Live", "Song_Name- Live"},
        {"\tHello\nWorld\r\n", "Hello"},
        {"  spaced  ", "  spaced  "},
        {"..", "--"},
        {"\n\n", ""},
        {"Caf\xc3\xa9", "Caf\xc3\xa9"},
        {"A\xc2\x85"
         "B",
         "A"},  // a next-line control character inside
        {"\xc2\x9f"
         "Z\x7f",
         "Z"},
    };
    for (const auto& [title, expected] : cases)
        EXPECT_EQ(fileNameFromMP3Title(title), expected) << title;
}

}  // namespace
}  // namespace corvanella
