#pragma once
// Google Drive's HTTP API, version 3: files.list by parent with pageToken, files.delete,
// folders made and told apart by their MIME type, alt=media downloads with Range, resumable
// uploads (a session address, pieces with Content-Range, "308" probes that tell how much the
// service holds after a cut), about.user, and the OAuth 2 authorization page with PKCE and
// offline access. Items are addressed by their ids; "root" is the account's top folder.

#include "platform/cloud/CloudJSON.h"
#include "platform/cloud/CloudServiceAPI.h"

namespace platform::services {

class DriveAPI final : public CloudServiceAPI {
  public:
    static constexpr const char* kFolderMIMEType = "application/vnd.google-apps.folder";

    using CloudServiceAPI::CloudServiceAPI;

    std::string authorizeURL(const std::string& redirectURI, const std::string& challenge,
                             const std::string& state) const override;
    CloudHTTPRequest accountRequest() const override;
    std::optional<CloudAccountInfo> parseAccount(const CloudHTTPResponse& reply) const override;

    std::optional<CloudHTTPRequest> listRequest(
        const fnd::URL& folder, const std::optional<std::string>& pageToken) const override;
    std::optional<Page> parseListPage(const fnd::URL& folder,
                                      const CloudHTTPResponse& reply) const override;
    std::optional<CloudHTTPRequest> deleteRequest(const fnd::URL& item) const override;
    std::optional<CloudHTTPRequest> createFolderRequest(const std::string& name,
                                                        const fnd::URL& parent) const override;
    std::shared_ptr<CloudItemMetadata> parseCreatedFolder(
        const fnd::URL& parent, const CloudHTTPResponse& reply) const override;
    std::optional<CloudHTTPRequest> downloadRequest(const fnd::URL& item, std::int64_t offset,
                                                    const std::string& localPath) const override;
    std::shared_ptr<CloudItemMetadata> downloadedMetadata(
        const fnd::URL& item, const CloudHTTPResponse& reply) const override;
    std::unique_ptr<CloudUploadProtocol> makeUpload(const std::string& localPath, std::int64_t size,
                                                    const std::string& name,
                                                    const fnd::URL& parent) const override;
    fnd::Error errorForResponse(const CloudHTTPResponse& reply) const override;

    CloudHTTPRequest filesRequest(std::string method, std::string_view pathAndQuery) const;
    CloudHTTPRequest uploadRequest(std::string method, std::string url) const {
        return request(std::move(method), std::move(url));
    }
};

}  // namespace platform::services
