#pragma once
// The embedded server's WebDAV connection (class 1, with the write locks of class 2 answered
// but not enforced): OPTIONS, PROPFIND of depth 0 and 1, GET, HEAD, PUT, DELETE, MKCOL, COPY,
// MOVE, LOCK and UNLOCK on the files below the document root.
//
// Paths from the request target and the Destination field are decoded exactly once and must
// lie, by components, under the document root (403 otherwise); the root itself is never
// deleted, moved or overwritten. A PUT body goes to a temporary file beside its target and is
// renamed into place only when complete.
//
// Threads: as every connection, on its own thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/net/HTTPConnection.h"
#include "platform/net/UploadFile.h"

namespace platform::net {

class DAVConnection : public HTTPConnection {
  public:
    explicit DAVConnection(HTTPServerConfig config) : HTTPConnection(std::move(config)) {}

    bool supportsMethod(const std::string& method, const std::string& path) override;
    bool expectsRequestBodyFromMethod(const std::string& method, const std::string& path) override;
    void prepareForBodyWithSize(std::int64_t contentLength) override;
    void processBodyData(std::span<const std::uint8_t> data) override;
    std::shared_ptr<HTTPResponse> httpResponseForMethodURI(const std::string& method,
                                                           const std::string& path) override;
    void requestDidEnd(bool completed) override;

  protected:
    // Bytes of the current request's body received so far.
    std::int64_t requestBodyLength() const { return bodyLength_; }
    // The absolute path a request target (or a Destination's path) names under the document
    // root; nullopt when it does not decode or leads outside.
    std::optional<std::string> resourcePath(std::string_view target) const;

  private:
    std::shared_ptr<HTTPResponse> getResponse(const std::string& path);
    std::shared_ptr<HTTPResponse> putResponse();
    std::shared_ptr<HTTPResponse> deleteResponse(const std::string& path);
    std::shared_ptr<HTTPResponse> mkcolResponse(const std::string& path);
    std::shared_ptr<HTTPResponse> copyOrMoveResponse(const std::string& path, bool move);
    std::shared_ptr<HTTPResponse> propfindResponse(const std::string& path);
    std::shared_ptr<HTTPResponse> lockResponse(const std::string& path);
    void preparePut();
    std::string hrefForPath(const std::string& path, bool isFolder) const;

    // The current request's body: PUT streams into `upload_`; other bodies are kept here.
    std::unique_ptr<UploadFile> upload_;
    std::optional<int> putRefusal_;  // the status that answers a PUT that cannot be stored
    bool putReplaces_ = false;
    bool putPrepared_ = false;
    std::string body_;
    std::int64_t bodyLength_ = 0;
};

}  // namespace platform::net
