/*
 * Checks the movie player against a virtual clock. Each test writes a short movie or a file of raw
 * bytes into a scratch folder and opens it through initWithContentURL. It then advances the
 * VirtualTime and checks the playback time, the state and the notifications posted to the default
 * centre. Reports records every finish and prepared-to-play notification together with the clock
 * time it arrived. centreRed decodes thumbnail PNGs so that a frame's centre colour can be
 * compared with the grey level the generator wrote for it. The fixture declares time before
 * reports, which holds a reference to it, so the clock is built first and destroyed last.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/media/VideoFrameReader.h"
#include "platform/uikit/Image.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/VirtualTime.h"
#include "tests/support/media/VideoFiles.h"

namespace corvanella {
namespace {

namespace fnd = platform::fnd;
namespace media = platform::media;
using media::MoviePlayerController;

// The reports a player made, in order, with the clock's time of each.
struct Reports {
    // name is the notification's name and at is the clock time when it was posted. reason stays -1
    // when the notification carries no finish-reason key. hasError is set when the error key is
    // present.
    struct Report {
        std::string name;
        double at;
        std::int64_t reason = -1;
        bool hasError = false;
    };
    // One lambda is registered for both notification names, and it captures this. The observer is
    // therefore tied to this object's address until the destructor removes it.
    explicit Reports(const test::VirtualTime& time) : time(time) {
        for (const char* name : {media::kMPMoviePlayerPlaybackDidFinishNotification,
                                 media::kMPMediaPlaybackIsPreparedToPlayDidChangeNotification})
            fnd::NotificationCenter::defaultCenter().addObserver(
                this, name, [this, name](const fnd::Notification& n) {
                    // Reading the clock at the moment of posting lets a test compare the report
                    // against a start time it took earlier, for example to see that it came before
                    // the first tick.
                    Report report{name, this->time.now()};
                    if (const auto reason = n.userInfo.find(
                            media::kMPMoviePlayerPlaybackDidFinishReasonUserInfoKey);
                        reason != n.userInfo.end())
                        report.reason = reason->second.integerValue();
                    // count on the userInfo map gives 0 or 1, and that becomes the flag.
                    report.hasError =
                        n.userInfo.count(media::kMPMoviePlayerPlaybackDidFinishErrorUserInfoKey);
                    all.push_back(report);
                });
    }
    // Removing the observer first means no later notification reaches a destroyed object.
    ~Reports() { fnd::NotificationCenter::defaultCenter().removeObserver(this); }
    // Counts only the reports carrying this notification name, so the two kinds of report can be
    // told apart in the one list.
    std::size_t count(const std::string& name) const {
        return std::size_t(
            std::count_if(all.begin(), all.end(), [&](const Report& r) { return r.name == name; }));
    }
    // A reference, so the VirtualTime must outlive this object.
    const test::VirtualTime& time;
    std::vector<Report> all;
};

// The centre pixel's red value of PNG bytes.
int centreRed(const std::vector<std::uint8_t>& bytes, int* width = nullptr) {
    // libpng's simplified API needs a zeroed png_image with the version set before the begin-read
    // call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // -1 signals that the bytes could not be read as a PNG.
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return -1;
    // Forcing 3-byte RGB output makes every pixel three bytes with red first, which the index
    // below relies on.
    image.format = PNG_FORMAT_RGB;
    // PNG_IMAGE_SIZE gives the buffer size for the chosen format. The row stride of 0 passed to
    // finish_read asks for tightly packed rows.
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return -1;
    if (width) *width = int(image.width);
    // Picks the pixel at half the height and half the width. For example, at 160×90 the index is
    // (45·160 + 80)·3 = 21840.
    return rgb[((image.height / 2) * image.width + image.width / 2) * 3];
}

// The red value a flat grey of video level `level` (limited range) shows as.
int shownLevel(int level) {
    // Limited range maps levels 16..235 onto 0..255. Level 126 gives 110·255/219 ≈ 128.08, which
    // rounds to 128, and level 235 gives 255.
    return int(std::lround((level - 16) * 255.0 / 219.0));
}

class MoviePlayerTest : public ::testing::Test {
  protected:
    // EXPECT_TRUE records a failed write but still returns the path, so the test goes on and then
    // fails where the movie is opened.
    std::string movie(const std::string& name, double seconds,
                      test::VideoCodec codec = test::VideoCodec::Mpeg4, int bPictures = 0) {
        const auto path = (scratch.path() / name).string();
        test::VideoFileShape shape;
        shape.seconds = seconds;
        shape.codec = codec;
        shape.bPictures = bPictures;
        EXPECT_TRUE(test::writeVideoFile(path, shape));
        return path;
    }
    // Writes the text as it is, for inputs that are not movies at all.
    std::string file(const std::string& name, const std::string& text) {
        const auto path = (scratch.path() / name).string();
        std::ofstream(path) << text;
        return path;
    }

    test::ScratchFolder scratch;
    test::VirtualTime time;
    Reports reports{time};
};

// The player starts playing on its own once it is prepared, and 0.05 s of clock is enough to
// prepare a 3 s movie.
TEST_F(MoviePlayerTest, PlaysOnTheClockAndReportsItsEnd) {
    const auto player =
        MoviePlayerController::initWithContentURL(fnd::URL::fileURLWithPath(movie("a.mp4", 3)));
    time.runFor(0.05);
    ASSERT_TRUE(player->isPreparedToPlay());
    EXPECT_EQ(reports.count(media::kMPMediaPlaybackIsPreparedToPlayDidChangeNotification), 1u);
    EXPECT_NEAR(player->duration(), 3.0, 0.01);
    EXPECT_EQ(player->playbackState(), media::MoviePlaybackState::Playing);  // autoplay

    time.runFor(1.0);
    EXPECT_NEAR(player->currentPlaybackTime(), 1.0, 0.06);
    player->pause();
    // While paused, five seconds of clock must not move the playback time.
    time.runFor(5);
    EXPECT_NEAR(player->currentPlaybackTime(), 1.0, 0.06);
    EXPECT_EQ(reports.count(media::kMPMoviePlayerPlaybackDidFinishNotification), 0u);

    // Setting a rate restarts playback. 1.0 s plus 0.5 s of clock at three times speed gives 2.5
    // s. The remaining 0.5 s of movie then takes about 0.17 s, well inside the next 2 s.
    player->setCurrentPlaybackRate(3);  // plays, three times as fast
    time.runFor(0.5);
    EXPECT_NEAR(player->currentPlaybackTime(), 2.5, 0.2);
    time.runFor(2);
    // ASSERT rather than EXPECT, so that back() below is only read once the finish report is known
    // to exist. Reason 0 with no error is the normal end.
    ASSERT_EQ(reports.count(media::kMPMoviePlayerPlaybackDidFinishNotification), 1u);
    EXPECT_EQ(reports.all.back().reason, 0);
    EXPECT_FALSE(reports.all.back().hasError);
    EXPECT_EQ(player->playbackState(), media::MoviePlaybackState::Stopped);
}

// The first stop comes before the player has opened the file. It must still post the finish
// notification, and do so synchronously.
TEST_F(MoviePlayerTest, StopReportsTheFinishBeforeItReturnsAndOnlyOnce) {
    const auto player =
        MoviePlayerController::initWithContentURL(fnd::URL::fileURLWithPath(movie("a.mp4", 2)));
    // Not opened yet, but going to play: a stop now still reports.
    player->stop();
    EXPECT_EQ(reports.count(media::kMPMoviePlayerPlaybackDidFinishNotification), 1u);
    time.runFor(1);
    // The open that was scheduled before the stop runs on the clock but leaves the player
    // unprepared.
    EXPECT_FALSE(player->isPreparedToPlay());  // the pending open did nothing
    // A second stop on a player that has already finished must not report again.
    player->stop();
    EXPECT_EQ(reports.count(media::kMPMoviePlayerPlaybackDidFinishNotification), 1u);

    const auto second =
        MoviePlayerController::initWithContentURL(fnd::URL::fileURLWithPath(movie("b.mp4", 2)));
    time.runFor(0.5);
    second->stop();
    EXPECT_EQ(reports.count(media::kMPMoviePlayerPlaybackDidFinishNotification), 2u);
    // A stop after playing resets the playback time to zero.
    EXPECT_EQ(second->currentPlaybackTime(), 0);
}

// Each case must fail with a finish notification within 0.1 s of clock, with reason 1 and the
// error key present. Nothing else may be reported, and no thumbnail is produced.
TEST_F(MoviePlayerTest, WhatCannotBePlayedIsReportedBeforeTheFirstTick) {
    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        {"text.mp4", "not a movie at all, just words\n"},
        {"empty.mov", ""},
        // A playlist would make the demuxer read other files: not an allowed format.
        {"list.mp4", "#EXTM3U\n#EXTINF:10,\n" + (scratch.path() / "a.mp4").string() + "\n"},
        {"concat.m4v", "ffconcat version 1.0\nfile a.mp4\n"},
    };
    // The real movie these entries name is written first, so a refusal cannot come from a missing
    // target.
    movie("a.mp4", 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reports accumulate across players, so they are cleared for each case. The start time
        // keeps the 0.1 s bound relative to this case.
        reports.all.clear();
        const auto start = time.now();
        const auto player = MoviePlayerController::initWithContentURL(
            fnd::URL::fileURLWithPath(file(c.name, c.content)));
        time.runFor(0.5);
        ASSERT_EQ(reports.all.size(), 1u);
        EXPECT_EQ(reports.all[0].name, media::kMPMoviePlayerPlaybackDidFinishNotification);
        EXPECT_LT(reports.all[0].at - start, 0.1);
        EXPECT_EQ(reports.all[0].reason, 1);
        EXPECT_TRUE(reports.all[0].hasError);
        EXPECT_FALSE(player->isPreparedToPlay());
        EXPECT_EQ(player->thumbnailImageAtTimeTimeOption(0, media::MovieTimeOption::Exact),
                  nullptr);
    }
    // Opening a file that does not exist gives no reader.
    EXPECT_EQ(media::VideoFrameReader::open((scratch.path() / "missing.mp4").string()), nullptr);
}

TEST_F(MoviePlayerTest, ThumbnailsShowTheFrameOnScreenAtTheExactTime) {
    // With B pictures, frames are decoded out of order and those no other refers to are skipped
    // on the way to the time: every frame of a stretch is asked for, whatever its kind.
    struct Movie {
        const char* name;
        test::VideoCodec codec;
        int bPictures;
    };
    // Two codecs, each with and without B pictures, so frames arrive both in order and out of
    // order.
    for (const auto& [name, codec, bPictures] :
         {Movie{"m.mp4", test::VideoCodec::Mpeg4, 0}, Movie{"h.mp4", test::VideoCodec::H264, 0},
          Movie{"mb.mp4", test::VideoCodec::Mpeg4, 2},
          Movie{"hb.mp4", test::VideoCodec::H264, 3}}) {
        SCOPED_TRACE(name);
        const auto path = movie(name, 5, codec, bPictures);
        const auto player =
            MoviePlayerController::initWithContentURL(fnd::URL::fileURLWithPath(path));
        // Frames are 0.1 s long, key frames 2 s apart: times between key frames, on a frame's
        // start, just before the next, and beyond the end (the last frame).
        std::vector<std::pair<double, int>> times{{0, 0},     {0.05, 0},  {1.0, 10}, {2.35, 23},
                                                  {3.99, 39}, {4.95, 49}, {60, 49}};
        // Adds frames 24..28, each 0.01 s past its start; for example 2.41 s must show frame 24.
        // Earlier pairs include 60 s, which maps to frame 49, the last of the 50 frames in 5 s.
        for (int frame = 24; frame <= 28; ++frame) times.emplace_back(frame / 10.0 + 0.01, frame);
        for (const auto& [seconds, frame] : times) {
            SCOPED_TRACE(seconds);
            fnd::Error error;
            const auto image = player->thumbnailImageAtTimeTimeOption(
                seconds, media::MovieTimeOption::Exact, &error);
            // The error's failure reason is printed when no image comes back.
            ASSERT_TRUE(image) << error.localizedFailureReason;
            int width = 0;
            // The tolerance of 4 absorbs codec and conversion rounding while still telling
            // neighbouring frames' levels apart.
            EXPECT_NEAR(centreRed(image->data(), &width), shownLevel(test::videoFrameLevel(frame)),
                        4);
            EXPECT_EQ(width, 160);
        }
    }
}

}  // namespace
}  // namespace corvanella
