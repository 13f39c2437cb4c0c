/*
 * Holds what both services' APIs share: default addresses per kind and the base request that
 * carries the settings' authority file. It also builds the form-encoded token requests, for a code
 * with its PKCE verifier and for a refresh, and parses their JSON replies. The remaining pieces
 * read a download's total size from its headers and pick DropboxAPI or DriveAPI by kind.
 * Subclasses build their service-specific requests on request().
 */
#include "platform/cloud/CloudServiceAPI.h"

#include "platform/cloud/CloudJSON.h"
#include "platform/cloud/DriveAPI.h"
#include "platform/cloud/DropboxAPI.h"

namespace platform::services {

// Only the four addresses are filled in. clientId, clientSecret and caFile stay empty, and the
// port, chunk size and page size keep their struct defaults.
CloudServiceSettings CloudServiceSettings::defaultsFor(CloudServiceKind kind) {
    CloudServiceSettings settings;
    switch (kind) {
        case CloudServiceKind::Dropbox:
            settings.authorizeURL = "https://www.dropbox.com/oauth2/authorize";
            settings.tokenURL = "https://api.dropboxapi.com/oauth2/token";
            settings.apiURL = "https://api.dropboxapi.com";
            settings.contentURL = "https://content.dropboxapi.com";
            break;
        case CloudServiceKind::GoogleDrive:
            settings.authorizeURL = "https://accounts.google.com/o/oauth2/v2/auth";
            settings.tokenURL = "https://oauth2.googleapis.com/token";
            settings.apiURL = "https://www.googleapis.com";
            settings.contentURL = "https://www.googleapis.com";
            break;
    }
    return settings;
}

CloudHTTPRequest CloudServiceAPI::request(std::string method, std::string url) const {
    CloudHTTPRequest request;
    request.method = std::move(method);
    request.url = std::move(url);
    // Every request gets the configured authority file; an empty one leaves the system's
    // authorities.
    request.caFile = settings_.caFile;
    return request;
}

CloudHTTPRequest CloudServiceAPI::codeExchangeRequest(const std::string& code,
                                                      const std::string& verifier,
                                                      const std::string& redirectURI) const {
    CloudHTTPRequest exchange = request("POST", settings_.tokenURL);
    exchange.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    // The verifier answers the challenge sent with the authorize URL, and redirect_uri must be the
    // one that URL carried.
    std::vector<std::pair<std::string, std::string>> fields = {{"grant_type", "authorization_code"},
                                                               {"code", code},
                                                               {"client_id", settings_.clientId},
                                                               {"redirect_uri", redirectURI},
                                                               {"code_verifier", verifier}};
    // The secret is sent only when one is set, so a PKCE-only client sends none.
    if (!settings_.clientSecret.empty())
        fields.emplace_back("client_secret", settings_.clientSecret);
    exchange.body = formEncoded(fields);
    return exchange;
}

CloudHTTPRequest CloudServiceAPI::refreshRequest(const std::string& refreshToken) const {
    CloudHTTPRequest refresh = request("POST", settings_.tokenURL);
    refresh.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    std::vector<std::pair<std::string, std::string>> fields = {{"grant_type", "refresh_token"},
                                                               {"refresh_token", refreshToken},
                                                               {"client_id", settings_.clientId}};
    // A refresh carries no code, verifier or redirect; the same optional-secret rule applies.
    if (!settings_.clientSecret.empty())
        fields.emplace_back("client_secret", settings_.clientSecret);
    refresh.body = formEncoded(fields);
    return refresh;
}

std::optional<CloudTokens> CloudServiceAPI::parseTokens(const CloudHTTPResponse& response) const {
    // A non-success status, a body that is not a JSON object, or a reply without an access token
    // all give nullopt. A missing refresh token stays an empty string, which refreshAccessToken
    // reads as "keep the stored one".
    if (!response.isSuccess()) return std::nullopt;
    const auto reply = parseJSONObject(response.body);
    if (!reply) return std::nullopt;
    CloudTokens tokens{jsonText(*reply, "access_token"), jsonText(*reply, "refresh_token")};
    if (tokens.accessToken.empty()) return std::nullopt;
    return tokens;
}

std::int64_t CloudServiceAPI::downloadTotalSize(const CloudHTTPResponse& reply) {
    // A partial reply (206) takes the total from Content-Range, e.g. "bytes 100-199/1000" gives
    // 1000. Any other status takes Content-Length as the whole file.
    if (reply.statusCode == 206) {
        const auto field = reply.header("Content-Range");
        const auto range = field ? parseContentRange(*field) : std::nullopt;
        // An absent or unreadable header gives -1, the unknown size.
        return range ? range->total : -1;
    }
    const auto length = reply.header("Content-Length");
    const auto count = length ? parseDecimalCount(*length) : std::nullopt;
    return count ? *count : -1;
}

std::unique_ptr<CloudServiceAPI> makeCloudServiceAPI(CloudServiceKind kind,
                                                     CloudServiceSettings settings) {
    switch (kind) {
        case CloudServiceKind::Dropbox:
            return std::make_unique<DropboxAPI>(std::move(settings));
        case CloudServiceKind::GoogleDrive:
            return std::make_unique<DriveAPI>(std::move(settings));
    }
    // Reached only for a value outside the two enumerators.
    return nullptr;
}

}  // namespace platform::services
