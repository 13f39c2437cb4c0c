// The whole program's video player, used from the console as a person would: a movie tapped in
// the Files tab plays with its time and the subtitle of the moment, a snapshot lands as a PNG in
// the Documents folder, a drag scrubs, and the playlist panel, turned to landscape with the
// player, switches to the other movie. The movies are test patterns the test makes; the program
// runs on its real clock.
#include <gmock/gmock.h>
#include <png.h>

#include <algorithm>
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
        "tap \"Full Screen\"\n" +
        waitFor("button \"Exit Full Screen\"") + "tap \"Exit Full Screen\"\n" +
        waitFor("button \"Full Screen\"") +
        "drag \"Movie\" 60 1\n"
        "tap \"Playlist\"\n"
        "rotate landscape\n"
        "wait 0.5\n"
        "tap \"Other\"\n" +
        waitFor("label \"\\\"Other\\\"\"") +
        "rotate portrait\n"
        "tap \"Done\"\n"
        "wait 0.5\n"
        "tap \"Parent Folder\"\n" +
        waitFor("row \"Movie Snapshots\"") +  // each folder is listed on a worker
        "tap \"Movie Snapshots\"\n" + waitFor("row \"Clip\"") + "tap \"Clip\"\n" +
        waitFor("row \"Snapshot1.png\""));
    const auto& out = finished.out;
    // The full-screen button is read by its picture, which tells the state.
    EXPECT_THAT(out,
                HasSubstr("button \"Done\"\nbutton \"Exit Full Screen\"\nbutton \"Snapshot\"\n"));
    // Playing: the subtitle, the title, elapsed and remaining time.
    EXPECT_THAT(out, HasSubstr("view \"Movie\"\nlabel \"Hello there\"\nlabel \"Now Playing\"\n"
                               "label \"\\\"Clip\\\"\"\n"));
    EXPECT_THAT(out, ContainsRegex("label \"00:0[1-9]\"\nslider \"Position\" 0\\.[0-9]+\n"
                                   "label \"-00:2[0-9]\"\n"));
    // A drag to the right scrubs forward faster than playing.
    EXPECT_THAT(out, ContainsRegex("label \"00:0[4-9]\"\nslider \"Position\" 0\.[0-9]+\n"
                                   "label \"-00:2[0-5]\"\n"));
    // The panel lists the queue with the playing movie marked, also in landscape; the other one
    // then plays, its controls on the turned screen.
    const std::string panel =
        "title \"Playlist\"\nbar-button \"Edit\"\nbar-button \"Done\"\nrow \"Clip\"\n"
        "  image \"Now Playing\"\nrow \"Other\"\n  label \"2:\"\n";
    const auto shown = screens(out);
    const auto landscape = [&](const std::string& part) {
        return std::any_of(shown.begin(), shown.end(), [&](const std::string& screen) {
            return screen.starts_with("screen phone landscape") &&
                   screen.find(part) != std::string::npos;
        });
    };
    EXPECT_TRUE(landscape(panel));
    EXPECT_TRUE(landscape("label \"\\\"Other\\\"\"\nbutton \"Done\"\n"));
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
