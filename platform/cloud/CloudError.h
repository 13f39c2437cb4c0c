#pragma once
// The errors of the cloud client: a service's refusal carries its HTTP status in the client's
// status domain (401 is the expired login that screens offer to renew), with the service's own
// summary as description; transport failures keep the URL-loading domain, and a cancelled
// request is that domain's -999.

#include <string>

#include "platform/foundation/Error.h"

namespace platform::services {

inline constexpr const char* kCloudHTTPStatusErrorDomain = "CloudHTTPStatusErrorDomain";

fnd::Error cloudHTTPStatusError(long statusCode, std::string description = {});
bool isCloudHTTPStatusError(const fnd::Error& error, long statusCode);
fnd::Error cloudCancelledError();
bool isCancelledError(const fnd::Error& error);
// A reply that says success but cannot be read.
fnd::Error badReplyError();
// A failure of the client itself, not of the service (a file that cannot be read, ...).
fnd::Error cloudClientError(std::string description);

}  // namespace platform::services
