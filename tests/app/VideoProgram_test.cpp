// The whole program's video player, used from the console as a person would: a movie tapped in
// the Files tab plays with its time and the subtitle of the moment, a snapshot lands as a PNG in
// the Documents folder, a drag scrubs, and the playlist panel switches to the other movie. The
// movies are test patterns the test makes; the program runs on its real clock.
#include <gmock/gmock.h>
#include <png.h>

#include <fstream>

#include "tests/app/ProgramRun.h"
#include "tests/support/media/VideoFiles.h"

namespace corvanella::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ContainsRegex;
using ::testing::HasSubstr;

class VideoProgramTest : public ProgramTest {
  protected:
    fs::path documents() const { return home / "Documents"; }
    void movie(const std::string& path, double seconds) {
        const auto full = documents() / path;
        fs::create_directories(full.parent_path());
        VideoFileShape shape;
        shape.seconds = seconds;
        ASSERT_TRUE(writeVideoFile(full.string(), shape));
    }
};

TEST_F(VideoProgramTest, AMovieFromTheFilesTabPlaysWithSubtitlesAndItsSnapshotIsAPNG) {
    movie("Films/Clip.mp4", 30);
    movie("Films/Other.mp4", 30);
    std::ofstream(documents() / "Films" / "Clip.srt")
        << "1\r\n00:00:00,500 --> 00:00:20,000\r\nHello <i>there</i>\r\n";
    const auto finished = start(
        "tap \"Files\"\n"
        "tap \"Films\"\n"
        "tap \"Clip.mp4\"\n"
        "wait 1.5\n"
        "tap \"Snapshot\"\n"
        "wait 1\n"
        "drag \"Movie\" 60 1\n"
        "tap \"Playlist\"\n"
        "tap \"2: Other\"\n" +
        waitFor("label \"\\\"Other\\\"\"") +
        "tap \"Done\"\n"
        "tap \"Parent Folder\"\n" +
        waitFor("row \"Movie Snapshots\"") +  // each folder is listed on a worker
        "tap \"Movie Snapshots\"\n" + waitFor("row \"Clip\"") + "tap \"Clip\"\n" +
        waitFor("row \"Snapshot1.png\""));
    const auto& out = finished.out;
    // Playing: the subtitle, the title, elapsed and remaining time.
    EXPECT_THAT(out, HasSubstr("view \"Movie\"\nlabel \"Hello there\"\nlabel \"Now Playing\"\n"
                               "label \"\\\"Clip\\\"\"\n"));
    EXPECT_THAT(out, ContainsRegex("label \"00:0[1-9]\"\nslider \"Position\" 0\\.[0-9]+\n"
                                   "label \"-00:2[0-9]\"\n"));
    // A drag to the right scrubs forward faster than playing.
    EXPECT_THAT(out, ContainsRegex("label \"00:0[4-9]\"\nslider \"Position\" 0\.[0-9]+\n"
                                   "label \"-00:2[0-5]\"\n"));
    // The panel lists the queue with the playing movie marked; the other one then plays.
    EXPECT_THAT(
        out,
        HasSubstr("title \"Playlist\"\nbar-button \"Edit\"\nbar-button \"Done\"\nrow \"▶ Clip\"\n"
                  "row \"2: Other\"\n"));
    EXPECT_THAT(out, HasSubstr("label \"\\\"Other\\\"\"\n"));
    // Back in the Files tab the snapshot is listed.
    EXPECT_THAT(out, HasSubstr("row \"Snapshot1.png\""));

    const auto png = documents() / "Movie Snapshots" / "Clip" / "Snapshot1.png";
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, png.c_str()));
    EXPECT_EQ(image.width, 160u);
    EXPECT_EQ(image.height, 120u);
    png_image_free(&image);
}

}  // namespace
}  // namespace corvanella::test
