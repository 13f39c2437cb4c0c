#pragma once
// One linked account of a cloud service (the client's session). Its record, tokens included,
// lives in the credential store (CloudAccountRecord); the session reads it when it needs it,
// so an account removed from the store (a log-out) is gone for every caller at once.
//
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/URL.h"

namespace platform::services {

class CloudHTTPTransfer;
class CloudService;

class CloudServiceSession : public std::enable_shared_from_this<CloudServiceSession> {
  public:
    CloudServiceSession(CloudService& service, std::string accountKey, std::string displayName,
                        std::string email);

    CloudService& service() const { return service_; }
    const std::string& accountKey() const { return accountKey_; }
    // Who the account is, as the service names it; "" when it gave no name.
    const std::string& userDescription() const { return displayName_; }
    const std::string& detailDescription() const { return email_; }
    // Every linked account is shown; the service keeps none of its own out of sight.
    bool isUserVisible() const { return true; }
    // For diagnostics: the service and the account's name, never a token.
    std::string description() const;

    // The account's top folder, "<scheme>://<account key>/".
    fnd::URL baseURL() const;
    fnd::URL canonicalURLForURL(const fnd::URL& url) const;

    // The current access token; none once the account is no longer linked.
    std::optional<std::string> accessToken() const;
    // Asks the service for a new access token with the refresh token. Calls that ask while one
    // refresh runs share it. `done` gets nothing on success; a refusal is the status domain's
    // 401 (the login has expired), a transport failure is what it is.
    void refreshAccessToken(std::function<void(const fnd::Error*)> done);

  private:
    void finishRefresh(const fnd::Error* error);

    CloudService& service_;
    std::string accountKey_;
    std::string displayName_;
    std::string email_;
    std::vector<std::function<void(const fnd::Error*)>> refreshWaiters_;
    std::shared_ptr<CloudHTTPTransfer> refresh_;
};

}  // namespace platform::services
