#pragma once
// One stream encoded into one file, for the test files: what FFmpeg hands out, freed in
// reverse order, and the step that sends a frame (or the end) and writes what comes out.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace corvanella::test {

struct Encoder {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    ~Encoder() {
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        if (format && format->pb) avio_closep(&format->pb);
        avformat_free_context(format);
    }

    bool drain(bool flushing) {
        if (avcodec_send_frame(codec, flushing ? nullptr : frame) < 0) return false;
        for (;;) {
            const int got = avcodec_receive_packet(codec, packet);
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
            if (got < 0) return false;
            // A video frame lasts one tick of the frame rate; the muxer gives the last one no
            // length otherwise, and the movie would end a frame early.
            if (codec->codec_type == AVMEDIA_TYPE_VIDEO && packet->duration <= 0)
                packet->duration = 1;
            av_packet_rescale_ts(packet, codec->time_base, format->streams[0]->time_base);
            packet->stream_index = 0;
            if (av_interleaved_write_frame(format, packet) < 0) return false;
        }
    }
};

}  // namespace corvanella::test
