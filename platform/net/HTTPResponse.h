#pragma once
// Replies that a connection hands to the embedded server: a status and header fields, with a
// body held in memory or streamed from an open file. The server answers single byte ranges of
// file replies itself, so a connection never deals with "Range".

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/foundation/Date.h"
#include "platform/net/DocumentRoot.h"
#include "platform/net/HTTPMessage.h"

namespace platform::net {

class HTTPResponse {
  public:
    explicit HTTPResponse(int status = 200) : status_(status) {}
    virtual ~HTTPResponse() = default;

    int status() const { return status_; }
    void setStatus(int status) { status_ = status; }
    HeaderFields& headers() { return headers_; }
    const HeaderFields& headers() const { return headers_; }

  private:
    int status_;
    HeaderFields headers_;
};

// A body held in memory (pages, XML replies, error texts).
class HTTPDataResponse : public HTTPResponse {
  public:
    explicit HTTPDataResponse(std::string body, int status = 200)
        : HTTPResponse(status), body_(std::move(body)) {}
    const std::string& body() const { return body_; }

  private:
    std::string body_;
};

// A body made piece by piece while the client reads it, so that a long listing never lies
// whole in memory: each call of the producer appends the next piece and answers false once
// there is nothing more. The producer runs on the connection's thread.
class HTTPStreamResponse : public HTTPResponse {
  public:
    using Producer = std::function<bool(std::string& piece)>;
    explicit HTTPStreamResponse(Producer producer, int status = 200)
        : HTTPResponse(status), producer_(std::move(producer)) {}
    bool appendNextPiece(std::string& piece) { return producer_(piece); }

  private:
    Producer producer_;
};

// A regular file opened for reading; the descriptor is closed when the last owner goes.
class OpenedFile {
  public:
    // nullopt when `path` cannot be opened or is no regular file.
    static std::optional<OpenedFile> open(const std::string& path);
    // Takes over `fd`, already open for reading; `path` names it in replies.
    static std::optional<OpenedFile> adopt(int fd, std::string path);
    // `path` below `root`, opened through it with one open and one status. When it is no
    // regular file, `reason` (if given) tells why: EISDIR for a folder, ENOENT when nothing is
    // there, another errno for anything else.
    static std::optional<OpenedFile> openBelowRoot(const DocumentRoot& root,
                                                   const std::string& path, int* reason = nullptr);
    OpenedFile(OpenedFile&& other) noexcept;
    OpenedFile& operator=(OpenedFile&&) = delete;
    ~OpenedFile();

    const std::string& path() const { return path_; }
    int fileDescriptor() const { return fd_; }  // -1 once released
    // Hands the descriptor over to whoever closes it next.
    int releaseDescriptor() { return std::exchange(fd_, -1); }
    std::uint64_t length() const { return length_; }
    fnd::Date modificationDate() const { return modificationDate_; }

  private:
    static std::optional<OpenedFile> adoptChecked(int fd, std::string path, int* reason);
    OpenedFile(std::string path, int fd, std::uint64_t length, fnd::Date modificationDate)
        : path_(std::move(path)), fd_(fd), length_(length), modificationDate_(modificationDate) {}
    std::string path_;
    int fd_ = -1;
    std::uint64_t length_ = 0;
    fnd::Date modificationDate_;
};

// A file streamed from its descriptor as the client reads it, whole or as the byte
// range the request asked for.
class HTTPFileResponse : public HTTPResponse {
  public:
    // nullptr when the file cannot be opened.
    static std::shared_ptr<HTTPFileResponse> responseWithFilePath(const std::string& path);
    // `path` below `root`, opened by it; nullptr when it cannot be.
    static std::shared_ptr<HTTPFileResponse> responseWithFileBelowRoot(const DocumentRoot& root,
                                                                       const std::string& path);
    explicit HTTPFileResponse(OpenedFile file) : file_(std::move(file)) {}
    const OpenedFile& file() const { return file_; }
    OpenedFile& file() { return file_; }
    const std::string& filePath() const { return file_.path(); }

  private:
    OpenedFile file_;
};

}  // namespace platform::net
