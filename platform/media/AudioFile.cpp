/*
 * Decides whether a file can be opened, then answers questions about its tags. openForReading lets
 * a file in only when the decoder can open it, takes the duration, bit rate and format code from
 * that decoder, and keeps a plain descriptor instead. infoDictionary re-reads the tags through
 * TagLib by path. id3TagSize and id3Tag read raw bytes from the descriptor with pread, so no
 * shared file offset moves between calls.
 */
#include "platform/media/AudioFile.h"

#include <fcntl.h>
#include <fileref.h>
#include <sys/stat.h>
#include <tpropertymap.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <utility>

#include "platform/media/AudioDecoder.h"
#include "platform/media/TagNesting.h"

namespace platform::media {

namespace {

// ID3v1 is a fixed block at the very end of the file, beginning with "TAG".
constexpr std::uint32_t kId3v1Size = 128;
// An ID3v2 header is "ID3", two version bytes, a flags byte at index 5 and a four-byte size at
// indices 6 to 9.
constexpr std::size_t kId3v2HeaderSize = 10;

// Loops over short reads until exactly `count` bytes have come. It returns false on an error, or
// when the file ends first (pread returns 0).
bool readAt(int fd, std::uint8_t* into, std::size_t count, off_t offset) {
    while (count > 0) {
        const ssize_t got = ::pread(fd, into, count, offset);
        if (got <= 0) return false;
        into += got;
        count -= std::size_t(got);
        offset += got;
    }
    return true;
}

// Returns 0 when fstat fails, which the callers' length checks treat as a file too short to hold
// any tag.
off_t sizeOf(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 ? status.st_size : 0;
}

// The tag dictionary's keys for the tag properties that have one.
constexpr std::array<std::pair<const char*, const char*>, 12> kInfoKeys{{
    {"TITLE", "title"},
    {"ARTIST", "artist"},
    {"ALBUM", "album"},
    {"GENRE", "genre"},
    {"COMPOSER", "composer"},
    {"TRACKNUMBER", "track number"},
    {"DATE", "year"},
    {"COMMENT", "comments"},
    {"COPYRIGHT", "copyright"},
    {"LYRICIST", "lyricist"},
    {"BPM", "tempo"},
    {"COMPILATION", "compilation"},
}};

}  // namespace

// The decoder only judges the file and supplies its figures, and it is destroyed on return. If the
// second open by path fails, the result is nullptr as well.
std::unique_ptr<AudioFile> AudioFile::openForReading(const std::string& path) {
    const auto decoder = AudioDecoder::open(path);
    if (!decoder) return nullptr;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    // A stated rate beyond 32 bits saturates at UINT32_MAX instead of wrapping.
    const auto bitRate = std::uint32_t(std::min<std::int64_t>(decoder->bitRate(), UINT32_MAX));
    return std::unique_ptr<AudioFile>(
        new AudioFile(path, fd, decoder->duration(), bitRate, decoder->dataFormatID()));
}

AudioFile::AudioFile(std::string path, int fd, double duration, std::uint32_t bitRate,
                     std::uint32_t dataFormatID)
    : path_(std::move(path)),
      fd_(fd),
      duration_(duration),
      bitRate_(bitRate),
      dataFormatID_(dataFormatID) {}

AudioFile::~AudioFile() {
    ::close(fd_);
}

std::optional<fnd::Value::Dictionary> AudioFile::infoDictionary() const {
    // A file that fails the nesting check never reaches TagLib.
    if (!isTagNestingShallow(path_)) return std::nullopt;
    // Opened by path rather than through fd_, with audio properties off (false), because only the
    // tags are wanted.
    TagLib::FileRef file(path_.c_str(), false);
    if (file.isNull()) return std::nullopt;
    const TagLib::PropertyMap properties = file.file()->properties();
    fnd::Value::Dictionary info;
    // Only a property's first value is kept. A property present with no values adds no key.
    for (const auto& [property, key] : kInfoKeys) {
        const auto found = properties.find(property);
        if (found != properties.end() && !found->second.isEmpty())
            info[key] = fnd::Value(found->second.front().to8Bit(true));
    }
    if (const auto encoder = properties.find("ENCODING");
        encoder != properties.end() && !encoder->second.isEmpty())
        info["encoding application"] = fnd::Value(encoder->second.front().to8Bit(true));
    // The podcast frame carries no value: it is there or not.
    if (properties.contains("PODCAST")) info["podcast"] = fnd::Value("1");
    // Always present and printed by std::to_string with six decimals, so 183.5 becomes
    // "183.500000".
    info["approximate duration in seconds"] = fnd::Value(std::to_string(duration_));
    return info;
}

std::optional<std::uint32_t> AudioFile::id3TagSize() const {
    const off_t size = sizeOf(fd_);
    std::array<std::uint8_t, kId3v2HeaderSize> header{};
    // A leading ID3v2 tag wins. The trailer is looked for only when the file does not start with
    // "ID3".
    if (size >= off_t(kId3v2HeaderSize) && readAt(fd_, header.data(), header.size(), 0) &&
        std::memcmp(header.data(), "ID3", 3) == 0) {
        std::uint64_t tagSize = kId3v2HeaderSize;
        // The size bytes are synchsafe: seven bits each, most significant first. Bytes 00 00 02 01
        // give 2*128 + 1 = 257, and 267 once the header is added.
        for (int k = 6; k < 10; ++k)
            tagSize = tagSize + (std::uint64_t(header[k] & 0x7F) << (7 * (9 - k)));
        if (header[5] & 0x10) tagSize += kId3v2HeaderSize;  // footer
        // Clamped to the file's length, so a header claiming more than the file holds never makes
        // id3Tag read past its end.
        return std::uint32_t(std::min<std::uint64_t>(tagSize, std::uint64_t(size)));
    }
    std::array<std::uint8_t, 3> trailer{};
    if (size >= off_t(kId3v1Size) && readAt(fd_, trailer.data(), 3, size - kId3v1Size) &&
        std::memcmp(trailer.data(), "TAG", 3) == 0)
        return kId3v1Size;
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> AudioFile::id3Tag() const {
    const auto size = id3TagSize();
    if (!size) return std::nullopt;
    std::vector<std::uint8_t> bytes(*size);
    const off_t fileSize = sizeOf(fd_);
    std::array<std::uint8_t, 3> start{};
    // Finds the tag's place the same way id3TagSize did: offset 0 for a leading tag, otherwise the
    // last *size bytes.
    const bool leading =
        readAt(fd_, start.data(), 3, 0) && std::memcmp(start.data(), "ID3", 3) == 0;
    if (!readAt(fd_, bytes.data(), bytes.size(), leading ? 0 : fileSize - off_t(*size)))
        return std::nullopt;
    return bytes;
}

}  // namespace platform::media
