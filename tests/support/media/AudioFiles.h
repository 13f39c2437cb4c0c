#pragma once
// Real audio files for the media tests, made with the project's own libraries: WAV by a small
// writer, MP3 (libmp3lame), M4A and ADTS AAC (FFmpeg's aac) through FFmpeg's encoders and
// muxers. The signal is a 440 Hz tone whose loudness steps up by a tenth each second, so no
// stretch of it sounds like another.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace corvanella::test {

enum class AudioFileKind {
    Wav,           // 16-bit PCM
    Mp3Cbr,        // 128 kbit/s with an Info header
    Mp3Vbr,        // VBR with a Xing header
    Mp3VbrNoXing,  // VBR without one: only a full scan finds its length
    M4a,           // AAC in MPEG-4 ("ipod")
    Aac,           // ADTS AAC
};

struct AudioFileShape {
    AudioFileKind kind = AudioFileKind::Wav;
    double seconds = 2;
    int sampleRate = 44100;
    int channels = 1;
    // ID3 text of MP3 files.
    std::optional<std::string> title, artist, album;
    // An MP3's text goes into an ID3v1 trailer alone instead of a leading ID3v2.4 tag.
    bool id3v1Only = false;
};

inline AudioFileShape audioShape(AudioFileKind kind, double seconds, int sampleRate = 44100) {
    AudioFileShape shape;
    shape.kind = kind;
    shape.seconds = seconds;
    shape.sampleRate = sampleRate;
    return shape;
}

// Writes the file at `path` (parents must exist); false when the encoder failed.
bool writeAudioFile(const std::string& path, const AudioFileShape& shape);

// A long MP3 made quickly: `copies` copies, end to end, of the frames of one short MP3
// without a Xing header (its ID3 tag left out).
bool writeRepeatedMP3(const std::string& path, double secondsEach, int copies);

// Adds lyrics (USLT) and a front picture (APIC, PNG bytes) to an MP3 file's ID3v2 tag.
bool addMP3LyricsAndArtwork(const std::string& path, const std::string& lyrics,
                            const std::vector<std::uint8_t>& png);

// Sets the cover (PNG bytes) of an M4A file.
bool addM4aCover(const std::string& path, const std::vector<std::uint8_t>& png);

// The bytes of an ID3v2 tag of `version` (3 or 4) holding the frames as given: identifier, then
// the frame's contents.
std::string id3v2Tag(int version, const std::vector<std::pair<std::string, std::string>>& frames);
// Puts `bytes` in front of the file.
bool prependToFile(const std::string& path, const std::string& bytes);

// Puts an ID3v2.3 tag in front of a file: a title (TIT2) and `userFrames` user text frames
// (TXXX) with distinct names, as some taggers write by the thousand.
bool prependTagOfManyFrames(const std::string& path, const std::string& title, int userFrames);

// A tiny valid PNG, for artwork.
std::vector<std::uint8_t> smallPNG();

}  // namespace corvanella::test
