/*
 * Drives AudioClipEncoder end to end on real files. Helpers write a mono 16-bit WAV that is silent
 * except for one click, and find the first loud sample of a decoded result, so a test can see
 * where a moment of the song landed in the clip. Each test builds an encoder with a Reports
 * delegate, starts it, and waits in slices of virtual time, bounded by a real minute, until the
 * delegate hears of a finish or a failure. The checks then read the destination back through the
 * platform decoder or the ffprobe program. They also inspect the documents folder, the delegate's
 * records and the shared audio session.
 */
#include "media/ringtone/AudioClipEncoder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/foundation/JobTemporaries.h"
#include "platform/media/AudioDecoder.h"
#include "platform/media/AudioSession.h"
#include "tests/support/ExternalProgram.h"
#include "tests/support/RealTimeWait.h"
#include "tests/support/VirtualTime.h"
#include "tests/support/media/AudioFiles.h"
#include "tests/support/media/MediaTestHome.h"

namespace corvanella {
namespace {

namespace fs = std::filesystem;
namespace media = platform::media;

// Sample rate of every WAV written here, and also the rate firstLoudSecond divides frame counts
// by.
constexpr int kRate = 44100;

// Writes the low `bytes` bytes of value, lowest first, as WAV's little-endian fields need;
// put(out, 16, 4) gives the bytes 10 00 00 00 in hex.
void put(std::ofstream& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(char(value >> (8 * i)));
}

// Mono 16-bit silence of `seconds` with one loud 2 ms click at `clickAt`.
void writeClickWav(const std::string& path, double seconds, double clickAt) {
    // Frames truncate toward zero; 60 s gives 2,646,000 frames and so 5,292,000 data bytes at two
    // bytes per frame.
    const auto frames = std::uint32_t(seconds * kRate);
    std::ofstream out(path, std::ios::binary);
    out << "RIFF";
    // The RIFF size counts everything after this field: 36 bytes of WAVE id, fmt chunk and data
    // header, plus the samples.
    put(out, 36 + frames * 2, 4);
    out << "WAVEfmt ";
    // The standard 16-byte fmt chunk: PCM format, one channel, the rate, a byte rate of rate times
    // two, two-byte blocks and 16 bits per sample.
    put(out, 16, 4);
    put(out, 1, 2);
    put(out, 1, 2);
    put(out, kRate, 4);
    put(out, kRate * 2, 4);
    put(out, 2, 2);
    put(out, 16, 2);
    out << "data";
    put(out, frames * 2, 4);
    // The click spans kRate / 500 = 88 frames, about 2 ms; at 12.5 s it begins at frame 551,250.
    const auto click = std::uint32_t(clickAt * kRate);
    for (std::uint32_t i = 0; i < frames; ++i)
        put(out, i >= click && i < click + kRate / 500 ? std::uint16_t(24000) : 0, 2);
}

// Seconds into the file of the first loud sample; -1 when none is.
double firstLoudSecond(const std::string& path) {
    // A source the decoder can't open counts as having no loud sample, so the result is -1.
    const auto decoder = media::AudioDecoder::open(path);
    if (!decoder) return -1;
    std::vector<std::int16_t> samples(4096 * 2);
    std::int64_t at = 0;
    // read returns up to 4096 frames and zero at the end, which stops the loop; each frame is
    // taken as two interleaved samples, so sample i lies in frame at + i / 2.
    while (const auto frames = decoder->read(samples.data(), 4096)) {
        // A magnitude above 8000 counts as loud: far over silence and well under the 24000 click.
        for (std::int64_t i = 0; i < frames * 2; ++i)
            if (std::abs(samples[std::size_t(i)]) > 8000) return double(at + i / 2) / kRate;
        at += frames;
    }
    return -1;
}

// Delegate that only records: it counts finishes and keeps each failure's error and every progress
// value in order, so tests can inspect them after the run.
class Reports : public AudioClipEncoderDelegate {
  public:
    void AudioClipEncoderDidFinishConversion(AudioClipEncoder&) override { ++finished; }
    void AudioClipEncoderDidFailWithError(AudioClipEncoder&,
                                          const platform::fnd::Error& e) override {
        failures.push_back(e);
    }
    void AudioClipEncoderDidMakeProgress(AudioClipEncoder&, float f) override {
        progress.push_back(f);
    }
    // Either kind of end counts, so a wait stops on whichever comes first.
    bool done() const { return finished + failures.size() > 0; }
    int finished = 0;
    std::vector<platform::fnd::Error> failures;
    std::vector<float> progress;
};

class AudioClipEncoderTest : public ::testing::Test {
  protected:
    AudioClipEncoderTest() : home(test::MediaTestHome::fresh()) {}

    // The report's arrival is an expectation, not an assertion, so a run that never reports still
    // returns its encoder and the later checks fail on their own.
    std::shared_ptr<AudioClipEncoder> encode(const std::string& source, double start, double end) {
        auto encoder = AudioClipEncoder::initWithDelegateSourceDestinationStartTimeEndTime(
            &reports, source, destination, start, end);
        encoder->start();
        EXPECT_TRUE(waitForReport());
        return encoder;
    }

    // The encoder works in real time on its thread: the loop runs until its report came, a
    // minute at most.
    bool waitForReport() {
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // Each pass advances virtual time by at most 0.1 s and stops early once a report is in;
        // the steady clock bounds real time so a run that never reports can't stall the suite.
        while (!reports.done() && std::chrono::steady_clock::now() < bound)
            time.runUntil([&] { return reports.done(); }, 0.1);
        return reports.done();
    }

    test::VirtualTime time;
    test::MediaTestHome& home;
    Reports reports;
    // Built from home, which is declared earlier and so is already bound when this initializer
    // runs.
    std::string destination = home.document("clip (Ringtone).m4r");
};

TEST_F(AudioClipEncoderTest, AWideWindowIsCappedAndTheClickLandsWhereItWas) {
    ASSERT_TRUE(AudioClipEncoder::AACConverterAvailable());
    const std::string song = home.document("click.wav");
    // A 45 s window from 10 s on a 60 s song; the encoder caps the window, so the click at 12.5 s
    // should sound 2.5 s into the clip.
    writeClickWav(song, 60, 12.5);
    // A file already at the destination must be replaced rather than stop the run.
    std::ofstream(destination) << "an older file of that name";
    const auto encoder = encode(song, 10, 55);
    // The comparison is exact, and the expected length is 39.8 as a float holds it, widened to
    // double, so the end must come from that value added to the start.
    EXPECT_EQ(encoder->clipEndTime(), 10 + 39.79999923706055);
    ASSERT_EQ(reports.finished, 1);
    EXPECT_NEAR(firstLoudSecond(destination), 2.5, 0.01);
    // Progress values must never go down.
    for (std::size_t i = 1; i < reports.progress.size(); ++i)
        EXPECT_LE(reports.progress[i - 1], reports.progress[i]);

    // An outside reader confirms AAC in an MP4-family container lasting 39.8 s.
    const auto probe = test::runProgram(
        {"ffprobe", "-v", "error", "-show_entries", "format=format_name,duration:stream=codec_name",
         "-of", "default=noprint_wrappers=1", destination},
        "", home.path(), 60);
    ASSERT_EQ(probe.exitStatus, 0) << probe.output;
    EXPECT_NE(probe.output.find("codec_name=aac"), std::string::npos) << probe.output;
    EXPECT_NE(probe.output.find("mp4"), std::string::npos) << probe.output;
    // find matches a prefix, so any duration beginning with 39.8 passes.
    EXPECT_NE(probe.output.find("duration=39.8"), std::string::npos) << probe.output;
}

// The clip has the song's channels, and its sample rate where AAC has it (else the next
// higher one AAC has), as another program reads the file.
TEST_F(AudioClipEncoderTest, TheClipKeepsTheSongsChannelsAndSampleRate) {
    struct Case {
        const char* name;
        test::AudioFileKind kind;
        int sampleRate;
        int channels;
        int clipRate;
    };
    // Each case gives the song's name, format, rate and channels, then the rate the clip must
    // have.
    const Case cases[] = {
        {"mono.mp3", test::AudioFileKind::Mp3Cbr, 22050, 1, 22050},
        {"stereo.m4a", test::AudioFileKind::M4a, 48000, 2, 48000},
        {"odd.wav", test::AudioFileKind::Wav, 37800, 1, 44100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // reports carries over between cases, so it is cleared before each run; otherwise finished
        // would reach 2.
        reports = {};
        // A 4 s song clipped from 1 to 3 s, so every clip lasts 2 s.
        auto shape = test::audioShape(c.kind, 4, c.sampleRate);
        shape.channels = c.channels;
        const std::string song = home.document(c.name);
        ASSERT_TRUE(test::writeAudioFile(song, shape));
        encode(song, 1, 3);
        ASSERT_EQ(reports.finished, 1);
        const auto probe = test::runProgram({"ffprobe", "-v", "error", "-show_entries",
                                             "stream=channels,sample_rate:format=duration", "-of",
                                             "default=noprint_wrappers=1", destination},
                                            "", home.path(), 60);
        ASSERT_EQ(probe.exitStatus, 0) << probe.output;
        // The trailing newline keeps a longer value, such as channels=10, from matching.
        EXPECT_NE(probe.output.find("channels=" + std::to_string(c.channels) + "\n"),
                  std::string::npos)
            << probe.output;
        EXPECT_NE(probe.output.find("sample_rate=" + std::to_string(c.clipRate) + "\n"),
                  std::string::npos)
            << probe.output;
        EXPECT_NE(probe.output.find("duration=2.0"), std::string::npos) << probe.output;
    }
}

// A window running past the song's end ends with the song; one that holds none of it, or
// nothing at all, makes no ringtone.
TEST_F(AudioClipEncoderTest, AWindowPastTheEndEndsWithTheSongAndAnEmptyOneFails) {
    const std::string song = home.document("short.wav");
    writeClickWav(song, 3, 1);
    // Asks for 40 s starting at 1 s of a 3 s song; only the last 2 s exist.
    encode(song, 1, 41);
    ASSERT_EQ(reports.finished, 1);
    const auto clip = media::AudioDecoder::open(destination);
    ASSERT_TRUE(clip);
    EXPECT_NEAR(clip->duration(), 2.0, 0.05);
    // Removed so that the failing runs below can be checked for leaving no file.
    fs::remove(destination);

    // First an empty window, then one that starts after the song's 3 s end.
    for (const auto& [start, end] : {std::pair{2.0, 2.0}, std::pair{5.0, 45.0}}) {
        reports = {};
        encode(song, start, end);
        EXPECT_EQ(reports.finished, 0) << start;
        ASSERT_EQ(reports.failures.size(), 1u) << start;
        // An empty clip reports code 1; an unreadable source reports code 0 in a later test.
        EXPECT_EQ(reports.failures[0].code, 1);
        EXPECT_EQ(reports.failures[0].localizedDescription, "The clip holds no audio");
        EXPECT_FALSE(fs::exists(destination)) << start;
    }
}

// The clip is written under a hidden name of its own beside the destination (a job's temporary,
// which a quit leaves for the next start to remove) and takes the destination's place only once
// whole; after a failure or a cancel a file already there is as it was, and nothing else is.
TEST_F(AudioClipEncoderTest, TheClipTakesTheDestinationsPlaceOnlyWhole) {
    const std::string song = home.document("click.wav");
    writeClickWav(song, 10, 1);
    // Everything in documents except the song: the destination and any working file the encoder
    // has made.
    const auto others = [&] {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(home.documents()))
            if (entry.path() != song) found.push_back(entry.path());
        return found;
    };
    auto encoder = AudioClipEncoder::initWithDelegateSourceDestinationStartTimeEndTime(
        &reports, song, destination, 0, 5);
    encoder->interrupt();  // held before its first write
    encoder->start();
    // Once the held run has made its working file, that file is the only other entry and no
    // destination exists yet.
    ASSERT_TRUE(test::waitFor([&] { return !others().empty(); }));
    const auto during = others();
    ASSERT_EQ(during.size(), 1u);
    EXPECT_TRUE(platform::fnd::isJobTemporaryAtPath(during[0].string())) << during[0];
    encoder->resume();
    ASSERT_TRUE(waitForReport());
    EXPECT_EQ(reports.finished, 1);
    // After the finish the working file is gone and only the destination remains.
    EXPECT_EQ(others(), std::vector<fs::path>{destination});

    // Marks the destination so later checks can tell it was left untouched.
    std::ofstream(destination, std::ios::trunc) << "mine";
    const auto mine = [&] {
        std::ifstream in(destination);
        return std::string(std::istreambuf_iterator<char>(in), {}) == "mine";
    };
    const std::string notAudio = home.document("notes.wav");
    std::ofstream(notAudio) << "hello";
    reports = {};
    // A source that can't be read fails, and the marked destination must survive it.
    encode(notAudio, 0, 5);
    EXPECT_EQ(reports.failures.size(), 1u);
    EXPECT_TRUE(mine());
    // Removed so that others() below counts only the destination and the working file.
    fs::remove(notAudio);
    reports = {};
    encoder = AudioClipEncoder::initWithDelegateSourceDestinationStartTimeEndTime(
        &reports, song, destination, 0, 5);
    encoder->interrupt();
    encoder->start();
    // Two entries: the marked destination plus the new working file.
    ASSERT_TRUE(test::waitFor([&] { return others().size() == 2; }));
    encoder->cancel();
    EXPECT_TRUE(mine());
    // Cancel removes the working file and keeps the destination as it was.
    EXPECT_EQ(others(), std::vector<fs::path>{destination});
}

TEST_F(AudioClipEncoderTest, ASourceThatIsNotAudioFailsAndLeavesNoFile) {
    const std::string notAudio = home.document("notes.wav");
    std::ofstream(notAudio) << "hello";
    encode(notAudio, 0, 10);
    ASSERT_EQ(reports.failures.size(), 1u);
    EXPECT_EQ(reports.failures[0].code, 0);
    EXPECT_EQ(reports.failures[0].localizedDescription, "Couldn't open the source file");
    EXPECT_FALSE(fs::exists(destination));
}

TEST_F(AudioClipEncoderTest, CancelWhileInterruptedStopsAtOnceWithoutAReportOrFile) {
    const std::string song = home.document("long.wav");
    writeClickWav(song, 60, 30);
    auto encoder = AudioClipEncoder::initWithDelegateSourceDestinationStartTimeEndTime(
        &reports, song, destination, 0, 40);
    encoder->interrupt();
    encoder->start();
    // Cancelled while the interruption holds it, before any audio is written.
    encoder->cancel();
    // A virtual second in which any late report, progress or file would show up.
    time.runFor(1);
    EXPECT_FALSE(reports.done());
    EXPECT_TRUE(reports.progress.empty());
    EXPECT_FALSE(fs::exists(destination));

    // An interruption that ends lets the run finish.
    reports = {};
    encoder = AudioClipEncoder::initWithDelegateSourceDestinationStartTimeEndTime(
        &reports, song, destination, 0, 10);
    encoder->interrupt();
    encoder->start();
    // Half a virtual second while held must not let the run finish.
    time.runFor(0.5);
    EXPECT_FALSE(reports.done());
    encoder->resume();
    ASSERT_TRUE(waitForReport());
    EXPECT_EQ(reports.finished, 1);
    // A cancel after the report changes nothing.
    encoder->cancel();
    EXPECT_TRUE(fs::exists(destination));
}

TEST_F(AudioClipEncoderTest, MixingWithOthersIsOffWhileAClipIsMadeAndComesBackAfterEveryEnd) {
    auto& session = media::AudioSession::sharedInstance();
    ASSERT_TRUE(session.setCategory(media::kAVAudioSessionCategoryPlayback));
    const std::string song = home.document("mix.wav");
    writeClickWav(song, 3, 1);
    const std::string notAudio = home.document("notes.wav");
    std::ofstream(notAudio) << "hello";
    enum class End { Completed, Failed, Cancelled };
    // For each way a run can end, the override set on before the start must be off while the run
    // is live and on again once it has ended.
    for (const auto end : {End::Completed, End::Failed, End::Cancelled}) {
        SCOPED_TRACE(int(end));
        reports = {};
        ASSERT_TRUE(session.setMixWithOthersOverride(1));
        auto encoder = AudioClipEncoder::initWithDelegateSourceDestinationStartTimeEndTime(
            &reports, end == End::Failed ? notAudio : song, destination, 0, 2);
        // Interrupted before starting, so the cancel reaches the run before it can finish on its
        // own.
        if (end == End::Cancelled) encoder->interrupt();
        encoder->start();
        // Checked right after start, while the run is still live.
        EXPECT_EQ(session.mixWithOthersOverride(), 0u);
        if (end == End::Cancelled)
            encoder->cancel();
        else
            ASSERT_TRUE(waitForReport());
        EXPECT_EQ(session.mixWithOthersOverride(), 1u);
        EXPECT_EQ(reports.finished, end == End::Completed ? 1 : 0);
    }
    // Off before, off after: the encoder leaves it alone.
    ASSERT_TRUE(session.setMixWithOthersOverride(0));
    reports = {};
    encode(song, 0, 1);
    EXPECT_EQ(session.mixWithOthersOverride(), 0u);
    // Resets the shared session so the category and override set here don't reach other tests.
    session.reset();
}

}  // namespace
}  // namespace corvanella
