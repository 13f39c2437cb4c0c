/*
 * Encodes the test pattern into an MPEG-4 file: writeVideoFile sets the codec up from the shape,
 * opens the file and writes the header, then allocates, paints and sends each frame through
 * Encoder::drain, and at the end flushes the encoder and writes the trailer. Any early false
 * return leaves the freeing to Encoder's destructor.
 */
#include "tests/support/media/VideoFiles.h"

#include <algorithm>
#include <cmath>

#include "tests/support/media/FFmpegEncoder.h"

namespace corvanella::test {

namespace {

// The frame's picture in 8-bit YUV 4:2:0: flat grey, a white square at the top left.
void paint(AVFrame* frame, std::int64_t index) {
    const int level = videoFrameLevel(index);
    // A quarter of the shorter side, 30 pixels at 160x120; the chroma planes are half size and set
    // to 128, so the picture has no colour.
    const int square = std::min(frame->width, frame->height) / 4;
    for (int y = 0; y < frame->height; ++y)
        for (int x = 0; x < frame->width; ++x)
            frame->data[0][y * frame->linesize[0] + x] =
                std::uint8_t(x < square && y < square ? 235 : level);
    for (int plane = 1; plane < 3; ++plane)
        for (int y = 0; y < frame->height / 2; ++y)
            std::fill_n(frame->data[plane] + y * frame->linesize[plane], frame->width / 2,
                        std::uint8_t(128));
}

}  // namespace

bool writeVideoFile(const std::string& path, const VideoFileShape& shape) {
    Encoder e;
    if (avformat_alloc_output_context2(&e.format, nullptr, "mp4", path.c_str()) < 0) return false;
    const AVCodec* codec =
        avcodec_find_encoder_by_name(shape.codec == VideoCodec::H264 ? "libx264" : "mpeg4");
    if (!codec) return false;
    AVStream* stream = avformat_new_stream(e.format, nullptr);
    e.codec = avcodec_alloc_context3(codec);
    if (!stream || !e.codec) return false;
    e.codec->width = shape.width;
    e.codec->height = shape.height;
    e.codec->pix_fmt = AV_PIX_FMT_YUV420P;
    // One tick per frame: frame n gets pts n, and drain's one-tick default duration is exactly one
    // frame.
    e.codec->time_base = AVRational{1, shape.framesPerSecond};
    e.codec->framerate = AVRational{shape.framesPerSecond, 1};
    e.codec->gop_size = shape.framesPerSecond * 2;
    e.codec->max_b_frames = shape.bPictures;
    e.codec->flags |= AV_CODEC_FLAG_QSCALE;
    e.codec->global_quality = FF_QP2LAMBDA * 2;
    AVDictionary* codecOptions = nullptr;
    if (shape.codec == VideoCodec::H264) {
        av_dict_set(&codecOptions, "preset", "ultrafast", 0);
        av_dict_set(&codecOptions, "crf", "12", 0);
    }
    if (e.format->oformat->flags & AVFMT_GLOBALHEADER)
        e.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int opened = avcodec_open2(e.codec, codec, &codecOptions);
    av_dict_free(&codecOptions);
    if (opened < 0 || avcodec_parameters_from_context(stream->codecpar, e.codec) < 0) return false;
    // avformat_write_header may still change the stream's time base, which is why drain rescales
    // each packet to the stream's own.
    stream->time_base = e.codec->time_base;
    if (avio_open(&e.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return false;
    AVDictionary* muxerOptions = nullptr;
    if (shape.indexFirst) av_dict_set(&muxerOptions, "movflags", "faststart", 0);
    const int written = avformat_write_header(e.format, &muxerOptions);
    av_dict_free(&muxerOptions);
    if (written < 0) return false;

    e.frame = av_frame_alloc();
    e.packet = av_packet_alloc();
    if (!e.frame || !e.packet) return false;
    // 3 s at 10 frames per second gives 30 frames; llround makes 2.55 s give 26 rather than 25.
    const std::int64_t total = std::llround(shape.seconds * shape.framesPerSecond);
    for (std::int64_t n = 0; n < total; ++n) {
        e.frame->format = e.codec->pix_fmt;
        e.frame->width = shape.width;
        e.frame->height = shape.height;
        // A new buffer for each frame, since av_frame_unref below lets go of the previous one.
        if (av_frame_get_buffer(e.frame, 0) < 0) return false;
        paint(e.frame, n);
        e.frame->pts = n;
        if (!e.drain(false)) return false;
        av_frame_unref(e.frame);
    }
    return e.drain(true) && av_write_trailer(e.format) >= 0;
}

}  // namespace corvanella::test
