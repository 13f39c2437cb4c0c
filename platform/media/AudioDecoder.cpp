#include "platform/media/AudioDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/media/MP3Duration.h"
#include "platform/media/MediaInput.h"

namespace platform::media {

namespace {

// A seek restarts decoding this far before the frame asked for and drops what comes before it:
// an MP3 frame borrows bits from the frames before it (and AAC primes its filters), so the
// first frames decoded after a jump come out silent.
constexpr double kSeekPrerollSeconds = 0.3;

constexpr std::uint32_t fourCharCode(const char (&code)[5]) {
    return std::uint32_t(std::uint8_t(code[0])) << 24 | std::uint32_t(std::uint8_t(code[1])) << 16 |
           std::uint32_t(std::uint8_t(code[2])) << 8 | std::uint32_t(std::uint8_t(code[3]));
}

std::uint32_t dataFormatIDOf(AVCodecID codec) {
    switch (codec) {
        case AV_CODEC_ID_MP3:
            return fourCharCode(".mp3");
        case AV_CODEC_ID_MP2:
            return fourCharCode(".mp2");
        case AV_CODEC_ID_MP1:
            return fourCharCode(".mp1");
        case AV_CODEC_ID_AAC:
            return fourCharCode("aac ");
        case AV_CODEC_ID_ALAC:
            return fourCharCode("alac");
        case AV_CODEC_ID_ADPCM_IMA_QT:
            return fourCharCode("ima4");
        case AV_CODEC_ID_PCM_MULAW:
            return fourCharCode("ulaw");
        case AV_CODEC_ID_PCM_ALAW:
            return fourCharCode("alaw");
        case AV_CODEC_ID_AMR_NB:
            return fourCharCode("samr");
        default:
            break;
    }
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(codec);
    const bool pcm = descriptor && std::strncmp(descriptor->name, "pcm_", 4) == 0;
    return pcm ? fourCharCode("lpcm") : 0;
}

// The length of a stream whose container only lets it be estimated from the bit rate (ADTS
// AAC): the packets' own durations added up, then back to the start.
std::optional<double> packetDuration(AVFormatContext* format, int streamIndex) {
    AVPacket* packet = av_packet_alloc();
    if (!packet) return std::nullopt;
    std::int64_t total = 0;
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == streamIndex && packet->duration > 0) total += packet->duration;
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    if (av_seek_frame(format, streamIndex, 0, AVSEEK_FLAG_BACKWARD) < 0 &&
        av_seek_frame(format, -1, 0, AVSEEK_FLAG_BYTE) < 0)
        return std::nullopt;
    if (total <= 0) return std::nullopt;
    return double(total) * av_q2d(format->streams[streamIndex]->time_base);
}

}  // namespace

// Everything FFmpeg hands out, freed in reverse order of making.
struct AudioDecoder::Context {
    std::unique_ptr<MediaInput> input;
    AVFormatContext* format = nullptr;  // the input's
    AVCodecContext* codec = nullptr;
    SwrContext* resampler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int streamIndex = -1;
    AVRational timeBase{1, 1};
    std::int64_t startTime = 0;
    int outputRate = kOutputSampleRate;
    int outputChannels = kOutputChannels;
    // The input format the resampler was built for.
    int inputRate = 0;
    int inputFormat = -1;
    AVChannelLayout inputLayout{};
    // Converted samples not read yet; they start at the decoder's position.
    std::vector<std::int16_t> pending;
    std::size_t pendingStart = 0;
    std::vector<std::int16_t> converted;  // reused for each decoded frame
    // The frame the next decoded sample stands for; unknown right after a seek until a decoded
    // frame's timestamp tells it.
    std::int64_t nextFrame = 0;
    bool nextFrameKnown = true;
    bool inputDone = false;

    ~Context() {
        av_frame_free(&frame);
        av_packet_free(&packet);
        swr_free(&resampler);
        av_channel_layout_uninit(&inputLayout);
        avcodec_free_context(&codec);
    }

    std::size_t pendingFrames() const {
        return (pending.size() - pendingStart) / std::size_t(outputChannels);
    }
    void dropPending() {
        pending.clear();
        pendingStart = 0;
    }
};

AudioDecoder::AudioDecoder() : context_(std::make_unique<Context>()) {}

AudioDecoder::~AudioDecoder() = default;

std::unique_ptr<AudioDecoder> AudioDecoder::open(const std::string& path, fnd::Error* error) {
    const auto fail = [error](fnd::Error reason) -> std::unique_ptr<AudioDecoder> {
        if (error) *error = std::move(reason);
        return nullptr;
    };
    std::unique_ptr<AudioDecoder> decoder(new AudioDecoder());
    Context& c = *decoder->context_;
    c.input = MediaInput::open(path, "The file holds no audio format that can be played.", error);
    if (!c.input) return nullptr;
    c.format = c.input->format();
    decoder->formatName_ = c.format->iformat->name;
    if (avformat_find_stream_info(c.format, nullptr) < 0)
        return fail(unsupportedMediaError("The file's streams cannot be read."));

    const AVCodec* codec = nullptr;
    c.streamIndex = av_find_best_stream(c.format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (c.streamIndex < 0 || !codec)
        return fail(unsupportedMediaError("The file holds no audio stream."));
    AVStream* stream = c.format->streams[c.streamIndex];
    c.timeBase = stream->time_base;
    c.startTime = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    decoder->dataFormatID_ = dataFormatIDOf(stream->codecpar->codec_id);
    decoder->sourceSampleRate_ = stream->codecpar->sample_rate;
    decoder->sourceChannels_ = stream->codecpar->ch_layout.nb_channels;
    decoder->bitRate_ = stream->codecpar->bit_rate > 0
                            ? stream->codecpar->bit_rate
                            : std::max<std::int64_t>(c.format->bit_rate, 0);
    c.codec = avcodec_alloc_context3(codec);
    if (!c.codec || avcodec_parameters_to_context(c.codec, stream->codecpar) < 0)
        return fail(fnd::Error::posix(ENOMEM, path));
    c.codec->pkt_timebase = stream->time_base;
    if (avcodec_open2(c.codec, codec, nullptr) < 0)
        return fail(unsupportedMediaError("The audio stream cannot be decoded."));
    for (unsigned i = 0; i < c.format->nb_streams; ++i)
        if (int(i) != c.streamIndex) c.format->streams[i]->discard = AVDISCARD_ALL;
    c.packet = av_packet_alloc();
    c.frame = av_frame_alloc();
    if (!c.packet || !c.frame) return fail(fnd::Error::posix(ENOMEM, path));

    std::optional<double> duration;
    if (decoder->formatName_ == "mp3")
        duration = exactMP3Duration(c.input->fd());
    else if (c.format->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE)
        duration = packetDuration(c.format, c.streamIndex);
    if (!duration && stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        duration = double(stream->duration) * av_q2d(stream->time_base);
    if (!duration && c.format->duration != AV_NOPTS_VALUE && c.format->duration > 0)
        duration = double(c.format->duration) / AV_TIME_BASE;
    decoder->duration_ = duration.value_or(0);

    // A file that yields not one sample does not open: what is there cannot be played.
    while (c.pendingFrames() == 0)
        if (!decoder->decodeMore())
            return fail(fnd::Error{kOSStatusErrorDomain, kAudioFileInvalidFileError,
                                   "The operation couldn't be completed.",
                                   "The file holds no audio that can be decoded."});
    return decoder;
}

std::int64_t AudioDecoder::frameCount() const {
    return std::llround(duration_ * context_->outputRate);
}

std::int64_t AudioDecoder::read(std::int16_t* out, std::int64_t frames) {
    Context& c = *context_;
    // The stream ends at its duration: an encoder's padding after it is not played.
    if (duration_ > 0) frames = std::clamp<std::int64_t>(frameCount() - position_, 0, frames);
    std::int64_t given = 0;
    while (given < frames) {
        if (c.pendingFrames() == 0 && !decodeMore()) break;
        const auto take = std::min<std::int64_t>(frames - given, std::int64_t(c.pendingFrames()));
        const std::size_t samples = std::size_t(take) * std::size_t(c.outputChannels);
        if (out)
            std::memcpy(out + given * c.outputChannels, c.pending.data() + c.pendingStart,
                        samples * sizeof(std::int16_t));
        c.pendingStart += samples;
        if (c.pendingStart == c.pending.size()) c.dropPending();
        given += take;
        position_ += take;
    }
    return given;
}

int AudioDecoder::outputSampleRate() const {
    return context_->outputRate;
}

int AudioDecoder::outputChannels() const {
    return context_->outputChannels;
}

bool AudioDecoder::setOutputFormat(int sampleRate, int channels) {
    Context& c = *context_;
    if (sampleRate <= 0 || channels <= 0 || channels > AV_NUM_DATA_POINTERS) return false;
    c.outputRate = sampleRate;
    c.outputChannels = channels;
    // What was decoded in the old format goes; the stream starts again.
    c.dropPending();
    swr_free(&c.resampler);
    position_ = 0;
    return seek(0);
}

bool AudioDecoder::seek(std::int64_t frame) {
    Context& c = *context_;
    frame = std::clamp<std::int64_t>(frame, 0, std::max<std::int64_t>(frameCount(), 0));
    // Within what is decoded already: drop up to it.
    if (frame >= position_ && frame - position_ < std::int64_t(c.pendingFrames())) {
        read(nullptr, frame - position_);
        return true;
    }
    // Before the start a container with priming packets (MPEG-4) goes back to them, which a
    // jump to its first sample would leave out; the others refuse and start at the start.
    const std::int64_t timestamp =
        av_rescale_q(frame - std::int64_t(kSeekPrerollSeconds * c.outputRate),
                     AVRational{1, c.outputRate}, c.timeBase) +
        c.startTime;
    if (av_seek_frame(c.format, c.streamIndex, timestamp, AVSEEK_FLAG_BACKWARD) < 0 &&
        (timestamp >= c.startTime ||
         av_seek_frame(c.format, c.streamIndex, c.startTime, AVSEEK_FLAG_BACKWARD) < 0))
        return false;
    avcodec_flush_buffers(c.codec);
    swr_free(&c.resampler);
    c.dropPending();
    c.inputDone = false;
    c.nextFrameKnown = false;
    endOfStream_ = false;
    failed_ = false;
    position_ = frame;
    return true;
}

// One decoded frame more, converted into `pending`; false at the end of the stream.
bool AudioDecoder::decodeMore() {
    Context& c = *context_;
    if (endOfStream_) return false;
    for (;;) {
        const int received = avcodec_receive_frame(c.codec, c.frame);
        if (received == 0) {
            appendConverted(c.frame);
            av_frame_unref(c.frame);
            return true;
        }
        if (received == AVERROR_EOF) {
            endOfStream_ = true;
            // The resampler still holds the last few samples.
            return appendConverted(nullptr);
        }
        if (received != AVERROR(EAGAIN)) {
            failed_ = true;
            endOfStream_ = true;
            return false;
        }
        if (c.inputDone) {
            endOfStream_ = true;
            return false;
        }
        const int read = av_read_frame(c.format, c.packet);
        if (read < 0) {
            // The end, or bytes that cannot be read: what was decoded still plays.
            if (read != AVERROR_EOF) failed_ = true;
            c.inputDone = true;
            avcodec_send_packet(c.codec, nullptr);
            continue;
        }
        if (c.packet->stream_index == c.streamIndex)
            // A damaged packet is skipped; the decoder finds its way back at the next one.
            avcodec_send_packet(c.codec, c.packet);
        av_packet_unref(c.packet);
    }
}

// Converts a decoded frame (nullptr: what the resampler still holds at the end) and keeps the
// samples from the decoder's position on; false when nothing was added.
bool AudioDecoder::appendConverted(AVFrame* frame) {
    Context& c = *context_;
    if (frame && !prepareResampler(frame)) return false;
    if (!c.resampler) return false;
    if (frame && !c.nextFrameKnown) {
        const std::int64_t pts = frame->best_effort_timestamp;
        c.nextFrame = pts == AV_NOPTS_VALUE ? position_
                                            : av_rescale_q(pts - c.startTime, c.timeBase,
                                                           AVRational{1, c.outputRate});
        c.nextFrameKnown = true;
    }
    const int inputCount = frame ? frame->nb_samples : 0;
    const int capacity = swr_get_out_samples(c.resampler, inputCount);
    if (capacity <= 0) return false;
    auto& converted = c.converted;
    converted.resize(std::size_t(capacity) * std::size_t(c.outputChannels));
    auto* target = reinterpret_cast<std::uint8_t*>(converted.data());
    const std::uint8_t** input =
        frame ? const_cast<const std::uint8_t**>(frame->extended_data) : nullptr;
    const int got = swr_convert(c.resampler, &target, capacity, input, inputCount);
    if (got <= 0) return false;

    // After a seek the stream restarts before the frame asked for: the frames before it are
    // dropped; a stream that can only restart later moves the position on.
    const std::int64_t chunkStart = c.nextFrame;
    c.nextFrame += got;
    if (c.pendingFrames() == 0 && chunkStart > position_) position_ = chunkStart;
    const std::int64_t skip =
        std::clamp<std::int64_t>(position_ + std::int64_t(c.pendingFrames()) - chunkStart, 0, got);
    c.pending.insert(c.pending.end(), converted.begin() + skip * c.outputChannels,
                     converted.begin() + std::int64_t(got) * c.outputChannels);
    return skip < got;
}

// A resampler for the frame's format, made anew when the format changes.
bool AudioDecoder::prepareResampler(const AVFrame* frame) {
    Context& c = *context_;
    if (frame->nb_samples <= 0) return false;
    if (c.resampler && frame->sample_rate == c.inputRate && frame->format == c.inputFormat &&
        av_channel_layout_compare(&frame->ch_layout, &c.inputLayout) == 0)
        return true;
    swr_free(&c.resampler);
    av_channel_layout_uninit(&c.inputLayout);
    av_channel_layout_copy(&c.inputLayout, &frame->ch_layout);
    c.inputRate = frame->sample_rate;
    c.inputFormat = frame->format;
    // Channels without names (raw PCM) are taken in the usual order for their count.
    AVChannelLayout input{};
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&input, frame->ch_layout.nb_channels);
    else
        av_channel_layout_copy(&input, &frame->ch_layout);
    AVChannelLayout output{};
    av_channel_layout_default(&output, c.outputChannels);
    const bool made =
        swr_alloc_set_opts2(&c.resampler, &output, AV_SAMPLE_FMT_S16, c.outputRate, &input,
                            AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr) >= 0 &&
        swr_init(c.resampler) >= 0;
    av_channel_layout_uninit(&output);
    av_channel_layout_uninit(&input);
    if (!made) swr_free(&c.resampler);
    return made;
}

}  // namespace platform::media
