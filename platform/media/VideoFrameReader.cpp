#include "platform/media/VideoFrameReader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>

#include "platform/media/MediaInput.h"

namespace platform::media {

namespace {

// Larger pictures than this are refused: the size comes from outside.
constexpr std::int64_t kMaximumPicturePixels = 8192LL * 8192;

fnd::Error undecodable() {
    return fnd::Error{kOSStatusErrorDomain, kAudioFileInvalidFileError,
                      "The operation couldn't be completed.",
                      "The movie holds no picture that can be decoded."};
}

}  // namespace

// Everything FFmpeg hands out, freed in reverse order of making.
struct VideoFrameReader::Context {
    std::unique_ptr<MediaInput> input;
    AVFormatContext* format = nullptr;  // the input's
    AVCodecContext* codec = nullptr;
    SwsContext* scaler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    AVFrame* shown = nullptr;  // the best picture found so far
    int streamIndex = -1;
    AVRational timeBase{1, 1};
    std::int64_t startTime = 0;
    // While a picture at a time is sought: that time, and the latest start at or before it seen
    // among the packets so far (stream time base).
    std::int64_t target = AV_NOPTS_VALUE;
    std::int64_t latestStartByTarget = AV_NOPTS_VALUE;

    ~Context() {
        av_frame_free(&shown);
        av_frame_free(&frame);
        av_packet_free(&packet);
        sws_freeContext(scaler);
        avcodec_free_context(&codec);
    }

    // The next decoded picture into `frame`; false at the end of the stream or on a failure.
    bool decodeNext() {
        for (;;) {
            const int received = avcodec_receive_frame(codec, frame);
            if (received == 0) return true;
            if (received == AVERROR_EOF || received != AVERROR(EAGAIN)) return false;
            const int read = av_read_frame(format, packet);
            if (read < 0) {
                avcodec_send_packet(codec, nullptr);  // drain what the decoder holds
                continue;
            }
            if (packet->stream_index == streamIndex) send(*packet);
            av_packet_unref(packet);
        }
    }

    // A picture that no other picture refers to and that starts before one known to start by
    // the target is never the one shown, so the decoder skips it: between two key frames of a
    // movie with B pictures, that is about half of them.
    void send(const AVPacket& p) {
        bool skippable = false;
        if (target != AV_NOPTS_VALUE && p.pts != AV_NOPTS_VALUE) {
            if (p.pts <= target &&
                (latestStartByTarget == AV_NOPTS_VALUE || p.pts > latestStartByTarget))
                latestStartByTarget = p.pts;
            skippable = latestStartByTarget != AV_NOPTS_VALUE && p.pts < latestStartByTarget;
        }
        // Read by the decoder for each packet as it is sent, on its threads too.
        codec->skip_frame = skippable ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
        avcodec_send_packet(codec, &p);
    }
};

VideoFrameReader::VideoFrameReader() : context_(std::make_unique<Context>()) {}

VideoFrameReader::~VideoFrameReader() = default;

std::unique_ptr<VideoFrameReader> VideoFrameReader::open(const std::string& path,
                                                         fnd::Error* error) {
    auto reader = openStreams(path, error);
    if (!reader) return nullptr;
    // A movie whose first picture does not decode is not a movie that can be played.
    Context& c = *reader->context_;
    if (!c.decodeNext()) {
        if (error) *error = undecodable();
        return nullptr;
    }
    av_frame_unref(c.frame);
    avcodec_flush_buffers(c.codec);
    if (av_seek_frame(c.format, c.streamIndex, c.startTime, AVSEEK_FLAG_BACKWARD) < 0)
        avformat_seek_file(c.format, -1, std::numeric_limits<std::int64_t>::min(), 0, 0, 0);
    return reader;
}

std::optional<VideoPicture> VideoFrameReader::pictureInFileAtTime(const std::string& path,
                                                                  double seconds,
                                                                  fnd::Error* error) {
    const auto reader = openStreams(path, error);
    if (!reader) return std::nullopt;
    return reader->pictureAtTime(seconds, error);
}

std::unique_ptr<VideoFrameReader> VideoFrameReader::openStreams(const std::string& path,
                                                                fnd::Error* error) {
    const auto fail = [error](fnd::Error reason) -> std::unique_ptr<VideoFrameReader> {
        if (error) *error = std::move(reason);
        return nullptr;
    };
    std::unique_ptr<VideoFrameReader> reader(new VideoFrameReader());
    Context& c = *reader->context_;
    c.input = MediaInput::open(path, "The file holds no movie format that can be played.", error);
    if (!c.input) return nullptr;
    c.format = c.input->format();
    if (avformat_find_stream_info(c.format, nullptr) < 0)
        return fail(unsupportedMediaError("The file's streams cannot be read."));

    const AVCodec* codec = nullptr;
    c.streamIndex = av_find_best_stream(c.format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (c.streamIndex < 0 || !codec)
        return fail(unsupportedMediaError("The file holds no video stream."));
    AVStream* stream = c.format->streams[c.streamIndex];
    const auto* parameters = stream->codecpar;
    if (parameters->width <= 0 || parameters->height <= 0 ||
        std::int64_t(parameters->width) * parameters->height > kMaximumPicturePixels)
        return fail(unsupportedMediaError("The movie's picture size cannot be shown."));
    c.timeBase = stream->time_base;
    c.startTime = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    c.codec = avcodec_alloc_context3(codec);
    if (!c.codec || avcodec_parameters_to_context(c.codec, parameters) < 0)
        return fail(fnd::Error::posix(ENOMEM, path));
    c.codec->pkt_timebase = stream->time_base;
    // A picture between two key frames takes every frame since the key frame: decoded on all
    // cores, a 1080p snapshot takes a fraction of the time.
    c.codec->thread_count = 0;
    c.codec->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    if (avcodec_open2(c.codec, codec, nullptr) < 0)
        return fail(unsupportedMediaError("The video stream cannot be decoded."));
    for (unsigned i = 0; i < c.format->nb_streams; ++i)
        if (int(i) != c.streamIndex) c.format->streams[i]->discard = AVDISCARD_ALL;
    c.packet = av_packet_alloc();
    c.frame = av_frame_alloc();
    c.shown = av_frame_alloc();
    if (!c.packet || !c.frame || !c.shown) return fail(fnd::Error::posix(ENOMEM, path));

    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        reader->duration_ = double(stream->duration) * av_q2d(stream->time_base);
    else if (c.format->duration != AV_NOPTS_VALUE && c.format->duration > 0)
        reader->duration_ = double(c.format->duration) / AV_TIME_BASE;
    reader->width_ = parameters->width;
    reader->height_ = parameters->height;
    return reader;
}

std::optional<VideoPicture> VideoFrameReader::pictureAtTime(double seconds, fnd::Error* error) {
    Context& c = *context_;
    const auto fail = [error]() -> std::optional<VideoPicture> {
        if (error) *error = undecodable();
        return std::nullopt;
    };
    if (!std::isfinite(seconds)) seconds = 0;
    seconds = std::clamp(seconds, 0.0, std::max(duration_, 0.0));
    const std::int64_t target = c.startTime + av_rescale_q(std::llround(seconds * AV_TIME_BASE),
                                                           AV_TIME_BASE_Q, c.timeBase);
    if (av_seek_frame(c.format, c.streamIndex, target, AVSEEK_FLAG_BACKWARD) < 0 &&
        av_seek_frame(c.format, c.streamIndex, c.startTime, AVSEEK_FLAG_BACKWARD) < 0)
        return fail();
    avcodec_flush_buffers(c.codec);
    av_frame_unref(c.shown);
    c.target = target;
    c.latestStartByTarget = AV_NOPTS_VALUE;
    bool found = false;
    while (c.decodeNext()) {
        const std::int64_t start = c.frame->best_effort_timestamp;
        // The first picture stands for every earlier time; later ones only up to the target.
        if (found && start != AV_NOPTS_VALUE && start > target) {
            av_frame_unref(c.frame);
            break;
        }
        av_frame_unref(c.shown);
        av_frame_move_ref(c.shown, c.frame);
        found = true;
    }
    c.target = AV_NOPTS_VALUE;
    if (!found) return fail();

    const AVFrame* picture = c.shown;
    c.scaler = sws_getCachedContext(c.scaler, picture->width, picture->height,
                                    AVPixelFormat(picture->format), picture->width, picture->height,
                                    AV_PIX_FMT_RGB24, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!c.scaler) return fail();
    VideoPicture result;
    result.width = picture->width;
    result.height = picture->height;
    result.rgb.resize(std::size_t(result.width) * std::size_t(result.height) * 3);
    std::uint8_t* planes[4] = {result.rgb.data(), nullptr, nullptr, nullptr};
    int strides[4] = {result.width * 3, 0, 0, 0};
    if (sws_scale(c.scaler, picture->data, picture->linesize, 0, picture->height, planes,
                  strides) != picture->height)
        return fail();
    return result;
}

}  // namespace platform::media
