/*
 * Exercises the shared MP3UtilsManager tag service and the raw Id3FrameScan parser against real
 * audio files written into a fresh media test home. Most tests write a song and call
 * changeAndSaveID3TagAlbumArtId3DictionaryFilePath. They then check the result in three ways:
 * everything past the leading ID3v2 tag must be byte-identical, a checksum of the decoded samples
 * must not change, and the tag must read back the same through TagLib, ffprobe and the service's
 * own getId3TagDataForPath. The service is one shared instance with a single delegate slot, and
 * shown alerts are collected globally, so the fixture clears both when each test ends. The last
 * two tests feed hand-built tag bytes to scanId3Frames directly.
 */
#include "media/tags/MP3UtilsManager.h"

#include <attachedpictureframe.h>
#include <gtest/gtest.h>
#include <id3v2tag.h>
#include <mpegfile.h>
#include <tpropertymap.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>
#include <tuple>

#include "media/tags/Id3FrameScan.h"
#include "platform/foundation/JobTemporaries.h"
#include "platform/media/AudioDecoder.h"
#include "platform/media/AudioFile.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageContext.h"
#include "tests/support/ExternalProgram.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/ScopedFileSizeLimit.h"
#include "tests/support/VirtualTime.h"
#include "tests/support/media/AudioFiles.h"
#include "tests/support/media/MediaTestHome.h"

namespace corvanella {
namespace {

namespace fnd = platform::fnd;
namespace ui = platform::ui;
using Bytes = std::vector<std::uint8_t>;
using test::AudioFileKind;

// Reads the whole file as raw bytes; if the file cannot be opened the stream yields nothing and
// the result is empty.
Bytes fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Collects only the names directly inside the folder, without recursing. Tests compare the whole
// set before and after a rewrite to show that no temporary file was left behind.
std::set<std::string> entries(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Returns the size of a leading ID3v2 tag including its 10-byte header, or 0 when the file does
// not begin with "ID3". Bytes 6 to 9 hold the body size as four 7-bit groups. For example, 00 00
// 02 01 gives 2 << 7 | 1 = 257, so the whole tag is 267 bytes.
std::uint32_t leadingTagLength(const Bytes& file) {
    if (file.size() < 10 || file[0] != 'I' || file[1] != 'D' || file[2] != '3') return 0;
    return 10 + (std::uint32_t(file[6]) << 21 | std::uint32_t(file[7]) << 14 |
                 std::uint32_t(file[8]) << 7 | file[9]);
}

// The offset must not exceed the size. The tests only pass a tag length that was measured from the
// same bytes.
Bytes after(const Bytes& bytes, std::size_t offset) {
    return Bytes(bytes.begin() + std::ptrdiff_t(offset), bytes.end());
}

// A checksum of every decoded sample.
std::uint64_t decodedChecksum(const std::string& path) {
    // If the decoder does not open, the failure is recorded against the path and 0 is returned, so
    // the checksum comparison that follows fails as well.
    const auto decoder = platform::media::AudioDecoder::open(path);
    EXPECT_TRUE(decoder) << path;
    if (!decoder) return 0;
    // Starts from a fixed 64-bit seed and folds each sample in by xor and then multiply. A
    // changed, dropped or reordered sample almost surely changes the sum, so equal sums before and
    // after a rewrite show the audio was untouched.
    std::uint64_t sum = 1469598103934665603ull;
    // The buffer has room for 4096 frames of two interleaved 16-bit samples. read returns the
    // number of frames it filled, and a return of 0 ends the loop.
    std::vector<std::int16_t> samples(4096 * 2);
    while (const auto frames = decoder->read(samples.data(), 4096))
        for (std::int64_t i = 0; i < frames * 2; ++i)
            sum = (sum ^ std::uint16_t(samples[std::size_t(i)])) * 1099511628211ull;
    return sum;
}

// Returns the first value under the key as UTF-8. It returns an empty string when the key is
// absent or holds no values, so a missing frame and an empty one compare the same.
std::string taglibText(const TagLib::PropertyMap& properties, const char* key) {
    const auto found = properties.find(key);
    return found == properties.end() || found->second.isEmpty()
               ? std::string()
               : found->second.front().to8Bit(true);
}

// Holds the eight keys the service writes plus "albumTitle", which the tests expect not to be
// written. The title, artist and lyrics hold non-ASCII text, one character lying outside the Basic
// Multilingual Plane, and the lyrics hold a newline, so the text encoding must survive the round
// trip.
fnd::Value::Dictionary fullDictionary() {
    return {{"title", fnd::Value("Ünïcode title ♫")},
            {"artist", fnd::Value("Artist 𝄞")},
            {"album", fnd::Value("Album")},
            {"genre", fnd::Value("Jazz")},
            {"composer", fnd::Value("Composer")},
            {"track number", fnd::Value("7")},
            {"year", fnd::Value("1999")},
            {"lyrics", fnd::Value("la la\nlyrics ♪")},
            {"albumTitle", fnd::Value("ignored")}};
}

// JPEG encoding of the small test PNG, used wherever a test needs real cover bytes to write and
// compare.
Bytes jpegArt() {
    return ui::jpegRepresentation(*ui::Image::imageWithData(test::smallPNG()), 1.0);
}

// Records every fraction reported to the delegate, in order, so tests can check that the last one
// is 1.0 and that those before it stay below it.
class Progress : public MP3UtilsManagerDelegate {
  public:
    void mp3UtilsManagerDidMakeProgress(double fraction) override { reports.push_back(fraction); }
    std::vector<double> reports;
};

class MP3UtilsManagerTest : public ::testing::Test {
  protected:
    MP3UtilsManagerTest() : home(test::MediaTestHome::fresh()) {}
    // The service is shared between tests and its delegate points at a test-local object, so the
    // delegate is cleared here. Alerts still on screen are dismissed so that the next test's
    // alertMessages starts empty.
    ~MP3UtilsManagerTest() override {
        MP3UtilsManager::sharedInstance().setDelegate(nullptr);
        for (const auto& alert : ui::AlertView::shownAlerts())
            alert->dismissWithClickedButtonIndexAnimated(-1, false);
    }

    // Writes an audio file of the given shape into the documents folder and returns its path. A
    // failed write is recorded as a test failure, but the path is still returned.
    std::string song(const std::string& name, test::AudioFileShape shape) {
        const std::string path = home.document(name);
        EXPECT_TRUE(test::writeAudioFile(path, shape));
        return path;
    }

    // Builds an Mp3Cbr shape with an old title, artist and album. When id3v1Only is set, those
    // live only in an ID3v1 trailer and the file has no leading tag, as the check of the tag
    // length confirms.
    static test::AudioFileShape taggedShape(bool id3v1Only) {
        auto shape = test::audioShape(AudioFileKind::Mp3Cbr, 3);
        shape.title = "Old title";
        shape.artist = "Old artist";
        shape.album = "Old album";
        shape.id3v1Only = id3v1Only;
        return shape;
    }

    // Collects the message of every alert shown so far. Failure paths are observed this way, so a
    // count that does not grow shows that a call raised nothing.
    std::vector<std::string> alertMessages() const {
        std::vector<std::string> messages;
        for (const auto& alert : ui::AlertView::shownAlerts()) messages.push_back(alert->message());
        return messages;
    }

    test::VirtualTime time;
    test::MediaTestHome& home;
    MP3UtilsManager& tags = MP3UtilsManager::sharedInstance();
};

TEST_F(MP3UtilsManagerTest, RewriteKeepsTheAudioAndReadsBackInTagLibAndFFprobe) {
    // Runs once with a leading ID3v2 tag and once with only an ID3v1 trailer, so the rewrite is
    // also covered for a file that has no leading tag to replace.
    for (const bool id3v1Only : {false, true}) {
        SCOPED_TRACE(id3v1Only ? "ID3v1 trailer only" : "ID3v2.4 tag");
        const std::string path = song("song.mp3", taggedShape(id3v1Only));
        const Bytes before = fileBytes(path);
        const std::uint32_t oldTag = leadingTagLength(before);
        EXPECT_EQ(oldTag == 0, id3v1Only);
        // Taken before the rewrite and compared after it, to show the audio frames were carried
        // over without change.
        const std::uint64_t audio = decodedChecksum(path);
        const Bytes art = jpegArt();
        ASSERT_FALSE(art.empty());
        Progress progress;
        tags.setDelegate(&progress);

        tags.changeAndSaveID3TagAlbumArtId3DictionaryFilePath(art, fullDictionary(), path);

        EXPECT_TRUE(alertMessages().empty());
        const Bytes rewritten = fileBytes(path);
        const std::uint32_t newTag = leadingTagLength(rewritten);
        EXPECT_EQ(rewritten[3], 3);  // ID3v2.3
        // Everything after the old tag follows the new one unchanged (an ID3v1 trailer too).
        EXPECT_EQ(after(rewritten, newTag), after(before, oldTag));
        EXPECT_EQ(decodedChecksum(path), audio);
        // After a successful rewrite no file is left under the song's name with ".mp3.temp"
        // appended.
        EXPECT_FALSE(std::filesystem::exists(path + ".mp3.temp"));
        ASSERT_FALSE(progress.reports.empty());
        // The final report is exactly 1.0. In the leading-tag case every earlier report must also
        // be below 1.0; the ID3v1-only case checks only the last one.
        EXPECT_EQ(progress.reports.back(), 1.0);
        if (!id3v1Only) {
            for (std::size_t i = 0; i + 1 < progress.reports.size(); ++i)
                EXPECT_LT(progress.reports[i], 1.0);
        }

        // The false argument makes TagLib skip reading audio properties, which the tag check does
        // not need. The service's output must be readable by another library, not only by itself.
        TagLib::MPEG::File file(path.c_str(), false);
        ASSERT_TRUE(file.isValid());
        ASSERT_TRUE(file.ID3v2Tag());
        const auto properties = file.ID3v2Tag()->properties();
        EXPECT_EQ(taglibText(properties, "TITLE"), "Ünïcode title ♫");
        EXPECT_EQ(taglibText(properties, "ARTIST"), "Artist 𝄞");
        EXPECT_EQ(taglibText(properties, "ALBUM"), "Album");
        EXPECT_EQ(taglibText(properties, "GENRE"), "Jazz");
        EXPECT_EQ(taglibText(properties, "COMPOSER"), "Composer");
        EXPECT_EQ(taglibText(properties, "TRACKNUMBER"), "7");
        EXPECT_EQ(taglibText(properties, "DATE"), "1999");
        EXPECT_EQ(taglibText(properties, "LYRICS"), "la la\nlyrics ♪");
        // There must be exactly one picture frame, with a JPEG MIME type and the art bytes
        // unchanged.
        const auto pictures = file.ID3v2Tag()->frameListMap()["APIC"];
        ASSERT_EQ(pictures.size(), 1u);
        const auto* picture =
            dynamic_cast<const TagLib::ID3v2::AttachedPictureFrame*>(pictures.front());
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->mimeType().to8Bit(), "image/jpeg");
        const auto pictureBytes = picture->picture();
        EXPECT_EQ(Bytes(pictureBytes.begin(), pictureBytes.end()), art);

        // ffprobe is a third, independent reader. Its format tags name the track number and year
        // "track" and "date", and the output is searched for each expected line.
        const auto probe =
            test::runProgram({"ffprobe", "-v", "error", "-show_entries",
                              "format_tags=title,artist,album,genre,composer,track,date", "-of",
                              "default=noprint_wrappers=1", path},
                             "", home.path(), 60);
        ASSERT_EQ(probe.exitStatus, 0) << probe.output;
        for (const char* line :
             {"TAG:title=Ünïcode title ♫", "TAG:artist=Artist 𝄞", "TAG:album=Album",
              "TAG:genre=Jazz", "TAG:composer=Composer", "TAG:track=7", "TAG:date=1999"})
            EXPECT_NE(probe.output.find(line), std::string::npos) << line << "\n" << probe.output;

        // And the service reads its own tag back, lyrics and art included.
        const auto read = tags.getId3TagDataForPath(path, true);
        ASSERT_TRUE(read.dictionary);
        // Every key written except albumTitle must read back equal. The read also reports a
        // duration that was never written.
        for (const auto& [key, value] : fullDictionary())
            if (key != "albumTitle") {
                EXPECT_EQ(read.dictionary->at(key), value) << key;
            }
        EXPECT_FALSE(read.dictionary->count("albumtitle"));
        EXPECT_TRUE(read.dictionary->count("duration"));
        ASSERT_TRUE(read.artwork);
        // The song is removed so that the second pass writes a fresh song.mp3 from its own shape.
        std::filesystem::remove(path);
        tags.setDelegate(nullptr);
    }
}

TEST_F(MP3UtilsManagerTest, ArtWithoutDictionaryKeepsTextAndDictionaryWithoutArtDropsThePicture) {
    const std::string path = song("keep.mp3", taggedShape(false));
    const Bytes art = jpegArt();
    // Art given with no dictionary leaves the existing text frames as they were; only the picture
    // is added.
    tags.changeAndSaveID3TagAlbumArtId3DictionaryFilePath(art, std::nullopt, path);
    auto read = tags.getId3TagDataForPath(path, true);
    ASSERT_TRUE(read.dictionary);
    EXPECT_EQ(read.dictionary->at("title"), fnd::Value("Old title"));
    EXPECT_EQ(read.dictionary->at("artist"), fnd::Value("Old artist"));
    EXPECT_TRUE(read.artwork);

    // The dictionary just read is written back with no art. The text survives this round trip, but
    // the picture is removed.
    tags.changeAndSaveID3TagAlbumArtId3DictionaryFilePath(std::nullopt, *read.dictionary, path);
    read = tags.getId3TagDataForPath(path, true);
    EXPECT_FALSE(read.artwork);
    EXPECT_EQ(read.dictionary->at("album"), fnd::Value("Old album"));
}

// A cover far larger than any screen is read no larger than the player shows it, and square,
// whether a PNG or a JPEG.
TEST_F(MP3UtilsManagerTest, AHugeCoverIsReadNoLargerThanItIsShown) {
    for (const char* kind : {"png", "jpg"}) {
        const std::string picture = test::imageMadeByFFmpeg(kind, 7000, 3000);
        ASSERT_FALSE(picture.empty()) << kind;
        const std::string path = song("cover.mp3", taggedShape(false));
        ASSERT_TRUE(tags.changeAndSaveID3TagAlbumArtId3DictionaryFilePath(
            Bytes(picture.begin(), picture.end()), std::nullopt, path));
        // Both read paths, the tag read with artwork and the standalone extractor, must bring a
        // 7000 by 3000 cover down to the same 2048 square.
        for (const auto& cover : {tags.getId3TagDataForPath(path, true).artwork,
                                  MP3UtilsManager::extractArtworkFromFile(path)}) {
            ASSERT_TRUE(cover) << kind;
            EXPECT_EQ(cover->size(), (ui::Size{2048, 2048})) << kind;
        }
        std::filesystem::remove(path);
    }
}

// The flags are read back as they were written, so a later rewrite with new art alone keeps
// them; "0" and an empty value mark nothing.
TEST_F(MP3UtilsManagerTest, CompilationAndPodcastFlagsAreReadBackAndKeptByAnArtRewrite) {
    struct Case {
        const char* compilation;
        const char* podcast;
        bool marked;
    };
    for (const auto& c : {Case{"1", "1", true}, Case{"0", "", false}}) {
        const std::string path = song("flags.mp3", taggedShape(false));
        tags.changeAndSaveID3TagAlbumArtId3DictionaryFilePath(
            std::nullopt,
            fnd::Value::Dictionary{{"title", fnd::Value("Episode")},
                                   {MP3UtilsManager::kCompilationKey, fnd::Value(c.compilation)},
                                   {MP3UtilsManager::kPodcastKey, fnd::Value(c.podcast)}},
            path);
        // The first save carries only the title and the two flags. This second save carries art
        // alone, so the flags must come from the file as it was read.
        tags.changeAndSaveID3TagAlbumArtId3DictionaryFilePath(jpegArt(), std::nullopt, path);
        const auto read = tags.getId3TagDataForPath(path, true);
        ASSERT_TRUE(read.dictionary);
        EXPECT_TRUE(read.artwork);
        EXPECT_EQ(read.dictionary->at("title"), fnd::Value("Episode"));
        EXPECT_EQ(read.dictionary->count("compilation"), c.marked ? 1u : 0u) << c.compilation;
        EXPECT_EQ(read.dictionary->count("podcast"), c.marked ? 1u : 0u) << c.podcast;
        const TagLib::MPEG::File file(path.c_str());
        const auto properties = file.properties();
        // TagLib must see COMPILATION with the text "1", and a PODCAST property, only in the
        // marked case.
        EXPECT_EQ(taglibText(properties, "COMPILATION"), c.marked ? "1" : "");
        EXPECT_EQ(properties.contains("PODCAST"), c.marked);
        std::filesystem::remove(path);
    }
    EXPECT_TRUE(alertMessages().empty());
}

TEST_F(MP3UtilsManagerTest, FileWithoutTagGetsTheFileNameAsTitle) {
    const std::string path = song("Plain Song.mp3", test::audioShape(AudioFileKind::Mp3Cbr, 2));
    const Bytes before = fileBytes(path);
    ASSERT_EQ(leadingTagLength(before) > 0, true);  // FFmpeg writes an encoder tag: strip it
    // The file with its leading tag cut away, so the save starts from a song that has no tag at
    // all.
    const Bytes bare = after(before, leadingTagLength(before));
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bare.data()), std::streamsize(bare.size()));
    // An empty dictionary and no art still produce a leading tag, and the audio bytes must follow
    // it unchanged.
    tags.changeAndSaveID3TagAlbumArtId3DictionaryFilePath(std::nullopt, fnd::Value::Dictionary{},
                                                          path);
    const Bytes rewritten = fileBytes(path);
    EXPECT_EQ(after(rewritten, leadingTagLength(rewritten)), bare);
    // With no title frame in the file, the read falls back to the file name, extension included.
    EXPECT_EQ(tags.getId3TagDataForPath(path, false).dictionary->at("title"),
              fnd::Value("Plain Song.mp3"));
}

TEST_F(MP3UtilsManagerTest, FailuresLeaveTheSongAsItWasAndSaySo) {
    // Not audio: the file does not open.
    const std::string notAudio = home.document("notes.mp3");
    std::ofstream(notAudio) << "not an mp3 at all";
    // Text that is not audio fails to open: there is one alert with this exact message, and the
    // file keeps its bytes.
    tags.changeAndSaveID3TagAlbumArtId3DictionaryFilePath(std::nullopt, fullDictionary(), notAudio);
    EXPECT_EQ(alertMessages(), std::vector<std::string>{"File open failed."});
    EXPECT_EQ(fileBytes(notAudio), Bytes({'n', 'o', 't', ' ', 'a', 'n', ' ', 'm', 'p', '3', ' ',
                                          'a', 't', ' ', 'a', 'l', 'l'}));

    // Another extension is left alone without a word.
    const std::string wav = song("tone.wav", test::audioShape(AudioFileKind::Wav, 1));
    const Bytes wavBytes = fileBytes(wav);
    tags.changeAndSaveID3TagAlbumArtId3DictionaryFilePath(std::nullopt, fullDictionary(), wav);
    EXPECT_EQ(fileBytes(wav), wavBytes);
    EXPECT_EQ(alertMessages().size(), 1u);

    // The disk fills up in the middle of the copy: the song keeps every byte.
    const std::string path = song("full.mp3", test::audioShape(AudioFileKind::Mp3Cbr, 40));
    const Bytes before = fileBytes(path);
    {
        // The limit is half the song's size, so writing the new copy fails partway. The scope ends
        // the limit before the file is read back.
        test::ScopedFileSizeLimit limit(before.size() / 2);
        tags.changeAndSaveID3TagAlbumArtId3DictionaryFilePath(std::nullopt, fullDictionary(), path);
    }
    EXPECT_EQ(fileBytes(path), before);
    // Only the three documents remain, so the partial copy was deleted rather than left beside the
    // song.
    EXPECT_EQ(entries(home.documents()),
              (std::set<std::string>{"full.mp3", "notes.mp3", "tone.wav"}));
    const auto messages = alertMessages();
    ASSERT_EQ(messages.size(), 2u);
    // rfind at position 0 checks for a prefix: the second alert must begin with the generic error
    // text.
    EXPECT_EQ(messages[1].rfind("An error occurred:\n", 0), 0u) << messages[1];
}

// A rewrite writes the new song under a hidden name of its own, marked as a job's temporary
// (never listed, removed at the next start should a quit cut the copy short); files of a
// person's named like the temporary of old, a link among them, are left as they are.
TEST_F(MP3UtilsManagerTest, TheNewSongIsWrittenUnderAHiddenNameNoPersonsFileHas) {
    const std::string path = song("song.mp3", test::audioShape(AudioFileKind::Mp3Cbr, 40));
    const auto folder = home.documents();
    std::ofstream(folder / "song.mp3.mp3.temp") << "mine";
    std::ofstream(folder / "song.mp3.temp") << "mine too";
    std::ofstream(folder / "target.txt") << "linked";
    std::filesystem::create_symlink(folder / "target.txt", folder / "song.temp");
    const auto before = entries(folder);

    struct Watcher : MP3UtilsManagerDelegate {
        void mp3UtilsManagerDidMakeProgress(double fraction) override {
            // Takes one snapshot, at the first report below 1.0, while the new copy is being
            // written. Later reports return at once, so only that moment is recorded.
            if (fraction >= 1.0 || !seen.empty()) return;
            for (const auto& entry : std::filesystem::directory_iterator(folder))
                if (!known.contains(entry.path().filename().string()))
                    seen.emplace_back(entry.path().filename().string(),
                                      platform::fnd::isJobTemporaryAtPath(entry.path().string()));
        }
        std::filesystem::path folder;
        std::set<std::string> known;
        std::vector<std::pair<std::string, bool>> seen;  // a new entry, and whether marked
    } watcher;
    watcher.folder = folder;
    watcher.known = before;
    tags.setDelegate(&watcher);
    ASSERT_TRUE(tags.changeAndSaveID3TagAlbumArtId3DictionaryFilePath(std::nullopt,
                                                                      fullDictionary(), path));
    // Exactly one new entry existed during the copy. Its name must be recognised as a job
    // temporary, and the file itself must carry the temporary mark.
    ASSERT_EQ(watcher.seen.size(), 1u);
    EXPECT_TRUE(platform::fnd::isJobTemporaryName(watcher.seen[0].first)) << watcher.seen[0].first;
    EXPECT_TRUE(watcher.seen[0].second);
    // Afterwards the folder lists the same names as before: the temporary is gone, and the decoys
    // and the symlink are still there.
    EXPECT_EQ(entries(folder), before);
    EXPECT_EQ(taglibText(TagLib::MPEG::File(path.c_str()).properties(), "TITLE"),
              "Ünïcode title ♫");
    std::ifstream mine(folder / "song.mp3.mp3.temp");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(mine), {}), "mine");
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "song.temp"));
}

// Taggers that end a text with its terminator: lyrics, comments and titles read without it in
// every encoding, and a save writes them back without it.
TEST_F(MP3UtilsManagerTest, TextsEndedByTheirTerminatorAreReadAndSavedWithoutIt) {
    const std::string text = "Line one\nLine two";
    // Spreads each character over two bytes with a zero high byte, placed first for big-endian and
    // second for little-endian. This is correct only because the text is ASCII.
    const auto utf16 = [&text](bool bigEndian) {
        std::string out;
        for (const char c : text) out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
        return out;
    };
    // Encoding, empty descriptor, the text with its terminator.
    const std::tuple<char, std::string, std::string> encodings[] = {
        {'\0', std::string(1, '\0'), text + '\0'},
        {'\1', std::string("\xFF\xFE\0\0", 4), "\xFF\xFE" + utf16(false) + std::string(2, '\0')},
        {'\2', std::string(2, '\0'), utf16(true) + std::string(2, '\0')},
        {'\3', std::string(1, '\0'), text + '\0'},
    };
    // Encodings 0 to 3 are, as ID3v2 defines them, Latin-1, UTF-16 with a byte order mark, UTF-16
    // big-endian and UTF-8. The two UTF-16 forms end strings with two zero bytes; the others end
    // them with one.
    for (const auto& [encoding, descriptor, terminated] : encodings) {
        const std::string path = song("ended" + std::to_string(int(encoding)) + ".mp3",
                                      test::audioShape(AudioFileKind::Mp3Cbr, 2));
        // The lyrics and comment body is an encoding byte, a three-letter language, the
        // descriptor, and then the text still carrying its terminator. The title frame gets only
        // the encoding byte and the terminated text.
        const std::string described = std::string(1, encoding) + "eng" + descriptor + terminated;
        ASSERT_TRUE(test::prependToFile(
            path,
            test::id3v2Tag(
                4, {{"USLT", described}, {"COMM", described}, {"TIT2", encoding + terminated}})));
        const auto read = tags.getId3TagDataForPath(path, false);
        ASSERT_TRUE(read.dictionary) << int(encoding);
        for (const char* key : {"lyrics", "comments", "title"})
            EXPECT_EQ(read.dictionary->at(key), fnd::Value(text)) << key << " " << int(encoding);

        // Saving a changed copy of what was read must write the texts back without the terminator,
        // which TagLib then confirms.
        auto dictionary = *read.dictionary;
        dictionary["album"] = fnd::Value("Saved");
        ASSERT_TRUE(
            tags.changeAndSaveID3TagAlbumArtId3DictionaryFilePath(std::nullopt, dictionary, path));
        const auto saved = TagLib::MPEG::File(path.c_str()).properties();
        EXPECT_EQ(taglibText(saved, "LYRICS"), text) << int(encoding);
        EXPECT_EQ(taglibText(saved, "TITLE"), text) << int(encoding);
    }
}

TEST_F(MP3UtilsManagerTest, RewritesFromTwoThreadsRunOneAtATime) {
    const std::string path = song("both.mp3", taggedShape(false));
    const std::uint64_t audio = decodedChecksum(path);
    auto withTitle = [](const char* title) {
        auto dictionary = fullDictionary();
        dictionary["title"] = fnd::Value(title);
        return dictionary;
    };
    // The worker and the main thread each save five times to the same file. Overlapping saves
    // would show up as an alert or a changed audio checksum.
    std::thread worker([&] {
        for (int i = 0; i < 5; ++i)
            tags.changeAndSaveID3TagAlbumArtId3DictionaryFilePath(std::nullopt, withTitle("worker"),
                                                                  path);
    });
    for (int i = 0; i < 5; ++i)
        tags.changeAndSaveID3TagAlbumArtId3DictionaryFilePath(std::nullopt, withTitle("main"),
                                                              path);
    worker.join();
    time.runFor(0.1);
    EXPECT_TRUE(alertMessages().empty());
    EXPECT_EQ(decodedChecksum(path), audio);
    const auto title = tags.getId3TagDataForPath(path, false).dictionary->at("title");
    // Either thread may finish last, so either title is accepted, but it must be one of the two
    // whole values.
    EXPECT_TRUE(title == fnd::Value("worker") || title == fnd::Value("main"));
}

TEST_F(MP3UtilsManagerTest, AFileJobRewritesOnItsWorkerWithTheKeysItSends) {
    const std::string path = song("job.mp3", taggedShape(false));
    Progress progress;
    tags.setDelegate(&progress);
    // The music-library import's keys other than the eight are not written.
    const fnd::Value::Dictionary arguments{
        {"imageData", fnd::Value(jpegArt())},
        {"id3Dictionary", fnd::Value(fnd::Value::Dictionary{{"title", fnd::Value("Job")},
                                                            {"albumTitle", fnd::Value("No")}})},
        {"filePath", fnd::Value(path)}};
    // The job entry point takes the art, dictionary and path inside one dictionary under these
    // three keys, and here it runs on a thread other than the main one.
    std::thread worker([&] { tags.changeAndSaveID3TagAlbumArtInThread(arguments); });
    worker.join();
    time.runFor(0.1);
    EXPECT_TRUE(alertMessages().empty());
    ASSERT_FALSE(progress.reports.empty());
    EXPECT_EQ(progress.reports.back(), 1.0);
    const auto read = tags.getId3TagDataForPath(path, true);
    EXPECT_EQ(read.dictionary->at("title"), fnd::Value("Job"));
    // Written empty: the old album is gone.
    const auto album = read.dictionary->find("album");
    EXPECT_TRUE(album == read.dictionary->end() || album->second == fnd::Value(""));
    EXPECT_TRUE(read.artwork);
}

TEST_F(MP3UtilsManagerTest, BitRateAndFormatComeFromTheFileAndZeroWhenItDoesNotOpen) {
    struct Case {
        AudioFileKind kind;
        const char* name;
        const char* format;
        std::uint32_t bitRate;  // 0: any non-zero rate
    };
    // The formats are four-character codes, and the AAC ones end in a space. For the two AAC
    // containers the test only requires some non-zero bit rate.
    const Case cases[] = {
        {AudioFileKind::Mp3Cbr, "cbr.mp3", ".mp3", 128'000},
        {AudioFileKind::Wav, "pcm.wav", "lpcm", 44'100 * 16},
        {AudioFileKind::M4a, "aac.m4a", "aac ", 0},
        {AudioFileKind::Aac, "adts.aac", "aac ", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = song(c.name, test::audioShape(c.kind, 2));
        // The code is packed high byte first, so shifting by 24, 16, 8 and 0 rebuilds its
        // characters in order, for example "lpcm".
        const std::uint32_t format = tags.getAudioFormat(path);
        EXPECT_EQ(
            std::string({char(format >> 24), char(format >> 16), char(format >> 8), char(format)}),
            c.format);
        if (c.bitRate)
            EXPECT_EQ(tags.getBitRate(path), c.bitRate);
        else
            EXPECT_GT(tags.getBitRate(path), 0u);
    }
    EXPECT_TRUE(alertMessages().empty());

    const std::string notAudio = home.document("notes.mp3");
    std::ofstream(notAudio) << "not an mp3 at all";
    // For a file that does not open, the format read returns 0 without an alert, while the
    // bit-rate read of the same file returns 0 and raises "File open failed.".
    EXPECT_EQ(tags.getAudioFormat(notAudio), 0u);
    EXPECT_TRUE(alertMessages().empty());
    EXPECT_EQ(tags.getBitRate(notAudio), 0u);
    EXPECT_EQ(alertMessages(), std::vector<std::string>{"File open failed."});
}

TEST(Id3FrameScan, LyricsAreTakenAtTheFirstUSLTEvenInsideAnotherFrame) {
    // A title whose text holds "USLT", then the real lyrics frame.
    Bytes tag{'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0};
    using namespace std::string_view_literals;
    // The title frame's text contains a complete-looking USLT header. The test expects the scanner
    // to return that embedded one, so the scanner matches the bytes "USLT" rather than stepping
    // from frame to frame by declared size.
    const auto fake = "TIT2\0\0\0\x20\0\0\0USLT\0\0\0\x0b\0\0\0eng\0Fake text"sv;
    tag.insert(tag.end(), fake.begin(), fake.end());
    const auto real = "USLT\0\0\0\x0c\0\0\0eng\0Real words"sv;
    tag.insert(tag.end(), real.begin(), real.end());
    tag.resize(tag.size() + 16, 0);
    const auto found = scanId3Frames(tag, true, false);
    ASSERT_TRUE(found.lyrics);
    EXPECT_EQ(found.lyrics->substr(0, 4), "Fake");
}

TEST(Id3FrameScan, MalformedFramesNeverReadPastTheTag) {
    const auto bytes = [](std::string_view text) { return Bytes(text.begin(), text.end()); };
    struct Case {
        const char* what;
        Bytes tag;
        bool lyrics;
        bool picture;
    };
    using namespace std::string_view_literals;
    // Each case is a tag body cut short, or one declaring sizes its bytes cannot hold. No case
    // yields lyrics, and only the two complete picture frames yield a picture. Both four-letter
    // frames with four-byte sizes and three-letter frames with three-byte sizes are covered.
    const Case cases[] = {
        {"USLT at the very end", bytes("xxUSLT"), false, false},
        {"USLT with a 2-byte UTF-16 text",
         bytes("USLT\0\0\0\x07\0\0\x01"
               "eng\xff\xfe\0\0\xff\xfe--"sv),
         false, false},
        {"USLT larger than the tag",
         bytes("USLT\0\xff\xff\xff\0\0\x01"
               "eng\0\0\0\0\0\0"sv),
         false, false},
        {"USLT smaller than its header", bytes("USLT\0\0\0\x01\0\0\0\0\0\0\0\0\0"sv), false, false},
        {"APIC without MIME terminator", bytes("APIC\0\0\0\x10\0\0\0image/jpeg"sv), false, false},
        {"APIC without description terminator", bytes("APIC\0\0\0\x10\0\0\0image/jpeg\0\x03"sv),
         false, false},
        {"APIC with nothing after its description",
         bytes("APIC\0\0\0\x10\0\0\0image/jpeg\0\x03\0"sv), false, false},
        {"APIC with a picture", bytes("APIC\0\0\0\x10\0\0\0image/jpeg\0\x03\0JPEG"sv), false, true},
        {"PIC at the very end", bytes("xPIC"), false, false},
        {"PIC larger than the tag", bytes("PIC\xff\xff\xff\0JPG\x03\0data"sv), false, false},
        {"PIC without description terminator",
         bytes("PIC\0\0\x08\0JPG\x03"
               "abcdefgh"sv),
         false, false},
        {"PIC with a picture", bytes("PIC\0\0\x0a\0JPG\x03\0data"sv), false, true},
    };
    for (const auto& c : cases) {
        // Each case is checked for presence only: nothing is found unless the frame's bytes lie
        // entirely inside the tag.
        const auto found = scanId3Frames(c.tag, true, true);
        EXPECT_EQ(found.lyrics.has_value(), c.lyrics) << c.what;
        EXPECT_EQ(found.picture.has_value(), c.picture) << c.what;
    }
}

}  // namespace
}  // namespace corvanella
