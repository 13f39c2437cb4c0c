#include "transfer/wifi/WebServerConnection.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Path.h"
#include "platform/foundation/Strings.h"
#include "transfer/wifi/AsyncFileResponse.h"

namespace corvanella {

namespace fnd = platform::fnd;
namespace net = platform::net;

namespace {

constexpr std::string_view kDownloadMarker = "<download>";
constexpr std::string_view kDeleteMarker = "<del>";

// The fifteen lines of the page, joined by line feeds.
constexpr std::string_view kRedirectPage =
    "<html> \n"
    "  <head> \n"
    "    <script> \n"
    "    \n"
    "      function onLoad() {\n"
    "        var elem = document.getElementById(\"redirect\");\n"
    "        window.location.href = elem.href;\n"
    "      }\n"
    "    \n"
    "    </script> \n"
    "  </head> \n"
    "  <body onload=\"onLoad()\"> \n"
    "    <a style=\"display:none;\" id=\"redirect\" href=\"%@\">This is the link</a> \n"
    "  </body> \n"
    "</html>";

// The request target split at its first "?", each side decoded once.
struct DecodedTarget {
    std::string path;
    std::optional<std::string> query;
};

std::optional<DecodedTarget> decodeTarget(std::string_view target) {
    const std::size_t mark = target.find('?');
    auto path = fnd::stringByReplacingPercentEscapes(target.substr(0, mark));
    if (!path) return std::nullopt;
    DecodedTarget decoded{std::move(*path), std::nullopt};
    if (mark != std::string_view::npos) {
        decoded.query = fnd::stringByReplacingPercentEscapes(target.substr(mark + 1));
        if (!decoded.query) return std::nullopt;
    }
    return decoded;
}

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// `text` ends with "/" + marker: the marker is the command of a "?" that follows.
bool endsWithCommand(std::string_view path, std::string_view marker) {
    return endsWith(path, marker) && path.size() > marker.size() &&
           path[path.size() - marker.size() - 1] == '/';
}

}  // namespace

std::shared_ptr<net::HTTPResponse> WebServerConnection::httpResponseForMethodURI(
    const std::string& method, const std::string& path) {
    fnd::logLine(fnd::formatString("httpResponseForURI: method:%@ path:%@", {method, path}));
    const auto target = decodeTarget(path);
    if (!target) return std::make_shared<net::HTTPDataResponse>("Bad Request", 400);

    std::string lookupPath = target->path;
    bool downloadFlag = false;
    if (target->query && endsWithCommand(target->path, kDownloadMarker)) {
        lookupPath =
            target->path.substr(0, target->path.size() - kDownloadMarker.size()) + *target->query;
        downloadFlag = true;
    } else if (target->query && endsWithCommand(target->path, kDeleteMarker)) {
        return deleteCommand(target->path.substr(0, target->path.size() - kDeleteMarker.size()),
                             *target->query);
    }

    if (const auto filePath = filePathForURI(lookupPath)) {
        bool isFolder = false;
        if (fnd::FileManager::fileExistsAtPath(*filePath, &isFolder) && isFolder) {
            // A folder named without its closing "/": its listing address.
            auto response = std::make_shared<net::HTTPResponse>(301);
            response->headers().set("Location", net::percentEscapedPath(lookupPath) + "/");
            return response;
        }
        return AsyncFileResponse::initWithFilePathDownload(*filePath, downloadFlag);
    }
    auto page = std::make_shared<net::HTTPDataResponse>(createBrowseableIndex(lookupPath));
    page->headers().set("Content-Type", "text/html; charset=utf-8");
    return page;
}

// `folderPart` is the decoded path up to and including the "/" before the command.
std::shared_ptr<net::HTTPResponse> WebServerConnection::deleteCommand(const std::string& folderPart,
                                                                      const std::string& name) {
    const std::string listingAddress = net::percentEscapedPath(folderPart);
    const auto folder = pathUnderRoot(folderPart);
    const auto itemPath = folder ? fnd::childPath(*folder, name) : std::nullopt;
    if (!itemPath) return redirectPage(listingAddress);
    if (!fnd::FileManager::removeItemAtPath(*itemPath)) return redirectPage(listingAddress);

    const std::string root = fnd::standardizingPath(config().documentRoot);
    const std::string relativeFolder = *folder == root ? "" : folder->substr(root.size() + 1);
    fnd::NotificationCenter::defaultCenter().postNotificationName(
        "FileDeleted", fnd::Value::Array{relativeFolder, name});
    return redirectPage(listingAddress);
}

std::shared_ptr<net::HTTPResponse> WebServerConnection::redirectPage(std::string_view target) {
    // The page is ASCII: bytes outside it are percent-escaped, existing escapes stay.
    const std::string address =
        fnd::stringByEscapingHTML(fnd::stringByAddingPercentEscapes(target));
    auto page =
        std::make_shared<net::HTTPDataResponse>(fnd::formatString(kRedirectPage, {address}));
    page->headers().set("Content-Type", "text/html");
    return page;
}

std::optional<std::string> WebServerConnection::pathUnderRoot(std::string_view folder) const {
    const std::string root = fnd::standardizingPath(config().documentRoot);
    if (root.empty()) return std::nullopt;
    const std::string path = fnd::standardizingPath(root + "/" + std::string(folder));
    if (path != root && !fnd::isPathInside(root, path)) return std::nullopt;
    return path;
}

std::optional<std::string> WebServerConnection::filePathForURI(std::string_view path) const {
    if (config().documentRoot.empty()) return std::nullopt;
    while (path.size() > 1 && path.front() == '/') path.remove_prefix(1);
    if (path.empty() || path.back() == '/') return std::nullopt;
    const std::string root = fnd::standardizingPath(config().documentRoot);
    const std::string resolved = fnd::standardizingPath(root + "/" + std::string(path));
    if (fnd::FileManager::attributesOfItemAtPath(resolved))
        return fnd::isPathInside(root, resolved) ? std::optional(resolved) : std::nullopt;
    if (fnd::lowercaseString(fnd::pathExtension(path)) != "ico") return std::nullopt;
    const std::string name = fnd::lastPathComponent(path);
    return fnd::Bundle::mainBundle().pathForResource(fnd::stringByDeletingPathExtension(name),
                                                     fnd::pathExtension(name));
}

void WebServerConnection::preprocessResponse(const net::HTTPResponse& response,
                                             net::HeaderFields& replyHeaders, bool isRangeReply) {
    const auto* file = dynamic_cast<const AsyncFileResponse*>(&response);
    if (isRangeReply || !file || !file->download() || response.status() != 200) return;
    replyHeaders.set("Content-Disposition",
                     net::contentDispositionValue(fnd::lastPathComponent(file->filePath())));
    replyHeaders.set("Content-Description", "File Transfer");
    replyHeaders.set("Content-Type", "application/force-download");
}

}  // namespace corvanella
