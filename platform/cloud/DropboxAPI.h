#pragma once
// Dropbox's HTTP API, version 2: files/list_folder and list_folder/continue, files/delete_v2,
// files/create_folder_v2, files/download (with Range), upload sessions (start, append_v2 and
// finish, continuing at the offset the service reports), users/get_current_account, and the
// OAuth 2 authorization page with PKCE and offline access. Paths are the account's own,
// "" for its top folder.

#include "platform/cloud/CloudJSON.h"
#include "platform/cloud/CloudServiceAPI.h"

namespace platform::services {

class DropboxAPI final : public CloudServiceAPI {
  public:
    using CloudServiceAPI::CloudServiceAPI;

    std::string authorizeURL(const std::string& redirectURI, const std::string& challenge,
                             const std::string& state) const override;
    CloudHTTPRequest accountRequest() const override;
    std::optional<CloudAccountInfo> parseAccount(const CloudHTTPResponse& reply) const override;

    fnd::URL canonicalURL(const fnd::URL& url) const override;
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

    // A call of the RPC host with a JSON body.
    CloudHTTPRequest rpcRequest(std::string_view endpoint, const Json& arguments) const;
    // A call of the content host whose arguments travel in the Dropbox-API-Arg field.
    CloudHTTPRequest contentRequest(std::string_view endpoint, const Json& arguments) const;
};

}  // namespace platform::services
