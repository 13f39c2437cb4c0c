#pragma once
// A fresh home folder for one test: Documents, Library/Settings (unless asked not to),
// Library/Preferences, Library/Caches and tmp under a new folder in the system's temporary directory, removed
// again when the test ends. The program's home is pointed at it through CORVANELLA_HOME.

#include <filesystem>
#include <string>

namespace corvanella::test {

class TempHome {
public:
    // A home without Library/Settings is one the program has never started in.
    enum class Settings { Present, Absent };
    explicit TempHome(Settings settings = Settings::Present);
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::filesystem::path& path() const { return root_; }
    std::filesystem::path documents() const { return root_ / "Documents"; }
    std::filesystem::path settings() const { return root_ / "Library" / "Settings"; }
    std::filesystem::path preferences() const { return root_ / "Library" / "Preferences"; }

    // Writes `contents` to a file below the home (parents created); answers its full path.
    std::filesystem::path writeFile(const std::string& relativePath,
                                    const std::string& contents) const;
    static std::string readFile(const std::filesystem::path& path);

private:
    std::filesystem::path root_;
};

}  // namespace corvanella::test
