#include "platform/foundation/Bundle.h"

#include <cstdlib>
#include <sys/stat.h>

namespace platform::fnd {

Bundle& Bundle::mainBundle() {
    static Bundle bundle;
    return bundle;
}

Bundle::Bundle() {
    if (const char* path = std::getenv("CORVANELLA_RESOURCES"); path && *path)
        resourcePath_ = path;
    else
        resourcePath_ = CORVANELLA_RESOURCES_DIR;
}

std::optional<std::string> Bundle::pathForResource(const std::string& name,
                                                   const std::string& type) const {
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") == 0)
        return std::nullopt;
    std::string path = resourcePath_ + "/" + name;
    if (!type.empty()) path += "." + type;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return path;
}

std::string Bundle::version() const { return CORVANELLA_VERSION; }

}  // namespace platform::fnd
