#include "downloads/DownloadBody.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "downloads/DownloadFiles.h"
#include "core/filestore/FileManager.h"
#include "platform/foundation/FileHandle.h"
#include "platform/foundation/Path.h"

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
    : handle_(std::move(handle)),
      path_(std::move(path)),
      threshold_(threshold),
      reserve_(fnd::stringByDeletingLastPathComponent(path_)) {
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
    const auto written = static_cast<std::int64_t>(buffer_.size() + bytes.size());
    auto failure = writeInSlices(*handle_, buffer_);
    if (!failure) failure = writeInSlices(*handle_, bytes);
    buffer_.clear();
    if (!failure) {
        progress.stores = 1;
        if (!reserve_.wrote(written)) failure = diskReserveReachedError();
    }
    // Nothing more is written after a failure: the file keeps the bytes before it.
    if (failure) {
        stopped_ = true;
        progress.failure = std::move(failure);
    }
    return progress;
}

fnd::Error DownloadBody::diskReserveReachedError() {
    return fnd::Error::posix(
        ENOSPC, "There is not enough free space: the download stopped to keep " +
                    FileManager::convertBytesToString(kDiskReserve) + " free on the disk.");
}

DownloadBody::Rest DownloadBody::close() {
    std::lock_guard lock(mutex_);
    handle_.reset();
    Rest rest{std::exchange(buffer_, {}), taken_, fileWentMissing_};
    return rest;
}

}  // namespace corvanella
