/*
 * Reads an audio file's bit rate, format, tag values, lyrics and cover through the platform's
 * audio file API, and rewrites an MP3's ID3 tag. A rewrite is serialised by a mutex because the
 * tag builder keeps one process-wide record. It builds the new tag from a dictionary, then copies
 * the song into a job temporary in the same directory, putting the new tag where the old one was.
 * It then renames the temporary over the song. Failures are logged and shown as an alert on the
 * main thread. Copy progress goes to a delegate kept in an atomic, which the copy reads on
 * whatever thread runs it.
 */
#include "media/tags/MP3UtilsManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string_view>

#include "core/updates/UpdateService.h"
#include "core/util/FoundationAdditions.h"
#include "media/tags/Id3FrameScan.h"
#include "media/tags/Id3v2TagBuilder.h"
#include "media/tags/TagText.h"
#include "platform/foundation/JobTemporaries.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/media/AudioFile.h"
#include "platform/media/AudioFileTags.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageContext.h"
#include "platform/uikit/Localization.h"

namespace corvanella {

namespace {

namespace fnd = platform::fnd;
namespace ui = platform::ui;
using Bytes = std::vector<std::uint8_t>;

// A reported tag size of exactly this many bytes may be an ID3v1 tag rather than a leading ID3v2
// one, so the rewrite looks for the "ID3" mark before skipping it.
constexpr std::uint32_t kId3v1Size = 128;
constexpr std::string_view kEditComment = "\"Corvanella Plus\" was used to edit this track";
constexpr std::string_view kMakerWebSite = "https://corvanella.app/";

// Atomic because the copy loop reads it on the rewriting thread while setDelegate may run on
// another.
std::atomic<MP3UtilsManagerDelegate*> gDelegate{nullptr};
std::mutex gRewriteLock;  // one rewrite at a time: the tag builder has one record

void showAlert(std::string message) {
    // The message is moved into the closure so it outlives this call when the alert is posted to
    // the main run loop.
    auto show = [message = std::move(message)] {
        std::make_shared<ui::AlertView>(ui::localizedString("Error"), message, nullptr,
                                        ui::localizedString("Ok"))
            ->show();
    };
    auto& main = fnd::RunLoop::main();
    if (main.isMainThread())
        show();
    else
        main.post(std::move(show));
}

void showFailure(std::string_view reason) {
    showAlert(fnd::formatString("%@:\n%@", {ui::localizedString("An error occurred"), reason}));
}

// The song opened for reading, or nothing after the log line and the alert.
std::unique_ptr<platform::media::AudioFile> openOrSayWhy(const std::string& path) {
    // Used where the user should hear of the failure; getAudioFormat and the tag reader open the
    // file without an alert.
    auto file = platform::media::AudioFile::openForReading(path);
    if (!file) {
        fnd::logLine("FileOpen failed");
        showAlert(ui::localizedString("File open failed."));
    }
    return file;
}

// A cover shows at most as wide as the player on a tablet's long side, two pixels a point: a
// larger one is made that small as it is decoded, before it is made square, so that a huge cover
// is never held whole.
constexpr double kLargestCoverSide = 2048;

// Decodes the bytes, fits the image within 2048 by 2048 and centres it on a black square. When the
// square cannot be made, the fitted image is returned; nullptr when decoding or fitting fails.
std::shared_ptr<ui::Image> squareCover(Bytes bytes) {
    const auto picture = ui::Image::imageWithData(std::move(bytes));
    if (!picture) return nullptr;
    const auto shown = ui::imageFittingSize(picture, {kLargestCoverSide, kLargestCoverSide});
    if (!shown) return nullptr;
    auto square = ui::imageByCenteringImageOnBlackSquare(*shown);
    return square ? square : shown;
}

bool hasMP3Extension(const std::string& path) {
    const std::string extension = std::filesystem::path(path).extension().string();
    // The size check keeps only a four-character extension, compared case-insensitively:
    // "song.MP3" passes, while a file named "mp3" has no extension and fails.
    return extension.size() == 4 && strcasecmp(extension.c_str(), ".mp3") == 0;
}

// The values a rewrite writes, as the builder takes them.
struct TagField {
    const char* key;
    void (*set)(const std::uint8_t*, std::int32_t);
    bool utf16;
};

// UTF-16 fields are passed as little-endian code units. Track number and year go as single-byte
// text because the builder writes those frames as Latin-1. A key that is missing or not a string
// is skipped, so its slot stays empty in the fresh record.
constexpr TagField kTagFields[] = {
    {"title", id3v2SetTitle, true},
    {"artist", id3v2SetArtist, true},
    {MP3UtilsManager::kAlbumKey, id3v2SetAlbum, true},
    {MP3UtilsManager::kAlbumArtistKey, id3v2SetAlbumArtist, true},
    {"genre", id3v2SetGenre, true},
    {"composer", id3v2SetComposer, true},
    {MP3UtilsManager::kTrackNumberKey, id3v2SetTrackNumber, false},
    {MP3UtilsManager::kYearKey, id3v2SetYear, false},
    {"lyrics", id3v2SetLyrics, true},
};

constexpr std::pair<const char*, void (*)(bool)> kTagFlags[] = {
    {MP3UtilsManager::kCompilationKey, id3v2SetCompilation},
    {MP3UtilsManager::kPodcastKey, id3v2SetPodcast},
};

bool isSet(const fnd::Value& flag) {
    const auto* text = flag.string();
    // Only a string counts: "1" or "12" is on, while "0", "yes" or a non-string value is off,
    // since strtoll reads no nonzero number from them.
    return text && std::strtoll(text->c_str(), nullptr, 10) != 0;
}

void setBytes(void (*set)(const std::uint8_t*, std::int32_t), const Bytes& bytes) {
    // An empty vector's data() may be null, which the setters ignore; pointing at this byte with
    // length 0 makes an empty value empty the slot instead.
    static const std::uint8_t empty = 0;
    // Too long for the setters' int32 length, so the slot is left as it is.
    if (bytes.size() > std::size_t(INT32_MAX)) return;
    set(bytes.empty() ? &empty : bytes.data(), std::int32_t(bytes.size()));
}

// The new tag's bytes; nullopt when it cannot be built (the song then keeps its old tag).
std::optional<Bytes> buildTag(const std::optional<Bytes>& art,
                              const std::optional<fnd::Value::Dictionary>& dictionary,
                              const std::string& fileName) {
    // The record is freed at the end of every build, so each call starts from an empty record.
    if (Id2v3InitTag() != 0) return std::nullopt;
    if (art && !art->empty()) setBytes(id3v2SetAlbumArt, *art);
    setBytes(id3v2SetComments, Bytes(kEditComment.begin(), kEditComment.end()));
    // The store link when there is one, else the maker's web site.
    std::string url = UpdateService::delegateAppItunesAppStoreLink();
    if (url.empty()) url = kMakerWebSite;
    setBytes(id3v2SetUrl, Bytes(url.begin(), url.end()));
    if (dictionary)
        for (const auto& field : kTagFields) {
            const auto found = dictionary->find(field.key);
            if (found == dictionary->end() || !found->second.isString()) continue;
            const std::string& text = *found->second.string();
            setBytes(field.set, field.utf16 ? utf16LittleEndianBytes(text) : singleByteText(text));
        }
    // A flag key that is present sets the flag either way; an absent key leaves it off.
    if (dictionary)
        for (const auto& [key, set] : kTagFlags)
            if (const auto found = dictionary->find(key); found != dictionary->end())
                set(isSet(found->second));
    // The file name becomes the title only when the dictionary gave none.
    const Bytes title = utf16LittleEndianBytes(fileName);
    Bytes tag;
    const int built = getId3v2TagBuf(tag, title.data(), std::int32_t(title.size()));
    // Freed before the result is checked, so a failed build leaves no record behind.
    id3v2FreeTag();
    if (built != 0) return std::nullopt;
    return tag;
}

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Closes it; false when the close reports an error (a write that did not reach the disk).
    bool close() {
        // exchange leaves -1 behind so the destructor does not close the descriptor a second time.
        const int fd = std::exchange(fd_, -1);
        return fd < 0 || ::close(fd) == 0;
    }

  private:
    int fd_;
};

bool writeAll(int fd, const std::uint8_t* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t wrote = ::write(fd, bytes, count);
        // An interrupted write is retried; a partial write advances the pointer and loops for the
        // rest.
        if (wrote < 0 && errno == EINTR) continue;
        // A return of 0 also counts as failure, so the loop cannot spin without progress.
        if (wrote <= 0) return false;
        bytes += wrote;
        count -= std::size_t(wrote);
    }
    return true;
}

// Reads up to `count` bytes; fewer only at the end of the file. -1 on a read error.
ssize_t readUpTo(int fd, std::uint8_t* into, std::size_t count) {
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = ::read(fd, into + got, count - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        // A read of 0 is the end of the file, which ends the loop early with what was read so far.
        if (n == 0) break;
        got += std::size_t(n);
    }
    return ssize_t(got);
}

std::string systemError() {
    // Must run before any other call that may change errno, which is why the failure paths call it
    // first.
    return std::strerror(errno);
}

// Writes the new file at `temporary`, a name of its own that nothing else may hold (a job's
// temporary, marked so until it is done, so that one a quit leaves behind is never listed and
// goes at the next start): the tag, then the song's bytes from `skip` on. Answers the failure's
// description, or nothing; a temporary it made is gone again after a failure.
std::optional<std::string> writeRewrittenSong(const std::string& song, const std::string& temporary,
                                              const Bytes& tag, std::uint32_t skip) {
    FileDescriptor in(::open(song.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status {};
    // The status gives the permission bits for the new file and the size used for progress.
    if (in.get() < 0 || ::fstat(in.get(), &status) != 0) return systemError();
    FileDescriptor out(::open(temporary.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              status.st_mode & 07777));
    if (out.get() < 0) return systemError();
    fnd::markAsJobTemporary(out.get());
    // errno is read before unlink, which may change it.
    const auto fail = [&temporary] {
        std::string reason = systemError();
        ::unlink(temporary.c_str());
        return reason;
    };
    if (!writeAll(out.get(), tag.data(), tag.size())) return fail();
    // Seeks past the old tag so the song's frames follow the new tag; a skip of 0 copies the whole
    // file.
    if (::lseek(in.get(), off_t(skip), SEEK_SET) < 0) return fail();

    // Progress is measured against the whole original size, old tag included, so it stops short of
    // 1 by the old tag's share. A 10 MB file with a 1 MB tag reaches 0.9, then 1.0 is sent after
    // the sync.
    const double total = double(status.st_size);
    Bytes chunk(MP3UtilsManager::kCopyChunkSize);
    std::uint64_t copied = 0;
    for (;;) {
        const ssize_t got = readUpTo(in.get(), chunk.data(), chunk.size());
        if (got < 0) return fail();
        if (!writeAll(out.get(), chunk.data(), std::size_t(got))) return fail();
        copied += std::uint64_t(got);
        if (auto* delegate = gDelegate.load(); delegate && total > 0)
            delegate->mp3UtilsManagerDidMakeProgress(double(copied) / total);
        // readUpTo returns fewer bytes only at the end; a file that is an exact multiple of the
        // chunk size takes one more pass that reads and writes nothing.
        if (std::size_t(got) < chunk.size()) break;
    }
    fnd::unmarkJobTemporary(out.get());
    // The data must reach the disk, and the close must succeed, before the rename makes this file
    // the song.
    if (::fsync(out.get()) != 0 || !out.close()) return fail();
    if (auto* delegate = gDelegate.load()) delegate->mp3UtilsManagerDidMakeProgress(1.0);
    return std::nullopt;
}

}  // namespace

// A function-local static, made once on first use even when threads race.
MP3UtilsManager& MP3UtilsManager::sharedInstance() {
    static MP3UtilsManager instance;
    return instance;
}

MP3UtilsManagerDelegate* MP3UtilsManager::delegate() const {
    return gDelegate.load();
}

void MP3UtilsManager::setDelegate(MP3UtilsManagerDelegate* delegate) {
    gDelegate = delegate;
}

std::uint32_t MP3UtilsManager::getBitRate(const std::string& path) const {
    const auto file = openOrSayWhy(path);
    // 0 when the file cannot be opened, after the log line and the alert.
    return file ? file->bitRate() : 0;
}

std::uint32_t MP3UtilsManager::getAudioFormat(const std::string& path) const {
    const auto file = platform::media::AudioFile::openForReading(path);
    // 0 on failure, with no alert.
    return file ? file->dataFormatID() : 0;
}

std::shared_ptr<ui::Image> MP3UtilsManager::extractArtworkFromFile(const std::string& path) {
    // MP3s are read through the ID3 scan, picture only; any other file is read as MP4 artwork, and
    // no bytes there means no image.
    if (hasMP3Extension(path)) {
        const auto file = platform::media::AudioFile::openForReading(path);
        const auto tag = file ? file->id3Tag() : std::nullopt;
        if (!tag) return nullptr;
        auto picture = scanId3Frames(*tag, false, true).picture;
        return picture ? squareCover(std::move(*picture)) : nullptr;
    }
    auto cover = platform::media::readMP4Artwork(path);
    return cover.empty() ? nullptr : squareCover(std::move(cover));
}

ID3TagData MP3UtilsManager::getId3TagDataForPath(const std::string& path,
                                                 bool alsoGetArtwork) const {
    ID3TagData result;
    const auto file = platform::media::AudioFile::openForReading(path);
    if (!file) {
        fnd::logLine("FileOpen failed");
        return result;
    }
    if (auto info = file->infoDictionary()) {
        // Drops the encoding application and renames the approximate duration to "duration" before
        // the keys are lowercased.
        info->erase("encoding application");
        if (const auto duration = info->find("approximate duration in seconds");
            duration != info->end()) {
            (*info)["duration"] = duration->second;
            info->erase(duration);
        }
        result.dictionary = dictionaryWithLowercaseKeys(*info);
    } else {
        fnd::logLine("Property failed for property info dictionary");
    }
    const auto tag = file->id3Tag();
    if (!tag) {
        fnd::logLine("Info failed for ID3 tag");
        return result;
    }
    // Lyrics are asked for only when there is a dictionary, because they are stored into it.
    auto found = scanId3Frames(*tag, result.dictionary.has_value(), alsoGetArtwork);
    if (found.lyrics) (*result.dictionary)["lyrics"] = fnd::Value(std::move(*found.lyrics));
    if (found.picture) result.artwork = squareCover(std::move(*found.picture));
    return result;
}

bool MP3UtilsManager::changeAndSaveID3TagAlbumArtId3DictionaryFilePath(
    const std::optional<Bytes>& art, const std::optional<fnd::Value::Dictionary>& id3Dictionary,
    const std::string& filePath) {
    // Anything but an MP3 is left untouched and counts as success.
    if (!hasMP3Extension(filePath)) return true;
    // Held for the whole rewrite, because buildTag uses the builder's one record.
    const std::lock_guard rewriting(gRewriteLock);
    const auto file = openOrSayWhy(filePath);
    if (!file) return false;
    std::uint32_t oldTagLength = 0;
    // With no size, nothing is skipped and the whole file is copied after the new tag.
    if (const auto size = file->id3TagSize(); !size) {
        fnd::logLine("Info failed for ID3 tag");
    } else if (*size != kId3v1Size) {
        oldTagLength = *size;
    } else if (const auto bytes = file->id3Tag();
               bytes && std::memcmp(bytes->data(), "ID3", 3) == 0) {
        oldTagLength = *size;
    } else {
        fnd::logLine("Property failed for ID3 tag");
    }

    auto dictionary = id3Dictionary;
    // Without a dictionary, the song's current values are read back, artwork left out, so the
    // rewrite keeps them.
    if (!dictionary) dictionary = getId3TagDataForPath(filePath, false).dictionary;
    const std::string fileName = std::filesystem::path(filePath).filename().string();
    const auto tag = buildTag(art, dictionary, fileName);
    if (!tag) {
        showFailure(ui::localizedString("The tag could not be made."));
        return false;
    }

    const std::string temporary =
        (std::filesystem::path(filePath).parent_path() / fnd::newJobTemporaryName()).string();
    if (const auto failure = writeRewrittenSong(filePath, temporary, *tag, oldTagLength)) {
        showFailure(*failure);
        return false;
    }
    // On failure the temporary is removed and the song keeps its old bytes.
    if (::rename(temporary.c_str(), filePath.c_str()) != 0) {
        const std::string reason = systemError();
        ::unlink(temporary.c_str());
        fnd::logLine("error occurred: 1023");
        showFailure(reason);
        return false;
    }
    return true;
}

void MP3UtilsManager::changeAndSaveID3TagAlbumArtInThread(const fnd::Value::Dictionary& arguments) {
    // Missing keys resolve to this one empty value, so the lambda never returns a dangling
    // reference.
    static const fnd::Value none;
    const auto entry = [&](const char* key) -> const fnd::Value& {
        const auto found = arguments.find(key);
        return found == arguments.end() ? none : found->second;
    };
    std::optional<Bytes> art;
    if (const auto* data = entry("imageData").data()) art = *data;
    std::optional<fnd::Value::Dictionary> dictionary;
    if (const auto* tags = entry("id3Dictionary").dictionary()) dictionary = *tags;
    // Without a string path nothing is done; the rewrite's result is dropped, since each of its
    // false returns has already shown an alert.
    if (const auto* path = entry("filePath").string())
        changeAndSaveID3TagAlbumArtId3DictionaryFilePath(art, dictionary, *path);
}

}  // namespace corvanella
