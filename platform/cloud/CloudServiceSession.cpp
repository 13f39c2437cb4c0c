/*
 * Represents one linked account and reads its tokens fresh from the credential store on every
 * call. It refreshes the access token by sending the service's refresh request. Calls that ask
 * while a refresh runs queue in refreshWaiters_, and finishRefresh hands all of them the same
 * outcome; refresh_ is set while the transfer runs. The transfer's callback holds the session
 * through shared_from_this, so a session that refreshes must be owned by a shared_ptr.
 */
#include "platform/cloud/CloudServiceSession.h"

#include "platform/cloud/CloudAccountRecord.h"
#include "platform/cloud/CloudError.h"
#include "platform/cloud/CloudHTTP.h"
#include "platform/cloud/CloudService.h"
#include "platform/cloud/CloudURLs.h"

namespace platform::services {

CloudServiceSession::CloudServiceSession(CloudService& service, std::string accountKey,
                                         std::string displayName, std::string email)
    : service_(service),
      accountKey_(std::move(accountKey)),
      displayName_(std::move(displayName)),
      email_(std::move(email)) {}

std::string CloudServiceSession::description() const {
    // E.g. <Dropbox account abc "NAME">; the quoted name is left out when it is empty.
    std::string text = "<" + service_.name() + " account " + accountKey_;
    if (!displayName_.empty()) text += " \"" + displayName_ + "\"";
    return text + ">";
}

fnd::URL CloudServiceSession::baseURL() const {
    // Dereferenced without a check: the scheme and account key must form a valid URL.
    return *fnd::URL::fromString(accountBaseURLString(service_.urlScheme(), accountKey_));
}

fnd::URL CloudServiceSession::canonicalURLForURL(const fnd::URL& url) const {
    return service_.api().canonicalURL(url);
}

std::optional<std::string> CloudServiceSession::accessToken() const {
    const auto record = CloudAccountRecord::load(service_.credentialServiceName(), accountKey_);
    if (!record || record->accessToken.empty()) return std::nullopt;
    return record->accessToken;
}

void CloudServiceSession::refreshAccessToken(std::function<void(const fnd::Error*)> done) {
    // The caller is queued first, so a call arriving while refresh_ is set only waits for the
    // running refresh's result.
    refreshWaiters_.push_back(std::move(done));
    if (refresh_) return;
    const auto record = CloudAccountRecord::load(service_.credentialServiceName(), accountKey_);
    // With no stored refresh token, every waiter fails at once with the expired-login 401 and no
    // request is sent.
    if (!record || record->refreshToken.empty()) {
        const fnd::Error expired = cloudHTTPStatusError(401, "The login has expired.");
        return finishRefresh(&expired);
    }
    refresh_ = CloudHTTPTransfer::start(
        service_.api().refreshRequest(record->refreshToken), {},
        [self = shared_from_this()](const CloudHTTPResponse* reply, const fnd::Error* failure) {
            // Cleared before any waiter runs, so a waiter that asks again starts a new refresh
            // instead of joining the finished one.
            self->refresh_.reset();
            if (failure) return self->finishRefresh(failure);
            const auto tokens = self->service_.api().parseTokens(*reply);
            if (!tokens) {
                // A busy service is not an expired login.
                const bool passing = reply->statusCode == 429 || reply->statusCode >= 500;
                const fnd::Error error = passing
                                             ? self->service_.api().errorForResponse(*reply)
                                             : cloudHTTPStatusError(401, "The login has expired.");
                return self->finishRefresh(&error);
            }
            // The record is read again after the reply; if the account was unlinked meanwhile, the
            // new tokens are not written back.
            auto current =
                CloudAccountRecord::load(self->service_.credentialServiceName(), self->accountKey_);
            if (!current) {
                const fnd::Error gone = cloudHTTPStatusError(401, "The account is not linked.");
                return self->finishRefresh(&gone);
            }
            current->accessToken = tokens->accessToken;
            // An empty refresh token in the reply keeps the stored one.
            if (!tokens->refreshToken.empty()) current->refreshToken = tokens->refreshToken;
            if (!current->save(self->service_.credentialServiceName(), self->accountKey_)) {
                const fnd::Error unsaved = cloudClientError("The new login cannot be stored.");
                return self->finishRefresh(&unsaved);
            }
            self->finishRefresh(nullptr);
        });
}

void CloudServiceSession::finishRefresh(const fnd::Error* error) {
    // The waiters are taken out before any is called. A waiter that starts another refresh lands
    // in a fresh list and is not called by this round.
    auto waiters = std::move(refreshWaiters_);
    refreshWaiters_.clear();
    for (auto& waiter : waiters) waiter(error);
}

}  // namespace platform::services
