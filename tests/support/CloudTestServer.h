#pragma once
// A loopback stand-in for the two cloud storage services, speaking over TLS the subset of their
// public HTTP APIs that the cloud client uses: the OAuth 2 pages (authorization code with PKCE,
// refresh tokens), Dropbox API v2 (list_folder and continue, delete_v2, create_folder_v2,
// download with Range, upload sessions with their offset checks, get_current_account) and
// Google Drive v3 (files.list by parent with page tokens, delete, folders by MIME type,
// alt=media with Range, resumable uploads with "308" probes, about). Its certificate comes from
// a throw-away authority made for it; clients trust the CA file and check everything else as
// usual.
//
// The login page answers at once as a user who allows access would: a redirect to the given
// loopback address with a code (or with "access_denied" when told to refuse).
//
// Dropbox's files are a folder on disk; Drive's items live in a table with their bytes on
// disk. Fault switches make chosen requests fail: a status (401 through expired tokens, 409,
// 429 with Retry-After, 5xx), a body cut half-way (a download's reply, an upload's request),
// a ranged download answered with less than asked, and listing pages of a small size.
//
// Threads: the server answers on its own threads; every method is safe from any thread. The
// destructor returns once every connection has ended.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvanella::test {

enum class CloudTestService { Dropbox, Drive };

struct CloudFault {
    enum class Kind {
        Status,        // the request is answered with `status` and changes nothing
        CutBody,       // a download's body, or an upload's request body, stops half-way
        ExpireTokens,  // every access token issued so far is refused from this request on
        ShortRange,    // a download asked for from an offset gets the first half of the range
                       // only, whole, its Content-Range telling so
    };
    Kind kind = Kind::Status;
    std::string path;    // the request path it waits for; "" any request of the APIs
    std::string method;  // "" any
    int status = 500;
    std::optional<int> retryAfter;  // seconds, sent with the status
    int times = 1;

    static CloudFault withStatus(int status, std::string path = {}, int times = 1) {
        CloudFault fault;
        fault.status = status;
        fault.path = std::move(path);
        fault.times = times;
        return fault;
    }
    static CloudFault tooManyRequests(int retryAfter, std::string path = {}) {
        CloudFault fault = withStatus(429, std::move(path));
        fault.retryAfter = retryAfter;
        return fault;
    }
    static CloudFault cutBody(std::string path, std::string method = {}) {
        CloudFault fault;
        fault.kind = Kind::CutBody;
        fault.path = std::move(path);
        fault.method = std::move(method);
        return fault;
    }
    static CloudFault shortRange(std::string path) {
        CloudFault fault;
        fault.kind = Kind::ShortRange;
        fault.path = std::move(path);
        return fault;
    }
    static CloudFault expiredTokens(std::string path = {}) {
        CloudFault fault;
        fault.kind = Kind::ExpireTokens;
        fault.path = std::move(path);
        return fault;
    }
};

// One request as the server took it.
struct CloudRequestRecord {
    std::string method;
    std::string path;
    std::string range;         // the Range field, "" when none
    std::string contentRange;  // the Content-Range field, "" when none
    std::string apiArg;        // Dropbox-API-Arg, "" when none
    bool authorized = false;   // carried a valid access token
};

struct CloudTestAccount {
    std::string id;
    std::string name;
    std::string email;
};

struct CloudTestTokens {
    std::string accessToken;
    std::string refreshToken;
};

// An item of the Drive table.
struct CloudDriveItem {
    std::string id;
    std::string name;
    std::string parentId;
    bool isFolder = false;
};

class CloudTestServer {
  public:
    static constexpr const char* kClientId = "corvanella-test-client";

    CloudTestServer();
    ~CloudTestServer();
    CloudTestServer(const CloudTestServer&) = delete;
    CloudTestServer& operator=(const CloudTestServer&) = delete;

    std::uint16_t port() const;
    // "https://127.0.0.1:<port>" followed by `path`.
    std::string url(std::string_view path = "") const;
    std::string caFile() const;

    // Where each service answers on this server.
    std::string authorizeURL(CloudTestService service) const;
    std::string tokenURL(CloudTestService service) const;
    std::string apiURL(CloudTestService service) const;
    std::string contentURL(CloudTestService service) const;

    // The account the login page links (by default one per service).
    void setAccount(CloudTestService service, CloudTestAccount account);
    CloudTestAccount account(CloudTestService service) const;
    // Tokens as a login would get them, for tests that link accounts without one.
    CloudTestTokens issueTokens(CloudTestService service);
    void setLoginRefused(bool refused);

    // The Dropbox account's top folder.
    std::filesystem::path dropboxRoot() const;

    std::string addDriveFolder(std::string name, std::string parentId = "root");
    std::string addDriveFile(std::string name, std::string_view contents,
                             std::string parentId = "root");
    std::optional<CloudDriveItem> driveItem(const std::string& id) const;
    std::vector<CloudDriveItem> driveChildren(const std::string& parentId) const;
    // Where an item's bytes lie (writable: a test may put a large file there).
    std::filesystem::path driveFilePath(const std::string& id) const;

    void expireAccessTokens();
    void revokeRefreshTokens();
    // Listing pages hold at most this many entries; 0: as many as asked for.
    void setPageSize(int entries);
    void addFault(CloudFault fault);

    std::vector<CloudRequestRecord> requests() const;
    int requestCount(std::string_view path) const;
    // Upload sessions begun and not yet ended.
    int openUploadSessions() const;

    struct State;

  private:
    std::shared_ptr<State> state_;
};

}  // namespace corvanella::test
