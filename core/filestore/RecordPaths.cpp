/*
 * Cuts a folder path to its parent. Trailing slashes are dropped, the text before the last slash
 * is kept, and slashes are trimmed from both of its ends, so "a/b/c/" gives "a/b".
 */
#include "core/filestore/RecordPaths.h"

namespace corvanella::recordpaths {

std::string parentOf(std::string_view folderPath) {
    while (!folderPath.empty() && folderPath.back() == '/') folderPath.remove_suffix(1);
    const auto slash = folderPath.rfind('/');
    if (slash == std::string_view::npos) return {};
    auto parent = folderPath.substr(0, slash);
    while (!parent.empty() && parent.back() == '/') parent.remove_suffix(1);
    while (!parent.empty() && parent.front() == '/') parent.remove_prefix(1);
    return std::string(parent);
}

}  // namespace corvanella::recordpaths
