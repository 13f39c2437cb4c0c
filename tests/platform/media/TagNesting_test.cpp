// Files nested deeper than TagLib can read without running out of stack are known before it
// is handed them, however the nesting is laid out, and every reader of tags answers without
// their tags; files as taggers write them, chapters and covers included, are read as before.
#include "platform/media/TagNesting.h"

#include <chapterframe.h>
#include <gtest/gtest.h>
#include <id3v2tag.h>
#include <mpegfile.h>
#include <textidentificationframe.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/media/AudioFile.h"
#include "platform/media/AudioFileTags.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/media/AudioFiles.h"
#include "tests/support/media/NestedTags.h"

namespace corvanella::test {
namespace {

namespace fs = std::filesystem;
namespace media = platform::media;

constexpr int kHostileDepth = 60'000;

class TagNesting : public ::testing::Test {
  protected:
    std::string path(const std::string& name) const { return (scratch.path() / name).string(); }
    // A real song of the kind, with `before` in front of it and `after` behind it.
    std::string song(const std::string& name, AudioFileKind kind, const std::string& before = {},
                     const std::string& after = {}) const {
        const std::string at = path(name);
        auto shape = audioShape(kind, 1, 22050);
        if (kind == AudioFileKind::Mp3Cbr) shape.title = "Plain";
        EXPECT_TRUE(writeAudioFile(at, shape));
        std::ifstream in(at, std::ios::binary);
        const std::string audio{std::istreambuf_iterator<char>(in), {}};
        in.close();
        std::ofstream(at, std::ios::binary | std::ios::trunc) << before << audio << after;
        return at;
    }
    std::string file(const std::string& name, const std::string& bytes) const {
        std::ofstream(path(name), std::ios::binary) << bytes;
        return path(name);
    }
    // Every reader of tags in this layer answers without tags and without a cover.
    static void expectReadWithoutTags(const std::string& at) {
        EXPECT_FALSE(media::isTagNestingShallow(at)) << at;
        EXPECT_TRUE(media::readMP4Artwork(at).empty()) << at;
        if (const auto opened = media::AudioFile::openForReading(at))
            EXPECT_FALSE(opened->infoDictionary()) << at;
    }

    ScratchFolder scratch;
};

TEST_F(TagNesting, AtomsNestedDeepAreRefusedHoweverTheyAreLaidOut) {
    const std::vector<std::string> hostile{
        // A second movie atom behind a song's own, which a player passes over.
        song("second-movie.m4a", AudioFileKind::M4a, {}, nestedAtoms({"moov"}, kHostileDepth)),
        song("user-data.m4a", AudioFileKind::M4a, {},
             nestedAtoms({"udta", "meta", "ilst"}, kHostileDepth)),
        file("tracks.m4a", nestedAtoms({"trak", "mdia", "minf", "stbl"}, kHostileDepth)),
        file("descriptions.m4r", nestedAtoms({"stsd"}, kHostileDepth)),
        // Each atom claims only its own header and the next one's: they run past their holders.
        file("fragments.mp4", nestedAtoms({"moof", "traf"}, kHostileDepth, true)),
        file("large.m4a", nestedLargeAtoms("moov", kHostileDepth)),
        // Named as what it is not: TagLib still reads it as MPEG-4 by its name.
        file("atoms.mp3", nestedAtoms({"moov"}, kHostileDepth)),
        file("no-extension", nestedAtoms({"moov", "udta"}, kHostileDepth)),
    };
    for (const auto& at : hostile) expectReadWithoutTags(at);

    // The limit itself.
    EXPECT_TRUE(media::isTagNestingShallow(
        file("at-limit.m4a", nestedAtoms({"moov"}, media::kDeepestTagNesting))));
    EXPECT_FALSE(media::isTagNestingShallow(
        file("past-limit.m4a", nestedAtoms({"moov"}, media::kDeepestTagNesting + 1))));
}

TEST_F(TagNesting, ChaptersNestedDeepAreRefusedWhereverTheTagLies) {
    // A song's own WAV bytes, with a tag chunk.
    std::ifstream wav(song("plain.wav", AudioFileKind::Wav), std::ios::binary);
    const std::string wavBytes{std::istreambuf_iterator<char>(wav), {}};
    const std::vector<std::string> hostile{
        song("chapters23.mp3", AudioFileKind::Mp3Cbr, nestedChapterTag(3, "CHAP", kHostileDepth)),
        song("chapters24.mp3", AudioFileKind::Mp3Cbr, nestedChapterTag(4, "CHAP", kHostileDepth)),
        song("contents.mp3", AudioFileKind::Mp3Cbr, nestedChapterTag(4, "CTOC", kHostileDepth)),
        // Behind bytes that are no audio: TagLib looks on until it meets the tag.
        song("late.mp3", AudioFileKind::Mp3Cbr,
             std::string(4096, '\0') + nestedChapterTag(3, "CHAP", kHostileDepth)),
        // The nesting packed away where no scan of the bytes sees it.
        song("packed23.mp3", AudioFileKind::Mp3Cbr,
             nestedChapterTag(3, "CHAP", kHostileDepth, true)),
        song("packed24.mp3", AudioFileKind::Mp3Cbr,
             nestedChapterTag(4, "CTOC", kHostileDepth, true)),
        file("chunk.wav", withChunk(wavBytes, "id3 ", nestedChapterTag(3, "CHAP", kHostileDepth))),
    };
    for (const auto& at : hostile) expectReadWithoutTags(at);
    EXPECT_TRUE(media::isTagNestingShallow(
        song("shallow.mp3", AudioFileKind::Mp3Cbr, nestedChapterTag(4, "CHAP", 8))));
}

// A podcast's chapters, side by side, and a song's cover: read as TagLib reads them.
TEST_F(TagNesting, FilesAsTaggersWriteThemAreRead) {
    const std::string podcast = song("podcast.mp3", AudioFileKind::Mp3Cbr);
    {
        TagLib::MPEG::File tagged(podcast.c_str());
        auto* tag = tagged.ID3v2Tag(true);
        for (int i = 0; i < 300; ++i) {
            auto* chapter = new TagLib::ID3v2::ChapterFrame(
                TagLib::ByteVector(("chapter" + std::to_string(i)).c_str()), unsigned(i) * 1000,
                unsigned(i + 1) * 1000, 0xFFFFFFFF, 0xFFFFFFFF);
            auto* title = new TagLib::ID3v2::TextIdentificationFrame("TIT2");
            title->setText(TagLib::String("Part " + std::to_string(i)));
            chapter->addEmbeddedFrame(title);
            tag->addFrame(chapter);
        }
        ASSERT_TRUE(tagged.save());
    }
    EXPECT_TRUE(media::isTagNestingShallow(podcast));
    const auto opened = media::AudioFile::openForReading(podcast);
    ASSERT_TRUE(opened);
    const auto info = opened->infoDictionary();
    ASSERT_TRUE(info);
    EXPECT_EQ(*info->at("title").string(), "Plain");

    const std::string covered = song("covered.m4a", AudioFileKind::M4a);
    const auto png = smallPNG();
    ASSERT_TRUE(addM4aCover(covered, png));
    EXPECT_TRUE(media::isTagNestingShallow(covered));
    EXPECT_EQ(media::readMP4Artwork(covered), png);
    EXPECT_FALSE(media::isTagNestingShallow(path("missing.m4a")));
}

}  // namespace
}  // namespace corvanella::test
