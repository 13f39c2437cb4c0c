#pragma once
// Writes the buffers of one download into its file on a thread of its own, so that downloads
// running at once write their files in parallel and the main thread does not wait for the disk
// while bytes flow.
//
// The main thread hands over whole buffers (write) and, before it touches the file itself
// (truncates, closes or renames it, or reads its size), waits until all it handed over is on
// disk (flush). The first failed write stops the writing; it is answered by the next write or
// flush. At most kMostQueued bytes wait: a disk slower than the network makes write wait.
//
// Threads: write and flush are called from one thread (the main thread); the file is written
// on the writer's thread, which waits for nothing but the disk.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace platform::fnd {
class FileHandle;
}

namespace corvanella {

class DownloadWriter {
  public:
    using Pieces = std::vector<platform::fnd::Value::Data>;
    static constexpr std::int64_t kMostQueued = 8 << 20;

    explicit DownloadWriter(std::shared_ptr<platform::fnd::FileHandle> handle);
    // Writes what is queued, then ends the thread.
    ~DownloadWriter();
    DownloadWriter(const DownloadWriter&) = delete;
    DownloadWriter& operator=(const DownloadWriter&) = delete;

    const std::shared_ptr<platform::fnd::FileHandle>& handle() const { return handle_; }

    // Queues the pieces, in order after those queued before; answers a failure of an earlier
    // write instead (and queues nothing then).
    std::optional<platform::fnd::Error> write(Pieces pieces);
    // Waits until everything queued is written; answers the first failure since the last
    // answer.
    std::optional<platform::fnd::Error> flush();

  private:
    void run();
    std::optional<platform::fnd::Error> takeFailure();

    std::shared_ptr<platform::fnd::FileHandle> handle_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Pieces> queue_;
    std::int64_t queuedBytes_ = 0;
    bool writing_ = false;
    bool stopping_ = false;
    std::optional<platform::fnd::Error> failure_;
    std::thread thread_;
};

}  // namespace corvanella
