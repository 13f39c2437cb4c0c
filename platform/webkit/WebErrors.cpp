/*
 * Turns the web engine's network error text into the platform's URL-loading errors, and builds the
 * fixed errors the web view reports for its own events. A table pairs known engine texts with a
 * code and description, and lookup walks it for an exact match. Texts not in the table fall back
 * by prefix: certificate and SSL failures become a secure-connection error, and anything else
 * becomes an unknown error. Every error is assembled by one helper that fills the domain, code,
 * description and optional failing address.
 */
#include "platform/webkit/WebErrors.h"

#include <array>

namespace platform::web {

namespace {

// One table row. The engine text is matched whole, not by prefix, and the code and description are
// copied into the error unchanged.
struct Mapping {
    std::string_view engineError;
    long code;
    const char* description;
};

// No engine text appears twice, so row order never changes a result. Several texts share one
// outcome: ERR_CONNECTION_RESET, ERR_CONNECTION_CLOSED and ERR_EMPTY_RESPONSE all report a lost
// network connection.
constexpr std::array kMappings{
    Mapping{"net::ERR_ABORTED", fnd::Error::kURLErrorCancelled, "cancelled"},
    Mapping{"net::ERR_NAME_NOT_RESOLVED", fnd::Error::kURLErrorCannotFindHost,
            "A server with the specified hostname could not be found."},
    Mapping{"net::ERR_NAME_RESOLUTION_FAILED", fnd::Error::kURLErrorCannotFindHost,
            "A server with the specified hostname could not be found."},
    Mapping{"net::ERR_INTERNET_DISCONNECTED", fnd::Error::kURLErrorNotConnectedToInternet,
            "The Internet connection appears to be offline."},
    Mapping{"net::ERR_CONNECTION_RESET", fnd::Error::kURLErrorNetworkConnectionLost,
            "The network connection was lost."},
    Mapping{"net::ERR_CONNECTION_CLOSED", fnd::Error::kURLErrorNetworkConnectionLost,
            "The network connection was lost."},
    Mapping{"net::ERR_EMPTY_RESPONSE", fnd::Error::kURLErrorNetworkConnectionLost,
            "The network connection was lost."},
    Mapping{"net::ERR_CONNECTION_REFUSED", fnd::Error::kURLErrorCannotConnectToHost,
            "Could not connect to the server."},
    Mapping{"net::ERR_ADDRESS_UNREACHABLE", fnd::Error::kURLErrorCannotConnectToHost,
            "Could not connect to the server."},
    Mapping{"net::ERR_TIMED_OUT", fnd::Error::kURLErrorTimedOut, "The request timed out."},
    Mapping{"net::ERR_CONNECTION_TIMED_OUT", fnd::Error::kURLErrorTimedOut,
            "The request timed out."},
    Mapping{"net::ERR_TOO_MANY_REDIRECTS", fnd::Error::kURLErrorHTTPTooManyRedirects,
            "too many HTTP redirects"},
    Mapping{"net::ERR_INVALID_URL", fnd::Error::kURLErrorUnsupportedURL, "unsupported URL"},
    Mapping{"net::ERR_UNKNOWN_URL_SCHEME", fnd::Error::kURLErrorUnsupportedURL, "unsupported URL"},
    Mapping{"net::ERR_INVALID_HTTP_RESPONSE", fnd::Error::kURLErrorBadServerResponse,
            "The server returned a bad response."},
};

WebError makeError(std::string domain, long code, std::string description,
                   std::optional<std::string> url) {
    WebError error;
    error.domain = std::move(domain);
    error.code = code;
    error.localizedDescription = std::move(description);
    error.failingURLString = std::move(url);
    return error;
}

}  // namespace

// Worked cases: "net::ERR_TIMED_OUT" hits the table and gives the timed-out code. A text starting
// "net::ERR_CERT" misses the table and takes the TLS branch. An empty text matches nothing and
// gives the unknown code.
WebError webErrorForEngineError(std::string_view engineError, const std::string& url) {
    for (const auto& mapping : kMappings) {
        if (mapping.engineError == engineError)
            return makeError(fnd::Error::kURLErrorDomain, mapping.code, mapping.description, url);
    }
    // Runs only after the table misses, so an exact entry would win over these prefixes.
    if (engineError.starts_with("net::ERR_CERT") || engineError.starts_with("net::ERR_SSL"))
        return makeError(fnd::Error::kURLErrorDomain, fnd::Error::kURLErrorSecureConnectionFailed,
                         "A TLS error caused the secure connection to fail.", url);
    return makeError(fnd::Error::kURLErrorDomain, fnd::Error::kURLErrorUnknown,
                     "The operation couldn't be completed.", url);
}

// The only error in the web view's own domain, and the only one with no failing address.
WebError frameLoadInterruptedError() {
    return makeError(kWebKitErrorDomain, kWebKitErrorFrameLoadInterruptedByPolicyChange,
                     "Frame load interrupted", std::nullopt);
}

// Shares the unknown code with pageCrashedError, so only the description tells the two apart.
WebError engineEndedError(const std::string& url) {
    return makeError(fnd::Error::kURLErrorDomain, fnd::Error::kURLErrorUnknown,
                     "The web engine ended.", url);
}

WebError pageCrashedError(const std::string& url) {
    return makeError(fnd::Error::kURLErrorDomain, fnd::Error::kURLErrorUnknown,
                     "The page stopped working.", url);
}

WebError unsupportedURLError(const std::string& url) {
    return makeError(fnd::Error::kURLErrorDomain, fnd::Error::kURLErrorUnsupportedURL,
                     "unsupported URL", url);
}

}  // namespace platform::web
