#pragma once
// The cloud client's HTTPS transport: one request to a cloud service's API, sent through libcurl
// on the client's own network thread, its reply handed back on the main run loop.
//
// Bodies stream: a request body can be read from a slice of a local file, and the body of a
// successful download reply is written straight into a local file, so a transfer of any size
// holds no more than curl's buffers in memory. Every other reply body is kept in memory, up to
// a bound (a larger one fails as a bad server response).
//
// Rules: https only, on redirects too; the peer's certificate is always checked, against the
// system's authorities or against the CA file the request names; the timeout is idle time (no
// byte for that long), never a cap on a whole transfer. Header values are never logged.
//
// Threads: start and cancel belong to the main thread, and progress and completion run there.
// After cancel() nothing more is called. The network thread runs every transfer of the client
// through one curl multi handle, so connections to a service are kept and reused.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Error.h"
#include "platform/foundation/URLRequest.h"

namespace platform::services {

struct CloudHTTPRequest {
    // A part of a local file sent as the body.
    struct FileSlice {
        std::string path;
        std::int64_t offset = 0;
        std::int64_t length = 0;
    };
    // Where the body of a 200 or 206 reply goes: a 200 rewrites the file from its start; a 206
    // must begin at `offset`, and the file continues there.
    struct FileTarget {
        std::string path;
        std::int64_t offset = 0;
    };

    std::string method = "GET";
    std::string url;
    // Sent as given. No Content-Type is sent unless one is set here.
    fnd::HTTPHeaderFields headers;
    std::string body;
    std::optional<FileSlice> bodyFromFile;  // replaces `body`
    std::optional<FileTarget> downloadToFile;
    bool followRedirects = false;
    // Whether curl may send the body again by itself (on a fresh connection when a kept one
    // turns out dead). A piece that the service may have taken in part must not be: its
    // failure is reported instead.
    bool mayResendBody = true;
    // The authorities to trust instead of the system's (a PEM file); empty: the system's.
    std::string caFile;
    double timeoutInterval = 60;
};

struct CloudHTTPResponse {
    long statusCode = 0;
    fnd::HTTPHeaderFields headers;  // of the final reply
    std::string body;               // empty when it went to the file
    std::int64_t fileOffset = 0;    // where this reply's bytes begin in the target file
    std::int64_t fileBytes = 0;     // bytes this reply wrote to the target file

    // The first field of that name, compared without case.
    std::optional<std::string> header(std::string_view name) const;
    bool isSuccess() const { return statusCode >= 200 && statusCode < 300; }
};

// A decimal count without sign as HTTP fields write it; nullopt for anything else.
std::optional<std::int64_t> parseDecimalCount(std::string_view text);

// "bytes first-last/total" of a Content-Range field; total -1 for "*".
struct ContentRange {
    std::int64_t first = 0;
    std::int64_t last = 0;
    std::int64_t total = -1;
};
std::optional<ContentRange> parseContentRange(std::string_view value);

class CloudHTTPTransfer {
  public:
    // Body bytes sent and received so far by this request, and the bytes the reply announced
    // (0 while unknown); at most ten calls a second.
    using Progress =
        std::function<void(std::int64_t sent, std::int64_t received, std::int64_t expected)>;
    // Exactly one of the two is given.
    using Completion = std::function<void(const CloudHTTPResponse*, const fnd::Error*)>;

    // Reply bodies kept in memory above this size fail the request.
    static constexpr std::size_t kLargestMemoryBody = 64u << 20;

    static std::shared_ptr<CloudHTTPTransfer> start(CloudHTTPRequest request, Progress progress,
                                                    Completion completion);
    ~CloudHTTPTransfer();

    void cancel();

    struct Job;
    explicit CloudHTTPTransfer(std::shared_ptr<Job> job) : job_(std::move(job)) {}

  private:
    std::shared_ptr<Job> job_;
};

}  // namespace platform::services
