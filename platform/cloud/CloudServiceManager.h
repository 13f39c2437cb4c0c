#pragma once
// The cloud client's registry of services: Dropbox and Google Drive, each told its settings
// by the application before use. Made on first use and kept for the process.
//
// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "platform/cloud/CloudService.h"
#include "platform/foundation/URL.h"

namespace platform::services {

class CloudServiceSession;

class CloudServiceManager {
  public:
    static CloudServiceManager& sharedManager();

    std::vector<CloudService*> services();
    CloudService& service(CloudServiceKind kind);
    CloudService* serviceForURLScheme(const std::string& scheme);
    // The linked account a remote URL belongs to; nullptr when none is.
    std::shared_ptr<CloudServiceSession> sessionForURL(const fnd::URL& url);

  private:
    CloudServiceManager();
    std::vector<std::unique_ptr<CloudService>> services_;
};

}  // namespace platform::services
