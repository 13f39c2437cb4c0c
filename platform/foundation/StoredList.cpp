#include "platform/foundation/StoredList.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"

namespace platform::fnd {

namespace {

// Tries this many names before giving up: a folder that full of kept files is not ours to fill.
constexpr int kMostNames = 1000;

// Anything at all (a file, a folder, a dangling link): what is missing is not damaged.
bool somethingIsAt(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// Moves `from` to `to` unless something is at `to`; answers errno, 0 on success.
int renameWithoutReplacing(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system that cannot refuse to replace: look first.
    if (somethingIsAt(to)) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

template <class Root, class Read>
std::optional<Root> readStored(const std::string& path, Read read) {
    if (!somethingIsAt(path)) return std::nullopt;
    Error error;
    auto root = read(path, &error);
    if (!root) keepDamagedFileAside(path, error.localizedDescription);
    return root;
}

}  // namespace

std::optional<Value::Array> readStoredArray(const std::string& path) {
    return readStored<Value::Array>(path, readArrayFromFile);
}

std::optional<Value::Dictionary> readStoredDictionary(const std::string& path) {
    return readStored<Value::Dictionary>(path, readDictionaryFromFile);
}

std::optional<std::string> keepDamagedFileAside(const std::string& path,
                                                const std::string& reason) {
    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = path.substr(folder.size());
    const auto dot = name.rfind('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    const std::string extension = name.substr(stem.size());
    int failure = 0;
    for (int number = 0; number < kMostNames; ++number) {
        const std::string aside = stem + " (unreadable)" +
                                  (number > 0 ? " (" + std::to_string(number) + ")" : "") +
                                  extension;
        failure = renameWithoutReplacing(path, folder + aside);
        if (failure == EEXIST) continue;
        if (failure != 0) break;
        logLine(name + " cannot be read (" + reason + ") and is kept as " + aside);
        return aside;
    }
    logLine(name + " cannot be read (" + reason +
            ") and could not be kept aside: " + std::strerror(failure));
    return std::nullopt;
}

}  // namespace platform::fnd
