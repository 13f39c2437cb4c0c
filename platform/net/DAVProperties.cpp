#include "platform/net/DAVProperties.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

namespace platform::net {

namespace {

constexpr const char* kAttributeName = "user.dav.properties";
constexpr const char* kHoldsMark = "user.dav.holds-properties";
// More than any client stores on one item; some file systems hold far less.
constexpr std::size_t kMaximumStored = 64 * 1024;

// Each property as three texts ended by NUL (namespace, local name, element): none of them can
// hold a NUL.
std::string encoded(const DeadProperties& properties) {
    std::string bytes;
    for (const auto& property : properties) {
        for (const auto* text :
             {&property.name.namespaceURI, &property.name.localName, &property.element}) {
            bytes += *text;
            bytes += '\0';
        }
    }
    return bytes;
}

DeadProperties decoded(std::string_view bytes) {
    DeadProperties properties;
    std::vector<std::string> texts;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\0');
        if (end == std::string_view::npos) break;
        texts.emplace_back(bytes.substr(0, end));
        bytes.remove_prefix(end + 1);
        if (texts.size() == 3) {
            properties.push_back({{texts[0], texts[1]}, texts[2]});
            texts.clear();
        }
    }
    return properties;
}

// `read(buffer, size)` is one of the getxattr calls.
template <class Read>
std::optional<std::string> readStored(Read read) {
    std::string bytes(4096, '\0');
    for (;;) {
        const ssize_t size = read(bytes.data(), bytes.size());
        if (size >= 0) {
            bytes.resize(std::size_t(size));
            return bytes;
        }
        if (errno != ERANGE || bytes.size() >= kMaximumStored) return std::nullopt;
        bytes.resize(kMaximumStored);
    }
}

std::optional<std::string> storedBytes(int fd) {
    return readStored([fd](char* buffer, std::size_t size) {
        return ::fgetxattr(fd, kAttributeName, buffer, size);
    });
}

#if defined(__x86_64__) || defined(__aarch64__)
// The attribute call relative to an open folder (Linux 6.13), which this system's headers may
// not name yet: one lookup of the entry in its folder, where the folder's descriptor link in
// /proc costs a walk of its own for every entry.
constexpr long kGetAttributeAt = 464;
struct AttributeArguments {
    std::uint64_t value;
    std::uint32_t size;
    std::uint32_t flags;
};
std::atomic<bool> attributeAtMissing{false};
#endif

ssize_t attributeAt(int folder, const char* name, char* buffer, std::size_t size) {
#if defined(__x86_64__) || defined(__aarch64__)
    if (!attributeAtMissing.load(std::memory_order_relaxed)) {
        AttributeArguments arguments{reinterpret_cast<std::uintptr_t>(buffer), std::uint32_t(size),
                                     0};
        const long got = ::syscall(kGetAttributeAt, folder, name, AT_SYMLINK_NOFOLLOW,
                                   kAttributeName, &arguments, sizeof arguments);
        // A filter of system calls may refuse it as a whole (EPERM): the older way still works.
        if (got >= 0 || (errno != ENOSYS && errno != EPERM)) return ssize_t(got);
        if (errno == ENOSYS) attributeAtMissing = true;
    }
#endif
    const std::string path = "/proc/self/fd/" + std::to_string(folder) + "/" + name;
    return ::lgetxattr(path.c_str(), kAttributeName, buffer, size);
}

}  // namespace

DeadProperties readDeadProperties(int fd) {
    const auto bytes = storedBytes(fd);
    return bytes ? decoded(*bytes) : DeadProperties{};
}

DeadProperties deadPropertiesAt(int folder, const char* name) {
    // One call per entry of a long listing: the entry by name inside the open folder, its last
    // component never followed.
    const auto bytes = readStored(
        [&](char* buffer, std::size_t size) { return attributeAt(folder, name, buffer, size); });
    return bytes ? decoded(*bytes) : DeadProperties{};
}

int writeDeadProperties(int fd, const DeadProperties& properties) {
    if (properties.empty())
        return ::fremovexattr(fd, kAttributeName) == 0 || errno == ENODATA ? 0 : errno;
    const std::string bytes = encoded(properties);
    if (bytes.size() > kMaximumStored) return E2BIG;
    return ::fsetxattr(fd, kAttributeName, bytes.data(), bytes.size(), 0) == 0 ? 0 : errno;
}

int copyDeadProperties(int from, int to) {
    const auto bytes = storedBytes(from);
    if (!bytes) return errno == ENODATA || errno == ENOTSUP ? 0 : errno;
    return ::fsetxattr(to, kAttributeName, bytes->data(), bytes->size(), 0) == 0 ? 0 : errno;
}

bool mayHoldDeadProperties(int root) {
    return ::fgetxattr(root, kHoldsMark, nullptr, 0) >= 0;
}

int markAsHoldingDeadProperties(int root) {
    if (mayHoldDeadProperties(root)) return 0;
    return ::fsetxattr(root, kHoldsMark, "1", 1, 0) == 0 ? 0 : errno;
}

const DeadProperty* findDeadProperty(const DeadProperties& properties, const PropertyName& name) {
    for (const auto& property : properties)
        if (property.name == name) return &property;
    return nullptr;
}

}  // namespace platform::net
