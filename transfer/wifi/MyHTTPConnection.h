#pragma once
// The connection of the web-page mode: the listing page's upload form arrives as a POST with a
// multipart body; each file part is stored in the folder its field names and the browser is
// sent back to the page it posted from. "/upload/..." addresses are served as plain files;
// everything else is the web-page behaviour of WebServerConnection.
//
// An upload never replaces an existing file (the part is dropped), is written under a
// temporary name and renamed into place only when its part is complete, and is not announced.
//
// Threads: the connection's own thread.

#include <memory>

#include "platform/net/MultipartFormDataParser.h"
#include "platform/net/UploadFile.h"
#include "transfer/wifi/WebServerConnection.h"

namespace corvanella {

class MyHTTPConnection : public WebServerConnection,
                         private platform::net::MultipartFormDataParserDelegate {
  public:
    explicit MyHTTPConnection(platform::net::HTTPServerConfig config)
        : WebServerConnection(std::move(config)) {}

    bool supportsMethod(const std::string& method, const std::string& path) override;
    bool expectsRequestBodyFromMethod(const std::string& method, const std::string& path) override;
    std::shared_ptr<platform::net::HTTPResponse> httpResponseForMethodURI(
        const std::string& method, const std::string& path) override;
    void prepareForBodyWithSize(std::int64_t contentLength) override;
    void processBodyData(std::span<const std::uint8_t> data) override;
    void requestDidEnd(bool completed) override;

  private:
    void processStartOfPartWithHeader(const platform::net::MultipartMessageHeader& header) override;
    void processContent(std::span<const std::uint8_t> data,
                        const platform::net::MultipartMessageHeader& header) override;
    void processEndOfPartWithHeader(const platform::net::MultipartMessageHeader& header) override;

    std::unique_ptr<platform::net::MultipartFormDataParser> parser;
    std::unique_ptr<platform::net::UploadFile> storeFile;
};

}  // namespace corvanella
