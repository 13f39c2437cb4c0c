// Sound recordings: the IMA4 CAF file, read back by FFmpeg, and the recorder on the run loop's
// clock.
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cmath>
#include <filesystem>
#include <memory>

#include "platform/media/AudioRecorder.h"
#include "platform/media/IMA4CAFWriter.h"
#include "platform/media/PCMSource.h"
#include "tests/support/TempHome.h"
#include "tests/support/VirtualTime.h"

namespace platform::media {
namespace {

// Everything the decoder produced, concatenated in order. The fields stay empty or zero when the
// file or the codec fails to open.
struct Decoded {
    std::string codec;
    int sampleRate = 0;
    int channels = 0;
    std::vector<std::int16_t> samples;
};

// The file as FFmpeg's CAF reader and IMA4 decoder see it.
Decoded decode(const std::string& path) {
    Decoded out;
    AVFormatContext* format = nullptr;
    // On an open failure, an empty Decoded is returned.
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return out;
    // The guard closes the input on every return path. avformat_close_input takes a pointer to a
    // pointer, which is why a lambda wraps it.
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> formatGuard(
        format, [](AVFormatContext* f) { avformat_close_input(&f); });
    avformat_find_stream_info(format, nullptr);
    // Only the first stream is read; a CAF recording here has just one.
    const AVCodecParameters* parameters = format->streams[0]->codecpar;
    out.codec = avcodec_get_name(parameters->codec_id);
    out.sampleRate = parameters->sample_rate;
    out.channels = parameters->ch_layout.nb_channels;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    // The guard frees the codec context even on the early return after a failed avcodec_open2.
    std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> contextGuard(
        context, [](AVCodecContext* c) { avcodec_free_context(&c); });
    avcodec_parameters_to_context(context, parameters);
    // Returns the codec name, rate and channel count already filled in, but no samples.
    if (avcodec_open2(context, codec, nullptr) < 0) return out;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // Pulls every frame the decoder has ready. It copies nb_samples 16-bit values from the first
    // plane, which for one channel holds all of them.
    const auto drain = [&] {
        while (avcodec_receive_frame(context, frame) == 0) {
            const auto* data = reinterpret_cast<const std::int16_t*>(frame->data[0]);
            out.samples.insert(out.samples.end(), data, data + frame->nb_samples);
        }
    };
    // Every packet is sent, released and then drained, so frames never pile up inside the decoder.
    while (av_read_frame(format, packet) >= 0) {
        avcodec_send_packet(context, packet);
        av_packet_unref(packet);
        drain();
    }
    // A null packet puts the decoder into draining mode, so the final frames come out before the
    // last drain.
    avcodec_send_packet(context, nullptr);
    drain();
    // The frame and packet are freed here by hand; on the early returns above they were never
    // allocated.
    av_frame_free(&frame);
    av_packet_free(&packet);
    return out;
}

// The TempHome provides the documents folder the recordings go into. The VirtualTime drives the
// recorder's clock.
class Recording : public ::testing::Test {
  protected:
    std::string path(const std::string& name) const { return (home.documents() / name).string(); }
    corvanella::test::TempHome home;
    corvanella::test::VirtualTime time;
};

TEST_F(Recording, TheFileIsMonoIMA4At16kHzThatDecodesToTheTone) {
    // 16000 frames make 250 packets of 64, and the extra 10 force a 251st, partly filled packet.
    constexpr std::size_t kFrames = 16010;  // not a whole number of packets
    std::vector<std::int16_t> tone(kFrames);
    TestToneSource(16000, 440).read(tone);
    const auto writer = IMA4CAFWriter::create(path("tone.caf"), 16000);
    ASSERT_NE(writer, nullptr);
    // append and finish give a falsy value on success. Splitting at 5000 puts both pieces off the
    // 64-frame packet boundaries.
    ASSERT_FALSE(writer->append(std::span(tone).first(5000)));
    ASSERT_FALSE(writer->append(std::span(tone).subspan(5000)));
    EXPECT_FALSE(std::filesystem::exists(path("tone.caf")));  // not before it is finished
    ASSERT_FALSE(writer->finish());
    // 8 bytes of file header, then three blocks of 12 header bytes plus 32, 24 and 4 bytes, then
    // 34 bytes for each 64-frame packet, rounding up. For 16010 frames that is 251 packets: 8 + 44
    // + 36 + 16 + 8534 = 8638 bytes.
    EXPECT_EQ(std::filesystem::file_size(path("tone.caf")),
              8u + (12 + 32) + (12 + 24) + (12 + 4) + (kFrames + 63) / 64 * 34);

    const Decoded decoded = decode(path("tone.caf"));
    EXPECT_EQ(decoded.codec, "adpcm_ima_qt");
    EXPECT_EQ(decoded.sampleRate, 16000);
    EXPECT_EQ(decoded.channels, 1);
    // The decoder may emit the padded tail of the last packet, so only a lower bound holds.
    ASSERT_GE(decoded.samples.size(), kFrames);
    double signal = 0, noise = 0;
    for (std::size_t i = 0; i < kFrames; ++i) {
        signal += double(tone[i]) * tone[i];
        const double error = double(decoded.samples[i]) - tone[i];
        noise += error * error;
    }
    // More than 20 dB means the energy of the difference is under a hundredth of the tone's
    // energy.
    EXPECT_GT(10 * std::log10(signal / noise), 20.0);  // dB
}

// finish must report an error rather than overwrite the existing file. After discard, the folder
// holds only that file, so no temporary is left behind.
TEST_F(Recording, AFinishedRecordingNeverReplacesAFile) {
    home.writeFile("Documents/taken.caf", "keep");
    const auto writer = IMA4CAFWriter::create(path("taken.caf"), 16000);
    std::vector<std::int16_t> silence(640);
    ASSERT_FALSE(writer->append(silence));
    EXPECT_TRUE(writer->finish().has_value());
    EXPECT_EQ(corvanella::test::TempHome::readFile(path("taken.caf")), "keep");
    writer->discard();
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home.documents()), {}), 1);
}

// Records the ok flag of each finish callback, in order.
struct Finished : AudioRecorderDelegate {
    std::vector<bool> results;
    void audioRecorderDidFinishRecordingSuccessfully(AudioRecorder&, bool ok) override {
        results.push_back(ok);
    }
};

// A 3 s recording at 16 kHz must decode to exactly 48000 samples. The recording runs only while
// the virtual clock advances.
TEST_F(Recording, TheRecorderFollowsTheClockAndStopsAtItsDuration) {
    Finished finished;
    AudioRecorder recorder(path("memo.caf"), 16000, std::make_unique<TestToneSource>(16000, 300));
    recorder.setDelegate(&finished);
    ASSERT_TRUE(recorder.recordForDuration(3));
    time.runFor(1);
    EXPECT_NEAR(recorder.currentTime(), 1.0, 0.11);
    EXPECT_TRUE(recorder.isRecording());
    // Five more seconds take the clock past the 3 s duration. Recording must have ended with
    // exactly one successful callback.
    time.runFor(5);
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(finished.results, std::vector<bool>{true});
    EXPECT_EQ(decode(path("memo.caf")).samples.size(), 48000u);
}

// Deleting mid-recording must give no finish callback and leave the documents folder empty.
TEST_F(Recording, ADeletedRecordingLeavesNothing) {
    Finished finished;
    AudioRecorder recorder(path("gone.caf"), 16000, std::make_unique<SilentSource>());
    recorder.setDelegate(&finished);
    ASSERT_TRUE(recorder.recordForDuration(60));
    time.runFor(1);
    recorder.deleteRecording();
    time.runFor(1);
    EXPECT_TRUE(finished.results.empty());
    EXPECT_TRUE(std::filesystem::is_empty(home.documents()));
}

// Whichever source makeDefault picks, a read returns no more samples than the buffer holds.
TEST_F(Recording, TheDefaultSourceIsTheDeviceOrSilence) {
    auto source = PCMSource::makeDefault(16000);
    ASSERT_NE(source, nullptr);
    std::vector<std::int16_t> samples(160, 1);
    EXPECT_LE(source->read(samples), samples.size());
}

}  // namespace
}  // namespace platform::media
