#pragma once
// The errors a web view reports, in the platform's domains and codes. Any thread.

#include <string>
#include <string_view>

#include "platform/webkit/WebEngine.h"

namespace platform::web {

// The web view's own domain: a load stopped because its response is not shown in the page.
constexpr const char* kWebKitErrorDomain = "WebKitErrorDomain";
constexpr long kWebKitErrorFrameLoadInterruptedByPolicyChange = 102;

// The engine's network error text ("net::ERR_NAME_NOT_RESOLVED") as a URL-loading error.
WebError webErrorForEngineError(std::string_view engineError, const std::string& url);
WebError frameLoadInterruptedError();
WebError unsupportedURLError(const std::string& url);
// The engine's process is gone; the page's process is gone.
WebError engineEndedError(const std::string& url);
WebError pageCrashedError(const std::string& url);

}  // namespace platform::web
