/*
 * Sends an authorized request, refreshes the token once after a 401, and can retry transient
 * failures. start creates the call and sends it. send builds a fresh request, adds the bearer
 * token and starts the transfer. received chooses between refreshing, retrying and finishing, and
 * complete reports the result at most once. The transfer, refresh and timer callbacks hold the
 * call by shared_ptr, which keeps it alive until they run. Calls must be made through start, since
 * shared_from_this needs shared ownership.
 */
#include "platform/cloud/CloudCall.h"

#include "platform/cloud/CloudError.h"
#include "platform/cloud/CloudRetry.h"
#include "platform/cloud/CloudServiceSession.h"

namespace platform::services {

std::shared_ptr<CloudCall> CloudCall::start(std::shared_ptr<CloudServiceSession> session,
                                            Builder builder, Options options,
                                            Completion completion) {
    auto call = std::make_shared<CloudCall>(std::move(session), std::move(builder),
                                            std::move(options), std::move(completion));
    call->send();
    return call;
}

CloudCall::CloudCall(std::shared_ptr<CloudServiceSession> session, Builder builder, Options options,
                     Completion completion)
    : session_(std::move(session)),
      builder_(std::move(builder)),
      options_(std::move(options)),
      completion_(std::move(completion)) {}

void CloudCall::send() {
    // An empty completion means the call was cancelled or already finished, so a late refresh or
    // retry sends nothing.
    if (!completion_) return;
    const auto token = session_ ? session_->accessToken() : std::nullopt;
    // No token is reported as a 401, the same as a rejected login.
    if (!token) {
        const fnd::Error gone = cloudHTTPStatusError(401, "The account is not linked.");
        return complete(nullptr, &gone);
    }
    // The builder runs on every send because each request is moved into its transfer, so a retry
    // needs a new one.
    auto request = builder_();
    if (!request) {
        const fnd::Error invalid = cloudClientError("The remote item cannot be addressed.");
        return complete(nullptr, &invalid);
    }
    request->headers.emplace_back("Authorization", "Bearer " + *token);
    transfer_ = CloudHTTPTransfer::start(
        std::move(*request), options_.progress,
        [self = shared_from_this()](const CloudHTTPResponse* reply, const fnd::Error* error) {
            self->received(reply, error);
        });
}

void CloudCall::received(const CloudHTTPResponse* reply, const fnd::Error* error) {
    transfer_.reset();
    // refreshed_ is never reset: the first 401 triggers one refresh and a resend, and a second 401
    // falls through.
    if (reply && reply->statusCode == 401 && !refreshed_) {
        refreshed_ = true;
        session_->refreshAccessToken([self = shared_from_this()](const fnd::Error* failure) {
            if (failure) return self->complete(nullptr, failure);
            self->send();
        });
        return;
    }
    if (options_.retryTransient) {
        // The attempt number passed is retries_ + 1. When a delay comes back, send runs again on
        // the main run loop after it.
        if (const auto delay = cloudRetryDelay(reply, error, retries_ + 1)) {
            ++retries_;
            retry_ = fnd::RunLoop::main().performBlockAfterDelay(
                *delay, [self = shared_from_this()] { self->send(); });
            return;
        }
    }
    // A 401 that survives the refresh is reported as an expired login instead of the raw reply.
    if (reply && reply->statusCode == 401) {
        const fnd::Error expired = cloudHTTPStatusError(401, "The login has expired.");
        return complete(nullptr, &expired);
    }
    complete(reply, error);
}

void CloudCall::complete(const CloudHTTPResponse* reply, const fnd::Error* error) {
    // The completion is moved out and cleared before it runs, so a completion that cancels or
    // re-enters the call cannot fire twice.
    const Completion completion = std::move(completion_);
    completion_ = nullptr;
    if (completion) completion(reply, error);
}

void CloudCall::cancel() {
    // Clearing the completion first means any callback still in flight ends in complete with
    // nothing to report.
    completion_ = nullptr;
    options_.progress = nullptr;
    if (transfer_) transfer_->cancel();
    transfer_.reset();
    if (retry_) retry_->cancel();
    retry_.reset();
}

}  // namespace platform::services
