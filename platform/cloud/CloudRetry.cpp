/*
 * Decides whether the cloud client sends a failed request again, and after how many seconds. A
 * passing URL-loading failure, a 5xx reply or a 429 without a readable Retry-After waits a
 * doubling pause. A 429 with a count of seconds waits that long, capped. Every other outcome, and
 * any retry past kCloudMaxRetries, is final.
 */
#include "platform/cloud/CloudRetry.h"

#include <algorithm>

namespace platform::services {

namespace {

// Doubling pause in seconds: retry 1 gives 1, 2 gives 2, 3 gives 4 and 4 gives 8. The exponent is
// clamped to 0..5, so retry 0 or less gives 1 and no pause exceeds 32.
double backoff(int retry) {
    return static_cast<double>(1 << std::clamp(retry - 1, 0, 5));
}

bool isPassingFailure(const fnd::Error& error) {
    if (error.domain != fnd::Error::kURLErrorDomain) return false;
    return error.code == fnd::Error::kURLErrorNetworkConnectionLost ||
           error.code == fnd::Error::kURLErrorTimedOut ||
           error.code == fnd::Error::kURLErrorCannotConnectToHost;
}

}  // namespace

std::optional<double> cloudRetryDelay(const CloudHTTPResponse* response, const fnd::Error* error,
                                      int retry) {
    if (retry > kCloudMaxRetries) return std::nullopt;
    // An error is checked before the response. Only the three passing URL-loading failures are
    // retried; any other error ends the request.
    if (error) return isPassingFailure(*error) ? std::optional(backoff(retry)) : std::nullopt;
    if (!response) return std::nullopt;
    if (response->statusCode == 429) {
        // Seconds; a date or nothing at all waits as after a server error.
        const auto field = response->header("Retry-After");
        const auto seconds = field ? parseDecimalCount(*field) : std::nullopt;
        if (!seconds) return backoff(retry);
        // A Retry-After of 600 waits kCloudLongestRetryAfter, 300 seconds; 0 sends again at once.
        return std::min(static_cast<double>(*seconds), kCloudLongestRetryAfter);
    }
    if (response->statusCode >= 500 && response->statusCode <= 599) return backoff(retry);
    return std::nullopt;
}

}  // namespace platform::services
