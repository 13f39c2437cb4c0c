#pragma once
// One call of an account's API, with the account's access token. A "401" refreshes the token
// once and sends the call again; when the refresh is refused, or the call is refused again,
// the caller gets the status domain's 401 (the expired-login path of the screens). Passing
// failures ("429" after its Retry-After, 5xx, a lost connection) are sent again a few times
// with growing pauses on the run loop's clock, unless the caller handles them itself.
//
// Main thread only. After cancel() nothing is called.

#include <functional>
#include <memory>
#include <optional>

#include "platform/cloud/CloudHTTP.h"
#include "platform/foundation/RunLoop.h"

namespace platform::services {

class CloudServiceSession;

class CloudCall : public std::enable_shared_from_this<CloudCall> {
  public:
    // Makes the request of each attempt (a download continues where its file ends); nullopt
    // when the item cannot be addressed.
    using Builder = std::function<std::optional<CloudHTTPRequest>()>;
    using Completion = CloudHTTPTransfer::Completion;
    struct Options {
        bool retryTransient = true;
        CloudHTTPTransfer::Progress progress;
    };

    static std::shared_ptr<CloudCall> start(std::shared_ptr<CloudServiceSession> session,
                                            Builder builder, Options options,
                                            Completion completion);
    void cancel();

    CloudCall(std::shared_ptr<CloudServiceSession> session, Builder builder, Options options,
              Completion completion);

  private:
    void send();
    void received(const CloudHTTPResponse* reply, const fnd::Error* error);
    void complete(const CloudHTTPResponse* reply, const fnd::Error* error);

    std::shared_ptr<CloudServiceSession> session_;
    Builder builder_;
    Options options_;
    Completion completion_;
    std::shared_ptr<CloudHTTPTransfer> transfer_;
    std::shared_ptr<fnd::Cancellable> retry_;
    int retries_ = 0;
    bool refreshed_ = false;
};

}  // namespace platform::services
