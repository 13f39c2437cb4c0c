/*
 * WAV is written sample by sample by writeWav; every other kind goes through encode, which sets up
 * an FFmpeg muxer and encoder and feeds them the same tone in planar float frames. Both take the
 * signal from toneSample, so a sample index stands for the same moment in every format. The other
 * functions rework finished files, through TagLib or through raw ID3v2 bytes.
 */
#include "tests/support/media/AudioFiles.h"

#include "tests/support/media/FFmpegEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <attachedpictureframe.h>
#include <id3v2tag.h>
#include <mp4file.h>
#include <mpegfile.h>
#include <unsynchronizedlyricsframe.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>

namespace corvanella::test {

namespace {

// Second k plays at 1000 × 1.1^k, capped below the 16-bit limit: second 0 is 1000, second 1 is
// 1100, and from second 36 (1.1^36 ≈ 30.9) the cap of 30000 holds.
double toneAmplitudeOfSecond(int k) {
    return std::min(1000.0 * std::pow(1.1, k), 30000.0);
}

double toneSample(std::int64_t index, int sampleRate) {
    // int(t) picks the second: index 66150 at 44100 Hz is t = 1.5, so the amplitude is 1100.
    const double t = double(index) / sampleRate;
    return toneAmplitudeOfSecond(int(t)) * std::sin(2 * std::numbers::pi * 440 * t);
}

void put16(std::ofstream& out, std::uint16_t v) {
    out.put(char(v & 0xff)).put(char(v >> 8));
}

void put32(std::ofstream& out, std::uint32_t v) {
    put16(out, std::uint16_t(v & 0xffff));
    put16(out, std::uint16_t(v >> 16));
}

bool writeWav(const std::string& path, const AudioFileShape& shape) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // Frames are rounded from seconds: 2 s at 44100 Hz is 88200 frames, which is 176400 data bytes
    // in mono.
    const auto frames = std::uint32_t(std::llround(shape.seconds * shape.sampleRate));
    const std::uint32_t dataBytes = frames * std::uint32_t(shape.channels) * 2;
    out.write("RIFF", 4);
    // The RIFF size counts everything after its own 8 bytes: the 36 bytes of the WAVE tag, the fmt
    // chunk and the data chunk header, then the samples.
    put32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1);
    put16(out, std::uint16_t(shape.channels));
    put32(out, std::uint32_t(shape.sampleRate));
    put32(out, std::uint32_t(shape.sampleRate * shape.channels * 2));
    put16(out, std::uint16_t(shape.channels * 2));
    put16(out, 16);
    out.write("data", 4);
    put32(out, dataBytes);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const auto sample = std::int16_t(std::lround(toneSample(i, shape.sampleRate)));
        for (int c = 0; c < shape.channels; ++c) put16(out, std::uint16_t(sample));
    }
    return bool(out);
}

bool encode(const std::string& path, const AudioFileShape& shape) {
    const bool mp3 = shape.kind == AudioFileKind::Mp3Cbr || shape.kind == AudioFileKind::Mp3Vbr ||
                     shape.kind == AudioFileKind::Mp3VbrNoXing;
    // M4A goes to the "ipod" muxer and plain AAC to "adts"; both use FFmpeg's own aac encoder.
    const char* muxer = mp3 ? "mp3" : shape.kind == AudioFileKind::M4a ? "ipod" : "adts";
    Encoder e;
    if (avformat_alloc_output_context2(&e.format, nullptr, muxer, path.c_str()) < 0) return false;
    const AVCodec* codec = avcodec_find_encoder_by_name(mp3 ? "libmp3lame" : "aac");
    if (!codec) return false;
    AVStream* stream = avformat_new_stream(e.format, nullptr);
    e.codec = avcodec_alloc_context3(codec);
    if (!stream || !e.codec) return false;
    e.codec->sample_rate = shape.sampleRate;
    av_channel_layout_default(&e.codec->ch_layout, shape.channels);
    e.codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
    e.codec->time_base = AVRational{1, shape.sampleRate};
    if (shape.kind == AudioFileKind::Mp3Vbr || shape.kind == AudioFileKind::Mp3VbrNoXing) {
        // VBR asks for constant quality instead of a bit rate: quality 6 on the codec's q scale,
        // turned into lambda units by FF_QP2LAMBDA.
        e.codec->flags |= AV_CODEC_FLAG_QSCALE;
        e.codec->global_quality = FF_QP2LAMBDA * 6;
    } else {
        e.codec->bit_rate = 128000;
    }
    if (mp3) e.codec->compression_level = 9;  // the encoder's fastest setting
    // Muxers with this flag take the codec's setup from the stream's extradata instead of from the
    // packets, so the encoder must put it there.
    if (e.format->oformat->flags & AVFMT_GLOBALHEADER)
        e.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // Parameters are copied only after opening, because opening fills in values such as frame_size
    // and extradata.
    if (avcodec_open2(e.codec, codec, nullptr) < 0 ||
        avcodec_parameters_from_context(stream->codecpar, e.codec) < 0)
        return false;
    stream->time_base = e.codec->time_base;
    // Set before avformat_write_header, which is where the mp3 muxer writes its ID3v2 tag.
    if (shape.title) av_dict_set(&e.format->metadata, "title", shape.title->c_str(), 0);
    if (shape.artist) av_dict_set(&e.format->metadata, "artist", shape.artist->c_str(), 0);
    if (shape.album) av_dict_set(&e.format->metadata, "album", shape.album->c_str(), 0);
    if (avio_open(&e.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return false;
    AVDictionary* options = nullptr;
    // write_xing 0 keeps the mp3 muxer from writing its Xing/Info frame.
    if (shape.kind == AudioFileKind::Mp3VbrNoXing) av_dict_set(&options, "write_xing", "0", 0);
    if (mp3 && shape.id3v1Only) {
        av_dict_set(&options, "id3v2_version", "0", 0);
        av_dict_set(&options, "write_id3v1", "1", 0);
    }
    const int header = avformat_write_header(e.format, &options);
    av_dict_free(&options);
    if (header < 0) return false;

    e.frame = av_frame_alloc();
    e.packet = av_packet_alloc();
    if (!e.frame || !e.packet) return false;
    const int frameSize = e.codec->frame_size > 0 ? e.codec->frame_size : 1152;
    const std::int64_t total = std::llround(shape.seconds * shape.sampleRate);
    // The last chunk is shorter: 2 s of AAC at 44100 Hz, in frames of 1024, is 86 full frames and
    // one of 136 samples.
    for (std::int64_t at = 0; at < total; at += frameSize) {
        e.frame->nb_samples = int(std::min<std::int64_t>(frameSize, total - at));
        // These fields are set again on every pass because av_frame_unref below resets them, and
        // av_frame_get_buffer needs them to size the buffers.
        e.frame->format = e.codec->sample_fmt;
        e.frame->sample_rate = shape.sampleRate;
        av_channel_layout_copy(&e.frame->ch_layout, &e.codec->ch_layout);
        if (av_frame_get_buffer(e.frame, 0) < 0) return false;
        for (int i = 0; i < e.frame->nb_samples; ++i) {
            // Scaled into float's [-1, 1] range; with the cap at 30000 the peak is about 0.92.
            const auto sample = float(toneSample(at + i, shape.sampleRate) / 32768.0);
            for (int c = 0; c < shape.channels; ++c)
                reinterpret_cast<float*>(e.frame->data[c])[i] = sample;
        }
        // pts counts samples, matching the codec time base of 1/sampleRate.
        e.frame->pts = at;
        if (!e.drain(false)) return false;
        av_frame_unref(e.frame);
    }
    return e.drain(true) && av_write_trailer(e.format) >= 0;
}

}  // namespace

bool writeAudioFile(const std::string& path, const AudioFileShape& shape) {
    return shape.kind == AudioFileKind::Wav ? writeWav(path, shape) : encode(path, shape);
}

bool writeRepeatedMP3(const std::string& path, double secondsEach, int copies) {
    const std::string once = path + ".once";
    // Mono at 8000 Hz keeps the copy small, and without a Xing header no copy carries a frame
    // count that covers only itself.
    if (!encode(once, audioShape(AudioFileKind::Mp3VbrNoXing, secondsEach, 8000))) return false;
    std::ifstream in(once, std::ios::binary);
    std::string frames((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::remove(once.c_str());
    // An ID3v2 tag: 10 header bytes and a size of four 7-bit bytes.
    if (frames.size() > 10 && frames.compare(0, 3, "ID3") == 0) {
        const auto byte = [&](std::size_t i) {
            return std::size_t(std::uint8_t(frames[i]) & 0x7f);
        };
        // The size excludes the 10-byte header: bytes 00 00 02 01 give 2 << 7 | 1 = 257, so 267
        // bytes are cut.
        frames.erase(0, 10 + (byte(6) << 21 | byte(7) << 14 | byte(8) << 7 | byte(9)));
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (int i = 0; i < copies; ++i) out << frames;
    return bool(out);
}

bool addMP3LyricsAndArtwork(const std::string& path, const std::string& lyrics,
                            const std::vector<std::uint8_t>& png) {
    TagLib::MPEG::File file(path.c_str(), false);
    if (!file.isValid()) return false;
    TagLib::ID3v2::Tag* tag = file.ID3v2Tag(true);
    auto* lyricsFrame = new TagLib::ID3v2::UnsynchronizedLyricsFrame(TagLib::String::UTF8);
    lyricsFrame->setText(TagLib::String(lyrics, TagLib::String::UTF8));
    // The tag takes ownership of added frames, so the frames made with new are not freed here.
    tag->addFrame(lyricsFrame);
    auto* picture = new TagLib::ID3v2::AttachedPictureFrame();
    picture->setMimeType("image/png");
    picture->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
    picture->setPicture(
        TagLib::ByteVector(reinterpret_cast<const char*>(png.data()), unsigned(png.size())));
    tag->addFrame(picture);
    // Saves only the ID3v2 tag, as version 2.3, and leaves any other tags in the file as they are.
    return file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v3);
}

bool addM4aCover(const std::string& path, const std::vector<std::uint8_t>& png) {
    TagLib::MP4::File file(path.c_str());
    if (!file.isValid()) return false;
    TagLib::MP4::CoverArtList covers;
    covers.append(TagLib::MP4::CoverArt(
        TagLib::MP4::CoverArt::PNG,
        TagLib::ByteVector(reinterpret_cast<const char*>(png.data()), unsigned(png.size()))));
    file.tag()->setItem("covr", covers);
    return file.save();
}

std::string id3v2Tag(int version, const std::vector<std::pair<std::string, std::string>>& frames) {
    // Sizes: the tag's and version 2.4's frames' in seven bits a byte, version 2.3's in eight.
    const auto size = [](std::size_t value, int bitsPerByte) {
        // Four bytes, most significant first, each masked to bitsPerByte: 300 becomes 00 00 02 2C
        // in seven bits and 00 00 01 2C in eight.
        std::string out;
        for (int k = 3; k >= 0; --k)
            out += char((value >> (k * bitsPerByte)) & ((1u << bitsPerByte) - 1));
        return out;
    };
    std::string body;
    for (const auto& [id, contents] : frames)
        body += id + size(contents.size(), version == 4 ? 7 : 8) + std::string(2, '\0') + contents;
    // Header: "ID3", the version, a zero revision and zero flags, then the body's size, which
    // leaves out these 10 bytes.
    return "ID3" + std::string{char(version), '\0', '\0'} + size(body.size(), 7) + body;
}

bool prependToFile(const std::string& path, const std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) return false;
    // The whole file is read into memory first, because opening it for output truncates it.
    const std::string rest{std::istreambuf_iterator<char>(in), {}};
    in.close();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes << rest;
    return bool(out.flush());
}

bool prependTagOfManyFrames(const std::string& path, const std::string& title, int userFrames) {
    // A leading 0 byte in a text frame selects ISO-8859-1 encoding.
    std::vector<std::pair<std::string, std::string>> frames{{"TIT2", std::string(1, '\0') + title}};
    for (int i = 0; i < userFrames; ++i)
        frames.emplace_back("TXXX",
                            std::string(1, '\0') + "note " + std::to_string(i) + '\0' + "x");
    return prependToFile(path, id3v2Tag(3, frames));
}

std::vector<std::uint8_t> smallPNG() {
    // 1 by 1, one opaque grey pixel.
    return {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
            0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x00, 0x00, 0x00,
            0x00, 0x3a, 0x7e, 0x9b, 0x55, 0x00, 0x00, 0x00, 0x0a, 0x49, 0x44, 0x41, 0x54, 0x78,
            0x9c, 0x63, 0x68, 0x00, 0x00, 0x00, 0x82, 0x00, 0x81, 0x77, 0xcd, 0x72, 0xb6, 0x00,
            0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
}

}  // namespace corvanella::test
