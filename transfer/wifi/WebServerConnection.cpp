#include "transfer/wifi/WebServerConnection.h"

#include <cerrno>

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

// The delete command is a link of the listing page, which the browser follows with GET; every
// other method that reaches it (HEAD) is answered without deleting.
bool deletes(std::string_view method) {
    return method == "GET";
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
        return deleteCommand(method,
                             target->path.substr(0, target->path.size() - kDeleteMarker.size()),
                             *target->query);
    }

    if (auto item = itemResponseForURI(lookupPath, downloadFlag)) return *item;
    auto page = std::make_shared<net::HTTPStreamResponse>(browseableIndexPieces(lookupPath));
    page->headers().set("Content-Type", "text/html; charset=utf-8");
    return page;
}

bool WebServerConnection::mayTakeLong(const std::string& method, const std::string& path) {
    const auto target = decodeTarget(path);
    return deletes(method) && target && target->query &&
           endsWithCommand(target->path, kDeleteMarker);
}

// `folderPart` is the decoded path up to and including the "/" before the command.
std::shared_ptr<net::HTTPResponse> WebServerConnection::deleteCommand(const std::string& method,
                                                                      const std::string& folderPart,
                                                                      const std::string& name) {
    const auto listing = redirectPage(net::percentEscapedPath(folderPart));
    // A HEAD (a link checker, a prefetch) gets the same reply and changes nothing.
    if (!deletes(method)) return listing;
    const auto folder = net::DocumentRoot::relativePath(folderPart);
    if (!root() || !folder || fnd::safePathComponent(name) != name) return listing;
    const std::string item = folder->empty() ? name : *folder + "/" + name;
    if (!net::DocumentRoot::relativePath(item) || !root()->removeItem(item)) return listing;
    fnd::NotificationCenter::defaultCenter().postNotificationName("FileDeleted",
                                                                  fnd::Value::Array{*folder, name});
    return listing;
}

std::shared_ptr<net::HTTPResponse> WebServerConnection::redirectPage(std::string_view target) {
    // Only a path of this server: "//host/..." (or "/\host", which browsers read alike) would
    // send the browser elsewhere.
    while (!target.empty() && (target.front() == '/' || target.front() == '\\'))
        target.remove_prefix(1);
    std::string local = "/";
    for (const char c : target) {
        if (c == '\\')
            local += "%5C";
        else
            local += c;
    }
    // The page is ASCII: bytes outside it are percent-escaped, existing escapes stay.
    const std::string address = fnd::stringByEscapingHTML(fnd::stringByAddingPercentEscapes(local));
    auto page =
        std::make_shared<net::HTTPDataResponse>(fnd::formatString(kRedirectPage, {address}));
    page->headers().set("Content-Type", "text/html");
    return page;
}

std::optional<std::shared_ptr<net::HTTPResponse>> WebServerConnection::itemResponseForURI(
    std::string_view path, bool downloadFlag) const {
    if (!root()) return std::nullopt;
    while (path.size() > 1 && path.front() == '/') path.remove_prefix(1);
    if (path.empty() || path.back() == '/') return std::nullopt;
    const auto relative = net::DocumentRoot::relativePath(path);
    if (!relative || relative->empty()) return std::nullopt;
    int reason = 0;
    if (auto file = net::OpenedFile::openBelowRoot(*root(), *relative, &reason))
        return std::make_shared<AsyncFileResponse>(std::move(*file), downloadFlag);
    if (reason == EISDIR) {
        // A folder named without its closing "/": its listing address.
        auto response = std::make_shared<net::HTTPResponse>(301);
        response->headers().set("Location", "/" + net::percentEscapedPath(*relative) + "/");
        return response;
    }
    // A link or anything else that cannot be opened beneath the root: not found.
    if (reason != ENOENT) return std::shared_ptr<net::HTTPResponse>();
    if (fnd::lowercaseString(fnd::pathExtension(path)) != "ico") return std::nullopt;
    const std::string name = fnd::lastPathComponent(path);
    const auto resource = fnd::Bundle::mainBundle().pathForResource(
        fnd::stringByDeletingPathExtension(name), fnd::pathExtension(name));
    if (!resource) return std::nullopt;
    return AsyncFileResponse::initWithFilePathDownload(*resource, downloadFlag);
}

void WebServerConnection::preprocessResponse(const net::HTTPResponse& response, int status,
                                             net::HeaderFields& replyHeaders) {
    // Only a whole file: never a 206 or 416 that the server made for a "Range" field.
    const auto* file = dynamic_cast<const AsyncFileResponse*>(&response);
    if (!file || !file->download() || status != 200) return;
    replyHeaders.set("Content-Disposition",
                     net::contentDispositionValue(fnd::lastPathComponent(file->filePath())));
    replyHeaders.set("Content-Description", "File Transfer");
    replyHeaders.set("Content-Type", "application/force-download");
}

}  // namespace corvanella
