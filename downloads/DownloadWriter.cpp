/*
 * Runs one writer thread per download, which drains a queue of buffer batches into the file
 * handle. write and flush on the caller's thread, and run on the writer's thread, share the queue,
 * the queued byte count, the writing flag and the stored failure under one mutex; changed_ wakes
 * whichever side is waiting.
 */
#include "downloads/DownloadWriter.h"

#include "platform/foundation/FileHandle.h"

namespace corvanella {

namespace fnd = platform::fnd;

namespace {

std::int64_t byteCount(const DownloadWriter::Pieces& pieces) {
    std::int64_t bytes = 0;
    for (const auto& piece : pieces) bytes += static_cast<std::int64_t>(piece.size());
    return bytes;
}

}  // namespace

DownloadWriter::DownloadWriter(std::shared_ptr<fnd::FileHandle> handle)
    : handle_(std::move(handle)), thread_([this] { run(); }) {}

DownloadWriter::~DownloadWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

std::optional<fnd::Error> DownloadWriter::write(Pieces pieces) {
    std::unique_lock lock(mutex_);
    // Waits only while more than kMostQueued (8 << 20 = 8388608) bytes are queued. The check comes
    // before adding, so one batch can take the total past the limit.
    changed_.wait(lock, [this] { return queuedBytes_ <= kMostQueued || failure_; });
    if (failure_) return takeFailure();
    queuedBytes_ += byteCount(pieces);
    queue_.push_back(std::move(pieces));
    changed_.notify_all();
    return std::nullopt;
}

std::optional<fnd::Error> DownloadWriter::flush() {
    std::unique_lock lock(mutex_);
    // writing_ covers the batch already taken off the queue, so an empty queue alone does not mean
    // the bytes are on disk.
    changed_.wait(lock, [this] { return queue_.empty() && !writing_; });
    return takeFailure();
}

std::optional<fnd::Error> DownloadWriter::takeFailure() {
    auto failure = std::move(failure_);
    failure_.reset();
    return failure;
}

// The writer's thread.
void DownloadWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !queue_.empty() || stopping_; });
        if (queue_.empty()) return;  // stopping, with nothing left to write
        Pieces pieces = std::move(queue_.front());
        queue_.pop_front();
        writing_ = true;
        // This is read under the lock. Once a failure is stored, later batches are dropped
        // unwritten but are still subtracted from queuedBytes_ below.
        const bool failed = failure_.has_value();
        lock.unlock();
        std::optional<fnd::Error> failure;
        // After a failure nothing more is written: the file keeps the bytes before it.
        for (const auto& piece : pieces) {
            if (failed || failure) break;
            failure = handle_->writeData(piece);
        }
        lock.lock();
        writing_ = false;
        queuedBytes_ -= byteCount(pieces);
        if (failure && !failure_) failure_ = std::move(failure);
        changed_.notify_all();
    }
}

}  // namespace corvanella
