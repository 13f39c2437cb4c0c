#pragma once
// The URL-loading errors (Error.h) that curl's results stand for, shared by every part of the
// stand-in that talks HTTP through libcurl. Any thread.

#include <curl/curl.h>

#include "platform/foundation/Error.h"

namespace platform::fnd {

// An error of the URL-loading domain with its code and the platform's description.
Error urlErrorWithCode(long code);

// The URL-loading error for a failed transfer of `easy` (host not found, connection lost, ...).
Error urlErrorForCurlResult(CURL* easy, CURLcode result);

}  // namespace platform::fnd
