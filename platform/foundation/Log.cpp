/*
 * Writes log lines to standard error through one background writer thread. logLine escapes a line
 * and queues it on the shared LogWriter. The thread takes everything queued as one batch and
 * writes it outside the lock, so callers only wait for the mutex. An atexit hook drains the queue
 * within a time bound, then switches the writer to writing each new line directly.
 */
#include "platform/foundation/Log.h"

#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace platform::fnd {

namespace {

constexpr std::string_view kHexDigits = "0123456789abcdef";

std::string hexByte(unsigned char byte) {
    return {kHexDigits[byte >> 4], kHexDigits[byte & 0xf]};
}

}  // namespace

std::string escapedLogLine(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    std::string out;
    out.reserve(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto byte = static_cast<unsigned char>(line[i]);
        if (byte == '\n') {
            out += "\\n";
        } else if (byte == '\r') {
            out += "\\r";
        } else if (byte == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7f) {
            out += "\\x" + hexByte(byte);
        } else if (byte == 0xc2 && i + 1 < line.size() &&
                   static_cast<unsigned char>(line[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(line[i + 1]) <= 0x9f) {
            out += "\\u00" + hexByte(static_cast<unsigned char>(line[++i]));
        } else {
            // Every other byte, including non-ASCII and malformed UTF-8, passes through unchanged.
            out += static_cast<char>(byte);
        }
    }
    return out;
}

namespace {

// Lines wait here for a writer thread of their own, so that a standard error that is slow or
// stopped (a full pipe, a paused terminal) never holds the thread that logs: past the bound,
// lines are dropped and counted. At exit what waits is written, for a bounded time.
class LogWriter {
  public:
    static LogWriter& shared() {
        static LogWriter* writer = new LogWriter();  // never destroyed: logging goes on at exit
        return *writer;
    }

    // Waits until what is queued now has been written, at most kExitBound.
    void flush() {
        std::unique_lock guard(mutex_);
        drained_.wait_for(guard, kExitBound,
                          [&] { return lines_.empty() && dropped_ == 0 && !writing_; });
    }

    void add(std::string text) {
        std::lock_guard guard(mutex_);
        if (closing_) {
            // After the exit drain there is no queue to wait on, so the line is written at once
            // while the mutex is held, which keeps lines in order.
            write(text);
            return;
        }
        // A line that would push the queue past 1 MiB is dropped whole and only counted.
        if (pendingBytes_ + text.size() > kMostPendingBytes) {
            ++dropped_;
            return;
        }
        pendingBytes_ += text.size();
        lines_.push_back(std::move(text));
        wake_.notify_one();
    }

  private:
    static constexpr std::size_t kMostPendingBytes = 1024 * 1024;
    static constexpr auto kExitBound = std::chrono::seconds(2);

    LogWriter() {
        std::thread([this] { run(); }).detach();
        std::atexit([] { shared().drain(); });
    }

    void run() {
        std::unique_lock guard(mutex_);
        for (;;) {
            wake_.wait(guard, [&] { return !lines_.empty() || dropped_ > 0; });
            std::string batch;
            while (!lines_.empty()) {
                batch += lines_.front();
                pendingBytes_ -= lines_.front().size();
                lines_.pop_front();
            }
            if (dropped_ > 0)
                batch += "corvanella: " + std::to_string(std::exchange(dropped_, 0)) +
                         " log line(s) dropped: standard error was not taking them\n";
            // writing_ keeps flush from returning while a batch is off the queue but not yet
            // written.
            writing_ = true;
            guard.unlock();
            write(batch);
            guard.lock();
            writing_ = false;
            drained_.notify_all();
        }
    }

    void drain() {
        flush();
        std::lock_guard guard(mutex_);
        closing_ = true;
    }

    static void write(const std::string& text) {
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t written = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
            if (written < 0 && errno == EINTR) continue;
            // Any other error, or a write of zero bytes, abandons the rest of the text without
            // retrying.
            if (written <= 0) return;
            done += std::size_t(written);
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable drained_;
    std::deque<std::string> lines_;
    std::size_t pendingBytes_ = 0;
    std::size_t dropped_ = 0;
    bool writing_ = false;
    bool closing_ = false;
};

}  // namespace

void logLine(std::string_view line) {
    LogWriter::shared().add("corvanella: " + escapedLogLine(line) + "\n");
}

void flushLog() {
    LogWriter::shared().flush();
}

}  // namespace platform::fnd
