/*
 * Writes an incoming file under a temporary name beside its final place and renames it there on
 * commit. create resolves the folder through DocumentRoot, opens a fresh temporary name
 * exclusively and marks it temporary; write appends and counts bytes until a write fails. commit
 * clears the mark, closes, renames without replacing, and only when allowed replaces, after
 * copying the old file's dead properties. The destructor deletes the temporary file unless a
 * commit succeeded.
 */
#include "platform/net/UploadFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/net/DAVProperties.h"

namespace platform::net {

namespace {

fnd::Error posixError(int code, const std::string& what) {
    return fnd::Error::posix(code, what + ": " + std::strerror(code));
}

}  // namespace

std::unique_ptr<UploadFile> UploadFile::create(std::shared_ptr<const DocumentRoot> root,
                                               const std::string& finalPath, fnd::Error* error) {
    auto place = root ? root->placeOf(finalPath) : std::nullopt;
    if (!place) {
        // A null root reports ENOENT; a root with no folder for the path reports the current
        // errno.
        if (error) *error = posixError(root ? errno : ENOENT, "no folder for " + finalPath);
        return nullptr;
    }
    // O_EXCL makes a taken name fail with EEXIST instead of opening that file; up to 100 fresh
    // names are tried, and any other error stops at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = DocumentRoot::newUploadTemporaryName();
        const int fd = ::openat(place->folder.get(), name.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::fchmod(fd, 0644);  // whatever the process's mask
            DocumentRoot::markTemporary(fd, true);
            return std::unique_ptr<UploadFile>(
                new UploadFile(std::move(*place), std::move(name), fd));
        }
        if (errno != EEXIST) break;
    }
    if (error) *error = posixError(errno, "cannot create a file beside " + finalPath);
    return nullptr;
}

UploadFile::UploadFile(DocumentRoot::Place place, std::string temporaryName, int fd)
    : place_(std::move(place)), temporaryName_(std::move(temporaryName)), handle_(fd) {}

UploadFile::~UploadFile() {
    // After a successful commit the temporary name no longer exists; otherwise this discards the
    // partial content. The unlink result is ignored.
    if (!committed_) ::unlinkat(place_.folder.get(), temporaryName_.c_str(), 0);
}

void UploadFile::write(std::span<const std::uint8_t> data) {
    // After the first failure later data is dropped, so length_ counts only the bytes of
    // successful writes.
    if (writeError_) return;
    writeError_ = handle_.writeData(data);
    if (!writeError_) length_ += std::int64_t(data.size());
}

void UploadFile::keepDeadProperties() const {
    const int folder = place_.folder.get();
    const FileDescriptor existing(
        ::openat(folder, place_.name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    const FileDescriptor replacement(
        ::openat(folder, temporaryName_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (existing && replacement) copyDeadProperties(existing.get(), replacement.get());
}

std::optional<fnd::Error> UploadFile::commit(bool replaceExisting, bool* replaced) {
    // The file stays temporary and marked; the destructor removes it.
    if (writeError_) return writeError_;
    // Under its final name it is an ordinary file, whatever it is renamed to later.
    DocumentRoot::markTemporary(handle_.fileDescriptor(), false);
    if (auto error = handle_.closeFile()) return error;
    const int folder = place_.folder.get();
    // A new name first, so that "replaced" is what really happened, not what a look before
    // the upload saw.
    bool gaveWay = false;
    // RENAME_NOREPLACE checks and renames in one step: EEXIST means something stood at the final
    // name at that moment.
    int result =
        ::renameat2(folder, temporaryName_.c_str(), folder, place_.name.c_str(), RENAME_NOREPLACE);
    if (result != 0 && errno == EEXIST && replaceExisting) {
        // Properties are copied while the old file still holds the final name. Without
        // replaceExisting, EEXIST falls through to the error below.
        keepDeadProperties();
        result = ::renameat2(folder, temporaryName_.c_str(), folder, place_.name.c_str(), 0);
        gaveWay = result == 0;
    }
    // committed_ stays false, so the destructor unlinks the temporary file.
    if (result != 0) return posixError(errno, "cannot put the file at " + place_.name);
    committed_ = true;
    if (replaced) *replaced = gaveWay;
    return std::nullopt;
}

}  // namespace platform::net
