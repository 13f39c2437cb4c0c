#pragma once
// When the cloud client sends a request again: after "429 Too Many Requests" (once the
// service's Retry-After has passed), after a 5xx reply, and after a lost, refused or silent
// connection, a few times with growing pauses. Anything else is the service's answer.

#include <optional>

#include "platform/cloud/CloudHTTP.h"
#include "platform/foundation/Error.h"

namespace platform::services {

inline constexpr int kCloudMaxRetries = 4;
// The longest Retry-After the client honours; a longer one waits this long.
inline constexpr double kCloudLongestRetryAfter = 300;

// The pause before attempt `retry` (1 for the first retry) of a request that ended with
// `response` or `error`; nullopt when it must not be sent again.
std::optional<double> cloudRetryDelay(const CloudHTTPResponse* response, const fnd::Error* error,
                                      int retry);

}  // namespace platform::services
