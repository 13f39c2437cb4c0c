#pragma once
// Stands for the bookmark store until the browser lands. It holds no bookmarks of its own, so
// the bookmarks file in the settings folder (the seed copied at the first start) never changes.

namespace corvanella {

class BookMarkManager {
  public:
    static BookMarkManager& sharedManager();

    // Writes the bookmarks when they changed since the last write; they never change here.
    void savePlistsToDisk() {}

  private:
    BookMarkManager() = default;
};

}  // namespace corvanella
