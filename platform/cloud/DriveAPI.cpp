/*
 * Builds the Drive requests and reads their replies. driveId turns a remote URL into an item id,
 * with "root" for the top folder. itemFromFile turns a listed or returned file into an item.
 * errorForResponse takes its message from the reply's JSON. Uploads are run by DriveUpload, a
 * state machine: nextStep builds the request for the current state, and handleResponse or
 * handleFailure moves the state on. Each returns an Outcome that is Done with the new item, Fail
 * with an error, or neither, possibly with a delay before the next step. The upload holds a
 * reference to the DriveAPI that made it, so that object must outlive it.
 */
#include "platform/cloud/DriveAPI.h"

#include <algorithm>

#include "platform/cloud/CloudError.h"
#include "platform/cloud/CloudRetry.h"
#include "platform/cloud/CloudURLs.h"
#include "platform/foundation/Strings.h"

namespace platform::services {

namespace {

// Requested for every item and read back by itemFromFile.
constexpr const char* kItemFields = "id,name,mimeType,size";
// Counts failed pieces in a row. The counter goes back to zero whenever a probe shows the service
// holds more bytes than before.
constexpr int kMaxFailuresWithoutProgress = kCloudMaxRetries;
// How many times a lost session may be replaced by a new one before the upload fails.
constexpr int kMaxSessionRestarts = 2;

// Only letters, digits, '-' and '_'. Because no quote can appear, an id can safely be placed
// inside the quoted query in listRequest. An empty string is rejected.
bool isDriveId(std::string_view id) {
    return !id.empty() && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_';
    });
}

// The id a remote URL names: its last level, "root" for the account's top folder.
std::optional<std::string> driveId(const fnd::URL& url) {
    // A URL that is not a remote path gives no id.
    const auto components = remotePathComponents(url);
    if (!components) return std::nullopt;
    if (components->empty()) return std::string("root");
    if (!isDriveId(components->back())) return std::nullopt;
    return components->back();
}

// Returns nullptr for an entry whose id is not a valid Drive id, or whose child URL cannot be
// built. The URL is built from the id, not the name. Folders get size 0 and no MIME type, and a
// file without a size counts as 0 bytes.
std::shared_ptr<CloudItemMetadata> itemFromFile(const fnd::URL& folder, const Json& file) {
    const std::string id = jsonText(file, "id");
    if (!isDriveId(id)) return nullptr;
    const std::string mimeType = jsonText(file, "mimeType");
    const bool isDirectory = mimeType == DriveAPI::kFolderMIMEType;
    const auto url = childURL(folder, id, isDirectory);
    if (!url) return nullptr;
    return std::make_shared<CloudItemMetadata>(
        *url, *url, jsonText(file, "name"), isDirectory ? 0 : jsonCount(file, "size").value_or(0),
        isDirectory, isDirectory ? std::string() : mimeType);
}

// "scheme://host:port" of an absolute URL.
std::optional<std::string> originOf(std::string_view text) {
    // Scheme and host are lower-cased. A missing port is filled in: 443 for "https", 80 otherwise.
    // So two spellings of the same server compare equal.
    const auto url = fnd::URL::fromString(text);
    if (!url || url->scheme().empty()) return std::nullopt;
    const auto port = url->port();
    return fnd::lowercaseString(url->scheme()) + "://" + fnd::lowercaseString(url->host()) + ":" +
           std::to_string(port.value_or(url->scheme() == "https" ? 443 : 80));
}

// A resumable upload: a session address is asked for first; the file then goes in pieces,
// each sent with its Content-Range. A piece that fails on the way is not sent again blindly:
// an empty "bytes */total" probe asks how much the service holds, and the upload goes on from
// there (or starts over when the session is gone).
class DriveUpload final : public CloudUploadProtocol {
  public:
    DriveUpload(const DriveAPI& api, std::string localPath, std::int64_t size, std::string name,
                std::string parentId, fnd::URL parent)
        : api_(api),
          localPath_(std::move(localPath)),
          size_(size),
          name_(std::move(name)),
          parentId_(std::move(parentId)),
          parent_(std::move(parent)) {}

    // In Initiate, a POST carries the file's name and parent and returns the session address.
    // Every later step is a PUT to that address.
    Step nextStep() override {
        if (state_ == State::Initiate) {
            CloudHTTPRequest start = api_.uploadRequest(
                "POST", joinURL(api_.settings().contentURL,
                                std::string("/upload/drive/v3/files?uploadType=resumable&fields=") +
                                    kItemFields));
            start.headers.emplace_back("Content-Type", "application/json; charset=UTF-8");
            // Tells the service the full size in advance, so a probe can be answered against it.
            start.headers.emplace_back("X-Upload-Content-Length", std::to_string(size_));
            start.body = Json{{"name", name_}, {"parents", Json::array({parentId_})}}.dump(
                -1, ' ', false, Json::error_handler_t::replace);
            return {std::move(start), true};
        }
        CloudHTTPRequest put = api_.uploadRequest("PUT", sessionURL_);
        const std::string total = std::to_string(size_);
        // A probe carries no body; pieceLength_ is 0. A zero-byte file is sent as this single
        // empty request, since there are no bytes to put in pieces.
        if (state_ == State::Probe || size_ == 0) {
            pieceLength_ = 0;
            put.headers.emplace_back("Content-Range", "bytes */" + total);
            return {std::move(put), true};
        }
        // At least 1, so a zero or negative setting still makes pieces that advance.
        const std::int64_t chunk = std::max<std::int64_t>(1, api_.settings().uploadChunkSize);
        // With chunk 100 and size 250, the pieces are 0-99, 100-199 and 200-249; the last is 50
        // bytes.
        pieceLength_ = std::min(chunk, size_ - offset_);
        put.headers.emplace_back("Content-Range", "bytes " + std::to_string(offset_) + "-" +
                                                      std::to_string(offset_ + pieceLength_ - 1) +
                                                      "/" + total);
        put.bodyFromFile = CloudHTTPRequest::FileSlice{localPath_, offset_, pieceLength_};
        // The transport must not resend the piece itself. A lost piece is handled by a probe
        // instead.
        put.mayResendBody = false;
        return {std::move(put), false};
    }

    Outcome handleResponse(const CloudHTTPResponse& reply) override {
        if (state_ == State::Initiate) {
            // A failed session request is final; it is not retried.
            if (!reply.isSuccess()) return fail(api_.errorForResponse(reply));
            const auto location = reply.header("Location");
            // The session address must lie on the service's own host: it receives the token.
            if (!location || originOf(*location) != originOf(api_.settings().contentURL))
                return fail(badReplyError());
            // The session address is kept only after it has passed the origin check above.
            sessionURL_ = *location;
            state_ = State::Send;
            return {};
        }
        // The complete file, in reply to either the last piece or a probe. offset_ jumps to size_
        // so confirmedOffset reports every byte.
        if (reply.statusCode == 200 || reply.statusCode == 201) {
            const auto file = parseJSONObject(reply.body);
            auto item = file ? itemFromFile(parent_, *file) : nullptr;
            if (!item) return fail(badReplyError());
            offset_ = size_;
            Outcome done;
            done.kind = Outcome::Kind::Done;
            done.metadata = std::move(item);
            return done;
        }
        // The normal reply to both a piece and a probe while the file is still incomplete.
        if (reply.statusCode == 308) return heldBytes(reply);
        if (reply.statusCode == 404 || reply.statusCode == 410) {
            // The session is gone: the whole file goes again.
            if (++restarts_ > kMaxSessionRestarts) return fail(api_.errorForResponse(reply));
            state_ = State::Initiate;
            offset_ = 0;
            return {};
        }
        // Other statuses are retried only while sending pieces. A failure during Initiate or
        // during a probe is final.
        if (state_ == State::Send) {
            if (const auto delay = cloudRetryDelay(&reply, nullptr, failures_ + 1))
                return probeAfter(*delay, api_.errorForResponse(reply));
        }
        return fail(api_.errorForResponse(reply));
    }

    Outcome handleFailure(const fnd::Error& error) override {
        // Transport errors follow the same rule: retried with a probe while sending, final in any
        // other state.
        if (state_ == State::Send) {
            if (const auto delay = cloudRetryDelay(nullptr, &error, failures_ + 1))
                return probeAfter(*delay, error);
        }
        return fail(error);
    }

    std::int64_t confirmedOffset() const override { return offset_; }

  private:
    enum class State { Initiate, Send, Probe };

    // A "308": the Range field names the bytes held, none when nothing arrived.
    Outcome heldBytes(const CloudHTTPResponse& reply) {
        std::int64_t held = 0;
        if (const auto range = reply.header("Range")) {
            const std::string_view text(*range);
            const auto dash = text.find('-');
            const auto last = dash == std::string_view::npos
                                  ? std::nullopt
                                  : parseDecimalCount(text.substr(dash + 1));
            if (text.substr(0, 8) != "bytes=0-" || !last) return fail(badReplyError());
            held = *last + 1;
        }
        if (held > size_) return fail(badReplyError());
        // Only forward movement clears the failure count. offset_ still follows the service even
        // when it reports fewer bytes than before.
        if (held > offset_) failures_ = 0;
        offset_ = held;
        state_ = State::Send;
        return {};
    }

    // Each call counts one failure. The failure numbered kMaxFailuresWithoutProgress + 1 in a row
    // returns the error; otherwise the next step is a probe after `delay` seconds.
    Outcome probeAfter(double delay, const fnd::Error& error) {
        if (++failures_ > kMaxFailuresWithoutProgress) return fail(error);
        state_ = State::Probe;
        Outcome next;
        next.delay = delay;
        return next;
    }

    static Outcome fail(fnd::Error error) {
        Outcome outcome;
        outcome.kind = Outcome::Kind::Fail;
        outcome.error = std::move(error);
        return outcome;
    }

    // Must outlive this upload.
    const DriveAPI& api_;
    std::string localPath_;
    std::int64_t size_;
    std::string name_;
    std::string parentId_;
    fnd::URL parent_;
    State state_ = State::Initiate;
    std::string sessionURL_;
    std::int64_t offset_ = 0;
    std::int64_t pieceLength_ = 0;
    int failures_ = 0;
    int restarts_ = 0;
};

}  // namespace

// Appends the path and query to the files collection on the API host.
CloudHTTPRequest DriveAPI::filesRequest(std::string method, std::string_view pathAndQuery) const {
    return request(std::move(method),
                   joinURL(settings().apiURL, "/drive/v3/files" + std::string(pathAndQuery)));
}

std::string DriveAPI::authorizeURL(const std::string& redirectURI, const std::string& challenge,
                                   const std::string& state) const {
    // PKCE with an S256 challenge and offline access. `state` is passed through for the caller to
    // check when the browser returns.
    return settings().authorizeURL + "?" +
           formEncoded({{"client_id", settings().clientId},
                        {"response_type", "code"},
                        {"redirect_uri", redirectURI},
                        {"scope", "https://www.googleapis.com/auth/drive"},
                        {"code_challenge", challenge},
                        {"code_challenge_method", "S256"},
                        {"access_type", "offline"},
                        {"prompt", "consent"},
                        {"state", state}});
}

CloudHTTPRequest DriveAPI::accountRequest() const {
    return request("GET",
                   joinURL(settings().apiURL, "/drive/v3/about?") +
                       formEncoded({{"fields", "user(displayName,emailAddress,permissionId)"}}));
}

// The permissionId serves as the account id. A failed reply, a body that is not an object, or an
// empty id gives nothing.
std::optional<CloudAccountInfo> DriveAPI::parseAccount(const CloudHTTPResponse& reply) const {
    const auto about = reply.isSuccess() ? parseJSONObject(reply.body) : std::nullopt;
    if (!about) return std::nullopt;
    const Json& user = jsonMember(*about, "user");
    CloudAccountInfo info{jsonText(user, "permissionId"), jsonText(user, "displayName"),
                          jsonText(user, "emailAddress")};
    if (info.accountId.empty()) return std::nullopt;
    return info;
}

std::optional<CloudHTTPRequest> DriveAPI::listRequest(
    const fnd::URL& folder, const std::optional<std::string>& pageToken) const {
    const auto id = driveId(folder);
    if (!id) return std::nullopt;
    // For example, id "root" gives "'root' in parents and trashed = false", which lists the top
    // folder without trashed items.
    std::string parent = "'";
    parent.append(*id).append("' in parents and trashed = false");
    std::vector<std::pair<std::string, std::string>> query = {
        {"q", std::move(parent)},
        {"pageSize", std::to_string(std::clamp(settings().listPageSize, 1, 1000))},
        {"fields", std::string("nextPageToken,files(") + kItemFields + ")"}};
    if (pageToken) query.emplace_back("pageToken", *pageToken);
    std::string pathAndQuery = "?";
    pathAndQuery += formEncoded(query);
    return filesRequest("GET", pathAndQuery);
}

std::optional<CloudServiceAPI::Page> DriveAPI::parseListPage(const fnd::URL& folder,
                                                             const CloudHTTPResponse& reply) const {
    const auto page = parseJSONObject(reply.body);
    if (!page) return std::nullopt;
    const Json& files = jsonMember(*page, "files");
    if (!files.is_array()) return std::nullopt;
    Page result;
    // Entries that itemFromFile rejects are dropped; the rest of the page is kept.
    for (const Json& file : files)
        if (auto item = itemFromFile(folder, file)) result.items.push_back(std::move(item));
    const std::string next = jsonText(*page, "nextPageToken");
    // An empty or missing token means this was the last page.
    if (!next.empty()) result.nextPageToken = next;
    return result;
}

std::optional<CloudHTTPRequest> DriveAPI::deleteRequest(const fnd::URL& item) const {
    const auto id = driveId(item);
    // The top folder is never deleted or downloaded; neither is any URL without a valid id.
    if (!id || *id == "root") return std::nullopt;
    return filesRequest("DELETE", "/" + *id);
}

std::optional<CloudHTTPRequest> DriveAPI::createFolderRequest(const std::string& name,
                                                              const fnd::URL& parent) const {
    const auto id = driveId(parent);
    if (!id || name.empty()) return std::nullopt;
    CloudHTTPRequest create = filesRequest("POST", std::string("?fields=") + kItemFields);
    create.headers.emplace_back("Content-Type", "application/json; charset=UTF-8");
    create.body =
        Json{{"name", name}, {"mimeType", kFolderMIMEType}, {"parents", Json::array({*id})}}.dump(
            -1, ' ', false, Json::error_handler_t::replace);
    return create;
}

std::shared_ptr<CloudItemMetadata> DriveAPI::parseCreatedFolder(
    const fnd::URL& parent, const CloudHTTPResponse& reply) const {
    const auto folder = parseJSONObject(reply.body);
    auto item = folder ? itemFromFile(parent, *folder) : nullptr;
    return item && item->isDirectory() ? item : nullptr;
}

std::optional<CloudHTTPRequest> DriveAPI::downloadRequest(const fnd::URL& item, std::int64_t offset,
                                                          const std::string& localPath) const {
    const auto id = driveId(item);
    if (!id || *id == "root") return std::nullopt;
    CloudHTTPRequest download = filesRequest("GET", "/" + *id + "?alt=media");
    // A positive offset resumes a partial download, and the file target starts writing at that
    // same offset.
    if (offset > 0) download.headers.emplace_back("Range", "bytes=" + std::to_string(offset) + "-");
    download.downloadToFile = CloudHTTPRequest::FileTarget{localPath, offset};
    download.followRedirects = true;
    return download;
}

std::shared_ptr<CloudItemMetadata> DriveAPI::downloadedMetadata(
    const fnd::URL& item, const CloudHTTPResponse& reply) const {
    const auto id = driveId(item);
    // A negative total is stored as 0. The item's name is its id, since the reply carries no name.
    const std::int64_t total = downloadTotalSize(reply);
    const auto mimeType = reply.header("Content-Type");
    return std::make_shared<CloudItemMetadata>(item, item, id.value_or(""),
                                               std::max<std::int64_t>(total, 0), false,
                                               mimeType.value_or(""));
}

std::unique_ptr<CloudUploadProtocol> DriveAPI::makeUpload(const std::string& localPath,
                                                          std::int64_t size,
                                                          const std::string& name,
                                                          const fnd::URL& parent) const {
    const auto id = driveId(parent);
    // Returns nullptr for an unknown parent, an empty name or a negative size; the upload then
    // cannot begin.
    if (!id || name.empty() || size < 0) return nullptr;
    return std::make_unique<DriveUpload>(*this, localPath, size, name, *id, parent);
}

fnd::Error DriveAPI::errorForResponse(const CloudHTTPResponse& reply) const {
    const auto body = parseJSONObject(reply.body);
    std::string message;
    if (body) {
        const Json& error = jsonMember(*body, "error");
        // Prefers error.message when "error" is an object. Otherwise it uses the top-level
        // "error_description", and if that is empty and "error" is a string, it uses that string.
        // The status code is kept either way.
        message =
            error.is_object() ? jsonText(error, "message") : jsonText(*body, "error_description");
        if (message.empty() && error.is_string()) message = error.get<std::string>();
    }
    return cloudHTTPStatusError(reply.statusCode, message);
}

}  // namespace platform::services
