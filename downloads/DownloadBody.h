#pragma once
// The body of one download request, taken on the network thread and written into the
// download's file through a buffer of just over 512 KiB, so that its bytes never wait for the
// main loop. Only counts, writes and failures go there (URLBodyProgress).
//
// A piece that makes the buffer hold more than the threshold is written with it; a buffer of
// exactly the threshold waits for the next piece. Before each write the file must still be at
// its path: one deleted, moved or renamed meanwhile stops the body (fileWentMissing) rather
// than filling a file nobody sees. The first failed write stops it too, and so does a write
// that reaches the disk's free-space reserve (DiskReserve.h): a download that never ends must
// not take the room the program needs for itself.
//
// Threads: take runs on the network thread; close, on the main thread, ends the taking and
// answers what is buffered. After close the file is the main thread's alone.

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "filemanager/DiskReserve.h"
#include "platform/foundation/URLConnection.h"
#include "platform/foundation/Value.h"

namespace platform::fnd {
class FileHandle;
}

namespace corvanella {

class DownloadBody : public platform::fnd::URLBodySink {
  public:
    // Writes at the handle's offset into the file at `path`.
    DownloadBody(std::shared_ptr<platform::fnd::FileHandle> handle, std::string path,
                 std::size_t threshold);

    platform::fnd::URLBodyProgress take(std::span<const std::uint8_t> bytes) override;

    struct Rest {
        platform::fnd::Value::Data buffered;  // received and not yet written
        std::int64_t taken = 0;               // every byte taken, written or not
        bool fileWentMissing = false;
    };
    // Takes nothing more, waiting for a write under way; answers what is left to the caller.
    Rest close();

    // The failure of a body stopped at the disk's reserve.
    static platform::fnd::Error diskReserveReachedError();

  private:
    std::mutex mutex_;
    std::shared_ptr<platform::fnd::FileHandle> handle_;  // none once closed
    std::string path_;
    std::size_t threshold_;
    platform::fnd::Value::Data buffer_;
    DiskReserveWatch reserve_;
    std::int64_t taken_ = 0;
    bool stopped_ = false;  // a write failed or the file went missing
    bool fileWentMissing_ = false;
};

}  // namespace corvanella
