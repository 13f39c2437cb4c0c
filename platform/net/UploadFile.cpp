#include "platform/net/UploadFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/foundation/Path.h"

namespace platform::net {

std::unique_ptr<UploadFile> UploadFile::create(std::string finalPath, fnd::Error* error) {
    // Hidden, so that listings made meanwhile do not offer it as a file of the user's.
    std::string temporaryPath = fnd::stringByAppendingPathComponent(
        fnd::stringByDeletingLastPathComponent(finalPath), ".upload-XXXXXX");
    const int fd = ::mkostemp(temporaryPath.data(), O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = fnd::Error::posix(errno, "cannot create a file beside " + finalPath);
        return nullptr;
    }
    ::fchmod(fd, 0644);
    return std::unique_ptr<UploadFile>(
        new UploadFile(std::move(finalPath), std::move(temporaryPath), fd));
}

UploadFile::UploadFile(std::string finalPath, std::string temporaryPath, int fd)
    : finalPath_(std::move(finalPath)), temporaryPath_(std::move(temporaryPath)), handle_(fd) {}

UploadFile::~UploadFile() {
    if (!committed_) ::unlink(temporaryPath_.c_str());
}

void UploadFile::write(std::span<const std::uint8_t> data) {
    if (writeError_) return;
    writeError_ = handle_.writeData(data);
    if (!writeError_) length_ += std::int64_t(data.size());
}

std::optional<fnd::Error> UploadFile::commit(bool replaceExisting) {
    if (writeError_) return writeError_;
    if (auto error = handle_.closeFile()) return error;
    const int result = replaceExisting ? std::rename(temporaryPath_.c_str(), finalPath_.c_str())
                                       : ::renameat2(AT_FDCWD, temporaryPath_.c_str(), AT_FDCWD,
                                                     finalPath_.c_str(), RENAME_NOREPLACE);
    if (result != 0) return fnd::Error::posix(errno, "cannot put the file at " + finalPath_);
    committed_ = true;
    return std::nullopt;
}

}  // namespace platform::net
