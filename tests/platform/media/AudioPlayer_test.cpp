/*
 * Checks AudioPlayer against a virtual clock: play, pause, stop, looping, positions set from other
 * threads, finishing, session interruptions, and files that vanish or cannot be opened. The
 * fixture writes an 8 kHz file for each test, opens it through a file URL and installs a delegate
 * that counts finishes and decode errors. Positions then follow exactly the time the test runs the
 * clock for. TearDown resets the shared audio session, so an interruption or category set in one
 * test does not reach the next. Two tests set the device environment variable to reach the sound
 * device path on ALSA's null device.
 */
#include "platform/media/AudioPlayer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/media/AudioOutputDevice.h"
#include "platform/media/AudioSession.h"
#include "tests/support/VirtualTime.h"
#include "tests/support/media/AudioFiles.h"
#include "tests/support/media/MediaTestHome.h"

namespace corvanella {
namespace {

namespace fnd = platform::fnd;
using platform::media::AudioPlayer;
using platform::media::AudioPlayerDelegate;
using platform::media::AudioSession;
using test::AudioFileKind;

// Counts delegate callbacks, so tests can check that a finish is told exactly once and with which
// success flag.
struct Finishes : AudioPlayerDelegate {
    int finished = 0;
    int decodeErrors = 0;
    bool lastSuccess = false;
    void audioPlayerDidFinishPlayingSuccessfully(AudioPlayer&, bool success) override {
        ++finished;
        lastSuccess = success;
    }
    void audioPlayerDecodeErrorDidOccurError(AudioPlayer&, const fnd::Error&) override {
        ++decodeErrors;
    }
};

class AudioPlayerTest : public ::testing::Test {
  protected:
    void TearDown() override { AudioSession::sharedInstance().reset(); }

    // Returns null, after recording a failed expectation, when the file cannot be opened; the
    // delegate is set only on a player that exists.
    std::shared_ptr<AudioPlayer> open(const std::string& name, AudioFileKind kind, double seconds) {
        const auto path = test::MediaTestHome::fresh().document(name);
        EXPECT_TRUE(test::writeAudioFile(path, test::audioShape(kind, seconds, 8000)));
        fnd::Error error;
        auto player = AudioPlayer::initWithContentsOfURL(fnd::URL::fileURLWithPath(path), &error);
        EXPECT_TRUE(player) << error.localizedFailureReason;
        if (player) player->setDelegate(&delegate);
        return player;
    }

    // With this clock present and no device named, no sound device is chosen, so playback follows
    // the clock alone.
    test::VirtualTime time;
    Finishes delegate;
};

TEST_F(AudioPlayerTest, PlaysAtThePaceOfTheClockAndEndsAtTheStart) {
    const auto player = open("song.wav", AudioFileKind::Wav, 3);
    ASSERT_TRUE(player);
    EXPECT_DOUBLE_EQ(player->duration(), 3.0);
    EXPECT_FALSE(player->playing());
    EXPECT_TRUE(player->play());
    time.runFor(1.0);
    EXPECT_NEAR(player->currentTime(), 1.0, 0.001);
    player->pause();
    time.runFor(5.0);
    EXPECT_NEAR(player->currentTime(), 1.0, 0.001);
    EXPECT_EQ(delegate.finished, 0);

    EXPECT_TRUE(player->play());
    time.runFor(1.5);
    EXPECT_NEAR(player->currentTime(), 2.5, 0.001);
    // At 3.1 seconds the 3-second file has ended: 1.0 before the pause, plus 1.5, plus 0.6.
    time.runFor(0.6);
    // After a natural end: not playing, back at the start, the delegate told once.
    EXPECT_FALSE(player->playing());
    EXPECT_DOUBLE_EQ(player->currentTime(), 0.0);
    EXPECT_EQ(delegate.finished, 1);
    EXPECT_TRUE(delegate.lastSuccess);
    time.runFor(5.0);
    EXPECT_EQ(delegate.finished, 1);
}

TEST_F(AudioPlayerTest, TakesPlayAndPositionsFromWorkerThreads) {
    const auto player = open("song.mp3", AudioFileKind::Mp3Cbr, 4);
    ASSERT_TRUE(player);
    std::thread([&] { EXPECT_TRUE(player->play()); }).join();
    std::thread([&] { player->setCurrentTime(2.0); }).join();
    time.runFor(0.5);
    EXPECT_NEAR(player->currentTime(), 2.5, 0.001);
    EXPECT_TRUE(player->playing());
    // A position past the end is the end: the song finishes at the next tick.
    player->setCurrentTime(60);
    time.runFor(0.1);
    EXPECT_EQ(delegate.finished, 1);
    // A negative position clamps to the start.
    player->setCurrentTime(-3);
    EXPECT_DOUBLE_EQ(player->currentTime(), 0.0);
}

TEST_F(AudioPlayerTest, LoopsAsOftenAsAsked) {
    const auto forever = open("silence.wav", AudioFileKind::Wav, 1);
    ASSERT_TRUE(forever);
    forever->setNumberOfLoops(-1);
    forever->play();
    // With numberOfLoops -1 the 1-second file wraps each second, so 3.5 seconds leaves it at 0.5
    // and never finished.
    time.runFor(3.5);
    EXPECT_TRUE(forever->playing());
    EXPECT_NEAR(forever->currentTime(), 0.5, 0.001);
    EXPECT_EQ(delegate.finished, 0);
    forever->stop();

    const auto twice = open("twice.wav", AudioFileKind::Wav, 1);
    ASSERT_TRUE(twice);
    // One extra loop means two passes: still playing at 1.5 seconds, finished by 2.1.
    twice->setNumberOfLoops(1);
    twice->play();
    time.runFor(1.5);
    EXPECT_TRUE(twice->playing());
    time.runFor(0.6);
    EXPECT_FALSE(twice->playing());
    EXPECT_EQ(delegate.finished, 1);
}

TEST_F(AudioPlayerTest, StopKeepsThePositionAndTellsNothing) {
    const auto player = open("song.wav", AudioFileKind::Wav, 1);
    ASSERT_TRUE(player);
    player->play();
    time.runFor(0.4);
    player->stop();
    EXPECT_FALSE(player->playing());
    EXPECT_NEAR(player->currentTime(), 0.4, 0.001);
    time.runFor(2);
    EXPECT_EQ(delegate.finished, 0);
    // Played on from there.
    player->play();
    // From 0.4, another 0.65 seconds passes the 1-second end, so only now is the finish told.
    time.runFor(0.65);
    EXPECT_EQ(delegate.finished, 1);
}

TEST_F(AudioPlayerTest, AnInterruptionPausesAndRefusesPlayUntilItEnds) {
    const auto player = open("song.wav", AudioFileKind::Wav, 5);
    ASSERT_TRUE(player);
    player->play();
    time.runFor(1.0);
    auto& session = AudioSession::sharedInstance();
    session.beginInterruption();
    EXPECT_FALSE(player->playing());
    // During the interruption play is refused, and the position stays at 1.0 however long the
    // clock runs.
    EXPECT_FALSE(player->play());
    time.runFor(1.0);
    EXPECT_NEAR(player->currentTime(), 1.0, 0.001);
    // Ending without the resume option does not restart playback by itself; play is allowed again
    // and counts on from 1.0.
    session.endInterruption(false);
    EXPECT_TRUE(player->play());
    time.runFor(1.0);
    EXPECT_NEAR(player->currentTime(), 2.0, 0.001);
}

TEST_F(AudioPlayerTest, KeepsItsFileOpenWhenTheFileGoes) {
    const auto player = open("gone.wav", AudioFileKind::Wav, 2);
    ASSERT_TRUE(player);
    // The file is removed after opening, and playback still reaches the end with success.
    std::filesystem::remove(player->url().path());
    player->play();
    time.runFor(2.1);
    EXPECT_EQ(delegate.finished, 1);
    EXPECT_TRUE(delegate.lastSuccess);
}

TEST_F(AudioPlayerTest, RefusesWhatCannotBePlayed) {
    auto& home = test::MediaTestHome::fresh();
    const auto empty = home.document("empty.mp3");
    std::ofstream{empty};
    fnd::Error error;
    EXPECT_FALSE(AudioPlayer::initWithContentsOfURL(fnd::URL::fileURLWithPath(empty), &error));
    // An empty file fails in the OSStatus domain, a missing one in the POSIX domain.
    EXPECT_EQ(error.domain, "NSOSStatusErrorDomain");
    EXPECT_FALSE(AudioPlayer::initWithContentsOfURL(
        fnd::URL::fileURLWithPath(home.document("missing.mp3")), &error));
    EXPECT_EQ(error.domain, fnd::Error::kPOSIXErrorDomain);
}

// The sound device's path, on ALSA's "null" device (no sound card is needed): it takes the
// samples as fast as they come, so the song ends in real time at once.
TEST_F(AudioPlayerTest, PlaysIntoTheSoundDeviceWhenOneIsNamed) {
    // The device name is taken while the player opens, so unsetting it right after still leaves
    // this player on the null device.
    setenv("CORVANELLA_AUDIO_DEVICE", "null", 1);
    const auto player = open("song.mp3", AudioFileKind::Mp3Cbr, 1);
    unsetenv("CORVANELLA_AUDIO_DEVICE");
    ASSERT_TRUE(player);
    player->setVolume(0.5f);
    EXPECT_TRUE(player->play());
    // Waits on the clock until the delegate has one finish, within a bound of 10.
    EXPECT_TRUE(time.runUntil([&] { return delegate.finished == 1; }, 10));
    EXPECT_FALSE(player->playing());
    EXPECT_DOUBLE_EQ(player->currentTime(), 0.0);
}

// A program run that must stay silent names no device; any other name is ALSA's to open.
TEST_F(AudioPlayerTest, TheDeviceNameNoneMeansNoDevice) {
    using platform::media::AudioOutputDevice;
    setenv("CORVANELLA_AUDIO_DEVICE", "none", 1);
    EXPECT_EQ(AudioOutputDevice::chosenDeviceName(), std::nullopt);
    setenv("CORVANELLA_AUDIO_DEVICE", "null", 1);
    EXPECT_EQ(AudioOutputDevice::chosenDeviceName(), "null");
    unsetenv("CORVANELLA_AUDIO_DEVICE");
    // Without a name, the virtual clock keeps every device away.
    EXPECT_EQ(AudioOutputDevice::chosenDeviceName(), std::nullopt);
}

}  // namespace
}  // namespace corvanella
