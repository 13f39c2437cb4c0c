/*
 * Builds Dropbox requests. Calls with JSON arguments send them as the body to the API host,
 * through rpcRequest. File transfers send their arguments in a header to the content host, through
 * contentRequest. A remote URL maps to an account path, "" for the top folder. Entries become
 * items through itemFromMetadata, each with a canonical URL made from the lower-cased path.
 * Uploads run through DropboxUpload, a state machine of start, append and finish calls whose
 * offset follows what the service confirms. It holds a reference to the DropboxAPI that made it,
 * which must outlive it.
 */
#include "platform/cloud/DropboxAPI.h"

#include <algorithm>

#include "platform/cloud/CloudError.h"
#include "platform/cloud/CloudMIMETypes.h"
#include "platform/cloud/CloudURLs.h"
#include "platform/foundation/Strings.h"

namespace platform::services {

namespace {

// The account path of a remote URL: "" for the top folder, else "/a/b".
std::optional<std::string> dropboxPath(const fnd::URL& url) {
    // For example, components "a" and "b" give "/a/b"; no components give "", the top folder.
    const auto components = remotePathComponents(url);
    if (!components) return std::nullopt;
    std::string path;
    for (const auto& name : *components) path += "/" + name;
    return path;
}

// The canonical URL: the account's lower-cased path, as the service compares paths.
std::optional<fnd::URL> canonicalURLFor(const fnd::URL& url, std::string pathLower,
                                        bool isDirectory) {
    // When the reply gave no lower-cased path, one is made from the URL itself.
    if (pathLower.empty()) {
        const auto path = dropboxPath(url);
        if (!path) return std::nullopt;
        pathLower = fnd::lowercaseString(*path);
    }
    std::string text = accountBaseURLString(url.scheme(), url.host());
    bool hasName = false;
    std::string_view rest = pathLower;
    // Splits on '/', skips empty levels and escapes each name. "/docs/notes.txt" gives the base
    // followed by "docs/notes.txt/".
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const std::string_view name = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (name.empty()) continue;
        text += fnd::stringByAddingPercentEscapesForQueryValue(name) + "/";
        hasName = true;
    }
    // Only files lose the trailing slash. The top folder has no names, so it stays as the bare
    // base.
    if (hasName && !isDirectory) text.pop_back();
    return fnd::URL::fromString(text);
}

// An entry of a listing or a reply's metadata as an item of `folder`; nullptr for what the
// client does not show (deleted entries, names that are no single level).
std::shared_ptr<CloudItemMetadata> itemFromMetadata(const fnd::URL& folder, const Json& entry) {
    // Only "folder" and "file" are kept; deleted and other tags give nullptr.
    const std::string tag = jsonText(entry, ".tag");
    const bool isDirectory = tag == "folder";
    if (!isDirectory && tag != "file") return nullptr;
    const std::string name = jsonText(entry, "name");
    const auto url = childURL(folder, name, isDirectory);
    if (!url) return nullptr;
    // Falls back to the child URL when no canonical URL can be built.
    const auto canonical = canonicalURLFor(*url, jsonText(entry, "path_lower"), isDirectory);
    // Folders have size 0 and no MIME type. A file's MIME type comes from its name, and a missing
    // size counts as 0.
    const std::int64_t size = isDirectory ? 0 : jsonCount(entry, "size").value_or(0);
    return std::make_shared<CloudItemMetadata>(
        *url, canonical.value_or(*url), name, size, isDirectory,
        isDirectory ? std::string() : mimeTypeForFileName(name));
}

// The reply's "error" field when the service refused with 409 for a reason of its own.
const Json* endpointError(const CloudHTTPResponse& reply, std::optional<Json>& storage) {
    // Any other status has no endpoint error. The returned pointer points into `storage`, so
    // `storage` must stay alive while the pointer is used.
    if (reply.statusCode != 409) return nullptr;
    storage = parseJSONObject(reply.body);
    if (!storage) return nullptr;
    const Json& error = jsonMember(*storage, "error");
    return error.is_object() ? &error : nullptr;
}

// "incorrect_offset" with the offset the service holds, at the top of the error (append) or
// below "lookup_failed" (finish).
std::optional<std::int64_t> correctOffset(const CloudHTTPResponse& reply) {
    std::optional<Json> storage;
    const Json* error = endpointError(reply, storage);
    if (!error) return std::nullopt;
    // The finish endpoint nests the reason: error.lookup_failed holds the ".tag" and
    // "correct_offset".
    if (jsonText(*error, ".tag") == "lookup_failed") error = &jsonMember(*error, "lookup_failed");
    if (jsonText(*error, ".tag") != "incorrect_offset") return std::nullopt;
    return jsonCount(*error, "correct_offset");
}

// An upload session: the first piece starts it, the others are appended, an empty finish
// commits it as a new file (renamed by the service when the name is taken). When a piece
// is lost on the way, sending it again makes the service tell the offset it holds, and the
// upload goes on from there.
class DropboxUpload final : public CloudUploadProtocol {
  public:
    DropboxUpload(const DropboxAPI& api, std::string localPath, std::int64_t size,
                  std::string commitPath, fnd::URL parent)
        : api_(api),
          localPath_(std::move(localPath)),
          size_(size),
          commitPath_(std::move(commitPath)),
          parent_(std::move(parent)) {}

    Step nextStep() override {
        // At least 1, so a zero or negative setting still advances.
        const std::int64_t chunk = std::max<std::int64_t>(1, api_.settings().uploadChunkSize);
        // Finish never carries data. With chunk 100 and size 250: start sends 0-99, append sends
        // 100-199, append sends 200-249, then finish.
        pieceLength_ = state_ == State::Finish ? 0 : std::min(chunk, size_ - offset_);
        CloudHTTPRequest request;
        // The first piece opens the session; it has no cursor because no session id exists yet.
        if (state_ == State::Start) {
            request = api_.contentRequest("/2/files/upload_session/start", {{"close", false}});
        } else {
            // The cursor's offset must match what the service holds. If it does not, the service
            // answers with the held offset, and the upload resumes from there.
            const Json cursor = {{"session_id", sessionId_}, {"offset", offset_}};
            if (state_ == State::Append) {
                request = api_.contentRequest("/2/files/upload_session/append_v2",
                                              {{"cursor", cursor}, {"close", false}});
            } else {
                const Json commit = {
                    {"path", commitPath_}, {"mode", "add"}, {"autorename", true}, {"mute", false}};
                request = api_.contentRequest("/2/files/upload_session/finish",
                                              {{"cursor", cursor}, {"commit", commit}});
            }
        }
        request.headers.emplace_back("Content-Type", "application/octet-stream");
        // A zero-length piece sends no body. This is the case for finish, and for the start of an
        // empty file, which then goes straight to finish.
        if (pieceLength_ > 0)
            request.bodyFromFile = CloudHTTPRequest::FileSlice{localPath_, offset_, pieceLength_};
        return {std::move(request), true};
    }

    Outcome handleResponse(const CloudHTTPResponse& reply) override {
        if (!reply.isSuccess()) {
            const auto held = correctOffset(reply);
            // In Start there is no session to resume, so any refusal is final.
            if (!held || state_ == State::Start) return fail(api_.errorForResponse(reply));
            if (*held > size_)
                return fail(cloudClientError("The service holds more than was sent."));
            offset_ = *held;
            // Resumes by appending from the held offset, or goes on to finish when every byte is
            // already held.
            state_ = offset_ < size_ ? State::Append : State::Finish;
            return {};
        }
        if (state_ == State::Finish) {
            const auto committed = parseJSONObject(reply.body);
            auto item = committed ? itemFromMetadata(parent_, withFileTag(*committed)) : nullptr;
            if (!item) return fail(badReplyError());
            Outcome done;
            done.kind = Outcome::Kind::Done;
            done.metadata = std::move(item);
            return done;
        }
        if (state_ == State::Start) {
            const auto started = parseJSONObject(reply.body);
            // A start reply without a session id ends the upload, since no later step could name
            // the session.
            sessionId_ = started ? jsonText(*started, "session_id") : std::string();
            if (sessionId_.empty()) return fail(badReplyError());
        }
        // Only a successful reply moves the offset, by the piece just sent.
        offset_ += pieceLength_;
        state_ = offset_ < size_ ? State::Append : State::Finish;
        return {};
    }

    // No retry happens here: every transport error ends the upload.
    Outcome handleFailure(const fnd::Error& error) override { return fail(error); }

    std::int64_t confirmedOffset() const override { return offset_; }

  private:
    enum class State { Start, Append, Finish };

    // Adds the tag only when it is missing, so itemFromMetadata accepts the reply as a file.
    static Json withFileTag(Json metadata) {
        // A committed file's metadata comes without its kind.
        if (!metadata.contains(".tag")) metadata[".tag"] = "file";
        return metadata;
    }

    static Outcome fail(fnd::Error error) {
        Outcome outcome;
        outcome.kind = Outcome::Kind::Fail;
        outcome.error = std::move(error);
        return outcome;
    }

    const DropboxAPI& api_;
    std::string localPath_;
    std::int64_t size_;
    std::string commitPath_;
    fnd::URL parent_;
    State state_ = State::Start;
    std::string sessionId_;
    std::int64_t offset_ = 0;
    std::int64_t pieceLength_ = 0;
};

}  // namespace

// Calls with JSON arguments send them as the request body to the API host.
CloudHTTPRequest DropboxAPI::rpcRequest(std::string_view endpoint, const Json& arguments) const {
    CloudHTTPRequest call = request("POST", joinURL(settings().apiURL, endpoint));
    call.headers.emplace_back("Content-Type", "application/json");
    call.body = arguments.dump(-1, ' ', false, Json::error_handler_t::replace);
    return call;
}

CloudHTTPRequest DropboxAPI::contentRequest(std::string_view endpoint,
                                            const Json& arguments) const {
    CloudHTTPRequest call = request("POST", joinURL(settings().contentURL, endpoint));
    // Calls that transfer file bytes send their arguments in the Dropbox-API-Arg header, leaving
    // the body free for the file.
    call.headers.emplace_back("Dropbox-API-Arg", asciiJSON(arguments));
    return call;
}

std::string DropboxAPI::authorizeURL(const std::string& redirectURI, const std::string& challenge,
                                     const std::string& state) const {
    // PKCE with an S256 challenge; offline access asks for a long-lived grant.
    return settings().authorizeURL + "?" +
           formEncoded({{"client_id", settings().clientId},
                        {"response_type", "code"},
                        {"redirect_uri", redirectURI},
                        {"code_challenge", challenge},
                        {"code_challenge_method", "S256"},
                        {"token_access_type", "offline"},
                        {"state", state}});
}

CloudHTTPRequest DropboxAPI::accountRequest() const {
    return request("POST", joinURL(settings().apiURL, "/2/users/get_current_account"));
}

std::optional<CloudAccountInfo> DropboxAPI::parseAccount(const CloudHTTPResponse& reply) const {
    // A failed reply, a body that is not an object, or an empty account_id gives nothing.
    const auto account = reply.isSuccess() ? parseJSONObject(reply.body) : std::nullopt;
    if (!account) return std::nullopt;
    CloudAccountInfo info{jsonText(*account, "account_id"),
                          jsonText(jsonMember(*account, "name"), "display_name"),
                          jsonText(*account, "email")};
    if (info.accountId.empty()) return std::nullopt;
    return info;
}

fnd::URL DropboxAPI::canonicalURL(const fnd::URL& url) const {
    const std::string& text = url.absoluteString();
    // A URL ending in '/' is taken as a folder. If no canonical form can be built, the URL is
    // returned unchanged.
    return canonicalURLFor(url, {}, !text.empty() && text.back() == '/').value_or(url);
}

std::optional<CloudHTTPRequest> DropboxAPI::listRequest(
    const fnd::URL& folder, const std::optional<std::string>& pageToken) const {
    // The page token is the service's cursor; later pages need only the cursor.
    if (pageToken) return rpcRequest("/2/files/list_folder/continue", {{"cursor", *pageToken}});
    const auto path = dropboxPath(folder);
    if (!path) return std::nullopt;
    return rpcRequest("/2/files/list_folder",
                      {{"path", *path},
                       {"recursive", false},
                       {"include_deleted", false},
                       {"limit", std::clamp(settings().listPageSize, 1, 2000)}});
}

std::optional<CloudServiceAPI::Page> DropboxAPI::parseListPage(
    const fnd::URL& folder, const CloudHTTPResponse& reply) const {
    const auto page = parseJSONObject(reply.body);
    if (!page) return std::nullopt;
    const Json& entries = jsonMember(*page, "entries");
    if (!entries.is_array()) return std::nullopt;
    Page result;
    for (const Json& entry : entries)
        if (auto item = itemFromMetadata(folder, entry)) result.items.push_back(std::move(item));
    const Json& hasMore = jsonMember(*page, "has_more");
    // When more pages follow, an empty cursor makes the whole page invalid, not the last one.
    if (hasMore.is_boolean() && hasMore.get<bool>()) {
        const std::string cursor = jsonText(*page, "cursor");
        if (cursor.empty()) return std::nullopt;
        result.nextPageToken = cursor;
    }
    return result;
}

std::optional<CloudHTTPRequest> DropboxAPI::deleteRequest(const fnd::URL& item) const {
    const auto path = dropboxPath(item);
    if (!path || path->empty()) return std::nullopt;  // never the account's top folder
    return rpcRequest("/2/files/delete_v2", {{"path", *path}});
}

std::optional<CloudHTTPRequest> DropboxAPI::createFolderRequest(const std::string& name,
                                                                const fnd::URL& parent) const {
    const auto path = dropboxPath(parent);
    // The name must pass isSafeRemoteName. The top folder "" gives the path "/name".
    if (!path || !isSafeRemoteName(name)) return std::nullopt;
    // With autorename false, a taken name is refused instead of the service choosing another name.
    return rpcRequest("/2/files/create_folder_v2",
                      {{"path", *path + "/" + name}, {"autorename", false}});
}

std::shared_ptr<CloudItemMetadata> DropboxAPI::parseCreatedFolder(
    const fnd::URL& parent, const CloudHTTPResponse& reply) const {
    const auto created = parseJSONObject(reply.body);
    if (!created) return nullptr;
    Json metadata = jsonMember(*created, "metadata");
    if (!metadata.is_object()) return nullptr;
    // The created entry is always read as a folder, whatever tag it carries.
    metadata[".tag"] = "folder";
    return itemFromMetadata(parent, metadata);
}

std::optional<CloudHTTPRequest> DropboxAPI::downloadRequest(const fnd::URL& item,
                                                            std::int64_t offset,
                                                            const std::string& localPath) const {
    const auto path = dropboxPath(item);
    if (!path || path->empty()) return std::nullopt;
    CloudHTTPRequest download = contentRequest("/2/files/download", {{"path", *path}});
    // A positive offset resumes a partial download, and the file target starts writing at that
    // same offset.
    if (offset > 0) download.headers.emplace_back("Range", "bytes=" + std::to_string(offset) + "-");
    download.downloadToFile = CloudHTTPRequest::FileTarget{localPath, offset};
    return download;
}

std::shared_ptr<CloudItemMetadata> DropboxAPI::downloadedMetadata(
    const fnd::URL& item, const CloudHTTPResponse& reply) const {
    const auto field = reply.header("Dropbox-API-Result");
    // The file's metadata comes in the Dropbox-API-Result header, not in the body, which holds the
    // file itself.
    auto metadata = field ? parseJSONObject(*field) : std::nullopt;
    const auto components = remotePathComponents(item);
    if (!metadata || !components || components->empty()) return nullptr;
    (*metadata)[".tag"] = "file";
    // The item's own folder, so that the name in the reply cannot move it elsewhere.
    std::string folder = item.absoluteString();
    // Cuts after the last '/': a URL ending "docs/a.txt" becomes its folder ending "docs/".
    folder.resize(folder.rfind('/') + 1);
    const auto folderURL = fnd::URL::fromString(folder);
    return folderURL ? itemFromMetadata(*folderURL, *metadata) : nullptr;
}

std::unique_ptr<CloudUploadProtocol> DropboxAPI::makeUpload(const std::string& localPath,
                                                            std::int64_t size,
                                                            const std::string& name,
                                                            const fnd::URL& parent) const {
    const auto path = dropboxPath(parent);
    if (!path || !isSafeRemoteName(name) || size < 0) return nullptr;
    // The commit path is the parent's path plus "/" and the name, for example "/docs/a.txt", or
    // "/a.txt" at the top.
    return std::make_unique<DropboxUpload>(*this, localPath, size, *path + "/" + name, parent);
}

fnd::Error DropboxAPI::errorForResponse(const CloudHTTPResponse& reply) const {
    const auto body = parseJSONObject(reply.body);
    // Uses "error_summary" as the message when the body is a JSON object; otherwise the message is
    // empty. The status code is kept either way.
    return cloudHTTPStatusError(reply.statusCode,
                                body ? jsonText(*body, "error_summary") : std::string());
}

}  // namespace platform::services
