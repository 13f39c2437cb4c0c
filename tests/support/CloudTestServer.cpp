/*
 * Runs an HTTPS server on the loopback address, served by libmicrohttpd, that answers the OAuth,
 * account, listing, folder, delete, download and upload endpoints of Dropbox and Google Drive for
 * tests, and keeps their files in a fresh temporary folder. MHD calls answerCloudRequest several
 * times per request: the first call builds an Exchange and runs State::begin, which takes a
 * matching fault, checks the bearer token, records the request and, for upload endpoints, opens
 * the file the body will go to. Later calls either buffer the body in memory or write it into that
 * file, and the last call asks State::finish for a Reply, which toMHD turns into a buffered or
 * streamed response. All shared data lives in one State behind one mutex, because MHD runs a
 * thread per connection. The public methods let a test seed accounts, tokens, Drive items, faults
 * and page sizes, and read back every request the server saw.
 */
#include "tests/support/CloudTestServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <stdexcept>

#include "tests/support/TestCertificateAuthority.h"

namespace corvanella::test {

namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

// Block size handed to MHD for streamed file replies (256 KiB), so large downloads are read from
// disk in pieces.
constexpr std::size_t kBlockSize = 256 * 1024;
// Bodies not bound for an upload file stay in memory up to 1 MiB; a chunk that would push the body
// past this is dropped (see answerCloudRequest).
constexpr std::size_t kLargestMemoryBody = 1 << 20;
// Drive's folder MIME type, written into folder metadata and required in the body of a
// folder-creation POST.
constexpr const char* kFolderMIMEType = "application/vnd.google-apps.folder";

// Deleter that lets the unique_ptr in State stop the daemon, either when the destructor resets it
// or when State goes away.
struct DaemonStop {
    void operator()(MHD_Daemon* daemon) const { MHD_stop_daemon(daemon); }
};

// Converts through unsigned char so that std::tolower gets a value in its allowed range for bytes
// above 127; used for header names and Dropbox's path_lower.
std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Accepts only plain decimal digits, so a sign, a space or an empty string gives nullopt. The cap
// of 18 digits keeps the value below 10^18, which fits in int64. For example, "0042" gives 42 and
// "-1" gives nullopt.
std::optional<std::int64_t> parseCount(std::string_view text) {
    if (text.empty() || text.size() > 18) return std::nullopt;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// EVP_EncodeBlock writes standard base64 plus a terminating NUL, hence the extra byte. The padding
// is stripped and '+' and '/' are mapped to the URL alphabet. A 32-byte digest gives 44
// characters, then 43 once the single '=' is removed.
std::string base64URL(const unsigned char* bytes, std::size_t count) {
    std::string text(4 * ((count + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes,
                                       static_cast<int>(count));
    text.resize(static_cast<std::size_t>(length));
    while (!text.empty() && text.back() == '=') text.pop_back();
    for (char& c : text) c = c == '+' ? '-' : c == '/' ? '_' : c;
    return text;
}

// The PKCE S256 transform: SHA-256 of the verifier, base64url-encoded without padding, which
// token() compares with the challenge stored at authorization.
std::string s256(const std::string& verifier) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(verifier.data(), verifier.size(), digest, &length, EVP_sha256(), nullptr);
    return base64URL(digest, length);
}

// Turns %XX into its byte and, when plusIsSpace is set (form bodies), '+' into a space; every
// other character is copied as it is.
std::string percentDecode(std::string_view text, bool plusIsSpace) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+' && plusIsSpace) {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(text[i + 1]) &&
                   std::isxdigit(text[i + 2])) {
            out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Leaves only letters, digits and "-._~" as they are; every other byte becomes %XX in upper-case
// hex, so a space becomes %20 and '/' becomes %2F.
std::string percentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Splits a form body on '&' and each pair on its first '='. A pair with no '=' is skipped, a
// repeated key keeps its last value, and an empty body gives an empty map.
std::map<std::string, std::string> parseForm(std::string_view body) {
    std::map<std::string, std::string> fields;
    while (!body.empty()) {
        const auto amp = body.find('&');
        const std::string_view pair = body.substr(0, amp);
        body = amp == std::string_view::npos ? std::string_view() : body.substr(amp + 1);
        const auto eq = pair.find('=');
        if (eq == std::string_view::npos) continue;
        fields[percentDecode(pair.substr(0, eq), true)] = percentDecode(pair.substr(eq + 1), true);
    }
    return fields;
}

// One reply before it goes to MHD.
struct Reply {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // A file's bytes [offset, offset + length), instead of `body`.
    std::optional<fs::path> file;
    std::int64_t offset = 0;
    std::int64_t length = 0;
    // Set by finish for a CutBody fault on a file reply; toMHD then stops the stream half-way
    // through.
    bool cut = false;

    // A JSON reply with its Content-Type header; the value is serialized here, so the Reply owns
    // its bytes.
    static Reply json(int status, const Json& value) {
        Reply reply;
        reply.status = status;
        reply.headers.emplace_back("Content-Type", "application/json");
        reply.body = value.dump();
        return reply;
    }
    // A reply without a Content-Type header, often with an empty body, as for 204, 302 and 308.
    static Reply text(int status, std::string body = {}) {
        Reply reply;
        reply.status = status;
        reply.body = std::move(body);
        return reply;
    }
};

// A request between its first call and its reply.
struct Exchange {
    std::string method;
    std::string path;
    std::map<std::string, std::string> headers;  // lower-case names
    std::map<std::string, std::string> query;
    std::string body;
    // Taken from the fault list once, in begin, so a fault applies to exactly one request even
    // though MHD calls the handler several times for it.
    std::optional<CloudFault> fault;
    // True when the bearer token was issued for the service that the path prefix names; the OAuth
    // endpoints ignore it.
    bool authorized = false;
    // A body that goes straight into a file.
    int uploadFd = -1;
    // Where this request's bytes start in the session file: the session's size when begin ran.
    // Each chunk is written at uploadOffset + received.
    std::int64_t uploadOffset = 0;
    // Bytes of this request's body written to the upload file so far; a CutBody fault compares it
    // with half of declared.
    std::int64_t received = 0;
    // The Content-Length header parsed by parseCount, or -1 when it is absent or not a plain
    // number.
    std::int64_t declared = -1;
    std::optional<Reply> early;  // decided at the first call; the body is only taken in
    std::string uploadSession;   // the upload session the body goes to

    std::string header(const std::string& name) const {
        const auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
    // The Exchange is deleted by requestEnded when MHD finishes the request, so the upload file is
    // closed even when the connection drops mid-body.
    ~Exchange() {
        if (uploadFd >= 0) ::close(uploadFd);
    }
};

// A Dropbox upload session: the bytes appended so far live in `file`, and `size` is the offset
// that the next append or finish must state.
struct DropboxSession {
    fs::path file;
    std::int64_t size = 0;
};

// A Drive resumable upload. `total` comes from X-Upload-Content-Length. `createdId` is set once
// the bytes are complete and the file item exists, so later PUTs to the same upload report that
// same item.
struct DriveSession {
    std::string name;
    std::string parentId;
    std::int64_t total = 0;
    fs::path file;
    std::int64_t received = 0;
    std::string createdId;
};

using Account = CloudTestAccount;

// What an authorization code was issued for; token() accepts the code only for the same service,
// the same redirect_uri, and a verifier whose S256 matches `challenge`.
struct Grant {
    CloudTestService service;
    std::string challenge;
    std::string redirectURI;
};

// Owned by an MHD response and freed by freeFileStream. `offset` is where the reply's bytes start
// in the file, `length` is how many to send, and `cutAt` (or -1) is the position where the stream
// fails on purpose.
struct FileStream {
    int fd = -1;
    std::int64_t offset = 0;
    std::int64_t length = 0;
    std::int64_t cutAt = -1;
    ~FileStream() {
        if (fd >= 0) ::close(fd);
    }
};

// `position` counts from the start of the reply, not of the file. With offset 100 and length 50, a
// call at position 20 reads at most 30 bytes from file offset 120. With cutAt 25, 25 bytes go out
// and the next call returns an error, which makes MHD drop the connection. A short or failed pread
// also ends the stream with an error.
ssize_t readFileStream(void* cls, std::uint64_t position, char* buffer, size_t max) {
    auto& stream = *static_cast<FileStream*>(cls);
    const auto at = static_cast<std::int64_t>(position);
    if (stream.cutAt >= 0 && at >= stream.cutAt) return MHD_CONTENT_READER_END_WITH_ERROR;
    if (at >= stream.length) return MHD_CONTENT_READER_END_OF_STREAM;
    std::int64_t wanted =
        std::min<std::int64_t>(static_cast<std::int64_t>(max), stream.length - at);
    if (stream.cutAt >= 0) wanted = std::min(wanted, stream.cutAt - at);
    const ssize_t got = ::pread(stream.fd, buffer, static_cast<size_t>(wanted), stream.offset + at);
    return got <= 0 ? MHD_CONTENT_READER_END_WITH_ERROR : got;
}

// MHD's free callback for the stream's context; the FileStream destructor closes its file.
void freeFileStream(void* cls) {
    delete static_cast<FileStream*>(cls);
}

}  // namespace

// Held by CloudTestServer through a shared_ptr; MHD receives the raw pointer as its handler
// argument. Every member below the mutex is guarded by it.
struct CloudTestServer::State {
    TestCertificateAuthority authority;
    fs::path folder;
    std::unique_ptr<MHD_Daemon, DaemonStop> daemon;
    std::uint16_t port = 0;

    // Locked by begin, finish, uploaded and every public method; the handlers that begin and
    // finish call already run under it and do not lock again.
    mutable std::mutex mutex;
    std::map<CloudTestService, Account> accounts;
    bool loginRefused = false;
    // Authorization codes waiting to be exchanged; each one is erased when a token request uses
    // it.
    std::map<std::string, Grant> codes;
    // Access token → the service it works for. The ExpireTokens fault and expireAccessTokens clear
    // it, after which every API call gets 401 until a refresh.
    std::map<std::string, CloudTestService> accessTokens;
    std::map<std::string, CloudTestService> refreshTokens;
    // Checked in the order they were added; the first one whose path and method match is taken.
    std::vector<CloudFault> faults;
    // A cap on the entries per page in both services' listings; 0 means only the client's own
    // limit applies.
    int pageSize = 0;
    // One record per request, in arrival order, appended in begin before any early exit.
    std::vector<CloudRequestRecord> records;
    // Besides cursor → next entry index, this map also holds cursor + "#limit" → page limit, so a
    // continue call keeps the limit of the call that started the listing.
    std::map<std::string, std::int64_t>
        cursors;  // Dropbox cursor → next entry; path in cursorPaths
    std::map<std::string, std::string> cursorPaths;
    std::map<std::string, DropboxSession> dropboxSessions;
    std::map<std::string, CloudDriveItem> driveItems;
    std::map<std::string, DriveSession> driveSessions;
    // One counter for all kinds of ids, so codes, tokens, cursors, sessions and items never repeat
    // within one server.
    int counter = 0;

    // With counter at 4, next("code-") gives "code-5" and leaves counter at 5.
    std::string next(const std::string& prefix) { return prefix + std::to_string(++counter); }
    fs::path dropboxRoot() const { return folder / "dropbox"; }
    fs::path driveData() const { return folder / "drive"; }
    std::string base() const { return "https://127.0.0.1:" + std::to_string(port); }

    // Under the mutex.
    std::optional<CloudFault> takeFault(const Exchange& exchange);
    bool isAuthorized(const Exchange& exchange, CloudTestService service) const;
    Reply unauthorized(CloudTestService service) const;

    // Runs on the first call for a request, before any body bytes arrive.
    void begin(Exchange& exchange);
    // Runs on the last call, after the whole body has been taken in or written to its file.
    Reply finish(Exchange& exchange);

    Reply authorize(const Exchange& exchange, CloudTestService service);
    Reply token(const Exchange& exchange, CloudTestService service);
    Reply dropbox(Exchange& exchange);
    Reply drive(Exchange& exchange);
    // Adds written bytes to whichever session, Dropbox or Drive, the exchange is uploading to; it
    // takes the lock itself because it is called per body chunk.
    void uploaded(const Exchange& exchange, std::int64_t bytes);
    void beginDropboxUpload(Exchange& exchange);
    Reply finishDropboxUpload(Exchange& exchange);
    void beginDriveUpload(Exchange& exchange);
    Reply finishDriveUpload(Exchange& exchange);
    // Answers with a file's bytes, honoring an open-ended "bytes=N-" range.
    Reply fileReply(const fs::path& file, const Exchange& exchange);

    // Maps a Dropbox path onto a file under the Dropbox root, or gives nullopt for paths it
    // refuses.
    std::optional<fs::path> dropboxFile(const std::string& path) const;
    Json dropboxMetadata(const fs::path& file) const;
    Json driveMetadata(const CloudDriveItem& item) const;
    void removeDriveItem(const std::string& id);
};

// ---- Faults and tokens -----------------------------------------------------------------------

std::optional<CloudFault> CloudTestServer::State::takeFault(const Exchange& exchange) {
    // An empty path or method in a fault matches anything. The fault is copied before its count
    // drops, and it is erased once `times` reaches zero, so a fault with times 1 hits exactly one
    // request.
    for (auto it = faults.begin(); it != faults.end(); ++it) {
        if (!it->path.empty() && it->path != exchange.path) continue;
        if (!it->method.empty() && it->method != exchange.method) continue;
        CloudFault fault = *it;
        if (--it->times <= 0) faults.erase(it);
        return fault;
    }
    return std::nullopt;
}

// Expects "Bearer <token>". A token that was issued for the other service counts as unauthorized,
// so a Dropbox token sent to a Drive path fails.
bool CloudTestServer::State::isAuthorized(const Exchange& exchange,
                                          CloudTestService service) const {
    const std::string field = exchange.header("authorization");
    if (field.rfind("Bearer ", 0) != 0) return false;
    const auto it = accessTokens.find(field.substr(7));
    return it != accessTokens.end() && it->second == service;
}

// Each service gets the 401 body shape its client reads: Dropbox's expired_access_token tag, or
// Drive's error object.
Reply CloudTestServer::State::unauthorized(CloudTestService service) const {
    if (service == CloudTestService::Dropbox)
        return Reply::json(401, {{"error_summary", "expired_access_token/"},
                                 {"error", {{".tag", "expired_access_token"}}}});
    return Reply::json(401, {{"error", {{"code", 401}, {"message", "Invalid Credentials"}}}});
}

// ---- Requests --------------------------------------------------------------------------------

void CloudTestServer::State::begin(Exchange& exchange) {
    std::lock_guard lock(mutex);
    // The fault is consumed even when the request later turns out unauthorized or unknown.
    exchange.fault = takeFault(exchange);
    // Clearing the tokens before the check makes this very request fail with 401, which sends the
    // client to its refresh flow.
    if (exchange.fault && exchange.fault->kind == CloudFault::Kind::ExpireTokens)
        accessTokens.clear();
    // Only the path prefix decides which service's tokens are accepted.
    const bool isDropbox = exchange.path.rfind("/dropbox/", 0) == 0;
    exchange.authorized =
        isAuthorized(exchange, isDropbox ? CloudTestService::Dropbox : CloudTestService::Drive);
    // Recorded before the early returns, so refused and faulted requests show up in requests() and
    // requestCount too.
    records.push_back({exchange.method, exchange.path, exchange.header("range"),
                       exchange.header("content-range"), exchange.header("dropbox-api-arg"),
                       exchange.authorized});
    // With a Status fault or a missing token, no upload file is opened and any body stays in
    // memory, so the session's bytes are left unchanged.
    if (exchange.fault && exchange.fault->kind == CloudFault::Kind::Status) return;
    if (!exchange.authorized) return;
    // Upload endpoints open their target file now, so body chunks can go straight to disk as they
    // arrive.
    if (exchange.path.rfind("/dropbox/content/2/files/upload_session/", 0) == 0)
        beginDropboxUpload(exchange);
    else if (exchange.path == "/google/api/upload/drive/v3/files" && exchange.method == "PUT")
        beginDriveUpload(exchange);
}

Reply CloudTestServer::State::finish(Exchange& exchange) {
    std::lock_guard lock(mutex);
    // A Status fault answers before any routing. Its body carries both Dropbox's error_summary and
    // Drive's error code, so either client can read it, and Retry-After is added only when the
    // fault sets one.
    if (exchange.fault && exchange.fault->kind == CloudFault::Kind::Status) {
        Reply reply = Reply::json(exchange.fault->status,
                                  {{"error_summary", "fault/"},
                                   {"error",
                                    {{"code", exchange.fault->status},
                                     {"message", "A fault switched on by the test."}}}});
        if (exchange.fault->retryAfter)
            reply.headers.emplace_back("Retry-After", std::to_string(*exchange.fault->retryAfter));
        return reply;
    }
    // A refusal decided in begin (unknown session, wrong offset or range) wins over normal
    // handling; the body was still taken in, into memory.
    if (exchange.early) return *exchange.early;
    const std::string& path = exchange.path;
    // The OAuth endpoints come before the token check, since a client has no token yet when it
    // calls them.
    if (path == "/dropbox/oauth2/authorize") return authorize(exchange, CloudTestService::Dropbox);
    if (path == "/google/oauth2/auth") return authorize(exchange, CloudTestService::Drive);
    if (path == "/dropbox/api/oauth2/token") return token(exchange, CloudTestService::Dropbox);
    if (path == "/google/oauth2/token") return token(exchange, CloudTestService::Drive);
    const bool isDropbox = path.rfind("/dropbox/", 0) == 0;
    if (!isDropbox && path.rfind("/google/api/", 0) != 0) return Reply::text(404, "no such path");
    if (!exchange.authorized)
        return unauthorized(isDropbox ? CloudTestService::Dropbox : CloudTestService::Drive);
    // Upload endpoints finish their session here instead of going through the generic service
    // handlers.
    if (exchange.path.rfind("/dropbox/content/2/files/upload_session/", 0) == 0)
        return finishDropboxUpload(exchange);
    if (exchange.path == "/google/api/upload/drive/v3/files" && exchange.method == "PUT")
        return finishDriveUpload(exchange);
    // A CutBody fault on a request with no upload file only takes effect when the reply streams a
    // file, for example a download.
    Reply reply = isDropbox ? dropbox(exchange) : drive(exchange);
    if (exchange.fault && exchange.fault->kind == CloudFault::Kind::CutBody && reply.file)
        reply.cut = true;
    return reply;
}

// ---- OAuth -----------------------------------------------------------------------------------

Reply CloudTestServer::State::authorize(const Exchange& exchange, CloudTestService service) {
    // A missing query field reads as an empty string, so it fails the equality checks below.
    const auto get = [&](const char* name) {
        const auto it = exchange.query.find(name);
        return it == exchange.query.end() ? std::string() : it->second;
    };
    const std::string redirect = get("redirect_uri");
    // Rejects with 400 and no redirect unless the client id matches, the response type is code,
    // PKCE uses S256 with a challenge, and the redirect goes to plain http on 127.0.0.1.
    if (get("client_id") != kClientId || get("response_type") != "code" ||
        get("code_challenge_method") != "S256" || get("code_challenge").empty() ||
        redirect.rfind("http://127.0.0.1:", 0) != 0)
        return Reply::text(400, "bad authorization request");
    std::string location = redirect + (redirect.find('?') == std::string::npos ? "?" : "&");
    // A refused login redirects with access_denied and issues no code.
    if (loginRefused) {
        location += "error=access_denied";
    } else {
        const std::string code = next("code-");
        codes[code] = Grant{service, get("code_challenge"), redirect};
        location += "code=" + code;
    }
    // The state value is echoed back encoded; when it was missing, the redirect still ends in
    // "&state=".
    location += "&state=" + percentEncode(get("state"));
    Reply reply = Reply::text(302);
    reply.headers.emplace_back("Location", location);
    return reply;
}

Reply CloudTestServer::State::token(const Exchange& exchange, CloudTestService service) {
    // Missing form fields read as empty through operator[], so they fail the comparisons without
    // any special case.
    auto form = parseForm(exchange.body);
    const auto refused = Reply::json(400, {{"error", "invalid_grant"}});
    if (form["client_id"] != kClientId) return Reply::json(400, {{"error", "invalid_client"}});
    Json tokens = {{"token_type", "bearer"}, {"expires_in", 14400}};
    if (form["grant_type"] == "authorization_code") {
        const auto it = codes.find(form["code"]);
        // The code must exist, belong to this service, come with the same redirect_uri as the
        // authorization request, and its verifier must hash to the stored challenge. Any mismatch
        // gives invalid_grant.
        if (it == codes.end() || it->second.service != service ||
            it->second.redirectURI != form["redirect_uri"] ||
            s256(form["code_verifier"]) != it->second.challenge)
            return refused;
        // Erased on success, so using the same code a second time gives invalid_grant.
        codes.erase(it);
        const std::string refresh = next("refresh-");
        refreshTokens[refresh] = service;
        tokens["refresh_token"] = refresh;
    } else if (form["grant_type"] == "refresh_token") {
        const auto it = refreshTokens.find(form["refresh_token"]);
        if (it == refreshTokens.end() || it->second != service) return refused;
    } else {
        return Reply::json(400, {{"error", "unsupported_grant_type"}});
    }
    // Both grant types end here, each issuing a fresh access token bound to the service.
    const std::string access = next("access-");
    accessTokens[access] = service;
    tokens["access_token"] = access;
    return Reply::json(200, tokens);
}

// ---- Files on disk ----------------------------------------------------------------------------

std::optional<fs::path> CloudTestServer::State::dropboxFile(const std::string& path) const {
    // The empty path and "/" both mean the root. A path must start with '/', and empty, "." and
    // ".." components are refused, which keeps every result under the root. For example,
    // "/a/b.txt" maps to root/a/b.txt, while "/a//b" and "/../x" give nullopt.
    if (path.empty()) return dropboxRoot();
    if (path[0] != '/') return std::nullopt;
    fs::path file = dropboxRoot();
    std::string_view rest = std::string_view(path).substr(1);
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const std::string_view name = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (name.empty() || name == "." || name == "..") return std::nullopt;
        file /= std::string(name);
    }
    return file;
}

Json CloudTestServer::State::dropboxMetadata(const fs::path& file) const {
    // Paths are shown relative to the Dropbox root with a leading slash; the id is that path with
    // an "id:" prefix, so it changes whenever the item is renamed.
    const std::string display = "/" + fs::relative(file, dropboxRoot()).generic_string();
    Json metadata = {{"name", file.filename().string()},
                     {"path_display", display},
                     {"path_lower", lowercase(display)},
                     {"id", "id:" + display}};
    if (fs::is_directory(file)) {
        metadata[".tag"] = "folder";
    } else {
        metadata[".tag"] = "file";
        metadata["size"] = fs::file_size(file);
    }
    return metadata;
}

Reply CloudTestServer::State::fileReply(const fs::path& file, const Exchange& exchange) {
    std::error_code error;
    // The error_code form turns a missing file into a 404 instead of an exception.
    const auto size = static_cast<std::int64_t>(fs::file_size(file, error));
    if (error) return Reply::text(404, "no such file");
    Reply reply;
    reply.file = file;
    reply.length = size;
    const std::string range = exchange.header("range");
    if (range.rfind("bytes=", 0) == 0) {
        const std::string_view byteRange = std::string_view(range).substr(6);
        const auto dash = byteRange.find('-');
        const auto first =
            dash == std::string_view::npos ? std::nullopt : parseCount(byteRange.substr(0, dash));
        if (first && byteRange.substr(dash + 1).empty()) {
            if (*first >= size) {
                Reply refused = Reply::text(416);
                refused.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
                return refused;
            }
            const bool shortened =
                exchange.fault && exchange.fault->kind == CloudFault::Kind::ShortRange;
            reply.status = 206;
            reply.offset = *first;
            reply.length =
                shortened ? std::max<std::int64_t>((size - *first) / 2, 1) : size - *first;
            reply.headers.emplace_back("Content-Range",
                                       "bytes " + std::to_string(*first) + "-" +
                                           std::to_string(*first + reply.length - 1) + "/" +
                                           std::to_string(size));
        }
    }
    reply.headers.emplace_back("Content-Type", "application/octet-stream");
    return reply;
}

// ---- Dropbox ---------------------------------------------------------------------------------

Reply CloudTestServer::State::dropbox(Exchange& exchange) {
    const std::string& path = exchange.path;
    // Content endpoints take their arguments from the Dropbox-API-Arg header, API endpoints from
    // the JSON body. Parsing without exceptions yields a discarded value for bad JSON, which fails
    // every is_object check below.
    const Json args =
        path.rfind("/dropbox/content/", 0) == 0
            ? Json::parse(exchange.header("dropbox-api-arg"), nullptr, false)
            : Json::parse(exchange.body.empty() ? "null" : exchange.body, nullptr, false);
    // Dropbox's 409 not-found shape under the given tag, such as path or path_lookup.
    const auto notFound = [](const char* tag) {
        return Reply::json(409, {{"error_summary", std::string(tag) + "/not_found/"},
                                 {"error", {{".tag", tag}, {tag, {{".tag", "not_found"}}}}}});
    };
    const auto argPath = [&]() -> std::optional<fs::path> {
        if (!args.is_object() || !args.contains("path") || !args["path"].is_string())
            return std::nullopt;
        return dropboxFile(args["path"].get<std::string>());
    };
    // Answers with whatever account setAccount last stored for Dropbox.
    if (path == "/dropbox/api/2/users/get_current_account") {
        const Account& account = accounts[CloudTestService::Dropbox];
        return Reply::json(200, {{"account_id", account.id},
                                 {"name", {{"display_name", account.name}}},
                                 {"email", account.email}});
    }
    if (path == "/dropbox/api/2/files/list_folder" ||
        path == "/dropbox/api/2/files/list_folder/continue") {
        std::string folderPath;
        std::int64_t start = 0;
        int limit = 2000;
        // Of the two listing paths, only "…/continue" ends in 'e'.
        if (path.back() == 'e') {  // continue
            const std::string cursor = args.is_object() ? args.value("cursor", "") : "";
            // An unknown cursor gets Dropbox's reset error, which tells the client to list again
            // from the start.
            if (!cursors.count(cursor))
                return Reply::json(409,
                                   {{"error_summary", "reset/"}, {"error", {{".tag", "reset"}}}});
            start = cursors[cursor];
            folderPath = cursorPaths[cursor];
            limit = static_cast<int>(cursors[cursor + "#limit"]);
        } else {
            folderPath = args.is_object() ? args.value("path", "") : "";
            // A first listing defaults to 2000 entries per page; the server's pageSize can lower
            // this, and the limit never drops below 1.
            limit = args.is_object() ? args.value("limit", 2000) : 2000;
        }
        const auto folder = dropboxFile(folderPath);
        if (!folder || !fs::exists(*folder)) return notFound("path");
        if (!fs::is_directory(*folder))
            return Reply::json(409,
                               {{"error_summary", "path/not_folder/"},
                                {"error", {{".tag", "path"}, {"path", {{".tag", "not_folder"}}}}}});
        std::vector<fs::path> entries;
        for (const auto& entry : fs::directory_iterator(*folder)) entries.push_back(entry.path());
        // Sorting by path keeps the order the same across pages, because directory_iterator gives
        // no fixed order.
        std::sort(entries.begin(), entries.end());
        if (pageSize > 0) limit = std::min(limit, pageSize);
        limit = std::max(limit, 1);
        Json list = Json::array();
        // With five entries and limit 2: the first call returns entries 0–1 with end 2, continue
        // returns 2–3, and the last returns 4 with has_more false.
        const auto end =
            std::min<std::int64_t>(start + limit, static_cast<std::int64_t>(entries.size()));
        for (auto i = start; i < end; ++i)
            list.push_back(dropboxMetadata(entries[static_cast<std::size_t>(i)]));
        // Every page gets a new cursor; older cursors stay in the maps and still work.
        const std::string cursor = next("cursor-");
        cursors[cursor] = end;
        cursors[cursor + "#limit"] = limit;
        cursorPaths[cursor] = folderPath;
        return Reply::json(200, {{"entries", list},
                                 {"cursor", cursor},
                                 {"has_more", end < static_cast<std::int64_t>(entries.size())}});
    }
    if (path == "/dropbox/api/2/files/delete_v2") {
        const auto file = argPath();
        // The root cannot be deleted. The metadata is read before remove_all, which also removes
        // folders with their contents.
        if (!file || *file == dropboxRoot() || !fs::exists(*file)) return notFound("path_lookup");
        const Json metadata = dropboxMetadata(*file);
        fs::remove_all(*file);
        return Reply::json(200, {{"metadata", metadata}});
    }
    if (path == "/dropbox/api/2/files/create_folder_v2") {
        const auto file = argPath();
        // The root or a refused path gives not-found, and an existing item gives a folder
        // conflict. create_directories also makes any missing parents, and the reply's metadata
        // drops its .tag field.
        if (!file || *file == dropboxRoot()) return notFound("path");
        if (fs::exists(*file))
            return Reply::json(
                409, {{"error_summary", "path/conflict/folder/"},
                      {"error",
                       {{".tag", "path"},
                        {"path", {{".tag", "conflict"}, {"conflict", {{".tag", "folder"}}}}}}}});
        fs::create_directories(*file);
        Json metadata = dropboxMetadata(*file);
        metadata.erase(".tag");
        return Reply::json(200, {{"metadata", metadata}});
    }
    if (path == "/dropbox/content/2/files/download") {
        const auto file = argPath();
        // Only regular files can be downloaded. The item's metadata goes in the Dropbox-API-Result
        // header, alongside any Range handling from fileReply.
        if (!file || !fs::is_regular_file(*file)) return notFound("path");
        Reply reply = fileReply(*file, exchange);
        reply.headers.emplace_back("Dropbox-API-Result", dropboxMetadata(*file).dump());
        return reply;
    }
    return Reply::text(404, "no such endpoint");
}

void CloudTestServer::State::beginDropboxUpload(Exchange& exchange) {
    const Json args = Json::parse(exchange.header("dropbox-api-arg"), nullptr, false);
    // The last path component picks the step: "start", "append_v2" or "finish".
    const std::string endpoint = exchange.path.substr(exchange.path.rfind('/') + 1);
    std::string id;
    if (endpoint == "start") {
        // A new session's file lives in the server folder, outside the Dropbox root, until finish
        // moves it into place.
        id = next("session-");
        dropboxSessions[id].file = folder / id;
    } else {
        // append_v2 and finish name the session and the offset they think it has reached; a
        // missing offset reads as -1 and never matches.
        const Json& cursor = args.is_object() ? args.value("cursor", Json()) : Json();
        id = cursor.is_object() ? cursor.value("session_id", "") : "";
        const std::int64_t offset = cursor.is_object() ? cursor.value("offset", -1LL) : -1;
        const auto it = dropboxSessions.find(id);
        const bool finishing = endpoint == "finish";
        const auto lookupFailed = [&](Json reason) {
            // finish nests the reason under lookup_failed, while append_v2 reports the reason
            // itself; both answer 409 after the body has been taken into memory.
            Json error =
                finishing ? Json{{".tag", "lookup_failed"}, {"lookup_failed", reason}} : reason;
            exchange.early =
                Reply::json(409, {{"error_summary", "lookup_failed/"}, {"error", error}});
        };
        if (it == dropboxSessions.end()) return lookupFailed({{".tag", "not_found"}});
        // The stated offset must equal the bytes already stored; otherwise the reply gives the
        // correct offset so the client can resume.
        if (offset != it->second.size)
            return lookupFailed(
                {{".tag", "incorrect_offset"}, {"correct_offset", it->second.size}});
    }
    DropboxSession& session = dropboxSessions[id];
    exchange.uploadSession = id;
    // Opened without truncation, so each request adds its bytes after the ones earlier requests
    // wrote.
    exchange.uploadFd = ::open(session.file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    exchange.uploadOffset = session.size;
}

Reply CloudTestServer::State::finishDropboxUpload(Exchange& exchange) {
    // Runs after the body went in.
    const Json args = Json::parse(exchange.header("dropbox-api-arg"), nullptr, false);
    const std::string endpoint = exchange.path.substr(exchange.path.rfind('/') + 1);
    const std::string& id = exchange.uploadSession;
    // start only answers the session id, and append_v2 an empty JSON null; their bytes were
    // already written while the body arrived.
    if (endpoint == "start") return Reply::json(200, {{"session_id", id}});
    if (endpoint == "append_v2") return Reply::json(200, nullptr);
    // The session is copied before it is erased. It is gone even if the commit path is refused, so
    // a retried finish gets not_found.
    DropboxSession session = dropboxSessions[id];
    dropboxSessions.erase(id);
    const Json commit = args.is_object() ? args.value("commit", Json::object()) : Json::object();
    auto target = dropboxFile(commit.value("path", ""));
    if (!target || *target == dropboxRoot())
        return Reply::json(409,
                           {{"error_summary", "path/malformed_path/"},
                            {"error", {{".tag", "path"}, {"path", {{".tag", "malformed_path"}}}}}});
    fs::create_directories(target->parent_path());
    // With autorename, an existing "a.txt" becomes "a (1).txt", then "a (2).txt" and so on, until
    // a free name is found. Without it, the rename replaces an existing file.
    if (fs::exists(*target) && commit.value("autorename", false)) {
        const std::string stem = target->stem().string();
        const std::string extension = target->extension().string();
        for (int n = 1; fs::exists(*target); ++n)
            *target = target->parent_path() / (stem + " (" + std::to_string(n) + ")" + extension);
    }
    fs::rename(session.file, *target);
    Json metadata = dropboxMetadata(*target);
    metadata.erase(".tag");
    return Reply::json(200, metadata);
}

// Runs once per body chunk, taking the lock itself. A session id lives in at most one of the two
// maps, so at most one counter grows.
void CloudTestServer::State::uploaded(const Exchange& exchange, std::int64_t bytes) {
    std::lock_guard lock(mutex);
    if (const auto it = dropboxSessions.find(exchange.uploadSession); it != dropboxSessions.end())
        it->second.size += bytes;
    if (const auto it = driveSessions.find(exchange.uploadSession); it != driveSessions.end())
        it->second.received += bytes;
}

// ---- Drive -----------------------------------------------------------------------------------

Json CloudTestServer::State::driveMetadata(const CloudDriveItem& item) const {
    // Drive reports size as a decimal string, read from the item's data file; folders get no size.
    Json metadata = {{"id", item.id},
                     {"name", item.name},
                     {"mimeType", item.isFolder ? kFolderMIMEType : "application/octet-stream"}};
    if (!item.isFolder) {
        std::error_code error;
        metadata["size"] = std::to_string(fs::file_size(driveData() / item.id, error));
    }
    return metadata;
}

// Removes children first, recursively, and then the item itself. Errors from removing data files
// are ignored, since folders have none.
void CloudTestServer::State::removeDriveItem(const std::string& id) {
    std::vector<std::string> children;
    for (const auto& [childId, item] : driveItems)
        if (item.parentId == id) children.push_back(childId);
    for (const auto& child : children) removeDriveItem(child);
    driveItems.erase(id);
    std::error_code ignored;
    fs::remove(driveData() / id, ignored);
}

Reply CloudTestServer::State::drive(Exchange& exchange) {
    const std::string& path = exchange.path;
    const auto notFound = [](const std::string& id) {
        return Reply::json(
            404, {{"error", {{"code", 404}, {"message", "File not found: " + id + "."}}}});
    };
    const auto query = [&](const char* name) {
        const auto it = exchange.query.find(name);
        return it == exchange.query.end() ? std::string() : it->second;
    };
    if (path == "/google/api/drive/v3/about") {
        const Account& account = accounts[CloudTestService::Drive];
        return Reply::json(200, {{"user",
                                  {{"displayName", account.name},
                                   {"emailAddress", account.email},
                                   {"permissionId", account.id}}}});
    }
    if (path == "/google/api/drive/v3/files" && exchange.method == "GET") {
        // Only the "'<id>' in parents" clause of q is read; any other terms in it are ignored.
        static const std::regex parent("'([^']+)' in parents");
        std::smatch match;
        const std::string q = query("q");
        if (!std::regex_search(q, match, parent)) return Reply::text(400, "q");
        const std::string parentId = match[1];
        // "root" always exists as a parent without being an item; any other unknown parent gives
        // 404.
        if (parentId != "root" && !driveItems.count(parentId)) return notFound(parentId);
        std::vector<CloudDriveItem> children;
        for (const auto& [id, item] : driveItems)
            if (item.parentId == parentId) children.push_back(item);
        // Children are sorted by name, so pages stay stable between calls.
        std::sort(children.begin(), children.end(),
                  [](const auto& a, const auto& b) { return a.name < b.name; });
        // A missing or non-numeric pageSize parses as 0 and is raised to 1; the server's pageSize
        // can lower it further.
        int limit = std::max(1, std::atoi(query("pageSize").c_str()));
        if (pageSize > 0) limit = std::min(limit, pageSize);
        // The page token is simply the index of the next child as a decimal string; a missing or
        // bad token starts from 0.
        const auto start = static_cast<std::size_t>(parseCount(query("pageToken")).value_or(0));
        const auto end = std::min(children.size(), start + static_cast<std::size_t>(limit));
        Json files = Json::array();
        for (auto i = start; i < end; ++i) files.push_back(driveMetadata(children[i]));
        Json page = {{"files", files}};
        // For example, five children with limit 2 give tokens "2" and then "4"; the last page
        // carries no nextPageToken.
        if (end < children.size()) page["nextPageToken"] = std::to_string(end);
        return Reply::json(200, page);
    }
    // A POST to the files endpoint only creates folders: the body must name the folder MIME type
    // and at least one parent.
    if (path == "/google/api/drive/v3/files" && exchange.method == "POST") {
        const Json body = Json::parse(exchange.body, nullptr, false);
        if (!body.is_object() || body.value("mimeType", "") != kFolderMIMEType ||
            !body.contains("parents") || !body["parents"].is_array() || body["parents"].empty())
            return Reply::text(400, "folder");
        // Only the first listed parent is used.
        const std::string parentId = body["parents"][0].get<std::string>();
        if (parentId != "root" && !driveItems.count(parentId)) return notFound(parentId);
        const std::string id = next("folder");
        driveItems[id] = CloudDriveItem{id, body.value("name", ""), parentId, true};
        return Reply::json(200, driveMetadata(driveItems[id]));
    }
    const std::string filesPrefix = "/google/api/drive/v3/files/";
    if (path.rfind(filesPrefix, 0) == 0) {
        const std::string id = path.substr(filesPrefix.size());
        const auto it = driveItems.find(id);
        if (it == driveItems.end()) return notFound(id);
        if (exchange.method == "DELETE") {
            // Deleting a folder also removes everything under it; the reply is 204 with no body.
            removeDriveItem(id);
            return Reply::text(204);
        }
        // alt=media downloads the bytes; a folder gets 403 because it has no content.
        if (query("alt") == "media") {
            if (it->second.isFolder)
                return Reply::json(403, {{"error", {{"code", 403}, {"message", "folder"}}}});
            return fileReply(driveData() / id, exchange);
        }
        return Reply::json(200, driveMetadata(it->second));
    }
    if (path == "/google/api/upload/drive/v3/files" && exchange.method == "POST") {
        const Json body = Json::parse(exchange.body, nullptr, false);
        // A resumable start needs uploadType=resumable, a JSON body with parents, and a plain
        // numeric X-Upload-Content-Length.
        const auto total = parseCount(exchange.header("x-upload-content-length"));
        if (query("uploadType") != "resumable" || !body.is_object() || !total ||
            !body.contains("parents") || !body["parents"].is_array() || body["parents"].empty())
            return Reply::text(400, "resumable");
        const std::string parentId = body["parents"][0].get<std::string>();
        if (parentId != "root" && !driveItems.count(parentId)) return notFound(parentId);
        const std::string id = next("upload-");
        DriveSession& session = driveSessions[id];
        session.name = body.value("name", "");
        session.parentId = parentId;
        session.total = *total;
        session.file = folder / id;
        // The empty file is created now, because beginDriveUpload opens it without O_CREAT.
        std::ofstream(session.file).flush();
        Reply reply = Reply::text(200);
        // The client PUTs its bytes to this Location; the upload_id in it is how later requests
        // find the session.
        reply.headers.emplace_back(
            "Location",
            base() + "/google/api/upload/drive/v3/files?uploadType=resumable&upload_id=" + id);
        return reply;
    }
    return Reply::text(404, "no such endpoint");
}

void CloudTestServer::State::beginDriveUpload(Exchange& exchange) {
    // An unknown upload_id is refused with 404 before the body arrives.
    const auto it = driveSessions.find(exchange.query["upload_id"]);
    if (it == driveSessions.end()) {
        exchange.early = Reply::json(404, {{"error", {{"code", 404}, {"message", "No session."}}}});
        return;
    }
    const std::string range = exchange.header("content-range");
    // Expects "bytes first-last/total". The first six characters, "bytes ", are skipped, and min
    // keeps a shorter header from going out of range.
    const std::string_view byteRange =
        std::string_view(range).substr(std::min<std::size_t>(6, range.size()));
    const auto dash = byteRange.find('-');
    const auto first =
        dash == std::string_view::npos ? std::nullopt : parseCount(byteRange.substr(0, dash));
    if (range.rfind("bytes ", 0) != 0 || byteRange.rfind("*/", 0) == 0 || !first)
        return;  // a probe
    // The chunk must start exactly where the received bytes end; a gap or an overlap gets a 400.
    if (*first != it->second.received) {
        exchange.early = Reply::text(400, "the range does not continue the upload");
        return;
    }
    exchange.uploadSession = it->first;
    exchange.uploadFd = ::open(it->second.file.c_str(), O_WRONLY | O_CLOEXEC);
    exchange.uploadOffset = it->second.received;
}

// Runs for both chunk PUTs and probes, so the reply always reflects what the session holds after
// this request.
Reply CloudTestServer::State::finishDriveUpload(Exchange& exchange) {
    const auto it = driveSessions.find(exchange.query["upload_id"]);
    if (it == driveSessions.end())
        return Reply::json(404, {{"error", {{"code", 404}, {"message", "No session."}}}});
    DriveSession& session = it->second;
    // Once every declared byte has arrived, the file moves into the Drive data folder under a new
    // "file" id and becomes an item. A total of 0 completes on the first PUT.
    if (session.createdId.empty() && session.received == session.total) {
        const std::string id = next("file");
        fs::rename(session.file, driveData() / id);
        driveItems[id] = CloudDriveItem{id, session.name, session.parentId, false};
        session.createdId = id;
    }
    if (!session.createdId.empty())
        return Reply::json(200, driveMetadata(driveItems[session.createdId]));
    // An incomplete upload gets 308. With 524288 bytes received, the Range header is
    // "bytes=0-524287"; with none received, no Range header is sent.
    Reply reply = Reply::text(308);
    if (session.received > 0)
        reply.headers.emplace_back("Range", "bytes=0-" + std::to_string(session.received - 1));
    return reply;
}

// ---- MHD glue --------------------------------------------------------------------------------

namespace {

// Header names are lower-cased so that Exchange::header can look them up in one spelling. A null
// value is stored as empty, and a repeated header keeps its last value.
MHD_Result collectHeader(void* cls, MHD_ValueKind, const char* key, const char* value) {
    (*static_cast<std::map<std::string, std::string>*>(cls))[lowercase(key)] = value ? value : "";
    return MHD_YES;
}

// Query keys are stored as MHD passed them, without changing case.
MHD_Result collectQuery(void* cls, MHD_ValueKind, const char* key, const char* value) {
    (*static_cast<std::map<std::string, std::string>*>(cls))[key] = value ? value : "";
    return MHD_YES;
}

// Registered as MHD's completion callback, so it runs whether the request was answered or dropped.
void requestEnded(void*, MHD_Connection*, void** context, MHD_RequestTerminationCode) {
    delete static_cast<Exchange*>(*context);
    *context = nullptr;
}

// A file reply opens its own descriptor, so several downloads can read the same file at once. The
// body is copied into the response, so the Reply can go out of scope as soon as this returns.
MHD_Response* toMHD(const Reply& reply) {
    MHD_Response* response = nullptr;
    if (reply.file) {
        auto* stream = new FileStream;
        stream->fd = ::open(reply.file->c_str(), O_RDONLY | O_CLOEXEC);
        stream->offset = reply.offset;
        stream->length = reply.length;
        // A cut stream stops at half the reply's length: a 600-byte reply fails after 300 bytes.
        stream->cutAt = reply.cut ? reply.length / 2 : -1;
        response =
            MHD_create_response_from_callback(static_cast<std::uint64_t>(reply.length), kBlockSize,
                                              readFileStream, stream, freeFileStream);
    } else {
        response = MHD_create_response_from_buffer(
            reply.body.size(), const_cast<char*>(reply.body.data()), MHD_RESPMEM_MUST_COPY);
    }
    for (const auto& [name, value] : reply.headers)
        MHD_add_response_header(response, name.c_str(), value.c_str());
    return response;
}

}  // namespace

namespace {

// MHD's access handler: the first call for a request (context null) only sets up; calls with
// *uploadSize > 0 hand over body chunks; the final call, with *uploadSize == 0, queues the reply.
MHD_Result answerCloudRequest(void* cls, MHD_Connection* connection, const char* url,
                              const char* method, const char*, const char* uploadData,
                              size_t* uploadSize, void** context) {
    auto& state = *static_cast<CloudTestServer::State*>(cls);
    auto* exchange = static_cast<Exchange*>(*context);
    if (!exchange) {
        exchange = new Exchange;
        *context = exchange;
        exchange->method = method;
        exchange->path = url;
        MHD_get_connection_values(connection, MHD_HEADER_KIND, collectHeader, &exchange->headers);
        MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, collectQuery,
                                  &exchange->query);
        exchange->declared = parseCount(exchange->header("content-length")).value_or(-1);
        state.begin(*exchange);
        // Returning without a response tells MHD to go on reading the request.
        return MHD_YES;
    }
    if (*uploadSize > 0) {
        const std::size_t size = *uploadSize;
        *uploadSize = 0;
        if (exchange->uploadFd < 0) {
            if (exchange->body.size() + size <= kLargestMemoryBody)
                exchange->body.append(uploadData, size);
            return MHD_YES;
        }
        // A CutBody fault on an upload writes only up to half the declared length. With 1000
        // declared, a first 300-byte chunk is written in full; the next one writes 200 and then
        // returns MHD_NO, which closes the connection. The session keeps the 500 bytes.
        const bool cutting = exchange->fault && exchange->fault->kind == CloudFault::Kind::CutBody;
        std::size_t take = size;
        if (cutting) {
            // The minimum of 1 keeps at least one byte going through when the declared length is
            // unknown or tiny.
            const std::int64_t half = std::max<std::int64_t>(exchange->declared / 2, 1);
            take = static_cast<std::size_t>(std::clamp<std::int64_t>(
                half - exchange->received, 0, static_cast<std::int64_t>(size)));
        }
        // A failed or short write aborts the connection.
        if (take > 0 &&
            ::pwrite(exchange->uploadFd, uploadData, take,
                     exchange->uploadOffset + exchange->received) != static_cast<ssize_t>(take))
            return MHD_NO;
        exchange->received += static_cast<std::int64_t>(take);
        // The session's count grows as bytes land, so a cut or a probe afterwards reports them.
        state.uploaded(*exchange, static_cast<std::int64_t>(take));
        // A cut drops the connection half-way; what arrived stays with the session.
        return cutting && take < size ? MHD_NO : MHD_YES;
    }
    Reply reply = state.finish(*exchange);
    MHD_Response* response = toMHD(reply);
    const MHD_Result queued =
        MHD_queue_response(connection, static_cast<unsigned>(reply.status), response);
    // MHD keeps its own reference to a queued response, so this releases only the handler's
    // reference.
    MHD_destroy_response(response);
    return queued;
}

}  // namespace

// ---- CloudTestServer -------------------------------------------------------------------------

CloudTestServer::CloudTestServer() : state_(std::make_shared<State>()) {
    // mkdtemp replaces the X's in place, giving each server its own folder under the system temp
    // directory.
    std::string pattern = (fs::temp_directory_path() / "corvanella-cloud-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cloud test server: folder");
    state_->folder = pattern;
    fs::create_directories(state_->dropboxRoot());
    fs::create_directories(state_->driveData());
    // Each service starts with an account, so the account endpoints answer before any setAccount.
    state_->accounts[CloudTestService::Dropbox] = {"dbid:AAB-test-account", "Dana Box",
                                                   "dana@example.com"};
    state_->accounts[CloudTestService::Drive] = {"0123456789", "Drew Drive", "drew@example.com"};

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const std::string& key = state_->authority.serverKey();
    const std::string& certificate = state_->authority.serverCertificate();
    // TLS uses the test authority's key and certificate from memory. A thread per connection means
    // handlers run at the same time, which is why State has a mutex. Each connection has a 1 MiB
    // memory limit and a 30-second idle timeout.
    state_->daemon.reset(MHD_start_daemon(
        MHD_USE_TLS | MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_THREAD_PER_CONNECTION, 0, nullptr,
        nullptr, answerCloudRequest, state_.get(), MHD_OPTION_SOCK_ADDR, &address,
        MHD_OPTION_HTTPS_MEM_KEY, key.c_str(), MHD_OPTION_HTTPS_MEM_CERT, certificate.c_str(),
        MHD_OPTION_NOTIFY_COMPLETED, requestEnded, nullptr, MHD_OPTION_CONNECTION_MEMORY_LIMIT,
        static_cast<size_t>(1 << 20), MHD_OPTION_CONNECTION_TIMEOUT, 30u, MHD_OPTION_END));
    if (!state_->daemon) throw std::runtime_error("cloud test server: cannot listen");
    const auto* info = MHD_get_daemon_info(state_->daemon.get(), MHD_DAEMON_INFO_BIND_PORT);
    state_->port = info ? info->port : 0;
}

CloudTestServer::~CloudTestServer() {
    // The daemon stops first, so no handler is still using the folder while it is removed.
    state_->daemon.reset();
    std::error_code ignored;
    fs::remove_all(state_->folder, ignored);
}

std::uint16_t CloudTestServer::port() const {
    return state_->port;
}

std::string CloudTestServer::url(std::string_view path) const {
    return state_->base() + std::string(path);
}

std::string CloudTestServer::caFile() const {
    return state_->authority.caFile();
}

std::string CloudTestServer::authorizeURL(CloudTestService service) const {
    return url(service == CloudTestService::Dropbox ? "/dropbox/oauth2/authorize"
                                                    : "/google/oauth2/auth");
}

std::string CloudTestServer::tokenURL(CloudTestService service) const {
    return url(service == CloudTestService::Dropbox ? "/dropbox/api/oauth2/token"
                                                    : "/google/oauth2/token");
}

std::string CloudTestServer::apiURL(CloudTestService service) const {
    return url(service == CloudTestService::Dropbox ? "/dropbox/api" : "/google/api");
}

std::string CloudTestServer::contentURL(CloudTestService service) const {
    // Drive's content requests go under the same /google/api prefix as its API calls; only Dropbox
    // has a separate content prefix.
    return url(service == CloudTestService::Dropbox ? "/dropbox/content" : "/google/api");
}

void CloudTestServer::setAccount(CloudTestService service, CloudTestAccount account) {
    std::lock_guard lock(state_->mutex);
    state_->accounts[service] = std::move(account);
}

CloudTestAccount CloudTestServer::account(CloudTestService service) const {
    std::lock_guard lock(state_->mutex);
    // at() always finds the entry, because the constructor fills in both services.
    return state_->accounts.at(service);
}

// Gives the same kind of tokens a completed login would, without the browser and authorization
// flow.
CloudTestTokens CloudTestServer::issueTokens(CloudTestService service) {
    std::lock_guard lock(state_->mutex);
    CloudTestTokens tokens{state_->next("access-"), state_->next("refresh-")};
    state_->accessTokens[tokens.accessToken] = service;
    state_->refreshTokens[tokens.refreshToken] = service;
    return tokens;
}

void CloudTestServer::setLoginRefused(bool refused) {
    std::lock_guard lock(state_->mutex);
    state_->loginRefused = refused;
}

fs::path CloudTestServer::dropboxRoot() const {
    return state_->dropboxRoot();
}

// Seeds a folder directly, with an id from the same counter the HTTP handlers use.
std::string CloudTestServer::addDriveFolder(std::string name, std::string parentId) {
    std::lock_guard lock(state_->mutex);
    const std::string id = state_->next("folder");
    state_->driveItems[id] = CloudDriveItem{id, std::move(name), std::move(parentId), true};
    return id;
}

std::string CloudTestServer::addDriveFile(std::string name, std::string_view contents,
                                          std::string parentId) {
    std::lock_guard lock(state_->mutex);
    const std::string id = state_->next("file");
    // The item's bytes go to the Drive data folder under its id, where downloads and size lookups
    // read them.
    std::ofstream(state_->driveData() / id, std::ios::binary)
        .write(contents.data(), static_cast<std::streamsize>(contents.size()));
    state_->driveItems[id] = CloudDriveItem{id, std::move(name), std::move(parentId), false};
    return id;
}

// Returns a copy, so the caller can read it after the lock is released.
std::optional<CloudDriveItem> CloudTestServer::driveItem(const std::string& id) const {
    std::lock_guard lock(state_->mutex);
    const auto it = state_->driveItems.find(id);
    if (it == state_->driveItems.end()) return std::nullopt;
    return it->second;
}

// Returned in id order, not in the name order that the list endpoint uses.
std::vector<CloudDriveItem> CloudTestServer::driveChildren(const std::string& parentId) const {
    std::lock_guard lock(state_->mutex);
    std::vector<CloudDriveItem> children;
    for (const auto& [id, item] : state_->driveItems)
        if (item.parentId == parentId) children.push_back(item);
    return children;
}

// No lock is needed: the folder is set in the constructor and never changes.
fs::path CloudTestServer::driveFilePath(const std::string& id) const {
    return state_->driveData() / id;
}

// Clears the tokens of both services; each client's next API call gets 401.
void CloudTestServer::expireAccessTokens() {
    std::lock_guard lock(state_->mutex);
    state_->accessTokens.clear();
}

// After this, every refresh grant gets invalid_grant until a new login or issueTokens.
void CloudTestServer::revokeRefreshTokens() {
    std::lock_guard lock(state_->mutex);
    state_->refreshTokens.clear();
}

// 0 removes the cap; a positive value limits pages in both services' listings.
void CloudTestServer::setPageSize(int entries) {
    std::lock_guard lock(state_->mutex);
    state_->pageSize = entries;
}

// Takes effect from the next request that begin handles.
void CloudTestServer::addFault(CloudFault fault) {
    std::lock_guard lock(state_->mutex);
    state_->faults.push_back(std::move(fault));
}

std::vector<CloudRequestRecord> CloudTestServer::requests() const {
    std::lock_guard lock(state_->mutex);
    return state_->records;
}

// Matches the exact path; the query string is not part of it.
int CloudTestServer::requestCount(std::string_view path) const {
    std::lock_guard lock(state_->mutex);
    return static_cast<int>(std::count_if(state_->records.begin(), state_->records.end(),
                                          [&](const auto& record) { return record.path == path; }));
}

// Dropbox sessions count until their finish, Drive sessions until the file item is created.
int CloudTestServer::openUploadSessions() const {
    std::lock_guard lock(state_->mutex);
    int open = static_cast<int>(state_->dropboxSessions.size());
    for (const auto& [id, session] : state_->driveSessions)
        if (session.createdId.empty()) ++open;
    return open;
}

}  // namespace corvanella::test
