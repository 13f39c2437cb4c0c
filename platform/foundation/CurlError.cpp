/*
 * Turns a failed curl transfer into a URL-loading Error: urlErrorCode picks the code from the curl
 * result and the system error number, and urlErrorWithCode adds the description.
 */
#include "platform/foundation/CurlError.h"

#include <cerrno>

namespace platform::fnd {

// A code without a case here, kURLErrorUnknown among them, keeps its code with the description
// "unknown error"; the last field is left empty.
Error urlErrorWithCode(long code) {
    const char* description = "unknown error";
    switch (code) {
        case Error::kURLErrorTimedOut:
            description = "The request timed out.";
            break;
        case Error::kURLErrorUnsupportedURL:
            description = "unsupported URL";
            break;
        case Error::kURLErrorCannotFindHost:
            description = "A server with the specified hostname could not be found.";
            break;
        case Error::kURLErrorCannotConnectToHost:
            description = "Could not connect to the server.";
            break;
        case Error::kURLErrorNetworkConnectionLost:
            description = "The network connection was lost.";
            break;
        case Error::kURLErrorHTTPTooManyRedirects:
            description = "too many HTTP redirects";
            break;
        case Error::kURLErrorNotConnectedToInternet:
            description = "The Internet connection appears to be offline.";
            break;
        case Error::kURLErrorBadServerResponse:
            description = "bad server response";
            break;
        case Error::kURLErrorSecureConnectionFailed:
            description =
                "An SSL error has occurred and a secure connection to the server cannot be made.";
            break;
    }
    return Error{Error::kURLErrorDomain, code, description, {}};
}

namespace {

long urlErrorCode(CURLcode result, long osErrno) {
    switch (result) {
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
            return Error::kURLErrorUnsupportedURL;
        case CURLE_COULDNT_RESOLVE_HOST:
            return Error::kURLErrorCannotFindHost;
        case CURLE_COULDNT_CONNECT:
            // Both come as CURLE_COULDNT_CONNECT: ENETUNREACH or ENETDOWN means the machine has no
            // route or network, while a refusal such as ECONNREFUSED means the host was reached,
            // so only the first two read as offline.
            return osErrno == ENETUNREACH || osErrno == ENETDOWN
                       ? Error::kURLErrorNotConnectedToInternet
                       : Error::kURLErrorCannotConnectToHost;
        case CURLE_OPERATION_TIMEDOUT:
            return Error::kURLErrorTimedOut;
        // Each of these means the connection broke or gave nothing usable partway through a
        // transfer.
        case CURLE_PARTIAL_FILE:
        case CURLE_GOT_NOTHING:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_FAIL_REWIND:  // the connection died and the body cannot go again
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
            return Error::kURLErrorNetworkConnectionLost;
        case CURLE_TOO_MANY_REDIRECTS:
            return Error::kURLErrorHTTPTooManyRedirects;
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_BAD_CONTENT_ENCODING:
            return Error::kURLErrorBadServerResponse;
        // Failures of the TLS handshake or of checking the server's certificate.
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
            return Error::kURLErrorSecureConnectionFailed;
        // Any other result, success included, becomes kURLErrorUnknown.
        default:
            return Error::kURLErrorUnknown;
    }
}

}  // namespace

Error urlErrorForCurlResult(CURL* easy, CURLcode result) {
    long osErrno = 0;
    // When the query fails osErrno stays 0, which sends CURLE_COULDNT_CONNECT to
    // kURLErrorCannotConnectToHost.
    curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &osErrno);
    return urlErrorWithCode(urlErrorCode(result, osErrno));
}

}  // namespace platform::fnd
