/*
 * Encodes interleaved 16-bit PCM into AAC in an M4A file through libavformat and libavcodec.
 * create sets up the muxer, stream and encoder and writes the header; write buffers samples and
 * encodes every whole encoder frame in the buffer; close encodes the remainder, flushes the
 * encoder and writes the trailer. All FFmpeg objects live in one Context freed by its destructor,
 * and FFmpeg failures are recorded for lastError.
 */
#include "platform/media/AACFileWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <vector>

namespace platform::media {

// Owns every FFmpeg object of one writer; when create fails part way and returns nullptr, this
// destructor frees whatever was already allocated.
struct AACFileWriter::Context {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    int channels = 0;
    // Presentation time of the next frame in samples, matching the codec time base of
    // 1/sampleRate.
    std::int64_t nextPts = 0;
    std::vector<std::int16_t> pending;  // interleaved samples not yet a whole encoder frame
    int lastError = 0;
    bool headerWritten = false;
    bool closed = false;

    // These free functions take pointers to pointers and null them, so members never allocated are
    // skipped.
    ~Context() {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        if (format) {
            // pb is non-null only after avio_open succeeded and before close's avio_closep clears
            // it.
            if (format->pb) avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    // Records the FFmpeg code and returns false, so callers can write return fail(code).
    bool fail(int error) {
        lastError = error;
        return false;
    }

    bool drainPackets() {
        for (;;) {
            const int got = avcodec_receive_packet(codec, packet);
            // EAGAIN means the encoder wants more input and EOF that a flush is complete; neither
            // is an error.
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
            if (got < 0) return fail(got);
            // Packets carry codec time-base timestamps, and avformat_write_header may have changed
            // the stream's time base, so they are rescaled.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (const int wrote = av_interleaved_write_frame(format, packet); wrote < 0)
                return fail(wrote);
        }
    }
};

bool AACFileWriter::encoderAvailable() {
    return avcodec_find_encoder_by_name("aac") != nullptr;
}

// supported_samplerates is a zero-terminated list, and a null list returns wanted unchanged. With
// 44100 and 48000 listed, 46000 gives 48000 and 96000 also gives 48000, the highest.
int AACFileWriter::sampleRateNear(int wanted) {
    const AVCodec* encoder = avcodec_find_encoder_by_name("aac");
    const int* rates = encoder ? encoder->supported_samplerates : nullptr;
    if (!rates) return wanted;
    int above = 0;
    int highest = 0;
    for (; *rates; ++rates) {
        if (*rates == wanted) return wanted;
        if (*rates > wanted && (above == 0 || *rates < above)) above = *rates;
        highest = std::max(highest, *rates);
    }
    return above ? above : highest;
}

AACFileWriter::AACFileWriter() : context_(std::make_unique<Context>()) {}

AACFileWriter::~AACFileWriter() = default;

std::unique_ptr<AACFileWriter> AACFileWriter::create(const std::string& path, int sampleRate,
                                                     int channels, std::int64_t bitRate) {
    const AVCodec* encoder = avcodec_find_encoder_by_name("aac");
    if (!encoder || sampleRate <= 0 || channels <= 0) return nullptr;
    std::unique_ptr<AACFileWriter> writer(new AACFileWriter());
    Context& c = *writer->context_;
    c.channels = channels;
    // The ipod muxer is named rather than guessed from the path's extension.
    if (avformat_alloc_output_context2(&c.format, nullptr, "ipod", path.c_str()) < 0)
        return nullptr;
    c.stream = avformat_new_stream(c.format, nullptr);
    c.codec = avcodec_alloc_context3(encoder);
    c.frame = av_frame_alloc();
    c.packet = av_packet_alloc();
    if (!c.stream || !c.codec || !c.frame || !c.packet) return nullptr;
    c.codec->sample_rate = sampleRate;
    // The default layout for the count, so 2 gives stereo.
    av_channel_layout_default(&c.codec->ch_layout, channels);
    // Planar float, so encodePending converts the 16-bit samples before sending them.
    c.codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
    c.codec->bit_rate = bitRate;
    c.codec->time_base = AVRational{1, sampleRate};
    // Formats that keep the codec configuration in the container header need it from the encoder
    // as global extradata.
    if (c.format->oformat->flags & AVFMT_GLOBALHEADER)
        c.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(c.codec, encoder, nullptr) < 0 ||
        avcodec_parameters_from_context(c.stream->codecpar, c.codec) < 0)
        return nullptr;
    // Set before the header is written; the muxer may still replace it, which the rescaling in
    // drainPackets accounts for.
    c.stream->time_base = c.codec->time_base;
    // Truncates a file already there: the new clip replaces it.
    if (avio_open(&c.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return nullptr;
    if (avformat_write_header(c.format, nullptr) < 0) return nullptr;
    // Lets close write a trailer only when a header exists.
    c.headerWritten = true;
    return writer;
}

bool AACFileWriter::write(const std::int16_t* samples, std::int64_t frames) {
    Context& c = *context_;
    if (c.closed || frames < 0) return false;
    // frames counts frames, so frames * channels samples are copied; nothing is encoded until a
    // whole encoder frame is buffered.
    c.pending.insert(c.pending.end(), samples, samples + frames * c.channels);
    return encodePending(false);
}

// Encodes every whole encoder frame of `pending` (with `flush`, the rest too, then drains).
bool AACFileWriter::encodePending(bool flush) {
    Context& c = *context_;
    // The fallback of 1024 covers an encoder that reports no frame size.
    const int frameSize = c.codec->frame_size > 0 ? c.codec->frame_size : 1024;
    std::size_t at = 0;
    const std::size_t available = c.pending.size() / std::size_t(c.channels);
    // Without flush only whole frames go out: 2500 pending frames with frameSize 1024 encode two
    // frames and keep 452; with flush those 452 go out as a short last frame.
    while (available - at >= std::size_t(frameSize) || (flush && at < available)) {
        const int count = int(std::min<std::size_t>(std::size_t(frameSize), available - at));
        // Unreferenced before each frame, since the encoder may still hold the previous buffer; a
        // fresh buffer is then allocated.
        av_frame_unref(c.frame);
        c.frame->nb_samples = count;
        c.frame->format = c.codec->sample_fmt;
        c.frame->sample_rate = c.codec->sample_rate;
        if (const int made = av_channel_layout_copy(&c.frame->ch_layout, &c.codec->ch_layout) < 0
                                 ? -1
                                 : av_frame_get_buffer(c.frame, 0);
            made < 0)
            return c.fail(made);
        for (int ch = 0; ch < c.channels; ++ch) {
            auto* plane = reinterpret_cast<float*>(c.frame->data[ch]);
            for (int i = 0; i < count; ++i)
                plane[i] = float(c.pending[(at + std::size_t(i)) * std::size_t(c.channels) +
                                           std::size_t(ch)]) /
                           32768.0f;
        }
        c.frame->pts = c.nextPts;
        c.nextPts += count;
        if (const int sent = avcodec_send_frame(c.codec, c.frame); sent < 0) return c.fail(sent);
        if (!c.drainPackets()) return false;
        at += std::size_t(count);
    }
    // Consumed samples are erased once after the loop instead of after every frame.
    c.pending.erase(c.pending.begin(),
                    c.pending.begin() + std::ptrdiff_t(at * std::size_t(c.channels)));
    // A null frame tells the encoder to flush; drainPackets then collects the remaining packets
    // until EOF.
    if (flush) return avcodec_send_frame(c.codec, nullptr) >= 0 && c.drainPackets();
    return true;
}

int AACFileWriter::lastError() const {
    return context_->lastError;
}

bool AACFileWriter::close() {
    Context& c = *context_;
    // A second close returns false, and write refuses too once closed is set.
    if (c.closed) return false;
    c.closed = true;
    const bool encoded = encodePending(true);
    // Each step runs even when an earlier one failed, so the file is closed either way.
    const bool trailer = c.headerWritten && av_write_trailer(c.format) >= 0;
    const bool closed = avio_closep(&c.format->pb) >= 0;
    return encoded && trailer && closed;
}

}  // namespace platform::media
