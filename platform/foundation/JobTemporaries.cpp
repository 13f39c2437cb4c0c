#include "platform/foundation/JobTemporaries.h"

#include <sys/random.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace platform::fnd {

namespace {

// A file job's own; what an upload, and a file replaced whole, are written under.
constexpr std::array<std::string_view, 3> kPrefixes{".partial-", ".upload-", ".tmp-write-"};

}  // namespace

bool isJobTemporaryName(std::string_view name) {
    for (const auto prefix : kPrefixes)
        if (name.starts_with(prefix)) return true;
    return false;
}

std::string newJobTemporaryName() {
    unsigned char random[6];
    if (::getrandom(random, sizeof random, 0) != sizeof random)
        for (auto& byte : random) byte = static_cast<unsigned char>(std::rand());
    char text[32];
    std::snprintf(text, sizeof text, "%s%02x%02x%02x%02x%02x%02x", kPrefixes[0].data(), random[0],
                  random[1], random[2], random[3], random[4], random[5]);
    return text;
}

std::size_t removeJobTemporariesBelow(const std::string& folder) {
    namespace fs = std::filesystem;
    std::size_t removed = 0;
    std::error_code error;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied,
                                        error);
    for (const fs::recursive_directory_iterator end; !error && it != end; it.increment(error)) {
        if (!isJobTemporaryName(it->path().filename().string())) continue;
        std::error_code removal;
        if (fs::remove_all(it->path(), removal) != static_cast<std::uintmax_t>(-1) && !removal)
            ++removed;
        it.disable_recursion_pending();
    }
    return removed;
}

}  // namespace platform::fnd
