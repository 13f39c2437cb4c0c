#pragma once
// The connection of the WebDAV mode: the platform's WebDAV handling, plus the announcements
// that let the Files screen follow changes made from a computer: "FileAdded" after a PUT whose
// body was larger than 1 MiB has been stored, "FileDeleted" after a DELETE has removed an item
// whose name does not begin with "." (the metadata files computers write beside their copies).
//
// Threads: the connection's own thread; the notifications are posted there.

#include "platform/net/DAVConnection.h"

namespace corvanella {

class WebDAVConnection : public platform::net::DAVConnection {
  public:
    explicit WebDAVConnection(platform::net::HTTPServerConfig config)
        : DAVConnection(std::move(config)) {}

    std::shared_ptr<platform::net::HTTPResponse> httpResponseForMethodURI(
        const std::string& method, const std::string& path) override;
};

}  // namespace corvanella
