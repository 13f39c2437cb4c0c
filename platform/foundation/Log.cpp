#include "platform/foundation/Log.h"

#include <cstdio>
#include <mutex>

namespace platform::fnd {

void logLine(std::string_view line) {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::fprintf(stderr, "corvanella: %.*s\n", static_cast<int>(line.size()), line.data());
}

}  // namespace platform::fnd
