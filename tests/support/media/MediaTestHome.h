#pragma once
// One home folder for a whole media test program: the file store fixes the Documents path the
// first time it is asked, so every test case of the process shares the home, and each case
// starts from an empty Documents folder, settings folder and user defaults.

#include <filesystem>
#include <string>

namespace corvanella::test {

class MediaTestHome {
  public:
    // Empties Documents, Library/Settings and the user defaults and answers the home.
    static MediaTestHome& fresh();

    const std::filesystem::path& path() const { return root_; }
    std::filesystem::path documents() const { return root_ / "Documents"; }
    std::filesystem::path settings() const { return root_ / "Library" / "Settings"; }
    // The absolute path of a Documents-relative path (parents made).
    std::string document(const std::string& relativePath) const;

  private:
    MediaTestHome();
    std::filesystem::path root_;
};

}  // namespace corvanella::test
