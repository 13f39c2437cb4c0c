/*
 * Default hooks of a connection: only GET and HEAD are taken, no body is ever expected, body data
 * and header edits are ignored, and a null reply makes the server answer 404.
 */
#include "platform/net/HTTPConnection.h"

namespace platform::net {

bool HTTPConnection::supportsMethod(const std::string& method, const std::string&) {
    return method == "GET" || method == "HEAD";
}

bool HTTPConnection::expectsRequestBodyFromMethod(const std::string&, const std::string&) {
    return false;
}

void HTTPConnection::prepareForBodyWithSize(std::int64_t) {}

void HTTPConnection::processBodyData(std::span<const std::uint8_t>) {}

// Answering false keeps the reply on the connection's own thread.
bool HTTPConnection::mayTakeLong(const std::string&, const std::string&) {
    return false;
}

std::shared_ptr<HTTPResponse> HTTPConnection::httpResponseForMethodURI(const std::string&,
                                                                       const std::string&) {
    return nullptr;
}

std::shared_ptr<HTTPResponse> HTTPConnection::refusalBeforeBody() {
    return nullptr;
}

void HTTPConnection::preprocessResponse(const HTTPResponse&, int, HeaderFields&) {}

void HTTPConnection::requestDidEnd(bool) {}

}  // namespace platform::net
