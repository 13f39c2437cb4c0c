#pragma once
// What the cloud client asks of one service's HTTP API: the requests for its operations and
// how to read the replies. One implementation per service (DropboxAPI, DriveAPI); the
// operations around them (paging, retries, token refresh, resuming) are the client's own.
// The requests carry no credentials: the client adds the account's access token.
// Any thread (no state beyond the settings).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/cloud/CloudHTTP.h"
#include "platform/cloud/CloudItemMetadata.h"
#include "platform/cloud/CloudServiceSettings.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/URL.h"

namespace platform::services {

using CloudItems = std::vector<std::shared_ptr<CloudItemMetadata>>;

// What a login learns of the account.
struct CloudAccountInfo {
    std::string accountId;
    std::string displayName;
    std::string email;
};

// Tokens from the token address; the refresh token may be absent on a refresh.
struct CloudTokens {
    std::string accessToken;
    std::string refreshToken;
};

// The steps of one resumable upload as the service defines them. The upload operation sends
// each step's request and hands the outcome back; the protocol decides what comes next.
class CloudUploadProtocol {
  public:
    struct Outcome {
        enum class Kind { Continue, Done, Fail };
        Kind kind = Kind::Continue;
        double delay = 0;                             // before the next step (Continue)
        std::shared_ptr<CloudItemMetadata> metadata;  // Done
        std::optional<fnd::Error> error;              // Fail
    };
    struct Step {
        CloudHTTPRequest request;
        // Whether the client may send the same request again after a passing failure; a step
        // that must not be repeated blindly handles its failures in handleFailure.
        bool retryTransient = true;
    };

    virtual ~CloudUploadProtocol() = default;
    virtual Step nextStep() = 0;
    virtual Outcome handleResponse(const CloudHTTPResponse& response) = 0;
    virtual Outcome handleFailure(const fnd::Error& error) = 0;
    // Bytes the service holds for certain.
    virtual std::int64_t confirmedOffset() const = 0;
};

class CloudServiceAPI {
  public:
    struct Page {
        CloudItems items;
        std::optional<std::string> nextPageToken;
    };

    explicit CloudServiceAPI(CloudServiceSettings settings) : settings_(std::move(settings)) {}
    virtual ~CloudServiceAPI() = default;

    const CloudServiceSettings& settings() const { return settings_; }

    // Login.
    virtual std::string authorizeURL(const std::string& redirectURI, const std::string& challenge,
                                     const std::string& state) const = 0;
    CloudHTTPRequest codeExchangeRequest(const std::string& code, const std::string& verifier,
                                         const std::string& redirectURI) const;
    CloudHTTPRequest refreshRequest(const std::string& refreshToken) const;
    std::optional<CloudTokens> parseTokens(const CloudHTTPResponse& response) const;
    virtual CloudHTTPRequest accountRequest() const = 0;
    virtual std::optional<CloudAccountInfo> parseAccount(const CloudHTTPResponse& reply) const = 0;

    // The form two URLs of one item share.
    virtual fnd::URL canonicalURL(const fnd::URL& url) const { return url; }

    // Listing a folder, page by page.
    virtual std::optional<CloudHTTPRequest> listRequest(
        const fnd::URL& folder, const std::optional<std::string>& pageToken) const = 0;
    virtual std::optional<Page> parseListPage(const fnd::URL& folder,
                                              const CloudHTTPResponse& reply) const = 0;

    virtual std::optional<CloudHTTPRequest> deleteRequest(const fnd::URL& item) const = 0;

    virtual std::optional<CloudHTTPRequest> createFolderRequest(const std::string& name,
                                                                const fnd::URL& parent) const = 0;
    virtual std::shared_ptr<CloudItemMetadata> parseCreatedFolder(
        const fnd::URL& parent, const CloudHTTPResponse& reply) const = 0;

    // The file's bytes from `offset` on, into `localPath`.
    virtual std::optional<CloudHTTPRequest> downloadRequest(const fnd::URL& item,
                                                            std::int64_t offset,
                                                            const std::string& localPath) const = 0;
    // The size of the whole file as the reply tells it; -1 when it does not.
    static std::int64_t downloadTotalSize(const CloudHTTPResponse& reply);
    virtual std::shared_ptr<CloudItemMetadata> downloadedMetadata(
        const fnd::URL& item, const CloudHTTPResponse& reply) const = 0;

    // A new file `name` in `parent` from `localPath` (`size` bytes); nullptr when the
    // destination cannot be addressed.
    virtual std::unique_ptr<CloudUploadProtocol> makeUpload(const std::string& localPath,
                                                            std::int64_t size,
                                                            const std::string& name,
                                                            const fnd::URL& parent) const = 0;

    // The service's refusal as an error of the status domain, with its own summary.
    virtual fnd::Error errorForResponse(const CloudHTTPResponse& reply) const = 0;

  protected:
    CloudHTTPRequest request(std::string method, std::string url) const;

  private:
    CloudServiceSettings settings_;
};

std::unique_ptr<CloudServiceAPI> makeCloudServiceAPI(CloudServiceKind kind,
                                                     CloudServiceSettings settings);

}  // namespace platform::services
