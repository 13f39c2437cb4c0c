#include "platform/net/DAVConnection.h"

#include <array>
#include <random>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Path.h"
#include "platform/net/DAVXML.h"

namespace platform::net {

namespace {

using fnd::FileManager;

constexpr std::size_t kMaximumXMLBody = 1024 * 1024;
constexpr const char* kMethods =
    "OPTIONS, GET, HEAD, PUT, DELETE, PROPFIND, MKCOL, COPY, MOVE, LOCK, UNLOCK";

std::shared_ptr<HTTPResponse> status(int code) {
    return std::make_shared<HTTPResponse>(code);
}

std::shared_ptr<HTTPResponse> xmlReply(std::string body, int code) {
    auto response = std::make_shared<HTTPDataResponse>(std::move(body), code);
    response->headers().set("Content-Type", "application/xml; charset=utf-8");
    return response;
}

bool isFolder(const std::string& path) {
    bool folder = false;
    return FileManager::fileExistsAtPath(path, &folder) && folder;
}

bool exists(const std::string& path) {
    // A dangling link is still something a rename would replace.
    return FileManager::attributesOfItemAtPath(path).has_value();
}

int statusForError(const fnd::Error& error) {
    if (error.code == ENOSPC || error.code == EDQUOT) return 507;
    if (error.code == ENOENT || error.code == ENOTDIR) return 409;
    return 403;
}

std::string lockToken() {
    std::random_device random;
    std::array<std::uint32_t, 4> words{random(), random(), random(), random()};
    char text[64];
    std::snprintf(text, sizeof text, "opaquelocktoken:%08x-%04x-4%03x-%04x-%04x%08x", words[0],
                  words[1] >> 16, words[1] & 0xFFF, (words[2] >> 16 & 0x3FFF) | 0x8000,
                  words[2] & 0xFFFF, words[3]);
    return text;
}

}  // namespace

bool DAVConnection::supportsMethod(const std::string& method, const std::string&) {
    for (const char* known : {"GET", "HEAD", "PUT", "DELETE", "OPTIONS", "PROPFIND", "MKCOL",
                              "MOVE", "COPY", "LOCK", "UNLOCK"})
        if (method == known) return true;
    return false;
}

bool DAVConnection::expectsRequestBodyFromMethod(const std::string& method, const std::string&) {
    if (method == "PUT" || method == "LOCK") return true;
    if (method == "PROPFIND" || method == "MKCOL")
        return request().headers.contains("Content-Length");
    return false;
}

void DAVConnection::prepareForBodyWithSize(std::int64_t) {
    if (request().method == "PUT") preparePut();
}

void DAVConnection::processBodyData(std::span<const std::uint8_t> data) {
    bodyLength_ += std::int64_t(data.size());
    if (upload_) {
        upload_->write(data);
        return;
    }
    if (request().method != "PUT" && body_.size() <= kMaximumXMLBody)
        body_.append(reinterpret_cast<const char*>(data.data()), data.size());
}

void DAVConnection::requestDidEnd(bool) {
    upload_.reset();  // an unfinished PUT leaves nothing behind
    putRefusal_.reset();
    putReplaces_ = putPrepared_ = false;
    body_.clear();
    bodyLength_ = 0;
}

std::optional<std::string> DAVConnection::resourcePath(std::string_view target) const {
    const auto decoded = decodedPathOfTarget(target);
    if (!decoded || decoded->find('\0') != std::string::npos) return std::nullopt;
    const std::string& root = config().documentRoot;
    std::string path = fnd::standardizingPath(root + "/" + *decoded);
    if (path != fnd::standardizingPath(root) && !fnd::isPathInside(root, path)) return std::nullopt;
    return path;
}

std::string DAVConnection::hrefForPath(const std::string& path, bool folder) const {
    const std::string root = fnd::standardizingPath(config().documentRoot);
    std::string relative = path.size() > root.size() ? path.substr(root.size() + 1) : "";
    std::string href = "/" + percentEscapedPath(relative);
    if (folder && href.back() != '/') href += '/';
    return href;
}

std::shared_ptr<HTTPResponse> DAVConnection::httpResponseForMethodURI(const std::string& method,
                                                                      const std::string& uri) {
    if (method == "OPTIONS") {
        auto response = status(200);
        response->headers().set("DAV", "1, 2");
        response->headers().set("Allow", kMethods);
        response->headers().set("MS-Author-Via", "DAV");
        return response;
    }
    if (method == "PUT") return putResponse();
    const auto path = resourcePath(uri);
    if (!path) return status(403);
    if (method == "GET" || method == "HEAD") return getResponse(*path);
    if (method == "DELETE") return deleteResponse(*path);
    if (method == "MKCOL") return mkcolResponse(*path);
    if (method == "COPY" || method == "MOVE") return copyOrMoveResponse(*path, method == "MOVE");
    if (method == "PROPFIND") return propfindResponse(*path);
    if (method == "LOCK") return lockResponse(*path);
    if (method == "UNLOCK") return status(request().headers.contains("Lock-Token") ? 204 : 400);
    return status(405);
}

std::shared_ptr<HTTPResponse> DAVConnection::getResponse(const std::string& path) {
    if (!isFolder(path)) return HTTPFileResponse::responseWithFilePath(path);
    for (const char* index : {"index.html", "index.htm"})
        if (auto response = HTTPFileResponse::responseWithFilePath(path + "/" + index))
            return response;
    return nullptr;
}

void DAVConnection::preparePut() {
    putPrepared_ = true;
    const auto path = resourcePath(request().uri);
    if (!path || *path == fnd::standardizingPath(config().documentRoot)) {
        putRefusal_ = 403;
        return;
    }
    if (isFolder(*path)) {
        putRefusal_ = 405;
        return;
    }
    if (!isFolder(fnd::stringByDeletingLastPathComponent(*path))) {
        putRefusal_ = 409;
        return;
    }
    putReplaces_ = exists(*path);
    fnd::Error error;
    upload_ = UploadFile::create(*path, &error);
    if (!upload_) putRefusal_ = statusForError(error);
}

std::shared_ptr<HTTPResponse> DAVConnection::putResponse() {
    if (!putPrepared_) preparePut();  // a PUT without a body stores an empty file
    if (putRefusal_) return status(*putRefusal_);
    if (const auto error = upload_->commit(true)) return status(statusForError(*error));
    upload_.reset();
    return status(putReplaces_ ? 204 : 201);
}

std::shared_ptr<HTTPResponse> DAVConnection::deleteResponse(const std::string& path) {
    if (path == fnd::standardizingPath(config().documentRoot)) return status(403);
    if (!exists(path)) return status(404);
    fnd::Error error;
    if (!FileManager::removeItemAtPath(path, &error)) return status(statusForError(error));
    return status(204);
}

std::shared_ptr<HTTPResponse> DAVConnection::mkcolResponse(const std::string& path) {
    if (bodyLength_ > 0) return status(415);
    if (exists(path)) return status(405);
    if (!isFolder(fnd::stringByDeletingLastPathComponent(path))) return status(409);
    fnd::Error error;
    if (!FileManager::createDirectoryAtPath(path, false, &error))
        return status(statusForError(error));
    return status(201);
}

std::shared_ptr<HTTPResponse> DAVConnection::copyOrMoveResponse(const std::string& path,
                                                                bool move) {
    const std::string root = fnd::standardizingPath(config().documentRoot);
    if (!exists(path)) return status(404);
    if (move && path == root) return status(403);
    const auto destinationField = request().headers.value("Destination");
    if (!destinationField) return status(400);
    // The Destination is an absolute URI or an absolute path; only its path counts.
    std::string_view destinationTarget = *destinationField;
    if (const std::size_t scheme = destinationTarget.find("://");
        scheme != std::string_view::npos) {
        const std::size_t slash = destinationTarget.find('/', scheme + 3);
        destinationTarget = slash == std::string_view::npos ? "/" : destinationTarget.substr(slash);
    }
    const auto destination = resourcePath(destinationTarget);
    if (!destination || *destination == root || *destination == path ||
        fnd::isPathInside(path, *destination))
        return status(403);
    const std::string depth = request().headers.value("Depth").value_or("infinity");
    const bool folder = isFolder(path);
    if (folder && depth != "infinity" && (move || depth != "0")) return status(400);
    if (!isFolder(fnd::stringByDeletingLastPathComponent(*destination))) return status(409);
    const bool replaces = exists(*destination);
    if (replaces) {
        if (request().headers.value("Overwrite").value_or("T") == "F") return status(412);
        fnd::Error error;
        if (!FileManager::removeItemAtPath(*destination, &error))
            return status(statusForError(error));
    }
    fnd::Error error;
    const bool done = move ? FileManager::moveItemAtPath(path, *destination, &error)
                      : folder && depth == "0"
                          ? FileManager::createDirectoryAtPath(*destination, false, &error)
                          : FileManager::copyItemAtPath(path, *destination, &error);
    if (!done) return status(statusForError(error));
    return status(replaces ? 204 : 201);
}

std::shared_ptr<HTTPResponse> DAVConnection::propfindResponse(const std::string& path) {
    const std::string depth = request().headers.value("Depth").value_or("infinity");
    if (depth != "0" && depth != "1") return xmlReply(errorBody("propfind-finite-depth"), 403);
    if (body_.size() > kMaximumXMLBody) return status(413);
    const auto propfind = parsePropfindRequest(body_);
    if (!propfind) return status(400);
    const auto attributes = FileManager::attributesOfItemAtPath(path);
    if (!attributes) return status(404);
    const bool folder = attributes->type == fnd::FileAttributes::Type::Directory;
    MultistatusWriter writer;
    writer.addResource(hrefForPath(path, folder), *attributes, *propfind);
    if (folder && depth == "1") {
        for (const auto& name : FileManager::contentsOfDirectoryAtPath(path)) {
            const std::string child = path + "/" + name;
            const auto childAttributes = FileManager::attributesOfItemAtPath(child);
            if (!childAttributes) continue;
            writer.addResource(
                hrefForPath(child, childAttributes->type == fnd::FileAttributes::Type::Directory),
                *childAttributes, *propfind);
        }
    }
    return xmlReply(writer.finish(), 207);
}

std::shared_ptr<HTTPResponse> DAVConnection::lockResponse(const std::string& path) {
    if (body_.size() > kMaximumXMLBody) return status(413);
    if (!body_.empty() && !isAcceptableXML(body_)) return status(400);
    int code = 200;
    if (!exists(path)) {
        // Locking an unmapped name makes an empty file there.
        if (!isFolder(fnd::stringByDeletingLastPathComponent(path))) return status(409);
        auto upload = UploadFile::create(path);
        if (!upload || upload->commit(false)) return status(409);
        code = 201;
    }
    std::string token = lockToken();
    // A refresh names its lock in the If field: "(<opaquelocktoken:...>)".
    if (body_.empty()) {
        const std::string field = request().headers.value("If").value_or("");
        const std::size_t open = field.find('<');
        const std::size_t close = field.find('>', open);
        if (open != std::string::npos && close != std::string::npos)
            token = field.substr(open + 1, close - open - 1);
    }
    const std::string depth =
        request().headers.value("Depth").value_or("infinity") == "0" ? "0" : "infinity";
    auto response =
        xmlReply(lockDiscoveryBody(hrefForPath(path, isFolder(path)), token, depth), code);
    response->headers().set("Lock-Token", "<" + token + ">");
    return response;
}

}  // namespace platform::net
