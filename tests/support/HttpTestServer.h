#pragma once
// A loopback HTTP/1.1 server for tests: it listens on 127.0.0.1 at a port the system chooses,
// from construction to destruction, and answers each path with the reply registered for it
// (404 for any other path). Replies can honour byte ranges, stream a body of unknown length,
// trickle it at a set rate, cut it short or hold it until the test lets it go, so downloads,
// resumes and failures are tested against a real socket.
//
// Threads: the server answers on its own threads (one per connection); every method is safe
// from any thread. The destructor lets held bodies go (their connections are closed) and
// returns once every connection has ended, so a test never outlives its server's threads.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvanella::test {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// What one path answers. Build with a factory, then adjust with the chainable setters:
//   HttpReply::bytes(data, "application/zip").header("Content-Disposition", "...").withRanges()
class HttpReply {
  public:
    // 200 with `body`; no Content-Type header when `contentType` is empty.
    static HttpReply bytes(std::string body, std::string contentType = {});
    // 200 with the file's contents, read when the request arrives.
    static HttpReply file(std::filesystem::path path, std::string contentType = {});
    // 301 or 302 (or another 3xx) to `location`, a path on this server or any URL.
    static HttpReply redirect(std::string location, int status = 302);
    // A fixed status with a short text body (401, 404, 416, 500 ...).
    static HttpReply status(int code, std::string body = {});

    // Adds a response header as given (e.g. WWW-Authenticate, Accept-Ranges: none).
    HttpReply& header(std::string name, std::string value);
    // Honours one "Range: bytes=" range: 206 with Content-Range, or 416 with "bytes */total"
    // when it lies past the end. Several ranges get the whole body. Adds Accept-Ranges: bytes
    // unless a header sets Accept-Ranges.
    HttpReply& withRanges();
    // Every answer is a 206 for at most `bytes` bytes from the range's start (from the first
    // byte when the request asks for no range), so the client must ask again for the rest.
    HttpReply& rangesOfAtMost(std::int64_t bytes);
    // No Content-Length: the body goes out chunked.
    HttpReply& chunked();
    // At most `bytesPerSecond` body bytes a second.
    HttpReply& throttle(std::int64_t bytesPerSecond);
    // The connection closes after `bytes` body bytes, short of the announced length.
    HttpReply& cutAfter(std::int64_t bytes);
    // The body stops after `bytes` bytes until releaseStalls() or the server stops. Called
    // again with a later point, the body stops there too until the next releaseStalls().
    HttpReply& stallAfter(std::int64_t bytes);
    // A request without this exact Authorization value gets 401 with the challenge as its
    // WWW-Authenticate header (e.g. "Basic realm=\"r\"").
    HttpReply& requireAuthorization(std::string authorization, std::string challenge);

  private:
    friend class HttpTestServer;
    int status_ = 200;
    HttpHeaders headers_;
    std::string body_;
    std::filesystem::path file_;
    bool ranges_ = false;
    std::optional<std::int64_t> longestRange_;
    bool chunked_ = false;
    std::int64_t bytesPerSecond_ = 0;
    std::optional<std::int64_t> cutAfter_;
    std::vector<std::int64_t> stallPoints_;
    std::optional<std::string> authorization_;
    std::string challenge_;
};

// One request as the server received it.
struct RecordedRequest {
    std::string method;
    std::string target;   // as sent on the request line: path and query, still escaped
    HttpHeaders headers;  // in the order received, values exactly as sent
    std::string body;

    // The first header of that name, compared without case.
    std::optional<std::string> header(std::string_view name) const;
};

class HttpTestServer {
  public:
    HttpTestServer();
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    std::uint16_t port() const;
    // "http://127.0.0.1:<port>" followed by `path`.
    std::string url(std::string_view path = "/") const;

    // Answers requests whose path (the target without its query) equals `path`; replaces an
    // earlier reply for that path.
    void route(std::string path, HttpReply reply);
    // Lets every held body go on past its next stall point, and bodies that reach that point
    // later too.
    void releaseStalls();

    // Requests whose headers and body have arrived, in order.
    std::vector<RecordedRequest> requests() const;
    // The last request for `path` (target without query); empty when there was none.
    std::optional<RecordedRequest> lastRequest(std::string_view path) const;
    // TCP connections accepted so far.
    int connectionCount() const;
    // Body bytes handed to the sockets so far, over all responses.
    std::int64_t bodyBytesSent() const;

    struct State;

  private:
    std::shared_ptr<State> state_;
};

}  // namespace corvanella::test
