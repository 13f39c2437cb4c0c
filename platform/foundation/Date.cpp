/*
 * Reads the system wall clock as fractional Unix seconds and converts them to a Date.
 */
#include "platform/foundation/Date.h"

namespace platform::fnd {

Date Date::now() {
    using namespace std::chrono;
    const double unix =
        duration_cast<duration<double>>(system_clock::now().time_since_epoch()).count();
    return fromUnixSeconds(unix);
}

}  // namespace platform::fnd
