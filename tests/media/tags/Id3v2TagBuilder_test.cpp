/*
 * Checks the byte layout of the ID3v2 tag builder against frames assembled by hand. The builder's
 * free functions share one record: Id2v3InitTag creates it, the id3v2Set functions fill it,
 * getId3v2TagBuf writes the tag with a given default title, and id3v2FreeTag drops it, so the
 * fixture opens and frees a record around each test. Helpers build each frame as a four-letter id,
 * a big-endian body size and two zero flag bytes. The whole tag is expected as a ten-byte header
 * with a synchsafe size, followed by the frames.
 */
#include "media/tags/Id3v2TagBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/tags/TagText.h"

namespace corvanella {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ascii(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

Bytes frame(const std::string& id, const Bytes& body) {
    // ID3v2.3 frame sizes are plain big-endian: a 3-byte body gives 00 00 00 03, followed by two
    // zero flag bytes.
    const auto n = std::uint32_t(body.size());
    return concat({ascii(id),
                   {std::uint8_t(n >> 24), std::uint8_t(n >> 16), std::uint8_t(n >> 8),
                    std::uint8_t(n), 0, 0},
                   body});
}

// The frames after TIT2 when nothing else was set.
Bytes emptyFrames() {
    // Empty text frames hold encoding byte 1 and the FF FE mark; TRCK, TYER and TBPM hold only
    // encoding byte 0; USLT and COMM carry the language eng; WPUB is empty.
    return concat({frame("TPE1", {1, 0xFF, 0xFE}), frame("TPE2", {1, 0xFF, 0xFE, 0, 0}),
                   frame("TALB", {1, 0xFF, 0xFE}), frame("TCON", {1, 0xFF, 0xFE}),
                   frame("TCOM", {1, 0xFF, 0xFE}), frame("TRCK", {0}), frame("TYER", {0}),
                   frame("TBPM", {0}),
                   frame("USLT", {1, 'e', 'n', 'g', 0xFF, 0xFE, 0, 0, 0xFF, 0xFE}),
                   frame("COMM", {0, 'e', 'n', 'g', 0}), frame("WPUB", {})});
}

Bytes build(const std::string& defaultTitle = "a.mp3") {
    // TIT2 in the first test expects these bytes after its own encoding byte and FF FE.
    const Bytes title = utf16LittleEndianBytes(defaultTitle);
    Bytes tag;
    EXPECT_EQ(getId3v2TagBuf(tag, title.data(), std::int32_t(title.size())), 0);
    return tag;
}

class Id3v2TagBuilderTest : public ::testing::Test {
  protected:
    // Setters act on the one shared record, so each test starts from a fresh record and frees it
    // afterwards.
    Id3v2TagBuilderTest() { EXPECT_EQ(Id2v3InitTag(), 0); }
    ~Id3v2TagBuilderTest() override { id3v2FreeTag(); }
};

TEST_F(Id3v2TagBuilderTest, NothingSetGivesTheDefaultTitleAndEveryEmptyFrame) {
    const Bytes frames = concat(
        {frame("TIT2", concat({{1, 0xFF, 0xFE}, utf16LittleEndianBytes("a.mp3")})), emptyFrames()});
    const auto n = std::uint32_t(frames.size());
    // The size excludes the 10-byte header and is synchsafe: seven bits per byte, with each top
    // bit zero.
    const Bytes header{'I',
                       'D',
                       '3',
                       3,
                       0,
                       0,
                       std::uint8_t(n >> 21 & 0x7F),
                       std::uint8_t(n >> 14 & 0x7F),
                       std::uint8_t(n >> 7 & 0x7F),
                       std::uint8_t(n & 0x7F)};
    EXPECT_EQ(build(), concat({header, frames}));
}

TEST_F(Id3v2TagBuilderTest, EmptyTitleWinsOverTheDefaultAndTheLastSetWins) {
    const std::uint8_t none = 0;
    // An empty title set explicitly replaces the default name rather than falling back to it.
    id3v2SetTitle(&none, 0);
    const Bytes first = ascii("first"), url = ascii("https://example.org/x");
    id3v2SetUrl(first.data(), std::int32_t(first.size()));
    id3v2SetUrl(url.data(), std::int32_t(url.size()));
    const Bytes tag = build();
    // Bytes 10 to 22 are the first frame: TIT2 holding only the encoding byte and the mark.
    EXPECT_EQ(Bytes(tag.begin() + 10, tag.begin() + 23), frame("TIT2", {1, 0xFF, 0xFE}));
    const Bytes wpub = frame("WPUB", url);
    // The URL frame comes last and holds the bytes as given, with no encoding byte.
    EXPECT_EQ(Bytes(tag.end() - std::ptrdiff_t(wpub.size()), tag.end()), wpub);
}

TEST_F(Id3v2TagBuilderTest, PictureFrameComesLastWithJpegMimeAndEmptyDescription) {
    const Bytes jpeg{0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3};
    id3v2SetAlbumArt(jpeg.data(), std::int32_t(jpeg.size()));
    // APIC body: encoding 0, the mime type and its terminator, picture type 0, and an empty
    // description's terminator, then the picture.
    const Bytes apic = frame("APIC", concat({{0}, ascii("image/jpeg"), {0, 0, 0}, jpeg}));
    const Bytes tag = build();
    ASSERT_GE(tag.size(), apic.size());
    EXPECT_EQ(Bytes(tag.end() - std::ptrdiff_t(apic.size()), tag.end()), apic);
    // The preamble is 1 + 10 + 3 bytes, so the body is 14 bytes longer than the picture itself.
    EXPECT_EQ(apic.size() - 10, jpeg.size() + 14);
}

TEST_F(Id3v2TagBuilderTest, EmptyPictureWritesNoPictureFrame) {
    const std::uint8_t none = 0;
    id3v2SetAlbumArt(&none, 0);
    const Bytes tag = build();
    // Zero-length art must leave no APIC id anywhere in the tag.
    EXPECT_EQ(std::search(tag.begin(), tag.end(), "APIC", "APIC" + 4), tag.end());
}

// Off by default and after being turned off; on, each is one frame as other taggers write it.
TEST_F(Id3v2TagBuilderTest, CompilationAndPodcastFramesOnlyWhenTheirFlagIsOn) {
    const Bytes tcmp = frame("TCMP", {0, '1'});
    const Bytes pcst = frame("PCST", {0, 0, 0, 0});
    const auto holds = [](const Bytes& tag, const Bytes& part) {
        return std::search(tag.begin(), tag.end(), part.begin(), part.end()) != tag.end();
    };
    for (const auto& [compilation, podcast] : {std::pair{false, false}, std::pair{true, false},
                                               std::pair{false, true}, std::pair{true, true}}) {
        // Both are set on first, so each case also checks turning a flag back off.
        id3v2SetCompilation(true);
        id3v2SetPodcast(true);
        id3v2SetCompilation(compilation);
        id3v2SetPodcast(podcast);
        const Bytes tag = build();
        EXPECT_EQ(holds(tag, tcmp), compilation) << compilation << podcast;
        EXPECT_EQ(holds(tag, pcst), podcast) << compilation << podcast;
        // The bare ids must be absent too, so no other form of either frame slips in.
        EXPECT_EQ(holds(tag, ascii("TCMP")), compilation);
        EXPECT_EQ(holds(tag, ascii("PCST")), podcast);
    }
}

TEST(Id3v2TagBuilderSizes, HeaderSizeIsSynchsafe) {
    for (const auto& [framesSize, expected] :
         {std::pair{1000u, Bytes{0, 0, 7, 0x68}}, std::pair{300000u, Bytes{0, 0x12, 0x27, 0x60}}}) {
        ASSERT_EQ(Id2v3InitTag(), 0);
        // Frame bytes of a tag with an empty default title, measured before the comment is set;
        // the comment then pads the frames to the wanted total.
        const std::size_t emptyFramesSize = build("").size() - 10;
        // A comment fills the frames up to the size wanted.
        const Bytes comment(framesSize - emptyFramesSize, 'c');
        id3v2SetComments(comment.data(), std::int32_t(comment.size()));
        const Bytes tag = build("");
        EXPECT_EQ(tag.size(), framesSize + 10);
        // 1000 = 7·128 + 104, giving 0, 0, 7, 0x68; 300000 = 18·16384 + 39·128 + 96, giving 0,
        // 0x12, 0x27, 0x60.
        EXPECT_EQ(Bytes(tag.begin() + 6, tag.begin() + 10), expected) << framesSize;
        // Freed by hand because this test has no fixture.
        id3v2FreeTag();
    }
}

TEST(Id3v2TagBuilderWithoutRecord, SettersChangeNothingAndBuildingFails) {
    // Frees any leftover record so the setters below find none.
    id3v2FreeTag();
    // Setters report the missing record on stdout, which is captured here.
    testing::internal::CaptureStdout();
    const Bytes text = ascii("x");
    id3v2SetTitle(text.data(), 1);
    id3v2SetAlbumArt(text.data(), 1);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("id3v2SetTitle: id3v2 Tags not Initialized yet"), std::string::npos);
    EXPECT_NE(printed.find("id3v2SetAlbumArt: id3v2 Tags not Initialized yet"), std::string::npos);
    // Prefilled so the check shows that a failed build clears the buffer.
    Bytes tag{1, 2};
    EXPECT_EQ(getId3v2TagBuf(tag, text.data(), 1), -1);
    EXPECT_TRUE(tag.empty());
    // A fresh record keeps nothing of the last tag.
    ASSERT_EQ(Id2v3InitTag(), 0);
    id3v2SetArtist(text.data(), 1);
    id3v2FreeTag();
    ASSERT_EQ(Id2v3InitTag(), 0);
    const Bytes fresh = build();
    id3v2FreeTag();
    ASSERT_EQ(Id2v3InitTag(), 0);
    // Two fresh records give equal tags, so the artist set before the free left nothing behind.
    EXPECT_EQ(fresh, build());
    id3v2FreeTag();
}

}  // namespace
}  // namespace corvanella
