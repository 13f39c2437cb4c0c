#pragma once
// Stands in for the platform's error object: a domain, a code and the texts shown to a user.

#include <string>

namespace platform::fnd {

struct Error {
    // The URL-loading domain's codes the system tells apart.
    static constexpr const char* kURLErrorDomain = "NSURLErrorDomain";
    static constexpr long kURLErrorUnknown = -1;
    static constexpr long kURLErrorCancelled = -999;
    static constexpr long kURLErrorTimedOut = -1001;
    static constexpr long kURLErrorUnsupportedURL = -1002;
    static constexpr long kURLErrorCannotFindHost = -1003;
    static constexpr long kURLErrorCannotConnectToHost = -1004;
    static constexpr long kURLErrorNetworkConnectionLost = -1005;
    static constexpr long kURLErrorHTTPTooManyRedirects = -1007;
    static constexpr long kURLErrorNotConnectedToInternet = -1009;
    static constexpr long kURLErrorBadServerResponse = -1011;
    static constexpr long kURLErrorDataLengthExceedsMaximum = -1103;
    static constexpr long kURLErrorSecureConnectionFailed = -1200;
    // The file-operation domain.
    static constexpr const char* kPOSIXErrorDomain = "NSPOSIXErrorDomain";
    // The domain of property-list and JSON reading and writing.
    static constexpr const char* kCocoaErrorDomain = "NSCocoaErrorDomain";
    static constexpr long kPropertyListReadCorruptError = 3840;
    static constexpr long kPropertyListWriteInvalidError = 3852;
    // The XML parser's domain; its codes are libxml2's.
    static constexpr const char* kXMLParserErrorDomain = "NSXMLParserErrorDomain";

    std::string domain;
    long code = 0;
    std::string localizedDescription;
    std::string localizedFailureReason;

    static Error posix(int errnoValue, std::string description = {});
    static Error cocoa(long code, std::string description);
};

}  // namespace platform::fnd
