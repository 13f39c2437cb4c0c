#include "platform/media/AudioDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "tests/support/media/AudioFiles.h"
#include "tests/support/media/MediaTestHome.h"

namespace corvanella {
namespace {

using platform::media::AudioDecoder;
using platform::media::kOutputChannels;
using platform::media::kOutputSampleRate;
using test::AudioFileKind;
using test::AudioFileShape;

std::string makeFile(const std::string& name, const AudioFileShape& shape) {
    const auto path = test::MediaTestHome::fresh().document(name);
    EXPECT_TRUE(test::writeAudioFile(path, shape)) << name;
    return path;
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Decodes the rest of the stream; answers the frames it gave.
std::int64_t drain(AudioDecoder& decoder) {
    std::vector<std::int16_t> buffer(4096 * kOutputChannels);
    std::int64_t total = 0;
    while (const auto got = decoder.read(buffer.data(), 4096)) total += got;
    return total;
}

// The largest difference between `part` and the samples of `whole` from `start` on. A decoder
// that jumped may round a sample the other way (AAC keeps some state across a flush); a jump to
// the wrong place differs by thousands.
int largestDifference(const std::vector<std::int16_t>& part, const std::vector<std::int16_t>& whole,
                      std::int64_t start) {
    int largest = 0;
    for (std::size_t i = 0; i < part.size(); ++i)
        largest = std::max(largest, std::abs(part[i] - whole[std::size_t(start) + i]));
    return largest;
}

struct FormatCase {
    const char* name;
    AudioFileKind kind;
    int sampleRate;
};

TEST(AudioDecoder, DecodesEveryFormatTheFileTableKnowsWithItsDuration) {
    const FormatCase cases[] = {
        {"tone.wav", AudioFileKind::Wav, 8000},
        {"cbr.mp3", AudioFileKind::Mp3Cbr, 44100},
        {"vbr.mp3", AudioFileKind::Mp3Vbr, 44100},
        {"vbr-no-xing.mp3", AudioFileKind::Mp3VbrNoXing, 22050},
        {"song.m4a", AudioFileKind::M4a, 48000},
        {"song.aac", AudioFileKind::Aac, 44100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = makeFile(c.name, test::audioShape(c.kind, 3, c.sampleRate));
        platform::fnd::Error error;
        const auto decoder = AudioDecoder::open(path, &error);
        ASSERT_TRUE(decoder) << error.localizedFailureReason;
        // Without gapless information a stream keeps its encoder's delay and padding: a few
        // hundredths of a second.
        EXPECT_NEAR(decoder->duration(), 3.0, 0.07);
        // The duration is what plays; whatever the file's rate and channels, the output is
        // 44.1 kHz stereo.
        EXPECT_NEAR(double(drain(*decoder)) / kOutputSampleRate, decoder->duration(), 0.03);
        EXPECT_EQ(decoder->read(nullptr, 100), 0);
        EXPECT_FALSE(decoder->failed());
    }
}

TEST(AudioDecoder, MP3WithoutXingHeaderGetsItsExactLength) {
    const auto path = makeFile("long.mp3", test::audioShape(AudioFileKind::Mp3VbrNoXing, 36));
    const auto decoder = AudioDecoder::open(path);
    ASSERT_TRUE(decoder);
    EXPECT_EQ(decoder->formatName(), "mp3");
    EXPECT_NEAR(decoder->duration(), 36.0, 0.07);
    EXPECT_EQ(decoder->frameCount(), std::llround(decoder->duration() * kOutputSampleRate));
    EXPECT_NEAR(double(drain(*decoder)) / kOutputSampleRate, decoder->duration(), 0.03);
}

TEST(AudioDecoder, SeeksToTheExactSample) {
    const FormatCase cases[] = {
        {"vbr-no-xing.mp3", AudioFileKind::Mp3VbrNoXing, 44100},
        {"song.m4a", AudioFileKind::M4a, 44100},
        {"tone.wav", AudioFileKind::Wav, 8000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto decoder = AudioDecoder::open(makeFile(c.name, test::audioShape(c.kind, 8)));
        ASSERT_TRUE(decoder);
        std::vector<std::int16_t> whole(std::size_t(decoder->frameCount() + 4096) *
                                        kOutputChannels);
        const auto total = decoder->read(whole.data(), std::int64_t(whole.size()) / 2);
        EXPECT_EQ(total, decoder->frameCount());
        // Forward, back, to the start: the samples are the ones decoding from the start gave.
        for (const double seconds : {5.3, 1.7, 6.9, 0.0}) {
            SCOPED_TRACE(seconds);
            const auto frame = std::int64_t(seconds * kOutputSampleRate);
            ASSERT_TRUE(decoder->seek(frame));
            EXPECT_EQ(decoder->position(), frame);
            const auto want = std::min<std::int64_t>(kOutputSampleRate / 2, total - frame);
            std::vector<std::int16_t> after(std::size_t(want) * kOutputChannels);
            ASSERT_EQ(decoder->read(after.data(), want), want);
            EXPECT_LE(largestDifference(after, whole, frame * kOutputChannels), 1);
        }
        // Past the end: at the end.
        ASSERT_TRUE(decoder->seek(decoder->frameCount() + 1000));
        EXPECT_EQ(decoder->read(nullptr, 1000), 0);
    }
}

TEST(AudioDecoder, RefusesFilesThatHoldNoPlayableAudio) {
    auto& home = test::MediaTestHome::fresh();
    makeFile("real.mp3", test::audioShape(AudioFileKind::Mp3Cbr, 1));
    const auto real = home.document("real.mp3");
    const auto truncated = home.document("truncated.mp3");
    std::filesystem::copy_file(real, truncated);
    std::filesystem::resize_file(truncated, 200);

    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty.mp3", ""},
        {"noise.mp3", std::string(5000, '\x5a')},
        // Playlists of other files and of the network, named like songs: never followed.
        {"hls.mp3", "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:1,\nreal.mp3\n#EXT-X-ENDLIST\n"},
        {"remote.m4a", "#EXTM3U\n#EXTINF:1,\nhttp://127.0.0.1:9/x.mp3\n#EXT-X-ENDLIST\n"},
        {"concat.mp3", "ffconcat version 1.0\nfile 'real.mp3'\n"},
        {"list.wav", "[playlist]\nFile1=real.mp3\nNumberOfEntries=1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(home.document(c.name), c.bytes);
        platform::fnd::Error error;
        EXPECT_FALSE(AudioDecoder::open(home.document(c.name), &error));
        EXPECT_FALSE(error.domain.empty());
    }
    platform::fnd::Error error;
    EXPECT_FALSE(AudioDecoder::open(truncated, &error));
    EXPECT_FALSE(AudioDecoder::open(home.document("missing.mp3"), &error));
    EXPECT_EQ(error.domain, platform::fnd::Error::kPOSIXErrorDomain);
    EXPECT_FALSE(AudioDecoder::open(home.documents().string(), &error));  // a folder
}

TEST(AudioDecoder, AnMP3CutInTheMiddlePlaysWhatIsThereAndEnds) {
    const auto path = makeFile("cut.mp3", test::audioShape(AudioFileKind::Mp3Vbr, 4));
    std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
    const auto decoder = AudioDecoder::open(path);
    ASSERT_TRUE(decoder);
    EXPECT_GT(decoder->duration(), 1.0);
    EXPECT_LT(decoder->duration(), 3.5);
    EXPECT_NEAR(double(drain(*decoder)) / kOutputSampleRate, decoder->duration(), 0.1);
}

TEST(AudioDecoder, KeepsPlayingAFileDeletedWhileOpen) {
    const auto path = makeFile("gone.wav", test::audioShape(AudioFileKind::Wav, 2));
    const auto decoder = AudioDecoder::open(path);
    ASSERT_TRUE(decoder);
    std::filesystem::remove(path);
    EXPECT_NEAR(double(drain(*decoder)) / kOutputSampleRate, 2.0, 0.01);
    EXPECT_FALSE(decoder->failed());
}

// Tags written by other tools: one of 100,000 frames, or two tags back to back. The audio
// after them plays whole; a tag that claims more bytes than the file holds leaves no audio.
TEST(AudioDecoder, PlaysTheAudioAfterLargeLeadingTags) {
    struct Case {
        const char* name;
        std::vector<int> tags;  // user frames of each tag, the last tag written first
        bool claimsTooMuch;
        bool opens;
    };
    const Case cases[] = {
        {"many.mp3", {100'000}, false, true},
        {"twice.mp3", {3, 20'000}, false, true},
        {"overlong.mp3", {3}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = makeFile(c.name, test::audioShape(AudioFileKind::Mp3Cbr, 3));
        for (int frames : c.tags) ASSERT_TRUE(test::prependTagOfManyFrames(path, "Song", frames));
        if (c.claimsTooMuch) {
            std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
            file.seekp(6);
            file.write("\x7F\x7F\x7F\x7F", 4);
        }
        platform::fnd::Error error;
        const auto decoder = AudioDecoder::open(path, &error);
        ASSERT_EQ(bool(decoder), c.opens) << error.localizedFailureReason;
        if (!decoder) continue;
        EXPECT_NEAR(decoder->duration(), 3.0, 0.05);
        EXPECT_NEAR(double(drain(*decoder)) / kOutputSampleRate, 3.0, 0.05);
        EXPECT_FALSE(decoder->failed());
    }
}

}  // namespace
}  // namespace corvanella
