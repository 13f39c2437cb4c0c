// The whole program's audio player, used from the console as a person would: a song tapped in
// the Files tab plays on the player screen, skips to the next, and goes on in the mini player
// bar once the screen is left. The songs are short MP3s the test makes; the program runs on its
// real clock without a sound device (the samples are used up at the clock's pace).
#include <attachedpictureframe.h>
#include <gmock/gmock.h>
#include <id3v2tag.h>
#include <mpegfile.h>
#include <tpropertymap.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>

#include "tests/app/ProgramRun.h"
#include "tests/support/ExternalProgram.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/PdfFiles.h"
#include "tests/support/media/AudioFiles.h"
#include "tests/support/media/NestedTags.h"

namespace corvanella::test {
namespace {

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::Not;

class MediaProgramTest : public ProgramTest {
  protected:
    void SetUp() override { setenv("CORVANELLA_AUDIO_DEVICE", "none", 1); }
    void TearDown() override { unsetenv("CORVANELLA_AUDIO_DEVICE"); }

    fs::path documents() const { return home / "Documents"; }
    // A tagged MP3 of `seconds` below Documents.
    void song(const std::string& path, const std::string& title, const std::string& artist,
              double seconds) {
        const auto full = documents() / path;
        fs::create_directories(full.parent_path());
        auto shape = audioShape(AudioFileKind::Mp3Cbr, seconds, 22050);
        shape.title = title;
        shape.artist = artist;
        ASSERT_TRUE(writeAudioFile(full.string(), shape));
    }
    // A one-second MP3 of the music library, at `relativePath` under its folder.
    void librarySong(const std::string& relativePath, const std::string& title,
                     const std::string& artist = "") {
        const auto path = home / "Music" / relativePath;
        fs::create_directories(path.parent_path());
        auto shape = audioShape(AudioFileKind::Mp3Cbr, 1, 22050);
        shape.title = title;
        shape.artist = artist;
        ASSERT_TRUE(writeAudioFile(path.string(), shape));
    }
    // From the first screen to the music library's picker, once it lists `firstRow` (the
    // library is read on a worker).
    std::string openMusicLibraryPicker(const std::string& firstRow) const {
        return "tap \"Files\"\n"
               "tap \"Edit\"\n"
               "tap \"Add\"\n"
               "tap \"Import from Music Library\"\n" +
               waitFor("row \"" + firstRow + "\"");
    }
    // A real song of the kind at `path` under the home, with `before` and `after` around it.
    void songAmid(const fs::path& path, AudioFileKind kind, const std::string& before,
                  const std::string& after) {
        fs::create_directories(path.parent_path());
        ASSERT_TRUE(writeAudioFile(path.string(), audioShape(kind, 20, 22050)));
        std::ifstream in(path, std::ios::binary);
        const std::string audio{std::istreambuf_iterator<char>(in), {}};
        in.close();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << before << audio << after;
    }
    // Songs that play, nested deeper than a reader of tags can follow: behind a song's movie
    // atom a second one holding sixty thousand more, and chapters in chapters in a tag.
    void deeplyNestedSongs(const fs::path& folder) {
        songAmid(folder / "deep.m4a", AudioFileKind::M4a, {}, nestedAtoms({"moov"}, 60'000));
        songAmid(folder / "chapters.mp3", AudioFileKind::Mp3Cbr,
                 nestedChapterTag(3, "CHAP", 60'000), {});
    }
    // In the music library's picker: picks `songs` in turn, lets the import run (on a worker)
    // and opens the folder it fills.
    static std::string importPicked(const std::vector<std::string>& songs) {
        std::string script;
        for (const auto& song : songs) script += "tap " + console::quoteText(song) + "\n";
        return script + "tap \"Done\"\nwait 5\ntap \"Done\"\ntap \" Imported Music\"\n";
    }
    // Where the first screen printed from `after` on that shows `text` lies (none: the end).
    static std::size_t firstShowing(const std::vector<std::string>& shown, const std::string& text,
                                    std::size_t after = 0) {
        std::size_t i = after;
        while (i < shown.size() && shown[i].find(text) == std::string::npos) ++i;
        return i;
    }
};

TEST_F(MediaProgramTest, ASongTappedInTheFilesTabPlaysSkipsAndGoesOnInTheMiniBar) {
    song("Music/one.mp3", "First Light", "Ana", 10);
    song("Music/two.mp3", "Second Wind", "Ben", 10);
    const auto finished = start(
        "tap \"Files\"\n"
        "tap \"Music\"\n"
        "tap \"one.mp3\"\n" +
        waitFor("label \"First Light\"\nlabel \"Ana\"") +
        "wait 1.5\n"
        "tap \"Next\"\n" +
        waitFor("label \"Second Wind\"") +  // the tags are read beside the screen
        "back\n"
        "tap \"Pause\"\n"  // a tap on the small bar opens it out
        "wait 2.5\n");
    const auto shown = screens(finished.out);
    const auto screen = [&](std::size_t at) { return at < shown.size() ? shown[at] : ""; };

    // The player opens at the song's start; its title and artist come with its tags, which a
    // loaded machine reads while the song already plays.
    const auto opened = firstShowing(shown, "label \"1 of 2\"\n");
    EXPECT_THAT(screen(opened), HasSubstr("label \"00:00\"\nslider \"Position\" 0.00\n"));
    const auto playing = firstShowing(shown, "label \"First Light\"\nlabel \"Ana\"\n");
    EXPECT_THAT(screen(playing), HasSubstr("back \"Music\"\n"));
    EXPECT_THAT(screen(playing), HasSubstr("label \"1 of 2\"\n"));
    EXPECT_THAT(screen(playing), HasSubstr("button \"Play\" selected\n"));
    // Time goes by while it plays (the label shows whole seconds gone, the slider moves on): the
    // last screen before Next is tapped.
    const auto waited = firstShowing(shown, "label \"2 of 2\"\n", playing) - 1;
    EXPECT_THAT(screen(waited), AllOf(HasSubstr("label \"First Light\"\n"),
                                      ContainsRegex("slider \"Position\" 0\\.[1-9]")));

    // Next starts the second song from its start; its tags may come a little later.
    const auto skipped = waited + 1;
    EXPECT_THAT(screen(skipped), HasSubstr("label \"00:00\"\nslider \"Position\" 0.00\n"));
    EXPECT_THAT(screen(skipped), HasSubstr("button \"Play\" selected\n"));
    const auto named = firstShowing(shown, "label \"Second Wind\"\nlabel \"Ben\"\n", skipped);
    EXPECT_THAT(screen(named), HasSubstr("label \"2 of 2\"\n"));

    // Back in the folder, the mini bar plays on: small first, then opened out, its time going.
    const auto left = firstShowing(shown, "title \"Music\"\n", skipped);
    EXPECT_THAT(screen(left), HasSubstr("button \"Pause\"\n"));
    EXPECT_THAT(screen(left), Not(HasSubstr("Open Player")));
    EXPECT_THAT(screen(left + 1), HasSubstr("button \"Pause\"\nbutton \"Open Player\"\n"
                                            "label \"Second Wind\"\n"));
    EXPECT_THAT(shown.back(),
                ContainsRegex("label \"Second Wind\"\nlabel \"00:0[1-9]\"\n"
                              "button \"Now Playing\"\nbutton \"Collapse Player\"\n"));
}

// A tagger that wrote 100,000 user frames: the song still opens at a tap and plays.
TEST_F(MediaProgramTest, ASongWithAHugeTagPlaysWhenTapped) {
    const auto path = documents() / "Music" / "crowded.mp3";
    fs::create_directories(path.parent_path());
    // Reading the tag takes a checked build seconds of work, on a loaded machine over a minute:
    // the song outlasts the wait, which only a hang reaches.
    ASSERT_TRUE(writeAudioFile(path.string(), audioShape(AudioFileKind::Mp3Cbr, 600, 22050)));
    ASSERT_TRUE(prependTagOfManyFrames(path.string(), "Crowded", 100'000));
    const auto finished = start(
        "tap \"Files\"\n"
        "tap \"Music\"\n"
        "tap \"crowded.mp3\"\n" +
        waitFor("label \"Crowded\"", 240) + "wait 1.5\n");
    const auto shown = screens(finished.out);
    const auto playing = firstShowing(shown, "label \"Crowded\"\n");
    ASSERT_LT(playing, shown.size());
    EXPECT_THAT(shown[playing], HasSubstr("button \"Play\" selected\n"));
    EXPECT_THAT(shown[playing], Not(HasSubstr("Cannot open file for playing")));
    // Time goes by while it plays.
    EXPECT_THAT(shown.back(),
                AllOf(HasSubstr("button \"Play\" selected\n"),
                      ContainsRegex("label \"[0-9]{2}:[0-9]{2}\"\nslider \"Position\""),
                      Not(HasSubstr("label \"00:00\"\nslider \"Position\""))));
}

// Such songs play when tapped, their names standing in for their tags, and nothing brings the
// program down.
TEST_F(MediaProgramTest, SongsNestedThousandsDeepPlayWhenTapped) {
    deeplyNestedSongs(documents());
    const auto finished = start(
        "tap \"Files\"\n"
        "tap \"deep.m4a\"\n" +
        waitFor("label \"2 of 2\"") + "wait 1.5\n" +  // its cover is read on a worker
        "back\n"
        "tap \"chapters.mp3\"\n" +
        waitFor("label \"1 of 2\"") + "wait 1.5\n" +  // and its tags
        "tap \"Song Info\"\n"
        "wait 1.5\n");
    const auto shown = screens(finished.out);
    const auto deep = firstShowing(shown, "label \"2 of 2\"\n");
    ASSERT_LT(deep, shown.size());
    EXPECT_THAT(shown[deep], HasSubstr("label \"deep.m4a\"\n"));
    EXPECT_THAT(finished.out, HasSubstr("label \"chapters.mp3\"\nlabel \"Unknown\"\n"));
    EXPECT_THAT(lastScreen(finished.out), HasSubstr("label \"chapters.mp3\"\n"));
    EXPECT_THAT(finished.out, Not(HasSubstr("Cannot open file for playing")));
}

// The music library's picker lists such songs by their names, and they are imported.
TEST_F(MediaProgramTest, SongsNestedThousandsDeepAreListedAndImportedFromTheLibrary) {
    deeplyNestedSongs(home / "Music");
    const auto finished =
        start(openMusicLibraryPicker("chapters.mp3") + importPicked({"chapters.mp3", "deep.m4a"}) +
              waitFor("row \"deep.m4a\""));
    EXPECT_THAT(finished.out, HasSubstr("row \"deep.m4a\" checkmark"));
    EXPECT_THAT(lastScreen(finished.out), HasSubstr("row \"chapters.mp3\""));
    EXPECT_TRUE(fs::exists(documents() / " Imported Music" / "deep.m4a"));
}

TEST_F(MediaProgramTest, TagsAndArtEditedOnTheSongInfoScreenAreWrittenIntoTheSong) {
    song("song.mp3", "Blue", "Band", 5);
    const auto png = smallPNG();
    std::ofstream(documents() / "cover.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    const auto finished = start(
        "tap \"Files\"\n"
        "tap \"song.mp3\"\n"
        "tap \"Song Info\"\n" +
        waitFor("image \"Album Art\"") +
        "tap \"Edit\"\n"
        "tap \"Album\" 2\n"
        "type \"Road Songs\"\n"
        "tap \"Lyrics\"\n"
        "type \"la la\"\n"
        "tap \"Edit Art\"\n"
        "tap \"Change from Files\"\n" +
        waitFor("button \"cover.png\"") + "tap \"cover.png\"\n" +
        waitFor("bar-button \"Save\"\n") +  // once the art is made
        "tap \"Save\"\n"
        "tap \"Done\"\n" +
        waitFor("label \"Blue\"\nlabel \"Band\"\nlabel \"Road Songs\"\n"));
    const auto shown = screens(finished.out);
    const auto screen = [&](std::size_t at) { return at < shown.size() ? shown[at] : ""; };
    const auto info = firstShowing(shown, "image \"Album Art\"\n");
    EXPECT_THAT(screen(info), HasSubstr("label \"song.mp3\"\nrow \"Artist: \"\n"
                                        "  text-view \"Artist: \" text \"Band\"\n"
                                        "  button \"Search\"\n"));
    const auto editing = firstShowing(shown, "bar-button \"Save\"\n", info);
    EXPECT_THAT(screen(editing), HasSubstr("row \"Title\"\n  field \"Title\" text \"Blue\"\n"));
    const auto browser = firstShowing(shown, "button \"cover.png\"\n", editing);
    EXPECT_THAT(screen(browser), HasSubstr("title \"1 of 1\"\n"));
    EXPECT_THAT(shown.back(), HasSubstr("label \"Blue\"\nlabel \"Band\"\nlabel \"Road Songs\"\n"));
    EXPECT_THAT(shown.back(), HasSubstr("text-view \"Lyrics\" text \"la la\"\n"));

    const auto path = (documents() / "song.mp3").string();
    TagLib::MPEG::File file(path.c_str(), false);
    ASSERT_TRUE(file.ID3v2Tag());
    const auto properties = file.ID3v2Tag()->properties();
    EXPECT_EQ(properties["ALBUM"].toString().to8Bit(true), "Road Songs");
    EXPECT_EQ(properties["LYRICS"].toString().to8Bit(true), "la la");
    EXPECT_EQ(properties["TITLE"].toString().to8Bit(true), "Blue");
    EXPECT_EQ(file.ID3v2Tag()->frameListMap()["APIC"].size(), 1u);
    EXPECT_FALSE(fs::exists(path + ".mp3.temp"));
}

// Lyrics another tagger ended with their terminator (UTF-16): shown without it, and a save of
// the song's tags writes them back without it.
TEST_F(MediaProgramTest, LyricsEndedByTheirTerminatorAreShownAndSavedWithoutIt) {
    song("song.mp3", "Blue", "Band", 20);
    std::string text;
    for (const char c : std::string("Line one\nLine two")) text += std::string{c, '\0'};
    const std::string lyrics =
        std::string("\1eng\xFF\xFE\0\0\xFF\xFE", 10) + text + std::string(2, '\0');
    ASSERT_TRUE(prependToFile((documents() / "song.mp3").string(),
                              id3v2Tag(3, {{"USLT", lyrics}, {"TIT2", std::string("\0Blue", 5)}})));
    const auto finished = start(
        "tap \"Files\"\n"
        "tap \"song.mp3\"\n" +
        waitFor("text-view \"Lyrics\" text \"Line one\\nLine two\"\n") + "tap \"Song Info\"\n" +
        waitFor("image \"Album Art\"") +
        "tap \"Edit\"\n"
        "tap \"Album\" 2\n"
        "type \"Road Songs\"\n"
        "tap \"Save\"\n"
        "tap \"Done\"\n" +
        waitFor("label \"Road Songs\""));
    EXPECT_THAT(finished.out, Not(HasSubstr("\\x00")));
    TagLib::MPEG::File file((documents() / "song.mp3").c_str(), false);
    ASSERT_TRUE(file.ID3v2Tag());
    EXPECT_EQ(file.ID3v2Tag()->properties()["LYRICS"].toString().to8Bit(true),
              "Line one\nLine two");
}

TEST_F(MediaProgramTest, ARingtoneCutFromASongWithStartAndLengthLandsInTheDocumentsRoot) {
    song("Music/song.mp3", "Long", "Ana", 60);
    const auto finished = start(
        "tap \"Files\"\n"
        "tap \"Music\"\n"
        "tap \"song.mp3\"\n"
        "tap \"Ringtone\"\n" +
        waitFor("view \"Clip Start\"") +
        "drag \"Clip Start\" 50\n"
        "drag \"Clip End\" -60\n" +
        waitFor("button \"Save\"\n") +  // once the song's length is known
        "tap \"Save\"\n" + waitFor("alert \"Info\"") + "tap \"Reveal\"\n" +
        waitFor("row \"song (Ringtone).m4r\""));
    const auto shown = screens(finished.out);
    const auto screen = [&](std::size_t at) { return at < shown.size() ? shown[at] : ""; };
    // Each marker's picture tells that no finger holds it.
    const auto maker = firstShowing(
        shown, "view \"Clip Start\" image \"Marker\"\nview \"Clip End\" image \"Marker\"\n");
    EXPECT_THAT(screen(maker), HasSubstr("label \"0:00.0\"\nlabel \"40.0\"\nlabel \"0:40.0\"\n"));
    const auto chosen = firstShowing(shown, "label \"0:10.0\"\nlabel \"18.0\"\nlabel \"0:28.0\"\n");
    EXPECT_LT(chosen, shown.size());
    const auto done = firstShowing(shown, "alert \"Info\"\n", chosen);
    EXPECT_THAT(screen(done),
                HasSubstr("message \"Ringtone \\\"song (Ringtone).m4r\\\" was created "
                          "successfully in the root folder (i.e \\\"Files\\\" folder).\"\n"));
    EXPECT_THAT(shown.back(), HasSubstr("title \"Files\"\n"));
    EXPECT_THAT(shown.back(), HasSubstr("row \"song (Ringtone).m4r\""));

    const auto clip = documents() / "song (Ringtone).m4r";
    ASSERT_TRUE(fs::exists(clip));
    // The song is mono at 22,050 Hz: so is its ringtone.
    const auto probe = runProgram(
        {"ffprobe", "-v", "error", "-show_entries", "stream=channels,sample_rate:format=duration",
         "-of", "default=noprint_wrappers=1", clip.string()},
        "", home, 60);
    EXPECT_THAT(probe.output, HasSubstr("duration=18.0"));
    EXPECT_THAT(probe.output, HasSubstr("sample_rate=22050\n"));
    EXPECT_THAT(probe.output, HasSubstr("channels=1\n"));
}

// On a tablet one long drag takes the start marker far past a minute's track: the window stays
// within the song, and Save makes a ringtone of the clip it shows.
TEST_F(MediaProgramTest, OnATabletTheRingtoneWindowStaysWithinTheSong) {
    song("song.mp3", "Long", "Ana", 60);
    const auto finished = start(
        "tap \"Files\"\n"
        "tap \"song.mp3\"\n"
        "tap \"Ringtone\"\n" +
            waitFor("view \"Clip Start\"") + "drag \"Clip Start\" 400\n" +
            waitFor("button \"Save\"\n") +  // once the song's length is known
            "tap \"Save\"\n" + waitFor("alert \"Info\""),
        {"--device", "tablet"});
    EXPECT_THAT(finished.out, HasSubstr("label \"0:52.6\"\nlabel \"07.4\"\nlabel \"1:00.0\"\n"));
    const auto probe =
        runProgram({"ffprobe", "-v", "error", "-show_entries", "format=duration", "-of",
                    "default=noprint_wrappers=1", (documents() / "song (Ringtone).m4r").string()},
                   "", home, 60);
    EXPECT_THAT(probe.output, HasSubstr("duration=7."));
}

}  // namespace
}  // namespace corvanella::test

namespace corvanella::test {
namespace {

// The music library's songs come into Documents through the add sheet and its picker, with
// their tags; then a PDF opens in the viewer.
TEST_F(MediaProgramTest, TwoSongsAreImportedFromTheMusicLibraryAndAPdfOpens) {
    librarySong("one.mp3", "First Song", "Ana");
    librarySong("two.mp3", "Second Song", "Ana");
    fs::create_directories(documents());
    writePdfFile(documents() / "doc.pdf", {{{"Liner notes"}}});
    const auto finished = start(
        openMusicLibraryPicker("First Song") + importPicked({"First Song", "Second Song"}) +
        "tap \"Parent Folder\"\n" +
        waitFor("row \"doc.pdf\"") +  // the folder is listed on a worker
        "tap \"doc.pdf\"\n" + waitFor("label \"Liner notes\""));  // the file is read on a worker
    EXPECT_THAT(finished.out, HasSubstr("row \"Second Song\" checkmark"));
    EXPECT_THAT(finished.out, HasSubstr("row \"First Song.mp3\""));
    EXPECT_THAT(finished.out, HasSubstr("row \"Second Song.mp3\""));
    EXPECT_THAT(lastScreen(finished.out),
                HasSubstr("label \"doc.pdf\"\nlabel \"Page 1 of 1\"\nlabel \"Liner notes\"\n"));
    const auto imported = documents() / " Imported Music";
    EXPECT_TRUE(fs::exists(imported / "First Song.mp3"));
    EXPECT_TRUE(fs::exists(imported / "Second Song.mp3"));
    // The tags went into the copies.
    std::ifstream copy(imported / "Second Song.mp3", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(copy)), {});
    EXPECT_EQ(bytes.rfind("ID3", 0), 0u);
    EXPECT_NE(bytes.find("Corvanella Plus"), std::string::npos);
}

// A library longer than the phone's screen: its picker scrolls, and a song without a title is
// listed, and imported, by its file's name.
TEST_F(MediaProgramTest, TheTwentiethSongOfALibraryIsImportedThroughItsScrollingPicker) {
    fs::create_directories(home / "Music");
    auto shape = audioShape(AudioFileKind::Mp3Cbr, 1, 22050);
    ASSERT_TRUE(writeAudioFile((home / "Music/untagged.mp3").string(), shape));
    for (int i = 1; i <= 24; ++i) {
        const std::string number = (i < 10 ? "0" : "") + std::to_string(i);
        const auto path = home / "Music" / ("song" + number + ".mp3");
        fs::copy_file(home / "Music/untagged.mp3", path);
        TagLib::MPEG::File file(path.c_str());
        file.ID3v2Tag(true)->setTitle("Song " + number);
        ASSERT_TRUE(file.save());
    }
    const auto finished = start(openMusicLibraryPicker("Song 01") +
                                "scroll down\n"
                                "tap \"Song 20\"\n"
                                "tap \"untagged.mp3\"\n"
                                "tap \"Done\"\n"
                                "wait 5\n"  // the import runs on a worker
                                "tap \"Done\"\n"
                                "tap \" Imported Music\"\n" +
                                waitFor("row \"untagged.mp3\""));
    EXPECT_THAT(finished.out, HasSubstr("row \"Song 20\" checkmark"));
    const auto imported = documents() / " Imported Music";
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(imported))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Song 20.mp3", "untagged.mp3"}));
    TagLib::MPEG::File copy((imported / "Song 20.mp3").c_str());
    ASSERT_TRUE(copy.isValid());
    EXPECT_EQ(copy.properties()["TITLE"].front().to8Bit(true), "Song 20");
}

// The frames of a file's leading ID3v2.3 tag by their IDs, read byte by byte.
std::map<std::string, std::string> id3Frames(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::map<std::string, std::string> frames;
    if (bytes.size() < 10 || bytes.rfind("ID3", 0) != 0) return frames;
    const auto byte = [&](std::size_t i) { return std::size_t(std::uint8_t(bytes[i])); };
    const std::size_t end =
        std::min(bytes.size(), 10 + (byte(6) << 21 | byte(7) << 14 | byte(8) << 7 | byte(9)));
    for (std::size_t at = 10; at + 10 <= end && bytes[at] != '\0';) {
        const std::size_t size =
            byte(at + 4) << 24 | byte(at + 5) << 16 | byte(at + 6) << 8 | byte(at + 7);
        if (at + 10 + size > end) break;
        frames[bytes.substr(at, 4)] = bytes.substr(at + 10, size);
        at += 10 + size;
    }
    return frames;
}

// A podcast episode of a compilation keeps both marks in its copy; a plain song gets neither.
TEST_F(MediaProgramTest, TheCompilationAndPodcastMarksOfALibrarySongGoIntoItsCopy) {
    librarySong("Podcasts/episode.mp3", "Episode");
    librarySong("plain.mp3", "Plain");
    {
        TagLib::MPEG::File file((home / "Music/Podcasts/episode.mp3").c_str());
        auto properties = file.properties();
        properties.replace("COMPILATION", TagLib::StringList("1"));
        file.setProperties(properties);
        ASSERT_TRUE(file.save());
    }
    const auto finished = start(openMusicLibraryPicker("Episode") +
                                importPicked({"Episode", "Plain"}) + waitFor("row \"Plain.mp3\""));
    EXPECT_THAT(finished.out, HasSubstr("row \"Episode.mp3\""));
    const auto imported = documents() / " Imported Music";
    const auto episode = id3Frames(imported / "Episode.mp3");
    ASSERT_TRUE(episode.count("TIT2")) << "no tag was written";
    EXPECT_EQ(episode.count("TCMP") ? episode.at("TCMP") : "none", std::string("\0"
                                                                               "1",
                                                                               2));
    EXPECT_EQ(episode.count("PCST") ? episode.at("PCST") : "none", std::string(4, '\0'));
    const auto plain = id3Frames(imported / "Plain.mp3");
    ASSERT_TRUE(plain.count("TIT2")) << "no tag was written";
    EXPECT_FALSE(plain.count("TCMP"));
    EXPECT_FALSE(plain.count("PCST"));
}

// A file of the photo album without an extension is offered and imported like any other.
TEST_F(MediaProgramTest, APhotoWithoutAnExtensionIsImportedFromThePhotosLibrary) {
    fs::create_directories(home / "Photos");
    const auto png = smallPNG();
    for (const char* name : {"IMG_0001.PNG", "scan"})
        std::ofstream(home / "Photos" / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    const auto finished = start(
        "tap \"Files\"\n"
        "tap \"Edit\"\n"
        "tap \"Add\"\n"
        "tap \"Import from Photos Library\"\n"
        "tap \"scan\"\n"
        "tap \"Done\"\n"
        "wait 3\n"  // the import runs on a worker
        "tap \"Done\"\n"
        "tap \" Imported Photos\"\n" +
        waitFor("row \"scan\""));
    EXPECT_THAT(finished.out, HasSubstr("row \"IMG_0001.PNG\""));
    std::ifstream copy(documents() / " Imported Photos" / "scan", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(copy)), {});
    EXPECT_EQ(bytes, std::string(png.begin(), png.end()));
    EXPECT_FALSE(fs::exists(documents() / " Imported Photos" / "IMG_0001.PNG"));
}

// The taps that choose the first photo of the album as the art of tune.mp3.
const std::string kAlbumArtFromTheFirstPhoto =
    "tap \"Files\"\n"
    "tap \"Edit\"\n"
    "tap \"tune.mp3\"\n"
    "tap \"Add\"\n"
    "tap \"Add/Change Album Art\"\n"
    "tap \"Photo 1\"\n";

// A gigabyte in the photo album named like a photo: the album-art picker lists it at once and
// refuses it with a message when it is tapped; the song is left as it was.
TEST_F(MediaProgramTest, TheAlbumArtPickerRefusesAFileTooLargeToBeAPicture) {
    song("tune.mp3", "Tune", "Ana", 1);
    writeHugePictureFile(home / "Photos" / "IMG_0001.JPG", std::uint64_t(1) << 30);
    const auto before = TempHome::readFile(documents() / "tune.mp3");
    const auto finished =
        start(kAlbumArtFromTheFirstPhoto +
              waitFor("message \"This file is too large to be a picture.\"") + "tap \"Ok\"\n");
    EXPECT_THAT(finished.out, HasSubstr("alert \"Error\"\n"));
    EXPECT_EQ(TempHome::readFile(documents() / "tune.mp3"), before);
}

// In the photo browser a picture of 7000 by 7000 is read beside the screen, which answers the
// next tap at once; a file too large to be a picture shows a message in its place.
TEST_F(MediaProgramTest, ThePhotoBrowserAnswersWhileAPictureIsReadAndRefusesAFileTooLarge) {
    fs::create_directories(documents());
    std::ofstream(documents() / "big.png", std::ios::binary)
        << imageMadeByFFmpeg("png", 7000, 7000);
    writeHugePictureFile(documents() / "huge.jpg", std::uint64_t(512) << 20);
    const auto finished = start(
        "tap \"Files\"\n"
        "tap \"big.png\"\n"
        "tap \"Next\"\n" +
        waitFor("label \"This file is too large to be a picture.\"") + "tap \"Previous\"\n" +
        waitFor("image \"big.png\""));
    const auto shown = screens(finished.out);
    const auto next = firstShowing(shown, "title \"2 of 2\"\n");
    ASSERT_LT(next, shown.size());
    EXPECT_THAT(lastScreen(finished.out), HasSubstr("title \"1 of 2\"\n"));
    EXPECT_THAT(lastScreen(finished.out), Not(HasSubstr("too large")));
}

// A photo of the album becomes the picture of the selected song.
TEST_F(MediaProgramTest, AlbumArtIsSetFromAPhotoOfTheAlbum) {
    song("tune.mp3", "Tune", "Ana", 1);
    fs::create_directories(home / "Photos");
    const auto png = smallPNG();
    std::ofstream(home / "Photos" / "IMG_0001.PNG", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    const auto finished =
        start(kAlbumArtFromTheFirstPhoto + "wait 3\n");  // the picture is written on a worker
    TagLib::MPEG::File file((documents() / "tune.mp3").c_str());
    ASSERT_TRUE(file.isValid() && file.hasID3v2Tag()) << finished.out;
    const auto pictures = file.ID3v2Tag()->frameListMap()["APIC"];
    ASSERT_FALSE(pictures.isEmpty()) << finished.out;
    const auto* picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(pictures.front());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->picture().mid(0, 2), TagLib::ByteVector("\xFF\xD8", 2));  // JPEG
    EXPECT_EQ(file.properties()["TITLE"].front().to8Bit(true), "Tune");
}

}  // namespace
}  // namespace corvanella::test
