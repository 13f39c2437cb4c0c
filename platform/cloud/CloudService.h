#pragma once
// One cloud storage service of the client (Dropbox, Google Drive): its name, URL scheme and
// images, its API with the settings it was given, its linked accounts, and the web login that
// links another one.
//
// Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/cloud/CloudServiceAPI.h"
#include "platform/cloud/CloudServiceSettings.h"
#include "platform/foundation/Error.h"

namespace platform::ui {
class Image;
class ViewController;
}  // namespace platform::ui

namespace platform::services {

class CloudServiceSession;

class CloudService {
  public:
    using LinkCompletion =
        std::function<void(std::shared_ptr<CloudServiceSession>, const fnd::Error*)>;

    explicit CloudService(CloudServiceKind kind);
    ~CloudService();

    CloudServiceKind kind() const { return kind_; }
    const std::string& name() const { return name_; }
    const std::string& urlScheme() const { return urlScheme_; }
    // The credential store's service name for this service's logins.
    const std::string& credentialServiceName() const { return credentialServiceName_; }
    bool isRemoteService() const { return true; }
    std::shared_ptr<ui::Image> iconImage() const;
    std::shared_ptr<ui::Image> logoImage() const;

    void setSettings(CloudServiceSettings settings);
    const CloudServiceAPI& api() const { return *api_; }
    // The API as it is now; calls in flight keep theirs when the settings change.
    std::shared_ptr<const CloudServiceAPI> sharedAPI() const { return api_; }

    // The linked accounts, in the store's order.
    std::vector<std::shared_ptr<CloudServiceSession>> sessions();
    std::shared_ptr<CloudServiceSession> sessionForAccountKey(const std::string& key);

    // Runs the web login from `presenter` (which presents the login screen) and links the
    // account it returns with. The completion gets the new account, or the failure (a
    // cancelled login is the URL-loading domain's -999).
    void linkSessionFromViewController(ui::ViewController& presenter, LinkCompletion completion);
    // Forgets the account and its tokens.
    void unlinkSession(const CloudServiceSession& session);

  private:
    CloudServiceKind kind_;
    std::string name_;
    std::string urlScheme_;
    std::string credentialServiceName_;
    std::string imageName_;
    std::shared_ptr<const CloudServiceAPI> api_;
    std::map<std::string, std::shared_ptr<CloudServiceSession>> sessions_;
};

}  // namespace platform::services
