/*
 * Builds and recognises the client's errors: service refusals in the status domain with the HTTP
 * status as code, cancellation as the URL-loading domain's cancelled code, and bad replies and
 * client failures as URL-loading errors, the latter with the given description.
 */
#include "platform/cloud/CloudError.h"

#include "platform/foundation/CurlError.h"

namespace platform::services {

fnd::Error cloudHTTPStatusError(long statusCode, std::string description) {
    // Example: 503 with no description gives "The service answered with status 503.".
    if (description.empty())
        description = "The service answered with status " + std::to_string(statusCode) + ".";
    return fnd::Error{kCloudHTTPStatusErrorDomain, statusCode, std::move(description), {}};
}

bool isCloudHTTPStatusError(const fnd::Error& error, long statusCode) {
    return error.domain == kCloudHTTPStatusErrorDomain && error.code == statusCode;
}

fnd::Error cloudCancelledError() {
    return fnd::Error{fnd::Error::kURLErrorDomain, fnd::Error::kURLErrorCancelled, "cancelled", {}};
}

bool isCancelledError(const fnd::Error& error) {
    return error.domain == fnd::Error::kURLErrorDomain &&
           error.code == fnd::Error::kURLErrorCancelled;
}

fnd::Error badReplyError() {
    return fnd::urlErrorWithCode(fnd::Error::kURLErrorBadServerResponse);
}

fnd::Error cloudClientError(std::string description) {
    fnd::Error error = fnd::urlErrorWithCode(fnd::Error::kURLErrorUnknown);
    error.localizedDescription = std::move(description);
    return error;
}

}  // namespace platform::services
