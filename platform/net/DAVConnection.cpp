/*
 * Serves WebDAV requests against a document root. The connection reports which methods it knows
 * and which carry bodies. It keeps XML bodies up to a limit or streams a PUT straight into an
 * upload file, then httpResponseForMethodURI hands each method to one response builder. Each
 * builder that changes something first passes conditionRefusal, which evaluates the If field and
 * demands lock tokens for the locked resources it touches. PUT is judged before its body arrives
 * so a refusal can go out early, and requestDidEnd resets all per-request state.
 */
#include "platform/net/DAVConnection.h"

#include <fcntl.h>
#include <strings.h>

#include <algorithm>
#include <map>
#include <set>

#include "platform/foundation/Path.h"
#include "platform/net/DAVXML.h"
#include "platform/net/FolderReadAhead.h"

namespace platform::net {

namespace {

// Appending stops once the stored body exceeds 1 MiB, so an oversize body is seen as larger than
// the limit and answered 413 rather than parsed.
constexpr std::size_t kMaximumXMLBody = 1024 * 1024;
// The deepest a client may make the tree: deeper trees cost a descriptor per level to walk
// elsewhere (copies, the Files tab) and help no one.
constexpr std::size_t kDeepestPath = 128;
// Members written per call of the PROPFIND stream callback.
constexpr std::size_t kEntriesPerPiece = 64;
// Sent as OPTIONS's Allow header; it lists the same methods supportsMethod accepts.
constexpr const char* kMethods =
    "OPTIONS, GET, HEAD, PUT, DELETE, PROPFIND, PROPPATCH, MKCOL, COPY, MOVE, LOCK, UNLOCK";

std::shared_ptr<HTTPResponse> status(int code) {
    return std::make_shared<HTTPResponse>(code);
}

std::shared_ptr<HTTPDataResponse> xmlReply(std::string body, int code) {
    auto response = std::make_shared<HTTPDataResponse>(std::move(body), code);
    response->headers().set("Content-Type", "application/xml; charset=utf-8");
    return response;
}

// ENOSPC or EDQUOT become 507, a missing path component 409, and anything else 403.
int statusForError(const fnd::Error& error) {
    if (error.code == ENOSPC || error.code == EDQUOT) return 507;
    if (error.code == ENOENT || error.code == ENOTDIR) return 409;
    return 403;
}

// Paths are relative to the root with no leading slash: "a/b" gives "a", and a top-level "a" gives
// the root, "".
std::string parentOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

// Whether `path` is `ancestor` or lies below it.
bool isAtOrBelow(const std::string& path, const std::string& ancestor) {
    // The empty path is the root and so contains everything. "a/bc" is not below "a/b", because
    // the next character must be a slash.
    if (ancestor.empty() || path == ancestor) return true;
    return path.size() > ancestor.size() && path.starts_with(ancestor) &&
           path[ancestor.size()] == '/';
}

// The path of an absolute URI or an absolute path; nullopt for a URI of another server
// (`host` is the request's own "Host").
std::optional<std::string_view> localTarget(std::string_view target, std::string_view host) {
    if (target.starts_with("/")) return target;
    const std::size_t scheme = target.find("://");
    if (scheme == std::string_view::npos) return std::nullopt;
    const std::string_view name = target.substr(0, scheme);
    if (strncasecmp(name.data(), "http", name.size()) != 0 || name.size() != 4) return std::nullopt;
    const std::size_t slash = target.find('/', scheme + 3);
    const std::string_view authority = target.substr(
        scheme + 3, slash == std::string_view::npos ? target.npos : slash - scheme - 3);
    if (authority.size() != host.size() ||
        strncasecmp(authority.data(), host.data(), host.size()) != 0)
        return std::nullopt;
    return slash == std::string_view::npos ? std::string_view("/") : target.substr(slash);
}

// The path of an absolute URI or of an absolute path.
std::optional<std::string_view> pathOfURL(std::string_view url) {
    // Unlike localTarget, this checks neither scheme nor host, so an If resource tag naming
    // another server is still read as a local path.
    if (url.starts_with("/")) return url;
    const std::size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) return std::nullopt;
    const std::size_t slash = url.find('/', scheme + 3);
    return slash == std::string_view::npos ? std::string_view("/") : url.substr(slash);
}

}  // namespace

bool DAVConnection::supportsMethod(const std::string& method, const std::string&) {
    for (const char* known : {"GET", "HEAD", "PUT", "DELETE", "OPTIONS", "PROPFIND", "PROPPATCH",
                              "MKCOL", "MOVE", "COPY", "LOCK", "UNLOCK"})
        if (method == known) return true;
    return false;
}

bool DAVConnection::expectsRequestBodyFromMethod(const std::string& method, const std::string&) {
    if (method == "PUT" || method == "LOCK" || method == "PROPPATCH") return true;
    // PROPFIND and MKCOL take a body only when Content-Length announces one, so a request without
    // one is answered without waiting for a body.
    if (method == "PROPFIND" || method == "MKCOL")
        return request().headers.contains("Content-Length");
    return false;
}

void DAVConnection::prepareForBodyWithSize(std::int64_t) {
    // PUT is judged as soon as its headers are in, so refusalBeforeBody can answer before the body
    // is sent and an accepted body streams into upload_.
    if (request().method == "PUT") preparePut();
}

std::shared_ptr<HTTPResponse> DAVConnection::refusalBeforeBody() {
    if (request().method == "PUT" && putRefusal_) return status(*putRefusal_);
    return nullptr;
}

bool DAVConnection::mayTakeLong(const std::string& method, const std::string&) {
    return method == "COPY" || method == "MOVE" || method == "DELETE";
}

void DAVConnection::processBodyData(std::span<const std::uint8_t> data) {
    // Every byte is counted, even those not kept, so MKCOL sees any body at all.
    bodyLength_ += std::int64_t(data.size());
    if (upload_) {
        upload_->write(data);
        return;
    }
    // A refused PUT has no upload_, and its bytes are dropped rather than stored.
    if (request().method != "PUT" && body_.size() <= kMaximumXMLBody)
        body_.append(reinterpret_cast<const char*>(data.data()), data.size());
}

// Runs after each request, finished or not; clearing putPrepared_ and putRefusal_ keeps one PUT's
// verdict from carrying over to the next request on the connection.
void DAVConnection::requestDidEnd(bool) {
    upload_.reset();  // an unfinished PUT leaves nothing behind
    putRefusal_.reset();
    putPrepared_ = false;
    body_.clear();
    bodyLength_ = 0;
}

// nullopt when the target cannot be decoded or does not resolve under the root; most callers
// answer 403 for that.
std::optional<std::string> DAVConnection::resourcePath(std::string_view target) const {
    const auto decoded = decodedPathOfTarget(target);
    if (!decoded) return std::nullopt;
    return DocumentRoot::relativePath(*decoded);
}

bool DAVConnection::targetNamesFolder(std::string_view target) {
    const auto decoded = decodedPathOfTarget(target);
    return decoded && DocumentRoot::namesFolder(*decoded);
}

// Folders get exactly one trailing slash; the root, path "", gives "/".
std::string DAVConnection::hrefForPath(const std::string& path, bool folder) const {
    std::string href = "/" + percentEscapedPath(path);
    if (folder && href.back() != '/') href += '/';
    return href;
}

std::shared_ptr<HTTPResponse> DAVConnection::httpResponseForMethodURI(const std::string& method,
                                                                      const std::string& uri) {
    // OPTIONS needs no configured root and advertises class 1 and 2 compliance.
    if (method == "OPTIONS") {
        auto response = status(200);
        response->headers().set("DAV", "1, 2");
        response->headers().set("Allow", kMethods);
        response->headers().set("MS-Author-Via", "DAV");
        return response;
    }
    if (!config().root || !config().locks) return nullptr;
    // PUT needs no path here: preparePut already resolved and judged request().uri.
    if (method == "PUT") return putResponse();
    const auto path = resourcePath(uri);
    if (!path) return status(403);
    // MKCOL comes before the folder-address check because its target names a folder, and it
    // answers an existing item itself with 405.
    if (method == "MKCOL") return mkcolResponse(*path);
    // "/a.txt/" asks for a folder: the file a.txt is not it, and is neither read nor changed.
    if (targetNamesFolder(uri) && root().exists(*path) && !root().isFolder(*path))
        return status(404);
    if (method == "GET" || method == "HEAD") return getResponse(*path);
    if (method == "DELETE") return deleteResponse(*path);
    if (method == "COPY" || method == "MOVE") return copyOrMoveResponse(*path, method == "MOVE");
    if (method == "PROPFIND") return propfindResponse(*path);
    if (method == "PROPPATCH") return proppatchResponse(*path);
    if (method == "LOCK") return lockResponse(*path);
    if (method == "UNLOCK") return unlockResponse(*path);
    return status(405);
}

// Returns nullopt when the request may go ahead. It returns 400 for an unparsable If field and 412
// when no If list holds. It returns 423 when a sent lock token was wrong for a locked path, or a
// changed resource's lock got no token. A list holds when every condition on its resource has the
// required outcome: a token condition matches a lock covering the resource, and an entity tag
// matches the file's current tag.
std::optional<int> DAVConnection::conditionRefusal(const std::string& path,
                                                   const Changes& changes) {
    // Each resource's locks and entity tag are looked up once, whatever the field repeats: the
    // work stays linear in the field, whose size parseIfField bounds.
    std::map<std::string, std::vector<DAVLockKey>> covering;
    const auto keysOf = [&](const std::string& at) -> const std::vector<DAVLockKey>& {
        auto found = covering.find(at);
        if (found == covering.end()) found = covering.emplace(at, locks().keysCovering(at)).first;
        return found->second;
    };
    std::map<std::string, std::optional<std::string>> tags;
    // Folders and other non-regular items get no entity tag, so an entity-tag condition never
    // matches them.
    const auto tagOf = [&](const std::string& at) -> const std::optional<std::string>& {
        auto found = tags.find(at);
        if (found == tags.end()) {
            const auto attributes = root().attributes(at);
            std::optional<std::string> tag;
            if (attributes && attributes->type == fnd::FileAttributes::Type::Regular)
                tag = entityTag(attributes->size, attributes->modificationDate);
            found = tags.emplace(at, std::move(tag)).first;
        }
        return found->second;
    };
    const auto holdsToken = [](const std::vector<DAVLockKey>& keys, const std::string& token) {
        return std::any_of(keys.begin(), keys.end(),
                           [&](const DAVLockKey& key) { return key.token == token; });
    };
    // Only plain token conditions count as submitted; negated ones and entity tags give no
    // authority over a lock.
    std::set<std::string> submitted;
    if (const auto field = request().headers.value("If")) {
        const auto lists = parseIfField(*field);
        if (!lists) return 400;
        bool anyHolds = false;
        bool lockTokenSubmitted = false;
        bool submittedTokenMatches = false;
        for (const auto& list : *lists) {
            // A list without a resource tag applies to the request's own path; one whose tag
            // cannot be resolved never holds.
            std::optional<std::string> listPath = path;
            if (list.resourceTag) {
                const auto target = pathOfURL(*list.resourceTag);
                listPath = target ? resourcePath(*target) : std::nullopt;
            }
            bool holds = listPath.has_value();
            for (const auto& condition : list.conditions) {
                bool met = false;
                if (listPath && condition.isEntityTag)
                    met = tagOf(*listPath) == condition.value;
                else if (listPath)
                    met = holdsToken(keysOf(*listPath), condition.value);
                // Tokens starting with "DAV:", such as DAV:no-lock, still count as submitted but
                // are not lock tokens, so they never turn a 412 into a 423.
                if (!condition.isEntityTag && !condition.negated) {
                    submitted.insert(condition.value);
                    if (!condition.value.starts_with("DAV:")) {
                        lockTokenSubmitted = true;
                        submittedTokenMatches = submittedTokenMatches || met;
                    }
                }
                // met equal to negated means the condition failed: a plain one unmet, or a negated
                // one met.
                if (met == condition.negated) holds = false;
            }
            anyHolds = anyHolds || holds;
        }
        // 423 only when a real lock token was sent, none matched, and the path is locked; any
        // other failed If field gives 412.
        if (!anyHolds)
            return lockTokenSubmitted && !submittedTokenMatches && !keysOf(path).empty() ? 423
                                                                                         : 412;
    }
    // Each locked resource the request changes needs one of its locks' tokens: any one of
    // several shared locks will do.
    std::vector<std::vector<DAVLockKey>> needed;
    // For example, a PUT of "d/f" needs a token of a lock covering "d/f" and one of a lock
    // covering "d".
    for (const auto& item : changes.items) {
        needed.push_back(keysOf(item));
        // A folder's lock guards its membership too.
        if (!item.empty()) needed.push_back(keysOf(parentOf(item)));
    }
    // A property change needs a token of the resource's own locks, not of its folder's.
    for (const auto& item : changes.properties) needed.push_back(keysOf(item));
    // Within a changed tree, each lock root must be answered on its own: two locks rooted at
    // different places need two tokens, while shared locks on one root need one.
    for (const auto& tree : changes.trees) {
        std::map<std::string, std::vector<DAVLockKey>> byRoot;
        for (auto& key : locks().keysWithin(tree)) byRoot[key.root].push_back(std::move(key));
        for (auto& [lockRoot, keys] : byRoot) needed.push_back(std::move(keys));
    }
    // An empty key list means the resource is unlocked and needs no token.
    for (const auto& keys : needed)
        if (!keys.empty() && std::none_of(keys.begin(), keys.end(), [&](const DAVLockKey& key) {
                return submitted.contains(key.token);
            }))
            return 423;
    return std::nullopt;
}

// A file is sent as it is. A folder falls back to index.html, then index.htm, inside it. Anything
// else, or a folder with neither, gives nullptr.
std::shared_ptr<HTTPResponse> DAVConnection::getResponse(const std::string& path) {
    int reason = 0;
    if (auto file = OpenedFile::openBelowRoot(root(), path, &reason))
        return std::make_shared<HTTPFileResponse>(std::move(*file));
    if (reason != EISDIR) return nullptr;
    for (const char* index : {"index.html", "index.htm"})
        if (auto response = HTTPFileResponse::responseWithFileBelowRoot(
                root(), path.empty() ? std::string(index) : path + "/" + index))
            return response;
    return nullptr;
}

// Leaves exactly one of putRefusal_ or upload_ set. Path problems give 403, an existing folder
// 405, a folder address or missing parent 409. A failed condition gives its own code and a failed
// create the error's status.
void DAVConnection::preparePut() {
    putPrepared_ = true;
    if (!config().root || !config().locks) {
        putRefusal_ = 403;
        return;
    }
    const auto path = resourcePath(request().uri);
    // The root itself, or a path deeper than 128 levels, cannot be written.
    if (!path || path->empty() || DocumentRoot::depthOf(*path) > kDeepestPath) {
        putRefusal_ = 403;
        return;
    }
    if (root().isFolder(*path)) {
        putRefusal_ = 405;
        return;
    }
    // A folder's address never becomes a file, nor replaces one.
    if (targetNamesFolder(request().uri)) {
        putRefusal_ = 409;
        return;
    }
    if (!root().isFolder(parentOf(*path))) {
        putRefusal_ = 409;
        return;
    }
    // Only the target is listed as changed; through the item rule, its parent folder's locks are
    // checked too.
    if (const auto refusal = conditionRefusal(*path, {{*path}, {}})) {
        putRefusal_ = *refusal;
        return;
    }
    fnd::Error error;
    upload_ = UploadFile::create(config().root, *path, &error);
    if (!upload_) putRefusal_ = statusForError(error);
}

std::shared_ptr<HTTPResponse> DAVConnection::putResponse() {
    if (!putPrepared_) preparePut();  // a PUT without a body stores an empty file
    if (putRefusal_) return status(*putRefusal_);
    bool replaced = false;
    // commit(true, ...) may replace an existing file and reports whether it did: 204 for a
    // replacement, 201 for a new file.
    if (const auto error = upload_->commit(true, &replaced)) return status(statusForError(*error));
    upload_.reset();
    return status(replaced ? 204 : 201);
}

// The root cannot be deleted. The item and its whole tree must be free of locks whose token was
// not sent. After removal, locks within the path are dropped so none outlive what they covered.
std::shared_ptr<HTTPResponse> DAVConnection::deleteResponse(const std::string& path) {
    if (path.empty()) return status(403);
    if (!root().exists(path)) return status(404);
    if (const auto refusal = conditionRefusal(path, {{path}, {path}})) return status(*refusal);
    fnd::Error error;
    if (!root().removeItem(path, &error)) return status(statusForError(error));
    locks().removeWithin(path);
    return status(204);
}

std::shared_ptr<HTTPResponse> DAVConnection::mkcolResponse(const std::string& path) {
    // MKCOL with any body is refused as an unsupported media type.
    if (bodyLength_ > 0) return status(415);
    // Checked in order: existing item or root 405, missing parent 409, too deep 403.
    if (path.empty() || root().exists(path)) return status(405);
    if (!root().isFolder(parentOf(path))) return status(409);
    if (DocumentRoot::depthOf(path) > kDeepestPath) return status(403);
    if (const auto refusal = conditionRefusal(path, {{path}, {}})) return status(*refusal);
    fnd::Error error;
    if (!root().makeFolder(path, &error)) return status(statusForError(error));
    return status(201);
}

// Checks run before anything changes, in this order: existence, then the Destination field
// (missing 400, another server 502, unresolvable 403), then overlap and the folder-address shape.
// Depth, the parent, the depth limit, Overwrite and conditions come last.
std::shared_ptr<HTTPResponse> DAVConnection::copyOrMoveResponse(const std::string& path,
                                                                bool move) {
    if (!root().exists(path)) return status(404);
    if (move && path.empty()) return status(403);
    const auto destinationField = request().headers.value("Destination");
    if (!destinationField) return status(400);
    const auto destinationTarget =
        localTarget(*destinationField, request().headers.value("Host").value_or(""));
    if (!destinationTarget) return status(502);
    const auto destination = resourcePath(*destinationTarget);
    if (!destination) return status(403);
    // Onto itself, into itself or onto an ancestor: checked before anything is removed.
    if (destination->empty() || isAtOrBelow(*destination, path) || isAtOrBelow(path, *destination))
        return status(403);
    const bool folder = root().isFolder(path);
    // A folder's address ("/b/") never makes a file nor reaches one; an existing folder there
    // is replaced under the Overwrite rules below, as WebDAV clients expect.
    if (targetNamesFolder(*destinationTarget) &&
        (root().exists(*destination) ? !root().isFolder(*destination) : !folder))
        return status(409);
    const std::string depth = request().headers.value("Depth").value_or("infinity");
    // A folder copies only with Depth infinity or 0, and 0 copies the folder alone; a folder moves
    // only with infinity. Files ignore Depth.
    if (folder && depth != "infinity" && (move || depth != "0")) return status(400);
    if (!root().isFolder(parentOf(*destination))) return status(409);
    const std::size_t destinationDepth = DocumentRoot::depthOf(*destination);
    const std::size_t sourceDepth = DocumentRoot::depthOf(path);
    // When the destination lies two levels deeper than the source, the source tree is checked
    // against 126 so that no moved or copied item ends deeper than 128.
    if (destinationDepth > kDeepestPath ||
        (destinationDepth > sourceDepth &&
         root().reachesDeeperThan(path, kDeepestPath - (destinationDepth - sourceDepth))))
        return status(403);
    const bool replaces = root().exists(*destination);
    // Overwrite defaults to T; only an explicit F refuses an existing destination, with 412.
    if (replaces && request().headers.value("Overwrite").value_or("T") == "F") return status(412);
    // The destination is listed as changed; a move also changes the source item, and so its
    // parent's membership, and the whole source tree.
    Changes changes{{*destination}, {*destination}};
    if (move) {
        changes.items.push_back(path);
        changes.trees.push_back(path);
    }
    if (const auto refusal = conditionRefusal(path, changes)) return status(*refusal);
    const bool contents = !(folder && depth == "0");
    fnd::Error error;
    // A move onto an empty name uses RENAME_NOREPLACE, so anything created there since the
    // existence check makes it fail instead of being overwritten.
    const bool done =
        move ? (replaces ? root().replaceWithMove(path, *destination, &error)
                         : root().renameItem(path, *destination, RENAME_NOREPLACE, &error))
             : (replaces ? root().replaceWithCopy(path, *destination, contents, &error)
                         : root().copyItem(path, *destination, contents, &error));
    if (!done) return status(statusForError(error));
    // Locks go with what they covered: a moved source's and a replaced destination's locks are
    // dropped, while a copy leaves the source's locks in place.
    if (move) locks().removeWithin(path);
    if (replaces) locks().removeWithin(*destination);
    return status(replaces ? 204 : 201);
}

// Depth infinity, the default, is refused with propfind-finite-depth. The resource's own entry is
// written at once. With Depth 1 on a folder, the members are streamed by a callback that keeps all
// its state in a shared Listing.
std::shared_ptr<HTTPResponse> DAVConnection::propfindResponse(const std::string& path) {
    const std::string depth = request().headers.value("Depth").value_or("infinity");
    if (depth != "0" && depth != "1") return xmlReply(errorBody("propfind-finite-depth"), 403);
    if (body_.size() > kMaximumXMLBody) return status(413);
    const auto propfind = parsePropfindRequest(body_);
    if (!propfind) return status(400);
    const auto attributes = root().attributes(path);
    if (!attributes) return status(404);
    const bool folder = attributes->type == fnd::FileAttributes::Type::Directory;
    const bool needsDead = multistatus::needsDeadProperties(*propfind);
    // Dead properties are read only when the request asks for them.
    const DeadProperties dead = needsDead ? deadProperties(path) : DeadProperties{};
    std::string first = multistatus::head();
    multistatus::appendResource(first, hrefForPath(path, folder), *attributes, *propfind,
                                locks().locksCovering(path), dead);
    auto reader = folder && depth == "1" ? root().readFolder(path) : std::nullopt;
    // A file, or a folder at Depth 0, gets the whole reply in one body.
    if (!reader) return xmlReply(first + multistatus::tail(), 207);
    // The root folder's mark says whether any dead properties were ever written; without it no
    // member is asked for them.
    const bool membersNeedDead = needsDead && mayHoldDeadProperties(rootFolder().get());
    // Entries are read while the client takes the reply, a batch ahead of the one written.
    struct Listing {
        Listing(std::string first, DocumentRoot::FolderReader reader, PropfindRequest request,
                std::string path, std::string hrefPrefix)
            : first(std::move(first)),
              entries(std::move(reader)),
              request(std::move(request)),
              path(std::move(path)),
              hrefPrefix(std::move(hrefPrefix)) {}
        std::string first;
        FolderReadAhead entries;
        std::vector<FolderReadAhead::Entry> batch;
        std::size_t next = 0;
        PropfindRequest request;
        std::string path;
        std::string hrefPrefix;
        std::string child;  // the member's path, kept for its capacity
        std::string href;
    };
    // The request and paths are copied into the listing because the stream outlives this call.
    auto listing = std::make_shared<Listing>(std::move(first), std::move(*reader), *propfind, path,
                                             hrefForPath(path, true));
    // The callback reaches the lock table only through this copy of config().locks, not through
    // the connection.
    auto table = config().locks;
    auto response = std::make_shared<HTTPStreamResponse>(
        [listing, table, membersNeedDead](std::string& piece) {
            // The resource's own entry goes out with the first piece only.
            if (!listing->first.empty()) {
                piece += listing->first;
                listing->first = std::string();
            }
            // Each call writes up to 64 members and returns true for more. When the read-ahead
            // yields an empty batch, the tail closes the document and false ends the stream.
            for (std::size_t count = 0; count < kEntriesPerPiece; ++count) {
                if (listing->next == listing->batch.size()) {
                    listing->batch = listing->entries.nextBatch();
                    listing->next = 0;
                    if (listing->batch.empty()) {
                        piece += multistatus::tail();
                        return false;
                    }
                }
                const auto& entry = listing->batch[listing->next++];
                using Type = fnd::FileAttributes::Type;
                // Members with unreadable attributes, or that are neither files nor folders, are
                // left out but still count toward the 64.
                if (!entry.attributes || (entry.attributes->type != Type::Regular &&
                                          entry.attributes->type != Type::Directory))
                    continue;
                const bool isFolder = entry.attributes->type == Type::Directory;
                std::string& child = listing->child;
                // In folder "d", member "x" becomes "d/x"; in the root it is just "x".
                child.assign(listing->path);
                if (!child.empty()) child += '/';
                child += entry.name;
                std::string& href = listing->href;
                // The folder's escaped href plus the member's escaped name: "/d/" and "x y" give
                // "/d/x%20y".
                href.assign(listing->hrefPrefix);
                href += percentEscapedPath(entry.name);
                if (isFolder) href += '/';
                // A member shows the locks rooted at it; those it inherits are told once, on
                // the resource asked about, or every owner would repeat for every member.
                multistatus::appendResource(
                    piece, href, *entry.attributes, listing->request, table->locksAt(child),
                    membersNeedDead
                        ? deadPropertiesAt(listing->entries.folderDescriptor(), entry.name.c_str())
                        : DeadProperties{});
            }
            return true;
        },
        207);
    response->headers().set("Content-Type", "application/xml; charset=utf-8");
    return response;
}

// Opens the root folder itself, the empty path.
FileDescriptor DAVConnection::rootFolder() const {
    return root().openItem("", O_RDONLY | O_DIRECTORY);
}

// An item that cannot be opened reports no dead properties rather than an error; O_NONBLOCK keeps
// the open of a FIFO from waiting for a writer.
DeadProperties DAVConnection::deadProperties(const std::string& path) const {
    const FileDescriptor fd = root().openItem(path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    return fd ? readDeadProperties(fd.get()) : DeadProperties{};
}

std::shared_ptr<HTTPResponse> DAVConnection::proppatchResponse(const std::string& path) {
    if (body_.size() > kMaximumXMLBody) return status(413);
    const auto instructions = parsePropertyUpdate(body_);
    if (!instructions) return status(400);
    const auto attributes = root().attributes(path);
    if (!attributes) return status(404);
    // Checked as a property change on the path alone, so a lock on the parent folder does not
    // block it.
    if (const auto refusal = conditionRefusal(path, {{}, {}, {path}})) return status(*refusal);
    const FileDescriptor fd = root().openItem(path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (!fd) return status(403);
    // Every instruction in order, all or none: one refused property fails the others (424).
    DeadProperties properties = readDeadProperties(fd.get());
    std::vector<std::pair<PropertyName, int>> results;
    bool refused = false;
    for (const auto& instruction : *instructions) {
        const PropertyName& name = instruction.property.name;
        // A later instruction on the same name replaces the earlier result, so each name is
        // reported once, with its last outcome.
        std::erase_if(results, [&](const auto& result) { return result.first == name; });
        if (isProtectedProperty(name)) {
            results.emplace_back(name, 403);
            refused = true;
            continue;
        }
        results.emplace_back(name, 200);
        // Setting replaces any stored value of that name, and removing just erases it: setting a
        // and then removing a leaves no a, reported 200.
        std::erase_if(properties,
                      [&](const DeadProperty& property) { return property.name == name; });
        if (!instruction.remove) properties.push_back(instruction.property);
    }
    // Any protected property fails the whole update: nothing is written, and the others turn from
    // 200 to 424.
    int failure = refused ? 424 : 0;
    if (!refused) {
        // The root folder is marked before the write whenever properties remain, so PROPFIND's
        // member check will look; an empty set is written without marking.
        int error = properties.empty() ? 0 : markAsHoldingDeadProperties(rootFolder().get());
        if (!error) error = writeDeadProperties(fd.get(), properties);
        // Too large for the store or out of space gives 507, any other write error 403, and each
        // 200 takes that code.
        if (error) failure = error == E2BIG || error == ENOSPC || error == EDQUOT ? 507 : 403;
    }
    if (failure)
        for (auto& result : results)
            if (result.second == 200) result.second = failure;
    const bool folder = attributes->type == fnd::FileAttributes::Type::Directory;
    return xmlReply(multistatus::head() +
                        multistatus::propertyUpdateResult(hrefForPath(path, folder), results) +
                        multistatus::tail(),
                    207);
}

// A body of whitespace only asks for a refresh. The first plain If token that refresh accepts for
// this path returns its lock with 200. No such token gives 412, and a missing or unparsable If
// field gives 400. Any other body asks for a new lock.
std::shared_ptr<HTTPResponse> DAVConnection::lockResponse(const std::string& path) {
    if (body_.size() > kMaximumXMLBody) return status(413);
    const std::int64_t timeout = lockTimeoutSeconds(request().headers.value("Timeout"));
    if (body_.find_first_not_of(" \t\r\n") == std::string::npos) {
        // A refresh names its lock in the If field.
        const auto field = request().headers.value("If");
        const auto lists = field ? parseIfField(*field) : std::nullopt;
        if (!lists) return status(400);
        for (const auto& list : *lists)
            for (const auto& condition : list.conditions)
                if (!condition.isEntityTag && !condition.negated)
                    if (auto lock = locks().refresh(path, condition.value, timeout))
                        return xmlReply(lockDiscoveryBody(*lock), 200);
        return status(412);
    }
    const auto lockRequest = parseLockRequest(body_);
    if (!lockRequest) return status(400);
    const std::string depth = request().headers.value("Depth").value_or("infinity");
    // Depth 1 is no lock depth; only 0 or infinity are accepted.
    if (depth != "0" && depth != "infinity") return status(400);
    const bool unmapped = !root().exists(path);
    // Locking an unmapped name makes an empty file there, which a folder's address never is.
    if (unmapped && (!root().isFolder(parentOf(path)) || targetNamesFolder(request().uri)))
        return status(409);
    if (unmapped && DocumentRoot::depthOf(path) > kDeepestPath) return status(403);
    // Locking an unmapped name creates an item there, so it is checked as a change to it; locking
    // an existing resource changes nothing and only needs the If field to hold.
    if (const auto refusal =
            conditionRefusal(path, {unmapped ? std::vector{path} : std::vector<std::string>{}, {}}))
        return status(*refusal);
    // The lock comes first: a refused LOCK has made nothing, so it never has anything to take
    // back, and what another request puts at the name meanwhile is never touched.
    DAVLockTable::Refusal refusal{};
    auto lock = locks().lock(path, lockRequest->exclusive, depth == "infinity",
                             lockRequest->ownerXML, timeout, &refusal);
    // A full lock table gives 507 and a conflicting lock 423.
    if (!lock) return status(refusal == DAVLockTable::Refusal::Full ? 507 : 423);
    bool created = false;
    if (unmapped) {
        // Locking an unmapped name makes an empty file there, unless something came first.
        fnd::Error error;
        auto upload = UploadFile::create(config().root, path, &error);
        // commit(false) never replaces. If something appeared at the name since the existence
        // check, EEXIST keeps the lock on it and the answer is 200; any other failure gives the
        // lock back and answers 409.
        const auto failed = upload ? upload->commit(false) : std::optional(error);
        created = !failed;
        if (failed && failed->code != EEXIST) {
            locks().unlock(path, lock->token);
            return status(409);
        }
    }
    // 201 only when this request made the file.
    auto response = xmlReply(lockDiscoveryBody(*lock), created ? 201 : 200);
    response->headers().set("Lock-Token", "<" + lock->token + ">");
    return response;
}

std::shared_ptr<HTTPResponse> DAVConnection::unlockResponse(const std::string& path) {
    std::string token = request().headers.value("Lock-Token").value_or("");
    // The token must come in angle brackets. It is removed only when unlock finds it on this path;
    // otherwise the answer is 409.
    if (token.size() < 2 || token.front() != '<' || token.back() != '>') return status(400);
    token = token.substr(1, token.size() - 2);
    return status(locks().unlock(path, token) ? 204 : 409);
}

}  // namespace platform::net
