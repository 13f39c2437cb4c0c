/*
 * Hands out a folder's entries in batches of 256. The first batch is always read on the caller's
 * thread. Only when that batch comes back full does nextBatch try to take one of four process-wide
 * slots and start a thread that queues at most two batches ahead under the mutex; without a slot,
 * every later batch is read in place. The destructor sets stopping_, wakes the thread, joins it
 * and returns its slot.
 */
#include "platform/net/FolderReadAhead.h"

#include <atomic>
#include <utility>

namespace platform::net {

namespace {

constexpr std::size_t kBatchEntries = 256;
// Ahead of the batch being written: enough to keep the writer fed, little memory.
constexpr std::size_t kBatchesAhead = 2;
constexpr int kMostReadAheads = 4;
std::atomic<int> runningReadAheads{0};

bool takeReadAhead() {
    // When an exchange fails, `running` is reloaded, so the limit is checked again before each
    // retry, and a spurious failure just loops.
    int running = runningReadAheads.load();
    while (running < kMostReadAheads)
        if (runningReadAheads.compare_exchange_weak(running, running + 1)) return true;
    return false;
}

}  // namespace

FolderReadAhead::FolderReadAhead(DocumentRoot::FolderReader reader)
    : reader_(std::move(reader)), folder_(reader_.folderDescriptor()) {}

FolderReadAhead::~FolderReadAhead() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard guard(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
    runningReadAheads.fetch_sub(1);
}

std::vector<FolderReadAhead::Entry> FolderReadAhead::readBatch() {
    std::vector<Entry> batch;
    batch.reserve(kBatchEntries);
    while (batch.size() < kBatchEntries) {
        auto entry = reader_.next();
        if (!entry) break;
        batch.push_back(std::move(*entry));
    }
    return batch;
}

std::vector<FolderReadAhead::Entry> FolderReadAhead::nextBatch() {
    if (!started_ || inPlace_) {
        if (endReached_) return {};
        auto batch = readBatch();
        // A folder of exactly 256 entries fills the first batch, so the thread starts, reads an
        // empty batch, queues nothing and sets finished_; the next call then returns empty.
        endReached_ = batch.size() < kBatchEntries;
        if (!started_ && !endReached_) {
            started_ = true;
            inPlace_ = !takeReadAhead();
            if (!inPlace_) thread_ = std::thread([this] { readAhead(); });
        }
        return batch;
    }
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !batches_.empty() || finished_; });
    if (batches_.empty()) return {};
    auto batch = std::move(batches_.front());
    batches_.pop_front();
    lock.unlock();
    changed_.notify_all();
    return batch;
}

void FolderReadAhead::readAhead() {
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stopping_ || batches_.size() < kBatchesAhead; });
            if (stopping_) return;
        }
        // This read happens outside the lock, so nextBatch can take queued batches meanwhile.
        auto batch = readBatch();
        const bool last = batch.size() < kBatchEntries;
        {
            std::lock_guard guard(mutex_);
            if (!batch.empty()) batches_.push_back(std::move(batch));
            finished_ = last;
        }
        changed_.notify_all();
        if (last) return;
    }
}

}  // namespace platform::net
