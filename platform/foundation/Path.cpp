/*
 * String helpers for slash-separated paths that never touch the file system. Most start from
 * fixSlashes or splitComponents; normalizedComponents drops "." and applies "..", and join puts
 * components back together. The containment helpers build on these: stringByAppendingPathComponent
 * resolves the added part as if rooted, isPathInside compares normalized components, and childPath
 * combines both with safePathComponent.
 */
#include "platform/foundation/Path.h"

namespace platform::fnd {

namespace {

// Runs of "/" become one and a trailing "/" goes, except for the root itself.
std::string fixSlashes(std::string_view path) {
    std::string fixed;
    fixed.reserve(path.size());
    for (const char c : path) {
        // Example: "a//b/" becomes "a/b", and "//" becomes "/".
        if (c == '/' && !fixed.empty() && fixed.back() == '/') continue;
        fixed.push_back(c);
    }
    if (fixed.size() > 1 && fixed.back() == '/') fixed.pop_back();
    return fixed;
}

// The non-empty components between slashes.
std::vector<std::string_view> splitComponents(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        // find gives npos after the last slash, and min turns it into the end; empty pieces are
        // skipped, so "/a//b/" yields a and b.
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (end > start) parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Components with "." removed and ".." applied. Above the root ".." vanishes; at the start of a
// relative path it is kept, and `resolveRelative` decides whether it cancels other components
// of a relative path.
std::vector<std::string_view> normalizedComponents(std::string_view path, bool resolveRelative) {
    const bool absolute = !path.empty() && path.front() == '/';
    std::vector<std::string_view> stack;
    for (const auto part : splitComponents(path)) {
        if (part == ".") continue;
        // Example: "/../a" gives [a]; "a/../b" gives [b] when resolving and [a, .., b] otherwise;
        // "../a" keeps its ".." either way.
        if (part == ".." && (absolute || resolveRelative)) {
            // A ".." never cancels an earlier kept "..", so "../.." stays two components.
            if (!stack.empty() && stack.back() != "..") {
                stack.pop_back();
                continue;
            }
            if (absolute) continue;
        }
        stack.push_back(part);
    }
    return stack;
}

std::string join(const std::vector<std::string_view>& parts) {
    std::string joined;
    for (const auto part : parts) {
        if (!joined.empty()) joined.push_back('/');
        joined.append(part);
    }
    return joined;
}

}  // namespace

std::string lastPathComponent(std::string_view path) {
    const std::string fixed = fixSlashes(path);
    if (fixed == "/") return fixed;
    const auto slash = fixed.rfind('/');
    return slash == std::string::npos ? fixed : fixed.substr(slash + 1);
}

std::string pathExtension(std::string_view path) {
    const std::string name = lastPathComponent(path);
    const auto dot = name.rfind('.');
    // A dot at position 0 marks a hidden name, not an extension: ".profile" has none, and
    // "a.tar.gz" has "gz".
    if (dot == std::string::npos || dot == 0) return {};
    return name.substr(dot + 1);
}

std::string stringByDeletingPathExtension(std::string_view path) {
    const std::string fixed = fixSlashes(path);
    const auto slash = fixed.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const auto dot = fixed.rfind('.');
    // A dot in a folder name, or at the start of the last name, is left alone: "x.d/file" and
    // "dir/.rc" come back unchanged.
    if (dot == std::string::npos || dot <= nameStart) return fixed;
    return fixed.substr(0, dot);
}

std::string stringByDeletingLastPathComponent(std::string_view path) {
    const std::string fixed = fixSlashes(path);
    const auto slash = fixed.rfind('/');
    // "a" gives the empty string, "/a" gives "/", and "/a/b" gives "/a".
    if (slash == std::string::npos) return {};
    if (slash == 0) return "/";
    return fixed.substr(0, slash);
}

std::string stringByAppendingPathComponent(std::string_view path, std::string_view component) {
    // Resolving the appended part as if it were rooted keeps every ".." inside it.
    const std::string rooted = "/" + std::string(component);
    // Example: "../../etc" becomes "etc", and "/a" plus "b/../c" gives "/a/c"; a component that
    // resolves to nothing leaves the base unchanged.
    const std::string tail = join(normalizedComponents(rooted, true));
    std::string base = fixSlashes(path);
    if (tail.empty()) return base;
    if (base.empty()) return tail;
    if (base != "/") base.push_back('/');
    return base + tail;
}

std::optional<std::string> stringByAppendingPathExtension(std::string_view path,
                                                          std::string_view extension) {
    const std::string fixed = fixSlashes(path);
    // No extension goes on an empty path or the root, and an extension with a slash is refused;
    // "a/" with "txt" gives "a.txt".
    if (fixed.empty() || fixed == "/" || extension.find('/') != std::string_view::npos)
        return std::nullopt;
    if (extension.empty()) return fixed;
    return fixed + "." + std::string(extension);
}

std::vector<std::string> pathComponents(std::string_view path) {
    std::vector<std::string> components;
    if (path.empty()) return components;
    if (path.front() == '/') components.emplace_back("/");
    const auto parts = splitComponents(path);
    components.insert(components.end(), parts.begin(), parts.end());
    // "/a/b/" gives [/, a, b, /]; the root alone gives only [/] because it has no parts.
    if (!parts.empty() && path.back() == '/') components.emplace_back("/");
    return components;
}

std::string standardizingPath(std::string_view path) {
    if (path.empty()) return {};
    const std::string joined = join(normalizedComponents(path, false));
    // Here ".." is resolved only in absolute paths: "/.." gives "/", "a/../b" stays as it is, and
    // "./" gives ".".
    if (path.front() == '/') return "/" + joined;
    return joined.empty() ? "." : joined;
}

std::optional<std::string> safePathComponent(std::string_view name) {
    if (name.find('\0') != std::string_view::npos) return std::nullopt;
    std::string last = lastPathComponent(name);
    // Only the last component survives, and an empty name, the root, "." and ".." are refused.
    if (last.empty() || last == "/" || last == "." || last == "..") return std::nullopt;
    return last;
}

bool isPathInside(std::string_view folder, std::string_view path) {
    const bool folderAbsolute = !folder.empty() && folder.front() == '/';
    const bool pathAbsolute = !path.empty() && path.front() == '/';
    if (folderAbsolute != pathAbsolute) return false;
    const auto outer = normalizedComponents(folder, true);
    const auto inner = normalizedComponents(path, true);
    // The path must be strictly below the folder, so the folder itself is not inside.
    if (inner.size() <= outer.size()) return false;
    for (std::size_t i = 0; i < outer.size(); ++i)
        if (outer[i] != inner[i]) return false;
    // A relative path that climbs out of its start is below no relative folder.
    return inner[outer.size()] != "..";
}

std::optional<std::string> childPath(std::string_view folder, std::string_view component) {
    const auto safe = safePathComponent(component);
    // The component must already be its own safe form, so "a/b", "x/", "." and ".." are refused
    // rather than trimmed.
    if (!safe || *safe != component) return std::nullopt;
    std::string child = stringByAppendingPathComponent(folder, component);
    if (!isPathInside(folder, child)) return std::nullopt;
    return child;
}

}  // namespace platform::fnd
