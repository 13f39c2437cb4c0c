#pragma once
// The application's bundle of resources (the platform's main bundle): what the program ships
// and loads by name from the `resources/` folder. The folder is set at start; by default it is
// $CORVANELLA_RESOURCES, else the source tree's folder the build was configured with.

#include <optional>
#include <string>

namespace platform::fnd {

class Bundle {
public:
    static Bundle& mainBundle();

    const std::string& resourcePath() const { return resourcePath_; }
    void setResourcePath(std::string path) { resourcePath_ = std::move(path); }

    // The full path of resource `name` of type `type` (an extension, possibly empty), when the
    // resource exists.
    std::optional<std::string> pathForResource(const std::string& name,
                                               const std::string& type) const;

    // The version the program reports (CFBundleVersion) and its identifier.
    std::string version() const;
    std::string bundleIdentifier() const { return "com.corvanella.app"; }
    std::string displayName() const { return "Corvanella"; }

private:
    Bundle();
    std::string resourcePath_;
};

}  // namespace platform::fnd
