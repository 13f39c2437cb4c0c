#pragma once
// The file server's web-page mode: every folder address is answered with the listing page of
// that folder under the document root, a file address with the file, and two commands ride in
// the request target: ".../<download>?NAME" serves NAME as a download and ".../<del>?NAME"
// deletes it and sends the browser back to the folder's listing. Only a GET (the page's link)
// changes anything; a HEAD is answered alike and deletes nothing.
//
// The request target's path and its query are each decoded exactly once; every path is read by
// components and opened beneath the document root by the kernel (DocumentRoot: no NUL or other
// control byte, no link followed, nothing outside), and names for the delete command must be
// one component. Values written into pages are HTML-escaped and links percent-escaped; the
// browser is only ever sent on to a path of this server.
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
    // The delete command, which may remove a whole folder.
    bool mayTakeLong(const std::string& method, const std::string& path) override;
    void preprocessResponse(const platform::net::HTTPResponse& response, int status,
                            platform::net::HeaderFields& replyHeaders) override;

    // The listing page of `folderPath` (the decoded request path, "/" for the top level).
    std::string createBrowseableIndex(const std::string& folderPath) const;
    // The same page a few rows at a time, as the reply streams it.
    platform::net::HTTPStreamResponse::Producer browseableIndexPieces(
        const std::string& folderPath) const;

  protected:
    // The page that sends the browser on to `target` (an address as the client sent it, or a
    // path; it is escaped here for the page).
    static std::shared_ptr<platform::net::HTTPResponse> redirectPage(std::string_view target);
    // The reply for the item a decoded request path names: the file, a redirect to the listing
    // address of a folder named without its closing "/", or for a missing ".ico" file the
    // application's resource of that name. nullopt when the path names nothing to send (a
    // path ending in "/", anything outside the root).
    std::optional<std::shared_ptr<platform::net::HTTPResponse>> itemResponseForURI(
        std::string_view path, bool downloadFlag) const;
    // The served folder; null when the server has none.
    const platform::net::DocumentRoot* root() const { return config().root.get(); }

  private:
    // Only a GET removes the item.
    std::shared_ptr<platform::net::HTTPResponse> deleteCommand(const std::string& method,
                                                               const std::string& folderPart,
                                                               const std::string& name);
};

}  // namespace corvanella
