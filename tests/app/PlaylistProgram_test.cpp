// The whole program's playlists, used from the console as a person would: a playlist made in
// the Files tab and filled from the media picker, reordered and played from the Files tab with
// its now-playing list; and a song added from its info screen to a playlist made in the
// picker. The songs are short MP3s the test makes; there is no sound device.
#include <gmock/gmock.h>

#include <cstdlib>

#include "platform/foundation/PropertyList.h"
#include "tests/app/ProgramRun.h"
#include "tests/support/media/AudioFiles.h"

namespace corvanella::test {
namespace {

namespace fs = std::filesystem;
namespace fnd = platform::fnd;
using ::testing::ContainsRegex;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

class PlaylistProgramTest : public ProgramTest {
  protected:
    void SetUp() override { setenv("CORVANELLA_AUDIO_DEVICE", "none", 1); }
    void TearDown() override { unsetenv("CORVANELLA_AUDIO_DEVICE"); }

    fs::path documents() const { return home / "Documents"; }
    void song(const std::string& path, const std::string& title) {
        const auto full = documents() / path;
        fs::create_directories(full.parent_path());
        auto shape = audioShape(AudioFileKind::Mp3Cbr, 8, 22050);
        shape.title = title;
        ASSERT_TRUE(writeAudioFile(full.string(), shape));
    }
    // The entries of a playlist file as written.
    std::vector<std::string> entries(const std::string& playlist) const {
        std::vector<std::string> paths;
        const auto value = fnd::readPropertyListFromFile((documents() / playlist).string());
        if (const auto* array = value ? value->array() : nullptr)
            for (const auto& entry : *array)
                if (const auto* path = entry.string()) paths.push_back(*path);
        return paths;
    }
};

TEST_F(PlaylistProgramTest, APlaylistFilledFromTheMediaPickerPlaysFromTheFilesTab) {
    song("Music/one.mp3", "First");
    song("Music/two.mp3", "Second");
    const auto finished = start(
        "tap \"Files\"\n"
        "tap \"Edit\"\n"
        "tap \"Add\"\n"
        "tap \"Create Music Playlist\"\n"
        "type \"Road\"\n"
        "tap \"Ok\"\n"
        "tap \"Done\"\n"
        "tap \"Road.aplst\"\n"
        "tap \"Edit\"\n"
        "tap \"Add\"\n"  // the media picker
        "tap \"two\"\n"
        "accessory \"one\"\n"  // its plus button
        "tap \"Done\"\n"
        "tap \"Done\"\n"  // the editor writes the playlist
        "back\n"
        "tap \"Road.aplst\"\n"  // opened again from the Files tab
        "tap \"one\"\n"
        "wait 1.5\n"
        "tap \"Now Playing List\"\n"
        "tap \"Edit\"\n"
        "move \"one\" 1\n"
        "tap \"Save\"\n"
        "tap \"Done\"\n"
        "tap \"Done\"\n"
        "wait 1.5\n");
    const auto& out = finished.out;
    // The picker lists the songs under Documents by letter.
    EXPECT_THAT(out,
                HasSubstr("title \"Music\"\nbar-button \"Done\"\nsearch \"Search\"\n"
                          "row \"Add All Songs\"\nheader \"O\"\nrow \"one\"\n  button \"Add\"\n"
                          "header \"T\"\nrow \"two\"\n"));
    // The playlist as the editor shows it, in the order picked, with its shuffle row.
    EXPECT_THAT(out, HasSubstr("title \"Road\"\nback \"Files\"\nbutton \"Edit\"\n"
                               "button \"Clear\"\nbutton \"Delete\"\nsearch \"Search\"\n"
                               "row \"Shuffle\"\nrow \"two\"\nrow \"one\"\n"));
    // Its second entry plays, in the playlist's queue.
    EXPECT_THAT(out, ContainsRegex("label \"First\"\n(.*\n)*label \"2 of 2\"\n"));
    // The now-playing list marks it; moved to the top it goes on playing, now first of two.
    EXPECT_THAT(out,
                HasSubstr("title \"Playlist\"\nbar-button \"Edit\"\nbar-button \"Done\"\n"
                          "row \"two\"\n  label \"1:\"\nrow \"one\"\n  image \"Now Playing\"\n"));
    EXPECT_THAT(out, ContainsRegex("label \"First\"\n(.*\n)*label \"1 of 2\"\n"
                                   "(.*\n)*label \"00:0[2-9]\"\n"));
    EXPECT_THAT(entries("Road.aplst"), ElementsAre("Music/one.mp3", "Music/two.mp3"));
    EXPECT_THAT(lastScreen(out), HasSubstr("button \"Play\" selected\n"));
    EXPECT_THAT(out, Not(HasSubstr("error: line")));
}

TEST_F(PlaylistProgramTest, ASongAddedFromItsInfoScreenToAPlaylistMadeInThePicker) {
    song("song.mp3", "Blue");
    const auto finished = start(
        "tap \"Files\"\n"
        "accessory \"song.mp3\"\n"  // the file info screen
        "tap \"Add to Playlist\"\n" +
        waitFor("label \"No playlists found\"") +  // listed on a worker
        "tap \"New Playlist\"\n"
        "type \"Mix\\n\"\n" +
        waitFor("row \"Mix.aplst\"") + "tap \"Mix.aplst\"\n");
    const auto& out = finished.out;
    EXPECT_THAT(out, HasSubstr("title \"Select Playlist\"\nbar-button \"Cancel\"\n"
                               "bar-button \"New Playlist\"\nbar-button \"Refresh\"\n"
                               "label \"No playlists found\"\n"));
    EXPECT_THAT(out, HasSubstr("title \"New Playlist\"\nback \"Select Playlist\"\n"
                               "row \"Playlist Name\"\n"));
    EXPECT_THAT(out, HasSubstr("row \"Location: Files\" disclosure\n"));
    // Made, it is listed in the picker at once, with where it lives.
    EXPECT_THAT(out,
                HasSubstr("bar-button \"New Playlist\"\nrow \"Mix.aplst\"\n  label \"Files\"\n"));
    EXPECT_THAT(entries("Mix.aplst"), ElementsAre("song.mp3"));
    // Back on the info screen, the picker gone; the Files list counts the new song.
    EXPECT_THAT(lastScreen(out), HasSubstr("title \"File Info\"\n"));
    EXPECT_THAT(out, Not(HasSubstr("error: line")));
}

// Two playlists of one name, at the top and in a folder: the picker shows where each lives,
// and the one tapped gets the song.
TEST_F(PlaylistProgramTest, PlaylistsOfOneNameAreToldApartInThePicker) {
    song("song.mp3", "Blue");
    fs::create_directories(documents() / "Music");
    for (const char* path : {"Rock.aplst", "Music/Rock.aplst"})
        ASSERT_FALSE(fnd::writePropertyListToFile((documents() / path).string(),
                                                  fnd::Value(fnd::Value::Array{})));
    const auto finished = start(
        "tap \"Files\"\n"
        "accessory \"song.mp3\"\n"
        "tap \"Add to Playlist\"\n" +
        waitFor("row \"Rock.aplst\"\n  label \"Files/Music\"") + "tap \"Rock.aplst\" 2\n");
    const auto& out = finished.out;
    const auto inMusic = out.rfind("row \"Rock.aplst\"\n  label \"Files/Music\"\n");
    const auto atTop = out.rfind("row \"Rock.aplst\"\n  label \"Files\"\n");
    ASSERT_NE(inMusic, std::string::npos);
    ASSERT_NE(atTop, std::string::npos);
    // The second row listed is the one tapped.
    const std::string tapped = inMusic > atTop ? "Music/Rock.aplst" : "Rock.aplst";
    const std::string other = inMusic > atTop ? "Rock.aplst" : "Music/Rock.aplst";
    EXPECT_THAT(entries(tapped), ElementsAre("song.mp3"));
    EXPECT_TRUE(entries(other).empty());
}

}  // namespace
}  // namespace corvanella::test
