#include "downloads/DownloadBody.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "downloads/DownloadFiles.h"
#include "platform/foundation/FileHandle.h"

namespace corvanella {

namespace fnd = platform::fnd;

namespace {

// Bytes handed to the file system at once: a larger write makes it gather larger runs of free
// memory for the file's cache, which costs more than the extra calls.
constexpr std::size_t kWriteSlice = 64 << 10;

std::optional<fnd::Error> writeInSlices(fnd::FileHandle& handle,
                                        std::span<const std::uint8_t> bytes) {
    for (std::size_t offset = 0; offset < bytes.size(); offset += kWriteSlice) {
        if (auto failure = handle.writeData(
                bytes.subspan(offset, std::min(kWriteSlice, bytes.size() - offset))))
            return failure;
    }
    return std::nullopt;
}

}  // namespace

DownloadBody::DownloadBody(std::shared_ptr<fnd::FileHandle> handle, std::string path,
                           std::size_t threshold)
    : handle_(std::move(handle)), path_(std::move(path)), threshold_(threshold) {
    buffer_.reserve(threshold_);
}

// The network thread.
fnd::URLBodyProgress DownloadBody::take(std::span<const std::uint8_t> bytes) {
    std::lock_guard lock(mutex_);
    fnd::URLBodyProgress progress;
    if (!handle_ || stopped_) return progress;
    taken_ += static_cast<std::int64_t>(bytes.size());
    progress.length = static_cast<std::int64_t>(bytes.size());
    if (buffer_.size() + bytes.size() <= threshold_) {
        buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
        progress.held = static_cast<std::int64_t>(buffer_.size());
        return progress;
    }
    if (!regularFileSize(path_)) {
        stopped_ = fileWentMissing_ = true;
        buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
        progress.held = static_cast<std::int64_t>(buffer_.size());
        progress.failure = fnd::Error::posix(ENOENT, "The download file is gone.");
        return progress;
    }
    // The piece that passes the threshold goes out with the buffer, without being copied.
    auto failure = writeInSlices(*handle_, buffer_);
    if (!failure) failure = writeInSlices(*handle_, bytes);
    buffer_.clear();
    if (failure) {
        // Nothing more is written: the file keeps the bytes before the failure.
        stopped_ = true;
        progress.failure = std::move(failure);
    } else {
        progress.stores = 1;
    }
    return progress;
}

DownloadBody::Rest DownloadBody::close() {
    std::lock_guard lock(mutex_);
    handle_.reset();
    Rest rest{std::exchange(buffer_, {}), taken_, fileWentMissing_};
    return rest;
}

}  // namespace corvanella
