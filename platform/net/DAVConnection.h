#pragma once
// The embedded server's WebDAV connection (classes 1 and 2): OPTIONS, PROPFIND of depth 0 and
// 1 (streamed), PROPPATCH, GET, HEAD, PUT, DELETE, MKCOL, COPY, MOVE, LOCK and UNLOCK on the
// files below the document root, with write locks that are enforced (DAVLocks.h) and the "If"
// field. Clients' own properties are dead properties of the item (DAVProperties.h); the ones
// the server keeps itself are refused (403) and the whole PROPPATCH with them.
//
// Paths from the request target and the Destination field are decoded exactly once and opened
// beneath the document root by the kernel (DocumentRoot); anything else is 403. The root itself
// is never deleted, moved or overwritten; a COPY or MOVE onto itself, into itself or onto one of
// its ancestors is refused before anything changes, and a Destination on another server is 502.
// An item that a COPY or MOVE replaces gives way only once its successor is complete. A PUT
// body goes to a temporary file beside its target and is renamed into place only when
// complete; a PUT that will be refused is answered before its body is taken.
//
// Threads: as every connection, on its own thread; the lock table is shared.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/DAVLocks.h"
#include "platform/net/DAVProperties.h"
#include "platform/net/HTTPConnection.h"
#include "platform/net/UploadFile.h"

namespace platform::net {

class DAVConnection : public HTTPConnection {
  public:
    explicit DAVConnection(HTTPServerConfig config) : HTTPConnection(std::move(config)) {}

    bool supportsMethod(const std::string& method, const std::string& path) override;
    bool expectsRequestBodyFromMethod(const std::string& method, const std::string& path) override;
    void prepareForBodyWithSize(std::int64_t contentLength) override;
    std::shared_ptr<HTTPResponse> refusalBeforeBody() override;
    bool mayTakeLong(const std::string& method, const std::string& path) override;
    void processBodyData(std::span<const std::uint8_t> data) override;
    std::shared_ptr<HTTPResponse> httpResponseForMethodURI(const std::string& method,
                                                           const std::string& path) override;
    void requestDidEnd(bool completed) override;

  protected:
    // Bytes of the current request's body received so far.
    std::int64_t requestBodyLength() const { return bodyLength_; }
    // The path below the document root (DocumentRoot's form, "" for the root) that a request
    // target or a Destination's path names; nullopt when it does not decode or leads outside.
    std::optional<std::string> resourcePath(std::string_view target) const;
    // Whether a request target or a Destination's path can only name a folder ("/a/", "/a/.").
    static bool targetNamesFolder(std::string_view target);

  private:
    std::shared_ptr<HTTPResponse> getResponse(const std::string& path);
    std::shared_ptr<HTTPResponse> putResponse();
    std::shared_ptr<HTTPResponse> deleteResponse(const std::string& path);
    std::shared_ptr<HTTPResponse> mkcolResponse(const std::string& path);
    std::shared_ptr<HTTPResponse> copyOrMoveResponse(const std::string& path, bool move);
    std::shared_ptr<HTTPResponse> propfindResponse(const std::string& path);
    std::shared_ptr<HTTPResponse> proppatchResponse(const std::string& path);
    std::shared_ptr<HTTPResponse> lockResponse(const std::string& path);
    std::shared_ptr<HTTPResponse> unlockResponse(const std::string& path);
    void preparePut();
    std::string hrefForPath(const std::string& path, bool isFolder) const;
    DeadProperties deadProperties(const std::string& path) const;
    FileDescriptor rootFolder() const;

    // What the request changes: items (and the membership of their folders), whole trees, and
    // the properties of items (not their folders' membership).
    struct Changes {
        std::vector<std::string> items = {};
        std::vector<std::string> trees = {};
        std::vector<std::string> properties = {};
    };
    // The status that refuses the request for its "If" field (412) or for locks whose tokens
    // it did not submit (423); nullopt when it may go on.
    std::optional<int> conditionRefusal(const std::string& path, const Changes& changes);

    const DocumentRoot& root() const { return *config().root; }
    DAVLockTable& locks() const { return *config().locks; }

    // The current request's body: PUT streams into `upload_`; other bodies are kept here.
    std::unique_ptr<UploadFile> upload_;
    std::optional<int> putRefusal_;  // the status that answers a PUT that cannot be stored
    bool putPrepared_ = false;
    std::string body_;
    std::int64_t bodyLength_ = 0;
};

}  // namespace platform::net
