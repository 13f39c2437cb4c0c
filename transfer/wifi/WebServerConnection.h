#pragma once
// The file server's web-page mode: every folder address is answered with the listing page of
// that folder under the document root, a file address with the file, and two commands ride in
// the request target: ".../<download>?NAME" serves NAME as a download and ".../<del>?NAME"
// deletes it and sends the browser back to the folder's listing.
//
// The request target's path and its query are each decoded exactly once; every path is checked
// by components to lie under the document root, and names for the delete command must be one
// component. Values written into pages are HTML-escaped and links percent-escaped.
//
// Threads: the connection's own thread; "FileDeleted" is posted there.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/net/HTTPConnection.h"

namespace corvanella {

class WebServerConnection : public platform::net::HTTPConnection {
  public:
    explicit WebServerConnection(platform::net::HTTPServerConfig config)
        : HTTPConnection(std::move(config)) {}

    std::shared_ptr<platform::net::HTTPResponse> httpResponseForMethodURI(
        const std::string& method, const std::string& path) override;
    void preprocessResponse(const platform::net::HTTPResponse& response,
                            platform::net::HeaderFields& replyHeaders, bool isRangeReply) override;

    // The listing page of `folderPath` (the decoded request path, "/" for the top level).
    std::string createBrowseableIndex(const std::string& folderPath) const;

  protected:
    // The page that sends the browser on to `target` (an address as the client sent it, or a
    // path; it is escaped here for the page).
    static std::shared_ptr<platform::net::HTTPResponse> redirectPage(std::string_view target);
    // The absolute path under the document root of a decoded request path; nullopt for a path
    // ending in "/" and for anything outside the root. Missing ".ico" files come from the
    // application's resources.
    std::optional<std::string> filePathForURI(std::string_view path) const;
    // The absolute path a decoded, Documents-relative path names, when it lies under the root
    // (the root itself included).
    std::optional<std::string> pathUnderRoot(std::string_view folder) const;

  private:
    std::shared_ptr<platform::net::HTTPResponse> deleteCommand(const std::string& folderPart,
                                                               const std::string& name);
};

}  // namespace corvanella
