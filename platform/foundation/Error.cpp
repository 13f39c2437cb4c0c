/*
 * Builds Error values for the POSIX and Cocoa domains; the description is moved in and the failure
 * reason is left empty.
 */
#include "platform/foundation/Error.h"

namespace platform::fnd {

Error Error::posix(int errnoValue, std::string description) {
    return Error{kPOSIXErrorDomain, errnoValue, std::move(description), {}};
}

Error Error::cocoa(long code, std::string description) {
    return Error{kCocoaErrorDomain, code, std::move(description), {}};
}

}  // namespace platform::fnd
